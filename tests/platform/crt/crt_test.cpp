/*
 * Checks the C runtime functions for random numbers, case-blind comparison, path splitting, file
 * search, text files and folders against fixed tables and real files. The file tests build a
 * TempTree, name its entries by Windows-style paths whose letter case often differs from the disk,
 * and compare the outcome with the host path or the raw bytes, so path mapping is tested along
 * with each call. The random seed and the working directory belong to the whole process, so the
 * tests that change them put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/crt/direct.h"
#include "platform/crt/find.h"
#include "platform/crt/rand.h"
#include "platform/crt/stat.h"
#include "platform/crt/string_fn.h"
#include "platform/crt/text_file.h"
#include "tests/support/temp_tree.h"

namespace {

// Opens in binary mode so that CR LF pairs reach the comparison untranslated. A file that can't be
// opened gives an empty string, the same as an empty file.
std::string Bytes(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::string s;
  if (!f) return s;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

// The fixed list pins the published start of the sequence: from state 1 the first step gives
// 2745024, and 2745024 >> 16 is 41. The loop then follows the recurrence for 100000 values, with
// uint32_t supplying the wrap modulo 2^32 that the formula depends on.
TEST(RandTest, SequenceFromOne) {
  orv::crt::srand(1);
  // state := state * 214013 + 2531011 from 1; value (state >> 16) & 0x7FFF.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int v : expected) EXPECT_EQ(orv::crt::rand(), v);
  uint32_t state = 1;
  orv::crt::srand(1);
  for (int i = 0; i < 100000; ++i) {
    state = state * 214013u + 2531011u;
    ASSERT_EQ(orv::crt::rand(), static_cast<int>((state >> 16) & ORV_RAND_MAX));
  }
  // The generator's state outlives this test, so it is left at seed 1.
  orv::crt::srand(1);
}

TEST(StricmpTest, Table) {
  struct Case {
    const char* a;
    const char* b;
    // The count also picks the function, so a _strnicmp call with a count of 0 can't be put in
    // this table.
    size_t n;  // 0: _stricmp
    int sign;
  };
  const Case cases[] = {
      {"Fade", "fADE", 0, 0},   {"abc", "abd", 0, -1}, {"b", "A", 0, 1},     {"ab", "abc", 0, -1},
      {"", "", 0, 0},           {"Zoom", "zoOMx", 4, 0}, {"abX", "ABy", 2, 0}, {"abX", "ABy", 3, -1},
      {"_", "a", 0, -1},  // compared as lower case: '_' (0x5F) < 'a'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    int r = c.n ? _strnicmp(c.a, c.b, c.n) : _stricmp(c.a, c.b);
    // Only the sign of the result is checked, since its size is not part of the contract.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

TEST(SplitPathTest, Table) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  };
  // The last separator ends the folder part, and the last dot after it starts the extension. So
  // the dot in "a\b.c\name" belongs to the folder, "archive.tar.gz" keeps "archive.tar" as its
  // name, and ".bmk" is all extension.
  const Case cases[] = {
      {"C:\\PUB\\show.orv", "C:", "\\PUB\\", "show", ".orv"},
      {"c:show.orv", "c:", "", "show", ".orv"},
      {"/home/u/ORVPLAY.scr", "", "/home/u/", "ORVPLAY", ".scr"},
      {"a\\b.c\\name", "", "a\\b.c\\", "name", ""},
      {"archive.tar.gz", "", "", "archive.tar", ".gz"},
      {"folder\\", "", "folder\\", "", ""},
      {"", "", "", "", ""},
      {".bmk", "", "", "", ".bmk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, c.drive);
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(fname, c.fname);
    EXPECT_STREQ(ext, c.ext);
  }
  // Outputs may be left out, and overlong parts are cut to their buffers.
  char dir[_MAX_DIR];
  // The folder part is 402 characters long, and the cut must leave room for the terminator.
  std::string deep = "\\" + std::string(400, 'd') + "\\x.bmp";
  _splitpath(deep.c_str(), nullptr, dir, nullptr, nullptr);
  EXPECT_EQ(std::strlen(dir), static_cast<size_t>(_MAX_DIR - 1));
}

TEST(FindTest, PatternsAndOrder) {
  TempTree tree;
  tree.File("Slides/b.BMP", "12");
  tree.File("Slides/A.bmp", "1");
  tree.File("Slides/c.txt", "1");
  tree.File("Slides/noext", "1");
  tree.Folder("Slides/Sub.bmp");
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  // Names are expected in alphabetical order without regard to case. "NOEXT.*" must match a name
  // that has no dot, and "*.*" also lists the two dot entries.
  const Case cases[] = {
      {tree.Windows("SLIDES\\*.bmp"), {"A.bmp", "b.BMP", "Sub.bmp"}},
      {tree.Windows("slides\\?.BMP"), {"A.bmp", "b.BMP"}},
      {tree.Windows("slides\\NOEXT.*"), {"noext"}},
      {tree.Windows("slides\\*.*"), {".", "..", "A.bmp", "b.BMP", "c.txt", "noext", "Sub.bmp"}},
      {tree.Windows("slides\\*.gif"), {}},
      {tree.Windows("missing\\*.bmp"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> names;
    _finddata_t d;
    intptr_t h = _findfirst(c.pattern.c_str(), &d);
    // No match and a missing folder both give -1, and the name list then stays empty. With a valid
    // handle the first entry is already in d, hence the do loop.
    if (h != -1) {
      do names.push_back(d.name);
      while (_findnext(h, &d) == 0);
      // An exhausted search keeps answering -1 but still has to be closed, and closing works just
      // once.
      EXPECT_EQ(_findnext(h, &d), -1);
      EXPECT_EQ(_findclose(h), 0);
      EXPECT_EQ(_findclose(h), -1);
    }
    EXPECT_EQ(names, c.names);
  }
  _finddata_t d;
  intptr_t h = _findfirst(tree.Windows("slides\\b.bmp").c_str(), &d);
  ASSERT_NE(h, -1);
  EXPECT_EQ(d.size, 2u);
  EXPECT_EQ(d.attrib & _A_SUBDIR, 0u);
  _findclose(h);
  h = _findfirst(tree.Windows("slides\\sub.BMP").c_str(), &d);
  ASSERT_NE(h, -1);
  EXPECT_NE(d.attrib & _A_SUBDIR, 0u);
  _findclose(h);
  // A number that no search returned must be refused.
  EXPECT_EQ(_findnext(12345, &d), -1);
}

TEST(TextFileTest, LineEndsAreTranslated) {
  TempTree tree;
  tree.Folder("Info");
  std::string name = tree.Windows("INFO\\score.txt");
  FILE* f = orv::crt::fopen(name.c_str(), "wt");
  ASSERT_NE(f, nullptr);
  std::fputs("one\ntwo\n", f);
  std::fclose(f);
  EXPECT_EQ(Bytes(tree.Path("Info/score.txt")), "one\r\ntwo\r\n");

  // Appending must leave the CR LF pairs already in the file as they are and translate only the
  // new text.
  f = orv::crt::fopen(name.c_str(), "a+t");
  ASSERT_NE(f, nullptr);
  std::fputs("three", f);
  std::fclose(f);
  EXPECT_EQ(Bytes(tree.Path("Info/score.txt")), "one\r\ntwo\r\nthree");

  f = orv::crt::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("a\nb", f);
  std::fclose(f);
  EXPECT_EQ(Bytes(tree.Path("Info/score.txt")), "a\nb");
}

TEST(TextFileTest, ReadingJoinsCrLf) {
  TempTree tree;
  // A CR LF across the read buffer's edge, a lone CR, and text after a Ctrl-Z.
  std::string body(4095, 'x');
  // The 4095 filler bytes put the CR at offset 4095 and its LF at 4096, on either side of a
  // 4096-byte boundary.
  body += "\r\nlone\rcr\r\nend\x1Agone";
  tree.File("t.txt", body);
  FILE* f = orv::crt::fopen(tree.Path("t.txt").c_str(), "rt");
  ASSERT_NE(f, nullptr);
  std::string text;
  int c;
  while ((c = std::fgetc(f)) != EOF) text += static_cast<char>(c);
  std::fclose(f);
  EXPECT_EQ(text, std::string(4095, 'x') + "\nlone\rcr\nend");

  // A CR as the very last byte has no successor to join with and must still be delivered.
  tree.File("cr.txt", "a\r");
  f = orv::crt::fopen(tree.Path("cr.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 2u);
  EXPECT_EQ(std::string(buf, 2), "a\r");
  std::fclose(f);

  EXPECT_EQ(orv::crt::fopen(tree.Path("none.txt").c_str(), "rt"), nullptr);
  EXPECT_EQ(orv::crt::fopen(tree.Path("t.txt").c_str(), "q"), nullptr);
  // An ordinary open of a FIFO for reading waits for a writer, so this call must refuse it without
  // blocking or the test would hang.
  ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(orv::crt::fopen(tree.Path("fifo").c_str(), "rt"), nullptr);
  EXPECT_EQ(orv::crt::fopen(tree.Root().c_str(), "rt"), nullptr);
}

TEST(StatAndFoldersTest, MappedPaths) {
  TempTree tree;
  tree.File("Pub/Show.ORV", "12345");
  struct _stat st;
  ASSERT_EQ(_stat(tree.Windows("pub\\show.orv").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5);
  EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFREG);
  EXPECT_GT(st.st_mtime, 0);
  ASSERT_EQ(_stat(tree.Windows("PUB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFDIR);
  EXPECT_EQ(_stat(tree.Windows("pub\\none").c_str(), &st), -1);
  EXPECT_EQ(_stat("Q:\\x", &st), -1);

  EXPECT_EQ(_mkdir(tree.Windows("pub\\New").c_str()), 0);
  EXPECT_EQ(_mkdir(tree.Windows("PUB\\new").c_str()), -1);  // exists, found without regard to case
  char cwd[4096], here[4096];
  // The old folder is kept because the change affects the whole process. It is restored before the
  // new folder is removed.
  ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(_chdir(tree.Windows("PUB\\NEW").c_str()), 0);
  ASSERT_NE(_getcwd(here, sizeof here), nullptr);
  // The host path comes back in the case stored on disk, not the case passed to _chdir.
  EXPECT_EQ(std::string(here), tree.Path("Pub/New"));
  EXPECT_EQ(_chdir(cwd), 0);
  EXPECT_EQ(_rmdir(tree.Windows("pub\\NEW").c_str()), 0);
  EXPECT_EQ(_rmdir(tree.Windows("pub\\NEW").c_str()), -1);
  // One byte has room for the terminator only, so no path fits.
  EXPECT_EQ(_getcwd(here, 1), nullptr);
}

}  // namespace
