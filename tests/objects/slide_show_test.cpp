// Slide shows playing: passes as the loop count gives them, shuffled order
// from the shared generator, the slide verbs at the show's edges, ticks
// that a manual change makes stale, effects that hold the next slide while
// they run, the shortest slide time, and the flags and depths the slides
// give the show.
#include <algorithm>
#include <set>

#include "tests/objects/slide_show_fixture.h"

namespace slides_test {
namespace {

const std::vector<Slide> kThree = {{300, ""}, {500, ""}, {700, ""}};

TEST_F(SlideShowTest, PassesFollowTheLoopCountAndTheShowStopsOnItsLastSlide) {
  struct Case {
    int16_t loops;
    std::vector<int32_t> shown;  // after each tick
    bool stillPlaying;
  } cases[] = {
      {0, {1, 2, 2}, false},
      {1, {1, 2, 0, 1, 2, 2}, false},
      {ORVSlideshow::kEndless, {1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops);
    TearDown();
    SetUp();
    ORVPlayerSlideshow* show = AddShow(1, kThree, c.loops);
    Enter();
    EXPECT_TRUE(show->IsPlaying());
    EXPECT_EQ(show->GetCurrentSlide(), 0);
    EXPECT_EQ(Run(show, c.shown.size()), c.shown);
    EXPECT_EQ(bool(show->IsPlaying()), c.stillPlaying);
    // Each slide stayed its own time: the tick after it was posted with it.
    const std::vector<Posted> ticks = Ticks(show);
    for (size_t i = 0; i < ticks.size() && i < c.shown.size(); ++i) {
      const int32_t slide = i == 0 ? 0 : c.shown[i - 1];
      EXPECT_EQ(ticks[i].delay, uint32_t(kThree[size_t(slide)].duration)) << "tick " << i;
    }
    EXPECT_EQ(app->Broadcasts(orv::action::kSyncStarted), 1u);
    EXPECT_EQ(app->Broadcasts(orv::action::kSyncStopped), c.stillPlaying ? 0u : 1u);
  }
}

TEST_F(SlideShowTest, AShowThatRanOutStopsAgainAtTheNextWrap) {
  ORVPlayerSlideshow* show = AddShow(1, kThree, 0);
  Enter();
  EXPECT_EQ(Run(show, 10), Slides({1, 2, 2}));
  EXPECT_TRUE(Send(show, orv::action::kPlay));
  EXPECT_EQ(show->GetCurrentSlide(), 0);
  EXPECT_EQ(Run(show, 10), Slides({1, 2, 2}));
  EXPECT_FALSE(show->IsPlaying());
  EXPECT_EQ(app->Broadcasts(orv::action::kSyncStarted), 2u);
  EXPECT_EQ(app->Broadcasts(orv::action::kSyncStopped), 2u);
}

// The order the shared generator gives five slides from its first state:
// each pass shows every slide once, and a new pass is shuffled afresh.
std::vector<int32_t> ReferenceOrder(size_t length) {
  orv::crt::srand(1);
  ORVRandomOrder order;
  order.SetCount(5);
  std::vector<int32_t> out = {order.Current()};
  while (out.size() < length) out.push_back(order.Next());
  return out;
}

TEST_F(SlideShowTest, ShuffledShowsFollowTheSharedGeneratorTheSameEveryRun) {
  const std::vector<Slide> five(5, Slide{200, ""});
  std::vector<std::vector<int32_t>> runs;
  for (int run = 0; run < 2; ++run) {
    TearDown();
    SetUp();
    ORVPlayerSlideshow* show = AddShow(1, five, 1, ORVSlideshow::kStartsItself | ORVSlideshow::kShuffled);
    Enter();
    std::vector<int32_t> shown = {show->GetCurrentSlide()};
    for (int32_t s : Run(show, 20)) shown.push_back(s);
    EXPECT_FALSE(show->IsPlaying());
    runs.push_back(shown);
  }
  EXPECT_EQ(runs[0], runs[1]);
  // Two passes, then the refused wrap leaves the last slide on screen.
  ASSERT_EQ(runs[0].size(), 11u);
  EXPECT_EQ(runs[0][10], runs[0][9]);
  for (size_t pass = 0; pass < 2; ++pass) {
    std::set<int32_t> seen(runs[0].begin() + long(pass * 5), runs[0].begin() + long(pass * 5 + 5));
    EXPECT_EQ(seen.size(), 5u) << "pass " << pass;
  }
  EXPECT_NE(runs[0], (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 4}));
  const std::vector<int32_t> reference = ReferenceOrder(10);
  EXPECT_EQ(std::vector<int32_t>(runs[0].begin(), runs[0].begin() + 10), reference);
}

TEST_F(SlideShowTest, SlideVerbsStayInsideTheShow) {
  ORVPlayerSlideshow* show = AddShow(1, kThree, 0, 0);
  Enter();
  EXPECT_FALSE(show->IsPlaying());
  // A number past the last slide shows nothing new.
  EXPECT_TRUE(Send(show, orv::action::kShowSlide, 5));
  EXPECT_EQ(show->GetCurrentSlide(), 0);
  EXPECT_TRUE(Send(show, orv::action::kLastSlide));
  EXPECT_EQ(show->GetCurrentSlide(), 2);
  EXPECT_TRUE(Send(show, orv::action::kFirstSlide));
  EXPECT_EQ(show->GetCurrentSlide(), 0);
  EXPECT_TRUE(Send(show, orv::action::kShowSlide, 1));
  EXPECT_EQ(show->GetCurrentSlide(), 1);
  EXPECT_TRUE(Ticks(show).empty()) << "a show not playing schedules nothing";
  // ... and plays from the first.
  EXPECT_TRUE(Send(show, orv::action::kPlayFromSlide, 5));
  EXPECT_TRUE(show->IsPlaying());
  EXPECT_EQ(show->GetCurrentSlide(), 0);
  ASSERT_EQ(Ticks(show).size(), 1u);
  EXPECT_EQ(Ticks(show)[0].delay, 300u);
  // Pause drops the tick queued; Resume gives the slide its time again.
  EXPECT_TRUE(Send(show, orv::action::kPause));
  EXPECT_FALSE(show->IsPlaying());
  EXPECT_EQ(Run(show, 1), Slides({0}));
  EXPECT_TRUE(Send(show, orv::action::kResume));
  EXPECT_EQ(Run(show, 1), Slides({1}));
  EXPECT_EQ(app->Broadcasts(orv::action::kSyncStopped), 0u) << "a pause is no stop";
}

TEST_F(SlideShowTest, StepsBackFromTheFirstSlideOnlyWhileAPassRemains) {
  for (int16_t loops : {0, 1}) {
    SCOPED_TRACE(loops);
    TearDown();
    SetUp();
    ORVPlayerSlideshow* show = AddShow(1, kThree, loops, 0);
    Enter();
    EXPECT_TRUE(Send(show, orv::action::kPreviousSlide));
    // The refused wrap counts all the same.
    EXPECT_EQ(show->GetLoopCounter(), 1);
    EXPECT_EQ(show->GetCurrentSlide(), loops == 0 ? 0 : 2);
    EXPECT_TRUE(Send(show, orv::action::kPreviousSlide));
    EXPECT_EQ(show->GetCurrentSlide(), loops == 0 ? 0 : 1);
  }
}

TEST_F(SlideShowTest, NextSlideWhilePlayingGivesTheNewSlideItsWholeTime) {
  // The tick queued for the first slide falls due before the new slide's
  // time is up, or after it.
  for (int32_t second : {1000, 200}) {
    SCOPED_TRACE(second);
    TearDown();
    SetUp();
    ORVPlayerSlideshow* show = AddShow(1, {{600, ""}, {second, ""}, {300, ""}}, 0);
    Enter();
    app->RunQueueAt(timeGetTime() + 250);
    const uint32_t pressed = timeGetTime();
    EXPECT_TRUE(Send(show, orv::action::kNextSlide));
    EXPECT_EQ(show->GetCurrentSlide(), 1);
    const std::vector<Posted> ticks = Ticks(show);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[1].delay, uint32_t(second));
    EXPECT_EQ(ticks[1].at, pressed);
    // The two ticks in the order they fall due: only the new one moves on.
    const bool oldFirst = EventDueTime(ticks[0].at, ticks[0].delay) < EventDueTime(pressed, uint32_t(second));
    app->RunQueueWhenDue(ticks[oldFirst ? 0 : 1]);
    EXPECT_EQ(show->GetCurrentSlide(), oldFirst ? 1 : 2);
    app->RunQueueWhenDue(ticks[oldFirst ? 1 : 0]);
    EXPECT_EQ(show->GetCurrentSlide(), 2);
    EXPECT_EQ(Ticks(show).size(), 3u) << "one tick for the third slide, none more";
    EXPECT_GE(timeGetTime(), EventDueTime(pressed, uint32_t(second)));
  }
}

TEST_F(SlideShowTest, APauseOrStopLeavesNoSecondChainOfTicks) {
  for (uint32_t halt : {orv::action::kPause, orv::action::kStop}) {
    SCOPED_TRACE(halt);
    TearDown();
    SetUp();
    ORVPlayerSlideshow* show = AddShow(1, {{400, ""}, {400, ""}, {400, ""}}, ORVSlideshow::kEndless);
    Enter();
    app->RunQueueAt(timeGetTime() + 100);
    EXPECT_TRUE(Send(show, halt));
    EXPECT_FALSE(show->IsPlaying());
    // Going on before the queued tick falls due.
    EXPECT_TRUE(Send(show, halt == orv::action::kPause ? orv::action::kResume : orv::action::kPlay));
    EXPECT_TRUE(show->IsPlaying());
    // The queued tick passes; the show then moves once a slide time.
    EXPECT_EQ(Run(show, 5), Slides({0, 1, 2, 0, 1}));
    EXPECT_EQ(Ticks(show).size(), 6u);
  }
}

TEST_F(SlideShowTest, TimesOfZeroOrLessStillLeaveTheTickTheyRunIn) {
  ORVPlayerSlideshow* show = AddShow(1, {{0, ""}, {-5, ""}, {INT32_MIN, ""}}, ORVSlideshow::kEndless);
  Enter();
  const std::vector<int32_t> shown = Run(show, 9);
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 0, 1, 2, 0, 1, 2, 0}));
  const std::vector<Posted> ticks = Ticks(show);
  ASSERT_GE(ticks.size(), 9u);
  EXPECT_EQ(ticks[0].delay, ORVSlideshow::kShortestSlideMs);
  for (size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].delay, ORVSlideshow::kShortestSlideMs);
    EXPECT_GT(EventDueTime(ticks[i].at, ticks[i].delay), EventDueTime(ticks[i - 1].at, ticks[i - 1].delay));
  }
}

