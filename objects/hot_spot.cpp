/*
 * Turns the input actions addressed to a hot spot into triggers, cursor requests and drags.
 * ReceiveAction passes each pointer or key action to a handler, which checks visibility and, for
 * the pointer, the hit area, then calls an On method that fires the trigger. The pointer handlers
 * share state, which tells whether the pointer is outside, inside or holding a press, and their
 * result says whether the action is used up. A held press lives on through delayed actions the
 * object posts to itself; repeatSequence names the one series still valid, and setting it to -1
 * ends that series.
 */
#include "objects/hot_spot.h"

#include "graphics/run_view.h"
#include "orvfile/file.h"
#include "orvfile/record_reader.h"
#include "runtime/app.h"
#include "runtime/trigger.h"

// ---- the property record

void ORVHotSpot::ORVHotSpotProperties::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.OpenNext();
  ORVGraphicalObject::ORVGraphicalObjectProperties::Read(file);
  {
    // This reader's scope ends before the cursors, which read from the file directly; a second
    // reader takes the byte after them.
    ORVRecordReader reader(file);
    passThrough = reader.U8();
    reader.Require();
  }
  hoverCursor.Read(file);
  pressedCursor.Read(file);
  ORVRecordReader reader(file);
  autoRepeat = reader.U8Or(0);
  scope.Close();
}

void ORVHotSpot::ORVHotSpotProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVHotSpotProperties*>(&other);
  // A source of another kind changes nothing, the graphical part included.
  if (!source || source == this) return;
  constexpr uint32_t kCopied = kPassPresses | kPassReleases | kPassMoves;
  // The remaining bits keep this record's values: 0xFF here and 0x00 in the source give 0xEC,
  // since the mask is 0x13.
  passThrough = (passThrough & ~kCopied) | (source->passThrough & kCopied);
  hoverCursor.CopyFrom(source->hoverCursor);
  pressedCursor.CopyFrom(source->pressedCursor);
  autoRepeat = source->autoRepeat;
  ORVGraphicalObject::ORVGraphicalObjectProperties::CopyFrom(other);
}

// ---- the hot spot

ORVHotSpot::ORVHotSpot(uint32_t classId, int32_t number) : ORVGraphicalObject(classId, number) {}

// The press state, the repeat sequence and its counter are not copied. They take their initial
// values, so a copy made during a press holds none.
ORVHotSpot::ORVHotSpot(const ORVHotSpot& source) : ORVGraphicalObject(source) {}

ORVHotSpot::ORVHotSpotProperties* ORVHotSpot::GetHotSpotProperties() {
  return dynamic_cast<ORVHotSpotProperties*>(GetProperties());
}

// Ctrl with Shift arrives as 5 and leaves as 0x50, clear of the low four bits that hold the mouse
// trigger code.
int32_t ORVHotSpot::TriggerModifiers(int32_t actionModifiers) {
  int32_t bits = 0;
  if (actionModifiers & ORVGraphicalObjectAction::kCtrl) bits |= 0x10;
  if (actionModifiers & ORVGraphicalObjectAction::kAlt) bits |= 0x20;
  if (actionModifiers & ORVGraphicalObjectAction::kShift) bits |= 0x40;
  return bits;
}

