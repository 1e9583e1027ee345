// A scroll bar driving its target through the run view's input handlers,
// as a host routing the pointer would call them: the scroll to the top on
// entering the page, page steps above and below the thumb (posted, and
// repeated while the press is held, never faster than the event queue's
// grid), thumb drags executed at once with exact positions, the capture
// around a drag, and a target that is not on the page.
#include <functional>

#include "tests/objects/scrollbar_fixture.h"

namespace graphical_test {
namespace {

// A bar (0,20,16,220) of track and thumb only, beside an answering target
// whose content is 1000 pixels seen through 200: the thumb is 20 long.
class ScrollbarInputTest : public ScrollbarTest {
 protected:
  // configure changes the bar's record before the page is entered.
  void Build(bool withTarget = true, const std::function<void()>& configure = {}) {
    if (withTarget) AddTarget();
    AddBar(ORVRect(0, 20, 16, 220));
    track = AddTrack();
    thumb = AddThumb();
    if (configure) configure();
    Place();
    Enter();
  }
  // The latest thumb move the target was told of.
  Received LastMove() const {
    std::vector<Received> moves = target->Of(orv::action::kBarThumbMoved);
    return moves.empty() ? Received{0, false, 0, -1.0, -1.0} : moves.back();
  }
  TestKind* track = nullptr;
  TestKind* thumb = nullptr;
};

TEST_F(ScrollbarInputTest, EnteringThePageScrollsTheTargetToItsTopAndTheThumbFollowsItsReport) {
  Build(true, [this] {
    Bar().position = 0.7;
    Bar().visibleSize = 0.5;
  });
  ASSERT_EQ(target->received.size(), 1u);
  EXPECT_EQ(target->received[0].verb, uint32_t(orv::action::kScrollToTop));
  EXPECT_FALSE(target->received[0].scroll) << "a plain action";
  // Its answer: at the top, a fifth visible.
  EXPECT_EQ(Bar().position, 0.0);
  EXPECT_EQ(Bar().visibleSize, 0.2);
  EXPECT_EQ(thumb->GetRect(), ORVRect(0, 20, 16, 60));
}

TEST_F(ScrollbarInputTest, PressesAboveAndBelowTheThumbPostPageStepsToTheTarget) {
  Build();
  target->contentHeight = 2000;  // thumb 20 long
  target->Report();
  ASSERT_EQ(thumb->GetRect(), ORVRect(0, 20, 16, 40));
  // Below the thumb: a page down, posted with no delay.
  LeftDown(8, 150);
  LeftUp(8, 150);
  std::vector<Posted> down = app->PostsOf(orv::action::kBarPageDown, kTargetCode);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].delay, 0u);
  EXPECT_EQ(down[0].view, view->code);
  EXPECT_EQ(down[0].page, page->code);
  app->RunQueueWhenDue(down[0]);
  std::vector<Received> got = target->Of(orv::action::kBarPageDown);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].scroll);
  EXPECT_EQ(got[0].flags, ORVScrollbarObjectAction::kPageDownFlag);
  EXPECT_EQ(got[0].visibleSize, 0.0);
  // The target moved a page (200 of 1800) and the thumb went with it:
  // 20 + trunc(181 / 9 + 0.5).
  EXPECT_EQ(target->originY, 200);
  EXPECT_EQ(thumb->GetRect(), ORVRect(0, 40, 16, 60));
  // Above it: a page up.
  LeftDown(8, 25);
  LeftUp(8, 25);
  std::vector<Posted> up = app->PostsOf(orv::action::kBarPageUp, kTargetCode);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].delay, 0u);
  app->RunQueueWhenDue(up[0]);
  got = target->Of(orv::action::kBarPageUp);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].flags, ORVScrollbarObjectAction::kPageUpFlag);
  EXPECT_EQ(target->originY, 0);
  EXPECT_EQ(thumb->GetRect(), ORVRect(0, 20, 16, 40));
  // Beside the thumb's column nothing is asked.
  EXPECT_FALSE(bar->PageClick(16, 150));
  EXPECT_FALSE(bar->PageClick(-1, 150));
  EXPECT_EQ(app->PostsOf(orv::action::kBarPageDown, kTargetCode).size(), 1u);
}

