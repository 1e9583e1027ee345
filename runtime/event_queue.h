// The player's clocks driven by the tick: the queue of actions posted with a
// delay, the hidden timer window that ticks every 100 ms, and the idle
// timeout that turns a period without input into a page change or an exit.
#pragma once

#include <cstdint>
#include <list>

#include "orvfile/object_code.h"
#include "platform/types.h"

class ORVObjectAction;
class ORVEventCondition;

// Due time of an action posted now with a delay: rounded down to a 55 ms
// grid, odd delays 1 ms after even ones.
uint32_t EventDueTime(uint32_t now, uint32_t delay);

class ORVEventQ {
 public:
  ORVEventQ() = default;
  virtual ~ORVEventQ();
  ORVEventQ(const ORVEventQ&) = delete;
  ORVEventQ& operator=(const ORVEventQ&) = delete;

  virtual BOOL SelfCheck() { return TRUE; }

  // Takes ownership of action and condition.
  void Insert(uint32_t due, ORVObjectAction* action, ORVEventCondition* condition);
  // Hands out the head when it is due by now; the caller then owns both.
  bool PopDue(uint32_t now, ORVObjectAction** action, ORVEventCondition** condition, uint32_t* due);
  // Drops every entry addressed to that view and page.
  void CancelForLocation(const ORVObjectCode& view, const ORVObjectCode& page);

  size_t GetCount() const { return entries.size(); }

 private:
  struct Entry {
    ORVObjectAction* action;
    uint32_t due;
    ORVEventCondition* condition;
  };
  static void Discard(Entry& e);
  std::list<Entry> entries;
};

class ORVTimerTickReceiver {
 public:
  virtual ~ORVTimerTickReceiver() = default;
  virtual BOOL Tick(uint32_t now) = 0;
};

class ORVTimerWindow {
 public:
  static constexpr const char* kClassName = "ORV_TIMER_CLASS";
  static constexpr UINT kPeriodMs = 100;

  ORVTimerWindow(ORVTimerTickReceiver* receiver, HINSTANCE instance, HWND parent);
  ~ORVTimerWindow();
  ORVTimerWindow(const ORVTimerWindow&) = delete;
  ORVTimerWindow& operator=(const ORVTimerWindow&) = delete;

  HWND GetWindow() const { return window; }
  UINT_PTR GetTimer() const { return timer; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  ORVTimerTickReceiver* tickReceiver;
  HWND window = nullptr;
  UINT_PTR timer = 0;
  uint32_t startTime = 0;
};

class ORVIdleTimer {
 public:
  void Enable(uint32_t seconds);
  void Restart();
  void Check();
  void Fire();

  bool IsEnabled() const { return enabled; }
  uint32_t GetNextCheck() const { return nextCheck; }
  uint32_t GetDeadline() const { return deadline; }

 private:
  bool enabled = false;
  uint32_t timeout = 0;
  uint32_t nextCheck = 0;
  uint32_t deadline = 0;
};
