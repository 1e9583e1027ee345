/*
 * Collects all addresses in a temporary list first and fills the slots afterwards, so a missing
 * function cannot leave them half filled.
 */
#include "platform/crt/library_functions.h"

#include <dlfcn.h>

#include <vector>

namespace orv::platform {

bool OpenLibraryFunctions(const char* soname, const LibraryFunction* functions, size_t count, std::string* error) {
  // RTLD_NOW reports unresolved functions here, not at their first call; RTLD_LOCAL keeps the
  // library's symbols out of later lookups.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    *error = std::string("cannot load ") + soname + ": " + dlerror();
    return false;
  }
  std::vector<void*> found(count);
  for (size_t i = 0; i < count; ++i) {
    found[i] = dlsym(handle, functions[i].name);
    if (!found[i]) {
      *error = std::string("cannot load ") + soname + ": it has no " + functions[i].name;
      dlclose(handle);
      return false;
    }
  }
  for (size_t i = 0; i < count; ++i) *functions[i].slot = found[i];
  return true;
}

}  // namespace orv::platform
