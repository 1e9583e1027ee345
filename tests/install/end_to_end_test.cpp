// The real setup and uninstall programs, run headless with scripted
// answers; the trace and the folders are read back.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "install/install_log.h"
#include "install_fixture.h"
#include "platform/shell/profile.h"
#include "platform/shell/progman_server.h"

namespace orv::install::test {
namespace {

const std::string kSetup = ORV_BINARY_DIR "/bin/setup";
const std::string kUninstall = ORV_BINARY_DIR "/bin/uninstall";

// Gives each test a media folder, which stands for the distribution disks, and a target folder to
// install into. Setup lies in media beside setup.ini and the disk files. The target is not created
// here, as its absence is what makes setup ask whether to create it.
class EndToEndTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    media = root + "/media";
    target = root + "/pub";
    fs::create_directories(media);
    fs::copy_file(kSetup, media + "/setup");
    fs::permissions(media + "/setup", fs::perms::owner_all);
  }

  // Runs a program headless with the script (one line per answer, a
  // second apart); answers its exit status; the trace lands in `trace`.
  int RunProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& answers, bool withTrace = true) {
    std::string script;
    int ms = 1000;
    // The stamps grow by a second per answer: "key RETURN" and "key N" become "1000 key RETURN"
    // and "2000 key N".
    for (const std::string& a : answers) {
      script += std::to_string(ms) + " " + a + "\n";
      ms += 1000;
    }
    // The run number keeps the scripts and traces of several runs in one test apart. Trace reads
    // the latest run's file, whereas out.txt is shared and overwritten by each run.
    std::string scriptFile = root + "/script" + std::to_string(runs) + ".txt";
    trace = root + "/trace" + std::to_string(runs) + ".txt";
    ++runs;
    WriteText(scriptFile, script);
    // The leak checker's suppressions of the project, unless the run has its own.
    std::string lsan = getenv("LSAN_OPTIONS") ? "" : "LSAN_OPTIONS=suppressions=" ORV_SOURCE_DIR "/scripts/lsan.supp ";
    // The variables stand after the cd, directly before the program, because the shell gives such
    // assignments to that one command. Paths and arguments are single-quoted, so spaces and
    // backslashes pass through but none may contain a single quote.
    std::string cmd = (cwd.empty() ? "" : "cd '" + cwd + "' && ") + lsan + "ORV_BACKEND=headless ORV_SCRIPT='" +
                      scriptFile + "' " + (withTrace ? "ORV_TRACE='" + trace + "' " : std::string()) + "'" + program +
                      "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " >'" + root + "/out.txt' 2>&1";
    int status = system(cmd.c_str());
    // A shell that did not end by exiting gives -1, a value no real exit status can have.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Trace() { return ReadFile(trace); }
  std::string Output() { return ReadFile(root + "/out.txt"); }
  bool TraceHas(const std::string& line) { return Trace().find(line) != std::string::npos; }

  void WriteSetupIni(const std::string& player, int disks, const std::string& extra = "") {
    WriteText(media + "/setup.ini", "[Orvanta Publication]\r\nPlayer_Name=" + player +
                                        "\r\nTitle=My Show\r\nGroupName=Orvanta Shows\r\nSetupText=Installing My Show\r\n"
                                        "Number_of_disks=" +
                                        std::to_string(disks) + "\r\nTarget_Dir=" + target + "\r\n" + extra);
  }

  // A publication of one disk whose player is a screen saver.
  void PutSaverOnOneDisk() {
    std::string zip = root + "/pub.zip";
    MakeZip(zip, {{"SHOW.SCR", "<Publication dir>", "saver"}});
    // Slice cuts the archive into disk1.dat, disk2.dat and so on in media; with one disk the slice
    // is the whole archive.
    Slice(zip, media, 1);
    WriteSetupIni("SHOW.SCR", 1);
  }

  // An archive made by Info-ZIP, with the destinations as entry comments.
  void MakeInfoZipArchive(const std::string& zip) {
    std::string stage = root + "/stage";
    WriteText(stage + "/PUB.EXE", "#!/bin/sh\nexit 0\n");
    fs::copy_file(kUninstall, stage + "/uninstall.exe");
    WriteText(stage + "/docs/readme.txt", "read me");
    WriteText(stage + "/orvplay.dll", "dll");
    WriteText(stage + "/orvsys.drv", "drv");
    WriteText(stage + "/a.dat", "a");
    WriteText(stage + "/s/b.wav", std::string(150000, 'w'));
    // zipnote -w reads the comments from its input in the form it prints itself: a line "@ name",
    // the comment, then a closing "@" line. The folders docs/ and s/ are listed since zip -r
    // stores entries for them too. The doubled backslashes leave \n for printf to turn into line
    // ends.
    std::string cmd = "cd '" + stage + "' && zip -q -r '" + zip +
                      "' PUB.EXE uninstall.exe docs orvplay.dll orvsys.drv a.dat s && "
                      "printf '@ PUB.EXE\\n<Publication dir>\\n@ (comment above this line)\\n"
                      "@ uninstall.exe\\n<Publication dir>\\n@ (comment above this line)\\n"
                      "@ docs/\\n<Publication dir>\\n@ (comment above this line)\\n"
                      "@ docs/readme.txt\\n<Publication dir>\\n@ (comment above this line)\\n"
                      "@ orvplay.dll\\n<Windows>\\n@ (comment above this line)\\n"
                      "@ orvsys.drv\\n<system>\\n@ (comment above this line)\\n"
                      "@ a.dat\\nDATA\\n@ (comment above this line)\\n"
                      "@ s/\\nSOUNDS\\n@ (comment above this line)\\n"
                      "@ s/b.wav\\nSOUNDS\\n@ (comment above this line)\\n"
                      "@ (zip file comment below this line)\\n' | zipnote -w '" +
                      zip + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  std::string Ini(const std::string& key) {
    return orv::platform::ReadProfileString(target + "/uninstal.ini", kUninstallSection, key, "err");
  }

  std::string media, target, trace;
  std::string cwd;  // the folder programs start in; the test's when empty
  int runs = 0;
};

// A PNG snapshot as RGB pixels, through ImageMagick's PPM output.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;
  int At(int x, int y, int channel) const {
    // Pixels run row by row from the top, three bytes each. In an 800 wide picture, x 798 and y 1
    // give pixel 1598 and byte 4794 for red. The cast keeps values such as 0xFC positive, where a
    // plain char may be signed.
    return static_cast<unsigned char>(rgb[(static_cast<size_t>(y) * width + x) * 3 + channel]);
  }
};

