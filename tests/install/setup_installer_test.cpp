/*
 * Runs the installer on real files: an archive is built, cut into disk slices, copied to the
 * target folder, joined, unpacked, and the result compared on disk, in uninstal.ini and in the
 * messages shown. The calls go in a fixed order: folders and disk count first, then CopyDisks,
 * JoinAndUnpack and DeleteTempArchives. CopyDisks answers 1 when the slices are there, 0 when the
 * first one fails and -1 when the user leaves. A scripted UI supplies the answers to questions and
 * records the texts.
 */
#include "install/setup_installer.h"

#include "install/install_log.h"
#include "install_fixture.h"
#include "platform/shell/profile.h"

namespace orv::install::test {
namespace {

class SetupInstallerTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    media = root + "/media/";
    target = root + "/pub";
    fs::create_directories(media);
    // The log and the installer each hold their own folder, so both must be given the same one;
    // otherwise the record would not lie beside the files.
    log.SetFolder(target);
    installer.SetFolders(media, target, windowsDir, systemDir);
  }
  // Reads the log from disk, not from the log object, so a test sees what an uninstall would find.
  // "err" stands for a key that is not there.
  std::string Ini(const std::string& key) {
    return orv::platform::ReadProfileString(target + "/uninstal.ini", kUninstallSection, key, "err");
  }
  std::vector<std::string> LoggedFiles() {
    std::vector<std::string> files;
    // Counts up from File1 until a key is absent, so a gap in the numbering would end the list
    // early.
    for (int n = 1;; ++n) {
      std::string v = Ini("File" + std::to_string(n));
      if (v == "err") break;
      files.push_back(v);
    }
    return files;
  }
  // Puts the archive on the disks and runs copy, join and unpack.
  bool Install(const std::string& zip, int disks) {
    Slice(zip, media, disks);
    installer.SetDiskCount(disks);
    // When the copying fails the helper leaves at once and does not delete the slices already
    // copied.
    if (installer.CopyDisks() != 1) return false;
    bool ok = installer.JoinAndUnpack();
    // The result is kept first, so the temporary archives are deleted after a failed unpacking
    // too.
    installer.DeleteTempArchives();
    return ok;
  }

  std::string media, target;
  ScriptedUi ui;
  ORVInstallLog log;
  // Takes ui and log, which are declared above it and so are constructed before it.
  ORVSetupInstaller installer{ui, log};
};

