// Graphical objects on a page in a run view, in this process: an
// application that logs what is posted (and queues it for real), a run view
// with a screen buffer of the page's size, a test effect whose end the test
// decides, and a graphical kind of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/run_view.h"
#include "graphics/screen_buffer.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "orvfile/class_registry.h"
#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "platform/mm/mm.h"
#include "runtime/action_list.h"
#include "runtime/class_registrations.h"
#include "runtime/document_classes.h"
#include "runtime/event.h"
#include "runtime/event_condition.h"
#include "runtime/event_queue.h"
#include "runtime/fx_manager.h"
#include "runtime/object_action.h"
#include "runtime/page.h"
#include "runtime/player_app.h"
#include "runtime/resource_object.h"
#include "runtime/time.h"
#include "runtime/trigger.h"
#include "tests/support/action_record_reader.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/temp_file.h"

namespace graphical_test {

using Properties = ORVGraphicalObject::ORVGraphicalObjectProperties;

// The tests' own graphical kind, (7,10): the record and nothing more.
constexpr int16_t kKindCategory = 7;
constexpr int16_t kKindType = 10;

class TestKind : public ORVGraphicalObject {
 public:
  TestKind(uint32_t classId, int32_t number) : ORVGraphicalObject(classId, number) {}
  explicit TestKind(int32_t number) : TestKind(ORVObjectCode(kKindCategory, kKindType, 0).GetClassId(), number) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override {
    auto* copy = new TestKind(*this);
    copy->properties.CopyFrom(properties);
    return copy;
  }
  // Kinds that never keep a buffer of their own clear 0x2 (borders do).
  void ComputeFlags() override {
    ORVGraphicalObject::ComputeFlags();
    if (unbuffered) flags.bits &= ~ORVDrawFlags::kBuffered;
  }
  // A kind that always draws straight into the page, whatever its flags.
  void CreateSurfaces(ORVView* forView) override {
    if (!drawsIntoParent) {
      ORVGraphicalObject::CreateSurfaces(forView);
      return;
    }
    auto* runView = dynamic_cast<ORVRunView*>(forView);
    surfaces[pairIndex] = runView ? runView->GetScreenBuffer() : nullptr;
    UpdateSurfaceRect();
  }
  void LayoutChildren(const ORVRect& r) override {
    laidOut.push_back(r);
    ORVGraphicalObject::LayoutChildren(r);
  }
  Properties properties;
  std::vector<ORVRect> laidOut;
  bool unbuffered = false;
  bool drawsIntoParent = false;

