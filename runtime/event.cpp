/*
 * Loads, copies and fires events, and maps triggers to them. The three Read methods share one
 * pattern: a folder scope opens, EachChild builds the child objects, the wanted ones are kept by
 * releasing their owner, and the scope closes. FindMatch turns a trigger into a position,
 * ORVEventList::At turns that into an event, and Fire hands the event's actions and condition to
 * the action list. The classes hold raw owning pointers, so they delete what they hold and copy by
 * Clone.
 */
#include "runtime/event.h"

#include <memory>

#include "orvfile/class_registry.h"
#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "orvfile/record_reader.h"
#include "runtime/action_list.h"
#include "runtime/event_condition.h"
#include "runtime/object_action.h"
#include "runtime/trigger.h"

namespace {

std::unique_ptr<ORVCodedObject> Create(const ORVObjectCode& id) {
  return std::unique_ptr<ORVCodedObject>(ORVClassRegistry::Instance()->Create(id.GetClassId(), id.number));
}

bool IsUnset4(const ORVObjectCode& id) { return id.category == -1 && id.type == -1; }

// Creates each object of the open folder that is a Record and hands it to
// `take` with its owner; `take` releases the owner to keep it.
template <typename Record, typename Take>
void EachChild(ORVFile& file, Take take) {
  ORVObjectCode id;
  for (int32_t found = file.FindFirstObjectCode(id, 4); found; found = file.FindNextObjectCode(id, 4)) {
    if (IsUnset4(id)) continue;
    std::unique_ptr<ORVCodedObject> object = Create(id);
    // An object of another kind, or a null one, gives a null record. The unique_ptr then deletes
    // it at the end of the pass, as it does whenever `take` leaves the owner alone.
    auto* record = dynamic_cast<Record*>(object.get());
    if (record) take(*record, object);
  }
}

}  // namespace

ORVEvent::~ORVEvent() {
  delete actions;
  delete condition;
}

// Replaces the list, so a pointer obtained earlier from GetActions is dead after this call.
ORVActionList* ORVEvent::CreateActionList() {
  delete actions;
  actions = new ORVActionList;
  return actions;
}

void ORVEvent::SetCondition(ORVEventCondition* c) {
  delete condition;
  condition = c;
}

ORVEvent* ORVEvent::Clone() const {
  auto* e = new ORVEvent(code.GetClassId(), code.number);
  if (actions) e->actions = actions->Clone();
  if (condition) e->condition = condition->Clone();
  return e;
}

void ORVEvent::Fire() {
  // The condition is not tested here; it goes along with the actions and may be null.
  if (actions) actions->Fire(condition);
}

void ORVEvent::Read(ORVFile& file) {
  delete actions;
  actions = nullptr;
  ORVFolderScope scope(&file);
  scope.Open(code, 4, 0, 0, 1);
  int32_t counted = 0;
  EachChild<ORVFileDataObject>(file, [&](ORVFileDataObject& record, std::unique_ptr<ORVCodedObject>& object) {
    // A record dropped here is not counted, so no delay is read for it below.
    if (!ReadChildRecord(record, file)) return;
    if (auto* action = dynamic_cast<ORVObjectAction*>(&record)) {
      if (!actions) CreateActionList();
      object.release();
      // The delay starts at 0 because the real ones are read after the folder walk.
      actions->Append(0, action);
      ++counted;
    } else if (auto* c = dynamic_cast<ORVEventCondition*>(&record)) {
      // Taken just while none is held; a further condition stays with its owner and is deleted.
      if (!condition) {
        object.release();
        condition = c;
      }
    }
  });
  // One delay per counted action, in order; the rest keep 0.
  if (actions) {
    ORVRecordReader reader(file);
    // Index i fits the i-th counted action because the list was emptied before the walk. With
    // three actions and two stored delays, the third gets the fallback 0.
    for (int32_t i = 0; i < counted; ++i) actions->SetDelay(i, reader.I32Or(0));
  }
  scope.Close();
}

ORVEventList::~ORVEventList() { DeleteAll(); }

void ORVEventList::DeleteAll() {
  for (ORVEvent* e : events) delete e;
  events.clear();
}

ORVEvent* ORVEventList::At(int32_t index) const {
  // FindMatch's -1 ends here as null, so its result can be passed in unchecked.
  if (index < 0 || index >= GetCount()) return nullptr;
  return events[size_t(index)];
}

void ORVEventList::Read(ORVFile& file) {
  DeleteAll();
  // Only the folder this reader opened is closed, also when its own open
  // failed.
  ORVFolderScope scope(&file);
  try {
    scope.OpenNext();
    EachChild<ORVFileDataObject>(file, [&](ORVFileDataObject& record, std::unique_ptr<ORVCodedObject>& object) {
      // A non-fatal exception here ends the whole walk: events already pushed stay, and the one
      // being read is deleted by its owner.
      record.Read(file);
      if (auto* event = dynamic_cast<ORVEvent*>(&record)) {
        object.release();
        events.push_back(event);
      }
    });
  } catch (ORVFileNonFatalException&) {
  }
  scope.Close();
}

void ORVEventList::CopyFrom(const ORVEventList& other) {
  // Without this test DeleteAll would empty the source before it is copied.
  if (&other == this) return;
  DeleteAll();
  for (ORVEvent* e : other.events) events.push_back(e->Clone());
}

void ORVEventList::BindToPageInstance(ORVPageInstanceLink* instance) {
  for (ORVEvent* e : events)
    if (e->GetActions()) e->GetActions()->BindToPageInstance(instance);
}

ORVEventMap::~ORVEventMap() { DeleteAll(); }

void ORVEventMap::DeleteAll() {
  for (Entry& e : entries) delete e.trigger;
  entries.clear();
}

void ORVEventMap::Read(ORVFile& file) {
  DeleteAll();
  ORVFolderScope scope(&file);
  scope.OpenNext();
  EachChild<ORVTrigger>(file, [&](ORVTrigger& trigger, std::unique_ptr<ORVCodedObject>& object) {
    if (!ReadChildRecord(trigger, file)) return;
    object.release();
    entries.push_back({&trigger, -1});
  });
  // One index per counted entry, in order; the rest keep -1.
  ORVRecordReader reader(file);
  for (Entry& e : entries) e.eventIndex = reader.I16Or(-1);
  scope.Close();
}

void ORVEventMap::CopyFrom(const ORVEventMap& other) {
  if (&other == this) return;
  DeleteAll();
  for (const Entry& e : other.entries) entries.push_back({e.trigger->Clone(), e.eventIndex});
}

// Counts matches from 0. If the matching entries hold 4 and 7, n = 1 gives 7 and n = 2 gives -1. A
// matching entry that kept its default index also answers -1.
int16_t ORVEventMap::FindMatch(const ORVTrigger& trigger, int32_t n) const {
  int32_t seen = 0;
  for (const Entry& e : entries) {
    if (!e.trigger || !e.trigger->Matches(trigger)) continue;
    if (seen++ == n) return e.eventIndex;
  }
  return -1;
}