TEST_F(ScrollbarInputTest, AHeldPressRepeatsItsPageStepUntilTheThumbReachesThePointer) {
  Build(true, [this] { Bar().autoRepeat = 1; });
  target->contentHeight = 2000;
  target->Report();
  // Held below the thumb, at 130: each page moves the thumb about 20.
  LeftDown(8, 130);
  const ORVObjectCode barCode = bar->code;
  std::vector<Posted> repeats = app->PostsOf(orv::action::kAutoRepeat, barCode);
  ASSERT_EQ(repeats.size(), 1u);
  EXPECT_EQ(repeats[0].delay, ORVHotSpot::kFirstRepeatDelay);
  for (int step = 0; step < 12; ++step) {
    repeats = app->PostsOf(orv::action::kAutoRepeat, barCode);
    app->RunQueueWhenDue(repeats.back());
    for (const Posted& p : app->PostsOf(orv::action::kBarPageDown, kTargetCode)) app->RunQueueWhenDue(p);
  }
  repeats = app->PostsOf(orv::action::kAutoRepeat, barCode);
  // Every repeat after the first falls due in a later step of the queue's
  // grid than the one it was posted in.
  for (size_t i = 1; i < repeats.size(); ++i) EXPECT_GE(repeats[i].delay, 55u) << i;
  // The steps stopped once the thumb lay under the pointer.
  EXPECT_LE(thumb->GetRect().top, 130);
  EXPECT_GT(thumb->GetRect().bottom, 130);
  const size_t steps = target->Of(orv::action::kBarPageDown).size();
  EXPECT_EQ(steps, 5u);  // the press's own step and four repeats: 0 to 1000 of 1800
  EXPECT_EQ(target->originY, 1000);
  // The release ends the repeating.
  LeftUp(8, 130);
  const size_t posted = app->PostsOf(orv::action::kAutoRepeat, barCode).size();
  app->RunQueueWhenDue(app->PostsOf(orv::action::kAutoRepeat, barCode).back());
  EXPECT_EQ(app->PostsOf(orv::action::kAutoRepeat, barCode).size(), posted);
}

TEST_F(ScrollbarInputTest, AHeldPressAtTheEndNeverRunsAwayInOneTick) {
  Build(true, [this] { Bar().autoRepeat = 1; });
  target->contentHeight = 2000;
  target->originY = 1800;
  target->Report();
  // At the end the thumb ends a pixel below the track.
  ASSERT_EQ(thumb->GetRect(), ORVRect(0, 201, 16, 221));
  // Held below a thumb that stays put while the target can go no further.
  target->answers = false;
  thumb->SetRect(ORVRect(0, 180, 16, 200));
  LeftDown(8, 210);
  std::vector<Posted> repeats = app->PostsOf(orv::action::kAutoRepeat, bar->code);
  ASSERT_EQ(repeats.size(), 1u);
  // With the clock standing still at the repeat's due time, one tick
  // delivers one repeat and one page step.
  const uint32_t due = EventDueTime(repeats[0].at, repeats[0].delay);
  app->RunQueueAt(due);
  app->Tick(due);
  EXPECT_EQ(app->PostsOf(orv::action::kAutoRepeat, bar->code).size(), 2u);
  EXPECT_EQ(target->Of(orv::action::kBarPageDown).size(), 2u);  // the press's and the repeat's
  LeftUp(8, 210);
}

TEST_F(ScrollbarInputTest, DraggingTheThumbReportsExactPositionsAtOnce) {
  Build();
  ASSERT_EQ(thumb->GetRect(), ORVRect(0, 20, 16, 60));  // a fifth visible: 40 long
  LeftDown(8, 30);
  EXPECT_TRUE(bar->IsDraggingThumb());
  EXPECT_EQ(view->GetCaptureObject(), static_cast<ORVGraphicalLink*>(bar));
  // Down by 80 of the 160 the thumb can travel.
  MoveTo(8, 110);
  Received last = LastMove();
  EXPECT_TRUE(last.scroll);
  EXPECT_EQ(last.flags, ORVScrollbarObjectAction::kThumbFlag);
  EXPECT_EQ(last.position, 0.5);
  EXPECT_EQ(last.visibleSize, 0.0);
  EXPECT_TRUE(app->PostsOf(orv::action::kBarThumbMoved, kTargetCode).empty());
  EXPECT_EQ(target->originY, 400);
  EXPECT_EQ(Bar().position, 0.5);
  // 20 + trunc(161 x 0.5 + 0.5) from the target's report.
  EXPECT_EQ(thumb->GetRect(), ORVRect(0, 101, 16, 141));
  // Far past the end: exactly 1.
  MoveTo(8, 400);
  EXPECT_EQ(LastMove().position, 1.0);
  EXPECT_EQ(target->originY, 800);
  // Far above the start: exactly 0.
  MoveTo(8, -300);
  EXPECT_EQ(LastMove().position, 0.0);
  // The release moves it once more, ends the drag and gives the capture back.
  LeftUp(8, 70);
  EXPECT_EQ(LastMove().position, 0.25);
  EXPECT_FALSE(bar->IsDraggingThumb());
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  const size_t moves = target->Of(orv::action::kBarThumbMoved).size();
  MoveTo(8, 200);
  EXPECT_EQ(target->Of(orv::action::kBarThumbMoved).size(), moves);
  // No page step came of any of it.
  EXPECT_TRUE(app->PostsOf(orv::action::kBarPageDown, kTargetCode).empty());
  EXPECT_TRUE(app->PostsOf(orv::action::kBarPageUp, kTargetCode).empty());
}