// Records the surfaces each effect is made with; the effects are the tests'
// own, ended when the test says.
struct MadeEffect {
  ORVDrawingSurface* newImage;
  ORVDrawingSurface* oldImage;
  ORVDrawingSurface* target;
  TestEffect* effect;
};
std::vector<MadeEffect>& Made() {
  static std::vector<MadeEffect> made;
  return made;
}

TEST_F(SlideShowTest, AChangeRunsBetweenTheTwoSlotsAndHoldsTheNextSlideUntilItEnds) {
  Made().clear();
  app->fx.RegisterEffect("Probe", "Probe",
                         [](const ORVFXManager::FXParams&, ORVDrawingSurface* n, ORVDrawingSurface* o,
                            ORVDrawingSurface* t) -> ORVFX* {
                           auto* e = new TestEffect;
                           LiveEffects().insert(e);
                           Made().push_back({n, o, t, e});
                           return reinterpret_cast<ORVFX*>(e);
                         });
  ORVPlayerSlideshow* show = AddShow(1, {{200, "Probe"}, {200, "Probe"}, {200, "Probe"}}, 0);
  // Run in its own slots, not by the view.
  show->GetSlideshowProperties()->fullScreenEffect = 0;
  Enter();
  EXPECT_TRUE(show->GetFlags().Has(ORVDrawFlags::kShowHideEffect));
  ASSERT_TRUE(show->HasOwnBuffer());
  const int32_t firstSlot = show->GetPairIndex();
  EXPECT_EQ(Run(show, 1), Slides({1}));
  ASSERT_EQ(Made().size(), 1u);
  EXPECT_EQ(show->GetPairIndex(), 1 - firstSlot);
  EXPECT_TRUE(Made()[0].effect->started);
  EXPECT_FALSE(Made()[0].effect->reverse);
  EXPECT_EQ(Made()[0].newImage, show->GetCurrentSurface());
  ASSERT_NE(Made()[0].oldImage, nullptr);
  EXPECT_NE(Made()[0].oldImage, Made()[0].newImage);
  EXPECT_EQ(Made()[0].target, view->GetScreenBuffer());

  // Its time is up while the effect runs: it looks again every 10 ms.
  EXPECT_EQ(Run(show, 3), Slides({1, 1, 1}));
  std::vector<Posted> ticks = Ticks(show);
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_EQ(ticks[3].delay, ORVSlideshow::kEffectWaitMs);
  EXPECT_EQ(ticks[4].delay, ORVSlideshow::kEffectWaitMs);
  Made()[0].effect->finished = true;
  EXPECT_EQ(Run(show, 1), Slides({2}));
  ASSERT_EQ(Made().size(), 2u);
  // The slots swap roles: the old slide's slot brings in the next one.
  EXPECT_EQ(Made()[1].newImage, Made()[0].oldImage);
  EXPECT_EQ(Made()[1].oldImage, Made()[0].newImage);
  EXPECT_EQ(show->GetPairIndex(), firstSlot);
}

