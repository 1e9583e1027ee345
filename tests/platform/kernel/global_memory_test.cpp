#include "platform/kernel/global_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(GlobalMemory, MoveableBlocksCountTheirLocks) {
  size_t before = orv::platform::GlobalBlockCount();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 100u);
  EXPECT_EQ(GlobalFlags(h), UINT(GMEM_DDESHARE));
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0) << i;  // zeroed
  std::memset(p, 0xAB, 100);
  EXPECT_EQ(GlobalLock(h), p);  // the same memory at every lock
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_TRUE(GlobalUnlock(h));   // still locked once
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
  EXPECT_FALSE(GlobalUnlock(h));  // unlocking at 0 stays at 0
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
  EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[99], 0xAB);  // contents kept
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  EXPECT_EQ(orv::platform::GlobalBlockCount(), before + 1);
  EXPECT_EQ(GlobalFree(h), nullptr);  // a locked block can be freed
  EXPECT_EQ(orv::platform::GlobalBlockCount(), before);
}

TEST(GlobalMemory, FixedBlocksAnswerTheirMemoryWithoutCounting) {
  HGLOBAL h = GlobalAlloc(GPTR, 16);
  ASSERT_NE(h, nullptr);
  void* p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h), 0u);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, BadHandlesFailQuietly) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_EQ(GlobalFree(h), nullptr);
  HGLOBAL garbage = reinterpret_cast<HGLOBAL>(uintptr_t(0x7FFFFFF1));
  for (HGLOBAL bad : {HGLOBAL(nullptr), h, garbage}) {
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_FALSE(GlobalUnlock(bad));
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalFlags(bad), UINT(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalFree(bad), bad);  // a second free of a freed block changes nothing
  }
  // A freed slot reused by a new block does not answer to the old handle.
  HGLOBAL again = GlobalAlloc(GMEM_MOVEABLE, 8);
  EXPECT_NE(again, h);
  EXPECT_EQ(GlobalLock(h), nullptr);
  GlobalFree(again);
}

TEST(GlobalMemory, EmptyAndHugeRequests) {
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalSize(empty), 0u);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalFree(empty);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_T(1) << 31 | 1), nullptr);
}

// The figures a test or a headless run chooses, whatever the machine has.
TEST(GlobalMemory, MemoryStatusFromTheSettingAndTheHeadlessBackend) {
  struct Case {
    const char* backend;
    const char* available;
    DWORD avail, total;
  } cases[] = {
      {"headless", nullptr, 48u << 20, 64u << 20},
      {"headless", "3145728", 3u << 20, 64u << 20},
      {"headless", "134217728", 128u << 20, 128u << 20},  // the total is raised to what is available
      {"sdl", "31457280", 30u << 20, 30u << 20},
      {"headless", "99999999999", 0x7FFFFFFFu, 0x7FFFFFFFu},  // saturated as the platform does
      {"headless", "12abc", 48u << 20, 64u << 20},             // not a number: ignored
  };
  for (const Case& c : cases) {
    setenv("ORV_BACKEND", c.backend, 1);
    if (c.available)
      setenv("ORV_MEMORY_AVAILABLE", c.available, 1);
    else
      unsetenv("ORV_MEMORY_AVAILABLE");
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwAvailPhys, c.avail) << c.backend << " " << (c.available ? c.available : "-");
    EXPECT_EQ(status.dwTotalPhys, c.total) << c.backend << " " << (c.available ? c.available : "-");
    EXPECT_LE(status.dwMemoryLoad, 100u);
  }
  unsetenv("ORV_MEMORY_AVAILABLE");
  setenv("ORV_BACKEND", "headless", 1);
}

}  // namespace