BOOL ORVHotSpot::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  if (!action || !(action->target == code)) return FALSE;
  if (auto* pointer = dynamic_cast<ORVGraphicalObjectAction*>(action)) {
    switch (action->actionCode) {
      case orv::action::kLeftDown: return HandleLeftDown(pointer);
      case orv::action::kLeftUp: return HandleLeftUp(pointer);
      case orv::action::kLeftDoubleClick: return HandleLeftDoubleClick(pointer);
      case orv::action::kRightDown: return HandleRightDown(pointer);
      case orv::action::kRightUp: return HandleRightUp(pointer);
      case orv::action::kRightDoubleClick: return HandleRightDoubleClick(pointer);
      case orv::action::kMouseMove: return HandleMouseMove(pointer);
      // Refreshes the cursor for the current state without changing that state or firing a
      // trigger.
      case orv::action::kMouseMoveAfter:
        if (state == kLeftPressed) ShowPressedCursor();
        else if (state == kInside) ShowHoverCursor();
        return TRUE;
      default: break;
    }
  }
  if (auto* key = dynamic_cast<ORVKeyboardObjectAction*>(action)) {
    switch (action->actionCode) {
      case orv::action::kKeyDown: return HandleKeyDown(key);
      case orv::action::kKeyUp: return HandleKeyUp(key);
      case orv::action::kCharacter: return HandleCharacter(key);
      default: break;
    }
  }
  // Answered as handled even when AutoRepeat drops the action as stale.
  if (action->actionCode == orv::action::kAutoRepeat) {
    if (auto* repeat = dynamic_cast<ORVHotspotAutoRepeatObjectAction*>(action)) AutoRepeat(*repeat);
    return TRUE;
  }
  return ORVGraphicalObject::ReceiveAction(action, context);
}

void ORVHotSpot::Attach(ORVPageInstance* instance, int32_t visibleArgument) {
  state = kOutside;
  // nextSequence keeps counting across visits, so a repeat still queued from an earlier visit
  // carries an old number and does not match a new press.
  repeatSequence = -1;
  ORVGraphicalObject::Attach(instance, visibleArgument);
}

void ORVHotSpot::Hide(int32_t depth) {
  ORVGraphicalObject::Hide(depth);
  // A hidden object sees no release: a held press and its repeat end here.
  state = kOutside;
  repeatSequence = -1;
  // The pointer may now be over another object: hover states are
  // evaluated again.
  if (ORVRunView* runView = GetRunView()) runView->RequestSyntheticMouseMove();
}

BOOL ORVHotSpot::HitTest(int32_t x, int32_t y) {
  // The right and bottom edges are outside: a rectangle from 10 to 20 is hit at 10 and 19 but not
  // at 20, and an empty one is never hit.
  const ORVRect r = GetRect();
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom ? TRUE : FALSE;
}

BOOL ORVHotSpot::Consumed(uint32_t bit) {
  ORVHotSpotProperties* p = GetHotSpotProperties();
  // Without a property record every bit counts as set, so nothing is consumed.
  const uint32_t flags = p ? p->passThrough : 0xFF;
  return (flags & bit) ? FALSE : TRUE;
}

BOOL ORVHotSpot::HandleDown(ORVGraphicalObjectAction* action, bool right) {
  if (!IsVisible()) return FALSE;
  if (!HitTest(action->x, action->y)) return FALSE;
  const int32_t modifiers = TriggerModifiers(action->modifiers);
  if (right) OnRightDown(modifiers);
  else OnLeftDown(modifiers);
  ORVHotSpotProperties* p = GetHotSpotProperties();
  if (p && p->autoRepeat) {
    // Each press takes a fresh number. If press 0 is released and press 1 follows quickly, the
    // repeat still queued for press 0 no longer matches.
    repeatSequence = nextSequence++;
    PostRepeat(kFirstRepeatDelay, repeatSequence, right, modifiers, action->x, action->y);
  }
  state = right ? kRightPressed : kLeftPressed;
  return Consumed(kPassPresses);
}

BOOL ORVHotSpot::HandleLeftDown(ORVGraphicalObjectAction* action) { return HandleDown(action, false); }
BOOL ORVHotSpot::HandleRightDown(ORVGraphicalObjectAction* action) { return HandleDown(action, true); }

