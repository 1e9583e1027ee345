// The player headless over written publications: pages in the saver
// window and in chapter windows, at the times their jumps give, in the
// colours their records give, and the ways the show ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/types.h"
#include "tests/support/player_copy.h"
#include "tests/support/png_snapshot.h"
#include "tests/support/run_program.h"
#include "tools/demo_publication.h"
#include "tools/document_records.h"

namespace fs = std::filesystem;
namespace w = orv::writer;

namespace {

constexpr uint32_t kFileVersion = 0x4000003;

// A copy of the player beside the container, named so it opens it.
fs::path PlayerFor(const std::string& name, const w::Container& c) {
  return orv::test::PlayerBeside(orv::test::ScratchDir("views-" + name), c);
}

using Snapshot = orv::test::PngSnapshot;

// COLORREF (0x00BBGGRR) as a snapshot pixel (0x00RRGGBB).
uint32_t Rgb(uint32_t colourRef) {
  return ((colourRef & 0xFF) << 16) | (colourRef & 0xFF00) | ((colourRef >> 16) & 0xFF);
}

// Where the second chapter's 320 x 240 pages lie on the 800 x 600 desktop:
// centred in the client area of the chapter's window, which is centred
// with its frame and caption.
constexpr int32_t kChapterPageX = 239, kChapterPageY = 190;

std::string PageLine(int view, int page) {
  return " page 0,3," + std::to_string(view) + " 0,4," + std::to_string(page);
}

TEST(ViewsShow, TheDemoPlaysItsPagesAtTheirTimesInTheirWindows) {
  fs::path player = PlayerFor("demo", orv::demo::BuildDemoPublication());
  fs::path dir = player.parent_path();
  auto r = orv::test::RunProgram(player, {"/s"}, dir,
                                 "2000 snap p1.png\n5000 snap p2.png\n9000 snap p3.png\n13000 snap p4.png\n"
                                 "13500 key ESCAPE\n13800 snap exit.png\n");
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_EQ(r.TimeOf(PageLine(1, 1)), 0) << r.Joined();
  EXPECT_EQ(r.TimeOf(PageLine(1, 2)), 4000) << r.Joined();
  // Page 2 starts when its fade is over: 8 steps in 500 ms end at 375 ms,
  // the steps doubling after the first. It goes on at half its delay when
  // page 1 could set V, else at its timed jump, at the queue's next tick.
  long third = r.TimeOf(PageLine(2, 3));
  EXPECT_TRUE(third == 6400 || third == 8400) << r.Joined();
  EXPECT_EQ(r.TimeOf("window create \"ORV_VIEW_CLASS\""), third) << r.Joined();
  // Page 3 starts after its blinds, page 4 comes its delay later.
  long fourth = r.TimeOf(PageLine(2, 4));
  EXPECT_GE(fourth, third + orv::demo::kBlindMs + 4000) << r.Joined();
  EXPECT_LE(fourth, third + orv::demo::kBlindMs + 4000 + 100) << r.Joined();
  EXPECT_EQ(r.TimeOf(PageLine(1, orv::demo::kExitPage)), 13500) << r.Joined();
  // The exit page's delay of 3 s, from the end of its transition, ends the show.
  long end = r.TimeOf(" exit 0");
  EXPECT_GE(end, 13500 + orv::demo::kCombMs + 3000) << r.Joined();
  EXPECT_LE(end, 13500 + orv::demo::kCombMs + 3000 + 20) << r.Joined();
  for (const char* line : {" transition in timed", " transition in sync"})
    EXPECT_TRUE(r.Has(line)) << line << "\n" << r.Joined();

  // 640 x 480 pages centred on the 800 x 600 desktop: margins of the page's
  // window colour; the first two pages show their background pictures
  // there, the plain exit page is white.
  struct Shot {
    const char* file;
    uint32_t margin;
    int background;  // the demo's background picture, 0 none
  } shots[] = {{"p1.png", orv::demo::kPageColours[0], 1},
               {"p2.png", orv::demo::kPageColours[1], 2},
               {"exit.png", orv::demo::kPageColours[4], 0}};
  for (const Shot& s : shots) {
    Snapshot snap(dir / s.file);
    ASSERT_TRUE(snap.Ok()) << s.file;
    ASSERT_EQ(snap.Width(), 800);
    for (auto [x, y] : {std::pair{5, 5}, {795, 595}, {79, 300}, {720, 300}, {400, 59}, {400, 540}})
      EXPECT_EQ(snap.At(x, y), Rgb(s.margin)) << s.file << " " << x << "," << y;
    for (auto [x, y] : {std::pair{80, 60}, {400, 300}, {719, 539}})
      EXPECT_EQ(snap.At(x, y), s.background ? orv::demo::BackgroundPixel(s.background, x - 80, y - 60) : 0xFFFFFFu)
          << s.file << " " << x << "," << y;
  }
  // The chapter window over the saver window: its 320 x 240 page centred in
  // a 400 x 300 client, margins in that page's colour.
  Snapshot p3(dir / "p3.png"), p4(dir / "p4.png");
  ASSERT_TRUE(p3.Ok() && p4.Ok());
  // Page 3's centre: the slide show, on its second slide by then.
  EXPECT_EQ(p3.At(kChapterPageX + 160, kChapterPageY + 120),
            orv::demo::SlidePixel(1, 160 - orv::demo::kSlideBox.left, 120 - orv::demo::kSlideBox.top));
  EXPECT_EQ(p4.At(400, 300), 0xFFFFFFu);
  EXPECT_EQ(p3.At(5, 5), Rgb(orv::demo::kPageColours[1]));  // the main view still shows page 2
  int marginX = 400 - 160 - 20, marginY = 300 - 120 - 15;
  EXPECT_EQ(p3.At(marginX, marginY), Rgb(orv::demo::kPageColours[2]));
  EXPECT_EQ(p4.At(marginX, marginY), Rgb(orv::demo::kPageColours[3]));
}

// Written with its videos beside it, the demo's page 2 (on the desktop at
// 80, 60) plays the animation and the video in their rectangles: their
// pixels change from one snapshot to the next while the page around them
// stays as it was, and no file is reported missing.
TEST(ViewsShow, TheDemosSecondPagePlaysItsAnimationAndItsVideo) {
  fs::path player = PlayerFor("demo-videos", orv::demo::BuildDemoPublication({}, true));
  fs::path dir = player.parent_path();
  fs::copy_file(std::string(ORV_SHARED_DIR) + "/media/flic/COPY.FLC", dir / orv::demo::kFlicFile,
                fs::copy_options::overwrite_existing);
  const std::string avi = (dir / orv::demo::kAviFile).string();
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=size=160x120:rate=10:"
                         "duration=3 -f lavfi -i sine=frequency=660:sample_rate=22050:duration=3 -c:v msvideo1 "
                         "-c:a pcm_s16le -ac 1 '" + avi + "' 2>/dev/null").c_str()),
            0);
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "5000 snap a.png\n5700 snap b.png\n5800 quit\n");
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_FALSE(r.Has("msgbox")) << r.Joined();
  Snapshot a(dir / "a.png"), b(dir / "b.png");
  ASSERT_TRUE(a.Ok() && b.Ok());
  auto changed = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += a.At(80 + x, 60 + y) != b.At(80 + x, 60 + y) ? 1 : 0;
    return n;
  };
  EXPECT_GT(changed(440, 320, 600, 440), 100) << "the animation";
  EXPECT_GT(changed(40, 320, 200, 440), 100) << "the video";
  EXPECT_EQ(changed(220, 320, 420, 440), 0) << "the page between them";
}

