// Graphical objects on a page in a run view: show and hide at start, after
// their delays on the queue's grid, through view and own effects; their
// flags; z-order; rectangles; the actions they take.
#include <gtest/gtest.h>

#include "runtime/event_queue.h"
#include "runtime/resource_object.h"
#include "tests/objects/graphical_fixture.h"

namespace {

using namespace graphical_test;
namespace action = orv::action;

constexpr uint32_t kMarker = 9000;  // the verb the auto-start events post

// The queue runs an event once its own clock value reaches the due time, so the tests run it at
// Due - 1 and at Due to pin the exact step at which a posted action arrives.
uint32_t Due(uint32_t now, uint32_t delay) { return EventDueTime(now, delay); }

class GraphicalObjectTest : public GraphicalTest {
 protected:
  // Ties the count to the same verb the tests hand to AddAutoStartEvent. A test that posted
  // another verb would count 0 here.
  size_t AutoStarts(TestKind* o) const { return GraphicalTest::AutoStarts(o, kMarker); }
};

// ---- start -------------------------------------------------------------------

TEST_F(GraphicalObjectTest, VisibleAtStartShowsAtOnceAndStartsOnce) {
  TestKind* o = Add(1, {10, 10, 110, 60});
  o->properties.hideDelay = 1000;
  AddAutoStartEvent(o, kMarker);
  // Passing false enters the page without starting it, so the test can see what belongs to
  // entering (the object is visible) apart from what belongs to Start (the auto-start event and
  // the hide delay).
  Enter(false);
  EXPECT_TRUE(o->IsVisible());
  EXPECT_TRUE(o->IsAttachedVisible());
  EXPECT_EQ(AutoStarts(o), 0u);
  page->Start();
  EXPECT_TRUE(o->IsVisible());
  EXPECT_FALSE(o->IsShowing());
  EXPECT_EQ(AutoStarts(o), 1u);
  // The hide is posted rather than timed by the object itself. It carries the codes of the view
  // and the page along with the object's own, and exactly one may be there, or the object would be
  // hidden twice.
  auto hides = app->PostsOf(action::kHideObject, o->code);
  ASSERT_EQ(hides.size(), 1u);
  EXPECT_EQ(hides[0].delay, 1000u);
  EXPECT_EQ(hides[0].view, view->code);
  EXPECT_EQ(hides[0].page, page->code);
  EXPECT_TRUE(app->PostsOf(action::kShowObject, o->code).empty());
}

// The object goes through both delays in turn: the show is posted on entering, the hide belongs to
// the show that ends later. Each due time is worked out from the moment its own action was posted,
// not from the entry to the page.
TEST_F(GraphicalObjectTest, ShowDelayAndHideDelayFallOnTheQueueGrid) {
  TestKind* o = Add(1, {10, 10, 110, 60});
  o->properties.visibleAtStart = 0;
  o->properties.showDelay = 400;
  o->properties.hideDelay = 300;
  AddAutoStartEvent(o, kMarker);
  const uint32_t start = timeGetTime();
  Enter();
  EXPECT_FALSE(o->IsVisible());
  auto shows = app->PostsOf(action::kShowObject, o->code);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].delay, 400u);
  const uint32_t showDue = Due(shows[0].at, 400);
  // The grid may bring the due time forward, but by no more than 55 ms: with a start at 10000 and
  // a delay of 400, the show may not fall due before 10345.
  EXPECT_GE(showDue, start + 400 - 55);

  // One millisecond early must change nothing. Together with the run at showDue this brackets the
  // step, so an off-by-one in the queue's comparison shows up.
  app->RunQueueAt(showDue - 1);
  EXPECT_FALSE(o->IsVisible());
  app->RunQueueAt(showDue);
  EXPECT_TRUE(o->IsVisible());
  EXPECT_EQ(AutoStarts(o), 1u);

  auto hides = app->PostsOf(action::kHideObject, o->code);
  ASSERT_EQ(hides.size(), 1u);
  EXPECT_EQ(hides[0].delay, 300u);
  // Counted from hides[0].at, the time the hide was posted. Using the start of the page would
  // ignore the 400 ms the object spent hidden.
  const uint32_t hideDue = Due(hides[0].at, 300);
  app->RunQueueAt(hideDue - 1);
  EXPECT_TRUE(o->IsVisible());
  app->RunQueueAt(hideDue);
  EXPECT_FALSE(o->IsVisible());
}

TEST_F(GraphicalObjectTest, NoDelaysPostNothing) {
  TestKind* shown = Add(1, {0, 0, 10, 10});
  TestKind* hidden = Add(2, {0, 0, 10, 10});
  hidden->properties.visibleAtStart = 0;
  Enter();
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_FALSE(hidden->IsVisible());
  EXPECT_TRUE(app->posted.empty());  // hide delay -1 and show delay -1 post nothing
}

