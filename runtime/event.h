// Events (timed actions with an optional condition), an object's list of
// them, and its event map from triggers to event positions.
#pragma once

#include <cstdint>
#include <vector>

#include "library/list.h"
#include "orvfile/coded_object.h"
#include "platform/types.h"

class ORVActionList;
class ORVEventCondition;
class ORVPageInstanceLink;
class ORVTrigger;

namespace orv::classid {
constexpr uint32_t kEvent = 3u;  // (3,0)
}  // namespace orv::classid

class ORVEvent : public ORVFileDataObject {
 public:
  ORVEvent() : ORVFileDataObject(orv::classid::kEvent, 0) {}
  ORVEvent(uint32_t classId, int32_t number) : ORVFileDataObject(classId, number) {}
  ~ORVEvent() override;
  ORVEvent(const ORVEvent&) = delete;
  ORVEvent& operator=(const ORVEvent&) = delete;

  void Read(ORVFile& file) override;
  int32_t IsValid() override { return TRUE; }
  virtual ORVActionList* CreateActionList();
  virtual ORVEvent* Clone() const;
  void Fire();

  ORVActionList* GetActions() const { return actions; }
  ORVEventCondition* GetCondition() const { return condition; }
  // Takes ownership; an existing condition is deleted.
  void SetCondition(ORVEventCondition* c);

 private:
  ORVActionList* actions = nullptr;
  ORVEventCondition* condition = nullptr;
};

// Owns its events; they are addressed by their position from 0.
class ORVEventList {
 public:
  ORVEventList() = default;
  ~ORVEventList();
  ORVEventList(const ORVEventList&) = delete;
  ORVEventList& operator=(const ORVEventList&) = delete;

  // From the next unnamed sub-folder of the open folder.
  void Read(ORVFile& file);
  void CopyFrom(const ORVEventList& other);
  void BindToPageInstance(ORVPageInstanceLink* instance);

  void Append(ORVEvent* event) { events.push_back(event); }
  void DeleteAll();
  int32_t GetCount() const { return static_cast<int32_t>(events.size()); }
  // Null for a position outside the list (negative ones included).
  ORVEvent* At(int32_t index) const;

 private:
  std::vector<ORVEvent*> events;
};

class ORVEventMap {
 public:
  struct Entry {
    ORVTrigger* trigger;  // owned
    int16_t eventIndex;
  };

  ORVEventMap() = default;
  ~ORVEventMap();
  ORVEventMap(const ORVEventMap&) = delete;
  ORVEventMap& operator=(const ORVEventMap&) = delete;

  // From the next unnamed sub-folder of the open folder.
  void Read(ORVFile& file);
  void CopyFrom(const ORVEventMap& other);
  // The event index of the n-th entry (from 0) whose trigger matches; -1
  // when fewer match.
  int16_t FindMatch(const ORVTrigger& trigger, int32_t n) const;

  // Takes ownership of the trigger.
  void Append(ORVTrigger* trigger, int16_t eventIndex) { entries.push_back({trigger, eventIndex}); }
  void DeleteAll();
  int32_t GetCount() const { return static_cast<int32_t>(entries.size()); }
  const Entry& At(int32_t i) const { return entries[size_t(i)]; }

 private:
  std::vector<Entry> entries;
};
