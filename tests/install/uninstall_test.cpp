/*
 * Runs the uninstaller on logs the tests write themselves and checks both what is removed and what
 * must stay. The fixture writes uninstal.ini into the target folder, Run hands its path over as
 * the command line, and a recording UI answers the question and keeps the texts in order. Recorded
 * files go first by number, and emptied folders, menu items and the program itself are covered as
 * well. The last tests call the static helpers that copy the program to a temporary folder and
 * remove it again.
 */
#include "install/uninstall_app.h"

#include "install/install_log.h"
#include "install/prog_man_client.h"
#include "install_fixture.h"
#include "platform/shell/profile.h"

namespace orv::install::test {
namespace {

// Questions are kept with "?" and the closing message with "!" in one list, so a test can check
// their order as well as their text.
class RecordingUi : public ORVUninstallUi {
 public:
  bool answer = true;
  std::vector<std::string> shown;
  bool Confirm(const std::string& text) override {
    shown.push_back("?" + text);
    return answer;
  }
  void Finished(const std::string& text) override { shown.push_back("!" + text); }
};

class UninstallTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    target = root + "/pub";
    fs::create_directories(target);
  }
  // Writes uninstal.ini with the files given, in order.
  void WriteLog(const std::vector<std::string>& files, const std::string& setup = "32bit") {
    std::vector<std::pair<std::string, std::string>> keys;
    // Keys count from 1, so the first path becomes File1.
    for (size_t i = 0; i < files.size(); ++i) keys.emplace_back("File" + std::to_string(i + 1), files[i]);
    keys.emplace_back("Setup", setup);
    ASSERT_TRUE(orv::platform::WriteProfileStrings(target + "/uninstal.ini", kUninstallSection, keys));
  }
  void Run(const std::string& commandLine) {
    // The third argument is the program's own path; it is not in the log, yet the program is
    // removed with the rest.
    ORVUninstallApp app(commandLine, ui, target + "/uninstall.exe");
    app.Run();
  }
  std::string target;
  RecordingUi ui;
};

TEST_F(UninstallTest, RemovesRecordedFilesAndEmptiedFoldersOnly) {
  WriteText(target + "/PUB.EXE", "p");
  WriteText(target + "/a/b/deep.txt", "d");
  WriteText(target + "/keep/mine.txt", "recorded");
  WriteText(target + "/keep/user.txt", "not recorded");
  WriteText(target + "/uninstall.exe", "u");
  WriteText(systemDir + "/sys.dll", "s");
  WriteText(root + "/home/Desktop/My Show.desktop", "[Desktop Entry]\n");
  // gone.txt was never written: a recorded file that no longer exists does not stop the run.
  WriteLog({target + "/PUB.EXE", target + "/a/b/deep.txt", target + "/keep/mine.txt", systemDir + "/sys.dll",
            root + "/home/Desktop/My Show.desktop", target + "/gone.txt"});
  Run(target + "/uninstal.ini");
  EXPECT_EQ(ui.shown, (std::vector<std::string>{std::string("?") + kConfirmText, std::string("!") + kFinishedText}));
  EXPECT_FALSE(Exists(target + "/PUB.EXE"));
  EXPECT_FALSE(Exists(target + "/a"));  // nested emptied folders go too
  EXPECT_FALSE(Exists(target + "/keep/mine.txt"));
  EXPECT_EQ(ReadFile(target + "/keep/user.txt"), "not recorded");
  EXPECT_FALSE(Exists(target + "/uninstal.ini"));
  EXPECT_FALSE(Exists(target + "/uninstall.exe"));
  EXPECT_FALSE(Exists(systemDir + "/sys.dll"));
  EXPECT_TRUE(Exists(systemDir));  // the System folder itself stays
  EXPECT_FALSE(Exists(root + "/home/Desktop/My Show.desktop"));
  EXPECT_TRUE(Exists(root + "/home/Desktop"));
  EXPECT_TRUE(Exists(target));  // still holds the user's file
}

TEST_F(UninstallTest, AnEmptiedInstallationFolderIsRemoved) {
  WriteText(target + "/x.txt", "x");
  WriteText(target + "/uninstall.exe", "u");
  WriteLog({target + "/x.txt"});
  Run(target + "/uninstal.ini");
  // The recorded file, the log and the program were all it held, so nothing keeps the folder.
  EXPECT_FALSE(Exists(target));
}

