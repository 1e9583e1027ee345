/*
 * Caches byte ranges of resource files in memory under a budget. A caller gets a resource id,
 * requests blocks of it and locks them; a lock reads the bytes if they are not loaded, and an
 * unlocked block stays loaded until eviction takes it. A resource id has its number in the high 16
 * bits and a block id adds a block number in the low 16, so a block id also leads to its resource.
 * Allocate and Free keep the counters that eviction works from, and PreloadStep fills the cache
 * through the same locks.
 */
#include "orvfile/resource_manager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "library/auto_ptr.h"
#include "library/exception.h"
#include "orvfile/resource_file.h"
#include "orvfile/resource_identifier.h"
#include "orvfile/resource_services.h"
#include "platform/kernel/global_memory.h"
#include "platform/shell/system_info.h"

namespace {

// Equals a size of -1 cast to unsigned, so asking for a resource of unknown size asks for
// everything up to its end.
constexpr uint32_t kToTheEnd = 0xFFFFFFFFu;
// The highest resource number: its id still differs from 0 ("none").
constexpr int32_t kMaxResourceNumber = 0xFFFF;

// A copy of a list's values, so that a walk survives what its body does to
// the list (eviction and loading run inside walks).
template <typename T, typename List>
std::vector<T> Snapshot(List& list) {
  // The copy protects the walk, not the objects: pointers in it dangle once their target is
  // deleted. When the cursor cannot be acquired the result is empty, which callers see as an empty
  // list.
  std::vector<T> out;
  KZListCursorGuard guard(list);
  if (!guard.Acquire()) return out;
  T value;
  for (bool more = list.FirstAt(value, guard.Index()); more; more = list.NextAt(value, guard.Index()))
    out.push_back(value);
  return out;
}

bool IsPreloadedType(int32_t type) {
  return type == orv::restype::kImage || type == orv::restype::kInternalImage ||
         type == orv::restype::kInternalVideo;
}

ORVResourceServices* Services() { return ORVResourceServices::Installed(); }

// Closes a resource file on every way out of a load.
class OpenedFile {
 public:
  explicit OpenedFile(ORVResourceFile* f) : file(f) {}
  ~OpenedFile() {
    try {
      file->Close();
    } catch (...) {
    }
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

 private:
  ORVResourceFile* file;
};

}  // namespace

// ------------------------------------------------------- ORVResourceBlock

ORVResourceBlock::ORVResourceBlock(ORVResource* owner, int32_t blockId, uint32_t start, uint32_t bytes,
                                   int32_t firstKey, uint32_t secondKey, bool global, int32_t locks)
    : resource(owner),
      id(blockId),
      key2(secondKey),
      key1(firstKey),
      lockCount(locks),
      offset(start),
      length(bytes),
      forceGlobal(global ? 1 : 0) {}

ORVResourceBlock::~ORVResourceBlock() { Unload(); }

int32_t ORVResourceBlock::Lock() {
  ORVResourceManager* manager = resource->GetManager();
  lastUse = manager->GetLastTickTime();
  // A block being loaded is not yet marked loaded, so eviction during its own Load passes it over.
  // The count rises only after success, and a failed Lock therefore needs no Unlock.
  if (!loaded && !Load()) return 0;
  ++lockCount;
  return 1;
}

void ORVResourceBlock::Unlock() {
  // An extra unlock must not make a block in use look free.
  if (lockCount <= 0) return;
  --lockCount;
  lastUse = resource->GetManager()->GetLastTickTime();
}

int32_t ORVResourceBlock::Load() {
  if (loaded) return 1;
  ORVResourceManager* manager = resource->GetManager();
  ORVResourceFile* file = resource->file;
  if (!file->Open()) {
    manager->ReportFileError(1);
    return 0;
  }
  OpenedFile closer(file);
  uint32_t size = 0;
  file->GetSize(size);
  // The marker is replaced by the real length on the first load. With a size of 1000 and an offset
  // of 200, length becomes 800. Later requests for the whole resource pass its now known size and
  // match this block by the ordinary range test.
  if (length == kToTheEnd) {
    resource->size = static_cast<int32_t>(std::min<uint32_t>(size, 0x7FFFFFFF));
    // From the offset to the end, none when the offset lies past it.
    length = offset <= size ? size - offset : 0;
  } else if (offset > size || length > size - offset) {
    // It could only read short: a damaged range must not take its length
    // in memory first.
    return 0;
  }
  // Allocate can evict other blocks, and it throws when memory runs out. In that case closer still
  // closes the file, and this block stays unloaded.
  uint8_t* bytes = static_cast<uint8_t*>(manager->Allocate(length, forceGlobal != 0));
  uint32_t got = 0;
  // A seek that fails would read the wrong bytes and call them a load.
  const bool read = file->Seek(static_cast<int32_t>(offset), 0) && file->Read(bytes, length, got) && got == length;
  if (!read) {
    manager->Free(bytes, length);
    return 0;
  }
  data = bytes;
  loaded = 1;
  return 1;
}

// Free subtracts length from the used total, so length must not change while the block is loaded.
// Locks are not looked at here; EvictOne passes over locked blocks before it calls this.
void ORVResourceBlock::Unload() {
  if (!loaded) return;
  uint8_t* gone = data;
  data = nullptr;
  loaded = 0;
  resource->GetManager()->Free(gone, length);
}

// ------------------------------------------------------------ ORVResource

ORVResource::ORVResource(ORVResourceManager* owner, int32_t resourceId, ORVResourceFile* source, int32_t firstKey,
                         uint32_t secondKey)
    : id(resourceId), file(source), key1(firstKey), key2(secondKey), manager(owner) {}

ORVResource::~ORVResource() {
  // Blocks must go while this object is still intact, because their unloading reaches the manager
  // through it.
  DeleteBlocks();
  users.RemoveAll();
  delete file;
  file = nullptr;
}

void ORVResource::DeleteBlocks() {
  std::vector<ORVResourceBlock*> gone = Snapshot<ORVResourceBlock*>(blocks);
  // The list is emptied before the first delete, so no lookup can find a block that is being
  // destroyed.
  blocks.RemoveAll();
  for (ORVResourceBlock* block : gone) delete block;
}

int32_t ORVResource::Lock() {
  // Nested locks only count here. The whole block is locked once by the first of them and unlocked
  // once by the last.
  if (lockCount > 0) {
    ++lockCount;
    return 1;
  }
  // If size is still -1 the cast asks for everything to the end, and Load then fills in the real
  // size.
  wholeBlockId = RequestBlock(static_cast<uint32_t>(size), 0, key1, key2, false, false);
  ORVResourceBlock* whole = FindBlock(wholeBlockId);
  if (!whole || !whole->Lock()) return 0;
  lockCount = 1;
  return 1;
}

void ORVResource::Unlock() {
  if (lockCount <= 0) return;
  if (--lockCount > 0) return;
  // Unlocked, the whole block stays loaded and evictable.
  if (ORVResourceBlock* whole = FindBlock(wholeBlockId)) whole->Unlock();
}

// Finds a block that already covers the range, or registers a new one without reading anything. A
// block at 0 of length 1000 serves a request for 300 bytes at 200, as 1000 >= 500, but not when
// exact is set, since the starts differ. A reused block keeps the forceGlobal setting it was made
// with.
int32_t ORVResource::RequestBlock(uint32_t length, uint32_t offset, int32_t firstKey, uint32_t secondKey, bool exact,
                                  bool forceGlobal) {
  // In 64 bits, because offset plus length can pass the 32-bit range and would then seem covered.
  const uint64_t end = uint64_t(offset) + length;
  for (ORVResourceBlock* block : Snapshot<ORVResourceBlock*>(blocks)) {
    const bool starts = exact ? block->offset == offset : block->offset <= offset;
    const bool covers = length == kToTheEnd ? block->length == kToTheEnd : uint64_t(block->offset) + block->length >= end;
    if (!starts || !covers) continue;
    // Each key keeps its own minimum: keys (2,9) met by a request with (3,4) become (2,4).
    block->key1 = std::min(block->key1, firstKey);
    block->key2 = std::min(block->key2, secondKey);
    return block->id;
  }
  // Block number 0 would name the resource itself.
  if ((nextBlockNumber & 0xFFFF) == 0) ++nextBlockNumber;
  // Resource 0x00030000 with block number 5 gives 0x00030005.
  const int32_t blockId = id | (nextBlockNumber & 0xFFFF);
  ++nextBlockNumber;
  blocks.Prepend(new ORVResourceBlock(this, blockId, offset, length, firstKey, secondKey, forceGlobal, lockCount));
  return blockId;
}

ORVResourceBlock* ORVResource::FindBlock(int32_t blockId) {
  // 0 stands for no block, as wholeBlockId does after UnloadResource.
  if (blockId == 0) return nullptr;
  for (ORVResourceBlock* block : Snapshot<ORVResourceBlock*>(blocks))
    if (block->id == blockId) return block;
  return nullptr;
}

void ORVResource::UnloadBlock(int32_t blockId) {
  if (ORVResourceBlock* block = FindBlock(blockId)) block->Unload();
}

// A lock on a single block counts as well, since its client is reading from memory that deleting
// the resource would free.
bool ORVResource::IsLocked() {
  if (lockCount > 0) return true;
  for (ORVResourceBlock* block : Snapshot<ORVResourceBlock*>(blocks))
    if (block->lockCount > 0) return true;
  return false;
}

// Only the whole block counts; a resource with just some ranges in memory is reported as not
// loaded.
bool ORVResource::IsLoaded() {
  ORVResourceBlock* whole = FindBlock(wholeBlockId);
  return whole && whole->loaded;
}

int32_t ORVResource::GetSize() {
  if (size != -1) return size;
  uint32_t measured = 0;
  file->GetSize(measured);
  // Capped because size is signed, and a larger value would turn negative.
  const int32_t known = static_cast<int32_t>(std::min<uint32_t>(measured, 0x7FFFFFFF));
  // A file that cannot be measured now is asked again next time.
  if (known > 0) size = known;
  return known;
}

bool ORVResource::IsUsedBy(const ORVObjectCode& page) {
  for (const ORVObjectCode& user : Snapshot<ORVObjectCode>(users))
    if (user == page) return true;
  return false;
}

// ----------------------------------------------------- ORVResourceManager

ORVResourceManager::ORVResourceManager() = default;

ORVResourceManager::~ORVResourceManager() {
  // Deleting resources frees their blocks through this manager, so it must happen while the
  // counters and the handle map still exist.
  std::vector<ORVResource*> gone = Snapshot<ORVResource*>(resources);
  for (ORVResource* resource : gone) delete resource;
  resources.RemoveAll();
  activePages.RemoveAll();
  preloadQueue.RemoveAll();
}

uint32_t ORVResourceManager::GetLastTickTime() {
  ORVResourceServices* services = Services();
  // With no services the tick is 0. Blocks stamped with that tick have age 0, and EvictOne does
  // not choose those.
  return services ? services->GetLastTickTime() : 0;
}

void ORVResourceManager::ReportFileError(int32_t code) {
  if (ORVResourceServices* services = Services()) services->ReportFileError(code);
}

ORVResource* ORVResourceManager::FindResource(int32_t resourceId) {
  if (resourceId == 0) return nullptr;
  for (ORVResource* resource : Snapshot<ORVResource*>(resources))
    if (resource->id == resourceId) return resource;
  return nullptr;
}

// On NT the page file space in use is taken from physical memory, and held is added back because
// the cache's own blocks are part of that use. With 10 MB held, 64 MB physical and 100 of 129 MB
// page file available, free is 45 MB and the budget 30 MB, unless kMinBudget is higher.
uint32_t ORVResourceManager::ComputeBudget(const MEMORYSTATUS& status, uint32_t platformId, uint32_t held) {
  // In 64 bits: two thirds of a free figure of 1 GiB or more overflows 32.
  int64_t free = platformId == VER_PLATFORM_WIN32_NT
                     ? int64_t(held) + status.dwTotalPhys + status.dwAvailPageFile - int64_t(status.dwTotalPageFile)
                     : int64_t(status.dwAvailPhys);
  // A negative figure becomes 0 and so ends at kMinBudget.
  free = std::clamp<int64_t>(free, 0, 0x7FFFFFFF);
  return static_cast<uint32_t>(std::max<int64_t>(free * 2 / 3, kMinBudget));
}

void ORVResourceManager::RecomputeBudget() {
  MEMORYSTATUS status{};
  status.dwLength = sizeof(status);
  GlobalMemoryStatus(&status);
  OSVERSIONINFO version{};
  // GetVersionEx fails unless the structure's size is set. After a failure the budget is worked
  // out from available physical memory, as for systems other than NT.
  version.dwOSVersionInfoSize = sizeof(version);
  const uint32_t platformId = GetVersionEx(&version) ? version.dwPlatformId : VER_PLATFORM_WIN32_WINDOWS;
  budget = ComputeBudget(status, platformId, used);
}

// The budget and the block limits decide how much is evicted first, not whether memory is given:
// when nothing more can be evicted, the allocation goes ahead. The counters change only after
// memory was obtained, so an allocation failure that throws leaves them correct.
void* ORVResourceManager::Allocate(uint32_t bytes, bool forceGlobal) {
  RecomputeBudget();
  if (uint64_t(used) + bytes > budget) FreeUntil(bytes);
  // Each eviction lowers blockCount through Free, so the loop ends at the limit or when no
  // candidate is left.
  while (blockCount >= kMaxBlocks && EvictOne(true, true)) {
  }
  void* data = nullptr;
  if (bytes >= kLargeBlock || forceGlobal) {
    while (largeCount >= kMaxLargeBlocks && EvictOne(true, false)) {
    }
    // Movable memory has no fixed address until it is locked. It stays locked for the block's
    // whole life, and the handle is kept because GlobalFree needs it.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!handle) throw ORVNewFailException(bytes);
    data = GlobalLock(handle);
    if (!data) {
      GlobalFree(handle);
      throw ORVNewFailException(bytes);
    }
    globalBlocks[data] = handle;
    ++largeCount;
  } else {
    while (smallCount >= kMaxSmallBlocks && EvictOne(false, true)) {
    }
    data = new uint8_t[bytes ? bytes : 1];
    ++smallCount;
  }
  ++blockCount;
  used += bytes;
  return data;
}

void ORVResourceManager::Free(void* data, uint32_t bytes) {
  if (!data) return;
  // bytes must be the count given to Allocate, or the total drifts. The minimum stops an excess
  // from wrapping used to a huge value that would force eviction.
  used -= std::min(used, bytes);
  if (blockCount > 0) --blockCount;
  // Presence in the map tells which allocator the memory came from, and so which one must free it.
  auto handle = globalBlocks.find(data);
  if (handle != globalBlocks.end()) {
    HGLOBAL block = static_cast<HGLOBAL>(handle->second);
    globalBlocks.erase(handle);
    // GlobalUnlock returns nonzero while locks remain, so this drops them all before the memory is
    // freed.
    while (GlobalUnlock(block)) {
    }
    GlobalFree(block);
    if (largeCount > 0) --largeCount;
    return;
  }
  delete[] static_cast<uint8_t*>(data);
  if (smallCount > 0) --smallCount;
}

// Makes room for step more bytes. With a budget of 100, 90 used and a step of 30, it evicts until
// used is 70 or less, or until nothing can go.
void ORVResourceManager::FreeUntil(uint32_t step) {
  while (uint64_t(used) + step > budget) {
    if (!EvictOne(true, true)) return;
  }
}

void ORVResourceManager::UpdateBudget() {
  RecomputeBudget();
  // The overrun is passed as the step, so eviction goes below the budget by that amount: with 120
  // used of 100, it continues until used is 80 or less.
  if (used > budget) FreeUntil(used - budget);
}

bool ORVResourceManager::UsedByActivePage(ORVResource& resource) {
  for (const ActivePage& entry : Snapshot<ActivePage>(activePages))
    if (resource.IsUsedBy(entry.page)) return true;
  return false;
}

bool ORVResourceManager::UsedByLinkedPage(ORVResource& resource) {
  for (const ActivePage& entry : Snapshot<ActivePage>(activePages)) {
    for (const ORVObjectCode& linked : entry.linked) {
      // AddLinkedPage fills the first empty slot, so the first empty one ends the list.
      if (linked.IsNone()) break;
      if (resource.IsUsedBy(linked)) return true;
    }
  }
  return false;
}

// Unloads the oldest unlocked block of the allowed sizes. The first pass spares resources of
// active and linked pages, the second only those of active pages, the third neither; a later pass
// runs only if the earlier ones found nothing. The block keeps its id and place in the list, so a
// later Lock can load it again.
bool ORVResourceManager::EvictOne(bool large, bool small) {
  const uint32_t now = GetLastTickTime();
  const std::vector<ORVResource*> all = Snapshot<ORVResource*>(resources);
  for (int pass = 0; pass < 3; ++pass) {
    ORVResourceBlock* victim = nullptr;
    // Ages, not raw ticks, so that the clock's wrap does not make old blocks
    // look new; a block used at the current tick has age 0 and is kept.
    uint32_t oldest = 0;
    for (ORVResource* resource : all) {
      if (pass < 2 && UsedByActivePage(*resource)) continue;
      if (pass == 0 && UsedByLinkedPage(*resource)) continue;
      for (ORVResourceBlock* block : Snapshot<ORVResourceBlock*>(resource->blocks)) {
        if (block->lockCount > 0 || !block->loaded) continue;
        // A length of 32767 counts as small and 32768 as large.
        const bool isLarge = block->length > 0x7FFF;
        if (!(isLarge ? large : small)) continue;
        // Unsigned subtraction handles the wrap: now 5 and lastUse 0xFFFFFFFE give an age of 7.
        const uint32_t age = now - block->lastUse;
        if (age > oldest) {
          oldest = age;
          victim = block;
        }
      }
    }
    if (victim) {
      victim->Unload();
      return true;
    }
  }
  return false;
}

// A preload of 0 asks for nothing, -1 for the whole resource, and another value for that many
// bytes from the start. Only a block is registered; the bytes are read when something locks it.
void ORVResourceManager::RequestPreload(ORVResource& resource, int32_t key1, uint32_t key2, int32_t preload) {
  if (preload == 0) return;
  const uint32_t length = preload == -1 ? static_cast<uint32_t>(resource.size) : static_cast<uint32_t>(preload);
  resource.RequestBlock(length, 0, key1, key2, false, false);
}

int32_t ORVResourceManager::AddResource(ORVResourceFile* file, int32_t key1, uint32_t key2, int32_t preload) {
  // Ownership of file passes in here at once, so it is also deleted when the numbers have run out.
  KZAutoPtr<ORVResourceFile> owned(file);
  if (nextResourceNumber > kMaxResourceNumber) return 0;
  // Number 1 gives 0x00010000. From 0x8000 up the id is negative as a signed value, so callers
  // must test for 0, not for the sign.
  const int32_t resourceId = static_cast<int32_t>(static_cast<uint32_t>(nextResourceNumber) << 16);
  ++nextResourceNumber;
  auto* resource = new ORVResource(this, resourceId, owned.Release(), key1, key2);
  resources.InsertAfter(resource, nullptr);
  RequestPreload(*resource, key1, key2, preload);
  return resourceId;
}

int32_t ORVResourceManager::GetExternalResource(const ORVExternalResourceIdentifier& id, int32_t key1, uint32_t key2,
                                                int32_t preload) {
  for (ORVResource* resource : Snapshot<ORVResource*>(resources)) {
    auto* external = dynamic_cast<ORVExternalResourceFile*>(resource->file);
    if (!external || !external->GetIdentifier().IsEqual(id)) continue;
    // Changed on disk since it was opened: what is cached is stale, and so
    // is the size and time the file saw first; a fresh file reads the new
    // one whole and sees no change next time.
    if (external->HasChanged() && !resource->IsLocked()) {
      UnloadResource(resource);
      // external is the same object as resource->file, so its identifier must be used before the
      // delete.
      auto* fresh = new ORVExternalResourceFile(external->GetIdentifier());
      delete resource->file;
      resource->file = fresh;
      fresh->Exists();
    }
    RequestPreload(*resource, key1, key2, preload);
    return resource->id;
  }
  KZAutoPtr<ORVExternalResourceFile> file(new ORVExternalResourceFile(id));
  while (!file->Exists()) {
    KZString path;
    file->GetFileName(path);
    ORVResourceServices* services = Services();
    const int32_t answer = services ? services->PromptMissingFile(path.CStrOrEmpty(), 0, 0) : 1;
    // Only an answer of 2 tests for the file again. Any other, or having no services to ask, gives
    // up with 0.
    if (answer != 2) return 0;
  }
  return AddResource(file.Release(), key1, key2, preload);
}

int32_t ORVResourceManager::GetInternalResource(const ORVInternalResourceIdentifier& id, int32_t key1, uint32_t key2,
                                                int32_t preload) {
  for (ORVResource* resource : Snapshot<ORVResource*>(resources)) {
    auto* internal = dynamic_cast<ORVInternalResourceFile*>(resource->file);
    if (!internal || !internal->GetIdentifier().IsEqual(id)) continue;
    RequestPreload(*resource, key1, key2, preload);
    return resource->id;
  }
  KZAutoPtr<ORVInternalResourceFile> file(new ORVInternalResourceFile(id));
  uint32_t size = 0;
  file->GetSize(size);
  // Measured before a number is taken, so a missing or empty slot uses up no id.
  if (size == 0) return 0;
  // Added without a preload, because the block should be requested after size is set and then has
  // a definite length instead of the to-the-end marker.
  const int32_t resourceId = AddResource(file.Release(), key1, key2, 0);
  if (ORVResource* resource = FindResource(resourceId)) {
    resource->size = static_cast<int32_t>(std::min<uint32_t>(size, 0x7FFFFFFF));
    RequestPreload(*resource, key1, key2, preload);
  }
  return resourceId;
}

int32_t ORVResourceManager::RequestBlock(int32_t resourceId, int32_t key1, uint32_t key2, uint32_t offset,
                                         uint32_t length, bool exact, bool forceGlobal) {
  ORVResource* resource = FindResource(resourceId);
  return resource ? resource->RequestBlock(length, offset, key1, key2, exact, forceGlobal) : 0;
}

int32_t ORVResourceManager::OpenResourceFile(int32_t resourceId) {
  ORVResource* resource = FindResource(resourceId);
  if (!resource) return 0;
  // Block loads use this same file object and close it when they finish, so a load of this
  // resource before CloseResourceFile also ends the caller's use of it.
  if (resource->file->Open()) return 1;
  ReportFileError(1);
  return 0;
}

void ORVResourceManager::CloseResourceFile(int32_t resourceId) {
  if (ORVResource* resource = FindResource(resourceId)) resource->file->Close();
}

int32_t ORVResourceManager::DeleteResource(int32_t resourceId) {
  ORVResource* resource = FindResource(resourceId);
  // Clients of a locked resource still read its data.
  if (!resource || resource->IsLocked()) return 0;
  // Taken out of the list and the preload queue before it is deleted, so no lookup or preload pass
  // can reach a freed resource.
  resources.Remove(resource);
  const uint32_t queued = static_cast<uint32_t>(resourceId);
  while (preloadQueue.Remove(queued)) {
  }
  delete resource;
  return 1;
}

int32_t ORVResourceManager::LockResource(int32_t resourceId) {
  ORVResource* resource = FindResource(resourceId);
  return resource ? resource->Lock() : 0;
}

void ORVResourceManager::UnlockResource(int32_t resourceId) {
  if (ORVResource* resource = FindResource(resourceId)) resource->Unlock();
}

uint32_t ORVResourceManager::GetResourceData(int32_t resourceId, uint8_t*& data, uint32_t& length) {
  data = nullptr;
  length = 0;
  ORVResource* resource = FindResource(resourceId);
  if (!resource) return 0;
  ORVResourceBlock* block = nullptr;
  // Locked, the data is the whole resource, whatever blocks were asked for
  // since.
  if (resource->lockCount > 0) {
    block = resource->GetWholeBlock();
  } else {
    KZListCursorGuard guard(resource->blocks);
    // New blocks are put in front, so this is the latest one created, which need not start at
    // offset 0. Without a lock the returned pointer lasts only until the block is unloaded, which
    // the next allocation may do.
    if (guard.Acquire()) resource->blocks.FirstAt(block, guard.Index());
  }
  // A block that is not loaded has no bytes to offer.
  if (!block || !block->loaded) return 0;
  data = block->data;
  length = block->length;
  return length;
}

int32_t ORVResourceManager::LockBlock(int32_t blockId) {
  // Clearing the low 16 bits leaves the resource id: 0x00030005 gives 0x00030000. A plain resource
  // id passed here locks nothing, as no block has number 0.
  ORVResource* resource = FindResource(static_cast<int32_t>(static_cast<uint32_t>(blockId) & 0xFFFF0000u));
  ORVResourceBlock* block = resource ? resource->FindBlock(blockId) : nullptr;
  return block ? block->Lock() : 0;
}

void ORVResourceManager::UnlockBlock(int32_t blockId) {
  ORVResource* resource = FindResource(static_cast<int32_t>(static_cast<uint32_t>(blockId) & 0xFFFF0000u));
  if (ORVResourceBlock* block = resource ? resource->FindBlock(blockId) : nullptr) block->Unlock();
}

// Forgets everything learnt from the file, so the next use measures and reads again. Blocks are
// deleted whether locked or not, and the caller must check IsLocked first.
void ORVResourceManager::UnloadResource(ORVResource* resource) {
  if (!resource) return;
  resource->DeleteBlocks();
  resource->wholeBlockId = 0;
  resource->size = -1;
}

void ORVResourceManager::GetBlockInfo(int32_t blockId, uint8_t*& data, uint32_t& length, uint32_t& offset) {
  data = nullptr;
  length = 0;
  offset = 0;
  ORVResource* resource = FindResource(static_cast<int32_t>(static_cast<uint32_t>(blockId) & 0xFFFF0000u));
  ORVResourceBlock* block = resource ? resource->FindBlock(blockId) : nullptr;
  // Unlike GetResourceData, this also answers for a block that is not loaded. Its length may then
  // still be the to-the-end marker.
  if (!block) return;
  data = block->data;
  length = block->length;
  offset = block->offset;
}

int32_t ORVResourceManager::GetResourceType(int32_t resourceId) {
  ORVResource* resource = FindResource(resourceId);
  return resource ? resource->file->GetResourceType() : 0;
}

int32_t ORVResourceManager::GetResourceSize(int32_t resourceId) {
  ORVResource* resource = FindResource(resourceId);
  return resource ? resource->GetSize() : 0;
}

// The resource keeps ownership, and the pointer goes stale when the resource is deleted or
// GetExternalResource replaces a changed file.
ORVResourceFile* ORVResourceManager::GetResourceFile(int32_t resourceId) {
  ORVResource* resource = FindResource(resourceId);
  return resource ? resource->file : nullptr;
}

int32_t ORVResourceManager::TypeFromFileName(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  if (n <= 3) return orv::restype::kOther;
  char ext[4] = {};
  // The last three characters are compared in lower case, with no check for a dot: "photo.JPG"
  // gives "jpg", while "a.jpeg" gives "peg" and so kOther. The unsigned cast is needed because
  // tolower is undefined for negative values.
  for (int i = 0; i < 3; ++i) ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[n - 3 + i])));
  struct Mapping {
    const char* ext;
    int32_t type;
  };
  static const Mapping kTypes[] = {
      {"bmp", orv::restype::kImage}, {"gif", orv::restype::kImage}, {"tif", orv::restype::kImage},
      {"tga", orv::restype::kImage}, {"png", orv::restype::kImage}, {"jpg", orv::restype::kImage},
      {"pcx", orv::restype::kImage}, {"pcd", orv::restype::kImage}, {"cgm", orv::restype::kImage},
      {"wmf", orv::restype::kWindowsMetafile}, {"emf", orv::restype::kEnhancedMetafile},
      {"wav", orv::restype::kWave}, {"avi", orv::restype::kAvi}, {"flc", orv::restype::kFlic},
      {"fli", orv::restype::kFlic}, {"mid", orv::restype::kMidi}, {"rmi", orv::restype::kMidi},
      {"txt", orv::restype::kText}, {"mpg", orv::restype::kMovie}, {"mov", orv::restype::kMovie},
      {"cdr", orv::restype::kCorelDraw},
  };
  for (const Mapping& m : kTypes)
    if (std::strcmp(ext, m.ext) == 0) return m.type;
  return orv::restype::kOther;
}

