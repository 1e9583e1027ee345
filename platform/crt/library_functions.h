// Opens a shared library at run time and finds functions in it, for the
// libraries only some runs need (the display's, the PNG writer's): programs
// that never call them start without loading them.
#pragma once

#include <cstddef>
#include <string>

namespace orv::platform {

struct LibraryFunction {
  void** slot;       // receives the function's address
  const char* name;  // its exported name
};

// Opens the library (by its versioned name) and fills every slot; false with
// the reason, every slot untouched, when the library or a function is
// missing. The library stays open for the life of the process.
bool OpenLibraryFunctions(const char* soname, const LibraryFunction* functions, size_t count, std::string* error);

}  // namespace orv::platform
