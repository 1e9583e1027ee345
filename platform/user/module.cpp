// The module's own path, its string table, and beeps.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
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

bool SameFile(const std::string& a, const char* b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The path the program was started by, made absolute, links left as they
// are, so that a saver linked under a new name finds the publication beside
// the link. A name without a slash was found through PATH. Whatever does not
// lead to this very program falls back to its resolved file.
std::string StartedPath() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string argv0;
  std::getline(in, argv0, '\0');
  std::string path;
  if (argv0.find('/') != std::string::npos) {
    path = argv0;
    if (path[0] != '/') {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd)) {
        while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
        path = std::string(cwd) + "/" + path;
      }
    }
  } else if (!argv0.empty()) {
    const char* search = std::getenv("PATH");
    std::string dirs = search ? search : "";
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      start = end + 1;
      if (dir.empty() || dir[0] != '/') continue;
      std::string candidate = dir + "/" + argv0;
      if (access(candidate.c_str(), X_OK) == 0) {
        path = candidate;
        break;
      }
    }
  }
  if (!path.empty() && SameFile(path, "/proc/self/exe")) return path;
  char raw[4096];
  ssize_t n = readlink("/proc/self/exe", raw, sizeof(raw) - 1);
  return n > 0 ? std::string(raw, static_cast<size_t>(n)) : std::string();
}

// Taken before the program can change its current folder.
const std::string& StartPath() {
  static const std::string* path = new std::string(StartedPath());
  return *path;
}
[[maybe_unused]] const std::string& g_takenAtStart = StartPath();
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
    path = orv::platform::StartPath();
    if (path.empty()) return 0;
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
