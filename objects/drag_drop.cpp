/*
 * Moves an object with the pointer, offers it to possible targets on release, and glides it home
 * over the return time if none accepts. Drag handles moves and the release, while Update advances
 * the glide and asks to be called again through its due time until the object is home.
 */
#include "objects/drag_drop.h"

#include "objects/graphical_object.h"
#include "platform/mm/mm.h"
#include "runtime/object_container.h"
#include "runtime/time.h"

ORVDragDropController::ORVDragDropController(ORVGraphicalObject* object)
    : homeRect(object->GetRect()), object(object), returnTime(object->GetDragReturnTime()) {}

void ORVDragDropController::Begin(int32_t x, int32_t y) {
  startX = x;
  startY = y;
  state = kDragging;
  object->PostBringToFront();
}

BOOL ORVDragDropController::Drag(int32_t x, int32_t y, BOOL buttonDown) {
  if (state == kDragging) {
    if (buttonDown) {
      // Measured from the press point and home rectangle, not the last position, so steps never
      // accumulate error.
      object->SetRect(homeRect.MovedBy(int64_t(x) - startX, int64_t(y) - startY));
    } else {
      const BOOL dropped = OfferDrop();
      object->PostRestoreZOrder();
      if (dropped) {
        state = kDropped;
      } else {
        StartReturn();
      }
      object->ReleaseCapture();
    }
  }
  // TRUE means finished; a refused drop answers FALSE because the glide is still to run.
  return state == kIdle || state == kDropped ? TRUE : FALSE;
}

void ORVDragDropController::StartReturn() {
  state = kReturning;
  returnStart = timeGetTime();
  releaseRect = object->GetRect();
  ScheduleIn(0);
}

void ORVDragDropController::Cancel() {
  if (state != kDragging) return;
  // A hidden object gets no more presses: the release would never come.
  object->PostRestoreZOrder();
  StartReturn();
  object->ReleaseCapture();
}

void ORVDragDropController::End() {
  if (state == kDragging) {
    object->PostRestoreZOrder();
    object->ReleaseCapture();
  }
  // A dropped object stays where it was released.
  if (state != kDragging && state != kReturning) return;
  state = kIdle;
  object->SetRect(homeRect);
}

BOOL ORVDragDropController::OfferDrop() {
  ORVRecursiveObjectContainer* parent = object->GetParent();
  if (!parent) return FALSE;
  ORVContainerIterator it(parent);
  if (!it.Acquire()) return FALSE;
  // Pre-order, siblings bottom to top; the dragged object is asked too.
  for (auto* node = parent->First(it.Index(), TRUE, nullptr); node; node = parent->Next(it.Index(), TRUE, nullptr))
    if (auto* candidate = dynamic_cast<ORVGraphicalObject*>(node))
      if (candidate->AcceptDrop(object)) return TRUE;
  return FALSE;
}

void ORVDragDropController::Update(uint32_t* due) {
  if (state != kReturning) return;
  const uint32_t now = timeGetTime();
  // Unsigned subtraction survives the timer's wrap: from 0xFFFFFFF0 to 0x10 is 32.
  const uint32_t elapsed = now - returnStart;
  // A return time of 0 fails this test, which also avoids dividing by it.
  if (elapsed < static_cast<uint32_t>(returnTime)) {
    // From left 250 to home 50, 100 of 400 ms gives -200 * 100 / 400 = -50, so left is 200.
    const int64_t dx = (int64_t(homeRect.left) - releaseRect.left) * elapsed / returnTime;
    const int64_t dy = (int64_t(homeRect.top) - releaseRect.top) * elapsed / returnTime;
    object->SetRect(releaseRect.MovedBy(dx, dy));
    *due = orv::DueIn(now, 0);
    return;
  }
  object->SetRect(homeRect);
  state = kIdle;
}
