// Dragging a page object with the left button: the object follows the
// pointer from where it stood; released, it is offered to the objects under
// its parent, and the first that accepts it gets a drop trigger fired and
// keeps it where it was let go. When none does, it slides back home over
// its drag return time, one step per pass of the update pump.
#pragma once

#include <cstdint>

#include "library/rect.h"
#include "platform/types.h"
#include "runtime/update_controller.h"

class ORVGraphicalObject;

class ORVDragDropController : public ORVUpdateTarget {
 public:
  enum State : int32_t { kIdle = 0, kDragging = 1, kDropped = 2, kReturning = 3 };

  // Home is where the object stands now; every later drag is measured from it.
  explicit ORVDragDropController(ORVGraphicalObject* object);
  ~ORVDragDropController() override = default;

  // A drag starts at the pointer (x, y); the object comes to the front.
  void Begin(int32_t x, int32_t y);
  // While dragging: a held button moves the object with the pointer, a
  // released one drops it. TRUE when the drag has ended here for good
  // (idle or dropped).
  BOOL Drag(int32_t x, int32_t y, BOOL buttonDown);
  // A drag cut short (the object hidden): no drop is offered, the capture
  // goes and the object slides home.
  void Cancel();
  // The page goes: a drag or a return still running ends with the object
  // home, so that it never comes back mid-drag.
  void End();
  // The return home.
  void Update(uint32_t* due) override;

  int32_t GetState() const { return state; }
  const ORVRect& GetHomeRect() const { return homeRect; }

 private:
  // The first object under the parent that takes the dragged one.
  BOOL OfferDrop();
  void StartReturn();

  int32_t state = kIdle;
  int32_t startX = 0, startY = 0;
  ORVRect homeRect;
  ORVRect releaseRect{0, 0, -1, -1};
  ORVGraphicalObject* object;  // not owned; owns this controller
  int32_t returnTime = 0;      // ms, 0 or more
  uint32_t returnStart = 0;
};
