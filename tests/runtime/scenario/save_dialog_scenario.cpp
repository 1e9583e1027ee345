// Stored information through the save dialog, driven by scripted keys
// (ORV_SCRIPT is set by the test's environment): the proposed name taken,
// a cancel, a typed name, the replace question answered both ways and a
// proposal too long for the name buffer. One test, since the script is
// consumed in order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/object_action.h"
#include "runtime/score_manager.h"
#include "runtime/variable.h"
#include "../runtime_fixture.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

using orv::test::ReadFile;

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(SaveDialogScenario, ScriptedAnswers) {
  // Names chosen without a folder lie in the dialog's folder, the current one.
  fs::path dir = fs::path(testing::TempDir()) / ("save_dialog_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path old = fs::current_path();
  fs::current_path(dir);

  runtime_test::TestApp app;
  ORVScoreManager& scores = *app.GetScoreManager();
  auto ask = [&](const std::string& proposal, const char* text, uint8_t replace) {
    ORVStoreInfoObjectAction a;
    a.sourceKind = 0;
    a.sourceText = text;
    a.variableName = "V";
    a.replace = replace;
    a.fileName = proposal.c_str();
    a.askForFile = 1;
    a.fileInTemp = 1;  // not used: the dialog decides
    scores.StoreInformation(a);
  };
  auto variable = [&] { return std::string(FindVariable(app.GetVariables(), "V")->GetText()); };

  // 1: the proposal as it stands.
  ask("answers.txt", "first", 1);
  EXPECT_EQ(ReadFile(dir / "answers.txt"), "first");
  // 2: cancelled: the variable is set all the same, no file.
  ask("cancelled.txt", "second", 1);
  EXPECT_EQ(variable(), "second");
  EXPECT_FALSE(fs::exists(dir / "cancelled.txt"));
  // 3: a name typed in place of the proposal.
  ask("x.txt", "typed", 1);
  EXPECT_EQ(ReadFile(dir / "typed.txt"), "typed");
  EXPECT_FALSE(fs::exists(dir / "x.txt"));
  // 4, 5: an existing file is replaced or appended to only after a Yes.
  ask("answers.txt", "third", 1);
  EXPECT_EQ(ReadFile(dir / "answers.txt"), "first");
  ask("answers.txt", "+more", 0);
  EXPECT_EQ(ReadFile(dir / "answers.txt"), "first+more");
  // 6: 250 characters proposed: the buffer keeps 199, and in its folder the
  // path no longer fits; the dialog says so and stays until cancelled.
  ask(std::string(250, 'n'), "long", 1);
  size_t files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);

  fs::current_path(old);
  fs::remove_all(dir);
  const char* tracePath = std::getenv("ORV_TRACE");
  ASSERT_NE(tracePath, nullptr);
  std::string trace = ReadFile(tracePath);
  EXPECT_EQ(Count(trace, "dialog 1536 open"), 6u) << trace;
  EXPECT_NE(trace.find("window create \"#32770\" \"Saving information to file\""), std::string::npos) << trace;
  std::string question = "already exists.\\nDo you want to replace it?\" \"Saving information to file\"";
  EXPECT_EQ(Count(trace, question), 2u) << trace;
  EXPECT_NE(trace.find("msgbox \"The file name is too long.\""), std::string::npos) << trace;
  // The last dialog ended by its Cancel, after the warning.
  EXPECT_LT(trace.find("msgbox \"The file name is too long.\""), trace.rfind("dialog 1536 close 2")) << trace;
}

}  // namespace
