/*
 * Checks how Windows paths become host paths, and which drives are reported. MapPath is run over a
 * temporary tree whose names differ in case from those asked for, with absolute, relative and
 * CD-ROM paths. The CD-ROM's root comes from an environment variable, set for one scope, or from a
 * mount table written by the test. Environment and working folder belong to the whole process, so
 * the tests put back what they change.
 */
#include "platform/shell/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/temp_tree.h"

namespace {

using orv::platform::MapPath;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied before the change, because setenv
  // may invalidate what getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Puts the old value back, or unsets the variable if there was none.
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Not copied, so the name must outlive the object; a string literal does.
  const char* name_;
  // Tells a variable that was unset from one that was set to an empty string.
  bool had_;
  std::string old_;
};

TEST(MapPathTest, Table) {
  TempTree tree;
  tree.File("Media/intro.wav", "x");
  tree.File("Media/Sub Dir/Pic.BMP", "x");
  tree.File("exact/A.txt", "x");
  tree.File("exact/a.txt", "x");
  tree.File("fold/B.txt", "x");
  tree.File("fold/b.TXT", "x");
  const std::string root = tree.Root();
  const std::string winRoot = tree.Windows("");

  struct Case {
    const char* name;
    std::string in;
    bool ok;
    std::string out;
  };
  // Each component is matched by exact name first, then without regard to case, where the first in
  // byte order wins: b.txt finds B.txt before b.TXT, as B is 66 and b is 98. After a missing
  // component the rest is kept as given, so Nope\media\X keeps its small m.
  const Case cases[] = {
      {"backslashes", winRoot + "Media\\intro.wav", true, root + "/Media/intro.wav"},
      {"mixed case", winRoot + "MEDIA\\Intro.WAV", true, root + "/Media/intro.wav"},
      {"mixed separators", root + "/media\\sub dir/pic.bmp", true, root + "/Media/Sub Dir/Pic.BMP"},
      {"exact match wins", root + "/exact/a.txt", true, root + "/exact/a.txt"},
      {"first in byte order", root + "/fold/b.txt", true, root + "/fold/B.txt"},
      {"doubled separators", winRoot + "Media\\\\intro.wav", true, root + "/Media/intro.wav"},
      {"missing file kept as given", winRoot + "media\\New.WAV", true, root + "/Media/New.WAV"},
      {"missing folder keeps the rest", winRoot + "Nope\\media\\X", true, root + "/Nope/media/X"},
      {"trailing separator", winRoot + "media\\", true, root + "/Media/"},
      {"dot dot", winRoot + "Media\\..\\FOLD\\b.txt", true, root + "/Media/../fold/B.txt"},
      {"system drive", "C:\\", true, "/"},
      {"system drive lower case", "c:" + winRoot.substr(1) + "media\\INTRO.wav", true, root + "/Media/intro.wav"},
      {"drive without separator", "C:tmp", true, "/tmp"},
      {"unknown drive", "Q:\\x.bmp", false, ""},
      {"UNC name", "\\\\server\\share\\x", false, ""},
      {"empty", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.in);
    // Starts non-empty, so the failing cases, which expect an empty string, prove that MapPath
    // clears the result.
    std::string out = "junk";
    EXPECT_EQ(MapPath(c.in.c_str(), &out), c.ok);
    EXPECT_EQ(out, c.out);
  }
  std::string out;
  EXPECT_FALSE(MapPath(nullptr, &out));
}

TEST(MapPathTest, RelativePathsStayRelative) {
  TempTree tree;
  tree.File("Pub/Pic.bmp", "x");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(tree.Root().c_str()), 0);
  std::string a = MapPath("pub\\PIC.BMP");
  std::string b = MapPath(".\\PUB\\pic.bmp");
  // The results are taken inside the tree, and the old folder is restored before they are
  // compared, so later tests do not run from a folder that is gone.
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(a, "Pub/Pic.bmp");
  EXPECT_EQ(b, "./Pub/Pic.bmp");
}

TEST(MapPathTest, CdromRoot) {
  TempTree tree;
  tree.File("cd/MEDIA/A.AVI", "x");
  {
    ScopedEnv cd("ORV_CDROM", tree.Path("cd").c_str());
    EXPECT_EQ(orv::platform::CdromRoot(), tree.Path("cd"));
    EXPECT_EQ(MapPath("D:\\media\\a.avi"), tree.Path("cd") + "/MEDIA/A.AVI");
    // Without a separator after the drive, the path still starts at the CD-ROM's root.
    EXPECT_EQ(MapPath("d:MEDIA\\A.AVI"), tree.Path("cd") + "/MEDIA/A.AVI");
    EXPECT_EQ(GetDriveType("D:"), static_cast<UINT>(DRIVE_CDROM));
    EXPECT_EQ(GetDriveType("d:\\"), static_cast<UINT>(DRIVE_CDROM));
    // Bit n stands for the letter n places after A, so C and D give bits 2 and 3.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3));
  }
  // Without a CD-ROM, a CD-ROM path is missing, never the host's root.
  tree.File("mounts", "proc /proc proc rw 0 0\n/dev/sda1 / ext4 rw 0 0\n");
  // Neither entry in this table is a disc file system, so no root is found.
  EXPECT_EQ(orv::platform::FindCdromRootIn(tree.Path("mounts").c_str()), "");
  EXPECT_EQ(GetDriveType("C:\\"), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveType("E:"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  // Only a drive's root has a type; a path below it does not.
  EXPECT_EQ(GetDriveType("C:\\x"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  EXPECT_EQ(GetDriveType(nullptr), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

TEST(MapPathTest, MountTable) {
  TempTree tree;
  tree.File("mounts",
            "/dev/sda1 / ext4 rw 0 0\n"
            "/dev/sr0 /media/My\\040Disc iso9660 ro 0 0\n"
            "/dev/sr1 /media/cdrom1 udf ro 0 0\n");
  // The first disc in the table wins over the later udf one, and the table's octal \040 is turned
  // back into a space.
  EXPECT_EQ(orv::platform::FindCdromRootIn(tree.Path("mounts").c_str()), "/media/My Disc");
  tree.File("mounts2", "/dev/sr1 /media/cdrom1 udf ro 0 0\n");
  EXPECT_EQ(orv::platform::FindCdromRootIn(tree.Path("mounts2").c_str()), "/media/cdrom1");
  // A table that cannot be read counts as having no CD-ROM.
  EXPECT_EQ(orv::platform::FindCdromRootIn(tree.Path("none").c_str()), "");
}

}  // namespace