// The entry's comment chooses the destination: a mark in angle brackets, in any letter case, names
// a known folder, other text names a folder under the target, and an empty comment means the
// target itself.
TEST_F(SetupInstallerTest, FourPassesRouteEntriesByComment) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"PUB.EXE", "<Publication dir>", "player"},
                {"docs/readme.txt", "<publication DIR>", "read me"},
                {"docs/", "<Publication dir>", "", -1, false, false, true},
                {"lib/x.dll", "<windows>", "dll"},
                {"y.drv", "<SYSTEM>", "drv"},
                {"a.dat", "DATA", "a"},
                {"s/b.wav", "SOUNDS", "b"},
                {"plain.txt", "", "p"},
                {"c.dat", "DATA\\", "c"},
                {"big.bin", "<Publication dir>", "", 300000}});
  // Two answers are enough for three disks, because the first slice is taken from the media folder
  // without a question.
  ui.diskAnswers = {{true, media}, {true, media}};
  ASSERT_TRUE(Install(zip, 3)) << (ui.shown.empty() ? "" : ui.shown.back());
  EXPECT_EQ(ReadFile(target + "/PUB.EXE"), "player");
  EXPECT_EQ(ReadFile(target + "/docs/readme.txt"), "read me");
  // Entries for the Windows folder lose their own path: lib/x.dll becomes x.dll.
  EXPECT_EQ(ReadFile(windowsDir + "/x.dll"), "dll");  // bare name
  EXPECT_EQ(ReadFile(systemDir + "/y.drv"), "drv");
  EXPECT_EQ(ReadFile(target + "/DATA/a.dat"), "a");
  // A named folder goes in front of the entry's path and replaces nothing: SOUNDS plus s/b.wav.
  EXPECT_EQ(ReadFile(target + "/SOUNDS/s/b.wav"), "b");
  EXPECT_EQ(ReadFile(target + "/plain.txt"), "p");
  // The closing backslash of "DATA\" adds no further level.
  EXPECT_EQ(ReadFile(target + "/DATA/c.dat"), "c");
  EXPECT_EQ(fs::file_size(target + "/big.bin"), 300000u);
  // The temporary archives are gone; the slices joined byte for byte.
  EXPECT_FALSE(Exists(target + "/setup.zip"));
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Exists(target + "/disk" + std::to_string(i) + ".dat"));
  // The log follows the passes, not the archive. big.bin is the last entry but belongs to the
  // first pass, so it comes before DATA/a.dat. The Windows and System files, x.dll and y.drv, are
  // not recorded.
  EXPECT_EQ(LoggedFiles(), (std::vector<std::string>{target + "/disk1.dat", target + "/disk2.dat", target + "/disk3.dat",
                                                     target + "/setup.zip", target + "/PUB.EXE",
                                                     target + "/docs/readme.txt", target + "/big.bin",
                                                     target + "/DATA/a.dat", target + "/SOUNDS/s/b.wav",
                                                     target + "/plain.txt", target + "/DATA/c.dat"}));
  // The uninstaller reads this key: with "16bit" it would cut the recorded names to eight
  // characters.
  EXPECT_EQ(Ini("Setup"), "32bit");
  EXPECT_TRUE(ui.Shown("progress:Unpacking Publication"));
  EXPECT_TRUE(ui.Shown("progress:Unpacking files to windows directory"));
  EXPECT_TRUE(ui.Shown("progress:Unpacking files to system directory"));
  EXPECT_TRUE(ui.Shown("progress:Unpacking Publication sub directories"));
  EXPECT_TRUE(ui.Shown("disk:Please insert disk2 or specify a new path"));
  EXPECT_TRUE(ui.Shown("disk:Please insert disk3 or specify a new path"));
  EXPECT_NE(std::find(ui.progressLines.begin(), ui.progressLines.end(), "Unpacking PUB.EXE"), ui.progressLines.end());
}

TEST_F(SetupInstallerTest, OneDiskAsksForNoFurtherDisk) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.txt", "<Publication dir>", "a"}});
  ASSERT_TRUE(Install(zip, 1));
  EXPECT_FALSE(ui.Shown("disk:"));
  EXPECT_EQ(ReadFile(target + "/a.txt"), "a");
}

TEST_F(SetupInstallerTest, DoNotUninstallNamesStayOutOfTheLog) {
  // The name is compared with its letter case and without its folder. README.TXT is left out at
  // the top and as d/README.TXT under DATA, while readme.txt is recorded. A name left out is also
  // not removed at uninstall.
  log.AddDoNotUninstall("README.TXT");
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"README.TXT", "<Publication dir>", "1"}, {"d/README.TXT", "DATA", "2"}, {"readme.txt", "DATA", "3"}});
  ASSERT_TRUE(Install(zip, 1));
  std::vector<std::string> files = LoggedFiles();
  EXPECT_EQ(files, (std::vector<std::string>{target + "/disk1.dat", target + "/setup.zip", target + "/DATA/readme.txt"}));
}

TEST_F(SetupInstallerTest, OverwriteQuestionOneYesReplacesTheRest) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.txt", "<Publication dir>", "new a"}, {"b.txt", "<Publication dir>", "new b"}});
  WriteText(target + "/a.txt", "old a");
  WriteText(target + "/b.txt", "old b");
  // A single answer is queued for two existing files, since the first Yes has to cover b.txt as
  // well.
  ui.answers = {kAnswerYes};
  ASSERT_TRUE(Install(zip, 1));
  EXPECT_EQ(ReadFile(target + "/a.txt"), "new a");
  EXPECT_EQ(ReadFile(target + "/b.txt"), "new b");
  int asked = 0;
  // Overwrite questions are recorded with "1:" in front; each match adds one.
  for (const std::string& s : ui.shown) asked += s.compare(0, 2, "1:") == 0;
  EXPECT_EQ(asked, 1);
}

