// Objects shown and hidden with each transition effect in the real player:
// sampled through the effect, the object's rectangle changes from the page
// to the picture (and back) in the steps the effect's rule gives, and
// nothing around it changes.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "tests/objects/e2e_fixture.h"

namespace objects_e2e {
namespace {

// Both colours of the 6 x 6 x 6 cube, so that 8 bits show them exactly.
constexpr uint32_t kBack = 0x333399;
constexpr uint32_t kPicture = 0xCC3333;

// The object: 128 x 96 at (160, 120) on the page; its grid cells and
// slats divide it exactly.
constexpr int32_t kLeft = 160, kTop = 120, kWidth = 128, kHeight = 96;
constexpr int64_t kArea = int64_t(kWidth) * kHeight;
constexpr int32_t kDuration = 400;
// The object shows by its show delay at the queue's tick of 1000 ms, and
// hides after its hide delay from the end of the show.
constexpr uint32_t kShowAt = 1000;
constexpr int32_t kHideDelay = 300;
constexpr uint32_t kFirstSnap = 950, kLastSnap = 2300, kSnapEvery = 10;

// How many pixels of the object show the new image after a step, by the
// effect's rule; empty for the effects whose edges are curves or knobs.
using StepCount = std::function<int64_t(int64_t step)>;

struct EffectCase {
  const char* label;
  const char* name;
  w::EffectRecord record;
  int32_t total;     // the effect's steps over the object
  StepCount count;   // empty: only monotone, with steps between
  bool runByView;    // synchronous on an object: the view runs it over the object
  // Run backwards, it hides through its mask the pixels it would show: the
  // page's pixels follow the rule, not the picture's.
  bool hidesThroughMask = false;
};

int64_t PixelLines(int64_t n) {
  // Even passes draw every fourth column, odd passes every fourth row.
  const int64_t columns = (n + 1) / 2 * kWidth / 4, rows = n / 2 * kHeight / 4;
  return columns * kHeight + rows * kWidth - columns * rows;
}

void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.label; }

std::vector<EffectCase> Cases() {
  const int64_t block = (kWidth / 8) * (kHeight / 6);
  return {
      {"Fade", "Fade", w::Effect(w::kFadeType, w::FadeRecord{kDuration, 8, -1}), 8, nullptr, false},
      {"PixelCells", "Pixel", w::Effect(w::kPixelType, w::PixelRecord{kDuration, 0}), 256,
       [](int64_t n) { return n * (kWidth / 16) * (kHeight / 16); }, false, true},
      {"PixelLines", "Pixel", w::Effect(w::kPixelType, w::PixelRecord{kDuration, 1}), 8, PixelLines, true, true},
      {"Blind", "Blind", w::Effect(w::kBlindType, w::BlindRecord{4, 0, kDuration, 1, 1}), kWidth / 4,
       [](int64_t s) { return 4 * s * kHeight; }, true},
      {"Jigsaw", "Jigsaw", w::Effect(w::kBlockType, w::BlockRecord{8, 6, kDuration, 10}), 48, nullptr, true},
      {"Wipe", "Scroll", w::Effect(w::kScrollType, w::ScrollRecord{1, 0, kDuration, 1}), kWidth,
       [](int64_t s) { return s * kHeight; }, false},
      {"Block", "Block", w::Effect(w::kBlockType, w::BlockRecord{8, 6, kDuration, 10}), 48,
       [block](int64_t n) { return n * block; }, true},
      {"Slide", "Slide", w::Effect(w::kSlideType, w::SlideRecord{1, 0, kDuration}), kWidth,
       [](int64_t s) { return s * kHeight; }, false},
      {"Zoom", "Zoom", w::Effect(w::kZoomType, w::ZoomRecord{kDuration, 5}), 5 * kWidth,
       [](int64_t s) { return (kWidth * s / (5 * kWidth)) * (kHeight * s / (5 * kWidth)); }, true},
      {"Shape", "Shape", w::Effect(w::kShapeType, w::ShapeRecord{0, 256, 5, 1, 1, 0, kDuration}), 5 * kWidth,
       nullptr, true},
  };
}

// The desktop rectangle of the object.
constexpr int32_t kX0 = kPageX + kLeft, kY0 = kPageY + kTop, kX1 = kX0 + kWidth, kY1 = kY0 + kHeight;
bool InObject(int x, int y) { return x >= kX0 && x < kX1 && y >= kY0 && y < kY1; }

// The page under the object, the object shown and hidden with the effect,
// and beside it another picture that no effect touches.
void AddObjects(Show& show, const EffectCase& c, uint8_t fullScreen) {
  PictureFrame(show, show.Page(), 10, At(0, 0, 640, 480), show.Picture(Solid(640, 480, kBack)));
  PictureFrame(show, show.Page(), 30, At(300, 100, 400, 250), show.Picture(Solid(100, 150, 0x33CC33)));
  w::GraphicalRecord g = At(kLeft, kTop, kLeft + kWidth, kTop + kHeight);
  g.visibleAtStart = 0;
  g.showDelay = int32_t(kShowAt);
  g.hideDelay = kHideDelay;
  g.fullScreenEffect = fullScreen;
  g.showEffect = g.hideEffect = c.name;
  g.showRecord = g.hideRecord = c.record;
  PictureFrame(show, show.Page(), 20, g, show.Picture(Solid(kWidth, kHeight, kPicture)));
}

std::vector<uint32_t> SnapTimes() {
  std::vector<uint32_t> times;
  for (uint32_t t = kFirstSnap; t <= kLastSnap; t += kSnapEvery) times.push_back(t);
  return times;
}

// One snapshot: the object's pixels of the picture and of the page, and
// the colours of the rest.
struct Sample {
  uint32_t time = 0;
  int64_t picture = 0, back = 0, other = 0;
  std::set<uint32_t> colours;  // inside the object
};

Sample Measure(const orv::test::PngSnapshot& snap, const orv::test::PngSnapshot& before, uint32_t time,
               int64_t& changedOutside) {
  Sample s;
  s.time = time;
  for (int y = 0; y < snap.Height(); ++y)
    for (int x = 0; x < snap.Width(); ++x) {
      const uint32_t p = snap.At(x, y);
      if (!InObject(x, y)) {
        changedOutside += p != before.At(x, y);
        continue;
      }
      s.colours.insert(p);
      if (p == kPicture)
        ++s.picture;
      else if (p == kBack)
        ++s.back;
      else
        ++s.other;
    }
  return s;
}

// The samples of one run, with nothing outside the object changed.
std::vector<Sample> PlayAndMeasure(const std::string& name, const w::Container& c,
                                   std::map<std::string, std::string> env = {}) {
  const std::vector<uint32_t> times = SnapTimes();
  Played p = Play(name, c, times, env);
  EXPECT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  std::vector<Sample> out;
  auto before = p.Snap(SnapName(times.front()));
  if (!before->Ok()) {
    ADD_FAILURE() << "no snapshot";
    return out;
  }
  for (uint32_t t : times) {
    auto snap = p.Snap(SnapName(t));
    if (!snap->Ok()) {
      ADD_FAILURE() << "no snapshot at " << t;
      return out;
    }
    int64_t changed = 0;
    out.push_back(Measure(*snap, *before, t, changed));
    EXPECT_EQ(changed, 0) << "pixels outside the object changed at " << t << " ms";
  }
  return out;
}

// The counts the rule allows after any step.
std::set<int64_t> Allowed(const EffectCase& c) {
  std::set<int64_t> out;
  for (int64_t s = 0; s <= c.total; ++s) out.insert(std::min(c.count(s), kArea));
  return out;
}

// One phase of the run (the show, or the hide): from all of `from` to all
// of `to` over about the effect's duration, monotone, through several
// steps, each an allowed count of the colour counted.
struct Phase {
  const char* what;
  bool counted_is_picture;  // else the page's pixels are counted
  bool showing;
};

void CheckPhase(const EffectCase& c, const std::vector<Sample>& samples, size_t begin, size_t end,
                const Phase& phase) {
  SCOPED_TRACE(phase.what);
  const std::set<int64_t> allowed = c.count ? Allowed(c) : std::set<int64_t>{};
  int64_t last = -1;
  std::set<int64_t> between;
  for (size_t i = begin; i < end; ++i) {
    const Sample& s = samples[i];
    const int64_t counted = phase.counted_is_picture ? s.picture : s.back;
    // The picture's pixels while showing, the page's while hiding: both grow.
    const int64_t grows = phase.showing ? s.picture : s.back;
    EXPECT_EQ(s.other, 0) << "at " << s.time << " ms: a colour of neither image";
    EXPECT_GE(grows, last) << "at " << s.time << " ms";
    last = grows;
    if (c.count) {
      EXPECT_TRUE(allowed.count(counted)) << counted << " pixels at " << s.time << " ms";
    }
    if (grows > 0 && grows < kArea) between.insert(grows);
  }
  EXPECT_GE(between.size(), 3u) << "too few steps between the images";
}

// A cross-fade: the whole object one colour at each step, a blend of the
// picture over the page at one of the fade's levels, each nearer the new
// image than the last.
void CheckFade(const EffectCase& c, const std::vector<Sample>& samples, size_t begin, size_t end, bool showing) {
  SCOPED_TRACE(showing ? "show" : "hide");
  std::set<uint32_t> blends;
  for (int64_t b = 0; b <= c.total; ++b) blends.insert(Blend(kPicture, kBack, uint32_t(std::min<int64_t>(b * 256 / c.total, 255))));
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
    return true;
  };
  int last = showing ? -1 : 256;
  std::set<uint32_t> between;
  for (size_t i = begin; i < end; ++i) {
    const Sample& s = samples[i];
    ASSERT_EQ(s.colours.size(), 1u) << "at " << s.time << " ms";
    const uint32_t colour = *s.colours.begin();
    EXPECT_TRUE(std::any_of(blends.begin(), blends.end(), [&](uint32_t b) { return near(b, colour); }))
        << std::hex << colour << " at " << std::dec << s.time << " ms";
    const int red = int(colour >> 16);
    if (showing) {
      EXPECT_GE(red, last) << "at " << s.time << " ms";
    } else {
      EXPECT_LE(red, last) << "at " << s.time << " ms";
    }
    last = red;
    if (colour != kPicture && colour != kBack) between.insert(colour);
  }
  EXPECT_GE(between.size(), 3u) << "too few steps between the images";
}

