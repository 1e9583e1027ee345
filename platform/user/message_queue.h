// The one message queue of the process: posted messages (safe from other
// threads), scripted or real input turned into messages, synthesised
// WM_PAINT and WM_TIMER, waits that move the headless clock, and the end of
// a headless run that has nothing left to wait for.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/user/user.h"

namespace orv::platform {

class MessageQueue {
 public:
  static MessageQueue& Get();

  void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PostQuit(int code);
  // One message matching the filter, or false.
  bool Take(MSG* msg, HWND window, UINT min, UINT max, bool remove);
  // The program sent a message: anything but a timer's is activity.
  void NoteSent(UINT message) {
    if (message != WM_TIMER) NoteActivity();
  }
  // A PeekMessage found nothing: the backend polls (the first time after a
  // message without waiting).
  void NothingFound();
  // Blocks until something may be ready; ends an idle headless run.
  void WaitForWork();
  void Wake();

  UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
  BOOL KillTimer(HWND window, UINT_PTR id);
  void ForgetWindow(HWND window);

  const MSG& Last() const { return last_; }

  // Modal loops (dialogs and message boxes) tell the queue they wait, so
  // that a headless run with no scripted input left ends instead of
  // spinning on timers, and so that input to them is theirs alone.
  int modalDepth = 0;

  // What a headless run does when nothing is left to wait for (once);
  // without one, or the second time, the process ends with status 3.
  void SetIdleHandler(std::function<void()> handler) { idleHandler_ = std::move(handler); }

  // Other waiting sources (sound and video completions): each answers
  // whether it has a next due time and which.
  void AddDeadlineSource(std::function<bool(DWORD*)> source) { sources_.push_back(std::move(source)); }
  // Clock-driven work of the devices (a play that ended posts its notice),
  // run at every look at the queue so that a loop that never waits still
  // sees the notice at its time.
  void AddPollSource(std::function<void()> poll) { polls_.push_back(std::move(poll)); }

  // Sees every input message as it is queued, with its target.
  void SetInputWatcher(std::function<void(const MSG&)> watcher) { inputWatcher_ = std::move(watcher); }

  // A request to stop (a signal): RequestStop only records it and is safe
  // in a signal handler; the handler runs at the next look at the queue.
  static void RequestStop(int signal);
  static bool StopRequested();
  void SetStopHandler(std::function<void(int)> handler) { stopHandler_ = std::move(handler); }

 private:
  struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    DWORD due;
    TIMERPROC proc;
  };

  MessageQueue() = default;
  bool TakeNext(MSG* msg, HWND window, UINT min, UINT max, bool remove);
  void HandleStopRequest();
  void PresentWhileBusy();
  void NoteActivity();
  void NoticeTraceActivity();
  void NoticeWindowUnderCursor();
  void MoveTo(HWND target);
  void PostInput(const MSG& m);
  void DeliverInput();
  bool Matches(const MSG& m, HWND window, UINT min, UINT max) const;
  void PostInputTo(HWND target, UINT message, WPARAM wParam, POINT desktop);
  // A mouse message at a desktop point; over a frame or caption (hit not
  // HTCLIENT) it becomes the non-client one, with the hit code and desktop
  // coordinates.
  void PostMouse(HWND target, UINT message, LRESULT hit, POINT desktop);

  std::mutex lock_;
  std::deque<MSG> posted_;
  bool quit_ = false;
  int quitCode_ = 0;
  std::vector<Timer> timers_;
  UINT_PTR nextTimerId_ = 0x7FFF;
  MSG last_{};
  std::function<void()> idleHandler_;
  bool idleHandled_ = false;
  std::vector<std::function<bool(DWORD*)>> sources_;
  std::vector<std::function<void()>> polls_;
  std::function<void(const MSG&)> inputWatcher_;
  std::function<void(int)> stopHandler_;
  HWND underCursor_ = nullptr;
  DWORD lastPresent_ = 0;
  bool foundNothing_ = false;  // since the last message taken
  // When anything but a timer tick last happened: a message, a paint, a
  // trace line.
  bool activitySeen_ = false;
  DWORD lastActivity_ = 0;
  uint64_t traceLines_ = 0;
};

}  // namespace orv::platform
