// Dragging graphical objects on a page in a run view: which objects take a
// drop and in what order they are asked, the drop trigger the taker fires,
// the capture and z-order around a drag, and the slide home of a refused
// drop on the virtual clock.
#include "tests/objects/graphical_fixture.h"

#include "objects/drag_drop.h"

namespace graphical_test {
namespace {

constexpr uint32_t kDropMarker = 7000;
const ORVObjectCode kZero(0, 0, 0);
const ORVObjectCode kStranger(7, 10, 99);

// A list as the record reader leaves it: the codes, then the all-zero end.
std::vector<ORVObjectCode> List(std::initializer_list<ORVObjectCode> codes) {
  std::vector<ORVObjectCode> out(codes);
  out.push_back(kZero);
  return out;
}

// An event on `object` for the drop of `dropped`, posting the marker to
// (9,9,object's number).
void AddDropEvent(TestKind* object, const ORVObjectCode& dropped) {
  auto* event = new ORVEvent;
  auto* action = new ORVObjectAction;
  action->target = ORVObjectCode(9, 9, object->code.number);
  action->actionCode = kDropMarker;
  event->CreateActionList()->Append(0, action);
  object->properties.events.Append(event);
  object->properties.eventMap.Append(new ORVDropTrigger(dropped), int16_t(object->properties.events.GetCount() - 1));
}

class DragDropTest : public GraphicalTest {
 protected:
  // The dragged object, 1, at (100,100,150,130), draggable.
  TestKind* AddDragged(int16_t returnTime = 1000) {
    TestKind* d = Add(1, ORVRect(100, 100, 150, 130));
    d->properties.draggable = 1;
    d->properties.dragReturnTime = returnTime;
    return d;
  }
  // A drop target that covers the dragged object wherever it is let go here.
  TestKind* AddTarget(int32_t number, ORVRecursiveObjectContainer* parent = nullptr) {
    TestKind* t = Add(number, ORVRect(0, 0, 640, 480), parent);
    t->properties.acceptsDrops = 1;
    AddDropEvent(t, ORVObjectCode(7, 10, 1));
    return t;
  }
  size_t Drops(TestKind* on) const { return app->PostsOf(kDropMarker, ORVObjectCode(9, 9, on->code.number)).size(); }
  // Runs the update pump once the clock has reached `now` (reading the
  // clock costs time: it may stand a little past it).
  void RunUpdatesAt(uint32_t now) {
    const uint32_t before = timeGetTime();
    if (orv::TimeBefore(before, now)) Sleep(now - before);
    app->GetUpdateController()->Run();
  }
  // A drag by (dx, dy) from a grip at (110, 110), let go there; answers the
  // time just after the release, at most a few ms after the return began.
  uint32_t DragBy(TestKind* d, int32_t dx, int32_t dy) {
    d->BeginDrag(110, 110);
    d->DragTo(110 + dx, 110 + dy, TRUE);
    d->DragTo(110 + dx, 110 + dy, FALSE);
    return timeGetTime();
  }
};

TEST_F(DragDropTest, ACandidateTakesTheDropOnlyWhenEveryRuleHolds) {
  struct Case {
    const char* name;
    ORVRect candidate;
    uint8_t acceptsDrops;
    std::vector<ORVObjectCode> allowedTargets;  // the dragged object's
    std::vector<ORVObjectCode> acceptedSources;  // the candidate's
    bool accepts;
  };
  const ORVObjectCode self(7, 10, 1), candidate(7, 10, 2);
  const Case cases[] = {
      {"wholly inside", ORVRect(90, 90, 200, 200), 1, {}, {}, true},
      {"the same rectangle", ORVRect(100, 100, 150, 130), 1, {}, {}, true},
      {"one column short", ORVRect(100, 100, 149, 130), 1, {}, {}, false},
      {"one row short", ORVRect(100, 100, 150, 129), 1, {}, {}, false},
      {"partly covered", ORVRect(120, 90, 200, 200), 1, {}, {}, false},
      {"left of it", ORVRect(101, 90, 200, 200), 1, {}, {}, false},
      {"does not accept drops", ORVRect(90, 90, 200, 200), 0, {}, {}, false},
      {"an allowed target", ORVRect(90, 90, 200, 200), 1, List({kStranger, candidate}), {}, true},
      {"not an allowed target", ORVRect(90, 90, 200, 200), 1, List({kStranger}), {}, false},
      // Codes after the list's end do not count.
      {"listed after the end", ORVRect(90, 90, 200, 200), 1, {kStranger, kZero, candidate}, {}, false},
      {"an accepted source", ORVRect(90, 90, 200, 200), 1, {}, List({self}), true},
      {"not an accepted source", ORVRect(90, 90, 200, 200), 1, {}, List({kStranger}), false},
      {"both lists hold", ORVRect(90, 90, 200, 200), 1, List({candidate}), List({self}), true},
  };
  TestKind* d = AddDragged();
  TestKind* c = Add(2, ORVRect(0, 0, 10, 10));
  AddDropEvent(c, self);
  AddDropEvent(c, kStranger);
  Enter();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c->SetRect(k.candidate);
    c->properties.acceptsDrops = k.acceptsDrops;
    d->properties.allowedTargets = k.allowedTargets;
    c->properties.acceptedSources = k.acceptedSources;
    const size_t before = Drops(c);
    EXPECT_EQ(c->AcceptDrop(d), k.accepts ? TRUE : FALSE);
    // The taker fires the drop of that very object, once.
    EXPECT_EQ(Drops(c) - before, k.accepts ? 1u : 0u);
  }
  // An empty object at the very bottom of the range has no last pixel to
  // lie inside anything.
  const ORVRect home = d->GetRect();
  c->SetRect(ORVRect(INT32_MIN, INT32_MIN, 0, 0));
  d->SetRect(ORVRect(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN));
  EXPECT_FALSE(c->AcceptDrop(d));
  d->SetRect(home);
  // A hidden candidate takes nothing.
  c->SetRect(ORVRect(90, 90, 200, 200));
  c->properties.acceptsDrops = 1;
  d->properties.allowedTargets.clear();
  c->properties.acceptedSources.clear();
  ASSERT_TRUE(c->AcceptDrop(d));
  c->Hide(0);
  ASSERT_FALSE(c->IsVisible());
  EXPECT_FALSE(c->AcceptDrop(d));
}

TEST_F(DragDropTest, TheObjectFollowsThePointerAndStaysWhereTheFirstTakerInPreOrderIsFound) {
  // Bottom to top: 2, 3 holding 4, the dragged 1. The dragged object
  // allows only 3 and 4; 3 accepts no drops, so its child 4 takes it.
  TestKind* two = AddTarget(2);
  TestKind* three = AddTarget(3);
  TestKind* four = AddTarget(4, three);
  TestKind* d = AddDragged();
  three->properties.acceptsDrops = 0;
  d->properties.allowedTargets = List({three->code, four->code});
  Enter();
  d->BeginDrag(110, 110);
  EXPECT_EQ(view->GetCaptureObject(), d);
  EXPECT_TRUE(d->IsDragging());
  EXPECT_EQ(app->PostsOf(orv::action::kBringToFront, d->code).size(), 1u);
  d->DragTo(140, 90, TRUE);
  EXPECT_EQ(d->GetRect(), ORVRect(130, 80, 180, 110));
  d->DragTo(310, 210, TRUE);
  EXPECT_EQ(d->GetRect(), ORVRect(300, 200, 350, 230));
  EXPECT_TRUE(app->PostsOf(orv::action::kRestoreZOrder, d->code).empty());
  EXPECT_FALSE(d->GetDragController()->Drag(310, 210, TRUE));
  EXPECT_TRUE(d->GetDragController()->Drag(311, 210, FALSE));
  EXPECT_EQ(Drops(two), 0u);
  EXPECT_EQ(Drops(three), 0u);
  EXPECT_EQ(Drops(four), 1u);
  // It stays where it was let go and cannot be dragged again.
  EXPECT_EQ(d->GetRect(), ORVRect(300, 200, 350, 230));
  EXPECT_EQ(d->GetDragController()->GetState(), ORVDragDropController::kDropped);
  EXPECT_FALSE(d->IsDraggable());
  EXPECT_FALSE(d->IsDragging());
  EXPECT_EQ(app->PostsOf(orv::action::kRestoreZOrder, d->code).size(), 1u);
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  // Later moves change nothing.
  d->DragTo(10, 10, TRUE);
  EXPECT_EQ(d->GetRect(), ORVRect(300, 200, 350, 230));
}

TEST_F(DragDropTest, ADraggedObjectThatAcceptsDropsIsDroppedOnItself) {
  TestKind* d = AddDragged();
  d->properties.acceptsDrops = 1;
  AddDropEvent(d, d->code);
  Enter();
  DragBy(d, 30, 0);
  EXPECT_EQ(Drops(d), 1u);
  EXPECT_EQ(d->GetDragController()->GetState(), ORVDragDropController::kDropped);
}

TEST_F(DragDropTest, ARefusedDropSlidesHomeOverTheReturnTime) {
  struct Case {
    const char* name;
    int16_t returnTime;
    struct Step {
      uint32_t after;  // ms after the release
      int32_t left;
      int32_t state;
    };
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // Released 200 pixels right of home (left 100); each point holds for
      // the few ms the clock may run ahead.
      {"a second",
       1000,
       {{0, 300, 3}, {500, 200, 3}, {995, 101, 3}, {1000, 100, 0}, {1500, 100, 0}}},
      {"no time at all", 0, {{0, 100, 0}}},
      // A negative time from the file would never end the return.
      {"a negative time", -5, {{0, 100, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    TestKind* target = Add(2, ORVRect(0, 0, 50, 50));
    target->properties.acceptsDrops = 1;
    TestKind* d = AddDragged(c.returnTime);
    Enter();
    const uint32_t released = DragBy(d, 200, 0);
    EXPECT_EQ(d->GetRect(), ORVRect(300, 100, 350, 130));
    EXPECT_EQ(view->GetCaptureObject(), nullptr);
    EXPECT_EQ(app->PostsOf(orv::action::kRestoreZOrder, d->code).size(), 1u);
    EXPECT_TRUE(d->IsDraggable());
    for (const auto& step : c.steps) {
      SCOPED_TRACE(step.after);
      RunUpdatesAt(released + step.after);
      EXPECT_EQ(d->GetRect(), ORVRect(step.left, 100, step.left + 50, 130));
      EXPECT_EQ(d->GetDragController()->GetState(), step.state);
      EXPECT_EQ(d->IsDragging(), step.state == 3 ? TRUE : FALSE);
    }
  }
}

// Hidden mid-drag, the object would hold the capture with no release to
// come: the drag ends there, nothing is dropped, and it goes home.
TEST_F(DragDropTest, AnObjectHiddenMidDragGivesUpTheCaptureAndGoesHome) {
  TestKind* target = AddTarget(2);
  TestKind* d = AddDragged(1000);
  Enter();
  d->BeginDrag(110, 110);
  d->DragTo(310, 110, TRUE);
  ASSERT_EQ(view->GetCaptureObject(), static_cast<ORVGraphicalLink*>(d));
  d->Hide(0);
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  EXPECT_EQ(d->GetDragController()->GetState(), ORVDragDropController::kReturning);
  EXPECT_EQ(app->PostsOf(orv::action::kRestoreZOrder, d->code).size(), 1u);
  const uint32_t hidden = timeGetTime();
  RunUpdatesAt(hidden + 1100);
  EXPECT_EQ(d->GetRect(), ORVRect(100, 100, 150, 130));
  EXPECT_EQ(d->GetDragController()->GetState(), ORVDragDropController::kIdle);
  EXPECT_EQ(Drops(target), 0u);
}

TEST_F(DragDropTest, LeavingThePageMidDragOrMidReturnPutsTheObjectHome) {
  for (bool returning : {false, true}) {
    SCOPED_TRACE(returning ? "returning" : "dragging");
    TearDown();
    SetUp();
    TestKind* target = AddTarget(2);
    TestKind* d = AddDragged(1000);
    Enter();
    d->BeginDrag(110, 110);
    d->DragTo(310, 110, TRUE);
    if (returning) {
      // Let go over nothing that takes it: on its way home when the page goes.
      target->properties.acceptsDrops = 0;
      d->DragTo(310, 110, FALSE);
      target->properties.acceptsDrops = 1;
    }
    page->Leave(view.get());
    entered = false;
    EXPECT_FALSE(d->IsDragging());
    EXPECT_EQ(d->GetRect(), ORVRect(100, 100, 150, 130));
    // Shown again, a plain move over the target (what a hot spot passes on
    // while it thinks a drag runs) drops nothing: no button was pressed.
    Enter();
    d->DragTo(320, 120, FALSE);
    EXPECT_EQ(Drops(target), 0u);
    EXPECT_EQ(d->GetRect(), ORVRect(100, 100, 150, 130));
    EXPECT_TRUE(d->IsDraggable());
  }
}

TEST_F(DragDropTest, EveryDragIsMeasuredFromTheFirstHome) {
  TestKind* d = AddDragged(0);
  Enter();
  const uint32_t released = DragBy(d, 50, 40);
  RunUpdatesAt(released + 10);
  ASSERT_EQ(d->GetRect(), ORVRect(100, 100, 150, 130));
  ORVDragDropController* controller = d->GetDragController();
  // The object is moved elsewhere; the next drag still starts from home.
  d->SetRect(ORVRect(400, 400, 450, 430));
  d->BeginDrag(0, 0);
  EXPECT_EQ(d->GetDragController(), controller);
  d->DragTo(5, 7, TRUE);
  EXPECT_EQ(d->GetRect(), ORVRect(105, 107, 155, 137));
  EXPECT_EQ(controller->GetHomeRect(), ORVRect(100, 100, 150, 130));
}

}  // namespace
}  // namespace graphical_test