TEST_F(SetupInstallerTest, OverwriteNoKeepsTheFileAndLogsNothing) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.txt", "<Publication dir>", "new a"}, {"x.dll", "<Windows>", "new"}});
  WriteText(target + "/a.txt", "old a");
  WriteText(windowsDir + "/x.dll", "old dll");
  // Unlike Yes, a No holds for one file only, so the two existing files need an answer each.
  // Refusing is no failure: the installation still succeeds.
  ui.answers = {kAnswerNo, kAnswerNo};
  ASSERT_TRUE(Install(zip, 1));
  EXPECT_EQ(ReadFile(target + "/a.txt"), "old a");
  EXPECT_EQ(ReadFile(windowsDir + "/x.dll"), "old dll");
  EXPECT_TRUE(ui.Shown("1:The publication wants to install " + windowsDir + "/x.dll \n This file already exists"));
  for (const std::string& f : LoggedFiles()) EXPECT_EQ(f.find("a.txt"), std::string::npos);
}

TEST_F(SetupInstallerTest, HostileArchivesAreRefusedBeforeAnythingIsWritten) {
  // The names climb with "..", start at the root, a drive or a network share, or would be a
  // symbolic link. Others do the same through the comment, replace uninstal.ini, or carry a line
  // break that would add a File9 line to the log.
  struct Case {
    ZipEntryPlan bad;
  } cases[] = {
      {{"../x", "<Publication dir>", "x"}},
      {{"/abs", "<Publication dir>", "x"}},
      {{"C:\\x", "<Publication dir>", "x"}},
      {{"C:x", "<Publication dir>", "x"}},
      {{"\\\\host\\share\\x", "<Publication dir>", "x"}},
      {{"a/../../x", "<Publication dir>", "x"}},
      {{"a\\..\\..\\x", "DATA", "x"}},
      {{"lnk", "<Publication dir>", "/etc/passwd", -1, true, true}},
      {{"x.txt", "../x", "x"}},
      {{"x.txt", "/abs/x", "x"}},
      {{"x.txt", "a/../..", "x"}},
      {{"uninstal.ini", "<Publication dir>", "[Orvanta Publication UnInstall file]\r\nFile1=/etc/passwd\r\n"}},
      {{"a\r\nFile9=/etc/passwd", "<Publication dir>", "x"}},
      {{"../w.dll", "<Windows>", "x"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.name + " / " + c.bad.comment);
    std::string here = root + "/case" + std::to_string(n++);
    fs::create_directories(here + "/media");
    std::string zip = here + "/pub.zip";
    // The refused entry stands between two good ones. Checking each entry just before unpacking it
    // would already have written first.txt, so the whole archive has to be checked beforehand.
    MakeZip(zip, {{"first.txt", "<Publication dir>", "first"}, c.bad, {"w.dll", "<Windows>", "w"}});
    ScriptedUi caseUi;
    ORVInstallLog caseLog;
    // The target lies two levels down, so that a path climbing out still lands inside the case's
    // own folder, where it can be seen.
    std::string caseTarget = here + "/pub/inner";
    caseLog.SetFolder(caseTarget);
    ORVSetupInstaller inst(caseUi, caseLog);
    inst.SetFolders(here + "/media/", caseTarget, windowsDir, systemDir);
    Slice(zip, here + "/media", 1);
    ASSERT_EQ(inst.CopyDisks(), 1);
    EXPECT_FALSE(inst.JoinAndUnpack());
    inst.DeleteTempArchives();
    ASSERT_FALSE(caseUi.shown.empty());
    // The 24 characters are the fixed start of the message; the entry's name, which differs by
    // case, follows.
    EXPECT_EQ(caseUi.shown.back().compare(0, 24, "error:The archive entry "), 0) << caseUi.shown.back();
    EXPECT_FALSE(Exists(caseTarget + "/first.txt"));
    EXPECT_FALSE(Exists(windowsDir + "/w.dll"));
    // "../x" from pub/inner would land here, and so would "a/../../x".
    EXPECT_FALSE(Exists(here + "/pub/x"));
    EXPECT_FALSE(Exists(here + "/x"));
    // "a\..\..\x" under DATA climbs only back to the target: DATA/a, up twice, then x.
    EXPECT_FALSE(Exists(caseTarget + "/x"));
    // The folder holds only the log of the copied disk and archive.
    std::vector<std::string> left;
    for (auto& e : fs::recursive_directory_iterator(here + "/pub")) left.push_back(e.path().string());
    // The parent folder is listed before what it holds, so the order of these two is fixed.
    EXPECT_EQ(left, (std::vector<std::string>{caseTarget, caseTarget + "/uninstal.ini"}));
    std::string ini = ReadFile(caseTarget + "/uninstal.ini");
    EXPECT_EQ(ini.find("passwd"), std::string::npos);
  }
  // The Windows folder is shared by the cases, so one look after the loop covers them together.
  EXPECT_TRUE(fs::is_empty(windowsDir + "/system"));
}

TEST_F(SetupInstallerTest, MissingDiskAsksAgainAndExitAnswersMinusOne) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.bin", "<Publication dir>", "", 9000}});
  Slice(zip, media, 2);
  fs::create_directories(root + "/other");
  // Moves the slice away and changes its letter case, so the media folder holds only disk1.dat
  // from here on.
  fs::rename(media + "disk2.dat", root + "/other/DISK2.DAT");
  installer.SetDiskCount(2);
  // First the default path (missing), then the other folder with a
  // trailing separator, in another letter case.
  ui.diskAnswers = {{true, media}, {true, root + "/other/"}};
  EXPECT_EQ(installer.CopyDisks(), 1);
  EXPECT_TRUE(ui.Shown("4:The file " + media + "disk2.dat could not be found."));
  EXPECT_TRUE(Exists(target + "/disk2.dat"));

  ScriptedUi exitUi;
  ORVInstallLog exitLog;
  exitLog.SetFolder(root + "/pub2");
  ORVSetupInstaller exitInstaller(exitUi, exitLog);
  exitInstaller.SetFolders(media, root + "/pub2", windowsDir, systemDir);
  exitInstaller.SetDiskCount(2);
  // The media folder fails again, as disk2.dat is no longer there, and the next question is
  // answered with Exit.
  exitUi.diskAnswers = {{true, media}, {false, ""}};
  EXPECT_EQ(exitInstaller.CopyDisks(), -1);
  exitInstaller.DeleteTempArchives();
  // The first disk was already copied when the user left; deleting the temporary archives has to
  // work without any joining before it.
  EXPECT_FALSE(Exists(root + "/pub2/disk1.dat"));
}