bool LoadSnapshot(const std::string& png, Picture* pic) {
  std::string ppm = png + ".ppm";
  if (system(("convert '" + png + "' -depth 8 'PPM:" + ppm + "'").c_str()) != 0) return false;
  std::string data = ReadFile(ppm);
  int maxval = 0, consumed = 0;
  if (sscanf(data.c_str(), "P6 %d %d %d%n", &pic->width, &pic->height, &maxval, &consumed) != 3) return false;
  // Exactly one white space byte ends the header. It is skipped by count, since the first pixel
  // byte may itself look like white space.
  pic->rgb = data.substr(static_cast<size_t>(consumed) + 1);
  // A maximum of 255 means one byte per channel, and the size check is what lets At index without
  // checks of its own.
  return maxval == 255 && pic->rgb.size() >= static_cast<size_t>(pic->width) * pic->height * 3;
}

TEST_F(EndToEndTest, ThreeDisksInstallAndUninstall) {
  std::string zip = root + "/pub.zip";
  MakeInfoZipArchive(zip);
  Slice(zip, media, 3);
  // A real picture is needed, because the PNG made from it is decoded and its colours are checked
  // below.
  ASSERT_EQ(system(("convert -size 16x16 xc:red -fill blue -draw 'rectangle 4,4 11,11' '" + media + "/PUB.ICO'").c_str()), 0);
  std::string icon = ReadFile(media + "/PUB.ICO");
  // The icon is named in lower case though the file is PUB.ICO: setup has to find it regardless of
  // case, and the copy takes the spelling of setup.ini.
  WriteSetupIni("PUB.EXE", 3, "Icon_File=pub.ico\r\nInstallOnDesktop=1\r\nDoNotUnInstall0=keep.txt\r\n");
  // This file also creates the target folder in advance, so setup does not ask about creating it.
  // It is not in the log, so uninstall must leave it.
  WriteText(target + "/user.txt", "the user's own file");

  // Directory (OK), disks 2 and 3 (OK), icons (Yes), desktop (Yes), run (No).
  ASSERT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key RETURN", "key RETURN", "key Y", "key Y", "key N"}), 0)
      << Trace();
  EXPECT_EQ(ReadFile(target + "/PUB.EXE"), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(ReadFile(target + "/docs/readme.txt"), "read me");
  EXPECT_EQ(ReadFile(target + "/pub.ico"), icon);
  EXPECT_EQ(ReadFile(windowsDir + "/orvplay.dll"), "dll");
  EXPECT_EQ(ReadFile(systemDir + "/orvsys.drv"), "drv");
  EXPECT_EQ(ReadFile(target + "/DATA/a.dat"), "a");
  // The comment names the folder and the stored path is kept below it, so s/b.wav with SOUNDS
  // becomes SOUNDS/s/b.wav.
  EXPECT_EQ(ReadFile(target + "/SOUNDS/s/b.wav"), std::string(150000, 'w'));
  EXPECT_FALSE(Exists(target + "/setup.zip"));
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Exists(target + "/disk" + std::to_string(i) + ".dat"));

  std::string desktop = root + "/home/Desktop/My Show.desktop";
  // The text is compared byte for byte, so the order of the work counts: icon, disk copies, joined
  // archive, unpacked files, PNG, menu items and desktop shortcut. The disks and setup.zip stay
  // listed though they are gone by now. File numbers run on past the group lines, hence File12
  // after Icon2.
  std::string expectedIni =
      "[Orvanta Publication UnInstall file]\r\n"
      "File1=" + target + "/pub.ico\r\n"
      "Setup=32bit\r\n"
      "File2=" + target + "/disk1.dat\r\n"
      "File3=" + target + "/disk2.dat\r\n"
      "File4=" + target + "/disk3.dat\r\n"
      "File5=" + target + "/setup.zip\r\n"
      "File6=" + target + "/PUB.EXE\r\n"
      "File7=" + target + "/uninstall.exe\r\n"
      "File8=" + target + "/docs/readme.txt\r\n"
      "File9=" + target + "/DATA/a.dat\r\n"
      "File10=" + target + "/SOUNDS/s/b.wav\r\n"
      "File11=" + target + "/pub.ico.png\r\n"
      "Group=Orvanta Shows\r\n"
      "Icon1=My Show\r\n"
      "Icon2=Uninstall My Show\r\n"
      "File12=" + desktop + "\r\n";
  EXPECT_EQ(ReadFile(target + "/uninstal.ini"), expectedIni);

  std::string t = Trace();
  std::string dde1 = "dde \"[CreateGroup(\\\"Orvanta Shows\\\")]\"";
  // Both items show the publication's icon as a PNG picture, never a program.
  std::string dde2 = "dde \"[ShowGroup(\\\"Orvanta Shows\\\",1)][AddItem(\\\"" + target + "/PUB.EXE\\\",\\\"My Show\\\",\\\"" +
                     target + "/pub.ico.png\\\")]\"";
  std::string dde3 = "dde \"[ShowGroup(\\\"Orvanta Shows\\\",1)][AddItem(\\\"" + target +
                     "/uninstall.exe\\\",\\\"Uninstall My Show\\\",\\\"" + target + "/pub.ico.png\\\")]\"";
  // CreateGroup is sent again before the second item, so c is searched from b on.
  size_t a = t.find(dde1), b = t.find(dde2), c = t.find(dde1, b), d = t.find(dde3);
  ASSERT_NE(a, std::string::npos) << t;
  ASSERT_NE(b, std::string::npos) << t;
  ASSERT_NE(c, std::string::npos) << t;
  ASSERT_NE(d, std::string::npos) << t;
  // The ASSERTs above must hold first: npos is the largest size_t and could otherwise satisfy a
  // comparison.
  EXPECT_TRUE(a < b && b < c && c < d);
  EXPECT_TRUE(TraceHas("msgbox \"Setup is complete. \\nDo you wish to run the publication now?\" \"Setup\""));
  EXPECT_TRUE(TraceHas("dialog 102 open"));
  EXPECT_TRUE(TraceHas("dialog 101 open"));
  EXPECT_TRUE(TraceHas("exit 0"));

  // The menu entries and the shortcut.
  std::string apps = root + "/home/.local/share/applications";
  int entries = 0;
  for (auto& e : fs::directory_iterator(apps)) {
    ++entries;
    std::string text = ReadFile(e.path().string());
    EXPECT_NE(text.find("Categories=X-Orvanta-"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=" + target + "/pub.ico.png\n"), std::string::npos) << text;
  }
  EXPECT_EQ(entries, 2);
  EXPECT_NE(ReadFile(desktop).find("Exec=\"" + target + "/PUB.EXE\""), std::string::npos);
  EXPECT_NE(ReadFile(desktop).find("\nIcon=" + target + "/pub.ico.png\n"), std::string::npos);
  // The picture is the icon: 16 by 16, red with a blue square.
  Picture png;
  ASSERT_TRUE(LoadSnapshot(target + "/pub.ico.png", &png));
  EXPECT_EQ(png.width, 16);
  EXPECT_EQ(png.height, 16);
  EXPECT_EQ(png.At(0, 0, 0), 255);
  // The blue square spans 4 to 11 both ways, so (8,8) lies in it: full blue, no red.
  EXPECT_EQ(png.At(8, 8, 2), 255);
  EXPECT_EQ(png.At(8, 8, 0), 0);

  // Uninstall from the installed copy, with the log as its argument.
  ASSERT_EQ(RunProgram(target + "/uninstall.exe", {target + "/uninstal.ini"}, {"key Y", "key RETURN"}), 0) << Trace();
  EXPECT_TRUE(TraceHas("msgbox \"This will remove the selected publication. Are you sure?\" \"Uninstall\""));
  EXPECT_TRUE(TraceHas("msgbox \"The uninstall has finished.\" \"Uninstall\""));
  EXPECT_TRUE(TraceHas("dde \"[ShowGroup(\\\"Orvanta Shows\\\",1)]\""));
  EXPECT_TRUE(TraceHas("dde \"[DeleteItem(\\\"My Show\\\")]\""));
  EXPECT_TRUE(TraceHas("dde \"[DeleteItem(\\\"Uninstall My Show\\\")]\""));
  EXPECT_TRUE(TraceHas("dde \"[DeleteGroup(\\\"Orvanta Shows\\\")]\""));
  EXPECT_TRUE(TraceHas("dderequest \"Orvanta Shows\""));
  EXPECT_TRUE(fs::is_empty(apps));
  EXPECT_FALSE(Exists(desktop));
  EXPECT_FALSE(Exists(target + "/PUB.EXE"));
  // The log lists files and not folders, so uninstall has to remove the emptied folders on its
  // own.
  EXPECT_FALSE(Exists(target + "/docs"));
  EXPECT_FALSE(Exists(target + "/DATA"));
  EXPECT_FALSE(Exists(target + "/SOUNDS"));
  EXPECT_FALSE(Exists(target + "/uninstall.exe"));
  EXPECT_FALSE(Exists(target + "/uninstal.ini"));
  EXPECT_FALSE(Exists(target + "/pub.ico"));
  EXPECT_FALSE(Exists(target + "/pub.ico.png"));
  EXPECT_EQ(ReadFile(target + "/user.txt"), "the user's own file");
  // Windows and System files were never recorded, so they stay.
  EXPECT_TRUE(Exists(windowsDir + "/orvplay.dll"));
}

TEST_F(EndToEndTest, UninstallStartedWithoutArgumentsRunsACopyFromTemp) {
  fs::create_directories(target);
  fs::copy_file(kUninstall, target + "/uninstall.exe");
  WriteText(target + "/x.txt", "x");
  WriteText(target + "/uninstal.ini",
            "[Orvanta Publication UnInstall file]\r\nFile1=" + target + "/x.txt\r\nSetup=32bit\r\n");
  // With no argument the program has to find uninstal.ini in its own folder.
  ASSERT_EQ(RunProgram(target + "/uninstall.exe", {}, {"key Y", "key RETURN"}, false), 0);
  // The started program may end before its copy has finished, so the test polls, for at most 200
  // times 50 ms, or about 10 seconds.
  for (int i = 0; i < 200 && Exists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(Exists(target));
  // The copy did the work, then removed itself and its private folder.
  for (int i = 0; i < 200 && !fs::is_empty(root + "/temp"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::is_empty(root + "/temp"));
}

TEST_F(EndToEndTest, RunNowStartsThePlayerInTheInstallationFolder) {
  std::string stage = root + "/stage";
  // The player writes to a relative name, so started.txt turns up in the target only if the player
  // was started with that as its current folder.
  WriteText(stage + "/PUB.EXE", "#!/bin/sh\necho started > started.txt\n");
  fs::permissions(stage + "/PUB.EXE", fs::perms::owner_all);
  std::string zip = root + "/pub.zip";
  ASSERT_EQ(system(("cd '" + stage + "' && zip -q '" + zip + "' PUB.EXE").c_str()), 0);
  Slice(zip, media, 1);
  WriteSetupIni("PUB.EXE", 1);
  // Directory (OK), create (Yes), icons (No), run now (Yes).
  ASSERT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key Y", "key N", "key Y"}), 0) << Trace();
  EXPECT_TRUE(TraceHas("shell \"open\" \"" + target + "/PUB.EXE\" \"\""));
  for (int i = 0; i < 100 && !Exists(target + "/started.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(target + "/started.txt"), "started\n");
  EXPECT_FALSE(TraceHas(" dde "));  // icons declined
}

TEST_F(EndToEndTest, AScreenSaverGetsNoGroupAndSetupIsComplete) {
  PutSaverOnOneDisk();
  // Directory (OK), create the folder (Yes), "Setup is complete." (OK).
  ASSERT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key Y", "key RETURN"}), 0) << Trace();
  EXPECT_TRUE(TraceHas("msgbox \"The directory " + target + " does not exist - create ?\" \"Setup\""));
  EXPECT_TRUE(TraceHas("msgbox \"Setup is complete.\" \"Setup\" 0x40"));
  EXPECT_FALSE(TraceHas(" dde "));
  EXPECT_EQ(ReadFile(target + "/SHOW.SCR"), "saver");
  EXPECT_EQ(Ini("Group"), "err");
}

TEST_F(EndToEndTest, HostileArchivesAreRefusedByTheProgram) {
  std::vector<ZipEntryPlan> table = {
      {"../x", "<Publication dir>", "x"},
      {"/abs", "<Publication dir>", "x"},
      {"C:\\x", "<Publication dir>", "x"},
      {"\\\\host\\x", "<Publication dir>", "x"},
      {"a/../../x", "<Publication dir>", "x"},
      {"lnk", "<Publication dir>", "../x", -1, true, true},
      {"y.txt", "../x", "x"},
      {"uninstal.ini", "<Publication dir>", "[Orvanta Publication UnInstall file]\r\nFile1=" + root + "/x\r\n"},
      {"a\r\nb", "<Publication dir>", "x"},
  };
  for (const ZipEntryPlan& bad : table) {
    SCOPED_TRACE(bad.name);
    // Without the folder, setup asks to create it in each round, which keeps the scripted keys
    // valid.
    fs::remove_all(target);
    std::string zip = root + "/hostile.zip";
    // The bad entry stands between two good ones. Neither first.txt nor w.dll may exist
    // afterwards, so one bad entry has to stop the whole archive and not just itself.
    MakeZip(zip, {{"first.txt", "<Publication dir>", "1"}, bad, {"w.dll", "<Windows>", "w"}});
    Slice(zip, media, 1);
    WriteSetupIni("PUB.EXE", 1);
    EXPECT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key Y", "key RETURN"}), 1) << Trace();
    EXPECT_TRUE(TraceHas("msgbox \"The archive entry \\\"")) << Trace();
    EXPECT_FALSE(TraceHas("Setup is complete"));
    EXPECT_FALSE(Exists(target + "/first.txt"));
    // From the target root/pub, both ../x and a/../../x lead to root/x.
    EXPECT_FALSE(Exists(root + "/x"));
    EXPECT_FALSE(Exists(windowsDir + "/w.dll"));
    EXPECT_FALSE(Exists(target + "/setup.zip"));
  }
}

TEST_F(EndToEndTest, MissingDiskTruncatedSliceAndBadCrcNeverComplete) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"a.bin", "<Publication dir>", "", 60000}});
  // A missing second disk: the disk dialog (OK), "could not be found" (OK),
  // the disk dialog again (Exit).
  Slice(zip, media, 2);
  fs::remove(media + "/disk2.dat");
  WriteSetupIni("PUB.EXE", 2);
  EXPECT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key Y", "key RETURN", "key RETURN", "key ESCAPE"}), 0);
  EXPECT_TRUE(TraceHas("msgbox \"The file " + media + "/disk2.dat could not be found.\" \"Setup\"")) << Trace();
  EXPECT_FALSE(TraceHas("Setup is complete"));
  EXPECT_FALSE(Exists(target + "/disk1.dat"));

  // A truncated slice.
  Slice(zip, media, 2);
  std::string second = ReadFile(media + "/disk2.dat");
  WriteText(media + "/disk2.dat", second.substr(0, second.size() / 3));
  // The folder is left from the run before, so there is no question about creating it, and the
  // second key answers the disk prompt.
  EXPECT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key RETURN", "key RETURN"}), 1);
  EXPECT_TRUE(TraceHas("msgbox \"The publication's archive is damaged")) << Trace();
  EXPECT_FALSE(TraceHas("Setup is complete"));
  EXPECT_FALSE(Exists(target + "/a.bin"));

  // A damaged entry (bad CRC).
  MakeZip(zip, {{"a.bin", "<Publication dir>", "", 60000, true}}, 0);
  Slice(zip, media, 1);
  fs::remove(media + "/disk2.dat");
  WriteSetupIni("PUB.EXE", 1);
  EXPECT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key RETURN"}), 1);
  EXPECT_TRUE(TraceHas("msgbox \"There was an error unpacking file a.bin")) << Trace();
  EXPECT_FALSE(TraceHas("Setup is complete"));
  EXPECT_FALSE(Exists(target + "/a.bin"));
}

TEST_F(EndToEndTest, WithoutSetupIniTheScreenRunsFromDarkBlueToBlue) {
  std::string snap = root + "/screen.png";
  // The snapshot is taken while the directory question waits; Exit ends it.
  EXPECT_EQ(RunProgram(media + "/setup", {}, {"snap " + snap, "key ESCAPE"}), 0) << Trace();
  Picture pic;
  ASSERT_TRUE(LoadSnapshot(snap, &pic)) << Trace();
  ASSERT_EQ(pic.width, 800);
  // The window's one-pixel border is black; the gradient fills what it holds.
  EXPECT_EQ(pic.At(0, 0, 2), 0);
  // Columns 0 and 799 belong to the border, so 798 is the last one inside: the top right corner
  // holds the dark end of the gradient.
  EXPECT_EQ(pic.At(798, 1, 2), 0x80);
  EXPECT_EQ(pic.At(798, 1, 0), 0);
  EXPECT_GE(pic.At(1, 598, 2), 0xFC);
  EXPECT_EQ(pic.At(1, 598, 1), 0);
  // The text "Setup" in white near the top left corner, its grey shadow below right.
  bool white = false, grey = false;
  // The letter shapes depend on the font, so an area is searched and not fixed points. Red and
  // green are enough to tell the text, as the blue background has neither.
  for (int x = 10; x < 120; ++x)
    for (int y = 10; y < 60; ++y) {
      white = white || (pic.At(x, y, 0) == 255 && pic.At(x, y, 1) == 255);
      grey = grey || (pic.At(x, y, 0) == 0x80 && pic.At(x, y, 1) == 0x80);
    }
  EXPECT_TRUE(white);
  EXPECT_TRUE(grey);
}

TEST_F(EndToEndTest, NamesProgramManagerCannotCarryAreRefusedWithAMessage) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"PUB.EXE", "<Publication dir>", "p"}});
  Slice(zip, media, 1);
  // The title holds quotes and brackets that would close the AddItem command and start a
  // DeleteGroup of its own if it were sent as it stands.
  WriteText(media + "/setup.ini", "[Orvanta Publication]\r\nPlayer_Name=PUB.EXE\r\nTitle=x\")][DeleteGroup(\"Accessories\r\n"
                                  "Target_Dir=" + target + "\r\n");
  // Directory (OK), create (Yes), icons (Yes), the refusal (OK), run now (No).
  ASSERT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key Y", "key Y", "key RETURN", "key N"}), 0) << Trace();
  EXPECT_TRUE(TraceHas("holds a double quote or a control character")) << Trace();
  EXPECT_FALSE(TraceHas(" dde "));
  EXPECT_EQ(Ini("Group"), "err");
}

