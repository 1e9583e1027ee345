/*
 * Keeps global memory blocks in one process-wide handle table that owns them. Callers hold only
 * handles; each call takes the mutex before it looks one up, and a block's memory goes with its
 * table entry.
 */
#include "platform/kernel/global_memory.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/handle_table.h"

namespace {

struct Block {
  void* memory = nullptr;
  size_t size = 0;
  UINT flags = 0;
  UINT locks = 0;
  ~Block() { std::free(memory); }
};

// Preloading and the show share blocks, and nothing forbids another thread
// from allocating: the table is guarded.
std::mutex g_lock;
// HandleTable does no locking of its own, so callers hold g_lock across the lookup and any use of
// the Block it returns.
orv::platform::HandleTable<Block, HGLOBAL>& Table() {
  static orv::platform::HandleTable<Block, HGLOBAL> table;
  return table;
}
size_t g_count = 0;
constexpr size_t kMaxBlock = size_t(1) << 31;

bool IsMoveable(const Block& b) { return (b.flags & GMEM_MOVEABLE) != 0; }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (bytes > kMaxBlock) return nullptr;
  auto block = std::make_unique<Block>();
  // One byte at least, so that even an empty block has an address.
  block->memory = std::calloc(bytes ? bytes : 1, 1);
  if (!block->memory) return nullptr;
  block->size = bytes;
  block->flags = flags;
  std::lock_guard<std::mutex> guard(g_lock);
  ++g_count;
  return Table().Add(std::move(block));
}

LPVOID GlobalLock(HGLOBAL handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  Block* b = Table().Get(handle);
  if (!b) return nullptr;
  // The count stops at 255, so it fits the low byte in which GlobalFlags reports it and cannot
  // spill into the flag bits.
  if (IsMoveable(*b) && b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->memory;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  Block* b = Table().Get(handle);
  if (!b || !IsMoveable(*b) || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Removal ignores the lock count, so pointers from GlobalLock dangle afterwards. A second free
  // of the same handle fails here and leaves g_count alone.
  if (!Table().Remove(handle)) return handle;
  --g_count;
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  Block* b = Table().Get(handle);
  return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  Block* b = Table().Get(handle);
  if (!b) return GMEM_INVALID_HANDLE;
  return (b->flags & GMEM_DDESHARE) | b->locks;
}

namespace orv::platform {
size_t GlobalBlockCount() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_count;
}
}  // namespace orv::platform
