/*
 * Folder calls that take a path run it through Mapped and hand the host path to the POSIX call,
 * whose result and errno pass through unchanged.
 */
#include "platform/crt/direct.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/shell/paths.h"

namespace {
bool Mapped(const char* path, std::string* host) {
  if (orv::platform::MapPath(path, host)) return true;
  // Set here because the callers answer -1 without touching errno themselves.
  errno = ENOENT;
  return false;
}
}  // namespace

int _chdir(const char* path) {
  std::string host;
  return Mapped(path, &host) ? chdir(host.c_str()) : -1;
}

int _mkdir(const char* path) {
  std::string host;
  return Mapped(path, &host) ? mkdir(host.c_str(), 0777) : -1;
}

int _rmdir(const char* path) {
  std::string host;
  return Mapped(path, &host) ? rmdir(host.c_str()) : -1;
}

char* _getcwd(char* buffer, int size) {
  if (!buffer || size <= 0) {
    errno = EINVAL;
    return nullptr;
  }
  return getcwd(buffer, static_cast<size_t>(size));
}
