/*
 * Defines a function pointer for each cairo function in the header's list, null until the first
 * Load looks them up. The outcome is kept, failure included, so callers must see Load return true
 * before using a pointer.
 */
#include "platform/user/cairo_library.h"

#include <cstdio>
#include <iterator>

#include "platform/crt/library_functions.h"

namespace orv::platform::cairo {

#define ORV_CAIRO_DEFINE(name) decltype(&::cairo_##name) name = nullptr;
ORV_CAIRO_FUNCTIONS(ORV_CAIRO_DEFINE)
#undef ORV_CAIRO_DEFINE

bool Load() {
  static int state = 0;  // 0 not tried, 1 loaded, -1 failed
  if (state == 0) {
#define ORV_CAIRO_ENTRY(name) {reinterpret_cast<void**>(&name), "cairo_" #name},
    static const LibraryFunction functions[] = {ORV_CAIRO_FUNCTIONS(ORV_CAIRO_ENTRY)};
#undef ORV_CAIRO_ENTRY
    std::string error;
    state = OpenLibraryFunctions("libcairo.so.2", functions, std::size(functions), &error) ? 1 : -1;
    if (state < 0) std::fprintf(stderr, "%s\n", error.c_str());
  }
  return state > 0;
}

}  // namespace orv::platform::cairo