// The demo's text page after the second chapter, on the desktop at 80, 60:
// the text inside its box in its colours, the score in its variable field
// and in the entry field below, the text scrolled by two lines with the
// bar's thumb following, and page 1 again after the page's delay.
TEST(ViewsShow, TheDemosTextPageShowsItsStyledTextScrolledByItsBar) {
  fs::path player = PlayerFor("demo-text", orv::demo::BuildDemoPublication());
  fs::path dir = player.parent_path();
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "15600 snap top.png\n18500 snap scrolled.png\n19600 quit\n");
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  const long fourth = r.TimeOf(PageLine(2, 4)), fifth = r.TimeOf(PageLine(1, orv::demo::kTextPage));
  ASSERT_GT(fourth, 0) << r.Joined();
  // Page 4's delay runs from the end of its zoom.
  EXPECT_GE(fifth, fourth + orv::demo::kZoomMs + orv::demo::kJumpMs) << r.Joined();
  EXPECT_LE(fifth, fourth + orv::demo::kZoomMs + orv::demo::kJumpMs + 100) << r.Joined();
  ASSERT_LT(fifth, 15500) << "the snapshots are timed for the quiz's early jump\n" << r.Joined();
  long again = -1;
  for (const std::string& line : r.trace)
    if (line.find(PageLine(1, 1)) != std::string::npos) again = std::strtol(line.c_str(), nullptr, 10);
  EXPECT_GE(again, fifth + orv::demo::kJumpMs) << "page 1 comes again after the text page\n" << r.Joined();
  Snapshot top(dir / "top.png"), scrolled(dir / "scrolled.png");
  ASSERT_TRUE(top.Ok() && scrolled.Ok());
  using orv::demo::Box;
  auto count = [](const Snapshot& s, const Box& b, auto&& wanted) {
    int n = 0;
    for (int32_t y = b.top; y < b.bottom; ++y)
      for (int32_t x = b.left; x < b.right; ++x) n += wanted(s.At(80 + x, 60 + y)) ? 1 : 0;
    return n;
  };
  auto dark = [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200; };
  auto red = [](uint32_t p) { return p == 0xA82818u; };
  auto blue = [](uint32_t p) {
    const uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, b = p & 0xFF;
    return b > red + 60 && b > green + 40;
  };
  const Box text = orv::demo::kReadingBox;
  // Black and coloured words inside the box, none of them outside it
  // beside it.
  EXPECT_GT(count(top, text, dark), 500);
  EXPECT_GT(count(top, text, red), 50);
  EXPECT_GT(count(top, text, blue), 50);  // the link
  EXPECT_EQ(count(top, Box{text.left, text.bottom, text.right, orv::demo::kEntryBox.top}, dark), 0);
  EXPECT_EQ(count(top, Box{0, text.top, text.left, text.bottom}, dark), 0);
  // The title above, in its blue.
  EXPECT_GT(count(top, orv::demo::kTitleBox, blue), 100);
  // The entry field shows the score on its well, with the caret at its start.
  const Box entry = orv::demo::kEntryBox;
  EXPECT_GT(count(top, entry, dark), 50);
  EXPECT_EQ(top.At(80 + entry.right - 4, 60 + entry.bottom - 4), 0xFFF4B0u);
  // Two lines down: the box shows other pixels, the thumb has moved down.
  EXPECT_GT(count(scrolled, text, dark), 500);
  int changed = 0;
  for (int32_t y = text.top; y < text.bottom; ++y)
    for (int32_t x = text.left; x < text.right; ++x) changed += top.At(80 + x, 60 + y) != scrolled.At(80 + x, 60 + y);
  EXPECT_GT(changed, 1000);
  const Box bar = orv::demo::kReadingBarBox;
  auto thumbBottom = [&](const Snapshot& s) {
    // Up from the down arrow: the thumb's dark lower edge.
    for (int32_t y = bar.bottom - 18; y > bar.top; --y)
      if (dark(s.At(80 + bar.left + 8, 60 + y))) return y;
    return -1;
  };
  EXPECT_GT(thumbBottom(top), bar.top + 16);
  EXPECT_GT(thumbBottom(scrolled), thumbBottom(top));
}

