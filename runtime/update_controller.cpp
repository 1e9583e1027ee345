#include "runtime/update_controller.h"

#include <algorithm>

#include "library/exception.h"
#include "platform/mm/mm.h"
#include "runtime/app.h"
#include "runtime/time.h"

ORVUpdateTarget::ORVUpdateTarget() : ORVUpdateTarget(gORVApp ? gORVApp->GetUpdateController() : nullptr) {}

ORVUpdateTarget::ORVUpdateTarget(ORVUpdateController* c) : controller(c) {
  // Due now, not at time 0: in the clock's upper half 0 lies ahead.
  if (controller) controller->Schedule(this, timeGetTime(), ORVUpdateController::kMaxPriority);
}

ORVUpdateTarget::~ORVUpdateTarget() {
  if (controller) controller->Remove(this);
}

void ORVUpdateTarget::ScheduleIn(uint32_t ms) {
  if (controller) controller->Schedule(this, orv::DueIn(timeGetTime(), ms), ORVUpdateController::kMaxPriority);
}

ORVUpdateController::Entry* ORVUpdateController::FindEntry(ORVUpdateTarget* target) {
  for (Entry& e : entries)
    if (e.target == target) return &e;
  return nullptr;
}

void ORVUpdateController::Schedule(ORVUpdateTarget* target, uint32_t due, int16_t priority) {
  if (!target) return;
  // Priority 0 means "never run"; below it there is nothing, and above 10
  // the level table ends.
  priority = std::clamp(priority, int16_t(0), kMaxPriority);
  if (Entry* e = FindEntry(target)) {
    e->due = due;
    e->priority = priority;
  } else {
    entries.push_back(Entry{target, due, priority});
  }
  levelsUsed[priority] = true;
  if (orv::TimeBefore(due, earliestDue)) earliestDue = due;
}

void ORVUpdateController::Remove(ORVUpdateTarget* target) {
  // The entry itself is marked, so a new target built later at the same
  // address never inherits a pending removal.
  Entry* e = FindEntry(target);
  if (!e) return;
  e->target = nullptr;
  if (!deferring) Compact();
}

void ORVUpdateController::Compact() {
  entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.target; }),
                entries.end());
}

void ORVUpdateController::Run() {
  deferring = 1;
  earliestDue = kNever;
  for (int p = kMaxPriority; p >= kMinPriority; --p) {
    if (!levelsUsed[p]) continue;
    // Indexed walk: updates may append entries (which may still run in this
    // pass) and vector growth would invalidate iterators.
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].priority != p || !entries[i].target) continue;
      if (!orv::TimeAfter(entries[i].due, timeGetTime())) {
        ORVUpdateTarget* target = entries[i].target;
        uint32_t due = kNever;
        entries[i].due = kNever;
        try {
          target->Update(&due);
          // The target may have rescheduled itself during the update; the
          // value it wrote wins only when it did not.
          if (i < entries.size() && entries[i].target == target && entries[i].due == kNever)
            entries[i].due = due;
        } catch (ORVException* e) {
          // Not reported; the pointer is ours to free.
          delete e;
          if (i < entries.size() && entries[i].target == target) entries[i].target = nullptr;
        } catch (...) {
          if (i < entries.size() && entries[i].target == target) entries[i].target = nullptr;
        }
      }
      if (i < entries.size() && entries[i].target && orv::TimeBefore(entries[i].due, earliestDue))
        earliestDue = entries[i].due;
    }
  }
  deferring = 0;
  Compact();
}

size_t ORVUpdateController::GetTargetCount() const {
  return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.target; }));
}