// A click needs the press and the release of the same button on the object, with no leave between
// them. Releasing the other button inside fires nothing and keeps the press.
BOOL ORVHotSpot::HandleUp(ORVGraphicalObjectAction* action, bool right) {
  if (!IsVisible()) return FALSE;
  const int32_t modifiers = TriggerModifiers(action->modifiers);
  const int32_t pressed = right ? kRightPressed : kLeftPressed;
  if (state == kOutside) return FALSE;
  // The drag gets its last position before the hit test, with FALSE marking that the button is no
  // longer held.
  if (state == kLeftPressed && !right && IsDragging()) DragTo(action->x, action->y, FALSE);
  if (HitTest(action->x, action->y)) {
    if (state == pressed) {
      if (right) OnRightClick(modifiers);
      else OnLeftClick(modifiers);
      state = kInside;
    }
    return Consumed(kPassReleases);
  }
  // A release outside ends the press as a leave, not as a click.
  OnMouseLeave(modifiers);
  state = kOutside;
  return FALSE;
}

BOOL ORVHotSpot::HandleLeftUp(ORVGraphicalObjectAction* action) { return HandleUp(action, false); }
BOOL ORVHotSpot::HandleRightUp(ORVGraphicalObjectAction* action) { return HandleUp(action, true); }

BOOL ORVHotSpot::HandleLeftDoubleClick(ORVGraphicalObjectAction* action) {
  if (!IsVisible()) return FALSE;
  if (HitTest(action->x, action->y)) OnLeftDoubleClick(TriggerModifiers(action->modifiers));
  return Consumed(kPassLeftDoubleClicks);
}

BOOL ORVHotSpot::HandleRightDoubleClick(ORVGraphicalObjectAction* action) {
  if (!IsVisible()) return FALSE;
  if (HitTest(action->x, action->y)) OnRightDoubleClick(TriggerModifiers(action->modifiers));
  return Consumed(kPassRightDoubleClicks);
}

BOOL ORVHotSpot::HandleMouseMove(ORVGraphicalObjectAction* action) {
  if (!IsVisible()) return FALSE;
  const int32_t x = action->x, y = action->y;
  const int32_t modifiers = TriggerModifiers(action->modifiers);
  switch (state) {
    case kLeftPressed:
      // A running drag follows the pointer without a hit test, so moving fast past the object's
      // edge neither fires a leave nor ends the press.
      if (IsDragging()) {
        DragTo(x, y, TRUE);
        return Consumed(kPassMoves);
      }
      if (HitTest(x, y)) {
        if (IsDraggable()) BeginDrag(x, y);
        return Consumed(kPassMoves);
      }
      break;
    case kRightPressed:
      if (HitTest(x, y)) return Consumed(kPassMoves);
      break;
    case kInside:
      // A drag still running although no press is held is finished at this position.
      if (IsDragging()) DragTo(x, y, FALSE);
      if (HitTest(x, y)) return Consumed(kPassMoves);
      break;
    default:
      if (!HitTest(x, y)) return FALSE;
      OnMouseEnter(modifiers);
      state = kInside;
      return Consumed(kPassMoves);
  }
  // Leaving drops a held press too. When the pointer comes back it enters as kInside, so a later
  // release is not a click.
  OnMouseLeave(modifiers);
  state = kOutside;
  return FALSE;
}

// Key actions are never consumed, so the answer is FALSE even after a trigger has fired. Only the
// low 16 bits of the key are passed on.
BOOL ORVHotSpot::HandleKeyDown(ORVKeyboardObjectAction* action) {
  if (!IsVisible()) return FALSE;
  OnKeyDown(static_cast<uint16_t>(action->key & 0xFFFF));
  return FALSE;
}

BOOL ORVHotSpot::HandleKeyUp(ORVKeyboardObjectAction* action) {
  if (!IsVisible()) return FALSE;
  OnKeyUp(static_cast<uint16_t>(action->key & 0xFFFF));
  return FALSE;
}

BOOL ORVHotSpot::HandleCharacter(ORVKeyboardObjectAction* action) {
  if (!IsVisible()) return FALSE;
  OnCharacter(static_cast<uint16_t>(action->key & 0xFFFF));
  return FALSE;
}

void ORVHotSpot::FireMouse(int32_t mouseCode, int32_t modifiers) {
  // The codes 1 to 8 and the modifier bits do not overlap: a left click with Ctrl and Shift is 2 |
  // 0x50 = 0x52.
  ORVMouseTrigger trigger(static_cast<int16_t>(mouseCode | modifiers));
  FireEvents(trigger);
}

