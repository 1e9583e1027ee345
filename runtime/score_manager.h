// The score manager: the fixed receiver (0,0,4) that owns the publication's
// variables, counts quiz scores in four of them, and stores information (a
// text, a variable's value or a text file's contents) into a variable and
// an information text file.
#pragma once

#include <cstdint>
#include <string>

#include "library/list.h"
#include "runtime/action_receiver.h"

class ORVVariable;
class ORVStoreInfoObjectAction;

class ORVScoreManager : public ORVActionReceiver {
 public:
  ORVScoreManager();
  ~ORVScoreManager() override;

  // 801 of any class, 800 of a score action, 802 of a store-information
  // action; FALSE for everything else.
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;

  KZList<ORVVariable*, 1>* GetVariables() { return &variables; }

  void ResetScores();
  void AddScore(uint8_t correct, int32_t value);
  void StoreInformation(const ORVStoreInfoObjectAction& action);

 private:
  // The text the action's source gives.
  std::string SourceText(const ORVStoreInfoObjectAction& action);
  // Where the text goes on disk: the dialog's choice or a plain name in its
  // folder; false when nothing is to be written.
  bool TargetPath(const ORVStoreInfoObjectAction& action, std::string* path);

  KZList<ORVVariable*, 1> variables;
};

// Information text files: named by the publication with plain base names,
// in the temporary folder or the publication's folder.
namespace orv::info {

constexpr size_t kMaxNameLength = 255;
// A source file larger than this is not read.
constexpr long kMaxFileBytes = 1L << 20;
// The save dialog's name buffer, with its terminating zero.
constexpr size_t kDialogNameBytes = 200;

// A name without folder or drive parts: no "/", "\" or ":", not "." or "..",
// not empty and not longer than kMaxNameLength.
bool IsPlainName(const char* name);
// The temporary folder, or the folder of the publication's file ("" when
// there is no publication: the current folder).
std::string InformationFolder(bool inTemporaryFolder);
std::string JoinPath(const std::string& folder, const std::string& name);
// The text of a regular file of bounded size, read in text mode; false
// when it cannot be read.
bool ReadTextFile(const std::string& path, std::string* text);
// Empties or appends to the file (created for its owner only, never through
// a symbolic link) and writes the text in text mode.
bool WriteTextFile(const std::string& path, const std::string& text, bool replace);
// correct * 100 / total, 0 for a total of 0, limited to 32 bits.
int32_t ScorePercent(int32_t correct, int32_t total);

}  // namespace orv::info
