/*
 * Maps the path, asks the host's stat and rebuilds the answer in the runtime's layout and mode
 * values. A failure of the host call keeps the errno it set.
 */
#include "platform/crt/stat.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/shell/paths.h"

int _stat(const char* path, struct _stat* buffer) {
  if (!buffer) {
    errno = EINVAL;
    return -1;
  }
  std::string host;
  if (!orv::platform::MapPath(path, &host)) {
    errno = ENOENT;
    return -1;
  }
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return -1;
  // The user, group and st_rdev fields are not filled below and so read as zero.
  std::memset(buffer, 0, sizeof *buffer);
  // Other kinds, such as sockets, keep zero type bits.
  uint16_t mode = 0;
  if (S_ISDIR(st.st_mode))
    mode = _S_IFDIR;
  else if (S_ISREG(st.st_mode))
    mode = _S_IFREG;
  else if (S_ISCHR(st.st_mode))
    mode = _S_IFCHR;
  else if (S_ISFIFO(st.st_mode))
    mode = _S_IFIFO;
  // Only the owner's permissions count: a regular file with mode 0644 gives 0x8180.
  if (st.st_mode & S_IRUSR) mode |= _S_IREAD;
  if (st.st_mode & S_IWUSR) mode |= _S_IWRITE;
  if (st.st_mode & S_IXUSR) mode |= _S_IEXEC;
  buffer->st_dev = static_cast<uint32_t>(st.st_dev);
  buffer->st_ino = static_cast<uint64_t>(st.st_ino);
  buffer->st_mode = mode;
  buffer->st_nlink = static_cast<int16_t>(st.st_nlink);
  buffer->st_size = static_cast<int64_t>(st.st_size);
  buffer->st_atim.tv_sec = static_cast<int64_t>(st.st_atim.tv_sec);
  buffer->st_mtim.tv_sec = static_cast<int64_t>(st.st_mtim.tv_sec);
  buffer->st_ctim.tv_sec = static_cast<int64_t>(st.st_ctim.tv_sec);
  return 0;
}
