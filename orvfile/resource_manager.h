// The resource manager: one resource per distinct identifier, each with
// byte ranges (blocks) loaded on demand, kept within a memory budget taken
// from the machine's free memory, the least recently used unlocked blocks
// evicted first, and the pictures of shown and linked pages preloaded in
// idle time. Resources and blocks are named by 32-bit ids: a resource id is
// its number << 16, a block id adds the block's number in the low 16 bits.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "library/list.h"
#include "orvfile/object_code.h"

class ORVResource;
class ORVResourceFile;
class ORVResourceManager;
class ORVExternalResourceIdentifier;
class ORVInternalResourceIdentifier;
struct MEMORYSTATUS;

// Resource types, by file extension or set by the publication.
namespace orv::restype {
enum : int32_t {
  kOther = 1,
  kImage = 2,  // raster files, opened as packed DIBs
  kWindowsMetafile = 3,
  kEnhancedMetafile = 4,
  kWave = 5,
  kAvi = 6,
  kFlic = 7,
  kMidi = 8,
  kText = 9,
  kMovie = 10,
  kInternalImage = 12,
  kInternalVideo = 13,
  kCorelDraw = 14,
};
}  // namespace orv::restype

class ORVResourceBlock {
 public:
  ORVResourceBlock(ORVResource* resource, int32_t id, uint32_t offset, uint32_t length, int32_t key1, uint32_t key2,
                   bool forceGlobal, int32_t lockCount);
  // Frees loaded data.
  ~ORVResourceBlock();
  ORVResourceBlock(const ORVResourceBlock&) = delete;
  ORVResourceBlock& operator=(const ORVResourceBlock&) = delete;

  // Loads when needed; 0 (and no lock) when the load fails.
  int32_t Lock();
  // A block that is not locked stays so.
  void Unlock();
  int32_t Load();
  void Unload();

  ORVResource* resource;
  int32_t id;
  uint32_t key2;
  int32_t key1;
  uint32_t lastUse = 0;
  int32_t lockCount;
  int32_t loaded = 0;
  uint8_t* data = nullptr;
  uint32_t offset;
  uint32_t length;  // 0xFFFFFFFF: to the end, until the first load
  int32_t forceGlobal;
};

class ORVResource final {
 public:
  // Takes ownership of file.
  ORVResource(ORVResourceManager* manager, int32_t id, ORVResourceFile* file, int32_t key1, uint32_t key2);
  // Deletes the blocks and the file.
  ~ORVResource();
  ORVResource(const ORVResource&) = delete;
  ORVResource& operator=(const ORVResource&) = delete;

  // Locks the whole resource; 0 when it cannot be loaded.
  virtual int32_t Lock();
  virtual void Unlock();
  // The id of a block holding the range: an existing one that covers it,
  // or a new, unloaded one.
  int32_t RequestBlock(uint32_t length, uint32_t offset, int32_t key1, uint32_t key2, bool exact, bool forceGlobal);
  ORVResourceBlock* FindBlock(int32_t blockId);
  void UnloadBlock(int32_t blockId);
  // Deletes every block (freeing loaded data).
  void DeleteBlocks();
  // The resource or one of its blocks is locked.
  bool IsLocked();
  // The whole-resource block exists and is loaded.
  bool IsLoaded();
  // Asks the file while the size is unknown; 0 when it cannot be learnt.
  int32_t GetSize();
  ORVResourceBlock* GetWholeBlock() { return FindBlock(wholeBlockId); }
  ORVResourceManager* GetManager() const { return manager; }
  bool IsUsedBy(const ORVObjectCode& page);

  int32_t id;
  ORVResourceFile* file;
  int32_t size = -1;
  int32_t lockCount = 0;
  int32_t nextBlockNumber = 1;
  KZList<ORVResourceBlock*, 1> blocks;  // newest first
  int32_t wholeBlockId = 0;
  int32_t key1;
  uint32_t key2;
  KZList<ORVObjectCode, 1> users;

 private:
  ORVResourceManager* manager;
};

class ORVResourceManager {
 public:
  // A shown page and up to 10 pages it leads to; an empty slot is all 0.
  struct ActivePage {
    static constexpr int32_t kLinkedSlots = 10;
    ActivePage() : ActivePage(orv::code::kNone) {}
    explicit ActivePage(const ORVObjectCode& shown) : page(shown) {
      for (ORVObjectCode& slot : linked) slot = orv::code::kNone;
    }
    ORVObjectCode page;
    ORVObjectCode linked[kLinkedSlots];
    bool operator==(const ActivePage& other) const { return page == other.page; }
  };

  // Block classes and limits.
  static constexpr uint32_t kLargeBlock = 0x8000;  // from here on, global memory
  static constexpr int32_t kMaxBlocks = 10000;
  static constexpr int32_t kMaxLargeBlocks = 200;
  static constexpr int32_t kMaxSmallBlocks = 100;
  static constexpr uint32_t kMinBudget = 0x400000;

  ORVResourceManager();
  // Deletes every resource, then empties the page list and the queue.
  virtual ~ORVResourceManager();
  ORVResourceManager(const ORVResourceManager&) = delete;
  ORVResourceManager& operator=(const ORVResourceManager&) = delete;

