// SDL and Xlib are opened when the SDL backend starts rather than when a
// program is loaded: programs that run headless, and the small tools built
// on the layer, then start without the display's fifty-odd libraries.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <string>

namespace orv::platform::sdl {

// Every SDL function the layer calls, by its name without the prefix.
#define ORV_SDL_FUNCTIONS(X) \
  X(CreateRenderer) \
  X(CreateTexture) \
  X(CreateWindow) \
  X(CreateWindowFrom) \
  X(Delay) \
  X(DestroyRenderer) \
  X(DestroyTexture) \
  X(DestroyWindow) \
  X(GetCurrentVideoDriver) \
  X(GetDesktopDisplayMode) \
  X(GetDisplayBounds) \
  X(GetError) \
  X(GetGlobalMouseState) \
  X(GetTicks64) \
  X(GetWindowFromID) \
  X(GetWindowSize) \
  X(GetWindowTitle) \
  X(Init) \
  X(LockTexture) \
  X(PollEvent) \
  X(PushEvent) \
  X(Quit) \
  X(RaiseWindow) \
  X(RegisterEvents) \
  X(RenderCopy) \
  X(RenderPresent) \
  X(SetHint) \
  X(SetWindowHitTest) \
  X(SetWindowModalFor) \
  X(SetWindowPosition) \
  X(SetWindowSize) \
  X(SetWindowTitle) \
  X(ShowCursor) \
  X(ShowWindow) \
  X(StartTextInput) \
  X(UnlockTexture) \
  X(WaitEvent) \
  X(WaitEventTimeout)

// The Xlib functions the preview's watch of its host window calls.
#define ORV_X11_FUNCTIONS(X) \
  X(CloseDisplay)            \
  X(Flush)                   \
  X(GetWindowAttributes)     \
  X(NextEvent)               \
  X(OpenDisplay)             \
  X(Pending)                 \
  X(SelectInput)             \
  X(SetErrorHandler)

#define ORV_SDL_DECLARE(name) extern decltype(&::SDL_##name) name;
ORV_SDL_FUNCTIONS(ORV_SDL_DECLARE)
#undef ORV_SDL_DECLARE

namespace x11 {
#define ORV_X11_DECLARE(name) extern decltype(&::X##name) name;
ORV_X11_FUNCTIONS(ORV_X11_DECLARE)
#undef ORV_X11_DECLARE
}  // namespace x11

// Opens both libraries once and finds every function; false with the reason.
bool Load(std::string* error);

}  // namespace orv::platform::sdl
