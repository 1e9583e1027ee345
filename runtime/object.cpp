/*
 * Gives page objects their shared behaviour: reading themselves from a file, passing lifecycle
 * calls down the tree, and turning triggers into fired events. Attach, Detach, Start, Show and
 * Hide walk the direct children with a held cursor and recurse through the virtual call, so an
 * override has to call the base version to reach its children. Synchronization goes out from
 * SendSync as a broadcast and comes back in through ReceiveAction, which builds a trigger for
 * FireEvents. SendSync needs the view that Attach sets and Detach clears.
 */
#include "runtime/object.h"

#include "orvfile/compiled_file.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/page_instance.h"
#include "runtime/resource_object.h"
#include "runtime/trigger.h"
#include "runtime/view.h"

void ORVObject::ORVObjectObjectProperties::Read(ORVFile& file) {
  events.Read(file);
  eventMap.Read(file);
}

void ORVObject::ORVObjectObjectProperties::CopyFrom(const ORVObjectProperties& other) {
  // A record of an unrelated kind, or this record itself, leaves both members as they are. A
  // derived record passes the cast, but only its event part is taken here.
  auto* source = dynamic_cast<const ORVObjectObjectProperties*>(&other);
  if (!source || source == this) return;
  events.CopyFrom(source->events);
  eventMap.CopyFrom(source->eventMap);
}

ORVObject::ORVObject(uint32_t classId, int32_t number) : ORVActionReceiver(classId, number) { Lock(); }

// The container base is built fresh instead of copied, because the source's child links and
// cursors belong to the source.
ORVObject::ORVObject(const ORVObject& source)
    : ORVActionReceiver(source.code.GetClassId(), source.code.number),
      ORVRecursiveObjectContainer(),
      viewCode(source.viewCode),
      pageCode(source.pageCode) {
  Lock();
  auto* from = const_cast<ORVObject*>(&source);
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = from->ChildAt(i); ++i) {
    // Appending keeps the children in source order. The clones belong to this object, which
    // deletes them in its destructor.
    if (auto* child = dynamic_cast<ORVObject*>(c)) InsertAfter(child->Clone(), nullptr);
  }
}

ORVObject::~ORVObject() {
  Unregister();
  // The container's own destructor does not delete children, so without this call they would leak.
  DeleteChildren();
  Unlock();
}

ORVObject::ORVObjectObjectProperties* ORVObject::GetEventProperties() {
  return dynamic_cast<ORVObjectObjectProperties*>(GetProperties());
}

void ORVObject::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(code, 8, 0, 1, 1);
  if (ORVObjectProperties* properties = GetProperties()) properties->Read(file);
  ReadChildren(file);
  scope.Close();
}

void ORVObject::Attach(ORVPageInstance* instance, int32_t flag) {
  if (!instance) return;
  // Filed under the old address first, so the directory never keeps a
  // stale entry.
  Unregister();
  viewCode = instance->GetViewCode();
  pageCode = instance->GetPageCode();
  view = instance->GetView();
  Register();
  if (ORVObjectObjectProperties* p = GetEventProperties()) p->events.BindToPageInstance(instance);
  ORVContainerIterator it(this);
  // Without a free cursor the object itself is attached but its children are not visited.
  if (!it.Acquire()) return;
  for (auto* c = First(it.Index(), FALSE, nullptr); c; c = Next(it.Index(), FALSE, nullptr))
    if (auto* child = dynamic_cast<ORVObject*>(c)) child->Attach(instance, flag);
}

// Children go first, the reverse of Attach. The inner block gives the cursor back before this
// object unregisters. The view and page codes keep their last values; only the view pointer is
// cleared.
void ORVObject::Detach(int32_t flag) {
  {
    ORVContainerIterator it(this);
    if (it.Acquire())
      for (auto* c = First(it.Index(), FALSE, nullptr); c; c = Next(it.Index(), FALSE, nullptr))
        if (auto* child = dynamic_cast<ORVObject*>(c)) child->Detach(flag);
  }
  Unregister();
  view = nullptr;
}

void ORVObject::Start() {
  ORVContainerIterator it(this);
  if (!it.Acquire()) return;
  for (auto* c = First(it.Index(), FALSE, nullptr); c; c = Next(it.Index(), FALSE, nullptr))
    if (auto* child = dynamic_cast<ORVObject*>(c)) child->Start();
}