void ORVHotSpot::OnLeftDown(int32_t modifiers) {
  FireMouse(kTriggerLeftDown, modifiers);
  ShowPressedCursor();
}

void ORVHotSpot::OnLeftClick(int32_t modifiers) {
  FireMouse(kTriggerLeftClick, modifiers);
  ShowHoverCursor();
  // No posted series is numbered -1, so a repeat already queued is dropped when it arrives.
  repeatSequence = -1;
}

void ORVHotSpot::OnLeftDoubleClick(int32_t modifiers) { FireMouse(kTriggerLeftDoubleClick, modifiers); }

void ORVHotSpot::OnRightDown(int32_t modifiers) {
  FireMouse(kTriggerRightDown, modifiers);
  ShowPressedCursor();
}

void ORVHotSpot::OnRightClick(int32_t modifiers) {
  FireMouse(kTriggerRightClick, modifiers);
  ShowHoverCursor();
  repeatSequence = -1;
}

void ORVHotSpot::OnRightDoubleClick(int32_t modifiers) { FireMouse(kTriggerRightDoubleClick, modifiers); }

void ORVHotSpot::OnMouseEnter(int32_t modifiers) {
  FireMouse(kTriggerEnter, modifiers);
  ShowHoverCursor();
}

void ORVHotSpot::OnMouseLeave(int32_t modifiers) {
  FireMouse(kTriggerLeave, modifiers);
  repeatSequence = -1;
}

void ORVHotSpot::OnKeyDown(uint16_t key) {
  ORVKeyboardTrigger trigger(key);
  FireEvents(trigger);
}

void ORVHotSpot::AutoRepeat(const ORVHotspotAutoRepeatObjectAction& action) {
  const bool right = action.rightButton != 0;
  // Both tests are needed: the number rejects repeats of an earlier press, the state those of a
  // press that has ended or changed button.
  if (action.sequence != repeatSequence || state != (right ? kRightPressed : kLeftPressed)) return;
  // Fires the trigger directly rather than through OnLeftDown or OnRightDown, so the pressed
  // cursor is not requested again.
  FireMouse(right ? kTriggerRightDown : kTriggerLeftDown, action.modifiers);
  // The same number carries the series on: the first repeat is due after a delay of 400, the
  // following ones 100 apart. If the trigger just fired ended the press, this action fails the
  // test above.
  PostRepeat(kRepeatDelay, action.sequence, right, action.modifiers, action.x, action.y);
}

void ORVHotSpot::PostRepeat(uint32_t delay, int32_t sequence, bool right, int32_t modifiers, int32_t x, int32_t y) {
  if (!gORVApp) return;
  auto* repeat = new ORVHotspotAutoRepeatObjectAction;
  // The target is this object's own code, which ReceiveAction requires before it looks at an
  // action.
  repeat->target = code;
  repeat->viewCode = viewCode;
  repeat->pageCode = pageCode;
  repeat->sequence = sequence;
  repeat->rightButton = right ? 1 : 0;
  repeat->modifiers = modifiers;
  repeat->x = x;
  repeat->y = y;
  gORVApp->PostAction(delay, repeat, nullptr);
}

void ORVHotSpot::ShowHoverCursor() {
  if (ORVHotSpotProperties* p = GetHotSpotProperties()) RequestCursor(&p->hoverCursor);
}

void ORVHotSpot::ShowPressedCursor() {
  ORVHotSpotProperties* p = GetHotSpotProperties();
  if (!p) return;
  RequestCursor(p->pressedCursor.fileName.Length() > 0 ? &p->pressedCursor : &p->hoverCursor);
}

void ORVHotSpot::RequestCursor(const ORVExternalResourceIdentifier* identifier) {
  if (ORVRunView* runView = GetRunView()) runView->RequestCursor(identifier);
}
