// The bookmarks: the list's steps by publication flag, and the bookmark
// file's bytes, path and safety.
#include "runtime/bookmarks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/object_action.h"
#include "runtime/publication.h"
#include "runtime_fixture.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

using Codes = std::vector<ORVObjectCode>;

// Built from the iterator range, so zero bytes stay in the string; building it from a character
// pointer would stop at the first one.
std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Bookmarks are compared and stored as full object codes. Category 0 and type 4 take two bytes
// each and the number four, so page 7 is 0, 0, 4, 0, 7, 0, 0, 0 in the file.
ORVObjectCode Page(int32_t n) { return ORVObjectCode(0, 4, n); }

// The temporary folder of one test, set for the process while it runs.
class TempFolder {
 public:
  // TMPDIR is cleared as well, so the bookmark path can only come from TEMP. Declare this before
  // any Shown: locals go in reverse order, and the publication writes its bookmarks when it goes,
  // while TEMP must still name this folder.
  explicit TempFolder(const std::string& name) : dir(orv::test::ScratchDir("bookmarks-unit-" + name)) {
    setenv("TEMP", dir.c_str(), 1);
    unsetenv("TMPDIR");
  }
  ~TempFolder() { unsetenv("TEMP"); }
  fs::path dir;
};

// A publication with its app around it. The app is declared first, so it outlives the publication
// and is still there when the bookmarks are written.
struct Shown {
  runtime_test::TestApp app;
  ORVPlayerPublication publication;
  explicit Shown(uint32_t flags) {
    publication.GetPublicationProperties()->flags = flags;
    // The base name decides the bookmark file, so tests prepare and read SHOW.bmk in the temporary
    // folder.
    publication.SetFileName("C:\\SHOWS\\SHOW.ORV");
  }
  // Hands the action straight to the bookmarks and returns whether they took it, not whether
  // anything changed. The page matters for 950, which marks it; the steps take their page from the
  // list.
  BOOL Send(uint32_t code, int32_t page = 1) {
    ORVBookmarkAction action(orv::classid::kBookmarkAction, 0);
    action.target = ORVObjectCode(0, 1, 0);
    action.actionCode = code;
    action.pageCode = Page(page);
    ORVActionContext context(action);
    return publication.GetBookmarks().ReceiveAction(&action, context);
  }
};

TEST(Bookmarks, SeveralBookmarksStepWithoutWrapping) {
  TempFolder temp("several");
  Shown s(0x100);
  s.Send(950, 3);
  s.Send(950, 10);
  s.Send(950, 3);  // already there: the current one stays
  // A reference, so the checks further down see the effect of later sends.
  const ORVBookmarks& b = s.publication.GetBookmarks();
  EXPECT_EQ(b.GetBookmarks(), (Codes{Page(3), Page(10)}));
  EXPECT_EQ(b.GetCurrent(), 1);
  s.Send(952);  // at the last: nothing
  s.Send(953);
  s.Send(953);  // at the first: nothing
  s.Send(954);
  // Comparing the whole list also proves that the steps at either end asked for nothing: the first
  // 953 moves from page 10 to page 3, and 954 asks for page 3 again without moving.
  EXPECT_EQ(s.app.pagesAsked, (Codes{Page(3), Page(3)}));
  s.Send(952);
  EXPECT_EQ(s.app.pagesAsked.back(), Page(10));
  s.Send(955);
  EXPECT_EQ(b.GetCurrent(), -1);
  // Emptied so that the last check sees only what is asked for after 955 has cleared the
  // bookmarks.
  s.app.pagesAsked.clear();
  s.Send(954);
  s.Send(952);
  s.Send(953);
  EXPECT_TRUE(s.app.pagesAsked.empty());
}

TEST(Bookmarks, WithoutSeveralOnlyTheLastIsKeptAndTheStepsDoNothing) {
  TempFolder temp("single");
  Shown s(0x30);
  s.Send(950, 3);
  s.Send(950, 10);
  EXPECT_EQ(s.publication.GetBookmarks().GetBookmarks(), (Codes{Page(10)}));
  // Ignored steps still count as taken.
  for (uint32_t code : {951u, 952u, 953u}) EXPECT_TRUE(s.Send(code));
  EXPECT_TRUE(s.app.pagesAsked.empty());
  s.Send(954);
  EXPECT_EQ(s.app.pagesAsked, (Codes{Page(10)}));
}

// The class of the action decides, not its code: an unknown code in a bookmark action is taken,
// while 950 in a plain or launch action is refused.
TEST(Bookmarks, EveryBookmarkActionIsTakenAndNoOtherAction) {
  TempFolder temp("answers");
  Shown s(0x100);
  EXPECT_TRUE(s.Send(999));
  ORVObjectAction plain;
  plain.actionCode = 950;
  ORVActionContext context(plain);
  EXPECT_FALSE(s.publication.GetBookmarks().ReceiveAction(&plain, context));
  ORVLaunchAction launch(orv::classid::kLaunchAction, 0);
  launch.actionCode = 950;
  EXPECT_FALSE(s.publication.GetBookmarks().ReceiveAction(&launch, context));
}

