/*
 * Ties page objects to the resources they show. Attaching looks the resource up with the resource
 * manager, registers the page as its user and keeps the id; detaching gives back the locks and
 * forgets the id. Each object counts its own locks, so that it returns exactly what it took.
 * External resources are found by a file identifier, internal ones by an identifier from the
 * compiled file, and both share the same steps otherwise.
 */
#include "runtime/resource_object.h"

#include "orvfile/file_manager.h"
#include "orvfile/record_reader.h"
#include "orvfile/resource_manager.h"
#include "runtime/app.h"

namespace {

// Null when there is no application object, so callers have to test the result.
ORVResourceManager* Manager() { return gORVApp ? gORVApp->GetResourceManager() : nullptr; }

// The first ordering key: records that were read ask before the others.
int32_t FirstKey(uint16_t readFlag) { return readFlag ? 4 : 5; }

}  // namespace

// ---- ORVResourceObject -------------------------------------------------------

ORVResourceObject::~ORVResourceObject() { ReturnLocks(); }

// Only a lock the manager granted is counted; a refused one must not be returned later.
BOOL ORVResourceObject::LockResource() {
  ORVResourceManager* m = Manager();
  if (!m || !m->LockResource(resource)) return FALSE;
  ++lockCount;
  return TRUE;
}

BOOL ORVResourceObject::UnlockResource() {
  // An unbalanced unlock would take a lock some other user holds.
  if (lockCount <= 0) return FALSE;
  // Counted down even when the manager is already gone, or the loop in ReturnLocks would never
  // end.
  --lockCount;
  if (ORVResourceManager* m = Manager()) m->UnlockResource(resource);
  return TRUE;
}

void ORVResourceObject::ReturnLocks() {
  while (lockCount > 0) UnlockResource();
  lockCount = 0;
}

// Id 0 stands for no resource: it is passed back without registering a user, so a failed lookup
// can be handed straight in.
int32_t ORVResourceObject::AddPageUser(int32_t id, const ORVObjectCode& page) {
  if (id == 0) return 0;
  if (ORVResourceManager* m = Manager()) m->AddResourceUser(id, page);
  return id;
}

void ORVResourceObject::Attach(ORVPageInstance* instance, int32_t flag) {
  ORVObject::Attach(instance, flag);
  AcquireResource(0);
}

void ORVResourceObject::Detach(int32_t flag) {
  // The locks have to go back while the id is still known, because unlocking uses it.
  ReturnLocks();
  resource = 0;
  ORVObject::Detach(flag);
}

// ---- ORVExternalResourceObject -------------------------------------------------

void ORVExternalResourceObject::ORVExternalResourceObjectProperties::Read(ORVFile& file) {
  // The identifier reads from the file directly and comes first in the record; the reader takes up
  // what follows it.
  identifier.Read(file);
  ORVRecordReader reader(file);
  preloadKey = reader.U32Or(0);
  // Marks the properties as read from a record, which gives them the ordering key 4 in place of 5
  // when the resource is requested.
  readFlag = 1;
}

ORVObjectProperties* ORVExternalResourceObject::ORVExternalResourceObjectProperties::Clone() const {
  return CloneProperties(*this);
}

void ORVExternalResourceObject::ORVExternalResourceObjectProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* o = dynamic_cast<const ORVExternalResourceObjectProperties*>(&other);
  if (!o || o == this) return;
  identifier.CopyFrom(o->identifier);
  preloadKey = o->preloadKey;
  readFlag = o->readFlag;
}

// Missing properties count as having no file, just like an empty file name.
BOOL ORVExternalResourceObject::HasNoFile() {
  ORVExternalResourceObjectProperties* p = GetResourceProperties();
  return !p || p->identifier.fileName.Length() == 0 ? TRUE : FALSE;
}