// The demo's page objects in its snapshots: on page 1 (at 80, 60 on the
// desktop) a picture in a triple-line border and a button showing its up
// picture; page 3, in the chapter's window, a gradient from its top row to
// its bottom row.
TEST(ViewsShow, TheDemoShowsItsBorderedPictureButtonAndGradient) {
  fs::path player = PlayerFor("demo-objects", orv::demo::BuildDemoPublication());
  fs::path dir = player.parent_path();
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "2000 snap p1.png\n7500 snap p3.png\n7600 quit\n");
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  Snapshot p1(dir / "p1.png"), p3(dir / "p3.png");
  ASSERT_TRUE(p1.Ok() && p3.Ok());
  using orv::demo::Box;
  auto page1 = [&](int32_t x, int32_t y) { return p1.At(80 + x, 60 + y); };

  // The border: two pixels of each line from the picture's edge inward on
  // every side, the picture inside them, the page's background outside.
  const Box f = orv::demo::kFramedBox;
  const uint32_t rings[] = {orv::demo::kFrameOuter, orv::demo::kFrameOuter, orv::demo::kFrameMiddle,
                            orv::demo::kFrameMiddle, orv::demo::kFrameOuter, orv::demo::kFrameOuter};
  static_assert(orv::demo::kFrameWidth == 6);
  const int32_t midX = (f.left + f.right) / 2, midY = (f.top + f.bottom) / 2;
  for (int32_t d = 0; d < 6; ++d) {
    EXPECT_EQ(page1(f.left + d, midY), rings[d]) << "left " << d;
    EXPECT_EQ(page1(f.right - 1 - d, midY), rings[d]) << "right " << d;
    EXPECT_EQ(page1(midX, f.top + d), rings[d]) << "top " << d;
    EXPECT_EQ(page1(midX, f.bottom - 1 - d), rings[d]) << "bottom " << d;
  }
  for (int32_t y = f.top + 6; y < f.bottom - 6; y += 3)
    for (int32_t x = f.left + 6; x < f.right - 6; x += 3)
      ASSERT_EQ(page1(x, y), orv::demo::FramedPixel(x - f.left, y - f.top)) << x << "," << y;
  EXPECT_EQ(page1(f.left - 1, midY), orv::demo::BackgroundPixel(1, f.left - 1, midY));
  EXPECT_EQ(page1(midX, f.bottom), orv::demo::BackgroundPixel(1, midX, f.bottom));

  // The button, away from the view's pointer, in its up picture throughout.
  const Box b = orv::demo::kButtonBox;
  for (int32_t y = b.top; y < b.bottom; ++y)
    for (int32_t x = b.left; x < b.right; ++x)
      ASSERT_EQ(page1(x, y), orv::demo::ButtonPixel(orv::demo::ButtonState::kUp, x - b.left, y - b.top))
          << x << "," << y;
  EXPECT_NE(orv::demo::ButtonPixel(orv::demo::ButtonState::kUp, 10, 24),
            orv::demo::ButtonPixel(orv::demo::ButtonState::kHighlighted, 10, 24));
  EXPECT_EQ(page1(b.right, b.top), orv::demo::BackgroundPixel(1, b.right, b.top));

  // The gradient: colour 1 on the top row, colour 2 on the bottom one, each
  // row between them its step, beside the slide show.
  auto band = [](int32_t y) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
      const int32_t a = int32_t((orv::demo::kGradientTop >> shift) & 0xFF);
      const int32_t z = int32_t((orv::demo::kGradientBottom >> shift) & 0xFF);
      out |= uint32_t(a + y * (z - a) / 239) << shift;
    }
    return out;
  };
  auto page3 = [&](int32_t x, int32_t y) { return p3.At(kChapterPageX + x, kChapterPageY + y); };
  EXPECT_EQ(page3(0, 0), orv::demo::kGradientTop);
  EXPECT_EQ(page3(319, 239), orv::demo::kGradientBottom);
  for (int32_t y = 0; y < 240; y += 7) {
    EXPECT_EQ(page3(20, y), band(y)) << "row " << y;
    EXPECT_EQ(page3(300, y), band(y)) << "row " << y;
  }
  EXPECT_EQ(page3(-1, 120), Rgb(orv::demo::kPageColours[2]));
  EXPECT_EQ(page3(320, 120), Rgb(orv::demo::kPageColours[2]));
}