TEST_F(SlideShowTest, AFullScreenEffectRunsInTheViewWhenTheViewMakesOne) {
  struct Case {
    uint8_t fullScreen;
    bool synchronous;  // the view makes only synchronous effects
    bool byView;
  } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.fullScreen) << c.synchronous);
    TearDown();
    SetUp();
    ORVPlayerSlideshow* show = AddShow(1, {{200, "Test"}, {200, "Test"}}, 0, 0);
    show->GetSlideshowProperties()->fullScreenEffect = c.fullScreen;
    Enter();
    NextEffectSynchronous() = c.synchronous;
    const int32_t slot = show->GetPairIndex();
    EXPECT_TRUE(Send(show, orv::action::kNextSlide));
    EXPECT_EQ(show->GetCurrentSlide(), 1);
    if (c.byView) {
      ASSERT_EQ(view->transitionRects.size(), 1u);
      EXPECT_EQ(view->transitionRects[0], show->GetScreenRect());
      EXPECT_EQ(show->GetPairIndex(), slot);
      EXPECT_EQ(show->GetTransition(), nullptr);
    } else {
      EXPECT_TRUE(view->transitionRects.empty());
      EXPECT_EQ(show->GetPairIndex(), 1 - slot);
      EXPECT_NE(show->GetTransition(), nullptr);
    }
  }
}