TEST_F(EndToEndTest, APlayerNameWithAPathStopsSetupBeforeAnythingIsWritten) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"PUB.EXE", "<Publication dir>", "p"}});
  Slice(zip, media, 1);
  WriteSetupIni("../../bin/sh", 1);
  // The single key closes the message. Dialog 102, which asks for the directory, must not have
  // opened, so the name is checked before that question.
  EXPECT_EQ(RunProgram(media + "/setup", {}, {"key RETURN"}), 1) << Trace();
  EXPECT_TRUE(TraceHas("which is not a plain file name")) << Trace();
  EXPECT_FALSE(TraceHas("dialog 102 open"));
  EXPECT_FALSE(Exists(target));
}

TEST_F(EndToEndTest, NoToCreatingTheFolderAsksForTheDirectoryAgain) {
  WriteSetupIni("PUB.EXE", 1);
  // Directory (OK), create? (No), directory again (Exit).
  EXPECT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key N", "key ESCAPE"}), 0);
  std::string t = Trace();
  size_t first = t.find("dialog 102 open");
  ASSERT_NE(first, std::string::npos) << t;
  EXPECT_NE(t.find("dialog 102 open", first + 1), std::string::npos) << t;
  EXPECT_FALSE(Exists(target));
}


TEST_F(EndToEndTest, ExitAtTheFirstQuestionLeavesTheDistributionDisks) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"PUB.EXE", "<Publication dir>", "p"}});
  Slice(zip, media, 2);
  // This file has the name setup gives its own joined archive, so clearing up in the wrong folder
  // would delete it.
  WriteText(media + "/setup.zip", "kit");
  cwd = media;  // started from the distribution folder, as users do
  // The three cases are no target at all, a DOS path, and the distribution folder itself. In the
  // last, target/disk1.dat and the original are the same file, so removing it as a copy would
  // destroy the disk.
  for (const std::string& targetLine :
       std::vector<std::string>{"", "Target_Dir=C:\\ORVSHOW\r\n", "Target_Dir=" + media + "\r\n"}) {
    SCOPED_TRACE(targetLine);
    WriteText(media + "/setup.ini", "[Orvanta Publication]\r\nPlayer_Name=PUB.EXE\r\nNumber_of_disks=2\r\n" + targetLine);
    EXPECT_EQ(RunProgram(media + "/setup", {}, {"key ESCAPE"}), 0) << Trace();
    EXPECT_TRUE(Exists(media + "/disk1.dat"));
    EXPECT_TRUE(Exists(media + "/disk2.dat"));
    EXPECT_EQ(ReadFile(media + "/setup.zip"), "kit");
  }
  // Installed into the distribution folder itself: its disks stay too.
  WriteText(media + "/setup.ini", "[Orvanta Publication]\r\nPlayer_Name=PUB.SCR\r\nNumber_of_disks=2\r\nTarget_Dir=" +
                                      media + "\r\n");
  // The SCR name, though the archive holds PUB.EXE, makes setup end with one OK message. The
  // folder exists, so the keys answer directory, disk 2 and that message.
  EXPECT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key RETURN", "key RETURN"}), 0) << Trace();
  EXPECT_TRUE(TraceHas("Setup is complete."));
  EXPECT_EQ(ReadFile(media + "/PUB.EXE"), "p");
  EXPECT_TRUE(Exists(media + "/disk1.dat"));
  EXPECT_TRUE(Exists(media + "/disk2.dat"));
}