class ObjectEffectsE2E : public ::testing::TestWithParam<EffectCase> {};

void CheckShowAndHide(const EffectCase& c, const std::vector<Sample>& samples, bool byView) {
  ASSERT_FALSE(samples.empty());
  const size_t n = samples.size();
  auto allOld = [&](size_t i) { return samples[i].back == kArea; };
  auto allNew = [&](size_t i) { return samples[i].picture == kArea; };
  // Before the show: the page.
  size_t i = 0;
  while (i < n && samples[i].time < kShowAt) {
    EXPECT_TRUE(allOld(i)) << "at " << samples[i].time << " ms";
    ++i;
  }
  size_t showStart = i;
  while (showStart < n && allOld(showStart)) ++showStart;
  size_t shown = showStart;
  while (shown < n && !allNew(shown)) ++shown;
  ASSERT_LT(shown, n) << "the object never shows whole";
  size_t hideStart = shown;
  while (hideStart < n && allNew(hideStart)) ++hideStart;
  size_t hidden = hideStart;
  while (hidden < n && !allOld(hidden)) ++hidden;
  ASSERT_LT(hidden, n) << "the object never hides";
  for (size_t k = hidden; k < n; ++k) EXPECT_TRUE(allOld(k)) << "at " << samples[k].time << " ms";

  // Each runs about the effect's duration: it starts when asked and ends
  // near its end, not at once and not much later.
  // (A first step may draw nothing: the page stays whole a step longer.)
  const uint32_t showEnded = samples[shown].time;
  EXPECT_GE(showEnded - kShowAt, uint32_t(kDuration) * 3 / 4);
  EXPECT_LE(showEnded - kShowAt, uint32_t(kDuration) + 120);
  const uint32_t hideBegan = samples[hideStart - 1].time, hideEnded = samples[hidden].time;
  EXPECT_GE(hideBegan, showEnded + kHideDelay - 120);
  EXPECT_GE(hideEnded - hideBegan, uint32_t(kDuration) * 3 / 4);
  EXPECT_LE(hideEnded - hideBegan, uint32_t(kDuration) + 120);

  if (std::string(c.label) == "Fade") {
    CheckFade(c, samples, showStart - 1, shown + 1, true);
    CheckFade(c, samples, hideStart - 1, hidden + 1, false);
    return;
  }
  // Shown, the picture's pixels follow the rule; hidden on the object's own
  // surface the effect runs backwards (the picture's pixels again), hidden
  // by the view the page comes in as the new image (the page's pixels), as
  // it does through the mask of a pixel dissolve run backwards.
  CheckPhase(c, samples, showStart - 1, shown + 1, Phase{"show", true, true});
  CheckPhase(c, samples, hideStart - 1, hidden + 1, Phase{"hide", !byView && !c.hidesThroughMask, false});
}

