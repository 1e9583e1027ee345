// A scroll bar on a page in a test run view, with its children made in
// code, and a target of the tests' own that scrolls a tall content the
// way a text object does: it notes every action it receives and answers
// each with the state report a text object sends its bar.
#pragma once

#include <vector>

#include "objects/button.h"
#include "objects/scrollbar.h"
#include "tests/objects/graphical_fixture.h"

namespace graphical_test {

constexpr int16_t kTargetType = 11;  // the target's class (7,11)
const ORVObjectCode kBarCode(1, 16, 1);
const ORVObjectCode kTargetCode(kKindCategory, kTargetType, 9);
// Where children stand until the bar lays them out.
constexpr ORVRect kAway{600, 400, 601, 401};

// What the target received.
struct Received {
  uint32_t verb;
  bool scroll;  // a scroll action, with these fields
  uint16_t flags;
  double position, visibleSize;
};

// Content of contentHeight pixels seen through its own height; the origin
// moves by page steps and thumb positions and is reported back at once.
class ScrollTarget : public ORVGraphicalObject {
 public:
  ScrollTarget(uint32_t classId, int32_t number) : ORVGraphicalObject(classId, number) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override { return nullptr; }

  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override {
    if (!action || !(action->target == code)) return FALSE;
    auto* scroll = dynamic_cast<ORVScrollbarObjectAction*>(action);
    received.push_back({action->actionCode, scroll != nullptr, scroll ? scroll->flags : uint16_t(0),
                        scroll ? scroll->position : 0.0, scroll ? scroll->visibleSize : 0.0});
    const int64_t visibleHeight = rect.ExactHeight();
    const int64_t last = std::max<int64_t>(contentHeight - visibleHeight, 0);
    switch (action->actionCode) {
      case orv::action::kScrollToTop: originY = 0; break;
      case orv::action::kBarPageUp: originY = std::max<int64_t>(originY - visibleHeight, 0); break;
      case orv::action::kBarPageDown: originY = std::min<int64_t>(originY + visibleHeight, last); break;
      case orv::action::kBarThumbMoved:
        if (scroll) originY = int64_t(double(last) * scroll->position);
        break;
      default: return ORVGraphicalObject::ReceiveAction(action, context);
    }
    if (answers) Report();
    return TRUE;
  }
  // The state report, executed at once on the bar.
  void Report() {
    ORVScrollbarObjectAction state;
    state.target = barCode;
    state.actionCode = orv::action::kScrollStateChanged;
    state.viewCode = viewCode;
    state.pageCode = pageCode;
    state.flags = ORVScrollbarObjectAction::kStateFlags;
    const double visibleHeight = double(rect.ExactHeight());
    state.position = double(originY) / (double(contentHeight) - visibleHeight);
    state.visibleSize = visibleHeight / double(contentHeight);
    if (gORVApp) gORVApp->ExecuteAction(&state);
  }
  std::vector<Received> Of(uint32_t verb) const {
    std::vector<Received> out;
    for (const Received& r : received)
      if (r.verb == verb) out.push_back(r);
    return out;
  }

  Properties properties;
  std::vector<Received> received;
  ORVObjectCode barCode = kBarCode;
  int64_t contentHeight = 1000;
  int64_t originY = 0;
  bool answers = true;
};

class ScrollbarTest : public GraphicalTest {
 protected:
  // The bar (1,16,1) at rect; its children come with the helpers below.
  ORVPlayerScrollbar* AddBar(const ORVRect& r) {
    bar = new ORVPlayerScrollbar(kBarCode.GetClassId(), kBarCode.number);
    Bar().rect = r;
    Bar().target = kTargetCode;
    page->InsertAfter(bar, nullptr);
    return bar;
  }
  ORVScrollbar::ORVScrollbarProperties& Bar() { return *bar->GetScrollbarProperties(); }
  // The target (7,11,9) at (100,0,300,200) beside the bar.
  ScrollTarget* AddTarget() {
    target = new ScrollTarget(kTargetCode.GetClassId(), kTargetCode.number);
    target->properties.rect = ORVRect(100, 0, 300, 200);
    page->InsertAfter(target, nullptr);
    target->SetRect(target->properties.rect);
    return target;
  }
  // Children of the tests' kind, placed far away until the bar lays them out.
  TestKind* AddTrack(int32_t number = 5) {
    Bar().track = ORVObjectCode(kKindCategory, kKindType, number);
    return Add(number, kAway, bar);
  }
  TestKind* AddThumb(int32_t number = 4) {
    Bar().thumb = ORVObjectCode(kKindCategory, kKindType, number);
    return Add(number, kAway, bar);
  }
  ORVPlayerButton* AddButton(int32_t number, bool up, bool visibleAtStart = true) {
    auto* button = new ORVPlayerButton(ORVObjectCode(1, 2, 0).GetClassId(), number);
    button->GetButtonProperties()->rect = kAway;
    button->GetButtonProperties()->visibleAtStart = visibleAtStart ? 1 : 0;
    bar->InsertAfter(button, nullptr);
    button->SetRect(kAway);
    (up ? Bar().upButton : Bar().downButton) = button->code;
    return button;
  }
  // The bar takes its rectangle, laying its children out.
  void Place() { bar->SetRect(Bar().rect); }
  // A scroll action from the target's side, as the queue or the target delivers it.
  BOOL SendState(uint16_t stateFlags, double position, double visibleSize) {
    ORVScrollbarObjectAction a;
    a.target = bar->code;
    a.actionCode = orv::action::kScrollStateChanged;
    a.viewCode = view->code;
    a.pageCode = page->code;
    a.flags = stateFlags;
    a.position = position;
    a.visibleSize = visibleSize;
    ORVActionContext context(a);
    return bar->ReceiveAction(&a, context);
  }
  // The run view's input handlers, as a host routing the pointer calls them.
  void LeftDown(int32_t x, int32_t y) { view->OnLButtonDown(0, MAKELPARAM(x, y)); }
  void LeftUp(int32_t x, int32_t y) { view->OnLButtonUp(0, MAKELPARAM(x, y)); }
  void RightDown(int32_t x, int32_t y) { view->OnRButtonDown(0, MAKELPARAM(x, y)); }
  void RightUp(int32_t x, int32_t y) { view->OnRButtonUp(0, MAKELPARAM(x, y)); }
  void MoveTo(int32_t x, int32_t y) { view->OnMouseMove(0, MAKELPARAM(x, y)); }

  ORVPlayerScrollbar* bar = nullptr;
  ScrollTarget* target = nullptr;
};

}  // namespace graphical_test
