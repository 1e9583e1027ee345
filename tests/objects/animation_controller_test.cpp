// Animation controllers moving a real graphical object on a page, on the
// virtual clock, driven by the update controller as the main loop's pump
// drives it: paths, fly in and out, the three bounces, and the life cycle.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/animation_controller.h"
#include "objects/frame.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/page.h"
#include "runtime/update_controller.h"
#include "tests/graphics/null_app.h"

namespace {

using Path = ORVAnimationController::ORVAnimationPath;
using Properties = ORVAnimationController::ORVAnimationControllerProperties;

constexpr uint32_t kPageClass = 0u | 4u << 16;
constexpr uint32_t kMovedClass = 1u | 91u << 16;
constexpr uint32_t kPlainClass = 1u | 92u << 16;

class UpdatesApp : public orv::test::NullApp {
 public:
  ORVUpdateController* GetUpdateController() override { return &updates; }
  ORVUpdateController updates;
};

// A graphical kind that notes every rectangle it is given.
class Moved : public ORVGraphicalObject {
 public:
  explicit Moved(int32_t number) : ORVGraphicalObject(kMovedClass, number) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override { return nullptr; }
  void SetRect(const ORVRect& r) override {
    given.push_back(r);
    ORVGraphicalObject::SetRect(r);
  }
  ORVGraphicalObjectProperties properties;
  std::vector<ORVRect> given;
};

// Not graphical: nothing to move.
class Plain : public ORVObject {
 public:
  Plain() : ORVObject(kPlainClass, 1) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override { return nullptr; }
  ORVObjectObjectProperties properties;
};

// A page 200x100 holding one 20x10 object with a controller child.
class AnimationControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    page = std::make_unique<ORVPlayerPage>(kPageClass, 1);
    page->GetPageProperties()->pageRect = ORVRect(0, 0, 200, 100);
  }
  void TearDown() override {
    if (moved) moved->Detach(0);
    page.reset();
  }

  ORVAnimationController* Make(ORVRecursiveObjectContainer* parent, const ORVRect& r, int32_t type,
                               std::vector<Path::Entry> path = {}) {
    moved = new Moved(1);
    moved->properties.rect = r;
    parent->InsertAfter(moved, nullptr);
    controller = new ORVPlayerAnimationController(orv::classid::kAnimationController, 2);
    moved->InsertAfter(controller, nullptr);
    Properties* p = controller->GetAnimationProperties();
    p->type = type;
    for (const Path::Entry& e : path) p->path.Append(e);
    moved->Attach(page.get(), TRUE);
    moved->SetRect(r);
    moved->given.clear();
    return controller;
  }
  Properties* Props() { return controller->GetAnimationProperties(); }

  // The pump: time passes, then every due target runs.
  void After(uint32_t ms) {
    Sleep(ms);
    app.updates.Run();
  }
  // Steps of 10 ms until the movement ends (or `limit` ms pass).
  uint32_t RunToEnd(uint32_t limit = 100000) {
    uint32_t spent = 0;
    while (controller->IsRunning() && spent < limit) {
      After(10);
      spent += 10;
    }
    return spent;
  }
  ORVPoint Centre() const {
    const ORVRect& r = moved->GetRect();
    return ORVPoint(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
  }

  UpdatesApp app;
  std::unique_ptr<ORVPlayerPage> page;
  Moved* moved = nullptr;
  ORVAnimationController* controller = nullptr;
};

TEST_F(AnimationControllerTest, APathPlacesTheCentreByTheTimeElapsed) {
  Make(page.get(), ORVRect(40, 45, 61, 56), ORVAnimationController::kPath,
       {{0, 50, 0, 0}, {100, 50, 1000, 0}});
  controller->StartAnimation();
  // The first step shows the first point at once; an odd size keeps its
  // extra pixel on the right and the bottom.
  EXPECT_EQ(moved->GetRect(), ORVRect(-10, 45, 11, 56));
  EXPECT_EQ(moved->GetAnimationController(), controller);
  After(500);
  EXPECT_EQ(moved->GetRect(), ORVRect(40, 45, 61, 56));
  After(499);
  EXPECT_EQ(Centre().x, 99);
  EXPECT_TRUE(controller->IsRunning());
  // The end is not drawn: the object stays where the last step put it.
  moved->given.clear();
  After(1);
  EXPECT_FALSE(controller->IsRunning());
  EXPECT_TRUE(moved->given.empty());
  EXPECT_EQ(Centre().x, 99);
  EXPECT_EQ(moved->GetAnimationController(), nullptr);
  // From then on the controller stays idle.
  uint32_t due = 0;
  controller->Update(&due);
  EXPECT_EQ(due, 0xFFFFFFFFu);
}

TEST_F(AnimationControllerTest, ADurationZeroPointIsJumpedToAtOnce) {
  Make(page.get(), ORVRect(0, 0, 20, 10), ORVAnimationController::kPath,
       {{0, 0, 0, 0}, {60, 70, 0, 0}, {100, 70, 400, 0}});
  controller->StartAnimation();
  EXPECT_EQ(moved->GetRect(), ORVRect(50, 65, 70, 75));
  After(200);
  EXPECT_EQ(moved->GetRect(), ORVRect(70, 65, 90, 75));
}