  virtual void NoOp(int32_t, int32_t, int32_t, int32_t) {}
  // 0 when the stored data is empty or absent.
  virtual int32_t GetInternalResource(const ORVInternalResourceIdentifier& id, int32_t key1, uint32_t key2,
                                      int32_t preload);
  // 0 when the file is missing.
  virtual int32_t GetExternalResource(const ORVExternalResourceIdentifier& id, int32_t key1, uint32_t key2,
                                      int32_t preload);
  // Nothing is loaded yet.
  virtual int32_t RequestBlock(int32_t resourceId, int32_t key1, uint32_t key2, uint32_t offset, uint32_t length,
                               bool exact, bool forceGlobal);
  // A failure reports file error 1.
  virtual int32_t OpenResourceFile(int32_t resourceId);
  virtual void CloseResourceFile(int32_t resourceId);
  // A locked resource stays: clients hold its data.
  virtual int32_t DeleteResource(int32_t resourceId);
  virtual int32_t LockResource(int32_t resourceId);
  virtual void UnlockResource(int32_t resourceId);
  // While the resource is locked, its whole block; otherwise its newest
  // block. Answers the length.
  virtual uint32_t GetResourceData(int32_t resourceId, uint8_t*& data, uint32_t& length);
  virtual int32_t LockBlock(int32_t blockId);
  virtual void UnlockBlock(int32_t blockId);
  // Recomputes the budget and evicts down to it.
  virtual void UpdateBudget();
  virtual int32_t SelfCheck() { return 1; }
  // Memory for block data; throws ORVNewFailException when global memory
  // is exhausted. The budget and the block limits are targets: eviction
  // makes what room it can, and the allocation goes ahead.
  virtual void* Allocate(uint32_t bytes, bool forceGlobal);
  // Released the way Allocate gave it (global memory for large or forced).
  virtual void Free(void* data, uint32_t bytes);
  // Deletes every block of the resource; its size is unknown again.
  virtual void UnloadResource(ORVResource* resource);

  void GetBlockInfo(int32_t blockId, uint8_t*& data, uint32_t& length, uint32_t& offset);
  int32_t GetResourceType(int32_t resourceId);
  int32_t GetResourceSize(int32_t resourceId);
  ORVResourceFile* GetResourceFile(int32_t resourceId);
  static int32_t TypeFromFileName(const char* name);

  void AddActivePage(const ORVObjectCode& page);
  void RemoveActivePage(const ORVObjectCode& page);
  // Fills the first empty slot of each entry of that page; a full entry
  // stays as it is.
  void AddLinkedPage(const ORVObjectCode& page, const ORVObjectCode& linked);
  void AddResourceUser(int32_t resourceId, const ORVObjectCode& page);
  void RebuildPreloadQueue();
  void ClearPreloadQueue();
  // Loads at most one queued resource that fits; true when one was loaded.
  bool PreloadStep();

  // The budget for a memory status on a platform (2: the NT family) with
  // `used` bytes held: two thirds of the free memory, at least 4 MiB.
  static uint32_t ComputeBudget(const MEMORYSTATUS& status, uint32_t platformId, uint32_t used);

  ORVResource* FindResource(int32_t resourceId);
  uint32_t GetBudget() const { return budget; }
  uint32_t GetUsed() const { return used; }
  int32_t GetBlockCount() const { return blockCount; }
  int32_t GetLargeCount() const { return largeCount; }
  int32_t GetSmallCount() const { return smallCount; }
  int32_t GetResourceCount() const { return resources.GetCount(); }
  KZList<ActivePage, 1>& GetActivePages() { return activePages; }
  // The queued resource ids, in preload order.
  KZDoubleList<uint32_t, 1>& GetPreloadQueue() { return preloadQueue; }
  uint32_t GetLastTickTime();
  void ReportFileError(int32_t code);

 private:
  void RecomputeBudget();
  void FreeUntil(uint32_t step);
  bool EvictOne(bool large, bool small);
  bool UsedByActivePage(ORVResource& resource);
  bool UsedByLinkedPage(ORVResource& resource);
  bool Fits(ORVResource& resource);
  // Resources before `before` in the preload order.
  bool PreloadsBefore(ORVResource& resource, ORVResource& before);
  // A new resource for the file (owned from here on), appended; 0 when the
  // numbers are used up.
  int32_t AddResource(ORVResourceFile* file, int32_t key1, uint32_t key2, int32_t preload);
  void RequestPreload(ORVResource& resource, int32_t key1, uint32_t key2, int32_t preload);

  KZDoubleList<ORVResource*, 2> resources;
  int32_t nextResourceNumber = 1;
  uint32_t budget = kMinBudget;
  uint32_t used = 0;
  int32_t blockCount = 0;
  int32_t largeCount = 0;
  int32_t smallCount = 0;
  KZList<ActivePage, 1> activePages;
  KZDoubleList<uint32_t, 1> preloadQueue;
  bool preloading = false;
  // The global-memory handle of each large block's data.
  std::unordered_map<void*, void*> globalBlocks;
};
