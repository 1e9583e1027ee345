// The player headless with scores and stored information: the demo's quiz
// gates its jump to the second chapter, and information files written in
// one show are read back by the next.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/player_copy.h"
#include "tests/support/run_program.h"
#include "tools/demo_publication.h"
#include "tools/document_records.h"

namespace fs = std::filesystem;
namespace w = orv::writer;

namespace {

constexpr uint32_t kFileVersion = 0x4000003;
constexpr uint16_t kEquals = 2;

fs::path PlayerFor(const std::string& name, const w::Container& c) {
  return orv::test::PlayerBeside(orv::test::ScratchDir("stored-" + name), c);
}

// The run's temporary folder, whichever of the variables the layer asks.
std::map<std::string, std::string> TempEnvironment(const fs::path& temp) {
  return {{"TMP", temp.string()}, {"TEMP", temp.string()}, {"TMPDIR", temp.string()}};
}

std::string PageLine(int view, int page) {
  return " page 0,3," + std::to_string(view) + " 0,4," + std::to_string(page);
}

uint32_t PixelAt(const fs::path& png, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  uint32_t pixel = 0xFFFFFFFF;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const uint8_t* data = cairo_image_surface_get_data(s);
    pixel = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s) + x * 4) & 0xFFFFFF;
  }
  cairo_surface_destroy(s);
  return pixel;
}

uint32_t Rgb(uint32_t colourRef) {
  return ((colourRef & 0xFF) << 16) | (colourRef & 0xFF00) | ((colourRef >> 16) & 0xFF);
}

TEST(StoredInformationShow, TheDemosQuizScoreSendsPageTwoOnEarly) {
  fs::path player = PlayerFor("demo", orv::demo::BuildDemoPublication());
  fs::path dir = player.parent_path();
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "7000 snap p3.png\n15000 quit\n", TempEnvironment(dir));
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  const int32_t jump = orv::demo::kJumpMs;
  EXPECT_EQ(r.TimeOf(PageLine(1, 1)), 0) << r.Joined();
  EXPECT_EQ(r.TimeOf(PageLine(1, 2)), jump) << r.Joined();
  // Page 1 counted one answer of two right; V holds the 50 per cent, and
  // page 2 leaves at half its delay, once. Page 2 starts when its fade of
  // 8 steps ends, at three quarters of its time (the steps double after the
  // first), page 3 after its blinds; jumps wait for the queue's next tick.
  const long started = jump + orv::demo::kFadeMs * 3 / 4;
  const long third = r.TimeOf(PageLine(2, 3));
  EXPECT_GE(third, started + jump / 2) << r.Joined();
  EXPECT_LE(third, started + jump / 2 + 100) << r.Joined();
  EXPECT_EQ(r.TimeOf("window create \"ORV_VIEW_CLASS\""), third) << r.Joined();
  const long fourth = r.TimeOf(PageLine(2, 4));
  EXPECT_GE(fourth, third + orv::demo::kBlindMs + jump) << r.Joined();
  EXPECT_LE(fourth, third + orv::demo::kBlindMs + jump + 100) << r.Joined();
  size_t shown = 0;
  for (const std::string& line : r.trace) shown += line.find(PageLine(2, 3)) != std::string::npos ? 1 : 0;
  EXPECT_EQ(shown, 1u) << r.Joined();
  // The chapter's window shows page 3 over the main view's page 2.
  EXPECT_EQ(PixelAt(dir / "p3.png", 400 - 160 - 20, 300 - 120 - 15), Rgb(orv::demo::kPageColours[2]));
  EXPECT_EQ(PixelAt(dir / "p3.png", 5, 5), Rgb(orv::demo::kPageColours[1]));
}

// Page 1 reads the score an earlier show stored, counts a quiz of three
// answers (one right), stores its percentage in the temporary folder and
// adds a line to a log beside the publication; it goes on to page 2 only
// when the earlier score was 33.
w::Container RememberingPublication() {
  w::Container c(kFileVersion);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  w::PageRecord first;
  first.windowColour = 0x0000FF;
  first.mapIndices = {0, 1};
  w::PageFolders f = w::AddPage(chapter, 1, first);
  w::AddAutoStartTrigger(*f.map);
  w::AddAutoStartTrigger(*f.map);

  w::Folder& quiz = w::AddEvent(*f.events, {0, 0, 0, 0, 0, 0});
  w::StoreInfoRecord recall;
  recall.sourceKind = 2;
  recall.sourceText = "score.txt";
  recall.sourceInTemp = 1;
  recall.variableName = "LAST";
  recall.replace = 1;
  w::AddStoreInformation(quiz, recall, true);
  w::AddScore(quiz, 1, 0, true);
  w::AddScore(quiz, 0, 0, true);
  w::AddScore(quiz, 0, 0, true);
  w::StoreInfoRecord keep;
  keep.sourceKind = 1;
  keep.sourceText = "SCORE_PERCENT";
  keep.fileName = "score.txt";
  keep.fileInTemp = 1;
  keep.replace = 1;
  w::AddStoreInformation(quiz, keep, true);
  w::StoreInfoRecord log;
  log.sourceText = "run\n";
  log.fileName = "runs.txt";
  w::AddStoreInformation(quiz, log, true);

  w::Folder& gate = w::AddEvent(*f.events, {500});
  w::AddGotoPage(gate, w::Code8{0, 4, 2}, true);
  w::AddCondition(gate, w::ConditionRecord{kEquals, "LAST", "33"}, kFileVersion);

  w::PageRecord second;
  second.windowColour = 0x00FF00;
  w::AddPage(chapter, 2, second);
  return c;
}

