// Resource objects: invisible children of the objects that show or play a
// resource. One names a file beside the publication (external) or a slot of
// the publication file (internal), obtains the resource manager's id for it
// when its page instance is attached, records its page as a user of the
// resource, and counts the locks its owner takes on the resource's data.
#pragma once

#include <cstdint>

#include "library/string.h"
#include "orvfile/resource_identifier.h"
#include "runtime/object.h"

namespace orv::classid {
constexpr uint32_t kExternalResourceObject = 4u | 0u << 16;
constexpr uint32_t kInternalResourceObject = 4u | 1u << 16;
}  // namespace orv::classid

class ORVResourceObject : public ORVObject {
 public:
  ORVResourceObject(uint32_t classId, int32_t number) : ORVObject(classId, number) {}
  ~ORVResourceObject() override;

  // The resource manager's id for the resource, kept as `resource`; answers
  // it (0: none).
  virtual int32_t AcquireResource(int32_t preloadLength) = 0;
  virtual int32_t GetResourceType() = 0;
  // The page with that code will use the resource: it becomes one of the
  // resource's users without this object keeping an id. Answers the id.
  virtual int32_t RegisterPageUse(const ORVObjectCode& page) = 0;

  // Locks the resource's data; FALSE (and no lock counted) when the manager
  // refuses. Named apart from the container's Lock, which counts the
  // object's users, not the resource's.
  BOOL LockResource();
  // Returns one lock; FALSE when none is held.
  BOOL UnlockResource();

  void Attach(ORVPageInstance* instance, int32_t flag) override;
  void Detach(int32_t flag) override;

  int32_t GetResource() const { return resource; }
  int32_t GetLockCount() const { return lockCount; }

 protected:
  ORVResourceObject(const ORVResourceObject& source) : ORVObject(source) {}
  void ReturnLocks();
  // Records the page as a user of resource id; answers the id (0: none).
  static int32_t AddPageUser(int32_t id, const ORVObjectCode& page);

  int32_t resource = 0;
  int32_t lockCount = 0;
};

// A file beside the publication (class id (4,0)).
class ORVExternalResourceObject : public ORVResourceObject {
 public:
  class ORVExternalResourceObjectProperties : public ORVObject::ORVObjectObjectProperties {
   public:
    // The identifier's sub-folder, then the preload key from the object's
    // own data (0 when the record ends first).
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override;
    void CopyFrom(const ORVObjectProperties& other) override;

    ORVExternalResourceIdentifier identifier;
    uint32_t preloadKey = 0;
    uint16_t readFlag = 0;
  };

  ORVExternalResourceObject(uint32_t classId, int32_t number) : ORVResourceObject(classId, number) {}

  BOOL SelfCheck() const { return code.GetClassId() == orv::classid::kExternalResourceObject ? TRUE : FALSE; }
  virtual ORVExternalResourceObjectProperties* GetResourceProperties() = 0;

  int32_t AcquireResource(int32_t preloadLength) override;
  int32_t GetResourceType() override;
  int32_t RegisterPageUse(const ORVObjectCode& page) override;
  // The file's platform path, through the file manager.
  int32_t ResolvePath(KZString& path);

  // TRUE when the identifier names no file.
  BOOL HasNoFile();

 protected:
  ORVExternalResourceObject(const ORVExternalResourceObject& source) : ORVResourceObject(source) {}
  int32_t FindResource(int32_t preloadLength);
};

// A slot of the publication file (class id (4,1)).
class ORVInternalResourceObject : public ORVResourceObject {
 public:
  class ORVInternalResourceObjectProperties : public ORVObject::ORVObjectObjectProperties {
   public:
    // Slot index and type from the object's own data (both required).
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override;
    void CopyFrom(const ORVObjectProperties& other) override;

    ORVInternalResourceIdentifier identifier;
    uint16_t readFlag = 0;
    int32_t preloadKey = 0;
  };

  ORVInternalResourceObject(uint32_t classId, int32_t number) : ORVResourceObject(classId, number) {}

  BOOL SelfCheck() const { return code.GetClassId() == orv::classid::kInternalResourceObject ? TRUE : FALSE; }
  virtual ORVInternalResourceObjectProperties* GetResourceProperties() = 0;

  int32_t AcquireResource(int32_t preloadLength) override;
  int32_t GetResourceType() override;
  int32_t RegisterPageUse(const ORVObjectCode& page) override;

 protected:
  ORVInternalResourceObject(const ORVInternalResourceObject& source) : ORVResourceObject(source) {}
  int32_t FindResource(int32_t preloadLength);
};

class ORVPlayerExternalResourceObject : public ORVExternalResourceObject {
 public:
  ORVPlayerExternalResourceObject(uint32_t classId, int32_t number) : ORVExternalResourceObject(classId, number) {}
  ORVExternalResourceObjectProperties* GetResourceProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override;

 private:
  ORVPlayerExternalResourceObject(const ORVPlayerExternalResourceObject& source)
      : ORVExternalResourceObject(source) {}

  ORVExternalResourceObjectProperties properties;
};

class ORVPlayerInternalResourceObject : public ORVInternalResourceObject {
 public:
  ORVPlayerInternalResourceObject(uint32_t classId, int32_t number) : ORVInternalResourceObject(classId, number) {}
  ORVInternalResourceObjectProperties* GetResourceProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override;

 private:
  ORVPlayerInternalResourceObject(const ORVPlayerInternalResourceObject& source)
      : ORVInternalResourceObject(source) {}

  ORVInternalResourceObjectProperties properties;
};
