/*
 * Drives transition effects as a series of numbered steps that derived classes draw. Start
 * prepares the effect and schedules it, Update works out the step that is due, and Finish cleans
 * up and invalidates the area so that the plain image is painted. An effect left to the controller
 * advances by a stride that grows when it falls behind, while one started by Run loops inside that
 * call and takes its step straight from the elapsed time.
 */
#include "graphics/timed_fx.h"

#include <algorithm>

#include "graphics/drawing_surface.h"
#include "platform/kernel/mul_div.h"
#include "platform/mm/mm.h"
#include "platform/mm/wave_out.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/links.h"

namespace orv::fx {
ExitFlags GetExitFlags() {
  // Without an application or publication both flags are false, and Run then does not leave early.
  ORVPublicationLink* publication = gORVApp ? gORVApp->GetPublication() : nullptr;
  const uint32_t flags = publication ? publication->GetSettings().flags : 0;
  return ExitFlags{(flags & orv::pubflag::kEscExits) != 0, (flags & orv::pubflag::kCloseBox) != 0};
}

ORVRect UnionOf(const ORVRect& a, const ORVRect& b) {
  // An empty rectangle must not stretch the result towards its own position; when both are empty,
  // b is returned.
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  ORVRect out;
  out.Union(a, b);
  return out;
}
}  // namespace orv::fx

// ---- ORVFX -------------------------------------------------------------------

void ORVFX::Start(BOOL) {
  state = kRunning;
  // Due at once; a due time of 0 would lie in the clock's upper half.
  if (controller) controller->Schedule(this, timeGetTime(), ORVUpdateController::kMaxPriority);
}

BOOL ORVFX::IsSynchronous(BOOL) { return FALSE; }

void ORVFX::Run(const ORVRect&, BOOL, BOOL) {}

// ---- ORVTimedFX --------------------------------------------------------------

ORVTimedFX::ORVTimedFX(ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage, ORVDrawingSurface* target)
    : newImage(dynamic_cast<ORVBitmapObjectSurface*>(newImage)),
      oldImage(dynamic_cast<ORVObjectSurface*>(oldImage)),
      target(target) {}

ORVRect ORVTimedFX::GetNewBounds() { return newImage ? newImage->GetVisibleRect() : ORVRect(0, 0, 0, 0); }

// Run sets synchronous and rect before it calls Start, because Start already asks for this
// rectangle.
ORVRect ORVTimedFX::GetRect() { return synchronous ? rect : GetNewBounds(); }

int32_t ORVTimedFX::ComputeStepsPerUpdate() { return totalSteps / 100 + 1; }

BOOL ORVTimedFX::IsSynchronous(BOOL) { return TRUE; }

void ORVTimedFX::Start(BOOL reverseIt) {
  const ORVRect r = GetRect();
  if (newImage) newImage->InvalidateParent(r);
  reverse = reverseIt ? 1 : 0;
  Prepare();
  totalSteps = GetTotalSteps();
  stepsPerUpdate = ComputeStepsPerUpdate();
  // No step is drawn yet: -1 differs from step 0, so a synchronous run draws that one too.
  currentStep = -1;
  // Marks the clock as not started. The first Update sets it, so the time spent in Prepare does
  // not count against the duration.
  startTime = 0xFFFFFFFF;
  ORVFX::Start(reverseIt);
}

void ORVTimedFX::Finish(uint32_t* due) {
  Cleanup();
  state = kFinished;
  if (due) *due = ORVUpdateController::kNever;
  if (synchronous) {
    if (newImage) newImage->InvalidateParent(GetRect());
  } else if (target) {
    target->Invalidate(GetNewBounds());
  }
}

// Once the effect is no longer running, this returns without touching due. While it runs, due must
// be a valid pointer.
void ORVTimedFX::Update(uint32_t* due) {
  if (state != kRunning) return;
  const uint32_t now = timeGetTime();
  if (startTime == 0xFFFFFFFF) startTime = now;
  // Nothing to show or no time to show it in: the final image at once.
  if (totalSteps <= 0 || duration <= 0 || !newImage || orv::fx::IsEmpty(GetRect())) {
    if (totalSteps > 0 && newImage) DrawStep(totalSteps);
    Finish(due);
    return;
  }
  // Unsigned subtraction survives the wrap of the millisecond clock: from 0xFFFFFFF0 to 0x10 gives
  // 32.
  const uint32_t elapsed = now - startTime;
  if (!synchronous) {
    // Cut to the total so that the last step is met exactly, which is what the test for the end
    // relies on.
    currentStep = static_cast<int32_t>(std::min<int64_t>(int64_t(currentStep) + stepsPerUpdate, totalSteps));
    DrawStep(currentStep);
    if (currentStep == totalSteps) {
      Finish(due);
      return;
    }
    // The time at which this step should be on screen. With a duration of 1000 and 250 steps, step
    // 50 belongs at 200 ms: an earlier update waits until then, a later one comes back in 5 ms
    // with a larger stride.
    const uint32_t scheduled = static_cast<uint32_t>(MulDiv(duration, currentStep, totalSteps));
    if (scheduled > elapsed) {
      *due = startTime + scheduled;
    } else {
      *due = now + 5;
      // Grows by a tenth plus one, so even small strides increase: 3 becomes 4, and 10 becomes 12.
      stepsPerUpdate = static_cast<int32_t>(std::min<int64_t>(int64_t(stepsPerUpdate) * 11 / 10 + 1, totalSteps));
    }
    return;
  }
  // With 250 steps in 1000 ms, 500 ms elapsed gives step 125. Slow drawing thus skips steps
  // instead of lengthening the effect.
  const uint64_t step = uint64_t(elapsed) * uint64_t(totalSteps) / uint64_t(duration);
  if (step >= uint64_t(totalSteps)) {
    DrawStep(totalSteps);
    Finish(due);
    return;
  }
  // The loop in Run comes round faster than the steps change, so an unchanged step is not drawn
  // again.
  if (static_cast<int32_t>(step) != currentStep) {
    DrawStep(static_cast<int32_t>(step));
    currentStep = static_cast<int32_t>(step);
  }
  // Again at once (a due time of 0 may lie ahead on the clock).
  *due = now;
}

void ORVTimedFX::Run(const ORVRect& r, BOOL wholePageFlag, BOOL reverseIt) {
  wholePage = wholePageFlag ? 1 : 0;
  rect = r;
  // Stays set when the loop is left early, so later updates from the controller keep to the
  // elapsed time and this rectangle.
  synchronous = 1;
  Start(reverseIt);
  if (state != kRunning) return;
  const orv::fx::ExitFlags exits = orv::fx::GetExitFlags();
  while (state == kRunning) {
    uint32_t due = ORVUpdateController::kNever;
    Update(&due);
    if (state != kRunning) break;
    MSG msg{};
    // Only looked at, not removed: the key stays queued for the normal message loop, which can
    // then act on it.
    if (PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && msg.wParam == VK_ESCAPE &&
        exits.escapeExits)
      break;
    // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
    // still counts as SC_CLOSE, 0xF060.
    if (PeekMessage(&msg, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE) && (msg.wParam & 0xFFF0) == SC_CLOSE &&
        exits.closeBoxExits)
      break;
    // Keeps wave playback streaming while the page changes: the player
    // refills its buffers from the device's done messages.
    if (PeekMessage(&msg, nullptr, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // Left early: still running and scheduled, it finishes from the controller.
  if (state == kRunning && controller)
    controller->Schedule(this, timeGetTime(), ORVUpdateController::kMaxPriority);
}
