// Objects shown and hidden through their animation controllers in an
// interactive view: a fly-in show ends on the object's place and then ends
// the show; a bounce used as a hide animation ends and hides the object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/animation_controller.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/page.h"
#include "runtime/update_controller.h"
#include "tests/graphics/null_app.h"
#include "tests/runtime/document_fixture.h"

namespace {

constexpr uint32_t kPageClass = 0u | 4u << 16;
constexpr uint32_t kShownClass = 1u | 94u << 16;
// The object's showAnimation and hideAnimation name their controller by this code, so the
// controller that SetUp inserts must be created with the same number, 2.
const ORVObjectCode kControllerCode(0, 9, 2);

// Stores posted actions instead of running them, so a test decides when they take effect. It takes
// ownership of both pointers: the condition is deleted at once, and the action lives in the vector
// until delivered or destroyed.
class PumpApp : public orv::test::NullApp {
 public:
  ORVUpdateController* GetUpdateController() override { return &updates; }
  void PostAction(uint32_t, ORVObjectAction* action, ORVEventCondition* condition) override {
    delete condition;
    posted.emplace_back(action);
  }
  ORVUpdateController updates;
  std::vector<std::unique_ptr<ORVObjectAction>> posted;
};

class Shown : public ORVGraphicalObject {
 public:
  Shown() : ORVGraphicalObject(kShownClass, 1) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override { return nullptr; }
  ORVGraphicalObjectProperties properties;
};

class AnimationShowHideTest : public testing::Test {
 protected:
  void SetUp() override {
    page = std::make_unique<ORVPlayerPage>(kPageClass, 1);
    page->GetPageProperties()->pageRect = ORVRect(0, 0, 200, 100);
    shown = new Shown;
    shown->properties.rect = kPlace;
    page->InsertAfter(shown, nullptr);
    controller = new ORVPlayerAnimationController(orv::classid::kAnimationController, kControllerCode.number);
    shown->InsertAfter(controller, nullptr);
  }
  void TearDown() override {
    page->Leave(&view);
    // The loop has no count and ends at the first null child.
    for (int32_t i = 0; ORVRecursiveObjectContainer* c = page->ChildAt(i); ++i)
      if (auto* o = dynamic_cast<ORVObject*>(c)) o->Detach(0);
  }
  void Enter() {
    page->Enter(&view);
    shown->SetRect(kPlace);
  }
  // The pump in steps of 10 ms while the controller runs.
  void Pump() {
    // The cap of 1000 steps is 10 seconds on the virtual clock: a movement that never ends then
    // fails the checks that follow instead of hanging the test.
    for (int i = 0; controller->IsRunning() && i < 1000; ++i) {
      Sleep(10);
      app.updates.Run();
    }
  }
  // Delivers what the object posted to itself.
  void DeliverPosted() {
    // The batch is moved out first, so an action posted during delivery waits in app.posted for
    // the next call and can't disturb this loop.
    std::vector<std::unique_ptr<ORVObjectAction>> now = std::move(app.posted);
    app.posted.clear();
    for (auto& a : now) {
      ORVActionContext context(*a);
      shown->ReceiveAction(a.get(), context);
    }
  }
  ORVAnimationController::ORVAnimationControllerProperties* Props() { return controller->GetAnimationProperties(); }

  static constexpr ORVRect kPlace{90, 45, 110, 55};
  // Members are destroyed in reverse order, so the page goes before the view and the update
  // controller it was used with.
  PumpApp app;
  document_test::TestView view{5};
  std::unique_ptr<ORVPlayerPage> page;
  Shown* shown = nullptr;
  ORVAnimationController* controller = nullptr;
};

TEST_F(AnimationShowHideTest, AFlyInShowEndsOnThePlaceAndThenEndsTheShow) {
  shown->properties.showAnimation = kControllerCode;
  Props()->type = ORVAnimationController::kFlyIn;
  // 180 is straight down. The page's bottom edge, 100, plus half the object's height, 5, puts the
  // starting centre at (100, 105), so the top begins at 100.
  Props()->flyInAngle = 180;
  Props()->flyInDuration = 500;
  // Keeps entering apart from starting, so the still hidden object can be checked in between.
  view.startOnEnter = false;
  Enter();
  EXPECT_FALSE(shown->IsVisible());  // shown by its animation, at start
  page->Start();
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_TRUE(shown->IsShowing());
  // From below the bottom edge, straight up.
  EXPECT_EQ(shown->GetRect(), ORVRect(90, 100, 110, 110));
  Pump();
  EXPECT_EQ(shown->GetRect(), kPlace);
  EXPECT_EQ(shown->GetAnimationController(), nullptr);
  DeliverPosted();
  EXPECT_FALSE(shown->IsShowing());
  EXPECT_TRUE(shown->IsVisible());
}

TEST_F(AnimationShowHideTest, ABounceUsedToHideEndsAndHidesTheObject) {
  shown->properties.hideAnimation = kControllerCode;
  Props()->type = ORVAnimationController::kBounce;
  Props()->speed = 4;
  // At 4 pixels per 10 ms on both axes, the bottom edge is 45 pixels away and met after about 120
  // ms; the right edge, 90 pixels away, gives the second reversal after about 230 ms.
  Props()->reversalLimit = 2;
  Enter();
  ASSERT_TRUE(shown->IsVisible());
  ORVObjectAction hide;
  hide.target = shown->code;
  hide.actionCode = orv::action::kHideObject;
  ORVActionContext context(hide);
  EXPECT_TRUE(shown->ReceiveAction(&hide, context));
  EXPECT_TRUE(shown->IsHiding());
  EXPECT_TRUE(shown->IsVisible());
  Pump();
  EXPECT_EQ(controller->GetReversals(), 2);
  EXPECT_FALSE(controller->IsRunning());
  // No DeliverPosted is needed here: the hide is complete as soon as the bounce ends, within the
  // pump.
  EXPECT_FALSE(shown->IsVisible());
  EXPECT_FALSE(shown->IsHiding());
}

}  // namespace