void ORVResourceManager::AddActivePage(const ORVObjectCode& page) {
  // A page already listed is left as it is, which keeps its linked pages.
  for (const ActivePage& entry : Snapshot<ActivePage>(activePages))
    if (entry.page == page) return;
  activePages.Prepend(ActivePage(page));
}

void ORVResourceManager::RemoveActivePage(const ORVObjectCode& page) { activePages.Remove(ActivePage(page)); }

void ORVResourceManager::AddLinkedPage(const ORVObjectCode& page, const ORVObjectCode& linked) {
  // The list hands out copies: the entries are rebuilt in their order.
  std::vector<ActivePage> entries = Snapshot<ActivePage>(activePages);
  bool changed = false;
  for (ActivePage& entry : entries) {
    if (entry.page != page) continue;
    // Takes the first empty slot. When all are taken the link is dropped and the list is not
    // rebuilt.
    for (ORVObjectCode& slot : entry.linked) {
      if (!slot.IsNone()) continue;
      slot = linked;
      changed = true;
      break;
    }
  }
  if (!changed) return;
  activePages.RemoveAll();
  for (const ActivePage& entry : entries) activePages.Append(entry);
}

void ORVResourceManager::AddResourceUser(int32_t resourceId, const ORVObjectCode& page) {
  ORVResource* resource = FindResource(resourceId);
  if (resource && !resource->IsUsedBy(page)) resource->users.Prepend(page);
}