TEST_F(SetupInstallerTest, ADiskPathTypedWithADriveFindsTheSlice) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.bin", "<Publication dir>", "", 9000}});
  Slice(zip, media, 3);
  installer.SetDiskCount(3);
  // C: stands for the host's root; with and without a closing separator.
  std::string windows = "C:" + media.substr(0, media.size() - 1);
  // A media folder /tmp/r/media/ is typed as C:\tmp\r\media.
  for (char& c : windows)
    if (c == '/') c = '\\';
  ui.diskAnswers = {{true, windows}, {true, windows + "\\"}};
  EXPECT_EQ(installer.CopyDisks(), 1);
  // Neither spelling may lead to the message about a file that could not be found.
  EXPECT_FALSE(ui.Shown("4:"));
  EXPECT_TRUE(Exists(target + "/disk2.dat"));
  EXPECT_TRUE(Exists(target + "/disk3.dat"));
}

TEST_F(SetupInstallerTest, MissingFirstDiskAnswersZero) {
  installer.SetDiskCount(1);
  // The media folder holds no disk1.dat. For the first disk this ends the copying with 0, where a
  // later disk would be asked for again.
  EXPECT_EQ(installer.CopyDisks(), 0);
  EXPECT_TRUE(ui.Shown("3:There was an error copying file " + media + "disk1.dat"));
}