TEST_F(ScrollbarInputTest, ASilentTargetLeavesTheDraggedThumbInsideTheTrack) {
  AddTarget()->answers = false;
  Build(false);
  ASSERT_EQ(thumb->GetRect(), ORVRect(0, 20, 16, 40));
  LeftDown(8, 25);
  MoveTo(8, 500);
  EXPECT_EQ(thumb->GetRect(), ORVRect(0, 200, 16, 220));
  EXPECT_EQ(Bar().position, 1.0);
  LeftUp(8, 500);
  EXPECT_EQ(target->Of(orv::action::kBarThumbMoved).back().position, 1.0);
}

TEST_F(ScrollbarInputTest, ATrackNoLongerThanTheThumbReportsTheTop) {
  AddTarget()->answers = false;
  AddBar(ORVRect(0, 20, 16, 26));
  track = AddTrack();
  thumb = AddThumb();
  Place();
  Enter();
  // The shortest thumb, 10, on a track of 6.
  ASSERT_EQ(thumb->GetRect(), ORVRect(0, 20, 16, 30));
  LeftDown(8, 22);
  MoveTo(8, 200);
  LeftUp(8, 200);
  EXPECT_EQ(LastMove().position, 0.0);
  EXPECT_EQ(Bar().position, 0.0);
}

TEST_F(ScrollbarInputTest, ARightButtonDragEndsWithTheRightRelease) {
  Build();
  RightDown(8, 30);
  EXPECT_TRUE(bar->IsDraggingThumb());
  MoveTo(8, 110);
  EXPECT_EQ(LastMove().position, 0.5);
  RightUp(8, 70);
  EXPECT_EQ(LastMove().position, 0.25);
  EXPECT_FALSE(bar->IsDraggingThumb());
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  const size_t moves = target->Of(orv::action::kBarThumbMoved).size();
  MoveTo(8, 150);
  EXPECT_EQ(target->Of(orv::action::kBarThumbMoved).size(), moves);
}

TEST_F(ScrollbarInputTest, ADragEndsWhenTheCaptureIsTakenOrTheBarHides) {
  Build();
  TestKind* other = Add(3, ORVRect(400, 300, 500, 400));
  LeftDown(8, 30);
  ASSERT_TRUE(bar->IsDraggingThumb());
  const size_t moves = target->Of(orv::action::kBarThumbMoved).size();
  view->SetCaptureObject(other);
  EXPECT_FALSE(bar->IsDraggingThumb());
  MoveTo(8, 110);
  EXPECT_EQ(target->Of(orv::action::kBarThumbMoved).size(), moves);
  view->ReleaseCaptureObject(other);

  LeftDown(8, 30);
  ASSERT_TRUE(bar->IsDraggingThumb());
  bar->Hide(0);
  EXPECT_FALSE(bar->IsDraggingThumb());
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  // A hidden bar takes no press at all.
  LeftDown(8, 30);
  EXPECT_FALSE(bar->IsDraggingThumb());
}

TEST_F(ScrollbarInputTest, ATargetThatIsNotOnThePageCostsNothing) {
  Build(false);
  LeftDown(8, 150);
  LeftUp(8, 150);
  std::vector<Posted> down = app->PostsOf(orv::action::kBarPageDown, kTargetCode);
  ASSERT_EQ(down.size(), 1u);
  app->RunQueueWhenDue(down[0]);
  LeftDown(8, 25);
  MoveTo(8, 300);
  LeftUp(8, 300);
  EXPECT_EQ(Bar().position, 1.0);
  EXPECT_EQ(thumb->GetRect(), ORVRect(0, 200, 16, 220));
}

}  // namespace
}  // namespace graphical_test
