/*
 * Repeats write from where the last one stopped, retrying after EINTR; a size of zero succeeds
 * without a call.
 */
#include "platform/crt/write_all.h"

#include <errno.h>
#include <unistd.h>

namespace orv::crt {

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t w = write(fd, p, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    size -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace orv::crt