TEST(Bookmarks, TheListIsReadOnceAndWrittenWhenThePublicationGoes) {
  TempFolder temp("lifetime");
  orv::test::WriteFile(temp.dir / "SHOW.bmk", Bytes({1, 0, 0, 0, 0, 0, 4, 0, 7, 0, 0, 0}));
  {
    // The inner block ends the publication's life, which triggers the write. Page 7 comes from the
    // file, 8 and 9 from the actions, and all three must survive the file being emptied in
    // between.
    Shown s(0x100);
    s.Send(950, 8);
    EXPECT_EQ(s.publication.GetBookmarks().GetBookmarks(), (Codes{Page(7), Page(8)}));
    // Read only at the first action: a changed file is not read again.
    orv::test::WriteFile(temp.dir / "SHOW.bmk", "");
    s.Send(950, 9);
    EXPECT_EQ(s.publication.GetBookmarks().GetBookmarks().size(), 3u);
  }
  Codes stored;
  ASSERT_TRUE(ORVBookmarks::ReadFile((temp.dir / "SHOW.bmk").string(), &stored));
  EXPECT_EQ(stored, (Codes{Page(7), Page(8), Page(9)}));
}

TEST(BookmarkFile, LineFeedsAreStoredAsCarriageReturnLineFeed) {
  TempFolder temp("bytes");
  const std::string path = (temp.dir / "A.bmk").string();
  ASSERT_TRUE(ORVBookmarks::WriteFile(path, {Page(3), Page(10)}));
  // Page 10 is the byte 0x0A, which becomes 0x0D 0x0A, so the file has 21 bytes instead of 4 + 2 *
  // 8 = 20.
  EXPECT_EQ(orv::test::ReadFile(path),
            Bytes({2, 0, 0, 0, 0, 0, 4, 0, 3, 0, 0, 0, 0, 0, 4, 0, 0x0D, 0x0A, 0, 0, 0}));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Readable and writable by the owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(BookmarkFile, EntriesRoundTripWhateverTheirBytes) {
  TempFolder temp("round");
  // 0x0A, CR LF inside a number, Ctrl-Z (page 26 and a count of 26) and a
  // lone CR.
  Codes entries = {Page(10), Page(0x0A0D), Page(26), Page(0x0D), ORVObjectCode(0x0A, 0x1A, -1)};
  // Five entries and these 21 make the count 26, or 0x1A, the Ctrl-Z byte at the very start of the
  // file.
  for (int i = 0; i < 21; ++i) entries.push_back(Page(100 + i));
  const std::string path = (temp.dir / "B.bmk").string();
  ASSERT_TRUE(ORVBookmarks::WriteFile(path, entries));
  Codes back;
  ASSERT_TRUE(ORVBookmarks::ReadFile(path, &back));
  EXPECT_EQ(back, entries);
}

// The count is an upper limit and the data another: reading stops at whichever ends first, and a
// negative count gives nothing. A cut entry is dropped whole, so 2 announced entries with 11 bytes
// behind them give one.
TEST(BookmarkFile, DamagedFilesGiveOnlyWholeEntries) {
  TempFolder temp("damaged");
  const struct {
    const char* name;
    std::string bytes;
    Codes expected;
  } cases[] = {
      {"empty", "", {}},
      {"short count", Bytes({2, 0}), {}},
      {"cut entry", Bytes({2, 0, 0, 0, 0, 0, 4, 0, 5, 0, 0, 0, 0, 0, 4}), {Page(5)}},
      {"count past the data", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 4, 0, 5, 0, 0, 0}), {Page(5)}},
      {"negative count", Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 4, 0, 5, 0, 0, 0}), {}},
      {"count below the data", Bytes({1, 0, 0, 0, 0, 0, 4, 0, 5, 0, 0, 0, 0, 0, 4, 0, 6, 0, 0, 0}), {Page(5)}},
  };
  for (const auto& c : cases) {
    const std::string path = (temp.dir / "C.bmk").string();
    orv::test::WriteFile(path, c.bytes);
    Codes back;
    // Damage is not a failure; an existing file reads as true even when no entry comes out of it.
    EXPECT_TRUE(ORVBookmarks::ReadFile(path, &back)) << c.name;
    EXPECT_EQ(back, c.expected) << c.name;
  }
  Codes none;
  EXPECT_FALSE(ORVBookmarks::ReadFile((temp.dir / "missing.bmk").string(), &none));
  EXPECT_TRUE(none.empty());
}

// The write must fail rather than go through the link, which would overwrite the file it points
// to.
TEST(BookmarkFile, ALinkAtTheFilesPlaceIsNotFollowed) {
  TempFolder temp("link");
  const fs::path victim = temp.dir / "victim.txt";
  orv::test::WriteFile(victim, "keep me");
  fs::create_symlink(victim, temp.dir / "SHOW.bmk");
  EXPECT_FALSE(ORVBookmarks::WriteFile((temp.dir / "SHOW.bmk").string(), {Page(1)}));
  EXPECT_EQ(orv::test::ReadFile(victim), "keep me");
}

TEST(BookmarkFile, PathFromTheTemporaryFolderAndThePublicationsBaseName) {
  const struct {
    const char* temp;
    const char* tmpdir;
    const char* publication;
    const char* expected;
  } cases[] = {
      {"/t/a", "/t/b", "C:\\SHOWS\\SHOW.ORV", "/t/a\\SHOW.bmk"},
      {nullptr, "/t/b", "/x/y.d/pub.orv", "/t/b\\pub.bmk"},
      {nullptr, nullptr, "SHOW.scr", "c:\\\\SHOW.bmk"},
      {"/t/a", nullptr, "NOEXT", "/t/a\\NOEXT.bmk"},
  };
  for (const auto& c : cases) {
    if (c.temp) setenv("TEMP", c.temp, 1); else unsetenv("TEMP");
    if (c.tmpdir) setenv("TMPDIR", c.tmpdir, 1); else unsetenv("TMPDIR");
    EXPECT_EQ(ORVBookmarks::FilePath(c.publication), c.expected) << c.publication;
  }
  // The rows change the environment of the whole process, so both variables are removed for the
  // tests that follow.
  unsetenv("TEMP");
  unsetenv("TMPDIR");
}

}  // namespace