// A delay of -1 posts nothing, but other negative values count as a delay of 0. Put unchanged into
// the unsigned delay, -400 would become 4294966896 ms, and the object would stay hidden for about
// 49 days.
TEST_F(GraphicalObjectTest, NegativeDelaysDoNotWrapIntoTheFarFuture) {
  TestKind* o = Add(1, {0, 0, 10, 10});
  o->properties.visibleAtStart = 0;
  o->properties.showDelay = -400;
  Enter();
  auto shows = app->PostsOf(action::kShowObject, o->code);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].delay, 0u);
}

TEST_F(GraphicalObjectTest, PrinterViewShowsEverythingAndPostsNothing) {
  // Has to be set before Enter, because the choice to show everything at once is made while the
  // page is entered and started.
  view->interactive = false;
  TestKind* o = Add(1, {0, 0, 10, 10});
  o->properties.visibleAtStart = 0;
  o->properties.showDelay = 100;
  o->properties.showEffect.name = "Test";
  AddAutoStartEvent(o, kMarker);
  Enter();
  EXPECT_TRUE(o->IsVisible());
  // The empty list covers the auto-start event as well as the show: in a view that is not
  // interactive, neither the delay, the effect nor the object's events leave a post behind.
  EXPECT_TRUE(app->posted.empty());
  EXPECT_FALSE(o->IsDynamic());
}

// ---- show and hide effects ------------------------------------------------------

TEST_F(GraphicalObjectTest, ShowEffectTheViewRunsEndsBeforeTheCallReturns) {
  // Makes the next test effect run to its end inside the view's call. The end of the show is then
  // reached while the show is still being started, the order in which it could most easily be
  // handled twice.
  NextEffectSynchronous() = true;
  TestKind* o = Add(1, {10, 20, 110, 70});
  // The picture is needed: an object with nothing to draw is shown without its effect, as
  // ObjectsThatDrawNothingShowWithoutTheirEffect checks, and no transition would be recorded.
  GivePicture(o, 50);
  o->properties.showEffect.name = "Test";
  o->properties.hideDelay = 500;
  AddAutoStartEvent(o, kMarker);
  Enter(false);
  EXPECT_FALSE(o->IsVisible());  // shown later, through its effect
  page->Start();
  EXPECT_TRUE(o->IsVisible());
  EXPECT_FALSE(o->IsShowing());
  // The view ran one transition, over the object's own rectangle and not over the whole page.
  ASSERT_EQ(view->transitionRects.size(), 1u);
  EXPECT_EQ(view->transitionRects[0], ORVRect(10, 20, 110, 70));
  EXPECT_TRUE(LiveEffects().empty());  // run and freed
  // The end of the show is handled once: one auto-start, one hide delay.
  EXPECT_EQ(AutoStarts(o), 1u);
  EXPECT_EQ(app->PostsOf(action::kHideObject, o->code).size(), 1u);
}

// An effect name that cannot be resolved must not leave the object waiting for an end of show that
// never comes. It has to be visible and started, with no transition kept, whichever way
// fullScreenEffect is set.
TEST_F(GraphicalObjectTest, ShowEffectThatCannotBeMadeShowsAtOnce) {
  struct Case {
    const char* name;
    uint8_t fullScreen;
  };
  const Case cases[] = {{"Unknown", 1}, {"Unknown", 0}};
  int32_t number = 1;
  for (const Case& c : cases) {
    TestKind* o = Add(number++, {0, 0, 50, 50});
    o->properties.showEffect.name = c.name;
    o->properties.fullScreenEffect = c.fullScreen;
    AddAutoStartEvent(o, kMarker);
  }
  Enter();
  for (int32_t n = 1; n < number; ++n) {
    // Numbers start at 1 and child indices at 0, and the objects were added in number order, so
    // object n is child n - 1.
    auto* o = dynamic_cast<TestKind*>(page->ChildAt(n - 1));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsVisible()) << n;
    EXPECT_FALSE(o->IsShowing()) << n;
    EXPECT_EQ(o->GetTransition(), nullptr) << n;
    EXPECT_EQ(AutoStarts(o), 1u) << n;
  }
  EXPECT_TRUE(LiveEffects().empty());
}

// With an effect that the view runs itself, the hide is complete when the action returns: the
// object is neither visible nor still hiding, and the effect object is gone.
TEST_F(GraphicalObjectTest, HideEffectTheViewRunsHidesFirst) {
  NextEffectSynchronous() = true;
  TestKind* o = Add(1, {0, 0, 50, 50});
  GivePicture(o, 50);
  o->properties.hideEffect.name = "Test";
  Enter();
  ASSERT_TRUE(o->IsVisible());
  EXPECT_TRUE(Send(o, action::kHideObject));
  EXPECT_FALSE(o->IsVisible());
  EXPECT_FALSE(o->IsHiding());
  EXPECT_EQ(view->transitionRects.size(), 1u);
  EXPECT_TRUE(LiveEffects().empty());
}

