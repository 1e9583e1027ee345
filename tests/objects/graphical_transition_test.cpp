// Graphical objects that show and hide through effects on their own
// surface and through their animation controllers: the end of each is
// reported once, and neither leaves the object stuck showing or hiding.
#include <gtest/gtest.h>

#include "graphics/fx_registration.h"
#include "graphics/timed_fx.h"
#include "objects/animation_controller.h"
#include "runtime/event_queue.h"
#include "runtime/update_controller.h"
#include "tests/objects/graphical_fixture.h"

namespace {

using namespace graphical_test;
namespace action = orv::action;
using Path = ORVAnimationController::ORVAnimationPath;

constexpr uint32_t kMarker = 9000;

class GraphicalTransitionTest : public GraphicalTest {
 protected:
  size_t AutoStarts(TestKind* o) const { return GraphicalTest::AutoStarts(o, kMarker); }
  // The page repaints the object over its screen rectangle.
  void Repaint(TestKind* o) { o->Draw(o->GetScreenRect(), view->GetScreenBuffer()->GetDrawContext()); }
  // Delivers every post of that verb to the object made so far.
  void DeliverAll(uint32_t verb, TestKind* o) {
    for (const Posted& p : app->PostsOf(verb, o->code)) app->RunQueueWhenDue(p);
  }
  TestKind* EffectObject(const char* show, const char* hide) {
    TestKind* o = Add(1, {10, 10, 110, 60});
    GivePicture(o, 50);
    o->properties.showEffect.name = show;
    o->properties.hideEffect.name = hide;
    o->properties.fullScreenEffect = 0;  // on its own surface
    AddAutoStartEvent(o, kMarker);
    return o;
  }
  // A controller child (0,9,n) moving o along a path of `ms`.
  ORVAnimationController* AddController(TestKind* o, int32_t n, int32_t type, uint16_t ms) {
    auto* c = new ORVPlayerAnimationController(orv::classid::kAnimationController, n);
    o->InsertAfter(c, nullptr);
    auto* p = c->GetAnimationProperties();
    p->type = type;
    p->path.Append({60, 35, 0, 0});
    p->path.Append({200, 35, ms, 0});
    p->flyOutDuration = ms;
    p->speed = 20;
    p->reversalLimit = 1;
    return c;
  }
  // The update controller runs in 10 ms steps until the controller stops.
  void RunAnimation(ORVAnimationController* c, uint32_t limit = 5000) {
    for (uint32_t spent = 0; c->IsRunning() && spent < limit; spent += 10) {
      Sleep(10);
      app->GetUpdateController()->Run();
    }
    EXPECT_FALSE(c->IsRunning());
  }
};

TEST_F(GraphicalTransitionTest, OwnSurfaceShowEffectEndsOnceThroughDraw) {
  TestKind* o = EffectObject("Test", "");
  o->properties.hideDelay = 600;
  Enter();
  ASSERT_TRUE(o->IsVisible());
  EXPECT_TRUE(o->IsShowing());
  EXPECT_TRUE(o->HasOwnBuffer());
  ASSERT_NE(o->GetTransition(), nullptr);
  EXPECT_TRUE(AsTest(o->GetTransition())->started);
  EXPECT_FALSE(AsTest(o->GetTransition())->reverse);
  EXPECT_EQ(AutoStarts(o), 0u);  // not at Start: at the end of the show
  EXPECT_TRUE(app->PostsOf(action::kHideObject, o->code).empty());

  Repaint(o);
  EXPECT_TRUE(app->PostsOf(action::kShowFinished, o->code).empty());
  AsTest(o->GetTransition())->finished = true;
  for (int i = 0; i < 3; ++i) Repaint(o);  // several dirty rectangles before the queue runs
  EXPECT_EQ(app->PostsOf(action::kShowFinished, o->code).size(), 1u);
  EXPECT_EQ(o->GetTransition(), nullptr);

  DeliverAll(action::kShowFinished, o);
  EXPECT_FALSE(o->IsShowing());
  EXPECT_EQ(AutoStarts(o), 1u);
  EXPECT_EQ(app->PostsOf(action::kHideObject, o->code).size(), 1u);
  EXPECT_TRUE(LiveEffects().empty());
}

TEST_F(GraphicalTransitionTest, OwnSurfaceHideEffectRunsInReverseThenHides) {
  TestKind* o = EffectObject("Test", "Test");
  Enter();
  // Asked to hide while its show runs: ignored.
  EXPECT_TRUE(Send(o, action::kHideObject));
  EXPECT_TRUE(o->IsVisible());
  EXPECT_FALSE(o->IsHiding());
  AsTest(o->GetTransition())->finished = true;
  Repaint(o);
  DeliverAll(action::kShowFinished, o);
  ASSERT_FALSE(o->IsShowing());

  Send(o, action::kHideObject);
  EXPECT_TRUE(o->IsVisible());
  EXPECT_TRUE(o->IsHiding());
  ASSERT_NE(o->GetTransition(), nullptr);
  EXPECT_TRUE(AsTest(o->GetTransition())->reverse);
  Repaint(o);
  EXPECT_TRUE(app->PostsOf(action::kHideFinished, o->code).empty());
  AsTest(o->GetTransition())->finished = true;
  Repaint(o);
  ASSERT_FALSE(app->PostsOf(action::kHideFinished, o->code).empty());
  DeliverAll(action::kHideFinished, o);
  EXPECT_FALSE(o->IsVisible());
  EXPECT_FALSE(o->IsHiding());
  EXPECT_FALSE(o->HasOwnBuffer());
  EXPECT_TRUE(LiveEffects().empty());
}

TEST_F(GraphicalTransitionTest, HiddenDuringItsShowItCanShowAgain) {
  TestKind* o = EffectObject("Test", "");
  Enter();
  ASSERT_TRUE(o->IsShowing());
  o->Hide(0);
  EXPECT_FALSE(o->IsVisible());
  EXPECT_FALSE(o->IsShowing());
  EXPECT_TRUE(LiveEffects().empty());
  Send(o, action::kShowObject);
  EXPECT_TRUE(o->IsShowing());
  AsTest(o->GetTransition())->finished = true;
  Repaint(o);
  DeliverAll(action::kShowFinished, o);
  EXPECT_FALSE(o->IsShowing());
  EXPECT_EQ(AutoStarts(o), 1u);
  // Now it takes a hide again.
  Send(o, action::kHideObject);
  EXPECT_FALSE(o->IsVisible());
}

// An end-of-show report still queued when the object is hidden belongs to
// the show that was cut short: it neither starts the hidden object nor ends
// the next show early.
TEST_F(GraphicalTransitionTest, AnEndOfShowQueuedBeforeAHideChangesNothing) {
  TestKind* o = EffectObject("Test", "");
  o->properties.hideDelay = 600;
  Enter();
  AsTest(o->GetTransition())->finished = true;
  Repaint(o);
  ASSERT_EQ(app->PostsOf(action::kShowFinished, o->code).size(), 1u);
  o->Hide(0);
  DeliverAll(action::kShowFinished, o);
  EXPECT_FALSE(o->IsVisible());
  EXPECT_EQ(AutoStarts(o), 0u);
  EXPECT_TRUE(app->PostsOf(action::kHideObject, o->code).empty());

  // Hidden with the report queued, then shown again by a new effect.
  Send(o, action::kShowObject);
  AsTest(o->GetTransition())->finished = true;
  Repaint(o);
  ASSERT_EQ(app->PostsOf(action::kShowFinished, o->code).size(), 2u);
  o->Hide(0);
  Send(o, action::kShowObject);
  ASSERT_TRUE(o->IsShowing());
  DeliverAll(action::kShowFinished, o);
  EXPECT_TRUE(o->IsShowing());
  EXPECT_NE(o->GetTransition(), nullptr);
  EXPECT_EQ(AutoStarts(o), 0u);

  AsTest(o->GetTransition())->finished = true;
  Repaint(o);
  DeliverAll(action::kShowFinished, o);
  EXPECT_FALSE(o->IsShowing());
  EXPECT_EQ(AutoStarts(o), 1u);
  EXPECT_EQ(app->PostsOf(action::kHideObject, o->code).size(), 1u);
}

// Every repaint after a hide effect's end reports it; the first report
// hides the object, and the later ones, still queued when it is shown
// again, leave it shown.
TEST_F(GraphicalTransitionTest, EndOfHideReportsLeftOverFromAnEarlierHideChangeNothing) {
  TestKind* o = EffectObject("", "Test");
  Enter();
  ASSERT_TRUE(o->IsVisible());
  ASSERT_FALSE(o->IsShowing());
  Send(o, action::kHideObject);
  ASSERT_TRUE(o->IsHiding());
  AsTest(o->GetTransition())->finished = true;
  for (int i = 0; i < 3; ++i) Repaint(o);
  ASSERT_EQ(app->PostsOf(action::kHideFinished, o->code).size(), 3u);
  Send(o, action::kHideFinished);  // the first one the queue delivers
  EXPECT_FALSE(o->IsVisible());
  Send(o, action::kShowObject);
  ASSERT_TRUE(o->IsVisible());
  DeliverAll(action::kHideFinished, o);
  EXPECT_TRUE(o->IsVisible());
  EXPECT_EQ(AutoStarts(o), 2u);
}

TEST_F(GraphicalTransitionTest, ShowAnimationEndsTheShowOnce) {
  TestKind* o = Add(1, {10, 10, 110, 60});
  GivePicture(o, 50);
  AddAutoStartEvent(o, kMarker);
  ORVAnimationController* c = AddController(o, 2, ORVAnimationController::kPath, 100);
  o->properties.showAnimation = c->code;
  Enter(false);
  EXPECT_FALSE(o->IsVisible());  // shown by its animation
  page->Start();
  EXPECT_TRUE(o->IsVisible());
  EXPECT_TRUE(o->IsShowing());
  EXPECT_TRUE(c->IsRunning());
  EXPECT_EQ(o->GetAnimationController(), c);
  RunAnimation(c);
  EXPECT_EQ(o->GetAnimationController(), nullptr);
  for (int i = 0; i < 3; ++i) Repaint(o);
  EXPECT_EQ(app->PostsOf(action::kShowFinished, o->code).size(), 1u);
  DeliverAll(action::kShowFinished, o);
  EXPECT_FALSE(o->IsShowing());
  EXPECT_EQ(AutoStarts(o), 1u);
}

TEST_F(GraphicalTransitionTest, UnbufferedObjectsEndTheirShowAnimationToo) {
  // A kind without a buffer of its own draws straight into the page: Draw
  // never sees the end of its show, the animation's end does.
  TestKind* o = Add(1, {10, 10, 110, 60});
  GivePicture(o, 50);
  o->unbuffered = true;
  o->properties.hideDelay = 200;
  ORVAnimationController* c = AddController(o, 2, ORVAnimationController::kPath, 100);
  o->properties.showAnimation = c->code;
  Enter();
  EXPECT_FALSE(o->HasOwnBuffer());
  ASSERT_TRUE(o->IsShowing());
  RunAnimation(c);
  DeliverAll(action::kShowFinished, o);
  EXPECT_FALSE(o->IsShowing());
  EXPECT_EQ(app->PostsOf(action::kHideObject, o->code).size(), 1u);
}

TEST_F(GraphicalTransitionTest, HideAnimationsEndAndHide) {
  struct Case {
    const char* name;
    int32_t type;
  };
  const Case cases[] = {
      {"path", ORVAnimationController::kPath},
      {"fly out", ORVAnimationController::kFlyOut},
      {"bounce with a limit", ORVAnimationController::kHorizontalBounce},
  };
  int32_t number = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestKind* o = Add(number, {100, 100, 140, 130});
    GivePicture(o, 100 + number);
    ORVAnimationController* c = AddController(o, number + 50, k.type, 100);
    o->properties.hideAnimation = c->code;
    if (!entered) Enter();
    else {
      o->Attach(page.get(), TRUE);
      o->Start();
    }
    ASSERT_TRUE(o->IsVisible());
    Send(o, action::kHideObject);
    EXPECT_TRUE(o->IsHiding());
    EXPECT_TRUE(o->IsVisible());
    RunAnimation(c);
    EXPECT_FALSE(o->IsVisible());
    EXPECT_FALSE(o->IsHiding());
    ++number;
  }
}