bool ORVResourceManager::PreloadsBefore(ORVResource& r, ORVResource& q) {
  if (UsedByActivePage(r) && !UsedByActivePage(q)) return true;
  if (r.key1 < q.key1) return true;
  if (r.key1 == q.key1 && r.key2 < q.key2) return true;
  // From here both keys are equal. Keys (2,5) against (2,7) were accepted above, and (2,7) against
  // (2,5) stops here. Equal keys are decided by slot index when both resources are internal;
  // otherwise the answer is false and the one already queued stays ahead.
  if (r.key1 != q.key1 || r.key2 != q.key2) return false;
  auto* rFile = dynamic_cast<ORVInternalResourceFile*>(r.file);
  auto* qFile = dynamic_cast<ORVInternalResourceFile*>(q.file);
  return rFile && qFile && rFile->GetIdentifier().resourceId < qFile->GetIdentifier().resourceId;
}

// Builds the queue by insertion: each resource goes in front of the first queued one it precedes.
// Only the preloaded types take part, and only when an active or linked page uses them.
void ORVResourceManager::RebuildPreloadQueue() {
  ClearPreloadQueue();
  for (ORVResource* resource : Snapshot<ORVResource*>(resources)) {
    if (!IsPreloadedType(resource->file->GetResourceType())) continue;
    if (!UsedByActivePage(*resource) && !UsedByLinkedPage(*resource)) continue;
    const uint32_t id = static_cast<uint32_t>(resource->id);
    bool placed = false;
    for (uint32_t queued : Snapshot<uint32_t>(preloadQueue)) {
      ORVResource* other = FindResource(static_cast<int32_t>(queued));
      if (!other || !PreloadsBefore(*resource, *other)) continue;
      preloadQueue.InsertBefore(id, &queued);
      placed = true;
      break;
    }
    if (!placed) preloadQueue.InsertAfter(id, nullptr);
  }
}

