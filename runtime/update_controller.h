// Timed work that advances in small steps independently of messages:
// transitions, animations, video frames, sound streaming. Each target has a
// due time and a priority; the main loop's pump runs every due target,
// highest priority first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ORVUpdateController;

class ORVUpdateTarget {
 public:
  // Registers with the application's controller, due at once, priority 10.
  ORVUpdateTarget();
  // A target of an explicit controller (tests, or before an application).
  explicit ORVUpdateTarget(ORVUpdateController* controller);
  virtual ~ORVUpdateTarget();
  ORVUpdateTarget(const ORVUpdateTarget&) = delete;
  ORVUpdateTarget& operator=(const ORVUpdateTarget&) = delete;

  // One step of work; writes the next due time through *due, or leaves
  // 0xFFFFFFFF to stay idle until scheduled again.
  virtual void Update(uint32_t* due) = 0;

  void ScheduleIn(uint32_t ms);
  ORVUpdateController* GetController() const { return controller; }

 protected:
  ORVUpdateController* controller;
};

class ORVUpdateController {
 public:
  static constexpr uint32_t kNever = 0xFFFFFFFF;
  static constexpr int16_t kMinPriority = 1;
  static constexpr int16_t kMaxPriority = 10;

  ORVUpdateController() = default;
  ~ORVUpdateController() = default;
  ORVUpdateController(const ORVUpdateController&) = delete;
  ORVUpdateController& operator=(const ORVUpdateController&) = delete;

  void Schedule(ORVUpdateTarget* target, uint32_t due, int16_t priority);
  void Remove(ORVUpdateTarget* target);
  void Run();
  uint32_t GetEarliestDue() const { return earliestDue; }

  // For tests: entries that hold a live target.
  size_t GetTargetCount() const;
  bool IsDeferring() const { return deferring != 0; }

  struct Entry {
    ORVUpdateTarget* target;  // null once removed (the entry is dropped after the run)
    uint32_t due;
    int16_t priority;
  };

 private:
  Entry* FindEntry(ORVUpdateTarget* target);
  void Compact();

  uint32_t earliestDue = kNever;
  std::vector<Entry> entries;
  int32_t deferring = 1;
  bool levelsUsed[11] = {};
};
