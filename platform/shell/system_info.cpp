/*
 * Reports memory and system version in the platform's structures. GlobalMemoryStatus takes the
 * first source that applies: the override set by SetMemoryStatusOverride, the ORV_MEMORY_AVAILABLE
 * setting, fixed headless figures, then the machine's own numbers. All but the override pass
 * through Fill, which keeps the fields consistent and within range.
 */
#include "platform/shell/system_info.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Guards g_override and g_fake together, so a reader never sees the flag with a half-copied
// structure.
std::mutex g_lock;
bool g_override = false;
MEMORYSTATUS g_fake;

// Caps at the largest signed 32-bit value, so 8 GB is reported as 0x7FFFFFFF instead of wrapping.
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

// ORV_MEMORY_AVAILABLE as a byte count; false when unset or not a number.
bool AvailableFromSetting(unsigned long long* bytes) {
  const char* v = std::getenv("ORV_MEMORY_AVAILABLE");
  if (!v || !*v) return false;
  char* end = nullptr;
  unsigned long long n = std::strtoull(v, &end, 10);
  // The whole text must be a number, so "64k" fails. The minus sign is tested separately because
  // strtoull accepts it and wraps the value.
  if (*end != '\0' || *v == '-') return false;
  *bytes = n;
  return true;
}

bool IsHeadless() {
  const char* kind = std::getenv("ORV_BACKEND");
  return kind && std::strcmp(kind, "headless") == 0;
}

void Fill(LPMEMORYSTATUS status, unsigned long long total, unsigned long long avail, unsigned long long totalSwap,
          unsigned long long freeSwap) {
  // Keeps the load below from falling under zero. It also fills in a total passed as 0, which then
  // equals the available memory and gives a load of 0.
  if (total < avail) total = avail;
  status->dwTotalPhys = Saturate(total);
  status->dwAvailPhys = Saturate(avail);
  status->dwTotalPageFile = Saturate(total + totalSwap);
  status->dwAvailPageFile = Saturate(avail + freeSwap);
  status->dwTotalVirtual = 0x7FFE0000u;
  status->dwAvailVirtual = 0x7FFE0000u;
  // With the headless 64 MB total and 48 MB available this is 100 - 75 = 25 percent.
  status->dwMemoryLoad = total ? static_cast<DWORD>(100 - (avail * 100) / total) : 0;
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
  // Headless runs and tests must not depend on this machine's free memory.
  unsigned long long chosen;
  bool headless = IsHeadless();
  if (AvailableFromSetting(&chosen)) {
    Fill(status, headless ? 64ull << 20 : 0, chosen, 0, 0);
    return;
  }
  if (headless) {
    Fill(status, 64ull << 20, 48ull << 20, 0, 0);
    return;
  }
  struct sysinfo si;
  // On failure the caller gets the zeroed structure with only its length set.
  if (sysinfo(&si) != 0) return;
  unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
  unsigned long long total = si.totalram * unit;
  unsigned long long avail = MemAvailable();
  // Used when /proc/meminfo has no MemAvailable line or cannot be read.
  if (avail == 0) avail = (si.freeram + si.bufferram) * unit;
  Fill(status, total, avail, si.totalswap * unit, si.freeswap * unit);
}

BOOL GetVersionEx(LPOSVERSIONINFO info) {
  // The caller must set the size field beforehand; a larger structure is accepted, a smaller one
  // is left untouched.
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) return FALSE;
  // These values are those of Windows 95: version 4.0, build 950.
  info->dwMajorVersion = 4;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 950;
  info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  info->szCSDVersion[0] = '\0';
  return TRUE;
}

namespace orv::platform {
// The structure is copied, so the caller's may go away afterwards; null lifts the override.
void SetMemoryStatusOverride(const MEMORYSTATUS* status) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_override = status != nullptr;
  if (status) g_fake = *status;
}
}  // namespace orv::platform