// Each completed show starts the object anew. The count goes from 1 after entering to 2 after the
// hide and second show, so the mark that guards against a double start has to be cleared by the
// hide.
TEST_F(GraphicalObjectTest, ShownAgainAfterAHideStartsAgain) {
  TestKind* o = Add(1, {0, 0, 50, 50});
  AddAutoStartEvent(o, kMarker);
  Enter();
  EXPECT_EQ(AutoStarts(o), 1u);
  Send(o, action::kHideObject);
  EXPECT_FALSE(o->IsVisible());
  Send(o, action::kShowObject);
  EXPECT_TRUE(o->IsVisible());
  EXPECT_EQ(AutoStarts(o), 2u);
  // A late end-of-show report changes nothing.
  Send(o, action::kShowFinished);
  EXPECT_EQ(AutoStarts(o), 2u);
}

// ---- children ---------------------------------------------------------------------

TEST_F(GraphicalObjectTest, ChildrenShowWhenTheirParentsShowEnds) {
  TestKind* parent = Add(1, {0, 0, 200, 200});
  parent->properties.visibleAtStart = 0;
  parent->properties.showDelay = 100;
  // Left visible at start, so only the hidden parent keeps it from showing after Enter.
  TestKind* withParent = Add(2, {0, 0, 200, 200}, parent);
  AddAutoStartEvent(withParent, kMarker);
  TestKind* delayed = Add(3, {0, 0, 200, 200}, parent);
  delayed->properties.visibleAtStart = 0;
  // 0 is a real delay and differs from the default -1: it posts a show that is due at once, where
  // -1 would leave the child hidden until something else shows it.
  delayed->properties.showDelay = 0;
  Enter();
  EXPECT_FALSE(withParent->IsVisible());
  EXPECT_FALSE(withParent->IsAttachedVisible());
  // The child's delay has not begun to count, as its parent is still hidden. Posting it on
  // entering could show the child ahead of the parent.
  EXPECT_TRUE(app->PostsOf(action::kShowObject, delayed->code).empty());

  Send(parent, action::kShowObject);
  EXPECT_TRUE(parent->IsVisible());
  EXPECT_TRUE(withParent->IsVisible());
  EXPECT_EQ(AutoStarts(withParent), 1u);  // shown with its parent and again by its end of show: once
  // Even a delay of 0 goes through the queue, so the child is still hidden when the parent's
  // action returns and appears only when the queue runs.
  EXPECT_FALSE(delayed->IsVisible());
  auto shows = app->PostsOf(action::kShowObject, delayed->code);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].delay, 0u);
  EXPECT_EQ(shows[0].view, view->code);
  EXPECT_EQ(shows[0].page, page->code);
  app->RunQueueWhenDue(shows[0]);
  EXPECT_TRUE(delayed->IsVisible());

  // Hiding the parent takes both children with it, including the one that was shown by its own
  // posted action.
  Send(parent, action::kHideObject);
  EXPECT_FALSE(parent->IsVisible());
  EXPECT_FALSE(withParent->IsVisible());
  EXPECT_FALSE(delayed->IsVisible());
}

// The child can be reached twice here, when the parent becomes visible and when the parent's
// effect reports its end. A single auto-start and a single posted hide show that only one of them
// starts it.
TEST_F(GraphicalObjectTest, ChildOfAParentShownByItsEffectStartsOnce) {
  NextEffectSynchronous() = true;
  TestKind* parent = Add(1, {0, 0, 200, 200});
  GivePicture(parent, 50);
  parent->properties.showEffect.name = "Test";
  TestKind* child = Add(2, {0, 0, 100, 100}, parent);
  child->properties.hideDelay = 700;
  AddAutoStartEvent(child, kMarker);
  Enter();
  EXPECT_TRUE(parent->IsVisible());
  EXPECT_TRUE(child->IsVisible());
  EXPECT_EQ(AutoStarts(child), 1u);
  EXPECT_EQ(app->PostsOf(action::kHideObject, child->code).size(), 1u);
}

TEST_F(GraphicalObjectTest, ObjectsThatDrawNothingShowWithoutTheirEffect) {
  // Set although no effect should run: if one were made after all, it would leave a rectangle in
  // transitionRects, which has to stay empty at the end.
  NextEffectSynchronous() = true;
  TestKind* o = Add(1, {0, 0, 50, 50});
  o->properties.showEffect.name = "Test";
  o->properties.hideEffect.name = "Test";
  AddAutoStartEvent(o, kMarker);
  Enter();
  // 0x1000 marks an object that has nothing to draw. Here it is on because no picture was given,
  // and the show and hide then skip their effects.
  EXPECT_EQ(o->GetFlags().bits & 0x1000u, 0x1000u);
  EXPECT_TRUE(o->IsVisible());
  EXPECT_FALSE(o->IsShowing());
  EXPECT_EQ(AutoStarts(o), 1u);
  Send(o, action::kHideObject);
  EXPECT_FALSE(o->IsVisible());
  EXPECT_FALSE(o->IsHiding());
  EXPECT_TRUE(view->transitionRects.empty());
}

