/*
 * Gives action-handling objects their entry in the receiver directory and gathers the services a
 * delivery needs. The base class handles no action and reports zero view and page codes, leaving
 * both to overrides. The registered flag keeps an object from entering twice, and the destructor
 * removes an entry still held.
 */
#include "runtime/action_receiver.h"

#include "runtime/app.h"
#include "runtime/links.h"
#include "runtime/object_action.h"
#include "runtime/receiver_directory.h"

ORVActionContext::ORVActionContext(ORVViewLink* v) : application(gORVApp), view(v) {
  if (application) {
    resourceManager = application->GetResourceManager();
    soundManager = application->GetSoundManager();
  }
}

ORVActionContext::ORVActionContext(const ORVObjectAction& action) : application(gORVApp) {
  if (!application) return;
  resourceManager = application->GetResourceManager();
  soundManager = application->GetSoundManager();
  const ORVObjectCode zero(0, 0, 0);
  if (action.viewCode.Equals(zero)) return;
  // Zero view and page codes look the view up by its own code alone. The cast leaves view null
  // when nothing is found or the receiver is no view.
  ORVActionReceiver* found = application->FindObject(action.viewCode, zero, zero);
  view = dynamic_cast<ORVViewLink*>(found);
}

ORVActionReceiver::ORVActionReceiver(uint32_t classId, int32_t number) : ORVFileObject(classId, number) {}

ORVActionReceiver::~ORVActionReceiver() { Unregister(); }

void ORVActionReceiver::Read(ORVFile&) {}

int32_t ORVActionReceiver::IsValid() { return TRUE; }

BOOL ORVActionReceiver::ReceiveAction(ORVObjectAction*, ORVActionContext&) { return FALSE; }

ORVObjectCode ORVActionReceiver::GetViewCode() const { return ORVObjectCode(0, 0, 0); }

ORVObjectCode ORVActionReceiver::GetPageCode() const { return ORVObjectCode(0, 0, 0); }

void ORVActionReceiver::Register() {
  if (registered || !gORVApp) return;
  ORVReceiverDirectory* directory = gORVApp->GetReceiverDirectory();
  if (!directory) return;
  directory->Add(this);
  // Set only once the directory has the object, so a call that came too early can be repeated.
  registered = true;
}

BOOL ORVActionReceiver::Unregister() {
  if (!registered || !gORVApp) return FALSE;
  ORVReceiverDirectory* directory = gORVApp->GetReceiverDirectory();
  registered = false;
  return directory && directory->Remove(this) >= 0;
}
