/*
 * Tests path checking, the choice of an unpacking pass from an entry's comment, and the reading
 * and extraction of zip archives. The archive tests write a zip under the test's root with
 * MakeZip, let ReadDirectory fill the entry list, hand that same list to Extract and then look at
 * the files on disk. Reading has to come first, because Extract works from those entries. Failures
 * come back as false with a text in error, and the tests also check that a failed extraction
 * leaves an existing file and a folder outside the tree untouched.
 */
#include "install/archive_kit.h"

#include "install/entry_check.h"
#include "install/setup_installer.h"
#include "install_fixture.h"

namespace orv::install::test {
namespace {

TEST(EntryCheck, RelativePathTable) {
  struct Case {
    const char* name;
    bool folder;
    bool ok;
  } cases[] = {
      {"a.txt", false, true},
      {"sub/dir/a.txt", false, true},
      {"sub\\dir\\a.txt", false, true},
      {"dir/", true, true},
      {"dir/", false, false},
      {"../x", false, false},
      {"a/../../x", false, false},
      {"a\\..\\..\\x", false, false},
      {"./x", false, false},
      {"a//b", false, false},
      {"/abs", false, false},
      {"\\abs", false, false},
      {"C:\\x", false, false},
      {"C:x", false, false},
      {"\\\\host\\share\\x", false, false},
      {"//host/share/x", false, false},
      {"a\r\nb", false, false},
      {"a\tb", false, false},
      {"", false, false},
      {"..", false, false},
  };
  // An empty answer from CheckRelativePath means the name is accepted. The folder flag matters:
  // "dir/" passes as a folder and fails as a file.
  for (const Case& c : cases) EXPECT_EQ(CheckRelativePath(c.name, c.folder).empty(), c.ok) << c.name;
}

TEST(EntryCheck, RoutingByCommentIgnoresCase) {
  EXPECT_EQ(RoutePass("<Publication dir>"), 1);
  EXPECT_EQ(RoutePass("<publication DIR>"), 1);
  EXPECT_EQ(RoutePass("<windows>"), 2);
  EXPECT_EQ(RoutePass("<SYSTEM>"), 3);
  EXPECT_EQ(RoutePass("DATA"), 4);
  EXPECT_EQ(RoutePass(""), 4);
  // A trailing space sends this one to pass 4, so the whole comment has to match and a mere prefix
  // is not enough.
  EXPECT_EQ(RoutePass("<Windows> "), 4);
}

class ArchiveKitTest : public InstallTest {};

TEST_F(ArchiveKitTest, DirectoryHasNamesCommentsAndSelection) {
  std::string zip = root + "/a.zip";
  MakeZip(zip, {{"readme.txt", "<Publication dir>", "hello"},
                {"sub/", "", "", -1, false, false, true},
                {"sub/data.bin", "DATA", "", 5000},
                {"lnk", "", "target", -1, true, true}});
  std::vector<ORVArchiveEntry> entries;
  std::string error;
  ASSERT_TRUE(ORVArchiveKit::ReadDirectory(zip, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "readme.txt");
  EXPECT_EQ(entries[0].comment, "<Publication dir>");
  EXPECT_EQ(entries[0].selected, 1);
  EXPECT_TRUE(entries[1].isFolder);
  EXPECT_EQ(entries[1].selected, 0);
  EXPECT_EQ(entries[2].size, 5000u);
  EXPECT_TRUE(entries[3].isSymlink);
}

TEST_F(ArchiveKitTest, ExtractsStoredPathsOrBareNamesAndReportsProgress) {
  std::string zip = root + "/a.zip";
  MakeZip(zip, {{"top.txt", "", "top"}, {"sub/deep/x.bin", "", "", 70000}, {"stored.txt", "", "s", -1, true}});
  std::vector<ORVArchiveEntry> entries;
  std::string error;
  ASSERT_TRUE(ORVArchiveKit::ReadDirectory(zip, &entries, &error));
  std::vector<std::string> starts;
  int lastJob = -1;
  ASSERT_TRUE(ORVArchiveKit::Extract(zip, entries, root + "/out", false,
                                     [&](const char* name, int, int job) {
                                       // The callback serves two kinds of report: a name marks the
                                       // start of an entry, while a null name carries progress,
                                       // whose last job value must be 100.
                                       if (name) starts.push_back(name);
                                       else lastJob = job;
                                     },
                                     &error))
      << error;
  EXPECT_EQ(ReadFile(root + "/out/top.txt"), "top");
  EXPECT_EQ(fs::file_size(root + "/out/sub/deep/x.bin"), 70000u);
  EXPECT_EQ(starts, (std::vector<std::string>{"top.txt", "sub/deep/x.bin", "stored.txt"}));
  EXPECT_EQ(lastJob, 100);
  // With the flag true the folders are dropped, so sub/deep/x.bin lands as flat/x.bin. The
  // progress callback may be null.
  ASSERT_TRUE(ORVArchiveKit::Extract(zip, entries, root + "/flat", true, nullptr, &error)) << error;
  EXPECT_TRUE(Exists(root + "/flat/x.bin"));
  EXPECT_FALSE(Exists(root + "/flat/sub"));
}

TEST_F(ArchiveKitTest, ABadCrcKeepsTheOriginalFile) {
  std::string zip = root + "/bad.zip";
  // The last argument picks the entry whose CRC is spoiled, counted from 0: here b.bin, after a
  // sound a.txt.
  MakeZip(zip, {{"a.txt", "", "good data here", -1, true}, {"b.bin", "", "", 4000, true}}, 1);
  WriteText(root + "/out/b.bin", "original");
  std::vector<ORVArchiveEntry> entries;
  std::string error;
  ASSERT_TRUE(ORVArchiveKit::ReadDirectory(zip, &entries, &error)) << error;
  EXPECT_FALSE(ORVArchiveKit::Extract(zip, entries, root + "/out", false, nullptr, &error));
  EXPECT_NE(error.find("b.bin"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(root + "/out/b.bin"), "original");
  for (auto& e : fs::directory_iterator(root + "/out"))
    EXPECT_EQ(e.path().filename().string().find(".~orv"), std::string::npos);  // no temporary left
}

TEST_F(ArchiveKitTest, NeverFollowsALinkInTheTree) {
  std::string zip = root + "/a.zip";
  MakeZip(zip, {{"sub/x.txt", "", "data"}});
  fs::create_directories(root + "/out");
  fs::create_directories(root + "/elsewhere");
  // The folder that sub/x.txt needs is already there as a link to elsewhere; following it would
  // write outside the output tree.
  fs::create_directory_symlink(root + "/elsewhere", root + "/out/sub");
  std::vector<ORVArchiveEntry> entries;
  std::string error;
  ASSERT_TRUE(ORVArchiveKit::ReadDirectory(zip, &entries, &error));
  EXPECT_FALSE(ORVArchiveKit::Extract(zip, entries, root + "/out", false, nullptr, &error));
  EXPECT_FALSE(Exists(root + "/elsewhere/x.txt"));
}

TEST_F(ArchiveKitTest, DamagedArchivesAreReported) {
  std::string zip = root + "/a.zip";
  MakeZip(zip, {{"a.txt", "", "", 20000}});
  std::string data = ReadFile(zip);
  // A zip keeps its central directory at the end, so the first half has none to read.
  WriteText(root + "/cut.zip", data.substr(0, data.size() / 2));
  WriteText(root + "/none.zip", "not an archive at all");
  std::vector<ORVArchiveEntry> entries;
  std::string error;
  EXPECT_FALSE(ORVArchiveKit::ReadDirectory(root + "/cut.zip", &entries, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ORVArchiveKit::ReadDirectory(root + "/none.zip", &entries, &error));
  EXPECT_FALSE(ORVArchiveKit::ReadDirectory(root + "/missing.zip", &entries, &error));
}

}  // namespace
}  // namespace orv::install::test