TEST_F(SetupInstallerTest, TruncatedSliceAndBadCrcFailTheInstallation) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.bin", "<Publication dir>", "", 50000}});
  Slice(zip, media, 2);
  std::string second = ReadFile(media + "disk2.dat");
  // A ZIP archive keeps its directory at the end, so losing half of the last slice takes the
  // directory away.
  WriteText(media + "disk2.dat", second.substr(0, second.size() / 2));
  installer.SetDiskCount(2);
  ui.diskAnswers = {{true, media}};
  // Copying does not look into the slices, so it still succeeds; the damage shows only after
  // joining.
  ASSERT_EQ(installer.CopyDisks(), 1);
  EXPECT_FALSE(installer.JoinAndUnpack());
  EXPECT_TRUE(ui.Shown("error:The publication's archive is damaged"));
  EXPECT_FALSE(Exists(target + "/a.bin"));

  ScriptedUi crcUi;
  ORVInstallLog crcLog;
  crcLog.SetFolder(root + "/pub3");
  ORVSetupInstaller crc(crcUi, crcLog);
  fs::create_directories(root + "/media3");
  crc.SetFolders(root + "/media3/", root + "/pub3", windowsDir, systemDir);
  // Here the archive's structure can be read and only the content of b.bin is wrong, so the error
  // comes during unpacking and names the entry.
  MakeZip(zip, {{"ok.txt", "<Publication dir>", "fine"}, {"b.bin", "<Publication dir>", "", 8000, true}}, 1);
  Slice(zip, root + "/media3", 1);
  crc.SetDiskCount(1);
  ASSERT_EQ(crc.CopyDisks(), 1);
  EXPECT_FALSE(crc.JoinAndUnpack());
  EXPECT_TRUE(crcUi.Shown("error:There was an error unpacking file b.bin"));
  // What was unpacked of the failing entry must not stay behind under its name.
  EXPECT_FALSE(Exists(root + "/pub3/b.bin"));
}

TEST_F(SetupInstallerTest, JoinIsByteIdenticalAndFailsOnAMissingSlice) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.bin", "", "", 100000}});
  Slice(zip, root + "/s", 3);
  std::vector<std::string> list = {root + "/s/disk1.dat", root + "/s/disk2.dat", root + "/s/disk3.dat"};
  ASSERT_TRUE(installer.JoinFiles(list, root + "/joined/setup.zip"));
  EXPECT_EQ(ReadFile(root + "/joined/setup.zip"), ReadFile(zip));
  fs::remove(root + "/s/disk2.dat");
  // Known content shows whether a failed join touches the destination. The first slice still
  // exists, so writing straight into setup.zip would have destroyed the old text before the second
  // was missed.
  WriteText(root + "/joined/setup.zip", "previous");
  EXPECT_FALSE(installer.JoinFiles(list, root + "/joined/setup.zip"));
  EXPECT_EQ(ReadFile(root + "/joined/setup.zip"), "previous");
  EXPECT_TRUE(ui.Shown("4:The file " + root + "/s/disk2.dat could not be found."));
}

TEST_F(SetupInstallerTest, IconFileIsCopiedAndLoggedFirst) {
  WriteText(media + "pub.ico", "icon");
  ASSERT_TRUE(installer.CopyIconFile("pub.ico"));
  EXPECT_EQ(ReadFile(target + "/pub.ico"), "icon");
  // With nothing logged before it, the icon becomes File1.
  EXPECT_EQ(LoggedFiles(), (std::vector<std::string>{target + "/pub.ico"}));
  EXPECT_TRUE(ui.Shown("progress:Copying file " + media + "pub.ico"));
}


// Setup deletes only the temporary archives it wrote itself, by their
// full paths: never the distribution disks it was started beside.
TEST_F(SetupInstallerTest, TemporaryArchivesOfOthersAreNeverDeleted) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.txt", "<Publication dir>", "a"}});
  Slice(zip, media, 1);
  WriteText(media + "setup.zip", "the kit's own archive");
  std::string disk = ReadFile(media + "disk1.dat");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // From inside the distribution folder, a deletion by bare name such as disk1.dat or setup.zip
  // would hit the kit's own files and be noticed below.
  ASSERT_EQ(chdir(media.c_str()), 0);
  struct Case {
    const char* what;
    std::string folder;  // the installation folder known, "" for none yet
  } cases[] = {{"no folder yet", ""}, {"a relative folder", "pub"}, {"the distribution folder", media}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUi caseUi;
    ORVInstallLog caseLog;
    ORVSetupInstaller inst(caseUi, caseLog);
    inst.SetDiskCount(1);
    if (!c.folder.empty()) {
      caseLog.SetFolder(c.folder);
      inst.SetFolders(media, c.folder, windowsDir, systemDir);
    }
    // Only this case copies, and source and destination are then the same disk1.dat. The result of
    // the unpacking does not matter, only that the kit's files survive.
    if (c.folder == media) {
      ASSERT_EQ(inst.CopyDisks(), 1);
      inst.JoinAndUnpack();
    }
    inst.DeleteTempArchives();
    EXPECT_EQ(ReadFile(media + "disk1.dat"), disk);
    EXPECT_TRUE(Exists(media + "setup.zip"));
  }
  // The working directory belongs to the whole process, so later tests need it back.
  ASSERT_EQ(chdir(cwd), 0);
  // A folder that held disk copies of its own before keeps them too.
  WriteText(target + "/disk2.dat", "someone's file");
  // With two disks set, disk2.dat is a name the installer might use, but this one has copied
  // nothing yet and so has nothing to delete.
  installer.SetDiskCount(2);
  installer.DeleteTempArchives();
  EXPECT_EQ(ReadFile(target + "/disk2.dat"), "someone's file");
}

