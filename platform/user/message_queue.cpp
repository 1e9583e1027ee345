/*
 * Collects posted messages, input, paint requests and timers, and hands them out one at a time.
 * Take does the housekeeping of a turn, turns backend input into queued messages and lets TakeNext
 * pick the first match: posted messages, then quit, paint and timers. With nothing to hand out,
 * NothingFound serves polling and WaitForWork sleeps until something is due or ends an idle run.
 * lock_ guards the posted messages and the quit flag; the timers are used without it, so timer
 * calls must stay on the thread that takes messages.
 */
#include "platform/user/message_queue.h"

#include <algorithm>
#include <atomic>

#include "platform/backend/backend.h"
#include "platform/backend/trace.h"
#include "platform/user/non_client.h"
#include "platform/user/window_manager.h"

namespace orv::platform {
namespace {

// The signed difference keeps the order right when the 32-bit clock wraps: 0xFFFFFFF0 against 0x10
// gives -32, so the first is the earlier. It holds for times less than 2^31 ticks apart.
bool NotAfter(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) <= 0; }

// DeliverInput updates keyDown before posting, so a button-down message includes its own button
// and a button-up does not.
WPARAM MouseKeyState(const WindowManager& wm) {
  WPARAM s = 0;
  if (wm.keyDown[VK_LBUTTON]) s |= MK_LBUTTON;
  if (wm.keyDown[VK_RBUTTON]) s |= MK_RBUTTON;
  if (wm.keyDown[VK_MBUTTON]) s |= MK_MBUTTON;
  if (wm.keyDown[VK_SHIFT]) s |= MK_SHIFT;
  if (wm.keyDown[VK_CONTROL]) s |= MK_CONTROL;
  return s;
}

// The window itself and every ancestor enabled.
bool AcceptsInput(const WindowManager& wm, HWND h) {
  for (Window* w = wm.Find(h); w; w = w->parent ? wm.Find(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return true;
}

}  // namespace

MessageQueue& MessageQueue::Get() {
  static MessageQueue* queue = new MessageQueue;
  return *queue;
}

void MessageQueue::Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A zero time and a zero point mean "not stamped yet"; TakeNext fills them in when the message
  // is looked at.
  MSG m{window, message, wParam, lParam, 0, {0, 0}};
  {
    std::lock_guard<std::mutex> guard(lock_);
    posted_.push_back(m);
  }
  Wake();
}

// Quit is a flag and not a queue entry: messages already posted come out first, and of several
// calls the last code counts.
void MessageQueue::PostQuit(int code) {
  std::lock_guard<std::mutex> guard(lock_);
  quit_ = true;
  quitCode_ = code;
}

void MessageQueue::Wake() { Backend::Get().Wake(); }

namespace {
// Atomic, because the request may arrive outside the message loop. It is just noted there, and
// HandleStopRequest acts on it at the start of the next Take.
std::atomic<int> g_stopSignal{0};
}  // namespace

void MessageQueue::RequestStop(int signal) { g_stopSignal.store(signal); }
bool MessageQueue::StopRequested() { return g_stopSignal.load() != 0; }

void MessageQueue::HandleStopRequest() {
  // Reads and clears in one step, so a signal arriving in between is not wiped out. Several
  // signals before one turn count as one, with the last number.
  int signal = g_stopSignal.exchange(0);
  if (!signal) return;
  NoteActivity();
  if (stopHandler_) stopHandler_(signal);
}

void MessageQueue::PresentWhileBusy() {
  Backend& b = Backend::Get();
  DWORD interval = b.BusyPresentInterval();
  if (!interval) return;
  DWORD now = b.Now();
  // The unsigned difference stays right when the clock wraps. It limits presenting to once per
  // interval while messages keep coming.
  if (static_cast<DWORD>(now - lastPresent_) < interval) return;
  lastPresent_ = now;
  WindowManager::Get().PresentIfDirty();
}

void MessageQueue::NoteActivity() {
  activitySeen_ = true;
  lastActivity_ = Backend::Get().Now();
}

// New trace lines count as activity, which puts off the idle end of a run. The first call also
// stamps the time, so lastActivity_ has a real value to compare.
void MessageQueue::NoticeTraceActivity() {
  uint64_t lines = TraceLineCount();
  if (lines != traceLines_ || !activitySeen_) {
    traceLines_ = lines;
    NoteActivity();
  }
}

// A window filter also lets through messages for the windows inside it, and a range of 0 to 0
// means any message.
bool MessageQueue::Matches(const MSG& m, HWND window, UINT min, UINT max) const {
  if (window && m.hwnd != window && !IsChild(window, m.hwnd)) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

void MessageQueue::PostInputTo(HWND target, UINT message, WPARAM wParam, POINT desktop) {
  WindowManager& wm = WindowManager::Get();
  Window* w = wm.Find(target);
  if (!w) return;
  POINT o = wm.ClientOrigin(*w);
  // Each coordinate is cut to 16 bits, and a negative one survives as a signed word: desktop x 97
  // with the client area starting at 100 gives -3, stored as 0xFFFD. This happens when a captured
  // mouse leaves the window.
  LPARAM lp = MAKELPARAM(static_cast<WORD>(desktop.x - o.x), static_cast<WORD>(desktop.y - o.y));
  PostInput(MSG{target, message, wParam, lp, Backend::Get().Now(), desktop});
}

void MessageQueue::PostInput(const MSG& m) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    posted_.push_back(m);
  }
  // Called after the lock is released, so that the watcher may itself post messages.
  if (inputWatcher_) inputWatcher_(m);
}

