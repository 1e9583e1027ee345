// The launch manager: where a launch's file is looked for, and the browser
// program taken from its registered command line.
#include "runtime/launch_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "orvfile/file_manager.h"
#include "runtime/object_action.h"
#include "runtime_fixture.h"

namespace {

// For "CDROM" the folder's own drive is replaced by the root, so "D:\DATA\" becomes "E:\DATA\",
// and a missing separator is added. The word is matched with its case: "cdrom" is unknown and
// leaves the folder as written. An unknown word with an empty folder still puts a backslash before
// the file.
TEST(LaunchManager, ResolvedPathsByLocationWord) {
  runtime_test::TestApp app;
  app.GetFileManager()->SetPublicationFolder(KZString("C:\\PUB\\"));
  app.GetFileManager()->SetCdromRoot(KZString("E:"));
  const struct {
    const char* word;
    const char* folder;
    const char* file;
    const char* expected;  // null: nothing to launch
  } cases[] = {
      {"CDROM", "D:\\DATA\\", "GAME.EXE", "E:\\DATA\\GAME.EXE"},
      {"CDROM", "DATA\\", "GAME.EXE", "E:\\DATA\\GAME.EXE"},
      {"CDROM", "", "GAME.EXE", "E:\\GAME.EXE"},
      {"cdrom", "D:\\DATA\\", "GAME.EXE", "D:\\DATA\\GAME.EXE"},
      {"PUBDIR", "DOCS", "A.TXT", "C:\\PUB\\DOCS\\A.TXT"},
      {"PUBDIR", "DOCS\\", "A.TXT", "C:\\PUB\\DOCS\\A.TXT"},
      {"PUBDIR", "", "A.TXT", "C:\\PUB\\A.TXT"},
      {"ELSEWHERE", "", "A.TXT", "\\A.TXT"},
      {"", "/usr/bin/", "env", "/usr/bin/env"},
      {"PUBDIR", "DOCS", "", nullptr},
  };
  // One manager serves all rows, so the last one also checks that a path resolved earlier is not
  // handed out again when the file name is empty.
  ORVLaunchManager manager;
  for (const auto& c : cases) {
    ORVLaunchAction action(orv::classid::kLaunchAction, 0);
    action.locationWord = c.word;
    action.folder = c.folder;
    action.file = c.file;
    const char* path = manager.ResolveLaunchPath(&action);
    if (!c.expected) {
      EXPECT_EQ(path, nullptr) << c.word << " " << c.file;
    } else {
      // This has to stop the test on null, because the next line reads the path as a string.
      ASSERT_NE(path, nullptr) << c.word << " " << c.file;
      EXPECT_STREQ(path, c.expected) << c.word << " " << c.folder;
    }
  }
  // Without a CD-ROM drive the CD-ROM's files cannot be found.
  app.GetFileManager()->SetCdromRoot(KZString(""));
  ORVLaunchAction onDisc(orv::classid::kLaunchAction, 0);
  onDisc.locationWord = "CDROM";
  onDisc.file = "GAME.EXE";
  EXPECT_EQ(manager.ResolveLaunchPath(&onDisc), nullptr);
}

// A command that opens with a quote gives the text up to the next quote, or to the end if there is
// none. Otherwise the program ends at the first space. The arguments are dropped in both forms.
TEST(LaunchManager, BrowserProgramFromItsCommandLine) {
  const struct {
    const char* command;
    const char* program;
  } cases[] = {
      {"C:\\PROGRA~1\\BROWSER.EXE -nohome", "C:\\PROGRA~1\\BROWSER.EXE"},
      {"\"C:\\Program Files\\Browser\\B.EXE\" -nohome \"%1\"", "C:\\Program Files\\Browser\\B.EXE"},
      {"\"/usr/bin/xdg-open\" \"%1\"", "/usr/bin/xdg-open"},
      {"/opt/my-browser/run %1", "/opt/my-browser/run"},
      {"\"/unclosed", "/unclosed"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ORVLaunchManager::BrowserProgram(c.command), c.program) << c.command;
}

TEST(LaunchManager, OnlyLaunchAndOpenUrlAreTaken) {
  runtime_test::TestApp app;
  ORVLaunchManager manager;
  // No file is set, so an answer of TRUE below means that the manager took the action, not that a
  // program started.
  ORVLaunchAction launch(orv::classid::kLaunchAction, 0);
  ORVActionContext context(launch);
  const struct {
    uint32_t code;
    BOOL taken;
  } cases[] = {{1000, TRUE}, {1001, TRUE}, {950, FALSE}, {999, FALSE}};
  for (const auto& c : cases) {
    launch.actionCode = c.code;
    EXPECT_EQ(manager.ReceiveAction(&launch, context), c.taken) << c.code;
  }
  // The code alone is not enough: a plain action with 1000 is refused because it is not a launch
  // action.
  ORVObjectAction plain;
  plain.actionCode = 1000;
  EXPECT_FALSE(manager.ReceiveAction(&plain, context));
}

}  // namespace
