/*
 * Checks that the memory figures are plausible, that an override replaces them until it is cleared
 * with null, and that the version query insists on its size field.
 */
#include "platform/shell/system_info.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemInfoTest, MemoryStatus) {
  MEMORYSTATUS status;
  GlobalMemoryStatus(&status);
  EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
  // Figures stay within what a signed 32-bit budget can take.
  for (DWORD v : {status.dwTotalPhys, status.dwAvailPhys, status.dwTotalPageFile, status.dwAvailPageFile}) {
    EXPECT_GT(v, 0u);
    // The largest signed 32-bit value, 2^31 - 1; one more would turn negative in a signed int.
    EXPECT_LE(v, 0x7FFFFFFFu);
  }
  EXPECT_LE(status.dwMemoryLoad, 100u);

  MEMORYSTATUS fake = {};
  fake.dwTotalPhys = 64u << 20;
  fake.dwAvailPhys = 12u << 20;
  orv::platform::SetMemoryStatusOverride(&fake);
  GlobalMemoryStatus(&status);
  EXPECT_EQ(status.dwAvailPhys, 12u << 20);
  EXPECT_EQ(status.dwTotalPhys, 64u << 20);
  orv::platform::SetMemoryStatusOverride(nullptr);
  GlobalMemoryStatus(&status);
  // The override must be gone: this relies on the machine not having exactly 12 MB, 12582912
  // bytes, available.
  EXPECT_NE(status.dwAvailPhys, 12u << 20);
  GlobalMemoryStatus(nullptr);  // ignored
}

TEST(SystemInfoTest, Version) {
  OSVERSIONINFO info = {};
  EXPECT_FALSE(GetVersionEx(&info));  // the size must be set
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
}

}  // namespace