void MessageQueue::MoveTo(HWND target) {
  WindowManager& wm = WindowManager::Get();
  // Recorded even without a target, so that NoticeWindowUnderCursor does not report the same
  // window again on the next turn.
  underCursor_ = wm.WindowAt(wm.cursor);
  if (!target) return;
  // While the mouse is captured every point counts as client area, and no WM_SETCURSOR is sent.
  LRESULT hit = wm.capture ? HTCLIENT : HitTestAt(target, wm.cursor);
  if (!wm.capture)
    SendTo(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
  PostMouse(target, WM_MOUSEMOVE, hit, wm.cursor);
}

void MessageQueue::PostMouse(HWND target, UINT message, LRESULT hit, POINT desktop) {
  if (hit == HTCLIENT) {
    PostInputTo(target, message, MouseKeyState(WindowManager::Get()), desktop);
    return;
  }
  // The non-client mouse messages follow the same order as the client ones, so a fixed shift
  // translates them: WM_LBUTTONDOWN is 0x201 - 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN. They carry
  // the hit code in wParam and desktop coordinates.
  UINT nc = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
  PostInput(MSG{target, nc, static_cast<WPARAM>(hit),
                MAKELPARAM(static_cast<WORD>(desktop.x), static_cast<WORD>(desktop.y)), Backend::Get().Now(), desktop});
}

void MessageQueue::NoticeWindowUnderCursor() {
  // As on the platform, a window that appears under a still pointer (or
  // leaves one uncovered) gets a mouse move at the pointer's place.
  WindowManager& wm = WindowManager::Get();
  HWND under = wm.WindowAt(wm.cursor);
  if (under == underCursor_) return;
  HWND target = wm.capture ? wm.capture : under;
  MoveTo(target && AcceptsInput(wm, target) ? target : nullptr);
}

void MessageQueue::DeliverInput() {
  Backend& b = Backend::Get();
  WindowManager& wm = WindowManager::Get();
  InputEvent e;
  while (b.TakeInput(&e)) {
    using K = InputEvent::Kind;
    // A move or size by the frame takes the mouse while it runs.
    if (TrackNonClientInput(e)) continue;
    POINT at{e.x, e.y};
    auto mouseTarget = [&]() -> HWND {
      HWND t = wm.capture ? wm.capture : wm.WindowAt(at);
      return t && AcceptsInput(wm, t) ? t : nullptr;
    };
    auto keyTarget = [&]() -> HWND {
      // Keys go to the focus, then the active window, then the last visible window in the
      // top-level list. A disabled target gets nothing, and no substitute is sought.
      HWND t = wm.focus ? wm.focus : wm.active;
      if (!t) {
        std::vector<HWND> tops = wm.TopLevels();
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
          Window* w = wm.Find(*it);
          if (w && (w->style & WS_VISIBLE)) {
            t = *it;
            break;
          }
        }
      }
      return t && AcceptsInput(wm, t) ? t : nullptr;
    };
    static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT kDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    static const int kVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    // Keeps the index inside the three-entry tables above.
    int button = std::clamp(e.button, 0, 2);
    auto hitAt = [&](HWND t) -> LRESULT { return wm.capture ? HTCLIENT : HitTestAt(t, at); };
    switch (e.kind) {
      case K::MouseMove:
        wm.cursor = at;
        MoveTo(mouseTarget());
        break;
      case K::ButtonDown:
      case K::DoubleClick: {
        wm.cursor = at;
        // Set before the target is looked up, so the key state is right even when no window takes
        // the press.
        wm.keyDown[kVk[button]] = 1;
        HWND t = mouseTarget();
        if (!t) break;
        LRESULT hit = hitAt(t);
        UINT msg = kDown[button];
        if (e.kind == K::DoubleClick) {
          Window* w = wm.Find(t);
          // A client area whose class lacks CS_DBLCLKS gets the second press as an ordinary
          // button-down; frame parts get the double click in any case.
          if ((w && (w->wc.style & CS_DBLCLKS)) || hit != HTCLIENT) msg = kDouble[button];
        }
        PostMouse(t, msg, hit, at);
        break;
      }
      case K::ButtonUp: {
        wm.cursor = at;
        wm.keyDown[kVk[button]] = 0;
        if (HWND t = mouseTarget()) PostMouse(t, kUp[button], hitAt(t), at);
        break;
      }
      case K::KeyDown:
      case K::KeyUp: {
        int vk = e.key & 0xFF;
        bool down = e.kind == K::KeyDown;
        // Toggles on the first press alone, so a held key that repeats does not flip it back and
        // forth.
        if (down && !wm.keyDown[vk]) wm.keyToggled[vk] ^= 1;
        wm.keyDown[vk] = down ? 1 : 0;
        HWND t = keyTarget();
        if (!t) break;
        // A repeat count of 1; for a release the two top bits add "was down before" and "is being
        // released".
        LPARAM lp = down ? 1 : static_cast<LPARAM>(0xC0000001u);
        PostInput(MSG{t, static_cast<UINT>(down ? WM_KEYDOWN : WM_KEYUP), static_cast<WPARAM>(vk), lp, b.Now(), wm.cursor});
        break;
      }
      case K::Char: {
        HWND t = keyTarget();
        if (!t) break;
        PostInput(MSG{t, WM_CHAR, static_cast<WPARAM>(e.key & 0xFF), 1, b.Now(), wm.cursor});
        break;
      }
      case K::Snap: {
        bool ok = wm.Snapshot(e.file);
        Trace("snap", TraceQuote(e.file) + (ok ? "" : " failed"));
        break;
      }
      case K::Quit:
        PostQuit(0);
        break;
      case K::Close: {
        HWND t = e.window ? reinterpret_cast<HWND>(e.window) : wm.active;
        // Without a named or active window the last top-level window is asked to close, and with
        // no window at all the program is told to quit.
        if (!t) {
          std::vector<HWND> tops = wm.TopLevels();
          if (!tops.empty()) t = tops.back();
        }
        if (t) Post(t, WM_CLOSE, 0, 0);
        else PostQuit(0);
        break;
      }
    }
  }
}

