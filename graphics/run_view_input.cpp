// The run view's input routing: pointer, button and key actions built for
// the shown page's objects, the focus and capture objects, the releases sent
// when the window loses the focus, Esc as the exit request, and scrolling by
// resting the pointer near an edge of a window without scroll bars.
#include <functional>

#include "graphics/run_view.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/links.h"
#include "runtime/object_action.h"
#include "runtime/object_container.h"
#include "runtime/page_instance.h"
#include "runtime/publication.h"

namespace {

constexpr UINT_PTR kEdgeScrollTimer = 5;
constexpr UINT kEdgeScrollPeriod = 100;  // ms
constexpr int32_t kEdgeBand = 20;        // pixels; also the length of one step

bool KeyIsDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// Ctrl, Alt and Shift as the pointer actions carry them.
int32_t ModifierBits() {
  int32_t bits = 0;
  if (KeyIsDown(VK_CONTROL)) bits |= ORVGraphicalObjectAction::kCtrl;
  if (KeyIsDown(VK_MENU)) bits |= ORVGraphicalObjectAction::kAlt;
  if (KeyIsDown(VK_SHIFT)) bits |= ORVGraphicalObjectAction::kShift;
  return bits;
}

// Moves carry Alt only.
int32_t MoveModifierBits() { return KeyIsDown(VK_MENU) ? ORVGraphicalObjectAction::kAlt : 0; }

using Visit = std::function<bool(ORVGraphicalLink*)>;

// The graphical objects of the tree, the topmost first (descendants before
// their parent), until visit answers true; true when one did.
bool FromTheTop(ORVRecursiveObjectContainer* root, const Visit& visit) {
  ORVContainerIterator it(root);
  if (!it.Acquire()) return false;
  for (auto* node = root->Last(it.Index(), TRUE, nullptr); node; node = root->Prev(it.Index(), TRUE, nullptr))
    if (auto* object = dynamic_cast<ORVGraphicalLink*>(node))
      if (visit(object)) return true;
  return false;
}

// The same in drawing order.
void FromTheBottom(ORVRecursiveObjectContainer* root, const Visit& visit) {
  ORVContainerIterator it(root);
  if (!it.Acquire()) return;
  for (auto* node = root->First(it.Index(), TRUE, nullptr); node; node = root->Next(it.Index(), TRUE, nullptr))
    if (auto* object = dynamic_cast<ORVGraphicalLink*>(node))
      if (visit(object)) return;
}

bool Contains(const ORVRect& r, int32_t x, int32_t y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// A step of the page's offset on one axis, cut so that the offset stays
// between client - page and 0: a step thus stops exactly at the page's edge.
int32_t ClampedEdgeStep(int32_t step, int32_t offset, int32_t client, int32_t page) {
  // A page that fits is centred (offset above 0): the bounds cross there,
  // and a step still running from the page before must not shift it.
  if (step == 0 || offset > 0) return 0;
  if (offset - step < client - page) step = offset - (client - page);
  if (offset - step > 0) step = offset;
  return step;
}

ORVPublication* ShownPublication() {
  return gORVApp ? dynamic_cast<ORVPublication*>(gORVApp->GetPublication()) : nullptr;
}

}  // namespace

// ---- building and offering actions ------------------------------------------

void ORVRunView::AimAt(ORVObjectAction& action, ORVGraphicalLink* object) {
  action.target = object->GetLinkCode();
  action.viewCode = code;
  action.pageCode = pageInstance ? pageInstance->GetPageCode() : ORVObjectCode(0, 0, 0);
}

void ORVRunView::FillPointerAction(ORVGraphicalObjectAction& action, uint32_t verb, int32_t modifiers) {
  action.actionCode = verb;
  action.x = pointerX;
  action.y = pointerY;
  action.pageRect = pageRect;
  action.modifiers = modifiers;
}

BOOL ORVRunView::Offer(ORVObjectAction& action, ORVGraphicalLink* object) {
  AimAt(action, object);
  ORVActionContext context(static_cast<ORVViewLink*>(this));
  return object->OfferAction(&action, context);
}

BOOL ORVRunView::OfferPointerAction(ORVGraphicalLink* object, uint32_t verb) {
  ORVGraphicalObjectAction action;
  FillPointerAction(action, verb, ModifierBits());
  return Offer(action, object);
}

// ---- dispatch ------------------------------------------------------------------

int32_t ORVRunView::DispatchMouseMove(WPARAM, LPARAM lParam) {
  // Signed: on a scrolled page a point left of or above the window is
  // negative and must not come back 65536 pixels away.
  pointerX = static_cast<int16_t>(LOWORD(lParam)) - xOffset;
  pointerY = static_cast<int16_t>(HIWORD(lParam)) - yOffset;
  idle = false;
  // The default cursor first: a hovered object asks for its own after it.
  if (ORVPublication* publication = ShownPublication())
    if (auto* properties = publication->GetPublicationProperties()) RequestCursor(&properties->cursor);
  cursorPending = 1;
  if (!pageInstance) return 1;
  ORVGraphicalObjectAction action;
  FillPointerAction(action, orv::action::kMouseMove, MoveModifierBits());
  // Every visible object sees the move, whatever the others answer.
  FromTheTop(pageInstance, [&](ORVGraphicalLink* object) {
    if (object->IsShown()) Offer(action, object);
    return false;
  });
  action.actionCode = orv::action::kMouseMoveAfter;
  FromTheBottom(pageInstance, [&](ORVGraphicalLink* object) {
    if (object->IsShown()) Offer(action, object);
    return false;
  });
  Refresh();
  return 1;
}

BOOL ORVRunView::DispatchMouseButton(uint32_t verb) {
  cursorPending = 1;
  idle = false;
  if (!pageInstance) return FALSE;
  if (captureObject) return OfferPointerAction(captureObject, verb);
  ORVGraphicalObjectAction action;
  FillPointerAction(action, verb, ModifierBits());
  // Hidden objects under the pointer are asked too: they answer for themselves.
  const bool taken = FromTheTop(pageInstance, [&](ORVGraphicalLink* object) {
    return Contains(object->GetPageRect(), pointerX, pointerY) && Offer(action, object);
  });
  Refresh();
  return taken ? TRUE : FALSE;
}

BOOL ORVRunView::DispatchKey(uint32_t verb, WPARAM key, LPARAM keyData) {
  // Esc is looked at before any object sees it.
  if (verb == orv::action::kKeyDown && OnUnhandledKey(key)) return TRUE;
  cursorPending = 1;
  idle = false;
  if (!pageInstance) return FALSE;
  ORVKeyboardObjectAction action;
  action.actionCode = verb;
  action.key = static_cast<uint16_t>(key);
  action.keyFlags = static_cast<int32_t>(keyData);
  ORVGraphicalLink* focus = focusObject;
  if (focus) {
    const BOOL taken = Offer(action, focus);
    Refresh();
    if (taken) return TRUE;
  }
  const ORVObjectCode focusCode = focus ? focus->GetLinkCode() : ORVObjectCode(0, 0, 0);
  const bool taken = FromTheTop(pageInstance, [&](ORVGraphicalLink* object) {
    if (focus && object->GetLinkCode() == focusCode) return false;
    return Offer(action, object) != FALSE;
  });
  Refresh();
  return taken ? TRUE : FALSE;
}

BOOL ORVRunView::OnUnhandledKey(WPARAM key) {
  if (key != VK_ESCAPE) return FALSE;
  ORVPublicationLink* publication = gORVApp ? gORVApp->GetPublication() : nullptr;
  if (!publication || !(publication->GetSettings().flags & orv::pubflag::kEscExits)) return FALSE;
  ORVPlayerGotoPageAction exit(orv::action::kRequestExit, orv::code::kNone);
  gORVApp->ExecuteAction(&exit);
  return TRUE;
}

// ---- focus and capture -----------------------------------------------------------

void ORVRunView::SetFocusObject(ORVGraphicalLink* object) {
  if (focusObject) KillFocusObject(focusObject);
  focusObject = object;
}

void ORVRunView::KillFocusObject(ORVGraphicalLink* object) {
  if (!object || object != focusObject) return;
  // Cleared first: the object may take the focus again while it is told.
  focusObject = nullptr;
  OfferPointerAction(object, orv::action::kFocusLost);
}

void ORVRunView::SetCaptureObject(ORVGraphicalLink* object) {
  if (captureObject) ReleaseCaptureObject(captureObject);
  captureObject = object;
}

void ORVRunView::ReleaseCaptureObject(ORVGraphicalLink* object) {
  if (!object || object != captureObject) return;
  captureObject = nullptr;
  OfferPointerAction(object, orv::action::kCaptureReleased);
}

// ---- message handlers ------------------------------------------------------------

int32_t ORVRunView::ButtonAt(LPARAM lParam, uint32_t verb) {
  pointerX = LOWORD(lParam) - xOffset;
  pointerY = HIWORD(lParam) - yOffset;
  return DispatchMouseButton(verb);
}

int32_t ORVRunView::OnLButtonDown(WPARAM, LPARAM lParam) {
  leftHeld = true;
  return ButtonAt(lParam, orv::action::kLeftDown);
}

int32_t ORVRunView::OnLButtonUp(WPARAM, LPARAM lParam) {
  leftHeld = false;
  return ButtonAt(lParam, orv::action::kLeftUp);
}

int32_t ORVRunView::OnLButtonDblClk(WPARAM, LPARAM lParam) { return ButtonAt(lParam, orv::action::kLeftDoubleClick); }

int32_t ORVRunView::OnRButtonDown(WPARAM, LPARAM lParam) {
  rightHeld = true;
  return ButtonAt(lParam, orv::action::kRightDown);
}

int32_t ORVRunView::OnRButtonUp(WPARAM, LPARAM lParam) {
  rightHeld = false;
  return ButtonAt(lParam, orv::action::kRightUp);
}

int32_t ORVRunView::OnRButtonDblClk(WPARAM, LPARAM lParam) { return ButtonAt(lParam, orv::action::kRightDoubleClick); }

int32_t ORVRunView::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  keyHeld = true;
  heldKey = static_cast<int32_t>(wParam);
  heldKeyData = static_cast<int32_t>(lParam);
  return DispatchKey(orv::action::kKeyDown, wParam, lParam);
}