// Page 4 closes the chapter's window and goes on to the text page, which
// goes back to page 1: the next round shows page 1 uncovered, and page 3
// opens the window again.
TEST(ViewsShow, TheDemosSecondRoundOpensTheClosedChapterWindowAgain) {
  fs::path player = PlayerFor("demo-rounds", orv::demo::BuildDemoPublication());
  fs::path dir = player.parent_path();
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "21900 snap again1.png\n28400 snap again3.png\n28500 quit\n");
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  std::string trace = r.Joined();
  size_t second = trace.find(PageLine(1, 1), trace.find(PageLine(2, 4)));
  ASSERT_NE(second, std::string::npos) << trace;
  size_t reopened = trace.find("window create \"ORV_VIEW_CLASS\"", second);
  EXPECT_NE(reopened, std::string::npos) << trace;
  EXPECT_NE(trace.find(PageLine(2, 3), second), std::string::npos) << trace;

  Snapshot p1(dir / "again1.png"), p3(dir / "again3.png");
  ASSERT_TRUE(p1.Ok() && p3.Ok());
  // Where the chapter window stood: page 1's framed picture, whole.
  const orv::demo::Box f = orv::demo::kFramedBox;
  for (int32_t y = f.top + 6; y < f.bottom - 6; y += 3)
    for (int32_t x = f.left + 6; x < f.right - 6; x += 3)
      ASSERT_EQ(p1.At(80 + x, 60 + y), orv::demo::FramedPixel(x - f.left, y - f.top)) << x << "," << y;
  // The window back over page 2, its page's margin in page 3's colour.
  EXPECT_EQ(p3.At(400 - 160 - 20, 300 - 120 - 15), Rgb(orv::demo::kPageColours[2]));
  EXPECT_EQ(p3.At(5, 5), Rgb(orv::demo::kPageColours[1]));
}