TEST_F(GraphicalTransitionTest, StartAnimationRunsWhileShownAndStopsAtHide) {
  TestKind* o = Add(1, {10, 10, 110, 60});
  GivePicture(o, 50);
  ORVAnimationController* c = AddController(o, 2, ORVAnimationController::kBounce, 100);
  c->GetAnimationProperties()->reversalLimit = -1;  // bounces until stopped
  o->properties.startAnimation = c->code;
  Enter();
  EXPECT_TRUE(c->IsRunning());
  Sleep(30);
  app->GetUpdateController()->Run();
  Send(o, action::kHideObject);
  EXPECT_FALSE(c->IsRunning());
  EXPECT_FALSE(o->IsVisible());
}

// A kind that draws straight into the page has no surface of its own for an
// effect to bring in: it shows and hides at once instead of waiting for the
// end of an effect that no repaint of its own would ever report.
TEST_F(GraphicalTransitionTest, AKindDrawingIntoThePageShowsAndHidesAtOnce) {
  TestKind* o = EffectObject("Test", "Test");
  o->drawsIntoParent = true;
  Enter();
  ASSERT_FALSE(o->HasOwnBuffer());
  EXPECT_TRUE(o->IsVisible());
  EXPECT_FALSE(o->IsShowing());
  EXPECT_EQ(o->GetTransition(), nullptr);
  EXPECT_EQ(AutoStarts(o), 1u);
  Send(o, action::kHideObject);
  EXPECT_FALSE(o->IsVisible());
  EXPECT_FALSE(o->IsHiding());
  EXPECT_TRUE(LiveEffects().empty());
}