int32_t ORVRunView::OnKeyUp(WPARAM wParam, LPARAM lParam) {
  keyHeld = false;
  return DispatchKey(orv::action::kKeyUp, wParam, lParam);
}

int32_t ORVRunView::OnChar(WPARAM wParam, LPARAM lParam) {
  return DispatchKey(orv::action::kCharacter, wParam, lParam);
}

int32_t ORVRunView::OnKillFocus(WPARAM, LPARAM) {
  // The releases will never come now: objects get them at the last
  // pointer position.
  if (leftHeld) {
    leftHeld = false;
    DispatchMouseButton(orv::action::kLeftUp);
  }
  if (rightHeld) {
    rightHeld = false;
    DispatchMouseButton(orv::action::kRightUp);
  }
  if (keyHeld) {
    keyHeld = false;
    DispatchKey(orv::action::kKeyUp, static_cast<WPARAM>(static_cast<int16_t>(heldKey)), heldKeyData);
  }
  return 0;
}

int32_t ORVRunView::OnTimer(WPARAM wParam, LPARAM) {
  if (edgeScrollingActive && wParam == kEdgeScrollTimer) StepEdgeScroll();
  return 0;
}

int32_t ORVRunView::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  // Signed as in the dispatch: a captured pointer left of or above the
  // window must compare equal to where the dispatch put it.
  const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  if (x - xOffset == pointerX && y - yOffset == pointerY) return 1;
  if (edgeScrollingEnabled) {
    int32_t dx = 0, dy = 0;
    const bool towardsEdge = Contains(clientRect, x, y) && GetEdgeScrollDirection(x, y, dx, dy);
    if (towardsEdge)
      StartEdgeScroll(dx, dy);
    else if (edgeScrollingActive)
      StopEdgeScroll();
  }
  return DispatchMouseMove(wParam, lParam);
}