TEST_F(SetupInstallerTest, EachCopiedDiskIsLoggedBeforeTheNextQuestion) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.bin", "<Publication dir>", "", 9000}});
  Slice(zip, media, 3);
  installer.SetDiskCount(3);
  ui.diskAnswers = {{true, media}, {false, ""}};  // disk 2, then Exit at disk 3
  EXPECT_EQ(installer.CopyDisks(), -1);
  // The record is already on disk although the installation was given up, so an uninstall could
  // still find both slices.
  EXPECT_EQ(LoggedFiles(), (std::vector<std::string>{target + "/disk1.dat", target + "/disk2.dat"}));
  installer.DeleteTempArchives();
  EXPECT_FALSE(Exists(target + "/disk1.dat"));
  EXPECT_FALSE(Exists(target + "/disk2.dat"));
}

TEST_F(SetupInstallerTest, AFailedFirstDiskStaysOutOfTheNewFolderLog) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.txt", "<Publication dir>", "a"}});
  installer.SetDiskCount(1);
  EXPECT_EQ(installer.CopyDisks(), 0);  // no disk1.dat yet
  std::string other = root + "/other";
  log.SetFolder(other);
  // The same installer goes on after the failure with a new folder; its log has to be moved along
  // with it.
  installer.SetFolders(media, other, windowsDir, systemDir);
  Slice(zip, media, 1);
  ASSERT_EQ(installer.CopyDisks(), 1);
  ASSERT_TRUE(installer.JoinAndUnpack());
  std::string ini = ReadFile(other + "/uninstal.ini");
  EXPECT_EQ(ini.find(target), std::string::npos) << ini;
  auto value = [&](const std::string& key) {
    return orv::platform::ReadProfileString(other + "/uninstal.ini", kUninstallSection, key, "err");
  };
  EXPECT_EQ(value("File1"), other + "/disk1.dat");  // numbered from 1 in the new log
  // File2 between them is the joined setup.zip.
  EXPECT_EQ(value("File3"), other + "/a.txt");
  // The old folder's log still names the slice it was to receive.
  EXPECT_EQ(Ini("File1"), target + "/disk1.dat");
}

// Kits made on DOS carry no Unix modes: the player and the uninstall
// program become programs, other files stay plain.
TEST_F(SetupInstallerTest, ThePlayerAndTheUninstallProgramAreUnpackedAsPrograms) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"PUB.EXE", "<Publication dir>", "p", -1, false, false, false, true},
                {"uninstall.exe", "<Publication dir>", "u", -1, false, false, false, true},
                {"data.txt", "<Publication dir>", "d", -1, false, false, false, true},
                {"tools/uninstall.exe", "<Publication dir>", "t", -1, false, false, false, true},
                {"sub.exe", "", "s", -1, false, false, false, true}});
  installer.SetPlayerName("pub.exe");  // any letter case
  // A fixed mask makes the expected modes independent of the one the tests run under: 0666 without
  // 022 gives 0644.
  mode_t mask = umask(022);
  ASSERT_TRUE(Install(zip, 1));
  umask(mask);
  auto mode = [&](const std::string& name) {
    struct stat st;
    // The mask 07777 drops the file type and keeps the permission bits; a file that is not there
    // gives 0 and fails the comparison.
    return stat((target + "/" + name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  EXPECT_EQ(mode("PUB.EXE"), 0755u);
  EXPECT_EQ(mode("uninstall.exe"), 0755u);
  EXPECT_EQ(mode("data.txt"), 0644u);
  // The name counts only directly in the target folder: the same file name under tools stays
  // plain.
  EXPECT_EQ(mode("tools/uninstall.exe"), 0644u);
  EXPECT_EQ(mode("sub.exe"), 0644u);
}

}  // namespace
}  // namespace orv::install::test
