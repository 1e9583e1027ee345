/*
 * Runs KZWin32File and KZFileStream against real files in a temporary tree and checks open
 * counting, seeking, identity comparison and stream positions. Plain stat, utime and remove calls
 * inspect or change the disk behind the objects, so the tests can tell what an object remembers
 * from what it looks up again. A file has to be opened before it reads, writes or seeks, and each
 * counted open needs its own close. Streams share one open file through a pointer and keep their
 * own positions, so the file must stay open while they read.
 */
#include "orvfile/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>

#include "orvfile/file_stream.h"
#include "orvfile/win32_file.h"
#include "tests/support/temp_tree.h"

namespace {

// Sets access and modification time alike, so comparisons do not depend on when the test runs. A
// failed ASSERT leaves only this helper; the calling test goes on.
void SetTime(const std::string& path, time_t when) {
  struct utimbuf t = {when, when};
  ASSERT_EQ(utime(path.c_str(), &t), 0);
}

TEST(KZWin32FileTest, NestedOpensKeepTheFirstFlags) {
  TempTree tree;
  tree.File("a.bin", "abcdef");
  KZWin32File file(KZString(tree.Path("a.bin").c_str()));
  // -1 stands for "not open", distinct from 0, the position right after an open.
  EXPECT_EQ(file.Tell(), -1);
  ASSERT_EQ(file.Open(KZFILE_READ), 1);
  EXPECT_EQ(file.Open(KZFILE_WRITE | KZFILE_CREATE), 1);  // counted, flags ignored
  EXPECT_EQ(file.GetOpenFlags(), KZFILE_READ);
  EXPECT_EQ(file.GetOpenCount(), 2);
  struct stat st;
  ASSERT_EQ(stat(tree.Path("a.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 6);  // the second open did not truncate
  file.Close();
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Tell(), 0);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Tell(), -1);
  file.Close();  // one close too many changes nothing
  EXPECT_EQ(file.GetOpenCount(), 0);
}

TEST(KZWin32FileTest, ReadSeekTell) {
  TempTree tree;
  tree.File("a.bin", "0123456789");
  KZWin32File file(KZString(tree.Path("a.bin").c_str()));
  ASSERT_EQ(file.Open(KZFILE_READ), 1);
  char buf[16];
  uint32_t got = 0;
  struct Step {
    int32_t offset, mode, expectSeek;
    uint32_t n;
    std::string bytes;
  };
  // The steps share one open file, so a relative seek starts where the last read ended: 3 bytes
  // from 0 leave position 3, 2 further is 5, and two bytes there are "56". Three before the end, a
  // request for 8 gives the 3 that are left; at the end a read still succeeds, with 0 bytes.
  const Step steps[] = {
      {0, KZFILE_SEEK_SET, 1, 3, "012"}, {2, KZFILE_SEEK_CUR, 1, 2, "56"}, {-3, KZFILE_SEEK_END, 1, 8, "789"},
      {0, KZFILE_SEEK_END, 1, 4, ""},    {0, 7, 0, 2, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.offset);
    EXPECT_EQ(file.Seek(s.offset, s.mode), s.expectSeek);
    if (!s.expectSeek) continue;
    EXPECT_EQ(file.Read(buf, s.n, got), 1);
    EXPECT_EQ(std::string(buf, got), s.bytes);
  }
  EXPECT_EQ(file.Seek(4, KZFILE_SEEK_SET), 1);
  EXPECT_EQ(file.Tell(), 4);
  EXPECT_EQ(file.Seek(-10, KZFILE_SEEK_CUR), 0);  // before the start
}

TEST(KZWin32FileTest, MissingFileFailsTheReadOpen) {
  TempTree tree;
  KZWin32File missing(KZString(tree.Path("none/a.bin").c_str()));
  EXPECT_EQ(missing.Open(KZFILE_READ), 0);
  EXPECT_EQ(missing.Exists(), 0);
  int32_t size = 7, time = 7;
  EXPECT_EQ(missing.GetSizeAndTime(size, time), 0);
  // Create and write: the file appears with what was written.
  KZWin32File made(KZString(tree.Path("made.bin").c_str()));
  ASSERT_EQ(made.Open(KZFILE_WRITE | KZFILE_CREATE), 1);
  uint32_t written = 0;
  EXPECT_EQ(made.Write("hello", 5, written), 1);
  EXPECT_EQ(written, 5u);
  made.Close();
  EXPECT_EQ(made.Exists(), 1);
  EXPECT_EQ(made.GetSizeAndTime(size, time), 1);
  EXPECT_EQ(size, 5);
  // Folders and devices are no files.
  KZWin32File folder(KZString(tree.Root().c_str()));
  // The system itself can open a folder or /dev/zero for reading, so the refusal has to come from
  // a check of the file's type.
  EXPECT_EQ(folder.Open(KZFILE_READ), 0);
  KZWin32File device(KZString("/dev/zero"));
  EXPECT_EQ(device.Open(KZFILE_READ), 0);
}

TEST(KZFileTest, IsSameFile) {
  TempTree tree;
  tree.File("Pic.bmp", "1234");
  SetTime(tree.Path("Pic.bmp"), 1000000);
  KZString path(tree.Path("Pic.bmp").c_str());
  KZWin32File first(path);
  int32_t size, time;
  ASSERT_EQ(first.GetSizeAndTime(size, time), 1);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(time, 1000000);

  KZWin32File same(path);
  // This comparison also makes the second object take its figures while the file still has 4
  // bytes. The later check against the fresh object relies on that.
  EXPECT_EQ(first.IsSameFile(same), 1);

  // Letter case counts, although both name the same file here.
  std::string upper = tree.Path("PIC.BMP");
  KZWin32File otherCase(KZString(upper.c_str()));
  EXPECT_EQ(otherCase.Exists(), 1);
  EXPECT_EQ(first.IsSameFile(otherCase), 0);

  // A new time on disk: the old object still reports what it saw first.
  SetTime(tree.Path("Pic.bmp"), 2000000);
  tree.File("Pic.bmp", "123456");
  // Rewriting the file stamps it with the current time, so the chosen time has to be set again
  // afterwards.
  SetTime(tree.Path("Pic.bmp"), 2000000);
  ASSERT_EQ(first.GetSizeAndTime(size, time), 1);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(time, 1000000);
  KZWin32File fresh(path);
  EXPECT_EQ(first.IsSameFile(fresh), 0);
  EXPECT_EQ(same.IsSameFile(fresh), 0);

  // A close and a reopen keep the first figures too.
  ASSERT_EQ(first.Open(KZFILE_READ), 1);
  first.Close();
  ASSERT_EQ(first.GetSizeAndTime(size, time), 1);
  EXPECT_EQ(time, 1000000);

  // Gone from disk: no longer the same.
  std::remove(tree.Path("Pic.bmp").c_str());
  // Both objects still hold equal figures for the same path, so a 0 shows that the comparison
  // looks at the disk as well.
  EXPECT_EQ(first.IsSameFile(same), 0);
}

TEST(KZFileStreamTest, InterleavedStreamsKeepTheirPositions) {
  TempTree tree;
  tree.File("s.bin", "ABCDEFGHIJ");
  KZWin32File file(KZString(tree.Path("s.bin").c_str()));
  ASSERT_EQ(file.Open(KZFILE_READ), 1);
  KZFileStream a(&file);
  KZFileStream b(&file);
  ASSERT_EQ(b.Seek(5, KZFILE_SEEK_SET), 1);
  char buf[4];
  uint32_t got;
  std::string fromA, fromB;
  // Each stream has to bring the shared file back to its own place before it reads: a takes
  // offsets 0, 1 and 2 while b takes 5, 6 and 7.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(a.Read(buf, 1, got), 1);
    fromA.append(buf, got);
    ASSERT_EQ(b.Read(buf, 1, got), 1);
    fromB.append(buf, got);
  }
  EXPECT_EQ(fromA, "ABC");
  EXPECT_EQ(fromB, "FGH");

  KZFileStream* clone = nullptr;
  // The clone starts at b's position, 5 + 3 = 8, and belongs to the caller, who deletes it. Only 2
  // of the 4 bytes asked for are left, so it ends at 10 while b stays at 8.
  ASSERT_EQ(b.Clone(clone), 1);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetFile(), &file);
  EXPECT_EQ(clone->GetPosition(), 8u);
  ASSERT_EQ(clone->Read(buf, 4, got), 1);
  EXPECT_EQ(std::string(buf, got), "IJ");
  EXPECT_EQ(clone->GetPosition(), 10u);
  EXPECT_EQ(b.GetPosition(), 8u);
  delete clone;

  EXPECT_EQ(a.Seek(0, KZFILE_SEEK_END), 0);  // from the end: not a stream mode
  EXPECT_EQ(a.GetPosition(), 3u);
  // The refused seek left the position at 3, so one step back gives 2, where the copy then starts.
  EXPECT_EQ(a.Seek(-1, KZFILE_SEEK_CUR), 1);
  EXPECT_EQ(a.GetPosition(), 2u);
  KZFileStream copy(a);
  EXPECT_EQ(copy.GetPosition(), 2u);
  ASSERT_EQ(copy.Read(buf, 2, got), 1);
  EXPECT_EQ(std::string(buf, got), "CD");

  // The streams added no open of their own, so this single close ends reading through them.
  file.Close();
  EXPECT_EQ(a.Read(buf, 1, got), 0);  // the file is closed
}

}  // namespace
