/*
 * Fires an event's timed actions by posting copies to the application, so the originals stay here
 * and the list can fire again. The list owns its actions from Append until its destructor deletes
 * them. An entry may hold a null action, which cloning keeps and firing skips.
 */
#include "runtime/action_list.h"

#include "runtime/app.h"
#include "runtime/event_condition.h"
#include "runtime/object_action.h"
#include "runtime/time.h"

ORVActionList::~ORVActionList() {
  for (ActionListData& e : entries) delete e.action;
}

ORVActionList* ORVActionList::Clone() const {
  auto* list = new ORVActionList;
  for (const ActionListData& e : entries) list->Append(e.delay, e.action ? e.action->Clone() : nullptr);
  return list;
}

void ORVActionList::Append(int32_t delay, ORVObjectAction* action) { entries.push_back({action, delay}); }

void ORVActionList::SetDelay(int32_t index, int32_t delay) {
  if (index >= 0 && index < GetCount()) entries[size_t(index)].delay = delay;
}

void ORVActionList::Fire(const ORVEventCondition* condition) {
  if (!gORVApp) return;
  for (const ActionListData& e : entries) {
    if (!e.action) continue;
    ORVObjectAction* action = e.action->Clone();
    // The queue takes ownership of what it gets, so entries sharing one condition would have it
    // deleted more than once.
    ORVEventCondition* copy = condition ? condition->Clone() : nullptr;
    // A negative delay from the file must not wrap into a far future.
    gORVApp->PostAction(orv::ClampDelayMs(e.delay), action, copy);
  }
}

void ORVActionList::BindToPageInstance(ORVPageInstanceLink* instance) {
  for (ActionListData& e : entries)
    if (e.action) e.action->BindToPageInstance(instance);
}
