/*
 * Turns the header's two name lists into function pointers that start null, and fills them by
 * symbol name from the Xlib and SDL shared libraries. Load must succeed before anything is called
 * through them.
 */
#include "platform/backend/sdl_library.h"

#include <iterator>

#include "platform/crt/library_functions.h"

namespace orv::platform::sdl {

#define ORV_SDL_DEFINE(name) decltype(&::SDL_##name) name = nullptr;
ORV_SDL_FUNCTIONS(ORV_SDL_DEFINE)
#undef ORV_SDL_DEFINE

namespace x11 {
#define ORV_X11_DEFINE(name) decltype(&::X##name) name = nullptr;
ORV_X11_FUNCTIONS(ORV_X11_DEFINE)
#undef ORV_X11_DEFINE
}  // namespace x11

bool Load(std::string* error) {
  static bool loaded = false;
  if (loaded) return true;
#define ORV_SDL_ENTRY(name) {reinterpret_cast<void**>(&name), "SDL_" #name},
  static const LibraryFunction sdlFunctions[] = {ORV_SDL_FUNCTIONS(ORV_SDL_ENTRY)};
#undef ORV_SDL_ENTRY
#define ORV_X11_ENTRY(name) {reinterpret_cast<void**>(&x11::name), "X" #name},
  static const LibraryFunction x11Functions[] = {ORV_X11_FUNCTIONS(ORV_X11_ENTRY)};
#undef ORV_X11_ENTRY
  // Xlib goes first, and its failure ends the attempt before SDL is tried. `loaded` then stays
  // false, so a later call tries again.
  loaded = OpenLibraryFunctions("libX11.so.6", x11Functions, std::size(x11Functions), error) &&
           OpenLibraryFunctions("libSDL2-2.0.so.0", sdlFunctions, std::size(sdlFunctions), error);
  return loaded;
}

}  // namespace orv::platform::sdl