TEST_F(EndToEndTest, ExitAtADiskPromptKeepsTheCopiedDiskInTheLog) {
  std::string zip = root + "/pub.zip";
  MakeZip(zip, {{"PUB.EXE", "<Publication dir>", "p"}});
  Slice(zip, media, 2);
  WriteText(media + "/pub.ico", "icon");
  WriteSetupIni("PUB.EXE", 2, "Icon_File=pub.ico\r\n");
  // Directory (OK), create (Yes), disk 2 (Exit).
  EXPECT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key Y", "key ESCAPE"}), 0) << Trace();
  // The icon and the first disk must be in the log though setup was left early, so the log cannot
  // depend on setup running to its end.
  EXPECT_EQ(Ini("File1"), target + "/pub.ico");
  EXPECT_EQ(Ini("File2"), target + "/disk1.dat");
  EXPECT_FALSE(Exists(target + "/disk1.dat"));
  EXPECT_TRUE(Exists(media + "/disk1.dat"));
}

// The value of Exec in a desktop entry, unquoted.
std::string ExecOf(const std::string& entry) {
  std::string text = ReadFile(entry);
  // The leading line break lets only a key at the start of a line match, so TryExec would be
  // passed over. The value starts at + 6: one line break and the five characters of Exec=.
  size_t at = text.find("\nExec=");
  if (at == std::string::npos) return "";
  std::string raw = text.substr(at + 6, text.find('\n', at + 6) - at - 6), out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '"') continue;
    // A backslash is dropped and the character after it taken as it is, so an escaped quote is
    // kept while a bare one goes: "/a/b\$c" in quotes becomes /a/b$c.
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    out += raw[i];
  }
  return out;
}