// The player's own effects, on the objects' own surfaces.
class OwnSurfaceEffectTest : public GraphicalTransitionTest {
 protected:
  void SetUp() override {
    GraphicalTransitionTest::SetUp();
    orv::graphics::RegisterEffectsWith(app->fx);
    ORVRunView::SetEffectOps(orv::graphics::GetViewEffectOps());
  }
  void RunEffects(int times) {
    for (int i = 0; i < times; ++i) {
      Sleep(20);
      app->GetUpdateController()->Run();
      view->GetScreenBuffer()->Flush();
    }
  }
};

// Surfaces made afresh while an effect runs: the effect must not go on
// drawing from the surfaces that were deleted. It ends, and the show or hide
// it was running ends with it at the next repaint.
TEST_F(OwnSurfaceEffectTest, SurfacesMadeAfreshEndTheEffectOnTheOldOnes) {
  struct Case {
    const char* name;
    bool hide;
    bool throughParent;  // the parent's surfaces are made afresh, and so the child's
  };
  const Case cases[] = {{"show", false, false}, {"hide", true, false}, {"show in a parent", false, true}};
  std::vector<TestKind*> objects, parents;
  int32_t number = 1;
  for (const Case& k : cases) {
    TestKind* parent = k.throughParent ? Add(number + 100, {300, 200, 620, 460}) : nullptr;
    if (parent) parent->properties.opacity = 200;  // an own surface the child draws into
    TestKind* o = Add(number, {10 + 100 * number, 10, 110 + 100 * number, 60}, parent);
    if (parent) o->SetRect({310, 210, 410, 260});
    GivePicture(o, 50 + number);
    o->properties.fullScreenEffect = 0;
    o->properties.showEffect.name = k.hide ? "" : "Fade";
    o->properties.hideEffect.name = k.hide ? "Fade" : "";
    AddAutoStartEvent(o, kMarker + uint32_t(number));
    objects.push_back(o);
    parents.push_back(parent);
    ++number;
  }
  Enter();
  for (size_t i = 0; i < objects.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.name);
    TestKind* o = objects[i];
    if (k.hide) Send(o, action::kHideObject);
    ASSERT_TRUE(k.hide ? o->IsHiding() : o->IsShowing());
    ASSERT_NE(o->GetTransition(), nullptr);
    RunEffects(2);

    if (parents[i])
      parents[i]->RecreateSurfaces();
    else
      o->RecreateSurfaces();
    if (auto* effect = dynamic_cast<ORVTimedFX*>(o->GetTransition())) {
      ORVDrawingSurface* shown = o->GetConversionSurface() ? o->GetConversionSurface() : o->GetCurrentSurface();
      EXPECT_EQ(static_cast<ORVDrawingSurface*>(effect->GetNewImage()), shown);
    }
    RunEffects(3);
    Repaint(o);
    DeliverAll(k.hide ? action::kHideFinished : action::kShowFinished, o);
    if (k.hide) {
      EXPECT_FALSE(o->IsVisible());
    } else {
      EXPECT_TRUE(o->IsVisible());
      EXPECT_FALSE(o->IsShowing());
      EXPECT_EQ(GraphicalTest::AutoStarts(o, kMarker + uint32_t(i + 1)), 1u);
    }
  }
}

}  // namespace

