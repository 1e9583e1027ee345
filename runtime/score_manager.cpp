/*
 * Handles three kinds of action on one list of variables: clearing the score, counting an answer,
 * and storing text. ReceiveAction picks the work from the action's code and, except for the reset,
 * its class. Storing runs in two steps: SourceText fetches the text, then StoreInformation puts it
 * into a variable, a file, both or neither. The helpers in orv::info build paths from a folder and
 * a checked plain name and do the reading and writing. Variables are created when first asked for,
 * so none of the methods needs a setup call before it.
 */
#include "runtime/score_manager.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "library/rect.h"
#include "platform/crt/text_file.h"
#include "platform/shell/common_dialogs.h"
#include "platform/shell/known_folders.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/publication.h"
#include "runtime/variable.h"

namespace {

// AddScore and ResetScores look the four variables up by these names at every call; no pointer to
// them is kept between calls.
constexpr const char* kScoreValue = "SCORE_VALUE";
constexpr const char* kScoreCorrect = "SCORE_CORRECT";
constexpr const char* kScoreTotal = "SCORE_TOTAL";
constexpr const char* kScorePercent = "SCORE_PERCENT";

constexpr const char* kDialogTitle = "Saving information to file";
// One file type whose text and pattern are both "*.TXT".
constexpr char kDialogFilter[] = "*.TXT\0*.TXT\0";

// The path the user chose in the save dialog, proposed with `name`.
bool AskForFile(const char* name, std::string* path) {
  // Zero-filled, and the copy stops one byte short, so the proposal stays terminated: with 200
  // bytes, at most 199 characters are kept.
  char buffer[orv::info::kDialogNameBytes] = {};
  // A longer proposal is cut to what the buffer holds.
  std::strncpy(buffer, name ? name : "", sizeof buffer - 1);
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  // The filter is a list of zero-terminated pairs ended by one more zero, which the literal's own
  // terminator supplies.
  ofn.lpstrFilter = kDialogFilter;
  ofn.nFilterIndex = 1;
  // The dialog reads its proposal from this buffer and writes the chosen path back into it.
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = sizeof buffer;
  ofn.lpstrTitle = kDialogTitle;
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  // False on cancel as well as on a dialog error; *path is then left as it was.
  if (!GetSaveFileName(&ofn)) return false;
  *path = buffer;
  return true;
}

}  // namespace

namespace orv::info {

bool IsPlainName(const char* name) {
  if (!name || !*name) return false;
  size_t length = std::strlen(name);
  if (length > kMaxNameLength) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  // The colon is refused along with the slashes because "C:notes.txt" would leave the folder
  // without containing a slash. Dots inside a name pass: "a..b" is plain.
  return std::strpbrk(name, "/\\:") == nullptr;
}

std::string InformationFolder(bool inTemporaryFolder) {
  if (inTemporaryFolder) return orv::platform::TempFolder();
  auto* publication = gORVApp ? dynamic_cast<ORVPublication*>(gORVApp->GetPublication()) : nullptr;
  if (!publication) return std::string();
  std::string file = publication->GetFileName().CStrOrEmpty();
  // The last separator of either kind counts and is kept: "/pub/quiz.dat" gives "/pub/".
  size_t cut = file.find_last_of("/\\");
  // Without a separator a drive prefix still matters: "C:quiz.dat" gives "C:", which JoinPath
  // extends to "C:notes.txt", relative to that drive's current folder.
  if (cut == std::string::npos) return file.size() >= 2 && file[1] == ':' ? file.substr(0, 2) : std::string();
  return file.substr(0, cut + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // An empty folder must not gain a slash, or the name would land in the root instead of the
  // current folder.
  if (folder.empty()) return name;
  char last = folder.back();
  if (last == '/' || last == '\\' || last == ':') return folder + name;
  return folder + "/" + name;
}

bool ReadTextFile(const std::string& path, std::string* text) {
  // Cleared first, so that a failed read leaves an empty text and SourceText can ignore the
  // result.
  text->clear();
  FILE* f = orv::crt::fopen(path.c_str(), "rt");
  if (!f) return false;
  // Stays -1 when the seek fails, which the range check below turns into a failure, just like an
  // error from ftell.
  long length = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
  bool ok = length >= 0 && length <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    // Text mode: line ends arrive as single line feeds, so fewer bytes than
    // the length may come.
    std::string buffer(static_cast<size_t>(length), '\0');
    size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    buffer.resize(got);
    // The text ends at the first zero byte: a file holding "ab", a zero and "cd" gives "ab".
    buffer.resize(std::strlen(buffer.c_str()));
    *text = std::move(buffer);
  }
  std::fclose(f);
  return ok;
}

bool WriteTextFile(const std::string& path, const std::string& text, bool replace) {
  FILE* f = orv::crt::fopen_private(path.c_str(), replace ? "wt" : "a+t");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts because buffered bytes may only reach the disk here.
  return std::fclose(f) == 0 && ok;
}

int32_t ScorePercent(int32_t correct, int32_t total) {
  if (total == 0) return 0;
  // Multiplied before dividing, in 64 bits, since correct * 100 can exceed 32 bits. The fraction
  // is dropped: 2 of 3 gives 200 / 3 = 66.
  return ClampToInt32(int64_t{correct} * 100 / total);
}

}  // namespace orv::info