TEST(StoredInformationShow, TheNextShowReadsWhatTheLastOneStored) {
  fs::path player = PlayerFor("two-runs", RememberingPublication());
  fs::path dir = player.parent_path();
  fs::path temp = dir / "temp";
  fs::create_directories(temp);

  auto first = orv::test::RunProgram(player, {"/s"}, dir, "1500 quit\n", TempEnvironment(temp));
  ASSERT_EQ(first.status, 0) << first.Joined() << first.stderrText;
  EXPECT_EQ(first.TimeOf(PageLine(1, 1)), 0) << first.Joined();
  EXPECT_FALSE(first.Has(PageLine(1, 2))) << first.Joined();
  EXPECT_EQ(orv::test::ReadFile(temp / "score.txt"), "33");
  EXPECT_EQ(orv::test::ReadFile(dir / "runs.txt"), "run\r\n");
  struct stat st {};
  ASSERT_EQ(stat((temp / "score.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto second = orv::test::RunProgram(player, {"/s"}, dir, "1500 snap second.png\n1600 quit\n", TempEnvironment(temp));
  ASSERT_EQ(second.status, 0) << second.Joined() << second.stderrText;
  EXPECT_EQ(second.TimeOf(PageLine(1, 2)), 500) << second.Joined();
  EXPECT_EQ(PixelAt(dir / "second.png", 5, 5), Rgb(0x00FF00));
  // The score is replaced, the log appended to.
  EXPECT_EQ(orv::test::ReadFile(temp / "score.txt"), "33");
  EXPECT_EQ(orv::test::ReadFile(dir / "runs.txt"), "run\r\nrun\r\n");
}

// Three appends of one event, delayed 0, 500 and 200 ms, reach the file in
// the order of their due times.
TEST(StoredInformationShow, AppendsOfOneEventArriveByTheirDelays) {
  w::Container c(kFileVersion);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  w::PageRecord page;
  page.mapIndices = {0};
  w::PageFolders f = w::AddPage(chapter, 1, page);
  w::AddAutoStartTrigger(*f.map);
  w::Folder& event = w::AddEvent(*f.events, {0, 500, 200});
  for (const char* text : {"A", "B", "C"}) {
    w::StoreInfoRecord append;
    append.sourceText = text;
    append.fileName = "order.txt";
    append.fileInTemp = 1;
    w::AddStoreInformation(event, append, true);
  }
  fs::path player = PlayerFor("order", c);
  fs::path temp = player.parent_path() / "temp";
  fs::create_directories(temp);
  auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(), "1000 quit\n", TempEnvironment(temp));
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_EQ(orv::test::ReadFile(temp / "order.txt"), "ACB");
}

// The save dialog inside a show: page 1 asks where to store its answer
// while its timed jump falls due; the show goes on around the dialog.
TEST(StoredInformationShow, TheSaveDialogAsksInsideTheShow) {
  w::Container c(kFileVersion);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  w::PageRecord first;
  first.jumpDelay = 500;
  first.jumpTarget = w::Code8{0, 4, 2};
  first.mapIndices = {0};
  w::PageFolders f = w::AddPage(chapter, 1, first);
  w::AddAutoStartTrigger(*f.map);
  w::StoreInfoRecord ask;
  ask.sourceText = "my answer";
  ask.fileName = "answer.txt";
  ask.askForFile = 1;
  ask.replace = 1;
  w::AddStoreInformation(w::AddEvent(*f.events, {100}), ask, true);
  w::PageRecord second;
  second.windowColour = 0x00FF00;
  w::AddPage(chapter, 2, second);

  fs::path player = PlayerFor("dialog", c);
  fs::path dir = player.parent_path();
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "1000 key RETURN\n2000 quit\n", TempEnvironment(dir / "temp"));
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  long opened = r.TimeOf("dialog 1536 open");
  EXPECT_GE(opened, 55) << r.Joined();
  EXPECT_LE(opened, 110) << r.Joined();
  EXPECT_EQ(r.TimeOf("dialog 1536 close 1"), 1000) << r.Joined();
  // The proposed name lies in the dialog's folder, the player's current one.
  EXPECT_EQ(orv::test::ReadFile(dir / "answer.txt"), "my answer");
  // The timed jump is not held up by the open dialog.
  long secondPage = r.TimeOf(PageLine(1, 2));
  EXPECT_GE(secondPage, 500) << r.Joined();
  EXPECT_LT(secondPage, 1000) << r.Joined();
}

}  // namespace