// ---- edge scrolling --------------------------------------------------------------

BOOL ORVRunView::GetEdgeScrollDirection(int32_t x, int32_t y, int32_t& dx, int32_t& dy) {
  // Outward means away from where the pointer was, in window coordinates.
  const int32_t previousX = pointerX + xOffset, previousY = pointerY + yOffset;
  const int32_t width = clientRect.right - clientRect.left, height = clientRect.bottom - clientRect.top;
  const bool active = edgeScrollingActive;
  // A page that fits on an axis is centred there and never scrolls.
  if (xOffset <= 0) {
    if (x > width - kEdgeBand && (x > previousX || active)) dx = 1;
    if (x < kEdgeBand && (x < previousX || active)) dx = -1;
  }
  if (yOffset <= 0) {
    if (y < kEdgeBand && (y < previousY || active)) dy = -1;
    if (y > height - kEdgeBand && (y > previousY || active)) dy = 1;
  }
  return dx != 0 || dy != 0 ? TRUE : FALSE;
}

void ORVRunView::StartEdgeScroll(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  edgeStepX = dx * kEdgeBand;
  edgeStepY = dy * kEdgeBand;
  if (edgeScrollingActive) return;
  edgeScrollingActive = true;
  SetTimer(window, kEdgeScrollTimer, kEdgeScrollPeriod, nullptr);
  // Keeps the moves coming when the pointer leaves the window.
  SetCapture(window);
}

void ORVRunView::StopEdgeScroll() {
  KillTimer(window, kEdgeScrollTimer);
  ReleaseCapture();
  edgeScrollingActive = false;
}

void ORVRunView::StepEdgeScroll() {
  const int32_t width = clientRect.right - clientRect.left, height = clientRect.bottom - clientRect.top;
  const int32_t pageWidth = pageRect.right - pageRect.left, pageHeight = pageRect.bottom - pageRect.top;
  const int32_t dx = ClampedEdgeStep(edgeStepX, xOffset, width, pageWidth);
  if (dx != 0) {
    ScrollWindowEx(window, -dx, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    xOffset -= dx;
    MoveTo(-xOffset, -yOffset, TRUE);
    MoveChildWindows(-xOffset, -1);
  }
  const int32_t dy = ClampedEdgeStep(edgeStepY, yOffset, height, pageHeight);
  if (dy != 0) {
    ScrollWindowEx(window, 0, -dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    yOffset -= dy;
    MoveTo(-xOffset, -yOffset, TRUE);
    MoveChildWindows(-1, -yOffset);
  }
}
