#include "platform/backend/sdl_library.h"

#include <dlfcn.h>

namespace orv::platform::sdl {

#define ORV_SDL_DEFINE(name) decltype(&::SDL_##name) name = nullptr;
ORV_SDL_FUNCTIONS(ORV_SDL_DEFINE)
#undef ORV_SDL_DEFINE

bool Load(std::string* error) {
  static void* library = nullptr;
  if (library) return true;
  void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    *error = std::string("cannot load SDL: ") + dlerror();
    return false;
  }
  bool complete = true;
#define ORV_SDL_FIND(name)                                                              \
  name = reinterpret_cast<decltype(&::SDL_##name)>(dlsym(handle, "SDL_" #name));       \
  if (!name && complete) {                                                              \
    complete = false;                                                                   \
    *error = "cannot load SDL: the library has no SDL_" #name;                          \
  }
  ORV_SDL_FUNCTIONS(ORV_SDL_FIND)
#undef ORV_SDL_FIND
  if (!complete) {
    dlclose(handle);
    return false;
  }
  library = handle;
  return true;
}

}  // namespace orv::platform::sdl
