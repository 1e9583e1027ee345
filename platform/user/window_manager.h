// The state behind the window calls: classes, windows and their tree, the
// z-order of the desktop, focus, capture and activation, and compositing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/handle_table.h"
#include "platform/user/user.h"

namespace orv::platform {

struct WindowClassEntry {
  std::string name;  // as registered; looked up without regard to case
  WNDCLASS wc{};
};

struct DialogState;  // platform/user/dialog.cpp

struct Caret {
  HWND owner = nullptr;
  int width = 0, height = 0;
  int x = 0, y = 0;   // client coordinates of the owner
  int hidden = 1;     // shown when 0; a new caret starts hidden
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  WNDCLASS wc{};
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;        // child windows only
  HWND owner = nullptr;         // top-level windows with an owner
  std::vector<HWND> children;   // bottom to top
  RECT rect{};                  // in the parent's client area, or on the desktop
  RECT client{};                // the client area within the window (WM_NCCALCSIZE)
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  LONG_PTR dialogWords[3] = {0, 0, 0};  // DWL_MSGRESULT, DWL_DLGPROC, DWL_USER
  std::vector<LONG_PTR> extraWords;
  bool destroying = false;
  HBITMAP backing = nullptr;    // the client area
  HBITMAP frame = nullptr;      // the whole window, for its non-client area; null without one
  bool ncDirty = true;          // the non-client area waits for WM_NCPAINT
  int ncShownActive = -1;       // the caption colours last painted (1 active)
  bool hasUpdate = false;
  bool eraseUpdate = false;
  RECT update{};                // client coordinates
  DialogState* dialog = nullptr;

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  int ClientWidth() const { return client.right - client.left; }
  int ClientHeight() const { return client.bottom - client.top; }
  bool HasNonClient() const { return client.left > 0 || client.top > 0 || client.right < Width() || client.bottom < Height(); }
};

class WindowManager : public Screen {
 public:
  static WindowManager& Get();

  Window* Find(HWND h) const { return windows_.Get(h); }
  HWND Create(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int w, int h,
              HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
  BOOL Destroy(HWND h);

  ATOM RegisterClass(const WNDCLASS& wc);
  BOOL UnregisterClass(LPCSTR name);
  const WindowClassEntry* FindClass(LPCSTR name) const;

  // Geometry.
  bool IsVisible(const Window& w) const;  // itself and every ancestor
  POINT ClientOrigin(const Window& w) const;  // client (0,0) on the desktop
  POINT WindowOrigin(const Window& w) const;  // the window's top-left on the desktop
  // Asks the window for its client area (WM_NCCALCSIZE) and fits the stores.
  void RecalcClient(Window& w);
  void SetRect(Window& w, const RECT& r, bool sendMessages);
  void Show(Window& w, bool visible);
  void Raise(Window& w);
  HWND WindowAt(POINT desktopPoint) const;  // topmost visible, enabled or not

  // Focus, capture, activation.
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND active = nullptr;
  POINT cursor{0, 0};
  Caret caret;
  uint8_t keyDown[256] = {};
  uint8_t keyToggled[256] = {};

  // Invalidation and painting.
  bool EnsureBacking(Window& w);  // the store matches the client size
  bool EnsureFrame(Window& w);    // the non-client store matches the window
  // Sends WM_NCPAINT to every shown window whose frame or caption is stale.
  void PaintNonClientAreas();
  // The top-level window whose caption shows active: the one holding the
  // keyboard focus, else the active one.
  HWND CaptionActiveWindow() const;
  void Invalidate(Window& w, const RECT* rect, bool erase);
  Window* NextToPaint();  // a visible window with an update region

  // What changed on the desktop since the last present: the whole of it, or
  // a window's area (client coordinates; null for the whole window).
  void MarkDesktopDirty() { allDirty_ = true; }
  void MarkDirty(HWND h, const RECT* client);
  // Hands what changed to the backend.
  void PresentIfDirty();
  // Writes the whole desktop as an RGB PNG file; false on failure.
  bool Snapshot(const std::string& path);

  // The backend's view of the desktop.
  std::vector<ShownWindow> Windows() const override;
  void Compose(uintptr_t id, const RECT& area, uint32_t* pixels, int pitch) override;
  HitArea HitTest(uintptr_t id, POINT desktop) override;
  void Placed(uintptr_t id, const RECT& rect) override;

  std::vector<HWND> TopLevels() const { return topLevels_; }
  int openWindowDCs = 0;  // CS_OWNDC or unreleased DCs keep the desktop dirty

 private:
  // Where composed pixels go: `pixels` holds desktop point (left, top).
  struct Target {
    uint32_t* pixels;
    int pitch;
    int left, top;
  };

  WindowManager() = default;
  void ComposeWindow(const Window& w, int originX, int originY, const RECT& clip, const Target& target);
  void ComposeBitmap(HBITMAP bitmap, int originX, int originY, const RECT& clip, const Target& target);
  void DrawCaret(uintptr_t topLevel, const RECT& area, const Target& target);
  bool StoreCovers(const Window& w, const RECT& area) const;  // its stores fill `area` (desktop)
  bool paintingNonClient_ = false;

  HandleTable<Window, HWND> windows_;
  std::vector<WindowClassEntry> classes_;
  std::vector<HWND> topLevels_;  // bottom to top
  std::vector<RECT> dirty_;      // desktop coordinates
  bool allDirty_ = true;
};

// Sends through the window's procedure; 0 for a dead window.
LRESULT SendTo(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT RectIntersect(const RECT& a, const RECT& b);
RECT RectUnion(const RECT& a, const RECT& b);
// Whether a lies wholly within b.
inline bool RectInside(const RECT& a, const RECT& b) {
  return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

// Answers WM_GETTEXT from a window's text: as much as the buffer of `size`
// bytes holds, always ended with a NUL.
LRESULT CopyWindowText(const std::string& text, WPARAM size, LPARAM buffer);

}  // namespace orv::platform
