// Bookmarks in the real player, headless: pages marked in one show, the
// bookmark list dialog driven by scripted keys, and the bookmark file read
// back by the next show.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/player_copy.h"
#include "tests/support/run_program.h"
#include "tools/action_records.h"
#include "tools/document_records.h"

namespace fs = std::filesystem;
namespace w = orv::writer;

namespace {

constexpr uint32_t kFileVersion = 0x4000003;
constexpr uint32_t kSeveralBookmarks = 0x100;

// One action of a page's start event: a bookmark verb for the publication,
// or a page change.
struct Step {
  int32_t delay;
  uint32_t bookmarkVerb;  // 0: go to goPage instead
  int32_t goPage = 0;
};

// Pages 1..n of one chapter, each named "Page N", each with the steps given
// for it, started when the page is.
w::Container Show(uint32_t flags, const std::vector<std::vector<Step>>& pages) {
  w::Container c(kFileVersion);
  w::PublicationRecord pub;
  pub.properties.flags = 0x30 | flags;
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, pub), 1);
  for (size_t i = 0; i < pages.size(); ++i) {
    w::PageRecord page;
    page.name = "Page " + std::to_string(i + 1);
    page.windowColour = int32_t(0x102030 * (i + 1));
    if (!pages[i].empty()) page.mapIndices = {0};
    w::PageFolders f = w::AddPage(chapter, int32_t(i + 1), page);
    if (pages[i].empty()) continue;
    w::AddAutoStartTrigger(*f.map);
    std::vector<int32_t> delays;
    for (const Step& s : pages[i]) delays.push_back(s.delay);
    w::Folder& event = w::AddEvent(*f.events, delays);
    for (const Step& s : pages[i]) {
      if (!s.bookmarkVerb) {
        w::AddGotoPage(event, w::Code8{0, 4, s.goPage}, true);
        continue;
      }
      w::BookmarkRecord b;
      b.common.target = w::Code8{0, 1, 0};
      b.common.code = s.bookmarkVerb;
      w::AddAction(event, w::kBookmarkType, b, true);
    }
  }
  return c;
}

std::string PageLine(int page) { return " page 0,3,1 0,4," + std::to_string(page); }

// The times at which the main view showed `page`.
std::vector<long> ShownAt(const orv::test::RunResult& r, int page) {
  std::vector<long> times;
  for (const std::string& l : r.trace)
    if (l.find(PageLine(page)) != std::string::npos) times.push_back(std::strtol(l.c_str(), nullptr, 10));
  return times;
}

std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

struct ShowRun {
  fs::path dir;
  fs::path temp;
  orv::test::RunResult result;
};

// Plays the show in its own folder, with `temp` as the temporary folder.
ShowRun Play(const std::string& name, const w::Container& show, const fs::path& temp, const std::string& script) {
  ShowRun run;
  run.dir = orv::test::ScratchDir("bookmarks-" + name);
  run.temp = temp;
  fs::path player = orv::test::PlayerBeside(run.dir, show);
  run.result = orv::test::RunProgram(player, {"/s"}, run.dir, script,
                                     {{"TEMP", temp.string()}, {"TMPDIR", temp.string()}, {"TMP", temp.string()}});
  return run;
}

