// Where one resource's bytes come from: a file on disk named by an external
// identifier, or the data entry of a top-level folder of the publication
// file named by an internal identifier. The resource manager opens a
// resource file only around one measure or one load.
#pragma once

#include <cstdint>

#include "library/string.h"
#include "orvfile/resource_identifier.h"

class KZFile;
class KZFileFolderRead;
class ORVPublicationFileLock;

class ORVResourceFile {
 public:
  virtual ~ORVResourceFile() = default;
  // 0 on failure.
  virtual int32_t Open() = 0;
  virtual void Close() = 0;
  // Reads at the current position; got tells how much arrived.
  virtual int32_t Read(void* buffer, uint32_t n, uint32_t& got) = 0;
  // Mode 0 from the start, 1 from the current position, 2 from the end.
  virtual int32_t Seek(int32_t offset, int32_t mode) = 0;
  // 0 when the length cannot be learnt.
  virtual void GetSize(uint32_t& size) = 0;
  virtual int32_t Exists() = 0;
  // The same resource as another resource file of the same kind.
  virtual int32_t IsSame(ORVResourceFile& other) = 0;
  virtual int32_t GetResourceType() = 0;
  // The data changed since this file was made.
  virtual int32_t HasChanged() { return 0; }
};

class ORVExternalResourceFile : public ORVResourceFile {
 public:
  // The file comes from the application's file manager, unopened; NULL
  // when the identifier cannot be resolved.
  explicit ORVExternalResourceFile(const ORVExternalResourceIdentifier& id);
  ~ORVExternalResourceFile() override;
  ORVExternalResourceFile(const ORVExternalResourceFile&) = delete;
  ORVExternalResourceFile& operator=(const ORVExternalResourceFile&) = delete;

  int32_t Open() override;
  void Close() override;
  int32_t Read(void* buffer, uint32_t n, uint32_t& got) override;
  int32_t Seek(int32_t offset, int32_t mode) override;
  void GetSize(uint32_t& size) override;
  int32_t Exists() override;
  int32_t IsSame(ORVResourceFile& other) override;
  int32_t GetResourceType() override { return identifier.resourceType; }
  // A fresh file for the identifier differs in path, size or time.
  int32_t HasChanged() override;

  // The file's path, or "" without a file.
  void GetFileName(KZString& out) const;
  const ORVExternalResourceIdentifier& GetIdentifier() const { return identifier; }
  KZFile* GetFile() const { return file; }

 private:
  KZFile* file;
  ORVExternalResourceIdentifier identifier;
};

class ORVInternalResourceFile : public ORVResourceFile {
 public:
  explicit ORVInternalResourceFile(const ORVInternalResourceIdentifier& id);
  ~ORVInternalResourceFile() override;
  ORVInternalResourceFile(const ORVInternalResourceFile&) = delete;
  ORVInternalResourceFile& operator=(const ORVInternalResourceFile&) = delete;

  // Holds a use of the publication file and opens the slot's top-level
  // folder as a folder of its own: the shared stack of open folders, which
  // record readers may be using, is left alone. A missing or empty slot
  // answers 0.
  int32_t Open() override;
  void Close() override;
  int32_t Read(void* buffer, uint32_t n, uint32_t& got) override;
  int32_t Seek(int32_t offset, int32_t mode) override;
  // Opens and closes around the query when not open; 0 for a missing slot.
  void GetSize(uint32_t& size) override;
  int32_t Exists() override { return 1; }
  int32_t IsSame(ORVResourceFile& other) override;
  int32_t GetResourceType() override { return identifier.type; }

  const ORVInternalResourceIdentifier& GetIdentifier() const { return identifier; }
  bool IsOpen() const { return folder != nullptr; }

 private:
  KZFileFolderRead* folder;
  ORVPublicationFileLock* lock;
  ORVInternalResourceIdentifier identifier;
};