// ---- animations that are missing ---------------------------------------------------

TEST_F(GraphicalObjectTest, MissingAnimationControllersShowAndHideAtOnce) {
  // The three codes name controllers that were not added to the page. Show and hide must then
  // complete by themselves, since no animation will ever report their end.
  TestKind* o = Add(1, {0, 0, 50, 50});
  o->properties.showAnimation = ORVObjectCode(0, 9, 1);
  o->properties.hideAnimation = ORVObjectCode(0, 9, 2);
  o->properties.startAnimation = ORVObjectCode(0, 9, 3);
  Enter();
  EXPECT_TRUE(o->IsVisible());
  EXPECT_FALSE(o->IsShowing());
  Send(o, action::kHideObject);
  EXPECT_FALSE(o->IsVisible());
  EXPECT_FALSE(o->IsHiding());
  // The second show comes from an action instead of the page's start, so both ways into a show are
  // tried with the animation missing.
  Send(o, action::kShowObject);
  EXPECT_TRUE(o->IsVisible());
  EXPECT_FALSE(o->IsShowing());
}

// ---- actions ---------------------------------------------------------------------------

TEST_F(GraphicalObjectTest, TakesOnlyActionsAimedAtItself) {
  TestKind* o = Add(1, {0, 0, 50, 50});
  TestKind* other = Add(2, {0, 0, 50, 50});
  Enter();
  ORVObjectAction a;
  a.target = other->code;
  a.actionCode = action::kHideObject;
  ORVActionContext context(a);
  EXPECT_FALSE(o->ReceiveAction(&a, context));
  EXPECT_TRUE(o->IsVisible());
  // The order matters: kHideObject comes last so that the object must end up hidden. The two
  // "finished" verbs are accepted even though no show or hide is under way.
  for (uint32_t verb : {action::kShowObject, action::kBringToFront, action::kRestoreZOrder, action::kShowFinished,
                        action::kHideFinished, action::kHideObject})
    EXPECT_TRUE(Send(o, verb)) << verb;
  EXPECT_FALSE(o->IsVisible());
  EXPECT_FALSE(Send(o, action::kPlay));  // not a graphical object's verb
  // A null action is answered with false and must not be read.
  EXPECT_FALSE(o->ReceiveAction(nullptr, context));
}

// ---- z-order ------------------------------------------------------------------------------

TEST_F(GraphicalObjectTest, BringToFrontKeepsTheFirstSavedIndex) {
  TestKind* a = Add(1, {0, 0, 50, 50});
  TestKind* b = Add(2, {0, 0, 50, 50});
  TestKind* c = Add(3, {0, 0, 50, 50});
  Enter();
  a->BringToFront();
  EXPECT_EQ(page->IndexOf(a), 2);
  EXPECT_EQ(a->GetSavedZIndex(), 0);
  a->BringToFront();
  // Already in front, the object must keep 0 as its saved index. Saving again would store 2, and
  // RestoreZOrder would then leave it in front.
  EXPECT_EQ(a->GetSavedZIndex(), 0);
  a->RestoreZOrder();
  EXPECT_EQ(page->IndexOf(a), 0);
  EXPECT_EQ(page->IndexOf(b), 1);
  EXPECT_EQ(page->IndexOf(c), 2);
  // -1 means that no index is saved, which is also why the restore of c below moves nothing.
  EXPECT_EQ(a->GetSavedZIndex(), -1);
  c->RestoreZOrder();  // nothing saved: nothing moves
  EXPECT_EQ(page->IndexOf(c), 2);
}

// The posting forms go the same way as delayed shows: a post with delay 0 that names the view and
// page, and takes effect when the queue delivers it to the object.
TEST_F(GraphicalObjectTest, PostedZOrderChangesArriveThroughTheQueue) {
  TestKind* a = Add(1, {0, 0, 50, 50});
  Add(2, {0, 0, 50, 50});
  Enter();
  a->PostBringToFront();
  auto fronts = app->PostsOf(action::kBringToFront, a->code);
  ASSERT_EQ(fronts.size(), 1u);
  EXPECT_EQ(fronts[0].delay, 0u);
  EXPECT_EQ(fronts[0].view, view->code);
  EXPECT_EQ(fronts[0].page, page->code);
  app->RunQueueWhenDue(fronts[0]);
  // With two children on the page the front is index 1. The restore then brings a back to 0, so
  // the index saved by the posted move was kept between the two actions.
  EXPECT_EQ(page->IndexOf(a), 1);
  a->PostRestoreZOrder();
  auto restores = app->PostsOf(action::kRestoreZOrder, a->code);
  ASSERT_EQ(restores.size(), 1u);
  app->RunQueueWhenDue(restores[0]);
  EXPECT_EQ(page->IndexOf(a), 0);
}

// ---- geometry -------------------------------------------------------------------------------