void ORVResourceManager::ClearPreloadQueue() { preloadQueue.RemoveAll(); }

// Estimates without evicting; Allocate does that during the load. With a budget of 100 and 90
// used, a size of 30 does not fit in the 10 left, but an unused loaded resource of 25 raises the
// room to 35. A size equal to the room does not count as fitting.
bool ORVResourceManager::Fits(ORVResource& resource) {
  const int64_t size = resource.GetSize();
  int64_t room = int64_t(budget) - int64_t(used);
  if (size < room) return true;
  // What eviction could free: loaded resources nobody shown or linked uses.
  for (ORVResource* other : Snapshot<ORVResource*>(resources)) {
    if (other == &resource || !other->IsLoaded() || other->IsLocked()) continue;
    if (UsedByActivePage(*other) || UsedByLinkedPage(*other)) continue;
    // Only whole blocks are added, so memory held by partial blocks is left out of the estimate.
    ORVResourceBlock* whole = other->GetWholeBlock();
    room += whole ? whole->length : 0;
    if (size < room) return true;
  }
  return false;
}

// Loads at most one resource per call and returns true if it did, so that the caller can return to
// other work between loads.
bool ORVResourceManager::PreloadStep() {
  // A message pump inside a load may call again.
  if (preloading) return false;
  preloading = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{preloading};
  try {
    for (uint32_t queued : Snapshot<uint32_t>(preloadQueue)) {
      ORVResource* resource = FindResource(static_cast<int32_t>(queued));
      // Resources that are loaded or do not fit now are skipped but stay queued, since eviction or
      // freed memory may change that.
      if (!resource || resource->IsLoaded() || !Fits(*resource)) continue;
      const bool loaded = resource->Lock() != 0;
      // After a successful load this leaves the data in memory but evictable. After a failed first
      // lock the count is 0 and the call does nothing.
      resource->Unlock();
      if (loaded) return true;
      // One that cannot be loaded leaves the queue: asked again at every
      // idle pass it would keep the loop from ever waiting.
      preloadQueue.Remove(queued);
    }
  } catch (ORVException* e) {
    delete e;
  } catch (...) {
  }
  return false;
}
