// The publication stream every reader uses (ORVFile) and its one
// implementation over the compiled container (ORVCompiledFile), with the
// folder reader and the windowed read stream behind it.
//
// Layout, all words u32 little-endian: version, N, N slot offsets counted
// from the end of the slot table (0xFFFFFFFF empty); a top-level folder is
// L, its id, its entries; an entry is a header H (bit 31 data, bit 30
// sub-folder without id, bits 0-29 payload length) and its payload.
#pragma once

#include <cstdint>
#include <vector>

#include "orvfile/file_exception.h"
#include "orvfile/folder_places.h"

class KZFile;
class KZFileStream;
class KZFileFolderRead;
class ORVObjectCode;

class ORVFile {
 public:
  virtual ~ORVFile() = default;
  virtual int32_t Open(int32_t create, int32_t write) = 0;
  virtual void Close() = 0;
  virtual void Write(const void* buffer, uint32_t n) = 0;
  // Throws ORVFileIncompleteReadException when fewer than n bytes arrive.
  virtual void ReadExact(void* buffer, uint32_t n) = 0;
  virtual void Read(void* buffer, uint32_t n, uint32_t& got) = 0;
  virtual void OpenFolder(const void* id, uint32_t idLength, int32_t create, int32_t inMemory,
                          int32_t indexData) = 0;
  virtual int32_t CloseFolder() = 0;
  virtual int32_t FindFirstFolder(void* idOut, uint32_t idLength) = 0;
  virtual int32_t FindNextFolder(void* idOut, uint32_t idLength) = 0;
  virtual int32_t IsCompiled() = 0;
  virtual uint32_t GetVersion() = 0;
  virtual void GetDataSize(uint32_t& size) = 0;
  virtual int32_t SeekData(int32_t offset, int32_t mode) = 0;

  // Folder ids as object codes: out's stored bytes receive the id (idLength
  // 8, or 4 where only the class code is stored).
  int32_t FindFirstObjectCode(ORVObjectCode& out, uint32_t idLength);
  int32_t FindNextObjectCode(ORVObjectCode& out, uint32_t idLength);

  // The count of child records that readers dropped (kept by the compiled
  // file; nothing else reads it).
  void AddSkipped();
  int32_t GetSkipped();
};

// Abstract folder of a container.
class KZFolder {
 public:
  virtual ~KZFolder() = default;
  virtual void ReleaseDataStream() = 0;
  virtual void Write(const void* buffer, uint32_t n) = 0;
  virtual void Read(void* buffer, uint32_t n, uint32_t& got) = 0;
  virtual int32_t FindFirstFolder(void* idOut, uint32_t idLength) = 0;
  virtual int32_t FindNextFolder(void* idOut, uint32_t idLength) = 0;
  virtual void OpenFolder(const void* id, uint32_t idLength, int32_t create, int32_t inMemory,
                          int32_t indexData) = 0;
  virtual int32_t CloseFolder() = 0;
  virtual void GetDataSize(uint32_t& size) = 0;
  virtual int32_t SeekData(int32_t offset, int32_t mode) = 0;
};

class KZFileFolder : public KZFolder {
 public:
  virtual void IndexData(int32_t unused) = 0;
};

// One open folder: its content is `length` bytes of entries starting where
// `stream` stands. Owns its streams and its open child.
class KZFileFolderRead : public KZFileFolder {
 public:
  // Takes ownership of stream.
  KZFileFolderRead(KZFileStream* stream, uint32_t length);
  ~KZFileFolderRead() override;
  KZFileFolderRead(const KZFileFolderRead&) = delete;
  KZFileFolderRead& operator=(const KZFileFolderRead&) = delete;

  void ReleaseDataStream() override;
  void Write(const void* buffer, uint32_t n) override;
  void Read(void* buffer, uint32_t n, uint32_t& got) override;
  int32_t FindFirstFolder(void* idOut, uint32_t idLength) override;
  int32_t FindNextFolder(void* idOut, uint32_t idLength) override;
  void OpenFolder(const void* id, uint32_t idLength, int32_t create, int32_t inMemory,
                  int32_t indexData) override;
  int32_t CloseFolder() override;
  void GetDataSize(uint32_t& size) override;
  int32_t SeekData(int32_t offset, int32_t mode) override;
  void IndexData(int32_t unused) override;

