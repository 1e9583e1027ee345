// Writing a whole buffer to a descriptor, through short writes and
// interrupted calls. Only write() is called, so signal handlers may use it.
#pragma once

#include <cstddef>

namespace orv::crt {

// False when a write fails or writes nothing; errno tells why.
bool WriteAll(int fd, const void* data, size_t size);

}  // namespace orv::crt