TEST_F(GraphicalObjectTest, SetRectToTheSameRectangleOnlyLaysOutTheChildren) {
  TestKind* o = Add(1, {10, 10, 110, 60});
  TestKind* child = Add(2, {0, 0, 5, 5}, o);
  Enter();
  // Forgets the layouts recorded while the page was entered, so that only the one from SetRect is
  // counted.
  o->laidOut.clear();
  // The count is compared with itself before and after, as entering the page may already have
  // marked areas for repainting.
  const int32_t dirty = view->GetScreenBuffer()->GetDirtyCount();
  o->SetRect({10, 10, 110, 60});
  ASSERT_EQ(o->laidOut.size(), 1u);
  EXPECT_EQ(o->laidOut[0], ORVRect(10, 10, 110, 60));
  EXPECT_EQ(child->GetRect(), ORVRect(10, 10, 110, 60));  // children take the same rectangle
  EXPECT_EQ(view->GetScreenBuffer()->GetDirtyCount(), dirty);
}

// Moved far away at the same size: the page repaints where the object was
// and where it is; its shadow's band only when it has a shadow, also when
// its own surface moves with it.
TEST_F(GraphicalObjectTest, SetRectRepaintsWhereTheObjectWasAndIs) {
  struct Case {
    const char* name;
    int16_t opacity;
    int32_t shadow;
    bool ownBuffer;
  };
  const Case cases[] = {
      {"drawn into the page", 256, 0, false},
      {"drawn into the page, with a shadow", 256, 5, false},
      {"own surface", 128, 0, true},
      {"own surface, with a shadow", 128, 5, true},
  };
  int32_t number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The number is raised in this call, so the picture below gets a number built from the next
    // one: the first object is 1 and its picture 102.
    TestKind* o = Add(number++, {10, 10, 60, 60});
    GivePicture(o, 100 + number);
    o->properties.opacity = c.opacity;
    o->properties.shadowOffset = ORVPoint(c.shadow, c.shadow);
    // Only the first case enters the page. Later objects join a page that is already entered, so
    // they are attached by hand.
    if (entered)
      o->Attach(page.get(), TRUE);
    else
      Enter(false);
    // An object that joined later has no flags or surface from the entry, so both steps are
    // repeated for the page. Flags go first, as the surfaces are created for objects whose opacity
    // calls for one.
    ORVGraphicalObject::ComputeChildFlags(page.get());
    ORVGraphicalObject::CreateChildSurfaces(page.get());
    ASSERT_EQ(o->HasOwnBuffer(), c.ownBuffer);
    ORVScreenBuffer* buffer = view->GetScreenBuffer();
    // Empties the list of areas to repaint, so that what is found later comes from SetRect alone.
    buffer->Flush();
    ASSERT_EQ(buffer->GetDirtyCount(), 0);
    o->SetRect({300, 300, 350, 350});
    // True when the point lies in one of the areas marked for repainting. The right and bottom
    // edges are outside, and the loop ends when GetDirtyRect has no entry left.
    auto dirty = [&](int32_t x, int32_t y) {
      ORVRect r;
      for (int32_t i = 0; buffer->GetDirtyRect(i, r); ++i)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
      return false;
    };
    EXPECT_TRUE(dirty(30, 30));    // where it was
    EXPECT_TRUE(dirty(320, 320));  // where it is
    // The old rectangle ends at x = 60 and a shadow offset of 5 reaches to 65, so x = 62 lies in
    // the shadow's band only. At the new place the edges are 350 and 355, and 352 is the matching
    // point.
    EXPECT_EQ(dirty(62, 30), c.shadow != 0);
    EXPECT_EQ(dirty(352, 320), c.shadow != 0);
    // A point halfway between the two places stays untouched: the areas are marked separately, not
    // as one rectangle that spans the whole move.
    EXPECT_FALSE(dirty(200, 200));
    // FALSE leaves the object to the test, which detaches and deletes it. The page is then empty
    // for the next case, and no earlier object can add areas of its own.
    page->Remove(o, FALSE);
    o->Detach(0);
    delete o;
  }
}

TEST_F(GraphicalObjectTest, ScreenRectangleReachesTheShadow) {
  struct Case {
    int32_t dx, dy;
    ORVRect screen;
  };
  // The screen rectangle grows only on the sides the shadow falls on. With (-4, 6) the left edge
  // goes from 10 to 6 and the bottom from 70 to 76, while top and right stay; the object's
  // rectangle and page rectangle never include the shadow.
  const Case cases[] = {
      {0, 0, {10, 20, 110, 70}},
      {-4, 6, {6, 20, 110, 76}},
      {5, -3, {10, 17, 115, 70}},
  };
  for (const Case& c : cases) {
    TestKind o(1);
    o.properties.shadowOffset = ORVPoint(c.dx, c.dy);
    o.SetRect({10, 20, 110, 70});
    EXPECT_EQ(o.GetRect(), ORVRect(10, 20, 110, 70));
    EXPECT_EQ(o.GetScreenRect(), c.screen) << c.dx << "," << c.dy;
    EXPECT_EQ(o.GetPageRect(), ORVRect(10, 20, 110, 70));
  }
}

