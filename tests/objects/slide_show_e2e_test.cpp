// Slide shows in the real player, headless: three pictures that change at
// their times, cross-faded into each other, and a folder's pictures shown
// one after the other.
#include "tests/objects/e2e_fixture.h"
#include "tests/objects/slide_show_fixture.h"
#include "tests/orvfile/bmp_files.h"
#include "tests/support/temp_tree.h"
#include "tools/slide_show_records.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
// The show's centre on the desktop.
constexpr int32_t kX = kPageX + 150, kY = kPageY + 140;

// With no message waiting, the queue runs on the player's 100 ms timer.
uint32_t FirstTick(uint32_t due) { return (due + 99) / 100 * 100; }

// Red, green and blue channels each between the two pictures' values: a
// cross-fade caught in its middle.
bool Between(uint32_t pixel, uint32_t from, uint32_t to) {
  for (int shift : {16, 8, 0}) {
    const int a = int((from >> shift) & 0xFF), b = int((to >> shift) & 0xFF), v = int((pixel >> shift) & 0xFF);
    const int low = std::min(a, b), high = std::max(a, b);
    if (low == high ? std::abs(v - low) > 8 : (v <= low + 16 || v >= high - 16)) return false;
  }
  return true;
}

// Red, green and blue slides, the second and third cross-faded in.
Show ThreeSlides() {
  Show show;
  const uint32_t pictures[] = {show.Picture(Solid(100, 80, kRed)), show.Picture(Solid(100, 80, kGreen)),
                               show.Picture(Solid(100, 80, kBlue))};
  w::SlideShowRecord r;
  r.hotSpot.graphical = At(100, 100, 200, 180);
  const w::EffectRecord fade = w::Effect(w::kFadeType, w::FadeRecord{400, 8, -1});
  r.slides = {{1000, {4, 1, 11}, "", {}}, {1000, {4, 1, 12}, "Fade", fade}, {1000, {4, 1, 13}, "Fade", fade}};
  w::Folder& folder = w::AddSlideShow(show.Page(), 10, r);
  for (int i = 0; i < 3; ++i) w::AddInternalResourceObject(folder, 11 + i, pictures[i], show.TypeOf(pictures[i]));
  return show;
}

// The page starts at 0; each slide's tick is posted when it comes in.
const uint32_t kSecond = FirstTick(DueTime(0, 1000));
const uint32_t kThird = FirstTick(DueTime(kSecond, 1000));

TEST(SlideShowE2E, ThreePicturesChangeAtTheirTimesThroughACrossFade) {
  ASSERT_EQ(kSecond, 1000u);
  ASSERT_EQ(kThird, 2000u);
  const std::vector<uint32_t> times = {500, kSecond + 200, kSecond + 700, kThird + 200, kThird + 700, kThird + 1500};
  Played p = Play("slide-show", ThreeSlides().Container(), times);
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;

  auto at = [&](uint32_t t) {
    auto snap = p.Snap(SnapName(t));
    EXPECT_TRUE(snap->Ok()) << t;
    return snap->Ok() ? snap->At(kX, kY) : 0xDEADBEEF;
  };
  EXPECT_EQ(at(500), kRed);
  const uint32_t fading = at(kSecond + 200);
  EXPECT_TRUE(Between(fading, kRed, kGreen)) << std::hex << fading;
  EXPECT_EQ(at(kSecond + 700), kGreen);
  const uint32_t fadingAgain = at(kThird + 200);
  EXPECT_TRUE(Between(fadingAgain, kGreen, kBlue)) << std::hex << fadingAgain;
  EXPECT_EQ(at(kThird + 700), kBlue);
  // No pass is left: the show stays on its last slide.
  EXPECT_EQ(at(kThird + 1500), kBlue);
  // Only the show's rectangle changes.
  auto last = p.Snap(SnapName(kThird + 1500));
  ASSERT_TRUE(last->Ok());
  Box blue = Find(*last, kBlue);
  EXPECT_EQ(blue.left, kPageX + 100);
  EXPECT_EQ(blue.top, kPageY + 100);
  EXPECT_EQ(blue.right, kPageX + 200);
  EXPECT_EQ(blue.bottom, kPageY + 180);
}

// At 8 bits raster slides are drawn at 24 bits and reduced, in both slots
// an effect runs between.
TEST(SlideShowE2E, RasterSlidesChangeAtEightBits) {
  const std::vector<uint32_t> times = {500, kSecond + 700, kThird + 700};
  Played p = Play("slide-show-8", ThreeSlides().Container(), times, {{"ORV_DESKTOP", "800x600x8"}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  const uint32_t want[] = {kRed, kGreen, kBlue};
  for (size_t i = 0; i < times.size(); ++i) {
    auto snap = p.Snap(SnapName(times[i]));
    ASSERT_TRUE(snap->Ok()) << times[i];
    EXPECT_EQ(snap->At(kX, kY), want[i]) << "at " << times[i] << " ms";
  }
}

TEST(SlideShowE2E, AFoldersPicturesFollowOneAnother) {
  TempTree pictures;
  ASSERT_TRUE(orv_test::Convert("-size 100x80 xc:'#FF0000' 'BMP3:" + pictures.Path("a.bmp") + "'"));
  pictures.File("b.txt", "not a picture");
  pictures.File("c.wmf", slides_test::FilledMetafile(kGreen));
  ASSERT_TRUE(orv_test::Convert("-size 100x80 xc:'#0000FF' 'BMP3:" + pictures.Path("d.bmp") + "'"));

  Show show;
  w::SlideShowRecord r;
  r.hotSpot.graphical = At(100, 100, 200, 180);
  r.flags = w::kSlideShowStartsItself | w::kSlideShowFolderMode;
  r.slides = {{600, {4, 0, 21}, "", {}}};
  w::Folder& folder = w::AddSlideShow(show.Page(), 20, r);
  w::AddExternalResourceObject(folder, 21, pictures.Windows("*.*"), w::kPathAsIs, 1);

  const uint32_t second = FirstTick(DueTime(0, 600));
  const uint32_t third = FirstTick(DueTime(second, 600));
  const std::vector<uint32_t> times = {300, second + 300, third + 300, third + 1000};
  Played p = Play("slide-show-folder", show.Container(), times);
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  const uint32_t want[] = {kRed, kGreen, kBlue, kBlue};
  for (size_t i = 0; i < times.size(); ++i) {
    auto snap = p.Snap(SnapName(times[i]));
    ASSERT_TRUE(snap->Ok()) << times[i];
    EXPECT_EQ(snap->At(kX, kY), want[i]) << "at " << times[i] << " ms";
  }
}

}  // namespace
}  // namespace objects_e2e