TEST_F(UninstallTest, NoDeletesNothing) {
  WriteText(target + "/x.txt", "x");
  WriteLog({target + "/x.txt"});
  ui.answer = false;
  Run(target + "/uninstal.ini");
  EXPECT_TRUE(Exists(target + "/x.txt"));
  EXPECT_TRUE(Exists(target + "/uninstal.ini"));
  // Only the question was shown; after a No there is no closing message.
  EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(UninstallTest, PathsOutsideTheRecordedFoldersOrThroughLinksAreSkipped) {
  WriteText(root + "/outside.txt", "o");
  WriteText(root + "/elsewhere/t.txt", "t");
  fs::create_directory_symlink(root + "/elsewhere", target + "/linkdir");
  fs::create_symlink(root + "/outside.txt", target + "/link.txt");
  WriteText(target + "/sub/ok.txt", "ok");
  WriteText(root + "/home/Desktop/notes.txt", "n");
  // The entries leave the target directly, through "..", through a linked folder, or are a link, a
  // relative path, a plain text file on the desktop or a folder. The last one names ok.txt in the
  // ordinary way, so that file goes whatever becomes of the "./" spelling.
  WriteLog({root + "/outside.txt", target + "/../outside.txt", target + "/./sub/ok.txt", target + "/linkdir/t.txt",
            target + "/link.txt", "relative.txt", root + "/home/Desktop/notes.txt", target + "/sub",
            target + "/sub/ok.txt"});
  Run(target + "/uninstal.ini");
  EXPECT_TRUE(Exists(root + "/outside.txt"));
  EXPECT_TRUE(Exists(root + "/elsewhere/t.txt"));
  EXPECT_TRUE(Exists(target + "/link.txt"));  // a link is not a regular file: kept
  EXPECT_TRUE(Exists(root + "/home/Desktop/notes.txt"));
  EXPECT_FALSE(Exists(target + "/sub/ok.txt"));
  // Both files were created alike, so a difference would mean that one of them had its mode
  // changed on the way.
  EXPECT_EQ(fs::status(root + "/outside.txt").permissions(), fs::status(root + "/elsewhere/t.txt").permissions());
}

TEST_F(UninstallTest, SixteenBitLogsCutNamesToEightCharacters) {
  // Both files exist, so the test shows which one the log entry is taken to mean: the first eight
  // letters of LONGFILENAME are LONGFILE.
  WriteText(target + "/LONGFILE.TXT", "short");
  WriteText(target + "/LONGFILENAME.TXT", "long");
  WriteLog({target + "/LONGFILENAME.TXT"}, "16bit");
  Run(target + "/uninstal.ini");
  EXPECT_FALSE(Exists(target + "/LONGFILE.TXT"));
  EXPECT_TRUE(Exists(target + "/LONGFILENAME.TXT"));
  // Ten letters are cut to eight and the extension stays; a name of eight or fewer is left alone.
  EXPECT_EQ(ORVUninstallApp::ShortenPath16("/x/y/ABCDEFGHIJ.K"), "/x/y/ABCDEFGH.K");
  EXPECT_EQ(ORVUninstallApp::ShortenPath16("/x/SHORT"), "/x/SHORT");
}

TEST_F(UninstallTest, AGapInTheNumberingEndsTheList) {
  WriteText(target + "/one.txt", "1");
  WriteText(target + "/three.txt", "3");
  // WriteLog numbers without gaps, so the keys are written one by one here. With File2 absent,
  // File3 is not reached.
  WritePrivateProfileString(kUninstallSection, "File1", (target + "/one.txt").c_str(), (target + "/uninstal.ini").c_str());
  WritePrivateProfileString(kUninstallSection, "File3", (target + "/three.txt").c_str(), (target + "/uninstal.ini").c_str());
  Run(target + "/uninstal.ini");
  EXPECT_FALSE(Exists(target + "/one.txt"));
  EXPECT_TRUE(Exists(target + "/three.txt"));
}

TEST_F(UninstallTest, RemovesItemsAndTheGroupOnlyWhenEmpty) {
  ORVProgManClient client;
  ASSERT_TRUE(client.Init());
  ASSERT_TRUE(client.AddItem("Group", target + "/PUB.EXE", "Show", ""));
  ASSERT_TRUE(client.AddItem("Group", target + "/uninstall.exe", "Uninstall Show", ""));
  // Another program's item shares this group, so the group has to outlive the second run.
  ASSERT_TRUE(client.AddItem("Shared", "/other/p", "Other", ""));
  ASSERT_TRUE(client.AddItem("Shared", target + "/PUB.EXE", "Show", ""));
  std::string ini = target + "/uninstal.ini";
  // An empty list leaves only the Setup key in the log; the group and icon keys are added next.
  WriteLog({});
  WritePrivateProfileString(kUninstallSection, "Group", "Group", ini.c_str());
  WritePrivateProfileString(kUninstallSection, "Icon1", "Show", ini.c_str());
  WritePrivateProfileString(kUninstallSection, "Icon2", "Uninstall Show", ini.c_str());
  Run(ini);
  EXPECT_TRUE(client.IsGroupEmpty("Group"));
  // A group that is gone also counts as empty, so only this line shows that it was deleted.
  EXPECT_FALSE(client.ShowGroup("Group"));  // deleted

  // The first run removed the log and may have taken the emptied folder too, so it is made again
  // for the second.
  fs::create_directories(target);
  WriteLog({});
  WritePrivateProfileString(kUninstallSection, "Group", "Shared", ini.c_str());
  WritePrivateProfileString(kUninstallSection, "Icon1", "Show", ini.c_str());
  Run(ini);
  EXPECT_TRUE(client.ShowGroup("Shared"));  // still holds "Other"
  EXPECT_FALSE(client.IsGroupEmpty("Shared"));
}

TEST_F(UninstallTest, AMissingLogDeletesNothingAndFinishes) {
  WriteText(target + "/x.txt", "x");
  // No log was written, so no File key can be read; the run still ends with the closing message.
  Run(target + "/uninstal.ini");
  EXPECT_TRUE(Exists(target + "/x.txt"));
  EXPECT_EQ(ui.shown.back(), std::string("!") + kFinishedText);
}

TEST_F(UninstallTest, RelaunchWithoutTempUsesAPrivateFolderOfTheSystemTemp) {
  unsetenv("TEMP");
  setenv("TMPDIR", (root + "/systemp").c_str(), 1);
  fs::create_directories(root + "/systemp");
  // /bin/true stands in for the program, so the copy that is started ends at once and does
  // nothing.
  EXPECT_TRUE(ORVUninstallApp::RelaunchFromTemp("/bin/true", target + "/uninstal.ini"));
  unsetenv("TMPDIR");
  int copies = 0;
  for (auto& e : fs::recursive_directory_iterator(root + "/systemp")) {
    if (e.path().filename() != "ORV.exe") continue;
    ++copies;
    // The folder is open to its owner only, mode 0700.
    EXPECT_EQ(fs::status(e.path().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_EQ(copies, 1);
}

TEST_F(UninstallTest, CopyProgramFileReplacesTheDestination) {
  WriteText(root + "/src.bin", std::string(100000, 'q'));
  WriteText(root + "/dst.bin", "old");
  EXPECT_TRUE(ORVUninstallApp::CopyProgramFile(root + "/src.bin", root + "/dst.bin"));
  // The whole content is compared, so a short copy or a rest of the old file would show.
  EXPECT_EQ(ReadFile(root + "/dst.bin"), std::string(100000, 'q'));
  EXPECT_FALSE(ORVUninstallApp::CopyProgramFile(root + "/none.bin", root + "/dst2.bin"));
}


// Only the copy in its own private folder of TEMP removes itself.
TEST_F(UninstallTest, OnlyTheTemporaryCopyRemovesItself) {
  std::string temp = root + "/temp";
  // A temporary copy is known by three things together: the file is ORV.exe, its folder's name
  // starts with ORV, and that folder lies directly in TEMP. The three cases after the first each
  // break one of them.
  struct Case {
    std::string program;
    bool copy;
  } cases[] = {{temp + "/ORVa1b2c3/ORV.exe", true},
               {temp + "/other/ORV.exe", false},
               {temp + "/ORVa1b2c3/uninstall.exe", false},
               {temp + "/ORVa1b2c3/sub/ORV.exe", false},
               {target + "/uninstall.exe", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Writes the file anew for each case, which also brings back the ORVa1b2c3 folder that the
    // first case removed.
    WriteText(c.program, "program");
    EXPECT_EQ(ORVUninstallApp::IsTempCopy(c.program), c.copy);
    ORVUninstallApp::RemoveTempCopy(c.program);
    EXPECT_EQ(Exists(c.program), !c.copy);
    // The private folder goes together with the copy; in the other cases both stay.
    EXPECT_EQ(Exists(fs::path(c.program).parent_path().string()), !c.copy);
  }
}

}  // namespace
}  // namespace orv::install::test