TEST_F(EndToEndTest, ProgramsOfADosKitStartFromTheirMenuEntries) {
  std::string zip = root + "/pub.zip";
  // The last flag marks an entry as made under DOS, without Unix permissions, so setup itself has
  // to give the programs their execute bits. The script's $1 is empty when no argument is passed;
  // an extra argument would change the file name and be noticed.
  MakeZip(zip, {{"PUB.EXE", "<Publication dir>", "#!/bin/sh\necho started > \"$1started.txt\"\n", -1, false, false,
                 false, true},
                {"uninstall.exe", "<Publication dir>", ReadFile(kUninstall), -1, false, false, false, true},
                {"notes.txt", "<Publication dir>", "n", -1, false, false, false, true}});
  Slice(zip, media, 1);
  WriteSetupIni("PUB.EXE", 1, "InstallOnDesktop=1\r\n");
  // Directory (OK), create (Yes), icons (Yes), desktop (Yes), run now (No).
  ASSERT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key Y", "key Y", "key Y", "key N"}), 0) << Trace();
  struct stat st;
  ASSERT_EQ(stat((target + "/notes.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0111, 0u);

  std::string player, uninstaller;
  for (auto& e : fs::directory_iterator(root + "/home/.local/share/applications")) {
    std::string exec = ExecOf(e.path().string());
    EXPECT_EQ(ReadFile(e.path().string()).find("\nIcon="), std::string::npos);  // no icon file, no icon
    (exec.find("uninstall") != std::string::npos ? uninstaller : player) = exec;
  }
  ASSERT_EQ(player, target + "/PUB.EXE");
  ASSERT_EQ(uninstaller, target + "/uninstall.exe");
  EXPECT_EQ(ExecOf(root + "/home/Desktop/My Show.desktop"), player);
  EXPECT_EQ(system(("cd '" + target + "' && '" + player + "'").c_str()), 0);
  EXPECT_EQ(ReadFile(target + "/started.txt"), "started\n");
  // The player made this file, so it is not in the log and would keep the target folder from being
  // removed.
  fs::remove(target + "/started.txt");
  // The uninstall program, started from its entry, removes everything.
  EXPECT_EQ(RunProgram(uninstaller, {}, {"key Y", "key RETURN"}, false), 0) << Output();
  for (int i = 0; i < 200 && Exists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(Exists(target));
}

TEST_F(EndToEndTest, UninstallOfALogWithoutAGroupSendsItsCommandsForErr) {
  PutSaverOnOneDisk();
  ASSERT_EQ(RunProgram(media + "/setup", {}, {"key RETURN", "key Y", "key RETURN"}), 0) << Trace();
  // With no Group, Icon1 or Icon2 in the log, each lookup falls back to "err", which is why the
  // uninstaller names it as the group and as both items.
  ASSERT_EQ(Ini("Group"), "err");
  ASSERT_EQ(RunProgram(kUninstall, {target + "/uninstal.ini"}, {"key Y", "key RETURN"}), 0) << Trace();
  std::string t = Trace();
  size_t show = t.find("dde \"[ShowGroup(\\\"err\\\",1)]\"");
  // Each search begins at the hit before it, so the order is checked too: show the group, delete
  // two items, send the request, delete the group. Adding 1 to item steps past the first of two
  // equal commands.
  size_t item = t.find("dde \"[DeleteItem(\\\"err\\\")]\"", show);
  size_t item2 = t.find("dde \"[DeleteItem(\\\"err\\\")]\"", item + 1);
  size_t request = t.find("dderequest \"err\"", item2);
  size_t group = t.find("dde \"[DeleteGroup(\\\"err\\\")]\"", request);
  EXPECT_NE(show, std::string::npos) << t;
  EXPECT_NE(item2, std::string::npos) << t;
  EXPECT_NE(request, std::string::npos) << t;
  EXPECT_NE(group, std::string::npos) << t;
  EXPECT_FALSE(Exists(target));
}

TEST_F(EndToEndTest, UninstallOptionsAreNeverFileNames) {
  fs::create_directories(target);
  WriteText(target + "/x.txt", "x");
  WriteText(target + "/uninstal.ini",
            "[Orvanta Publication UnInstall file]\r\nFile1=" + target + "/x.txt\r\nSetup=32bit\r\n");
  // The current folder holds a usable log, so an option that was ignored or taken for a file name
  // would show by x.txt being removed.
  cwd = target;
  EXPECT_EQ(RunProgram(kUninstall, {"--help"}, {}), 0);
  EXPECT_NE(Output().find("Usage: uninstall [UNINSTAL.INI]"), std::string::npos) << Output();
  EXPECT_EQ(RunProgram(kUninstall, {"-h"}, {}), 0);
  EXPECT_NE(Output().find("Usage: uninstall"), std::string::npos);
  EXPECT_EQ(RunProgram(kUninstall, {"--uninstal.ini"}, {}), 2);
  EXPECT_NE(Output().find("unknown option --uninstal.ini"), std::string::npos) << Output();
  EXPECT_FALSE(TraceHas("msgbox"));
  EXPECT_TRUE(Exists(target + "/x.txt"));
  // After "--" a name that starts with "-" is a file name again.
  fs::copy_file(target + "/uninstal.ini", target + "/-log.ini");
  EXPECT_EQ(RunProgram(kUninstall, {"--", "-log.ini"}, {"key Y", "key RETURN"}), 0) << Trace();
  EXPECT_FALSE(Exists(target + "/x.txt"));
}


// A file name setup writes to before it renames it into place.
bool HasTemporaryFile(const std::string& folder) {
  // Files vanish while the folder is walked, as setup renames or removes them, and the folder may
  // not exist yet. The error_code forms turn such failures into an ended loop and the answer false
  // instead of an exception.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().filename().string().find(".~orv") != std::string::npos) return true;
  return false;
}

// A signal while setup writes a file: the file goes, setup ends with
// 128 + the signal, and the temporary archives it wrote go too.
TEST_F(EndToEndTest, SignalsStopSetupWithoutHalfWrittenFiles) {
  std::string stage = root + "/stage";
  fs::create_directories(stage);
  // 300 MB of zeros deflate to a small archive that takes a while to unpack.
  ASSERT_EQ(system(("cd '" + stage + "' && truncate -s 300M big.bin && zip -q kit.zip big.bin").c_str()), 0);
  struct Case {
    int signal;
    bool whileUnpacking;  // else while copying the first disk
  } cases[] = {{SIGTERM, false}, {SIGINT, true}, {SIGHUP, false}, {SIGTERM, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.whileUnpacking ? " unpacking" : " copying"));
    fs::remove_all(target);
    fs::remove(media + "/disk1.dat");
    if (c.whileUnpacking) {
      // A one-disk set is the archive itself, so kit.zip can serve as disk1.dat. It copies fast
      // and unpacks slowly, which puts the signal in the unpacking.
      fs::copy_file(stage + "/kit.zip", media + "/disk1.dat");
    } else {
      WriteText(media + "/disk1.dat", "");
      // Stretches an empty file to 2,000,000,000 bytes, which takes hardly any room where sparse
      // files are supported but keeps the copying going long enough to be interrupted.
      ASSERT_EQ(truncate((media + "/disk1.dat").c_str(), 2000000000), 0);
    }
    WriteSetupIni("PUB.EXE", 1);
    std::string script = root + "/signal-script.txt";
    WriteText(script, "1000 key RETURN\n2000 key Y\n");
    // Setup is started by fork and not through RunProgram, because the signal needs its process id
    // and a shell would stand between.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("ORV_BACKEND", "headless", 1);
      setenv("ORV_SCRIPT", script.c_str(), 1);
      unsetenv("ORV_TRACE");
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl((media + "/setup").c_str(), "setup", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit ends the child without running the test program's own
      // exit handlers.
      _exit(127);
    }
    bool seen = false;
    // Looks again after pauses of 100 microseconds, to catch the file while it is being written,
    // and gives up after at least 20 seconds.
    for (int i = 0; i < 200000 && !seen; ++i) {
      seen = HasTemporaryFile(target);
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // Sent even if no temporary file was seen, and seen is asserted only after waitpid, so that a
    // failed wait for the file does not leave setup running.
    kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // SIGHUP is 1, SIGINT 2 and SIGTERM 15, giving 129, 130 and 143. Setup has to catch the signal
    // and exit by itself; dying from it would fail the WIFEXITED check.
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
    EXPECT_FALSE(HasTemporaryFile(target));
    EXPECT_FALSE(Exists(target + "/disk1.dat"));
    EXPECT_FALSE(Exists(target + "/setup.zip"));
    EXPECT_FALSE(Exists(target + "/big.bin"));
    EXPECT_TRUE(Exists(media + "/disk1.dat"));
  }
}

}  // namespace
}  // namespace orv::install::test