// One chapter, one page of the given size and colour, Esc flags as given.
w::Container OnePage(uint32_t flags, int32_t width, int32_t height, uint32_t colour) {
  w::Container c(kFileVersion);
  w::PublicationRecord pub;
  pub.properties.flags = flags;
  pub.properties.exitPage = w::Code8{0, 4, 2};
  pub.properties.exitDelay = 1;
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, pub), 1);
  w::PageRecord p;
  p.windowColour = static_cast<int32_t>(colour);
  p.right = width;
  p.bottom = height;
  w::AddPage(chapter, 1, p);
  w::PageRecord exitPage;
  exitPage.windowColour = 0x00FF00;
  w::AddPage(chapter, 2, exitPage);
  return c;
}

TEST(ViewsShow, InputEndsTheShowAsTheSaverRules) {
  struct Case {
    const char* name;
    const char* script;
    long endAt;  // the exit's virtual time
  } cases[] = {
      // The first moves are the saver's own appearance: swallowed up to the
      // first one at a second place.
      {"move-far", "1000 move 401 301\n1100 move 401 302\n1200 move 404 303\n", 1200},  // 4 + 3 > 4
      {"move-near", "1000 move 401 301\n1100 move 401 302\n1200 move 402 302\n2000 quit\n", 2000},
      {"click", "1000 click left 400 300\n", 1000},
  };
  for (const Case& c : cases) {
    fs::path player = PlayerFor(std::string("input-") + c.name, OnePage(0, 640, 480, 0x0000FF));
    auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(), c.script);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.Joined();
    EXPECT_EQ(r.TimeOf(PageLine(1, 1)), 0) << c.name << "\n" << r.Joined();
    long t = r.TimeOf(" exit ");
    EXPECT_GE(t, c.endAt) << c.name << "\n" << r.Joined();
    EXPECT_LT(t, c.endAt + 200) << c.name << "\n" << r.Joined();
  }
}

TEST(ViewsShow, EscapeShowsTheExitPageThenItsDelayEndsTheShow) {
  fs::path player = PlayerFor("exit-page", OnePage(0x4 | 0x10, 640, 480, 0x0000FF));
  auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(), "500 key ESCAPE\n1200 snap exit.png\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_EQ(r.TimeOf(PageLine(1, 2)), 500) << r.Joined();
  EXPECT_EQ(r.TimeOf(" exit "), 1500) << r.Joined();
  Snapshot snap(player.parent_path() / "exit.png");
  ASSERT_TRUE(snap.Ok());
  EXPECT_EQ(snap.At(2, 2), Rgb(0x00FF00));
}

