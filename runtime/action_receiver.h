// An object that handles actions. Its address is (own code, view code,
// page code); registered receivers are found through the receiver directory.
#pragma once

#include <cstdint>

#include "orvfile/coded_object.h"
#include "orvfile/object_code.h"
#include "platform/types.h"

class ORVApp;
class ORVObjectAction;
class ORVResourceManager;
class ORVSoundManager;
class ORVViewLink;

// Built by the deliverer for each delivery.
struct ORVActionContext {
  // From a given view.
  explicit ORVActionContext(ORVViewLink* view);
  // From an action: the view its view code names, when that is a run view.
  explicit ORVActionContext(const ORVObjectAction& action);

  ORVApp* application = nullptr;
  ORVViewLink* view = nullptr;
  ORVResourceManager* resourceManager = nullptr;
  ORVSoundManager* soundManager = nullptr;
};

class ORVActionReceiver : public ORVFileObject {
 public:
  ORVActionReceiver(uint32_t classId, int32_t number);
  ~ORVActionReceiver() override;
  ORVActionReceiver(const ORVActionReceiver&) = delete;
  ORVActionReceiver& operator=(const ORVActionReceiver&) = delete;

  void Read(ORVFile& file) override;
  int32_t IsValid() override;

  // TRUE when handled; the action belongs to the deliverer.
  virtual BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context);
  virtual ORVObjectCode GetViewCode() const;
  virtual ORVObjectCode GetPageCode() const;

  // Enters the directory under the current address, once.
  void Register();
  // TRUE when the receiver was removed from the directory.
  BOOL Unregister();
  bool IsRegistered() const { return registered; }

 private:
  bool registered = false;
};
