// An event's timed actions: each posted with its own delay from the moment
// of firing, with its own copy of the event's condition.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

class ORVObjectAction;
class ORVEventCondition;
class ORVPageInstanceLink;

class ORVActionList {
 public:
  struct ActionListData {
    ORVObjectAction* action;
    int32_t delay;
  };

  ORVActionList() = default;
  virtual ~ORVActionList();
  ORVActionList(const ORVActionList&) = delete;
  ORVActionList& operator=(const ORVActionList&) = delete;

  virtual BOOL SelfCheck() { return TRUE; }
  virtual ORVActionList* Clone() const;

  // Takes ownership of the action.
  void Append(int32_t delay, ORVObjectAction* action);
  void SetDelay(int32_t index, int32_t delay);
  void Fire(const ORVEventCondition* condition);
  void BindToPageInstance(ORVPageInstanceLink* instance);

  int32_t GetCount() const { return static_cast<int32_t>(entries.size()); }
  const ActionListData& At(int32_t i) const { return entries[size_t(i)]; }

 private:
  std::vector<ActionListData> entries;
};