// A damaged record can place an object anywhere the coordinates reach: on a
// surface of its own, far from the page, its rectangle relative to that
// surface stays in range, also after a move; a sibling on the page still
// shows.
TEST_F(GraphicalObjectTest, ObjectsAtTheEdgesOfTheCoordinatesKeepTheirSurfaceRectangleInRange) {
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  struct Case {
    ORVRect rect, moved;
    ORVRect relative;  // to the object's own surface, after the move
  };
  // Widths can exceed what an int32_t holds: from -2000000001 to 1999999999 is 4000000000, so the
  // relative right edge stops at 2147483647. In the last row the size is only 40 and the result
  // exact, though the object sits at the lowest coordinate.
  const Case cases[] = {
      {{-2000000000, 0, 2000000000, 10}, {-2000000001, 0, 1999999999, 10}, {0, 0, kMax, 10}},
      {{kMin, kMin, kMax, kMax}, {kMin, kMin, kMax, kMax}, {0, 0, kMax, kMax}},
      {{kMin, 5, kMin + 40, 45}, {kMin + 1, 5, kMin + 41, 45}, {0, 0, 40, 40}},
  };
  int32_t number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(number);
    TestKind* o = Add(number, c.rect);
    GivePicture(o, 50 + number);
    o->properties.opacity = 128;  // a surface of its own
    TestKind* sibling = Add(number + 100, {10, 10, 60, 60});
    // The first case enters the page and thereby starts its objects. Later pairs are attached and
    // started by hand, because the page is already running.
    if (!entered) {
      Enter();
    } else {
      ORVGraphicalObject::ComputeChildFlags(page.get());
      for (TestKind* k : {o, sibling}) {
        k->Attach(page.get(), TRUE);
        k->Start();
      }
      ORVGraphicalObject::CreateChildSurfaces(page.get());
    }
    ASSERT_TRUE(o->HasOwnBuffer());
    o->SetRect(c.moved);
    EXPECT_EQ(o->GetRect(), c.moved);
    // Relative to its own surface the object begins at 0, 0 again after the move, so only its size
    // matters, cut off at the largest coordinate.
    EXPECT_EQ(o->GetSurfaceRect(), c.relative);
    EXPECT_TRUE(sibling->IsVisible());
    // Marks the whole page for repainting and flushes it while the object is still at its extreme
    // place, so these rectangles go through that path too.
    view->GetScreenBuffer()->InvalidateAll();
    view->GetScreenBuffer()->Flush();
    number += 1;
  }
}

TEST_F(GraphicalObjectTest, StretchAnswersFollowTheImageOrTheSizing) {
  struct Case {
    bool image;
    int32_t drawMode;
    int32_t horizontal, vertical;
    BOOL width, height, content;
  };
  // Without an image the sizing modes decide: 1 stretches, and a vertical 2 takes the height from
  // the content, but not when the horizontal mode is 0. With an image the draw mode decides and
  // the sizing is ignored, as the last two rows show.
  const Case cases[] = {
      {false, 1, 1, 1, TRUE, TRUE, FALSE},
      {false, 1, 0, 2, FALSE, FALSE, FALSE},
      {false, 1, 1, 2, TRUE, FALSE, TRUE},
      {true, 0, 1, 1, FALSE, FALSE, FALSE},  // own size: the image decides
      {true, 2, 0, 0, TRUE, TRUE, FALSE},
  };
  for (const Case& c : cases) {
    TestKind o(1);
    if (c.image) o.properties.image = ORVObjectCode(4, 1, 1);
    o.properties.imageDrawParams.drawMode = c.drawMode;
    o.properties.horizontalSizing = c.horizontal;
    o.properties.verticalSizing = c.vertical;
    EXPECT_EQ(o.IsWidthStretchable(), c.width);
    EXPECT_EQ(o.IsHeightStretchable(), c.height);
    EXPECT_EQ(o.HasContentHeight(), c.content);
    // The answer is -1 in each row, even in the one where HasContentHeight is true, so a caller
    // has to be ready for -1 after a positive answer.
    EXPECT_EQ(o.GetContentHeight(100), -1);
  }
}

// ---- flags ------------------------------------------------------------------------------------

struct FlagCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; they change
  // only the properties passed to them.
  void (*set)(Properties& p);
  uint32_t bits;  // beyond 0x2, which every reset sets
  int32_t level;
};