void ORVObject::Show(int32_t depth) {
  ORVContainerIterator it(this);
  if (!it.Acquire()) return;
  for (auto* c = First(it.Index(), FALSE, nullptr); c; c = Next(it.Index(), FALSE, nullptr))
    if (auto* child = dynamic_cast<ORVObject*>(c)) child->Show(depth + 1);
}

void ORVObject::Hide(int32_t depth) {
  ORVContainerIterator it(this);
  if (!it.Acquire()) return;
  for (auto* c = First(it.Index(), FALSE, nullptr); c; c = Next(it.Index(), FALSE, nullptr))
    if (auto* child = dynamic_cast<ORVObject*>(c)) child->Hide(depth + 1);
}

BOOL ORVObject::ReceiveAction(ORVObjectAction* action, ORVActionContext&) {
  if (!action) return FALSE;
  if (action->actionCode != orv::action::kSyncStarted && action->actionCode != orv::action::kSyncStopped)
    return FALSE;
  if (auto* sync = dynamic_cast<ORVSynchronizationObjectAction*>(action)) {
    // An action with one of the two verbs but of another class fires nothing and is still answered
    // TRUE.
    ORVSynchronizationTrigger trigger(static_cast<int32_t>(action->actionCode), sync->source);
    FireEvents(trigger);
  }
  return TRUE;
}

void ORVObject::FireEvents(const ORVTrigger& trigger) {
  ORVObjectObjectProperties* p = GetEventProperties();
  if (!p) return;
  // n asks the map for its next match until it answers -1. With answers 2, 5, -1, events 2 and 5
  // fire in that order.
  for (int32_t n = 0;; ++n) {
    int16_t index = p->eventMap.FindMatch(trigger, n);
    if (index == -1) return;
    // Other negative indices count as past the end of the list.
    if (ORVEvent* event = p->events.At(index)) event->Fire();
  }
}

BOOL ORVObject::HasEventFor(const ORVTrigger& trigger) {
  ORVObjectObjectProperties* p = GetEventProperties();
  if (!p) return FALSE;
  for (int32_t n = 0;; ++n) {
    int16_t index = p->eventMap.FindMatch(trigger, n);
    if (index == -1) return FALSE;
    // A match whose index has no event does not count, so the search goes on to the next one.
    if (p->events.At(index)) return TRUE;
  }
}

void ORVObject::SendSync(uint32_t actionCode) {
  if (!view || !view->IsInteractive() || !gORVApp) return;
  ORVSynchronizationObjectAction action;
  action.actionCode = actionCode;
  action.target = ORVObjectCode(0, 0, 0);
  action.viewCode = viewCode;
  action.pageCode = pageCode;
  action.source = code;
  // The action lives on this stack frame, so a receiver that wants to keep it must take a Clone.
  gORVApp->BroadcastAction(&action);
}

void ORVObject::SendSyncStarted() { SendSync(orv::action::kSyncStarted); }

void ORVObject::SendSyncStopped() { SendSync(orv::action::kSyncStopped); }

// The object itself is not tested. A recursive search meets a parent before its descendants, so
// the outer of two equal codes on one branch wins.
ORVObject* ORVObject::FindChildByCode(const ORVObjectCode& wanted, BOOL recursive) {
  ORVContainerIterator it(this);
  if (!it.Acquire()) return nullptr;
  for (auto* c = First(it.Index(), recursive, nullptr); c; c = Next(it.Index(), recursive, nullptr)) {
    auto* object = dynamic_cast<ORVObject*>(c);
    if (object && object->code.Equals(wanted)) return object;
  }
  return nullptr;
}

ORVResourceObject* ORVObject::GetNthResourceChild(int32_t n) {
  if (n < 0) return nullptr;
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i) {
    if (auto* r = dynamic_cast<ORVResourceObject*>(c)) {
      // n counts resource children only: among an object, resource A and resource B, n = 1 gives
      // B.
      if (n-- == 0) return r;
    }
  }
  return nullptr;
}

ORVResourceObject* ORVObject::FindResourceChild(const ORVObjectCode& wanted) {
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i) {
    auto* r = dynamic_cast<ORVResourceObject*>(c);
    if (r && r->code.Equals(wanted)) return r;
  }
  return nullptr;
}

BOOL ORVObject::IsSameObject(const ORVObject& other) const {
  // Identity goes by address, not by pointer, so a fresh clone equals its source until one of them
  // is attached elsewhere.
  return code.Equals(other.code) && pageCode.Equals(other.pageCode) && viewCode.Equals(other.viewCode) ? TRUE
                                                                                                      : FALSE;
}
