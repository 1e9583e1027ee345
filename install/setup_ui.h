// What the setup's disks and unpacking need of its screens: the message
// boxes of its string table, the disk and directory dialogs and the
// progress dialog. The setup program answers with its windows; tests with
// scripted answers.
#pragma once

#include <string>

namespace orv::install {

// The answers of a message box.
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// Ids of the setup's string table.
enum ORVSetupString {
  kStrOverwrite = 1,
  kStrInsertDisk = 2,
  kStrCopyError = 3,
  kStrNotFound = 4,
  kStrCompleteRun = 5,
  kStrNoDde = 6,
  kStrAskIcons = 9,
  kStrCreateDirectory = 11,
  kStrComplete = 12,
  kStrAskDesktop = 13,
};

// The text of a string-table entry ("" for an unknown id).
const char* SetupString(int id);
// The message-box flags the entry is shown with.
unsigned SetupStringFlags(int id);
// The entry formatted with one string or number, as wsprintf would.
std::string FormatSetupString(int id, const std::string& argument);
std::string FormatSetupString(int id, int argument);

class ORVSetupUi {
 public:
  virtual ~ORVSetupUi() = default;
  // A message of the string table, already formatted; the answer.
  virtual int ShowMessage(int id, const std::string& text) = 0;
  // A failure the string table has no text for (warning, OK).
  virtual void ShowError(const std::string& text) = 0;
  // The disk dialog: false for Exit; `path` in and out.
  virtual bool AskDisk(const std::string& message, std::string* path) = 0;
  // The directory dialog: false for Exit; `path` in and out.
  virtual bool AskDirectory(std::string* path) = 0;
  virtual void OpenProgress(const std::string& title) = 0;
  // name with percent -1: the entry line; otherwise the bar.
  virtual void UpdateProgress(const char* name, int percent) = 0;
  virtual void CloseProgress() = 0;
};

}  // namespace orv::install
