// The module's own path, its string table, and beeps.
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/backend/trace.h"
#include "platform/user/dialog_template.h"
#include "platform/user/user.h"

namespace orv::platform {
namespace {
std::map<UINT, std::string>& Strings() {
  static auto* s = new std::map<UINT, std::string>;
  return *s;
}
std::optional<std::string>& ModulePath() {
  static auto* p = new std::optional<std::string>;
  return *p;
}
}  // namespace

void RegisterString(UINT id, const std::string& text) { Strings()[id] = text; }
void OverrideModuleFileName(const std::string& path) {
  if (path.empty()) ModulePath().reset();
  else ModulePath() = path;
}

}  // namespace orv::platform

DWORD GetModuleFileName(HMODULE, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::string path;
  if (orv::platform::ModulePath()) {
    path = *orv::platform::ModulePath();
  } else {
    char raw[4096];
    ssize_t n = readlink("/proc/self/exe", raw, sizeof(raw) - 1);
    if (n <= 0) return 0;
    path.assign(raw, static_cast<size_t>(n));
  }
  DWORD n = static_cast<DWORD>(path.size());
  if (n >= size) {
    // Cut short and terminated, as the platform does; the answer is the size.
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    return size;
  }
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return n;
}

HMODULE GetModuleHandle(LPCSTR name) {
  return name ? nullptr : reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
  auto& s = orv::platform::Strings();
  auto it = s.find(id);
  if (!buffer || size <= 0) return 0;
  if (it == s.end()) {
    buffer[0] = '\0';
    return 0;
  }
  int n = std::min<int>(static_cast<int>(it->second.size()), size - 1);
  std::memcpy(buffer, it->second.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

BOOL MessageBeep(UINT type) {
  orv::platform::Trace("beep", std::to_string(type));
  return TRUE;
}