 protected:
  TestKind(const TestKind& source) : ORVGraphicalObject(source) {}
};

inline void RegisterClasses() {
  orv::RegisterRuntimeClasses();
  orv::RegisterDocumentClasses();
  ORVClassRegistry::Instance()->Register(kKindCategory, kKindType, [](uint32_t c, int32_t n) -> ORVCodedObject* {
    return new TestKind(c, n);
  });
}

using orv::test::OpenTop;
using orv::test::ReadFirstAction;

// The record of the object folder `object` in slot 0 of a written
// container, or null when reading it threw the end-of-record exception.
template <typename Properties>
std::unique_ptr<Properties> ReadObjectRecord(const orv::writer::Container& c, const ORVObjectCode& object) {
  orv::test::OpenedCopy o(c.Serialise());
  EXPECT_TRUE(o.opened);
  OpenTop(o.file, 0);
  ORVFolderScope scope(&o.file);
  scope.Open(object, 8, 0, 1, 1);
  auto p = std::make_unique<Properties>();
  try {
    p->Read(o.file);
  } catch (ORVFileNonFatalException&) {
    return nullptr;
  }
  scope.Close();
  return p;
}

using orv::test::ScreenPixel;

// A transition effect standing in for the real ones: it travels as an
// opaque effect pointer and ends when the test says so.
struct TestEffect {
  bool synchronous = false;
  bool finished = false;
  bool started = false;
  bool reverse = false;
  int runs = 0;
};
inline std::set<TestEffect*>& LiveEffects() {
  static std::set<TestEffect*> live;
  return live;
}
inline bool& NextEffectSynchronous() {
  static bool next = false;
  return next;
}
inline TestEffect* AsTest(ORVFX* e) { return reinterpret_cast<TestEffect*>(e); }

class TestTransition : public ORVTransitionLink {
 public:
  BOOL IsFinished() override { return effect && effect->finished ? TRUE : FALSE; }
  void Paint(const ORVRect&, const ORVRect&) override {}
  TestEffect* effect = nullptr;
};

inline void InstallTestEffects(ORVFXManager& manager) {
  manager.RegisterEffect("Test", "Test",
                         [](const ORVFXManager::FXParams&, ORVDrawingSurface*, ORVDrawingSurface*,
                            ORVDrawingSurface*) -> ORVFX* {
                           auto* e = new TestEffect;
                           e->synchronous = NextEffectSynchronous();
                           LiveEffects().insert(e);
                           return reinterpret_cast<ORVFX*>(e);
                         });
  ORVViewEffectOps ops;
  ops.isSynchronous = [](ORVFX* e, BOOL) -> BOOL { return AsTest(e)->synchronous ? TRUE : FALSE; };
  ops.run = [](ORVFX* e, const ORVRect&, BOOL, BOOL) {
    ++AsTest(e)->runs;
    AsTest(e)->finished = true;
  };
  ops.start = [](ORVFX* e, BOOL reverse) {
    AsTest(e)->started = true;
    AsTest(e)->reverse = reverse != 0;
  };
  ops.asTransition = [](ORVFX* e) -> ORVTransitionLink* {
    static TestTransition face;
    face.effect = AsTest(e);
    return &face;
  };
  ops.destroy = [](ORVFX* e) {
    LiveEffects().erase(AsTest(e));
    delete AsTest(e);
  };
  ORVRunView::SetEffectOps(ops);
}

// What was posted, with the virtual time it was posted at.
struct Posted {
  uint32_t code;
  uint32_t delay;
  uint32_t at;
  ORVObjectCode target, view, page;
};

// The player with an event queue and the test effect; everything posted is
// logged, then queued unless recordOnly.
class GraphicalApp : public ORVPlayerApp {
 public:
  GraphicalApp() : ORVPlayerApp(nullptr) {
    eventQueue = new ORVEventQ;
    InstallTestEffects(fx);
  }
  ~GraphicalApp() override { DeletePublication(); }
  ORVFXManager* GetFXManager() override { return &fx; }
  void PostAction(uint32_t delay, ORVObjectAction* action, ORVEventCondition* condition) override {
    const uint32_t at = timeGetTime();
    posted.push_back({action->actionCode, delay, at, action->target, action->viewCode, action->pageCode});
    if (recordOnly) {
      delete action;
      delete condition;
      return;
    }
    // Queued as the player queues it, due at the time the log shows (the
    // clock may tick between two readings).
    eventQueue->Insert(EventDueTime(at, delay), action, condition);
  }
  // The posts of that verb to that object.
  std::vector<Posted> PostsOf(uint32_t code, const ORVObjectCode& target) const {
    std::vector<Posted> out;
    for (const Posted& p : posted)
      if (p.code == code && p.target == target) out.push_back(p);
    return out;
  }
  // Lets the virtual clock reach `now`, then delivers what is due, as the
  // timer does.
  void RunQueueAt(uint32_t now) {
    const uint32_t before = timeGetTime();
    if (orv::TimeBefore(before, now)) Sleep(now - before);
    EXPECT_EQ(timeGetTime(), now) << "the clock has passed the time asked for";
    Tick(now);
  }
  // Delivers what is due when that post falls due: at its time on the grid,
  // or now when the clock has already passed it (a delay-0 post is due at
  // once, wherever the clock stands when the test runs).
  void RunQueueWhenDue(const Posted& p) {
    const uint32_t due = EventDueTime(p.at, p.delay);
    if (orv::TimeBefore(timeGetTime(), due))
      RunQueueAt(due);
    else
      Tick(timeGetTime());
  }

