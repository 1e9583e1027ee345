/*
 * Shows the window system's desktop through software-rendered SDL windows, choosing at each
 * Present between one window for the whole desktop and one for each shown window. Paint has the
 * Screen compose changed areas into an output's texture, then copies and presents it. Events
 * travel the other way: ToDesktop turns window points into desktop points, and WindowEvent reports
 * moves and sizes to the Screen. Configure must come before the first Present, because the
 * desktop's size decides the mode. Present keeps a pointer to the Screen for later hit tests and
 * events, so the Screen must outlive them.
 */
#include "platform/backend/sdl_windows.h"

#include <algorithm>
#include <cstring>

#include "platform/backend/code_page.h"
#include "platform/backend/sdl_library.h"

namespace orv::platform {
namespace {

SDL_HitTestResult SdlHit(HitArea a) {
  switch (a) {
    case HitArea::Caption: return SDL_HITTEST_DRAGGABLE;
    case HitArea::Left: return SDL_HITTEST_RESIZE_LEFT;
    case HitArea::Right: return SDL_HITTEST_RESIZE_RIGHT;
    case HitArea::Top: return SDL_HITTEST_RESIZE_TOP;
    case HitArea::Bottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case HitArea::TopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
    case HitArea::TopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case HitArea::BottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case HitArea::BottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    default: return SDL_HITTEST_NORMAL;
  }
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

bool SdlOutput::MakeTexture(int w, int h) {
  if (texture) sdl::DestroyTexture(texture);
  // The display's own 32-bit format: no conversion when presenting.
  texture = sdl::CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  width = w;
  height = h;
  return texture != nullptr;
}

// The texture goes first, since SDL frees a renderer's textures along with it. A foreign window is
// forgotten but not destroyed. The nulled handles make a repeated Close do nothing, which Present
// relies on when it closes the desktop's output on every pass in per-window mode.
void SdlOutput::Close() {
  if (texture) sdl::DestroyTexture(texture);
  if (renderer) sdl::DestroyRenderer(renderer);
  if (window && !foreign) sdl::DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
}

// SdlOutput has no destructor, so its handles are released by hand. SDL must still be running
// here: the backend drops this object before it calls SDL_Quit.
SdlWindows::~SdlWindows() {
  desktop_.Close();
  for (SdlOutput& o : windows_) o.Close();
}

void SdlWindows::Configure(const DesktopFormat& format, bool fullScreen) {
  format_ = format;
  fullScreen_ = fullScreen;
}

bool SdlWindows::AdoptForeign(SDL_Window* window) {
  desktop_.window = window;
  desktop_.foreign = true;
  return window != nullptr;
}

void SdlWindows::Present(Screen& screen, const std::vector<RECT>& dirty) {
  screen_ = &screen;
  std::vector<ShownWindow> shown = screen.Windows();
  // The two modes exclude each other: entering one closes the windows of the other.
  if (desktop_.foreign || CoversDesktop(shown)) {
    DropWindowOutputs();
    if (suspended_ || !EnsureDesktopOutput(shown)) return;
    Paint(desktop_, dirty, false);
    return;
  }
  desktop_.Close();
  SyncWindowOutputs(shown);
  for (SdlOutput& o : windows_) Paint(o, dirty, false);
}

// One window must cover the desktop alone; several that do so together don't count. On an 800 by
// 600 desktop, a window from (-4,-4) to (804,604) covers it, and one from (0,0) to (800,599) does
// not.
bool SdlWindows::CoversDesktop(const std::vector<ShownWindow>& shown) const {
  return std::any_of(shown.begin(), shown.end(), [&](const ShownWindow& w) {
    return w.rect.left <= 0 && w.rect.top <= 0 && w.rect.right >= format_.width && w.rect.bottom >= format_.height;
  });
}

bool SdlWindows::EnsureDesktopOutput(const std::vector<ShownWindow>& shown) {
  // The texture is made last, so having one means that the window and renderer exist too.
  if (desktop_.texture) return true;
  desktop_.rect = RECT{0, 0, format_.width, format_.height};
  if (!desktop_.window) {
    std::string title = "ORVPLAY";
    for (const ShownWindow& w : shown)
      if (!w.title.empty()) title = Utf8FromCodePage(w.title);
    Uint32 flags = (fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_BORDERLESS) | SDL_WINDOW_HIDDEN;
    desktop_.window = sdl::CreateWindow(title.c_str(), 0, 0, format_.width, format_.height, flags);
    if (!desktop_.window) return false;
  }
  desktop_.renderer = sdl::CreateRenderer(desktop_.window, -1, SDL_RENDERER_SOFTWARE);
  if (!desktop_.renderer || !desktop_.MakeTexture(format_.width, format_.height)) {
    desktop_.Close();
    return false;
  }
  // A foreign window counts as shown, so Paint never calls ShowWindow on it. Our own starts
  // hidden, which makes Paint draw all of it before showing it.
  desktop_.shown = desktop_.foreign;
  return true;
}

void SdlWindows::DropWindowOutputs() {
  for (SdlOutput& o : windows_) o.Close();
  windows_.clear();
  order_.clear();
}

// The answer points into windows_ and is good only until that vector changes.
SdlOutput* SdlWindows::FindOutput(uintptr_t id) {
  for (SdlOutput& o : windows_)
    if (o.id == id) return &o;
  return nullptr;
}

// A window that matches no output falls to the desktop's output while that has a window, otherwise
// to null.
SdlOutput* SdlWindows::OutputOf(Uint32 windowId) {
  SDL_Window* w = sdl::GetWindowFromID(windowId);
  if (w && w == desktop_.window) return &desktop_;
  for (SdlOutput& o : windows_)
    if (o.window == w) return &o;
  return desktop_.window ? &desktop_ : nullptr;
}

// SDL calls this with a point relative to the window: (10,5) in a window at (200,150) asks the
// Screen about (210,155). Caption and border answers let the window manager do the drag, whose
// result comes back through WindowEvent.
SDL_HitTestResult SdlWindows::HitTest(SDL_Window* window, const SDL_Point* at, void* data) {
  auto* self = static_cast<SdlWindows*>(data);
  for (SdlOutput& o : self->windows_)
    if (o.window == window && self->screen_)
      return SdlHit(self->screen_->HitTest(o.id, POINT{o.rect.left + at->x, o.rect.top + at->y}));
  return SDL_HITTEST_NORMAL;
}

// On failure the handles opened so far stay in `o` for the caller to close.
bool SdlWindows::OpenWindowOutput(const ShownWindow& w, SdlOutput* o) {
  int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  o->id = w.id;
  o->rect = w.rect;
  o->window = sdl::CreateWindow(Utf8FromCodePage(w.title).c_str(), w.rect.left, w.rect.top, width, height,
                               SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (!o->window) return false;
  o->renderer = sdl::CreateRenderer(o->window, -1, SDL_RENDERER_SOFTWARE);
  if (!o->renderer || !o->MakeTexture(width, height)) return false;
  // The callback gets `this` and not the output, whose address changes as windows_ grows or is
  // rebuilt.
  sdl::SetWindowHitTest(o->window, HitTest, this);
  // Owned windows stay above their owner.
  if (SdlOutput* owner = w.owner ? FindOutput(w.owner) : nullptr) sdl::SetWindowModalFor(o->window, owner->window);
  return true;
}

// Windows come, go, move and change size as the window system says.
void SdlWindows::SyncWindowOutputs(const std::vector<ShownWindow>& shown) {
  std::vector<SdlOutput> kept;
  for (SdlOutput& o : windows_) {
    bool still = std::any_of(shown.begin(), shown.end(), [&](const ShownWindow& w) { return w.id == o.id; });
    if (still) kept.push_back(o);
    else o.Close();
  }
  // The old copies left in `kept` are dropped without closing anything, as the kept handles now
  // belong to windows_.
  windows_.swap(kept);
  std::vector<uintptr_t> order;
  for (const ShownWindow& w : shown) {
    order.push_back(w.id);
    SdlOutput* o = FindOutput(w.id);
    if (!o) {
      SdlOutput fresh;
      // A window that fails to open is skipped; with no output stored, the next sync tries it
      // again.
      if (!OpenWindowOutput(w, &fresh)) {
        fresh.Close();
        continue;
      }
      windows_.push_back(fresh);
      continue;
    }
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    // Compared with the texture's size, not with `rect`, which WindowEvent has already changed
    // after a resize by the user. If that took the width from 300 to 320, `width` still says 300
    // and the texture is remade.
    if (width != o->width || height != o->height) {
      sdl::SetWindowSize(o->window, width, height);
      o->MakeTexture(width, height);
      o->shown = o->shown && o->texture;
    }
    if (w.rect.left != o->rect.left || w.rect.top != o->rect.top) sdl::SetWindowPosition(o->window, w.rect.left, w.rect.top);
    o->rect = w.rect;
    if (std::strcmp(sdl::GetWindowTitle(o->window), Utf8FromCodePage(w.title).c_str()) != 0)
      sdl::SetWindowTitle(o->window, Utf8FromCodePage(w.title).c_str());
  }
  // Raising from bottom to top leaves the last one uppermost: a change from 1,2,3 to 1,3,2 ends
  // with 2 on top. It is done only when the order changes, since raising a window also asks for
  // input focus.
  if (order != order_) {
    for (uintptr_t id : order)
      if (SdlOutput* o = FindOutput(id); o && o->shown) sdl::RaiseWindow(o->window);
    order_ = order;
  }
}

// Composes the dirty areas into the texture (all of it for a window not
// yet shown) and presents it.
void SdlWindows::Paint(SdlOutput& o, const std::vector<RECT>& dirty, bool whole) {
  if (!o.texture || !screen_) return;
  whole = whole || !o.shown;
  bool drawn = false;
  auto draw = [&](const RECT& wanted) {
    // Clips to the texture's extent. For a 200 by 150 output at (100,100), the dirty area
    // (50,50)-(150,120) becomes (100,100)-(150,120), locked as 50 by 20 pixels at (0,0).
    RECT a{std::max(wanted.left, o.rect.left), std::max(wanted.top, o.rect.top),
           std::min(wanted.right, o.rect.left + o.width), std::min(wanted.bottom, o.rect.top + o.height)};
    if (a.right <= a.left || a.bottom <= a.top) return;
    SDL_Rect local{a.left - o.rect.left, a.top - o.rect.top, a.right - a.left, a.bottom - a.top};
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl::LockTexture(o.texture, &local, &pixels, &pitch) != 0) return;
    // Locked pixels need not hold the old picture, so Compose has to fill the whole area. The
    // pitch is in bytes and Compose takes it in 4-byte pixels.
    screen_->Compose(o.id, a, static_cast<uint32_t*>(pixels), pitch / 4);
    sdl::UnlockTexture(o.texture);
    drawn = true;
  };
  if (whole) draw(o.rect);
  else
    for (const RECT& d : dirty) draw(d);
  if (!drawn) return;
  // The whole texture is copied even for a small change, because a renderer's back buffer is not
  // kept after presenting.
  sdl::RenderCopy(o.renderer, o.texture, nullptr, nullptr);
  sdl::RenderPresent(o.renderer);
  if (!o.shown) {
    sdl::ShowWindow(o.window);
    o.shown = true;
  }
}

void SdlWindows::ToDesktop(Uint32 windowId, int wx, int wy, int* x, int* y) {
  SdlOutput* o = OutputOf(windowId);
  if (!o) {
    *x = wx;
    *y = wy;
    return;
  }
  if (o != &desktop_) {
    *x = o->rect.left + wx;
    *y = o->rect.top + wy;
    return;
  }
  // The desktop's window may differ in size from the desktop: x 960 in a window 1920 wide, showing
  // a desktop 640 wide, gives 320.
  int ww, wh;
  sdl::GetWindowSize(o->window, &ww, &wh);
  *x = ww > 0 ? wx * format_.width / ww : wx;
  *y = wh > 0 ? wy * format_.height / wh : wy;
}

bool SdlWindows::WindowEvent(const SDL_WindowEvent& e, uintptr_t* closing) {
  SdlOutput* o = OutputOf(e.windowID);
  if (!o) return false;
  switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      // The texture still holds the last picture, so nothing is composed again.
      if (o->texture && o->shown && !suspended_) {
        sdl::RenderCopy(o->renderer, o->texture, nullptr, nullptr);
        sdl::RenderPresent(o->renderer);
      }
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      if (o == &desktop_ || !screen_) break;
      // The user's window manager moved or sized it (a caption drag, a
      // frame): the window system follows.
      RECT r = o->rect;
      if (e.event == SDL_WINDOWEVENT_MOVED) {
        r = RECT{e.data1, e.data2, e.data1 + (r.right - r.left), e.data2 + (r.bottom - r.top)};
      } else {
        r.right = r.left + e.data1;
        r.bottom = r.top + e.data2;
      }
      // Moves and sizes made by SyncWindowOutputs come back as events too; they match the stored
      // rectangle and stop here instead of reaching the Screen again.
      if (SameRect(r, o->rect)) break;
      o->rect = r;
      screen_->Placed(o->id, r);
      break;
    }
    case SDL_WINDOWEVENT_CLOSE:
      // The desktop's window closes the active window.
      *closing = o == &desktop_ ? 0 : o->id;
      return true;
    default:
      break;
  }
  return false;
}

}  // namespace orv::platform