TEST_P(ObjectEffectsE2E, ShowsAndHidesOnTheObjectsOwnSurface) {
  const EffectCase& c = GetParam();
  Show show;
  AddObjects(show, c, 0);
  CheckShowAndHide(c, PlayAndMeasure(std::string("own-") + c.label, show.Container()), false);
}

TEST_P(ObjectEffectsE2E, ShowsAndHidesAsTheViewRunsIt) {
  const EffectCase& c = GetParam();
  Show show;
  AddObjects(show, c, 1);
  CheckShowAndHide(c, PlayAndMeasure(std::string("view-") + c.label, show.Container()), c.runByView);
}

INSTANTIATE_TEST_SUITE_P(Effects, ObjectEffectsE2E, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.label); });

// ---- an effect asked to change course, and a page leaving during one

// A page event that aims a verb at the object (frame 20) at `delay` ms.
void AimAtObject(Show& show, int32_t delay, uint32_t verb) {
  w::Folder& event = w::AddEvent(*show.PageEvents().events, {delay});
  w::ActionCommon a;
  a.target = w::Code8{1, 1, 20};
  a.code = verb;
  a.view = w::Code8{0, 3, 1};
  a.page = w::Code8{0, 4, 1};
  w::AddAction(event, w::kPlainActionType, a, true);
}

