// Page objects: action receivers addressed by (own code, view code, page
// code) that hold child objects in drawing order and carry events. Every
// kind of page object derives from ORVObject.
#pragma once

#include <cstdint>

#include "orvfile/coded_object.h"
#include "platform/types.h"
#include "runtime/action_receiver.h"
#include "runtime/event.h"
#include "runtime/object_container.h"

class ORVPageInstance;
class ORVTrigger;
class ORVView;

// The base of every property record.
class ORVObjectProperties : public ORVFileDataObject {
 public:
  ORVObjectProperties(uint32_t classId, int32_t number) : ORVFileDataObject(classId, number) {}
  ~ORVObjectProperties() override = default;
  void Read(ORVFile&) override {}
  int32_t IsValid() override { return TRUE; }
  virtual ORVObjectProperties* Clone() const { return nullptr; }
  virtual void CopyFrom(const ORVObjectProperties&) {}
};

// What a record's Clone answers: a new record of its kind filled through
// CopyFrom, as the records themselves cannot be copied.
template <typename Properties>
ORVObjectProperties* CloneProperties(const Properties& self) {
  auto* p = new Properties;
  p->CopyFrom(self);
  return p;
}

class ORVResourceObject;

class ORVObject : public ORVActionReceiver, public ORVRecursiveObjectContainer {
 public:
  // The record part every kind's property record derives from: its events.
  class ORVObjectObjectProperties : public ORVObjectProperties {
   public:
    ORVObjectObjectProperties() : ORVObjectProperties(0, 0) {}
    ORVObjectObjectProperties(uint32_t classId, int32_t number) : ORVObjectProperties(classId, number) {}
    ORVObjectObjectProperties(const ORVObjectObjectProperties&) = delete;
    ORVObjectObjectProperties& operator=(const ORVObjectObjectProperties&) = delete;
    // The event list, then the event map, each from the next unnamed
    // sub-folder of the open folder.
    void Read(ORVFile& file) override;
    void CopyFrom(const ORVObjectProperties& other) override;

    ORVEventList events;
    ORVEventMap eventMap;
  };

  ORVObject(uint32_t classId, int32_t number);
  ~ORVObject() override;
  ORVObject& operator=(const ORVObject&) = delete;

  // Own folder, property record, children.
  void Read(ORVFile& file) override;
  int32_t IsValid() override { return TRUE; }
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  ORVObjectCode GetViewCode() const override { return viewCode; }
  ORVObjectCode GetPageCode() const override { return pageCode; }
  virtual void Attach(ORVPageInstance* instance, int32_t flag);
  virtual void Detach(int32_t flag);
  virtual void Start();
  virtual void Show(int32_t depth);
  virtual void Hide(int32_t depth);
  virtual ORVObject* Clone() const = 0;

  void FireEvents(const ORVTrigger& trigger);
  BOOL HasEventFor(const ORVTrigger& trigger);
  void SendSyncStarted();
  void SendSyncStopped();
  ORVObject* FindChildByCode(const ORVObjectCode& code, BOOL recursive);
  ORVResourceObject* GetNthResourceChild(int32_t n);
  ORVResourceObject* FindResourceChild(const ORVObjectCode& code);
  BOOL IsSameObject(const ORVObject& other) const;

  ORVView* GetView() const { return view; }
  // The property record as the events' record, or null for a kind without.
  ORVObjectObjectProperties* GetEventProperties();

 protected:
  // The copy every kind's Clone starts from: same code, unregistered, no
  // view, clones of the children; the kind then copies its record.
  ORVObject(const ORVObject& source);
  void SendSync(uint32_t code);

  ORVView* view = nullptr;
  ORVObjectCode viewCode{0, 0, 0};
  ORVObjectCode pageCode{0, 0, 0};
};
