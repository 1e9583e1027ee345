// The SDL windows that show the desktop: one borderless window for each
// visible top-level window at its place, or, while a window covers the
// desktop (the saver's show) or the desktop is a foreign preview window, the
// whole desktop composed into one. Changed areas are composed straight into
// streaming textures in the display's 32-bit format.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/backend/backend.h"

namespace orv::platform {

// One SDL window that shows either the whole desktop (id 0) or one
// top-level window.
struct SdlOutput {
  uintptr_t id = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  RECT rect{};                // on the desktop
  int width = 0, height = 0;  // of the texture
  bool foreign = false;
  bool shown = false;

  bool MakeTexture(int w, int h);
  void Close();
};

class SdlWindows {
 public:
  ~SdlWindows();

  // The desktop's size and whether the desktop window is full screen.
  void Configure(const DesktopFormat& format, bool fullScreen);
  // The desktop drawn into a window that is not ours (the preview's host).
  bool AdoptForeign(SDL_Window* window);

  // Brings the SDL windows in line with the window system and presents
  // the dirty areas (desktop rectangles).
  void Present(Screen& screen, const std::vector<RECT>& dirty);

  // The desktop point of a point in an SDL window.
  void ToDesktop(Uint32 windowId, int wx, int wy, int* x, int* y);
  // Exposures, and moves and sizes by the user's window manager; answers
  // true when a window was asked to close, with the top-level window's id
  // (0 for the desktop's window: the active one closes).
  bool WindowEvent(const SDL_WindowEvent& e, uintptr_t* closing);

  // Nothing more is drawn (the foreign window is gone).
  void Suspend() { suspended_ = true; }

 private:
  bool CoversDesktop(const std::vector<ShownWindow>& shown) const;
  bool EnsureDesktopOutput(const std::vector<ShownWindow>& shown);
  void DropWindowOutputs();
  SdlOutput* FindOutput(uintptr_t id);
  SdlOutput* OutputOf(Uint32 windowId);
  static SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* at, void* data);
  bool OpenWindowOutput(const ShownWindow& w, SdlOutput* o);
  void SyncWindowOutputs(const std::vector<ShownWindow>& shown);
  void Paint(SdlOutput& o, const std::vector<RECT>& dirty, bool whole);

  DesktopFormat format_;
  bool fullScreen_ = false;
  bool suspended_ = false;
  SdlOutput desktop_;               // the whole desktop in one window
  std::vector<SdlOutput> windows_;  // or one window each, bottom to top
  std::vector<uintptr_t> order_;
  Screen* screen_ = nullptr;        // the window system, from the first present
};

}  // namespace orv::platform
