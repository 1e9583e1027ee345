// Page transitions as a whole show plays them: random patterns repeat run
// for run, a page change waits for a running transition, and an 8-bit
// desktop shows only its palette's colours.
#include <set>

#include "tests/fx_e2e/fx_e2e_fixture.h"
#include "tests/support/files.h"

namespace fx_e2e {
namespace {

// ---- the same run twice --------------------------------------------------------

TEST(FxRunsE2E, RandomPatternsGiveTheSameSnapshotsRunForRun) {
  struct Random {
    const char* label;
    Transition in;
    int32_t duration;
  };
  const std::vector<Random> randoms{
      {"pixel", Effect("Pixel", w::kPixelType, w::PixelRecord{1000, 0}), 1000},
      {"block", Effect("Block", w::kBlockType, w::BlockRecord{12, 9, 1000, 10}), 1000},
      {"jigsaw", Effect("Jigsaw", w::kBlockType, w::BlockRecord{6, 4, 1000, 10}), 1000},
  };
  for (const Random& r : randoms) {
    SCOPED_TRACE(r.label);
    ShowPlan plan;
    plan.in = r.in;
    const std::vector<int32_t> offsets{r.duration / 4, r.duration / 2, 3 * r.duration / 4};
    Played first = PlayAtOffsets(std::string("again-") + r.label + "-1", plan, offsets);
    Played second = PlayAtOffsets(std::string("again-") + r.label + "-2", plan, offsets);
    ASSERT_GT(first.start, 0);
    EXPECT_EQ(second.start, first.start);
    for (int32_t o : offsets) {
      auto snap = first.Snap(OffsetName(o));
      ASSERT_TRUE(snap->Ok()) << o;
      // Midway, so that the pattern shows.
      const int blue = CountIn(*snap, kBlue);
      EXPECT_GT(blue, 0) << o;
      EXPECT_LT(blue, kW * kH) << o;
      const std::string a = orv::test::ReadFile(first.dir / (OffsetName(o) + ".png"));
      const std::string b = orv::test::ReadFile(second.dir / (OffsetName(o) + ".png"));
      EXPECT_FALSE(a.empty()) << o;
      EXPECT_TRUE(a == b) << "at " << o << " ms the two runs differ";
    }
  }
}

// ---- a page change while a transition runs -------------------------------------

// Page 2 goes on to page 3 (green) after 200 ms with an out-transition that
// brings in its window colour: black.
ShowPlan LeavingWith(const Transition& out) {
  ShowPlan plan;
  plan.nextDelay = 200;
  plan.out = out;
  plan.secondWindow = 0x000000;
  return plan;
}

TEST(FxRunsE2E, APageChangeWaitsForATimedTransitionThenShowsItsPage) {
  const int32_t duration = 1000;
  ShowPlan plan = LeavingWith(Effect("Slide", w::kSlideType, w::SlideRecord{-1, 0, duration}));
  Played p = PlayAtOffsets("defer-timed", plan, {300, 600, duration + 300}, {}, " transition out ");
  ASSERT_GT(p.start, 0);
  EXPECT_TRUE(p.run.Has("transition out timed")) << p.run.Joined();
  const long deferred = p.run.TimeOf("pagedefer");
  const long shown = p.run.TimeOf(" page 0,3,1 0,4,3");
  ASSERT_GE(deferred, p.start) << p.run.Joined();
  // The change comes back every few ticks until the slide is over, then
  // shows its page at the first try after.
  EXPECT_GE(shown, p.start + duration) << p.run.Joined();
  EXPECT_LE(shown, p.start + duration + 200) << p.run.Joined();
  for (int32_t o : {300, 600}) {
    auto snap = p.Snap(OffsetName(o));
    ASSERT_TRUE(snap->Ok()) << o;
    const int blue = CountIn(*snap, kBlue), black = CountIn(*snap, 0x000000);
    EXPECT_GT(blue, 0) << o << " ms: page 2 still leaving";
    EXPECT_GT(black, 0) << o << " ms: its window colour coming in";
    EXPECT_EQ(blue + black, kW * kH) << o << " ms: nothing of page 3 yet";
  }
  auto after = p.Snap(OffsetName(duration + 300));
  ASSERT_TRUE(after->Ok());
  EXPECT_EQ(CountIn(*after, kGreen), kW * kH) << "the requested page";
}

TEST(FxRunsE2E, APageChangeAfterASynchronousTransitionIsNotDeferred) {
  const int32_t duration = 600;
  ShowPlan plan = LeavingWith(Effect("Block", w::kBlockType, w::BlockRecord{4, 3, duration, 6}));
  Played p = PlayAtOffsets("defer-sync", plan, {duration + 200}, {}, " transition out ");
  ASSERT_GT(p.start, 0);
  EXPECT_TRUE(p.run.Has("transition out sync")) << p.run.Joined();
  // The out-transition runs to its end inside the change, which goes on.
  EXPECT_FALSE(p.run.Has("pagedefer")) << p.run.Joined();
  const long done = p.run.TimeOf("transition out done");
  EXPECT_GE(done, p.start + duration);
  EXPECT_EQ(p.run.TimeOf(" page 0,3,1 0,4,3"), done) << p.run.Joined();
  auto after = p.Snap(OffsetName(duration + 200));
  ASSERT_TRUE(after->Ok());
  EXPECT_EQ(CountIn(*after, kGreen), kW * kH);
}

// ---- Esc during a synchronous transition ---------------------------------------

TEST(FxRunsE2E, EscapeLeavesASynchronousTransitionForTheExitPage) {
  const int32_t duration = 2000;
  ShowPlan plan;
  plan.in = Effect("Block", w::kBlockType, w::BlockRecord{4, 3, duration, 6});
  plan.exitToThird = true;
  Played p = PlayAtOffsets("escape-sync", plan, {400, 800}, {}, " transition in ", {{500, "key ESCAPE"}});
  ASSERT_GT(p.start, 0);
  // The loop ends on the waiting Esc, which the show then takes to its exit
  // page at once rather than at the effect's end.
  const long left = p.run.TimeOf("transition in done"), exit = p.run.TimeOf(" page 0,3,1 0,4,3");
  EXPECT_GE(left, p.start + 500) << p.run.Joined();
  EXPECT_LE(left, p.start + 510) << p.run.Joined();
  EXPECT_GE(exit, left) << p.run.Joined();
  EXPECT_LT(exit, p.start + 800) << p.run.Joined();
  auto before = p.Snap(OffsetName(400));
  ASSERT_TRUE(before->Ok());
  EXPECT_EQ(CountIn(*before, kBlue), 2 * (kW / 4) * (kH / 3)) << "two blocks of twelve by then";
  auto after = p.Snap(OffsetName(800));
  ASSERT_TRUE(after->Ok());
  EXPECT_EQ(CountIn(*after, kGreen), kW * kH) << "the exit page";
  EXPECT_TRUE(p.run.Has(" exit 0")) << p.run.Joined();
}

// ---- 8 bits --------------------------------------------------------------------

// A whole palette of 256: a 6 x 6 x 6 cube and 40 greys between its steps,
// so that the desktop's colours are these and no others.
std::vector<uint32_t> Palette() {
  std::vector<uint32_t> p;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
  for (uint32_t k = 0; p.size() < 256; ++k) {
    const uint32_t v = 6 + k * 6;
    p.push_back(v << 16 | v << 8 | v);
  }
  return p;
}

TEST(FxRunsE2E, EffectsOnAnEightBitDesktopShowOnlyThePalettesColours) {
  const std::vector<uint32_t> palette = Palette();
  const std::set<uint32_t> allowed(palette.begin(), palette.end());
  struct Pair {
    const char* label;
    uint32_t first, second;
  };
  // Red and blue lie in the palette; the other two do not.
  const std::vector<Pair> pairs{{"red-blue", kRed, kBlue}, {"off-palette", 0x8040C0, 0x30A050}};
  struct Run {
    const char* label;
    Transition in;
    int32_t duration;
  };
  const std::vector<Run> runs{
      {"cross-fade", Effect("Fade", w::kFadeType, w::FadeRecord{900, 12, -1}), 900},
      {"fade-through", Effect("Fade", w::kFadeType, w::FadeRecord{900, 12, int32_t(Swap(0x4080C0))}), 900},
      {"pixel", Effect("Pixel", w::kPixelType, w::PixelRecord{900, 0}), 900},
      {"block", Effect("Block", w::kBlockType, w::BlockRecord{6, 4, 900, 10}), 900},
      {"zoom", Effect("Zoom", w::kZoomType, w::ZoomRecord{900, 5}), 900},
      {"slide", Effect("Slide", w::kSlideType, w::SlideRecord{1, 1, 900}), 900},
  };
  for (const Pair& pair : pairs)
    for (const Run& r : runs) {
      SCOPED_TRACE(std::string(pair.label) + " " + r.label);
      ShowPlan plan;
      plan.in = r.in;
      plan.colourDepth = 8;
      plan.palette = palette;
      plan.first = pair.first;
      plan.second = pair.second;
      const std::vector<int32_t> offsets{-1, r.duration / 3, 2 * r.duration / 3, r.duration + 100};
      Played p = PlayAtOffsets(std::string("eight-") + pair.label + "-" + r.label, plan, offsets,
                               {{"ORV_DESKTOP", "800x600x8"}});
      ASSERT_GT(p.start, 0);
      std::set<uint32_t> seen, midway;
      for (int32_t o : offsets) {
        auto snap = p.Snap(OffsetName(o));
        ASSERT_TRUE(snap->Ok()) << o;
        for (int32_t y = 0; y < snap->Height(); ++y)
          for (int32_t x = 0; x < snap->Width(); ++x) seen.insert(snap->At(x, y));
        if (o > 0 && o < r.duration)
          for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) midway.insert(snap->At(kPageX + x, kPageY + y));
      }
      for (uint32_t c : seen) EXPECT_TRUE(allowed.count(c)) << std::hex << c << " is not in the palette";
      // Midway the page shows colours of both pages, or a blend of them.
      EXPECT_GE(midway.size(), 2u);
    }
}

}  // namespace
}  // namespace fx_e2e