TEST_F(AnimationControllerTest, AnEmptyPathEndsAtOnceWithoutMoving) {
  Make(page.get(), ORVRect(5, 6, 25, 16), ORVAnimationController::kPath);
  controller->StartAnimation();
  EXPECT_FALSE(controller->IsRunning());
  EXPECT_TRUE(moved->given.empty());
  EXPECT_EQ(moved->GetAnimationController(), nullptr);
}

TEST_F(AnimationControllerTest, AFlyInComesFromAboveAndEndsExactlyInPlace) {
  Make(page.get(), ORVRect(90, 45, 110, 55), ORVAnimationController::kFlyIn);
  Props()->flyInAngle = 0;
  Props()->flyInDuration = 1000;
  controller->StartAnimation();
  // Straight above the centre, half the object's height above the top edge.
  EXPECT_EQ(Centre(), ORVPoint(100, -5));
  EXPECT_EQ(moved->GetRect(), ORVRect(90, -10, 110, 0));
  After(500);
  EXPECT_EQ(Centre(), ORVPoint(100, 22));
  After(500);
  EXPECT_FALSE(controller->IsRunning());
  EXPECT_EQ(moved->GetRect(), ORVRect(90, 45, 110, 55));
  EXPECT_EQ(moved->GetAnimationController(), nullptr);
  // The path built for the flight replaced the record's.
  ASSERT_EQ(Props()->path.GetCount(), 2);
  EXPECT_EQ(Props()->path.At(0).value, 255);
}

TEST_F(AnimationControllerTest, AFlyOutAt90LeavesToTheRightAtTheSameHeight) {
  Make(page.get(), ORVRect(90, 45, 110, 55), ORVAnimationController::kFlyOut);
  Props()->flyOutAngle = 90;
  Props()->flyOutDuration = 1000;
  controller->StartAnimation();
  EXPECT_EQ(moved->GetRect(), ORVRect(90, 45, 110, 55));
  After(500);
  EXPECT_EQ(Centre(), ORVPoint(155, 50));
  After(490);
  EXPECT_EQ(Centre(), ORVPoint(208, 50));
  After(10);
  // Ended: left where the last moving step put it.
  EXPECT_FALSE(controller->IsRunning());
  EXPECT_EQ(Centre(), ORVPoint(208, 50));
}

TEST_F(AnimationControllerTest, PathsInsideAFrameAreFrameRelative) {
  auto* frame = new ORVPlayerFrame(1u | 3u << 16, 9);
  page->InsertAfter(frame, nullptr);
  frame->SetLayoutRect(ORVRect(50, 50, 150, 100));
  Make(frame, ORVRect(60, 60, 80, 70), ORVAnimationController::kPath, {{0, 0, 0, 0}, {100, 0, 1000, 0}});
  controller->StartAnimation();
  EXPECT_EQ(moved->GetRect(), ORVRect(40, 45, 60, 55));
  After(500);
  EXPECT_EQ(Centre(), ORVPoint(100, 50));
  moved->Detach(0);
  moved = nullptr;
}

TEST_F(AnimationControllerTest, ABounceMovesByTimeReversesAtEdgesAndStopsAtItsLimit) {
  Make(page.get(), ORVRect(100, 20, 120, 30), ORVAnimationController::kBounce);
  Props()->speed = 2;
  Props()->reversalLimit = 3;
  controller->StartAnimation();
  // 2 pixels per 10 ms on both axes: 20 pixels in 100 ms.
  After(100);
  EXPECT_EQ(moved->GetRect(), ORVRect(120, 40, 140, 50));
  // One late step at 700 ms finds it past the right and the bottom edge:
  // kept inside, both directions reversed, two reversals.
  After(600);
  EXPECT_EQ(moved->GetRect(), ORVRect(180, 90, 200, 100));
  EXPECT_EQ(controller->GetReversals(), 2);
  // Back up and left from there: the top edge 450 ms later is the third.
  After(10);
  EXPECT_EQ(moved->GetRect(), ORVRect(178, 88, 198, 98));
  EXPECT_EQ(RunToEnd(), 440u);
  EXPECT_EQ(moved->GetRect(), ORVRect(90, 0, 110, 10));
  EXPECT_EQ(controller->GetReversals(), 3);
  EXPECT_FALSE(controller->IsRunning());
  // The moved object is told, so a show or hide through a bounce finishes.
  EXPECT_EQ(moved->GetAnimationController(), nullptr);
}

TEST_F(AnimationControllerTest, ACornerCountingTwoReversalsStillEndsAtTheLimit) {
  Make(page.get(), ORVRect(100, 20, 120, 30), ORVAnimationController::kBounce);
  Props()->speed = 2;
  Props()->reversalLimit = 1;
  controller->StartAnimation();
  After(700);  // past the right and the bottom edge at once
  EXPECT_EQ(controller->GetReversals(), 2);
  EXPECT_FALSE(controller->IsRunning());
  EXPECT_EQ(moved->GetAnimationController(), nullptr);
}

