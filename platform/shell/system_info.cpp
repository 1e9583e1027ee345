#include "platform/shell/system_info.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_lock;
bool g_override = false;
MEMORYSTATUS g_fake;

DWORD Saturate(unsigned long long v) { return v > 0x7FFFFFFFull ? 0x7FFFFFFFu : static_cast<DWORD>(v); }

// MemAvailable from /proc/meminfo in bytes; 0 when absent.
unsigned long long MemAvailable() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  unsigned long long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb * 1024ull;
}

}  // namespace

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_override) {
      *status = g_fake;
      status->dwLength = sizeof(MEMORYSTATUS);
      return;
    }
  }
  std::memset(status, 0, sizeof *status);
  status->dwLength = sizeof(MEMORYSTATUS);
  struct sysinfo si;
  if (sysinfo(&si) != 0) return;
  unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
  unsigned long long total = si.totalram * unit;
  unsigned long long avail = MemAvailable();
  if (avail == 0) avail = (si.freeram + si.bufferram) * unit;
  status->dwTotalPhys = Saturate(total);
  status->dwAvailPhys = Saturate(avail);
  status->dwTotalPageFile = Saturate(total + si.totalswap * unit);
  status->dwAvailPageFile = Saturate(avail + si.freeswap * unit);
  status->dwTotalVirtual = 0x7FFE0000u;
  status->dwAvailVirtual = 0x7FFE0000u;
  status->dwMemoryLoad = total && avail <= total ? static_cast<DWORD>(100 - (avail * 100) / total) : 0;
}

BOOL GetVersionEx(LPOSVERSIONINFO info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) return FALSE;
  info->dwMajorVersion = 4;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 950;
  info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  info->szCSDVersion[0] = '\0';
  return TRUE;
}

namespace orv::platform {
void SetMemoryStatusOverride(const MEMORYSTATUS* status) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_override = status != nullptr;
  if (status) g_fake = *status;
}
}  // namespace orv::platform