ORVScoreManager::ORVScoreManager() : ORVActionReceiver(0, 4) {}

ORVScoreManager::~ORVScoreManager() {
  // The pointers are collected first, the list is emptied next and the variables are deleted last,
  // so the list never holds a pointer to a deleted variable.
  std::vector<ORVVariable*> owned;
  {
    KZListCursorGuard guard(variables);
    ORVVariable* v = nullptr;
    if (guard.Acquire())
      for (bool more = variables.FirstAt(v, guard.Index()); more; more = variables.NextAt(v, guard.Index()))
        owned.push_back(v);
  }
  variables.RemoveAll();
  for (ORVVariable* v : owned) delete v;
}

BOOL ORVScoreManager::ReceiveAction(ORVObjectAction* action, ORVActionContext&) {
  if (!action) return FALSE;
  if (action->actionCode == orv::action::kResetScores) {
    ResetScores();
    return TRUE;
  }
  // Class and code must both fit: a score action with another code falls through to the FALSE at
  // the end.
  if (auto* score = dynamic_cast<ORVScoreObjectAction*>(action); score && action->actionCode == orv::action::kAddScore) {
    AddScore(score->correct, score->value);
    return TRUE;
  }
  if (auto* store = dynamic_cast<ORVStoreInfoObjectAction*>(action);
      store && action->actionCode == orv::action::kStoreInformation) {
    StoreInformation(*store);
    return TRUE;
  }
  return FALSE;
}

void ORVScoreManager::ResetScores() {
  // A variable that does not exist yet is created here, so after a reset all four exist and hold
  // 0.
  for (const char* name : {kScoreValue, kScoreCorrect, kScoreTotal, kScorePercent})
    FindOrCreateVariable(&variables, name)->SetInt(0);
}

void ORVScoreManager::AddScore(uint8_t correct, int32_t value) {
  ORVVariable* scoreValue = FindOrCreateVariable(&variables, kScoreValue);
  ORVVariable* scoreCorrect = FindOrCreateVariable(&variables, kScoreCorrect);
  ORVVariable* scoreTotal = FindOrCreateVariable(&variables, kScoreTotal);
  ORVVariable* scorePercent = FindOrCreateVariable(&variables, kScorePercent);
  // In 64 bits: a publication may have set the variables to anything.
  scoreValue->SetInt(ClampToInt32(int64_t{scoreValue->GetInt()} + value));
  // The flag is added as a number, so 0 raises only the total. From 2 correct of 3, a correct
  // answer gives 3 of 4 and 75 percent.
  int32_t correctCount = ClampToInt32(int64_t{scoreCorrect->GetInt()} + correct);
  scoreCorrect->SetInt(correctCount);
  int32_t total = ClampToInt32(int64_t{scoreTotal->GetInt()} + 1);
  scoreTotal->SetInt(total);
  scorePercent->SetInt(orv::info::ScorePercent(correctCount, total));
}

std::string ORVScoreManager::SourceText(const ORVStoreInfoObjectAction& action) {
  const char* source = action.sourceText.CStrOrEmpty();
  switch (action.sourceKind) {
    case ORVStoreInfoObjectAction::kText:
      return source;
    case ORVStoreInfoObjectAction::kVariable:
      // Asking for an unknown variable adds it to the list.
      return FindOrCreateVariable(&variables, source)->GetText();
    case ORVStoreInfoObjectAction::kTextFile: {
      std::string text;
      // A name that is not plain is never opened; like an unreadable file, it yields an empty
      // text.
      if (orv::info::IsPlainName(source))
        orv::info::ReadTextFile(orv::info::JoinPath(orv::info::InformationFolder(action.sourceInTemp != 0), source),
                                &text);
      return text;
    }
    default:
      return std::string();
  }
}

bool ORVScoreManager::TargetPath(const ORVStoreInfoObjectAction& action, std::string* path) {
  const char* name = action.fileName.CStrOrEmpty();
  // Tested before the dialog, so an action without a file name never opens one.
  if (!*name) return false;
  if (action.askForFile) return AskForFile(name, path);
  // A publication names the file only; it cannot reach outside the folder.
  if (!orv::info::IsPlainName(name)) return false;
  *path = orv::info::JoinPath(orv::info::InformationFolder(action.fileInTemp != 0), name);
  return true;
}

void ORVScoreManager::StoreInformation(const ORVStoreInfoObjectAction& action) {
  // Fetched into a string of its own before anything is changed, so a variable can be appended to
  // itself: "ab" becomes "abab". An empty text is stored too and, with replace set, empties the
  // target.
  std::string text = SourceText(action);
  if (action.variableName.CStrOrEmpty()[0]) {
    ORVVariable* target = FindOrCreateVariable(&variables, action.variableName.CStrOrEmpty());
    if (action.replace)
      target->SetText(text.c_str());
    else
      target->AppendText(text.c_str());
  }
  // Independent of the variable above: cancelling the dialog skips the file but leaves the
  // variable changed.
  std::string path;
  if (TargetPath(action, &path)) orv::info::WriteTextFile(path, text, action.replace != 0);
}