  uint32_t GetLength() const { return length; }
  // Open folders at and below this one.
  int32_t Depth() const;
  // Where scans record what they learn (kept by the file), and where this
  // folder's content begins in the file; sub-folders inherit both.
  void SetPlaces(KZFolderPlaces* places, uint64_t start);

 private:
  KZFileFolderRead* Innermost();

  KZFolderPlaces* places = nullptr;
  uint64_t start = 0;
  KZFileFolderRead* child;
  KZFileStream* stream;
  KZFileStream* scanStream;
  uint32_t length;
  uint32_t scanPos;
  uint32_t dataPos;
  uint32_t dataSize;
  KZFileStream* dataStream;
  KZFileStream* findStream;
  uint32_t findPos;
};

class ORVCompiledFile : public ORVFile {
 public:
  // Takes ownership of file; nothing is read before Open.
  explicit ORVCompiledFile(KZFile* file);
  ~ORVCompiledFile() override;
  ORVCompiledFile(const ORVCompiledFile&) = delete;
  ORVCompiledFile& operator=(const ORVCompiledFile&) = delete;

  int32_t Open(int32_t create, int32_t write) override;
  void Close() override;
  void Write(const void* buffer, uint32_t n) override;
  void ReadExact(void* buffer, uint32_t n) override;
  void Read(void* buffer, uint32_t n, uint32_t& got) override;
  void OpenFolder(const void* id, uint32_t idLength, int32_t create, int32_t inMemory,
                  int32_t indexData) override;
  int32_t CloseFolder() override;
  int32_t FindFirstFolder(void* idOut, uint32_t idLength) override;
  int32_t FindNextFolder(void* idOut, uint32_t idLength) override;
  int32_t IsCompiled() override { return 1; }
  uint32_t GetVersion() override { return version; }
  void GetDataSize(uint32_t& size) override;
  int32_t SeekData(int32_t offset, int32_t mode) override;

  // A top-level folder of its own, owned by the caller and not pushed on
  // the stack of open folders, so it reads beside whatever record readers
  // have open; its data entry is indexed. Throws
  // ORVFileFolderNotFoundException as OpenFolder does.
  KZFileFolderRead* OpenDetachedFolder(const void* id, uint32_t idLength);

  // Open folders on the stack, 0 when none.
  int32_t Depth() const;
  uint32_t GetSlotCount() const { return slotCount; }

  int32_t skipped;

 private:
  void OpenTopFolder(const void* id, uint32_t idLength, int32_t inMemory, int32_t indexData);
  KZFileFolderRead* MakeTopFolder(const void* id, uint32_t idLength, int32_t inMemory, int32_t indexData);
  // A reader over the window of the top-level folder whose content is
  // `length` bytes from `contentStart` (where `at` stands); the window is
  // kept for the next open of that folder.
  KZFileStream* WindowOver(KZFileStream& at, uint64_t contentStart, uint32_t length);
  void FreeWindows();

  struct KeptWindow {
    uint64_t start;
    uint32_t length;
    KZFileStream* owner;
  };
  // Enough for the folders opened in turn between record reads.
  static constexpr size_t kKeptWindows = 4;
  std::vector<KeptWindow> windows;
  KZFolderPlaces places;

  KZFileFolderRead* top;
  int32_t writeMode;
  int32_t isOpen;
  int32_t ownsFile;
  KZFile* file;
  KZFileStream* stream;
  uint32_t version;
  uint32_t* slots;
  uint32_t slotCount;
  uint64_t fileSize;  // bound for every offset and length read from the file
  bool closed;        // a closed file cannot be opened again
};

// Reads one child record. A faulty one (invalid, or ending early) is counted
// as skipped and answers false, and the reader goes on with its siblings.
template <typename Record>
bool ReadChildRecord(Record& record, ORVFile& file) {
  bool valid;
  try {
    record.Read(file);
    valid = record.IsValid() != 0;
  } catch (ORVFileNonFatalException&) {
    valid = false;
  }
  if (!valid) file.AddSkipped();
  return valid;
}