TEST(ViewsShow, TheExitPasswordIsAskedOverTheShownPage) {
  w::Container c(kFileVersion);
  w::PublicationRecord pub;
  pub.properties.flags = 0x10 | 0x40;
  pub.properties.exitPassword = "pw";
  w::AddPage(w::AddChapter(w::AddPublication(c, pub), 1), 1, w::PageRecord{});
  fs::path player = PlayerFor("exit-password", c);
  auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(),
                                 "500 key ESCAPE\n1000 text nope\n1500 key RETURN\n2000 key RETURN\n"
                                 "2500 key ESCAPE\n3000 text pw\n3500 key RETURN\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_EQ(r.TimeOf(PageLine(1, 1)), 0) << r.Joined();
  EXPECT_EQ(r.TimeOf("dialog 101 open"), 500) << r.Joined();
  EXPECT_EQ(r.TimeOf("msgbox \"The password is not correct.\""), 1500) << r.Joined();
  long t = r.TimeOf(" exit 0");
  EXPECT_GE(t, 3500) << r.Joined();
  EXPECT_LT(t, 4000) << r.Joined();
}

TEST(ViewsShow, APageLargerThanTheDesktopFillsItFromItsTopLeft) {
  fs::path player = PlayerFor("large", OnePage(0, 1000, 700, 0x0000FF));
  auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(), "500 snap large.png\n600 quit\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  // Scroll ranges of the page's size, pages of the client's plus one.
  EXPECT_TRUE(r.Has("scroll \"WindowsScreenSaverClass\" 0 0 1000 801 0")) << r.Joined();
  EXPECT_TRUE(r.Has("scroll \"WindowsScreenSaverClass\" 1 0 700 601 0")) << r.Joined();
  Snapshot snap(player.parent_path() / "large.png");
  ASSERT_TRUE(snap.Ok());
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}}) EXPECT_EQ(snap.At(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(ViewsShow, AnEightBitDesktopShowsThePagesColours) {
  fs::path player = PlayerFor("eight-bit", OnePage(0, 640, 480, 0x0000FF));
  auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(), "500 snap eight.png\n600 quit\n",
                                 {{"ORV_DESKTOP", "800x600x8"}});
  EXPECT_EQ(r.status, 0) << r.Joined();
  Snapshot snap(player.parent_path() / "eight.png");
  ASSERT_TRUE(snap.Ok());
  EXPECT_EQ(snap.At(5, 5), Rgb(0x0000FF));
  EXPECT_EQ(snap.At(400, 300), 0xFFFFFFu);
}

// A show whose first page jumps at 200 ms to a page of chapter 7, which has
// a captioned window of its own at the screen's top left with a 400 x 300
// client area: its frame and caption add 8 x 28, and its close box lies at
// (386, 6) to (402, 22).
w::Container CaptionedChapterShow() {
  w::Container c(kFileVersion);
  w::Folder& pub = w::AddPublication(c, w::PublicationRecord{});
  w::PageRecord first;
  first.windowColour = 0x0000FF;
  first.jumpDelay = 200;
  first.jumpTarget = w::Code8{0, 4, 70};
  w::AddPage(w::AddChapter(pub, 1), 1, first);
  w::ChapterProperties own;
  own.ownWindow = 1;
  own.caption = 1;
  own.border = 0;
  own.title = "Chapter Seven";
  own.windowStyle = 0xCB0000;
  own.windowWidth = 400;
  own.windowHeight = 300;
  // The page's own size: it is centred, not laid out to the window.
  own.maxWidth = 320;
  own.maxHeight = 240;
  w::PageRecord page;
  page.windowColour = 0x00FF00;
  page.right = 320;
  page.bottom = 240;
  w::AddPage(w::AddChapter(pub, 7, own), 70, page);
  return c;
}

TEST(ViewsShow, AChapterWindowShowsItsTitleInItsCaptionAndItsCloseBoxClosesIt) {
  fs::path player = PlayerFor("captioned", CaptionedChapterShow());
  fs::path dir = player.parent_path();
  auto r = orv::test::RunProgram(player, {"/s"}, dir,
                                 "500 snap open.png\n1000 click left 394 14\n1500 snap closed.png\n2000 quit\n");
  ASSERT_EQ(r.status, 0) << r.Joined();
  EXPECT_EQ(r.TimeOf(PageLine(7, 70)), 200) << r.Joined();
  // The click on the close box is the window's, not input that ends the show.
  EXPECT_GE(r.TimeOf(" exit "), 2000) << r.Joined();

  Snapshot open(dir / "open.png");
  ASSERT_TRUE(open.Ok());
  EXPECT_EQ(open.At(0, 0), 0x000000u);  // the frame's outer line
  EXPECT_EQ(open.At(2, 200), 0xC0C0C0u);  // the sizing frame
  // The caption, in the colours of a window without the focus.
  uint32_t caption = open.At(200, 5);
  EXPECT_TRUE(caption == 0x808080u || caption == 0x000080u) << std::hex << caption;
  uint32_t ink = caption == 0x808080u ? 0xC0C0C0u : 0xFFFFFFu;
  int title = 0;
  for (int y = 4; y < 24; ++y)
    for (int x = 4; x < 160; ++x) title += open.At(x, y) == ink;
  EXPECT_GT(title, 40);
  EXPECT_EQ(open.At(394, 7), 0xC0C0C0u);  // the close box
  // The client area begins under the caption: the page centred in it.
  EXPECT_EQ(open.At(10, 30), Rgb(0x00FF00));
  EXPECT_EQ(open.At(4 + 200, 24 + 150), 0xFFFFFFu);
  EXPECT_EQ(open.At(4 + 399, 24 + 299), Rgb(0x00FF00));
  EXPECT_EQ(open.At(410, 5), Rgb(0x0000FF));  // right of the window: the main view's margin

  // Closed: the main view's margin shows where the window was.
  Snapshot closed(dir / "closed.png");
  ASSERT_TRUE(closed.Ok());
  for (auto [x, y] : {std::pair{0, 0}, {200, 5}, {10, 30}, {394, 14}})
    EXPECT_EQ(closed.At(x, y), Rgb(0x0000FF)) << x << "," << y;
}

// Colours an 8-bit desktop can show only through the publication's own
// palette: one stored with the publication (depth 8), and the default
// palette's entries beyond the static twenty (other depths).
TEST(ViewsShow, AnEightBitDesktopShowsColoursOfThePublicationsPalette) {
  // Stored entries are blue, green, red, reserved, low byte first.
  auto entry = [](uint32_t red, uint32_t green, uint32_t blue) { return blue | green << 8 | red << 16; };
  std::vector<uint32_t> stored(256, entry(0, 0, 0));
  stored[255] = entry(255, 255, 255);
  stored[100] = entry(10, 200, 90);
  struct Case {
    const char* name;
    uint32_t depth;
    uint32_t colour;  // the page's window colour, COLORREF
  } cases[] = {
      {"stored", 8, RGB(10, 200, 90)},
      {"default", 24, RGB(240, 48, 48)},   // entry 42 of the default palette
      {"default-grey", 24, RGB(104, 104, 104)},  // entry 19
  };
  for (const Case& c : cases) {
    w::Container container(kFileVersion);
    w::PublicationRecord pub;
    pub.colourDepth = c.depth;
    if (c.depth == 8) pub.palette = stored;
    w::Folder& chapter = w::AddChapter(w::AddPublication(container, pub), 1);
    w::PageRecord page;
    page.windowColour = static_cast<int32_t>(c.colour);
    w::AddPage(chapter, 1, page);
    fs::path player = PlayerFor(std::string("palette-") + c.name, container);
    auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(), "500 snap eight.png\n600 quit\n",
                                   {{"ORV_DESKTOP", "800x600x8"}});
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.Joined();
    Snapshot snap(player.parent_path() / "eight.png");
    ASSERT_TRUE(snap.Ok()) << c.name;
    EXPECT_EQ(snap.At(5, 5), Rgb(c.colour)) << c.name;
    EXPECT_EQ(snap.At(795, 595), Rgb(c.colour)) << c.name;
    EXPECT_EQ(snap.At(400, 300), 0xFFFFFFu) << c.name;
  }
}

}  // namespace