bool MessageQueue::Take(MSG* msg, HWND window, UINT min, UINT max, bool remove) {
  HandleStopRequest();
  for (auto& poll : polls_) poll();
  PresentWhileBusy();
  DeliverInput();
  NoticeWindowUnderCursor();
  if (!TakeNext(msg, window, min, max, remove)) return false;
  foundNothing_ = false;
  // A WM_PAINT counts even when just peeked at, since it is not a queue entry that could be
  // removed. Timer messages are not activity, so a program that does nothing but tick can still be
  // found idle.
  if (remove || msg->message == WM_PAINT) {
    Backend::Get().Work();
    if (msg->message != WM_TIMER) NoteActivity();
  }
  return true;
}

bool MessageQueue::TakeNext(MSG* msg, HWND window, UINT min, UINT max, bool remove) {
  Backend& b = Backend::Get();
  WindowManager& wm = WindowManager::Get();
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
      if (!Matches(*it, window, min, max)) continue;
      *msg = *it;
      if (msg->time == 0) msg->time = b.Now();
      if (msg->pt.x == 0 && msg->pt.y == 0) msg->pt = wm.cursor;
      if (remove) posted_.erase(it);
      last_ = *msg;
      return true;
    }
    // Reached when no posted message matched. The window filter does not hold a quit back, but a
    // message range without WM_QUIT does.
    if (quit_ && ((min == 0 && max == 0) || (WM_QUIT >= min && WM_QUIT <= max))) {
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, b.Now(), wm.cursor};
      if (remove) quit_ = false;
      last_ = *msg;
      return true;
    }
  }
  wm.PaintNonClientAreas();
  // Paint messages are made on demand: a window that still needs painting yields another on the
  // next call, whatever `remove` says.
  if (Window* w = wm.NextToPaint()) {
    MSG m{w->handle, WM_PAINT, 0, 0, b.Now(), wm.cursor};
    if (Matches(m, window, min, max)) {
      *msg = m;
      last_ = m;
      return true;
    }
  }
  DWORD now = b.Now();
  for (Timer& t : timers_) {
    if (!NotAfter(t.due, now)) continue;
    MSG m{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, wm.cursor};
    if (!Matches(m, window, min, max)) continue;
    // Counted from now and not from the missed time, so a late timer fires once instead of
    // catching up: with 100 between ticks, due at 1000 and taken at 1350, it is next due at 1450.
    if (remove) t.due = now + t.elapse;
    *msg = m;
    last_ = m;
    return true;
  }
  return false;
}