// Objects with a picture of their own, so that only the case's bits show.
TEST_F(GraphicalObjectTest, ComputeFlagsTable) {
  // The level is 256 minus the opacity after that is limited to 0..256: 255 gives 1, 400 counts as
  // 256 and gives 0, -5 counts as 0 and gives 256. The picture rows get 0x5 when the picture may
  // leave part of the rectangle uncovered; a tiled one covers it all.
  const FlagCase cases[] = {
      {"opaque", [](Properties&) {}, 0, 0},
      {"opacity 255", [](Properties& p) { p.opacity = 255; }, 0x40, 1},
      {"opacity 128", [](Properties& p) { p.opacity = 128; }, 0x40, 128},
      {"opacity above 256", [](Properties& p) { p.opacity = 400; }, 0, 0},
      {"opacity below 0", [](Properties& p) { p.opacity = -5; }, 0x40, 256},
      {"blend offset", [](Properties& p) { p.blendOffset = ORVPoint(3, 0); }, 0x100, 0},
      {"blend option", [](Properties& p) { p.blendOption = 3; }, 0x20, 0},
      {"shadow", [](Properties& p) { p.shadowOffset = ORVPoint(0, -2); }, 0x400, 0},
      {"show effect", [](Properties& p) { p.showEffect.name = "Fade"; }, 0x10, 0},
      {"hide effect", [](Properties& p) { p.hideEffect.name = "Fade"; }, 0x10, 0},
      {"show animation", [](Properties& p) { p.showAnimation = ORVObjectCode(0, 9, 1); }, 0x8, 0},
      {"start animation", [](Properties& p) { p.startAnimation = ORVObjectCode(0, 9, 1); }, 0x8, 0},
      {"draggable", [](Properties& p) { p.draggable = 1; }, 0x8, 0},
      {"keyed picture", [](Properties& p) { p.imageDrawParams.transparency = 1; }, 0x5, 0},
      {"picture at its own size", [](Properties& p) { p.imageDrawParams.drawMode = 0; }, 0x5, 0},
      {"centred picture", [](Properties& p) { p.imageDrawParams.drawMode = 3; }, 0x5, 0},
      {"stretched, aspect kept", [](Properties& p) { p.imageDrawParams.keepAspect = 1; }, 0x5, 0},
      {"tiled picture", [](Properties& p) { p.imageDrawParams.drawMode = 2; }, 0, 0},
  };
  for (const FlagCase& c : cases) {
    TestKind o(1);
    // Comes before the case's change, which may alter how the picture is drawn. Without a picture
    // the bits for an empty object would be mixed into every row.
    GivePicture(&o, 5);
    c.set(o.properties);
    o.GetFlags().Reset();
    o.ComputeFlags();
    EXPECT_EQ(o.GetFlags().bits, 0x2u | c.bits) << c.name;
    EXPECT_EQ(o.GetFlags().transparencyLevel, c.level) << c.name;
  }
}

TEST_F(GraphicalObjectTest, EmptyObjectsAndTheirParents) {
  // No picture at all, no children: nothing to draw.
  TestKind bare(1);
  bare.GetFlags().Reset();
  bare.ComputeFlags();
  // 0x1007 is 0x2 from the reset, 0x5 for see-through and 0x1000 for nothing to draw.
  EXPECT_EQ(bare.GetFlags().bits, 0x1007u);

  // A picture named by an external resource with an empty file name, and
  // only empty children.
  TestKind unnamed(2);
  auto* file = new ORVPlayerExternalResourceObject(ORVObjectCode(4, 0, 0).GetClassId(), 3);
  unnamed.InsertAfter(file, nullptr);
  unnamed.properties.image = file->code;
  // The child has no picture either, so having a child does not by itself make the parent count as
  // filled.
  unnamed.InsertAfter(new TestKind(4), nullptr);
  EXPECT_TRUE(unnamed.IsEmpty(TRUE));
  unnamed.GetFlags().Reset();
  unnamed.ComputeFlags();
  EXPECT_EQ(unnamed.GetFlags().bits & 0x1005u, 0x1005u);

  // The file named: content.
  file->GetResourceProperties()->identifier.fileName = "a.bmp";
  // No flags were computed since the file was named, so IsEmpty looks at the resource as it is now
  // and does not answer from the 0x1000 bit set above.
  EXPECT_FALSE(unnamed.IsEmpty(FALSE));

  // A picture named but missing, over a child with a picture: see-through,
  // not empty below.
  TestKind missing(5);
  missing.properties.image = ORVObjectCode(4, 1, 99);
  auto* child = new TestKind(6);
  GivePicture(child, 7);
  missing.InsertAfter(child, nullptr);
  missing.GetFlags().Reset();
  missing.ComputeFlags();
  // The 0x1000 bit is off because the child has content, but 0x5 stays: the parent's own picture
  // cannot be found and covers nothing.
  EXPECT_EQ(missing.GetFlags().bits, 0x7u);
}