TEST_F(AnimationControllerTest, AVerticalBounceSettlesExactlyOnItsSavedRectangle) {
  Make(page.get(), ORVRect(90, 33, 110, 43), ORVAnimationController::kVerticalBounce);
  Props()->speed = 3;
  Props()->reversalLimit = 2;
  controller->StartAnimation();
  int32_t highest = 1000, lowest = -1000;
  uint32_t spent = 0;
  while (controller->IsRunning() && spent < 10000) {
    After(10);
    spent += 10;
    highest = std::min(highest, moved->GetRect().top);
    lowest = std::max(lowest, moved->GetRect().bottom);
    EXPECT_EQ(moved->GetRect().left, 90);
  }
  EXPECT_FALSE(controller->IsRunning());
  EXPECT_EQ(highest, 0);
  EXPECT_EQ(lowest, 100);
  EXPECT_EQ(controller->GetReversals(), 2);
  EXPECT_EQ(moved->GetRect(), ORVRect(90, 33, 110, 43));
  EXPECT_EQ(moved->GetAnimationController(), nullptr);
}

TEST_F(AnimationControllerTest, ANegativeSpeedStartsUpwards) {
  Make(page.get(), ORVRect(90, 45, 110, 55), ORVAnimationController::kVerticalBounce);
  Props()->speed = -1;
  controller->StartAnimation();
  After(100);
  EXPECT_EQ(moved->GetRect(), ORVRect(90, 35, 110, 45));
  After(350);
  EXPECT_EQ(moved->GetRect(), ORVRect(90, 0, 110, 10));
  EXPECT_EQ(controller->GetReversals(), 1);
  After(100);
  EXPECT_EQ(moved->GetRect(), ORVRect(90, 10, 110, 20));
}

TEST_F(AnimationControllerTest, AHorizontalBounceKeepsTheObjectInsideVerticallyToo) {
  Make(page.get(), ORVRect(90, 95, 110, 105), ORVAnimationController::kHorizontalBounce);
  Props()->speed = 2;
  controller->StartAnimation();
  EXPECT_EQ(moved->GetRect(), ORVRect(90, 90, 110, 100));
  After(100);
  EXPECT_EQ(moved->GetRect(), ORVRect(110, 90, 130, 100));
}

TEST_F(AnimationControllerTest, AStartResetsTheMovementAndDetachStopsIt) {
  Make(page.get(), ORVRect(90, 45, 110, 55), ORVAnimationController::kVerticalBounce);
  Props()->speed = 1;
  controller->StartAnimation();
  After(100);
  EXPECT_EQ(moved->GetRect().top, 55);
  controller->StartAnimation();  // from where it stands now
  After(50);
  EXPECT_EQ(moved->GetRect().top, 60);
  moved->Detach(0);
  EXPECT_FALSE(controller->IsRunning());
  moved->given.clear();
  After(100);
  EXPECT_TRUE(moved->given.empty());
}

// "Due at once" must stay at once in the clock's upper half and across its
// wrap, where a due time of 0 orders after the current time.
TEST_F(AnimationControllerTest, StepsGoOnInTheClocksUpperHalfAndAcrossItsWrap) {
  for (uint32_t from : {0x7FFFFF00u, 0xFFFFFF00u}) {
    SCOPED_TRACE(from);
    Sleep(from - timeGetTime());
    Make(page.get(), ORVRect(0, 0, 20, 10), ORVAnimationController::kPath, {{0, 50, 0, 0}, {1000, 50, 1000, 0}});
    controller->StartAnimation();
    for (uint32_t t = 100; t <= 900; t += 100) {
      After(100);
      EXPECT_EQ(Centre().x, int32_t(t)) << t;
    }
    EXPECT_TRUE(controller->IsRunning());
    moved->Detach(0);
    page->Remove(moved, FALSE);
    delete moved;
    moved = nullptr;
  }
}

TEST_F(AnimationControllerTest, WithoutBoundsOrAGraphicalParentNothingBreaks) {
  // No page, instance or frame: the bounds are (0, 0, -1, -1).
  moved = new Moved(1);
  controller = new ORVPlayerAnimationController(orv::classid::kAnimationController, 2);
  moved->InsertAfter(controller, nullptr);
  controller->Attach(nullptr, 0);
  moved->SetRect(ORVRect(10, 10, 30, 20));
  Props()->type = ORVAnimationController::kBounce;
  Props()->speed = 5;
  controller->StartAnimation();
  After(50);
  EXPECT_TRUE(controller->IsRunning());
  controller->StopAnimation();
  delete moved;
  moved = nullptr;

  // A controller under an object that is not graphical has nothing to move.
  Plain plain;
  auto* lone = new ORVPlayerAnimationController(orv::classid::kAnimationController, 3);
  plain.InsertAfter(lone, nullptr);
  lone->Attach(page.get(), 0);
  lone->GetAnimationProperties()->path.Append({0, 0, 0, 0});
  lone->GetAnimationProperties()->path.Append({10, 0, 100, 0});
  lone->StartAnimation();
  EXPECT_FALSE(lone->IsRunning());
  plain.Detach(0);
}

}  // namespace