constexpr uint32_t kShowObject = 12, kHideObject = 13;

// The object shown and hidden with blocks on its own surface; the page's
// events (one auto-start trigger each) ask more of it.
void AddBlockObject(Show& show, int32_t showDelay, int32_t hideDelay, uint8_t fullScreen = 0) {
  PictureFrame(show, show.Page(), 10, At(0, 0, 640, 480), show.Picture(Solid(640, 480, kBack)));
  w::GraphicalRecord g = At(kLeft, kTop, kLeft + kWidth, kTop + kHeight);
  // Without a show delay it shows at the start, through its effect.
  g.visibleAtStart = showDelay < 0 ? 1 : 0;
  g.showDelay = showDelay;
  g.hideDelay = hideDelay;
  g.fullScreenEffect = fullScreen;
  g.showEffect = g.hideEffect = "Block";
  g.showRecord = g.hideRecord = w::Effect(w::kBlockType, w::BlockRecord{8, 6, kDuration, 10});
  PictureFrame(show, show.Page(), 20, g, show.Picture(Solid(kWidth, kHeight, kPicture)));
}

int64_t PictureAt(const std::vector<Sample>& samples, uint32_t time) {
  for (const Sample& s : samples)
    if (s.time == time) return s.picture;
  ADD_FAILURE() << "no sample at " << time;
  return -1;
}

// Asked to hide while its show runs, the object finishes its show and stays.
TEST(ObjectEffectsCourseE2E, AHideAskedForDuringTheShowLeavesTheShowToEnd) {
  Show show(0x808080, 640, 480, 640, 480, {}, -1, 0, {0});
  w::AddAutoStartTrigger(*show.PageEvents().map);
  AddBlockObject(show, int32_t(kShowAt), -1);
  AimAtObject(show, 1200, kHideObject);
  const std::vector<Sample> samples = PlayAndMeasure("hide-during-show", show.Container());
  ASSERT_FALSE(samples.empty());
  int64_t last = 0;
  for (const Sample& s : samples) {
    EXPECT_EQ(s.other, 0) << "at " << s.time << " ms";
    EXPECT_GE(s.picture, last) << "at " << s.time << " ms";
    last = s.picture;
  }
  EXPECT_GT(PictureAt(samples, 1200), 0);
  EXPECT_LT(PictureAt(samples, 1200), kArea);
  EXPECT_EQ(samples.back().picture, kArea);
}

// Asked to show while its hide runs, the object finishes hiding; asked again
// once hidden, it shows through its effect again.
TEST(ObjectEffectsCourseE2E, AShowAskedForDuringTheHideLeavesTheHideToEnd) {
  Show show(0x808080, 640, 480, 640, 480, {}, -1, 0, {0, 1});
  w::AddAutoStartTrigger(*show.PageEvents().map);
  w::AddAutoStartTrigger(*show.PageEvents().map);
  AddBlockObject(show, -1, 700);  // shown by 400, hidden from about 1100
  AimAtObject(show, 1300, kShowObject);
  AimAtObject(show, 1800, kShowObject);
  const std::vector<Sample> samples = PlayAndMeasure("show-during-hide", show.Container());
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(samples.front().picture, kArea);
  int64_t last = kArea;
  bool hidden = false;
  for (const Sample& s : samples) {
    EXPECT_EQ(s.other, 0) << "at " << s.time << " ms";
    if (s.time < 1800) {
      EXPECT_LE(s.picture, last) << "at " << s.time << " ms";
      hidden = hidden || s.picture == 0;
    } else if (s.time > 1800) {
      EXPECT_GE(s.picture, last) << "at " << s.time << " ms";
    }
    last = s.picture;
  }
  EXPECT_TRUE(hidden);
  EXPECT_GT(PictureAt(samples, 1300), 0);
  EXPECT_LT(PictureAt(samples, 1300), kArea);
  EXPECT_LT(PictureAt(samples, 2000), kArea);  // showing again, step by step
  EXPECT_GT(PictureAt(samples, 2000), 0);
  EXPECT_EQ(samples.back().picture, kArea);
}

