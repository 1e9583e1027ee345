// Memory status and platform version, as the resource budget reads them.
#pragma once

#include "platform/types.h"

// Figures are saturated at 0x7FFFFFFF, as the platform reports them to a
// program that does not ask for a large address space.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;

// Where the figures come from (ORV_MEMORY_AVAILABLE, the headless backend's
// fixed figures): platform/kernel/global_memory.h.
void GlobalMemoryStatus(LPMEMORYSTATUS status);

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFO* LPOSVERSIONINFO;

// This host reports itself as a platform of the Windows family (id 1), so
// memory budgets are taken from the available physical memory.
BOOL GetVersionEx(LPOSVERSIONINFO info);

namespace orv::platform {
// Tests: makes GlobalMemoryStatus answer these figures; NULL restores the
// host's.
void SetMemoryStatusOverride(const MEMORYSTATUS* status);
}  // namespace orv::platform