TEST_F(GraphicalObjectTest, ChildFlagsMarkParentsAndDynamicLevels) {
  TestKind* parent = Add(1, {0, 0, 200, 200});
  TestKind* translucent = Add(2, {0, 0, 100, 100}, parent);
  translucent->properties.opacity = 128;
  TestKind* still = Add(3, {0, 0, 100, 100});
  TestKind* moving = Add(4, {0, 0, 100, 100});
  moving->properties.draggable = 1;
  // Gives all four a picture, so that the bits checked below come from opacity and dragging and
  // not from being empty.
  for (TestKind* o : {parent, translucent, still, moving}) GivePicture(o, 50 + o->code.number);
  Enter(false);
  EXPECT_EQ(translucent->GetFlags().bits & 0x40u, 0x40u);
  EXPECT_EQ(parent->GetFlags().bits & 0x801u, 0x801u);  // its child blends onto it
  EXPECT_EQ(translucent->GetFlags().bits & 0x8u, 0u);   // its own level has nothing moving
  // The page level holds a draggable object: all of it is dynamic.
  for (TestKind* o : {parent, still, moving}) EXPECT_EQ(o->GetFlags().bits & 0x8u, 0x8u) << o->code.number;
  // IsDynamic agrees with bit 0x8. The object is fixed itself, but shares its level with one that
  // can be dragged.
  EXPECT_TRUE(still->IsDynamic());
  EXPECT_FALSE(translucent->IsDynamic());
}

TEST(DrawFlagsTest, ResetAndAssignKeepTheKindsBits) {
  ORVDrawFlags f;
  EXPECT_EQ(f.bits, 0x2u);
  f.bits = 0xFFFFFFFFu;
  f.blendX = 4;
  f.transparencyLevel = 9;
  f.Reset();
  // Reset clears the low 13 bits (0x1FFF), sets 0x2 and leaves everything from 0x2000 up as it
  // was: 0xFFFFFFFF becomes 0xFFFFE002. The upper bits belong to the kind of object, and clearing
  // them here would lose its state.
  EXPECT_EQ(f.bits, 0xFFFFE002u);
  EXPECT_EQ(f.blendX, 0);
  EXPECT_EQ(f.transparencyLevel, 0);

  ORVDrawFlags source;
  source.bits = 0x00015441u;  // 0x10000 is the source kind's own
  source.blendX = 1;
  source.blendY = 2;
  source.transparencyLevel = 3;
  ORVDrawFlags target;
  target.bits = 0x00020FFFu;
  target.Assign(source);
  // The low 13 bits come from the source, 0x15441 & 0x1FFF = 0x1441, and the rest from the target,
  // 0x20000. The source's 0x10000 and 0x4000 are not carried over.
  EXPECT_EQ(target.bits, 0x00021441u);
  EXPECT_EQ(target.blendY, 2);
  EXPECT_EQ(target.transparencyLevel, 3);
}

// Limits are applied by the getters and not when a value is stored: opacity and shadow level read
// as 0..256, the return time as 0 or more. Code that uses the raw property must expect values
// outside those ranges.
TEST_F(GraphicalObjectTest, ValuesAreKeptInRangeWhereUsed) {
  struct Case {
    int16_t stored;
    int32_t level;
  };
  for (const Case& c : {Case{-20, 0}, Case{0, 0}, Case{128, 128}, Case{256, 256}, Case{300, 256}}) {
    TestKind o(1);
    o.properties.opacity = c.stored;
    o.properties.shadowLevel = c.stored;
    EXPECT_EQ(o.GetOpacity(), c.level);
    EXPECT_EQ(o.GetShadowLevel(), c.level);
    EXPECT_EQ(o.properties.opacity, c.stored);  // the record keeps what it read
  }
  TestKind o(1);
  o.properties.dragReturnTime = -500;
  EXPECT_EQ(o.GetDragReturnTime(), 0);
  o.properties.dragReturnTime = 700;
  EXPECT_EQ(o.GetDragReturnTime(), 700);
  EXPECT_FALSE(o.IsDraggable());
  o.properties.draggable = 1;
  EXPECT_TRUE(o.IsDraggable());
  // Being draggable is a setting, being dragged a state; setting the first does not start the
  // second.
  EXPECT_FALSE(o.IsDragging());
}

// ---- copies ------------------------------------------------------------------------------------

TEST_F(GraphicalObjectTest, CloneKeepsRectangleAndGuidesOnly) {
  TestKind* o = Add(1, {10, 10, 60, 60});
  // The order is not left, top, right, bottom: the checks below find 2 in right and 4 in bottom.
  o->Guides() = {1, 2, 3, 4};
  Enter();
  std::unique_ptr<ORVObject> copy(o->Clone());
  auto* c = dynamic_cast<TestKind*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetRect(), ORVRect(10, 10, 60, 60));
  EXPECT_EQ(c->Guides().right, 2);
  EXPECT_EQ(c->Guides().bottom, 4);
  // The original is visible on its page at this point, but the copy starts out hidden, with an
  // unset screen rectangle and no saved z-index. Taking these over would make it look attached to
  // a page it is not on.
  EXPECT_FALSE(c->IsVisible());
  EXPECT_EQ(c->GetScreenRect(), ORVRect(0, 0, -1, -1));
  EXPECT_EQ(c->GetSavedZIndex(), -1);
}

}  // namespace