void MessageQueue::NothingFound() {
  WindowManager::Get().PresentIfDirty();
  Backend& b = Backend::Get();
  // The first empty poll after a message is reported apart from the following ones; Take clears
  // the flag when it finds something.
  if (foundNothing_) {
    b.PollTick();
  } else {
    foundNothing_ = true;
    b.FirstPoll();
  }
}

void MessageQueue::WaitForWork() {
  Backend& b = Backend::Get();
  WindowManager::Get().PresentIfDirty();
  NoticeTraceActivity();
  DWORD now = b.Now();
  struct Earliest {
    bool any = false;
    DWORD due = 0;
    void Consider(DWORD d) {
      if (!any || static_cast<int32_t>(d - due) < 0) due = d;
      any = true;
    }
  } timers, others;
  // An overdue timer counts as due now, so its wait time does not lie in the past. Timers and
  // other sources are kept apart because RunIsOver is told of each.
  for (const Timer& t : timers_) timers.Consider(NotAfter(t.due, now) ? now : t.due);
  for (auto& source : sources_) {
    DWORD due;
    if (source(&due)) others.Consider(due);
  }
  if (!b.RunIsOver(Backend::Waiting{modalDepth > 0, timers.any, others.any, lastActivity_})) {
    Earliest all = timers;
    if (others.any) all.Consider(others.due);
    // A true answer sends the caller back to look for messages; otherwise the run is treated as
    // idle.
    if (b.Wait(all.any, all.due)) return;
  }
  Trace("end idle");
  // The handler gets one chance to wind the program down. The next time the run is found idle, the
  // process exits with code 3.
  if (idleHandler_ && !idleHandled_) {
    idleHandled_ = true;
    idleHandler_();
    return;
  }
  ExitProcessWithCode(3);
}

UINT_PTR MessageQueue::SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (window && !WindowManager::Get().Find(window)) return 0;
  elapse = std::max<UINT>(elapse, 10);
  DWORD due = Backend::Get().Now() + elapse;
  if (!window) {
    // Without a window, a caller's id is kept just when it names an existing timer of that kind;
    // otherwise a new number is given out.
    bool reuse = id && std::any_of(timers_.begin(), timers_.end(),
                                   [&](const Timer& t) { return !t.window && t.id == id; });
    if (!reuse) id = ++nextTimerId_;
  }
  // The same window and id restart the existing timer with the new interval and procedure instead
  // of adding a second one.
  for (Timer& t : timers_)
    if (t.window == window && t.id == id) {
      t.elapse = elapse;
      t.due = due;
      t.proc = proc;
      // 0 means failure to the caller, so a window's timer with id 0 reports 1. Its stored id
      // remains 0, which is what KillTimer must be given.
      return window ? (id ? id : 1) : id;
    }
  timers_.push_back(Timer{window, id, elapse, due, proc});
  // Lets a loop that is already waiting work out its due time again with the new timer.
  Wake();
  return window ? (id ? id : 1) : id;
}

BOOL MessageQueue::KillTimer(HWND window, UINT_PTR id) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers_.end()) return FALSE;
  timers_.erase(it);
  return TRUE;
}

// Drops the window's timers and queued messages, so that nothing more is handed out for it from
// either list.
void MessageQueue::ForgetWindow(HWND window) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == window; }),
                timers_.end());
  std::lock_guard<std::mutex> guard(lock_);
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(), [&](const MSG& m) { return m.hwnd == window; }),
                posted_.end());
}

}  // namespace orv::platform