// Gives 0 when there is no manager, no properties or no file name, so an object without a file
// never reaches the manager.
int32_t ORVExternalResourceObject::FindResource(int32_t preloadLength) {
  ORVResourceManager* m = Manager();
  ORVExternalResourceObjectProperties* p = GetResourceProperties();
  if (!m || !p || HasNoFile()) return 0;
  return m->GetExternalResource(p->identifier, FirstKey(p->readFlag), p->preloadKey, preloadLength);
}

int32_t ORVExternalResourceObject::AcquireResource(int32_t preloadLength) {
  // Unlocking works on the current id, so this has to come before the id is replaced.
  ReturnLocks();
  resource = AddPageUser(FindResource(preloadLength), pageCode);
  return resource;
}

// Registers another page as a user of the same resource but leaves this object's own id and locks
// as they are.
int32_t ORVExternalResourceObject::RegisterPageUse(const ORVObjectCode& page) {
  return AddPageUser(FindResource(0), page);
}

int32_t ORVExternalResourceObject::GetResourceType() {
  ORVExternalResourceObjectProperties* p = GetResourceProperties();
  return p ? p->identifier.resourceType : 0;
}

// Gives 0 and leaves the path untouched when there is no file manager or no properties.
int32_t ORVExternalResourceObject::ResolvePath(KZString& path) {
  ORVFileManager* files = gORVApp ? gORVApp->GetFileManager() : nullptr;
  ORVExternalResourceObjectProperties* p = GetResourceProperties();
  if (!files || !p) return 0;
  return files->ResolvePath(p->identifier, path);
}

// ---- ORVInternalResourceObject -------------------------------------------------

void ORVInternalResourceObject::ORVInternalResourceObjectProperties::Read(ORVFile& file) {
  ORVRecordReader reader(file);
  identifier.Read(reader);
  reader.Require();
  // The internal record is read without a preload key, so the key is set to 0 and such resources
  // differ in their first ordering key alone.
  preloadKey = 0;
  readFlag = 1;
}

ORVObjectProperties* ORVInternalResourceObject::ORVInternalResourceObjectProperties::Clone() const {
  return CloneProperties(*this);
}

void ORVInternalResourceObject::ORVInternalResourceObjectProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* o = dynamic_cast<const ORVInternalResourceObjectProperties*>(&other);
  if (!o || o == this) return;
  identifier.CopyFrom(o->identifier);
  preloadKey = o->preloadKey;
  readFlag = o->readFlag;
}

// Unlike the external form there is no test for an empty name; the identifier goes to the manager
// as it is.
int32_t ORVInternalResourceObject::FindResource(int32_t preloadLength) {
  ORVResourceManager* m = Manager();
  ORVInternalResourceObjectProperties* p = GetResourceProperties();
  if (!m || !p) return 0;
  return m->GetInternalResource(p->identifier, FirstKey(p->readFlag), uint32_t(p->preloadKey), preloadLength);
}

int32_t ORVInternalResourceObject::AcquireResource(int32_t preloadLength) {
  // Locks on the id being replaced would otherwise never be returned.
  ReturnLocks();
  resource = AddPageUser(FindResource(preloadLength), pageCode);
  return resource;
}

// A plain lookup with preload length 0; the id this object holds does not change.
int32_t ORVInternalResourceObject::RegisterPageUse(const ORVObjectCode& page) {
  return AddPageUser(FindResource(0), page);
}

int32_t ORVInternalResourceObject::GetResourceType() {
  ORVInternalResourceObjectProperties* p = GetResourceProperties();
  return p ? p->identifier.type : 0;
}

// ---- player classes --------------------------------------------------------------

ORVObject* ORVPlayerExternalResourceObject::Clone() const {
  auto* copy = new ORVPlayerExternalResourceObject(*this);
  // Brings the identifier, preload key and read flag across; the caller owns the new object.
  copy->properties.CopyFrom(properties);
  return copy;
}

ORVObject* ORVPlayerInternalResourceObject::Clone() const {
  auto* copy = new ORVPlayerInternalResourceObject(*this);
  copy->properties.CopyFrom(properties);
  return copy;
}