TEST(BookmarksShow, MarkedPagesAreListedFollowedAndKeptForTheNextShow) {
  fs::path temp = orv::test::ScratchDir("bookmarks-temp");
  // Page 1 marks itself and goes to page 2, which marks itself and opens
  // the list; the list's first entry is followed. Page 1 then starts over,
  // and the second list is cancelled.
  w::Container first = Show(kSeveralBookmarks, {{{0, 950}, {300, 0, 2}}, {{0, 950}, {300, 951}}});
  ShowRun one = Play("first", first, temp,
                 "1500 key DOWN\n1600 key TAB\n1700 key TAB\n1800 key TAB\n1900 key SPACE\n2800 key ESCAPE\n3500 quit\n");
  ASSERT_EQ(one.result.status, 0) << one.result.Joined() << one.result.stderrText;
  const long opened = one.result.TimeOf("dialog 102 open");
  ASSERT_GT(opened, 0) << one.result.Joined();
  const long followed = one.result.TimeOf("dialog 102 close 1");
  EXPECT_GT(followed, opened) << one.result.Joined();
  EXPECT_TRUE(one.result.Has("dialog 102 close 2")) << one.result.Joined();
  std::vector<long> backToOne = ShownAt(one.result, 1);
  ASSERT_GE(backToOne.size(), 2u) << one.result.Joined();
  EXPECT_EQ(backToOne[1], followed) << one.result.Joined();
  // Two entries, the second page's number written in text mode.
  const std::string stored = orv::test::ReadFile(temp / "SHOW.bmk");
  EXPECT_EQ(stored, Bytes({2, 0, 0, 0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 0, 4, 0, 2, 0, 0, 0}));
  EXPECT_EQ(fs::status(temp / "SHOW.bmk").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // The next show steps from the first stored bookmark to the second.
  w::Container second = Show(kSeveralBookmarks, {{{300, 952}}, {}});
  ShowRun two = Play("second", second, temp, "2000 quit\n");
  ASSERT_EQ(two.result.status, 0) << two.result.Joined() << two.result.stderrText;
  std::vector<long> atTwo = ShownAt(two.result, 2);
  ASSERT_EQ(atTwo.size(), 1u) << two.result.Joined();
  EXPECT_GE(atTwo[0], 300) << two.result.Joined();
}

TEST(BookmarksShow, ClearAllInTheListLeavesTheStoredFileAsItWas) {
  fs::path temp = orv::test::ScratchDir("bookmarks-clear-temp");
  const std::string before = Bytes({1, 0, 0, 0, 0, 0, 4, 0, 2, 0, 0, 0});
  orv::test::WriteFile(temp / "SHOW.bmk", before);
  // The list opens with the stored page 2; Clear All is confirmed, then
  // OK (the focus back on Clear All, two steps on).
  // The bookmark that is gone is not gone to afterwards.
  w::Container show = Show(kSeveralBookmarks, {{{200, 951}, {6000, 954}}, {}});
  std::string script;
  for (int i = 0; i < 6; ++i) script += std::to_string(1000 + i * 100) + " key TAB\n";
  script += "1700 key SPACE\n2500 key RETURN\n3000 key TAB\n3100 key TAB\n3500 key RETURN\n7000 quit\n";
  ShowRun run = Play("clear", show, temp, script);
  ASSERT_EQ(run.result.status, 0) << run.result.Joined() << run.result.stderrText;
  EXPECT_TRUE(run.result.Has("msgbox \"Are you sure you want to clear all bookmarks ?\" \"Warning\" 0x21"))
      << run.result.Joined();
  EXPECT_TRUE(run.result.Has("dialog 102 close 1")) << run.result.Joined();
  EXPECT_TRUE(ShownAt(run.result, 2).empty()) << run.result.Joined();
  EXPECT_EQ(orv::test::ReadFile(temp / "SHOW.bmk"), before);
}

TEST(BookmarksShow, DeleteAndAddInTheListKeepEntriesOfMissingPages) {
  fs::path temp = orv::test::ScratchDir("bookmarks-edit-temp");
  // Page 77 is gone: it is kept but not listed, so the list's second row is
  // the third entry.
  orv::test::WriteFile(temp / "SHOW.bmk",
                       Bytes({3, 0, 0, 0, 0, 0, 4, 0, 77, 0, 0, 0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 0, 4, 0, 3, 0, 0, 0}));
  w::Container show = Show(kSeveralBookmarks, {{{100, 0, 2}}, {{200, 951}}, {}});
  std::string script = "1000 key DOWN\n1100 key DOWN\n";
  int t = 1200;
  auto keys = [&](const char* key, int n) {
    for (int i = 0; i < n; ++i, t += 100) script += std::to_string(t) + " key " + key + "\n";
  };
  keys("TAB", 5);    // Delete
  keys("SPACE", 1);
  keys("TAB", 6);    // Add, for page 2
  keys("SPACE", 1);  // the focus moves on to OK
  keys("RETURN", 1);
  script += "5000 quit\n";
  ShowRun run = Play("edit", show, temp, script);
  ASSERT_EQ(run.result.status, 0) << run.result.Joined() << run.result.stderrText;
  EXPECT_TRUE(run.result.Has("dialog 102 close 1")) << run.result.Joined();
  EXPECT_EQ(orv::test::ReadFile(temp / "SHOW.bmk"),
            Bytes({3, 0, 0, 0, 0, 0, 4, 0, 77, 0, 0, 0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 0, 4, 0, 2, 0, 0, 0}));
}

TEST(BookmarksShow, ADoubleClickInTheListGoesToThatBookmark) {
  fs::path temp = orv::test::ScratchDir("bookmarks-double-temp");
  orv::test::WriteFile(temp / "SHOW.bmk",
                       Bytes({3, 0, 0, 0, 0, 0, 4, 0, 77, 0, 0, 0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 0, 4, 0, 3, 0, 0, 0}));
  w::Container show = Show(kSeveralBookmarks, {{{100, 0, 2}}, {{200, 951}}, {}});
  // The list's second row ("Page 3") of the dialog centred on 800 x 600.
  ShowRun run = Play("double", show, temp, "1000 dblclick left 290 236\n3000 quit\n");
  ASSERT_EQ(run.result.status, 0) << run.result.Joined() << run.result.stderrText;
  EXPECT_EQ(run.result.TimeOf(PageLine(3)), 1000) << run.result.Joined();
  EXPECT_EQ(run.result.TimeOf("dialog 102 close 1"), 1000) << run.result.Joined();
}

TEST(BookmarksShow, WithoutSeveralBookmarksOnlyTheLastPageIsKeptAndTheListNeverOpens) {
  fs::path temp = orv::test::ScratchDir("bookmarks-single-temp");
  // Page 1 marks itself, page 2 marks itself and asks for the list and the
  // next bookmark, which do nothing.
  w::Container show = Show(0, {{{0, 950}, {200, 0, 2}}, {{0, 950}, {100, 951}, {200, 952}}});
  ShowRun run = Play("single", show, temp, "2000 quit\n");
  ASSERT_EQ(run.result.status, 0) << run.result.Joined() << run.result.stderrText;
  EXPECT_FALSE(run.result.Has("dialog 102")) << run.result.Joined();
  EXPECT_EQ(ShownAt(run.result, 2).size(), 1u) << run.result.Joined();
  EXPECT_EQ(orv::test::ReadFile(temp / "SHOW.bmk"), Bytes({1, 0, 0, 0, 0, 0, 4, 0, 2, 0, 0, 0}));
  // The next show's go-to-bookmark goes to that page.
  ShowRun next = Play("single-next", Show(0, {{{300, 954}}, {}}), temp, "2000 quit\n");
  ASSERT_EQ(next.result.status, 0) << next.result.Joined() << next.result.stderrText;
  std::vector<long> atTwo = ShownAt(next.result, 2);
  ASSERT_EQ(atTwo.size(), 1u) << next.result.Joined();
  EXPECT_GE(atTwo[0], 300) << next.result.Joined();
}

TEST(BookmarksShow, ADamagedBookmarkFileNeverStopsTheShow) {
  const std::vector<std::pair<const char*, std::string>> files = {
      {"empty", ""},
      {"count-only", Bytes({5, 0, 0, 0})},
      {"half-entry", Bytes({1, 0, 0, 0, 0, 0, 4})},
      {"huge-count", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 4, 0, 2, 0, 0, 0})},
      {"negative-count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 4, 0, 2, 0, 0, 0})},
      {"missing-page", Bytes({1, 0, 0, 0, 0, 0, 4, 0, 77, 0, 0, 0})},
  };
  for (const auto& [name, bytes] : files) {
    fs::path temp = orv::test::ScratchDir(std::string("bookmarks-damaged-") + name);
    orv::test::WriteFile(temp / "SHOW.bmk", bytes);
    // Go to the current bookmark, step on, open the list and leave it.
    w::Container show = Show(kSeveralBookmarks, {{{100, 954}, {200, 952}, {300, 953}, {400, 951}}, {}});
    ShowRun run = Play(std::string("damaged-") + name, show, temp, "1500 key ESCAPE\n2500 quit\n");
    EXPECT_EQ(run.result.status, 0) << name << "\n" << run.result.Joined() << run.result.stderrText;
    EXPECT_TRUE(run.result.Has("dialog 102 close 2")) << name << "\n" << run.result.Joined();
    EXPECT_TRUE(run.result.Has("exit 0")) << name << "\n" << run.result.Joined();
  }
}

}  // namespace
