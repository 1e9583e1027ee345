/*
 * Drives the player's timed work: delayed actions, the timer tick and the idle countdown. The
 * queue is kept sorted by due time, so PopDue needs to look at the head alone. Times are 32-bit
 * millisecond values that wrap around, which is why they are ordered through TimeAfter and
 * TimeBefore and not with plain operators.
 */
#include "runtime/event_queue.h"

#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/event_condition.h"
#include "runtime/links.h"
#include "runtime/object_action.h"
#include "runtime/time.h"

// At now = 1000, delays 120 and 121 both round to 1100 and give 1100 and 1101. Delay 0 gives 990,
// already past and so due at once.
uint32_t EventDueTime(uint32_t now, uint32_t delay) { return ((now + delay) / 55) * 55 + (delay & 1); }

ORVEventQ::~ORVEventQ() {
  for (Entry& e : entries) Discard(e);
}

void ORVEventQ::Discard(Entry& e) {
  delete e.action;
  delete e.condition;
  e.action = nullptr;
  e.condition = nullptr;
}

void ORVEventQ::Insert(uint32_t due, ORVObjectAction* action, ORVEventCondition* condition) {
  if (!action) {
    // The condition was handed over too, so it is freed even though nothing is queued.
    delete condition;
    return;
  }
  // Walks past entries due earlier or at the same time, so actions with equal due times leave in
  // the order they were posted.
  auto it = entries.begin();
  while (it != entries.end() && !orv::TimeAfter(it->due, due)) ++it;
  entries.insert(it, Entry{action, due, condition});
}

bool ORVEventQ::PopDue(uint32_t now, ORVObjectAction** action, ORVEventCondition** condition, uint32_t* due) {
  // An entry due exactly now counts as due. One entry leaves per call, and the outputs stay
  // untouched on false.
  if (entries.empty() || orv::TimeAfter(entries.front().due, now)) return false;
  Entry e = entries.front();
  entries.pop_front();
  *action = e.action;
  *condition = e.condition;
  *due = e.due;
  return true;
}

void ORVEventQ::CancelForLocation(const ORVObjectCode& view, const ORVObjectCode& page) {
  for (auto it = entries.begin(); it != entries.end();) {
    if (it->action->viewCode.Equals(view) && it->action->pageCode.Equals(page)) {
      Discard(*it);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

ORVTimerWindow::ORVTimerWindow(ORVTimerTickReceiver* receiver, HINSTANCE instance, HWND parent)
    : tickReceiver(receiver) {
  WNDCLASS wc{};
  wc.lpfnWndProc = WindowProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  // A second show in one process finds the class registered already.
  if (!RegisterClass(&wc) && gORVApp) gORVApp->ReportSystemError(orv::syserr::kRegisterClass);
  window = CreateWindowEx(0, kClassName, nullptr, 0, 0, 0, 0, 0, parent, nullptr, instance, nullptr);
  if (!window) {
    if (gORVApp) gORVApp->ReportSystemError(orv::syserr::kCreateWindow);
  } else {
    // Stored before the timer starts, so the first WM_TIMER already finds the object.
    SetWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  startTime = timeGetTime();
  if (window) timer = SetTimer(window, 1, kPeriodMs, nullptr);
  // Also reached without a window, so a failed creation reports both errors.
  if (!timer && gORVApp) gORVApp->ReportSystemError(orv::syserr::kSetTimer);
}

ORVTimerWindow::~ORVTimerWindow() {
  if (timer) KillTimer(window, 1);
  if (window) {
    // Cleared before the window goes, so that a late WM_TIMER finds null instead of a deleted
    // object.
    SetWindowLong(window, GWL_USERDATA, 0);
    DestroyWindow(window);
  }
}

LRESULT CALLBACK ORVTimerWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    auto* self = reinterpret_cast<ORVTimerWindow*>(GetWindowLong(window, GWL_USERDATA));
    // Timer messages wait for the message loop and can come late, so the receiver gets the clock
    // time and must not count ticks.
    if (self && self->tickReceiver) self->tickReceiver->Tick(timeGetTime());
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void ORVIdleTimer::Enable(uint32_t seconds) {
  // Seconds beyond what the wrap-safe comparisons order are capped.
  timeout = orv::ClampDelayMs(int64_t(seconds) * 1000);
  enabled = true;
  uint32_t now = timeGetTime();
  deadline = now + timeout;
  nextCheck = now + 1000;
}

void ORVIdleTimer::Restart() {
  uint32_t now = timeGetTime();
  deadline = now + timeout;
  nextCheck = now + 1000;
}

void ORVIdleTimer::Check() {
  if (!enabled) return;
  uint32_t now = timeGetTime();
  if (!orv::TimeBefore(now, deadline)) {
    Fire();
    Restart();
  }
  // Input moves the deadline a full timeout ahead; while the views stay idle it is left to run
  // out.
  if (gORVApp && !gORVApp->AreViewsIdle()) Restart();
  // The clock is read again because Fire may have taken time.
  nextCheck = timeGetTime() + 1000;
}

void ORVIdleTimer::Fire() {
  // Without a player or publication nothing happens, yet Check still starts a new countdown.
  if (!gORVApp) return;
  ORVPublicationLink* publication = gORVApp->GetPublication();
  if (!publication) return;
  const ORVPublicationSettings& settings = publication->GetSettings();
  const bool exits = (settings.flags & orv::pubflag::kIdleExit) != 0;
  ORVPlayerGotoPageAction action(exits ? orv::action::kRequestExit : orv::action::kGoToPage,
                                 exits ? orv::code::kNone : settings.idlePage);
  gORVApp->ExecuteAction(&action);
}