  ORVFXManager fx;
  std::vector<Posted> posted;
  bool recordOnly = false;
};

// A run view without a window, with a screen buffer of the page's size.
class TestRunView : public ORVRunView {
 public:
  explicit TestRunView(const ORVRect& page, int32_t number = 1) : ORVRunView(number) {
    pageRect = page;
    SetBounds(page);
    screenBuffer = new ORVScreenBuffer(this, page, TRUE);
  }
  BOOL IsInteractive() override { return interactive ? TRUE : FALSE; }
  BOOL CreateChildWindow(const ORVRect&, HWND*, ChildWindowCallback*) override { return FALSE; }
  void DestroyChildWindow(HWND) override {}
  void RunTransition(ORVFX* effect, const ORVRect& rect, BOOL wholePage, BOOL reverse) override {
    transitionRects.push_back(rect);
    ORVRunView::RunTransition(effect, rect, wholePage, reverse);
  }
  std::vector<ORVRect> transitionRects;
  bool interactive = true;
};

// Gives the object a picture of its own (an internal resource child), drawn
// stretched over its rectangle: it then has content and covers it.
inline ORVResourceObject* GivePicture(TestKind* object, int32_t resourceNumber) {
  auto* picture = new ORVPlayerInternalResourceObject(ORVObjectCode(4, 1, 0).GetClassId(), resourceNumber);
  object->InsertAfter(picture, nullptr);
  object->properties.image = picture->code;
  object->properties.imageDrawParams.keepAspect = 0;
  return picture;
}

// An auto-start event on the object that posts verb `marker` to (9,9,n):
// how the tests see its auto-start events fire.
inline void AddAutoStartEvent(TestKind* object, uint32_t marker) {
  auto* event = new ORVEvent;
  auto* action = new ORVObjectAction;
  action->target = ORVObjectCode(9, 9, object->code.number);
  action->actionCode = marker;
  event->CreateActionList()->Append(0, action);
  object->properties.events.Append(event);
  object->properties.eventMap.Append(new ORVAutoStartTrigger, int16_t(object->properties.events.GetCount() - 1));
}

// The page enters the view (its objects are attached) with the screen
// buffer over the page's rectangle, which a view without a window would
// not give it; then the objects' flags and surfaces, then the page starts.
inline void EnterWithSurfaces(ORVPlayerPage& page, TestRunView& view) {
  view.SetPage(&page);
  view.GetScreenBuffer()->SetBounds(page.GetPageProperties()->pageRect);
  page.Enter(&view);
  ORVGraphicalObject::ComputeChildFlags(&page);
  ORVGraphicalObject::CreateChildSurfaces(&page);
  page.Start();
}

// A page (0,4,1) of 640x480 shown in a test run view.
class GraphicalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClasses();
    NextEffectSynchronous() = false;
    app = std::make_unique<GraphicalApp>();
    page = std::make_unique<ORVPlayerPage>(ORVObjectCode(0, 4, 0).GetClassId(), 1);
    page->GetPageProperties()->pageRect = ORVRect(0, 0, 640, 480);
    view = std::make_unique<TestRunView>(ORVRect(0, 0, 640, 480));
  }
  void TearDown() override {
    if (entered) page->Leave(view.get());
    page.reset();
    view.reset();
    app.reset();
  }

  // A test object on the page (or in parent) at rect.
  TestKind* Add(int32_t number, const ORVRect& rect, ORVRecursiveObjectContainer* parent = nullptr) {
    auto* object = new TestKind(number);
    object->properties.rect = rect;
    (parent ? parent : page.get())->InsertAfter(object, nullptr);
    object->SetRect(rect);
    return object;
  }
  // The page enters the view (its objects are attached), then starts.
  void Enter(bool start = true) {
    view->SetPage(page.get());
    page->Enter(view.get());
    entered = true;
    ORVGraphicalObject::ComputeChildFlags(page.get());
    ORVGraphicalObject::CreateChildSurfaces(page.get());
    if (start) page->Start();
  }

  // How often the object's auto-start events (AddAutoStartEvent) fired.
  size_t AutoStarts(TestKind* o, uint32_t marker) const {
    return app->PostsOf(marker, ORVObjectCode(9, 9, o->code.number)).size();
  }
  // The verb aimed at the object from this page, as the queue delivers it.
  BOOL Send(TestKind* o, uint32_t verb) {
    ORVObjectAction a;
    a.target = o->code;
    a.actionCode = verb;
    a.viewCode = view->code;
    a.pageCode = page->code;
    ORVActionContext context(a);
    return o->ReceiveAction(&a, context);
  }

  std::unique_ptr<GraphicalApp> app;
  std::unique_ptr<ORVPlayerPage> page;
  std::unique_ptr<TestRunView> view;
  bool entered = false;
};

}  // namespace graphical_test