namespace {

// Objects laid out afresh while their effects run (a window resized, say):
// their surfaces take the new size under the running effects, which go on
// drawing from them to their end; the show and then the hide end as usual.
TEST_F(OwnSurfaceEffectTest, ObjectsResizedDuringTheirEffectsEndTheirShowAndHide) {
  const char* names[] = {"Fade", "Pixel", "Blind", "Jigsaw", "Scroll", "Block", "Slide", "Zoom", "Shape"};
  // Each effect once on an object that shrinks and once on one that grows.
  std::vector<std::pair<TestKind*, bool>> objects;
  int32_t number = 1;
  for (const char* name : names)
    for (bool grows : {false, true}) {
      TestKind* o = Add(number, {10, 10, 110, 60});
      GivePicture(o, 50 + number);
      o->properties.fullScreenEffect = 0;
      o->properties.showEffect.name = name;
      o->properties.hideEffect.name = name;
      objects.emplace_back(o, grows);
      ++number;
    }
  Enter();
  auto resizeAndFinish = [&](bool toLarge) {
    RunEffects(2);
    int running = 0;
    for (auto& [o, grows] : objects) {
      if (!o->GetTransition()) continue;
      ++running;
      const bool large = grows == toLarge;
      o->SetRect(large ? ORVRect(5, 5, 305, 205) : ORVRect(20, 20, 52, 36));
    }
    // Only a scroll without a direction ends at once.
    EXPECT_GE(running, int(objects.size()) - 2);
    for (int i = 0; i < 300; ++i) {
      bool running = false;
      for (auto& [o, grows] : objects) running = running || o->GetTransition();
      if (!running) break;
      RunEffects(1);
      for (auto& [o, grows] : objects) Repaint(o);
    }
  };
  resizeAndFinish(true);
  for (auto& [o, grows] : objects) {
    SCOPED_TRACE(o->properties.showEffect.name.CStr());
    EXPECT_EQ(o->GetTransition(), nullptr);
    DeliverAll(action::kShowFinished, o);
    EXPECT_TRUE(o->IsVisible());
    EXPECT_FALSE(o->IsShowing());
    Send(o, action::kHideObject);
  }
  resizeAndFinish(false);
  for (auto& [o, grows] : objects) {
    SCOPED_TRACE(o->properties.hideEffect.name.CStr());
    EXPECT_EQ(o->GetTransition(), nullptr);
    DeliverAll(action::kHideFinished, o);
    EXPECT_FALSE(o->IsVisible());
    EXPECT_FALSE(o->IsHiding());
  }
}

}  // namespace