TEST_F(SlideShowTest, TheSlidesDecideDepthFlagsAndStretching) {
  struct Case {
    const char* name;
    std::vector<int32_t> types;  // resource types of the slides
    std::string effect;          // on the first slide
    int32_t drawMode;
    BOOL depth8;
    bool seeThrough, effectFlag;
    BOOL stretches;
  } cases[] = {
      {"raster slides", {2, 2}, "", 1, FALSE, false, false, TRUE},
      {"internal pictures", {12, 12}, "", 1, TRUE, false, false, TRUE},
      {"a metafile among them", {12, 3}, "", 1, TRUE, true, false, TRUE},
      {"an effect", {12}, "Test", 1, TRUE, false, true, TRUE},
      {"own size", {12}, "", 0, TRUE, true, false, FALSE},
      {"no slides", {}, "", 0, TRUE, true, false, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::vector<Slide> slides;
    for (size_t i = 0; i < c.types.size(); ++i) slides.push_back({500, i == 0 ? c.effect : ""});
    ORVPlayerSlideshow* show = AddShow(1, slides, 0, 0);
    for (size_t i = 0; i < c.types.size(); ++i)
      dynamic_cast<ORVInternalResourceObject*>(show->ChildAt(int32_t(i)))
          ->GetResourceProperties()
          ->identifier.type = c.types[i];
    show->GetSlideshowProperties()->imageDrawParams.drawMode = c.drawMode;
    Enter();
    EXPECT_EQ(show->SupportsDepth(8), c.depth8);
    EXPECT_TRUE(show->SupportsDepth(24));
    EXPECT_EQ(show->GetFlags().Has(ORVDrawFlags::kSeeThrough), c.seeThrough);
    EXPECT_EQ(show->GetFlags().Has(ORVDrawFlags::kShowHideEffect), c.effectFlag);
    EXPECT_EQ(show->IsWidthStretchable(), c.stretches);
    EXPECT_EQ(show->IsHeightStretchable(), c.stretches);
  }
}

TEST_F(SlideShowTest, AShowWithAShowEffectStartsWhenTheEffectEnds) {
  ORVPlayerSlideshow* show = AddShow(1, kThree, 0);
  show->GetSlideshowProperties()->showEffect.name = "Test";
  show->GetSlideshowProperties()->fullScreenEffect = 0;
  Enter();
  ASSERT_TRUE(show->IsShowing());
  EXPECT_FALSE(show->IsPlaying());
  EXPECT_TRUE(Ticks(show).empty());
  AsTest(show->GetTransition())->finished = true;
  // The repaint sees the end and reports it.
  Pixel(150, 140);
  const std::vector<Posted> finished = app->PostsOf(orv::action::kShowFinished, show->code);
  ASSERT_EQ(finished.size(), 1u);
  app->RunQueueWhenDue(finished[0]);
  EXPECT_FALSE(show->IsShowing());
  EXPECT_TRUE(show->IsPlaying());
  EXPECT_EQ(app->Broadcasts(orv::action::kSyncStarted), 1u);
  EXPECT_EQ(Run(show, 1), Slides({1}));
}

TEST_F(SlideShowTest, AShowWithoutSlidesNeverStartsAndIgnoresEveryVerb) {
  ORVPlayerSlideshow* show = AddShow(1, {}, ORVSlideshow::kEndless);
  Enter();
  EXPECT_EQ(show->GetSlideTotal(), 0);
  for (uint32_t verb : {orv::action::kPlay, orv::action::kResume, orv::action::kNextSlide,
                        orv::action::kPreviousSlide, orv::action::kLastSlide, orv::action::kFirstSlide,
                        orv::action::kPlayFromSlide, orv::action::kSlideTick, orv::action::kStop})
    EXPECT_TRUE(Send(show, verb)) << verb;
  EXPECT_FALSE(show->IsPlaying());
  EXPECT_TRUE(Ticks(show).empty());
  EXPECT_TRUE(app->broadcasts.empty());
  EXPECT_TRUE(show->IsEmpty(TRUE));
  EXPECT_TRUE(show->GetFlags().Has(ORVDrawFlags::kEmptySubtree));
}

}  // namespace
}  // namespace slides_test