// A page left while its object's effect runs: the next page shows whole,
// nothing of the object or its effect stays on it. An effect the view runs
// to its end holds the page change back until then.
TEST(ObjectEffectsCourseE2E, APageLeftDuringAnObjectsEffectShowsTheNextPageWhole) {
  constexpr uint32_t kNext = 0x33CC33;
  for (uint8_t fullScreen : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(fullScreen ? "run by the view" : "on its own surface");
    Show show(0x808080, 640, 480, 640, 480, {}, 1200, 2);
    AddBlockObject(show, int32_t(kShowAt), -1, fullScreen);
    w::PageFolders second = show.AddPage(2);
    PictureFrame(show, *second.page, 40, At(0, 0, 640, 480), show.Picture(Solid(640, 480, kNext)));
    Played p = Play(std::string("page-left-") + (fullScreen ? "view" : "own"), show.Container(),
                    {1150, 1300, 1450, 1700});
    ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
    auto during = p.Snap(SnapName(1150));
    ASSERT_TRUE(during->Ok());
    const int32_t shown = Find(*during, kPicture).count;
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, kArea);
    for (uint32_t t : {1450u, 1700u}) {
      auto snap = p.Snap(SnapName(t));
      ASSERT_TRUE(snap->Ok());
      EXPECT_EQ(Find(*snap, kNext).count, 640 * 480) << "at " << t << " ms";
      EXPECT_EQ(Find(*snap, kPicture).count, 0) << "at " << t << " ms";
    }
    if (fullScreen) {
      // Still in the effect at 1300: the jump due at 1200 waits for its end.
      auto late = p.Snap(SnapName(1300));
      ASSERT_TRUE(late->Ok());
      EXPECT_GT(Find(*late, kPicture).count, shown);
      EXPECT_EQ(Find(*late, kNext).count, 0);
    }
  }
}

// ---- 8 bits

// The colours an 8-bit desktop can show with the cube realized: the cube
// and the system's static colours.
std::set<uint32_t> EightBitColours() {
  std::set<uint32_t> out;
  for (uint32_t c : Cube()) out.insert(c);
  for (uint32_t c : {0x000000u, 0x800000u, 0x008000u, 0x808000u, 0x000080u, 0x800080u, 0x008080u, 0xC0C0C0u,
                     0xC0DCC0u, 0xA6CAF0u, 0xFFFBF0u, 0xA0A0A4u, 0x808080u, 0xFF0000u, 0x00FF00u, 0xFFFF00u,
                     0x0000FFu, 0xFF00FFu, 0x00FFFFu, 0xFFFFFFu})
    out.insert(c);
  return out;
}

// On an 8-bit desktop an object's effect shows colours of the palette only,
// and still goes through its steps.
TEST(ObjectEffectsEightBitE2E, AnObjectsEffectShowsPaletteColoursOnly) {
  const std::set<uint32_t> palette = EightBitColours();
  const std::vector<EffectCase> all = Cases();
  for (const char* label : {"Fade", "PixelCells", "Block"}) {
    const EffectCase& c = *std::find_if(all.begin(), all.end(), [&](const EffectCase& e) { return e.label == std::string(label); });
    for (uint8_t fullScreen : {uint8_t(0), uint8_t(1)}) {
      if (fullScreen && !c.runByView) continue;
      SCOPED_TRACE(std::string(label) + (fullScreen ? " run by the view" : " on its own surface"));
      w::PublicationRecord pub;
      pub.colourDepth = 8;
      pub.palette = Cube();
      Show show(0x808080, 640, 480, 640, 480, pub);
      AddObjects(show, c, fullScreen);
      const std::vector<Sample> samples = PlayAndMeasure(std::string("eight-") + label + (fullScreen ? "-view" : "-own"),
                                                         show.Container(), {{"ORV_DESKTOP", "800x600x8"}});
      ASSERT_FALSE(samples.empty());
      std::set<uint32_t> outside;
      size_t between = 0;
      for (const Sample& s : samples) {
        for (uint32_t colour : s.colours) EXPECT_TRUE(palette.count(colour)) << std::hex << colour << std::dec << " at " << s.time << " ms";
        between += s.picture != kArea && s.back != kArea;
      }
      EXPECT_GE(between, 3u);
      EXPECT_EQ(samples.front().back, kArea);
      EXPECT_EQ(samples.back().back, kArea);
    }
  }
}

}  // namespace
}  // namespace objects_e2e