namespace {

// An object under an opaque one that covers it is never drawn, yet the end
// of its show and of its hide must still come: it would otherwise stay
// showing for good, deaf to a hide, its auto-start events never fired. The
// same for an object inside a covered parent.
TEST_F(OwnSurfaceEffectTest, ACoveredObjectsEffectsEndToo) {
  std::vector<TestKind*> covered;
  for (bool inParent : {false, true}) {
    TestKind* parent = inParent ? Add(10, {300, 200, 620, 460}) : nullptr;
    if (parent) {
      GivePicture(parent, 60);
      parent->properties.opacity = 200;  // an own surface the child draws into
    }
    TestKind* a = Add(inParent ? 11 : 1, inParent ? ORVRect{310, 210, 410, 260} : ORVRect{10, 10, 110, 60}, parent);
    GivePicture(a, inParent ? 61 : 51);
    a->properties.fullScreenEffect = 0;
    a->properties.showEffect.name = "Fade";
    a->properties.hideEffect.name = "Fade";
    AddAutoStartEvent(a, kMarker + uint32_t(a->code.number));
    covered.push_back(a);
    // Opaque, above, over the whole of it.
    TestKind* cover = Add(inParent ? 12 : 2, inParent ? ORVRect{290, 190, 630, 470} : ORVRect{0, 0, 200, 100});
    GivePicture(cover, inParent ? 62 : 52);
  }
  Enter();
  for (TestKind* a : covered) {
    SCOPED_TRACE(a->code.number);
    ASSERT_TRUE(a->IsShowing());
    RunEffects(60);
    // The page repaints where the effect ended.
    view->GetScreenBuffer()->PaintRect(a->GetScreenRect());
    EXPECT_EQ(a->GetTransition(), nullptr);
    DeliverAll(action::kShowFinished, a);
    EXPECT_FALSE(a->IsShowing());
    EXPECT_EQ(GraphicalTest::AutoStarts(a, kMarker + uint32_t(a->code.number)), 1u);
    Send(a, action::kHideObject);
    ASSERT_TRUE(a->IsHiding());
    RunEffects(60);
    view->GetScreenBuffer()->PaintRect(a->GetScreenRect());
    DeliverAll(action::kHideFinished, a);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(a->IsHiding());
  }
}

}  // namespace
