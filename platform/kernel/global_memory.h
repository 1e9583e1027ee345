// Global memory blocks as the platform hands them out: a handle per block,
// a lock count for moveable blocks, and the memory status that resource
// budgets are computed from.
//
// GlobalMemoryStatus lives with the version query in platform/shell; it is
// included here so that users of global memory find it in one place. Its
// figures come, in this order, from:
//   - orv::platform::SetMemoryStatusOverride (tests inside one process);
//   - ORV_MEMORY_AVAILABLE, a byte count: the available physical memory
//     answered (the totals are raised to it when smaller), so a program run
//     by a test has the budget the test chose;
//   - the headless backend (ORV_BACKEND=headless): fixed figures, 48 MiB
//     available of 64 MiB, so headless runs do not depend on the machine's
//     free memory;
//   - the host (/proc/meminfo and sysinfo).
#pragma once

#include <cstddef>

#include "platform/shell/system_info.h"
#include "platform/types.h"

typedef size_t SIZE_T;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE GMEM_DDESHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GlobalFlags: the lock count in the low byte, and these bits.
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000

// Every block is handed out zeroed. A fixed block answers its memory to
// GlobalLock without counting; a moveable block counts its locks (the
// memory never actually moves). Unlocking an unlocked block leaves its count
// at 0. A null, freed or foreign handle makes every call fail quietly.
// Beyond 2 GiB, the most a process of this platform can hold, it fails.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
// TRUE while the block stays locked; FALSE once its count is 0 (and for a
// fixed block or a bad handle).
BOOL GlobalUnlock(HGLOBAL block);
// NULL when freed; the handle itself when it is not a block.
HGLOBAL GlobalFree(HGLOBAL block);
// The size asked for; 0 for a bad handle.
SIZE_T GlobalSize(HGLOBAL block);
// GMEM_DDESHARE as allocated and the lock count; GMEM_INVALID_HANDLE for a
// bad handle.
UINT GlobalFlags(HGLOBAL block);

namespace orv::platform {
// Blocks not yet freed (tests look for leaks with it).
size_t GlobalBlockCount();
}  // namespace orv::platform
