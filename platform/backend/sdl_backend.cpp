// SDL2: every visible top-level window as a borderless SDL window of its own
// at its place, or, while one covers the desktop (the saver's show), the
// whole desktop composed into one window; a preview draws the desktop into
// a foreign X11 window. The monotonic clock.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/backend/backend.h"
#include "platform/backend/code_page.h"
#include "platform/user/user.h"

// After the layer's headers: Xlib's macros (None, Bool, Status) stay out of them.
#include <X11/Xlib.h>

namespace orv::platform {
namespace {

int VirtualKeyFromSdl(SDL_Keycode k) {
  if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
  if (k >= '0' && k <= '9') return static_cast<int>(k);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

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

// Errors of the preview's X connection (the host window vanishing) are
// answered by the checks that follow, not by ending the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// One SDL window that shows either the whole desktop (id 0) or one
// top-level window.
struct Output {
  uintptr_t id = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  RECT rect{};        // on the desktop
  int width = 0, height = 0;  // of the texture
  bool foreign = false;
  bool shown = false;

  bool MakeTexture(int w, int h) {
    if (texture) SDL_DestroyTexture(texture);
    // The display's own 32-bit format: no conversion when presenting.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    width = w;
    height = h;
    return texture != nullptr;
  }

  void Close() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window && !foreign) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
  }
};

class SdlBackend : public Backend {
 public:
  bool Open(const DesktopFormat* requested, bool fullScreen, uintptr_t previewHost, std::string* error) {
    bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      *error = "cannot open the display: DISPLAY is not set (ORV_BACKEND=headless runs without one)";
      return false;
    }
    // The window surfaces are X images: no OpenGL emulation of them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      *error = std::string("cannot open the display: ") + SDL_GetError();
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!chosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      *error = "cannot open the display (ORV_BACKEND=headless runs without one)";
      return false;
    }
    wakeEvent_ = SDL_RegisterEvents(1);
    fullScreen_ = fullScreen;
    if (previewHost) {
      if (!OpenPreview(previewHost, error)) return false;
    } else {
      SDL_DisplayMode mode;
      if (requested) {
        format_ = *requested;
      } else if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        format_.width = mode.w;
        format_.height = mode.h;
      }
    }
    SDL_StartTextInput();  // every printable character typed arrives as text
    if (fullScreen) SDL_ShowCursor(SDL_DISABLE);
    return true;
  }

  ~SdlBackend() override {
    desktop_.Close();
    for (Output& o : windows_) o.Close();
    if (x_) XCloseDisplay(x_);
    SDL_Quit();
  }

  bool IsHeadless() const override { return false; }
  DesktopFormat Format() const override { return format_; }
  DWORD Now() override { return static_cast<DWORD>(SDL_GetTicks64()); }
  void Sleep(DWORD ms) override { SDL_Delay(ms); }

  void PollTick() override { Pump(1); }

  bool Wait(bool hasDeadline, DWORD deadline) override {
    if (!pending_.empty()) return true;
    int timeout = -1;
    if (hasDeadline) {
      int32_t left = static_cast<int32_t>(deadline - Now());
      timeout = left < 0 ? 0 : left;
    }
    // The preview host's end comes on a connection of its own.
    if (x_ && (timeout < 0 || timeout > kHostCheckMs)) timeout = kHostCheckMs;
    Pump(timeout);
    return true;
  }

  bool TakeInput(InputEvent* event) override {
    Pump(0);
    if (pending_.empty()) return false;
    *event = pending_.front();
    pending_.pop_front();
    return true;
  }

  bool MoreInputExpected() const override { return true; }

  int KeyCharacter(int vk, bool) const override { return ControlKeyCharacter(vk); }

  void Present(Screen& screen, const std::vector<RECT>& dirty) override {
    screen_ = &screen;
    std::vector<ShownWindow> shown = screen.Windows();
    if (x_ || CoversDesktop(shown)) {
      DropWindowOutputs();
      if (hostGone_ || !EnsureDesktopOutput(shown)) return;
      Paint(desktop_, dirty, false);
      return;
    }
    desktop_.Close();
    SyncWindowOutputs(shown);
    for (Output& o : windows_) Paint(o, dirty, false);
  }

  void Wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

 private:
  static constexpr int kHostCheckMs = 100;

  bool OpenPreview(uintptr_t host, std::string* error) {
    x_ = XOpenDisplay(nullptr);
    if (!x_) {
      *error = "cannot open the display for the preview";
      return false;
    }
    XSetErrorHandler(IgnoreXError);
    XWindowAttributes a;
    if (!XGetWindowAttributes(x_, static_cast<Window>(host), &a)) {
      char text[96];
      std::snprintf(text, sizeof text, "no window 0x%lx on the display for the preview",
                    static_cast<unsigned long>(host));
      *error = text;
      return false;
    }
    // Told when the host goes, so that the preview ends with it.
    XSelectInput(x_, static_cast<Window>(host), StructureNotifyMask);
    XFlush(x_);
    host_ = host;
    desktop_.window = SDL_CreateWindowFrom(reinterpret_cast<void*>(host));
    desktop_.foreign = true;
    if (!desktop_.window) {
      *error = std::string("cannot draw into the preview window: ") + SDL_GetError();
      return false;
    }
    SDL_GetWindowSize(desktop_.window, &format_.width, &format_.height);
    return true;
  }

  void CheckHost() {
    if (!x_ || hostGone_) return;
    while (XPending(x_)) {
      XEvent e;
      XNextEvent(x_, &e);
      if (e.type == DestroyNotify && e.xdestroywindow.window == static_cast<Window>(host_)) hostGone_ = true;
    }
    if (hostGone_) {
      InputEvent close;
      close.kind = InputEvent::Kind::Close;
      pending_.push_back(close);
    }
  }

  bool CoversDesktop(const std::vector<ShownWindow>& shown) const {
    return std::any_of(shown.begin(), shown.end(), [&](const ShownWindow& w) {
      return w.rect.left <= 0 && w.rect.top <= 0 && w.rect.right >= format_.width && w.rect.bottom >= format_.height;
    });
  }

  bool EnsureDesktopOutput(const std::vector<ShownWindow>& shown) {
    if (desktop_.texture) return true;
    desktop_.rect = RECT{0, 0, format_.width, format_.height};
    if (!desktop_.window) {
      std::string title = "ORVPLAY";
      for (const ShownWindow& w : shown)
        if (!w.title.empty()) title = Utf8FromCodePage(w.title);
      Uint32 flags = (fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_BORDERLESS) | SDL_WINDOW_HIDDEN;
      desktop_.window = SDL_CreateWindow(title.c_str(), 0, 0, format_.width, format_.height, flags);
      if (!desktop_.window) return false;
    }
    desktop_.renderer = SDL_CreateRenderer(desktop_.window, -1, SDL_RENDERER_SOFTWARE);
    if (!desktop_.renderer || !desktop_.MakeTexture(format_.width, format_.height)) {
      desktop_.Close();
      return false;
    }
    desktop_.shown = desktop_.foreign;
    return true;
  }

  void DropWindowOutputs() {
    for (Output& o : windows_) o.Close();
    windows_.clear();
    order_.clear();
  }

  Output* FindOutput(uintptr_t id) {
    for (Output& o : windows_)
      if (o.id == id) return &o;
    return nullptr;
  }

  Output* OutputOf(Uint32 windowId) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (w && w == desktop_.window) return &desktop_;
    for (Output& o : windows_)
      if (o.window == w) return &o;
    return desktop_.window ? &desktop_ : nullptr;
  }

  static SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* at, void* data) {
    auto* self = static_cast<SdlBackend*>(data);
    for (Output& o : self->windows_)
      if (o.window == window && self->screen_)
        return SdlHit(self->screen_->HitTest(o.id, POINT{o.rect.left + at->x, o.rect.top + at->y}));
    return SDL_HITTEST_NORMAL;
  }

  bool OpenWindowOutput(const ShownWindow& w, Output* o) {
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    o->id = w.id;
    o->rect = w.rect;
    o->window = SDL_CreateWindow(Utf8FromCodePage(w.title).c_str(), w.rect.left, w.rect.top, width, height,
                                 SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!o->window) return false;
    o->renderer = SDL_CreateRenderer(o->window, -1, SDL_RENDERER_SOFTWARE);
    if (!o->renderer || !o->MakeTexture(width, height)) return false;
    SDL_SetWindowHitTest(o->window, HitTest, this);
    // Owned windows stay above their owner.
    if (Output* owner = w.owner ? FindOutput(w.owner) : nullptr) SDL_SetWindowModalFor(o->window, owner->window);
    return true;
  }

  // Windows come, go, move and change size as the window system says.
  void SyncWindowOutputs(const std::vector<ShownWindow>& shown) {
    std::vector<Output> kept;
    for (Output& o : windows_) {
      bool still = std::any_of(shown.begin(), shown.end(), [&](const ShownWindow& w) { return w.id == o.id; });
      if (still) kept.push_back(o);
      else o.Close();
    }
    windows_.swap(kept);
    std::vector<uintptr_t> order;
    for (const ShownWindow& w : shown) {
      order.push_back(w.id);
      Output* o = FindOutput(w.id);
      if (!o) {
        Output fresh;
        if (!OpenWindowOutput(w, &fresh)) {
          fresh.Close();
          continue;
        }
        windows_.push_back(fresh);
        continue;
      }
      int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
      if (width != o->width || height != o->height) {
        SDL_SetWindowSize(o->window, width, height);
        o->MakeTexture(width, height);
        o->shown = o->shown && o->texture;
      }
      if (w.rect.left != o->rect.left || w.rect.top != o->rect.top) SDL_SetWindowPosition(o->window, w.rect.left, w.rect.top);
      o->rect = w.rect;
      if (std::strcmp(SDL_GetWindowTitle(o->window), Utf8FromCodePage(w.title).c_str()) != 0)
        SDL_SetWindowTitle(o->window, Utf8FromCodePage(w.title).c_str());
    }
    if (order != order_) {
      for (uintptr_t id : order)
        if (Output* o = FindOutput(id); o && o->shown) SDL_RaiseWindow(o->window);
      order_ = order;
    }
  }

  // Composes the dirty areas into the texture (all of it for a window not
  // yet shown) and presents it.
  void Paint(Output& o, const std::vector<RECT>& dirty, bool whole) {
    if (!o.texture || !screen_) return;
    whole = whole || !o.shown;
    bool drawn = false;
    auto draw = [&](const RECT& wanted) {
      RECT a{std::max(wanted.left, o.rect.left), std::max(wanted.top, o.rect.top),
             std::min(wanted.right, o.rect.left + o.width), std::min(wanted.bottom, o.rect.top + o.height)};
      if (a.right <= a.left || a.bottom <= a.top) return;
      SDL_Rect local{a.left - o.rect.left, a.top - o.rect.top, a.right - a.left, a.bottom - a.top};
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(o.texture, &local, &pixels, &pitch) != 0) return;
      screen_->Compose(o.id, a, static_cast<uint32_t*>(pixels), pitch / 4);
      SDL_UnlockTexture(o.texture);
      drawn = true;
    };
    if (whole) draw(o.rect);
    else
      for (const RECT& d : dirty) draw(d);
    if (!drawn) return;
    SDL_RenderCopy(o.renderer, o.texture, nullptr, nullptr);
    SDL_RenderPresent(o.renderer);
    if (!o.shown) {
      SDL_ShowWindow(o.window);
      o.shown = true;
    }
  }

  // Waits up to `timeout` ms (-1 forever) for the first event, then takes
  // every event already queued.
  void Pump(int timeout) {
    SDL_Event e;
    bool got = timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
    while (got) {
      Convert(e);
      got = SDL_PollEvent(&e);
    }
    CheckHost();
  }

  void ToDesktop(Uint32 windowId, int wx, int wy, int* x, int* y) {
    Output* o = OutputOf(windowId);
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
    int ww, wh;
    SDL_GetWindowSize(o->window, &ww, &wh);
    *x = ww > 0 ? wx * format_.width / ww : wx;
    *y = wh > 0 ? wy * format_.height / wh : wy;
  }

  void WindowEvent(const SDL_WindowEvent& e) {
    Output* o = OutputOf(e.windowID);
    if (!o) return;
    switch (e.event) {
      case SDL_WINDOWEVENT_EXPOSED:
        if (o->texture && o->shown && !hostGone_) {
          SDL_RenderCopy(o->renderer, o->texture, nullptr, nullptr);
          SDL_RenderPresent(o->renderer);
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
        if (SameRect(r, o->rect)) break;
        o->rect = r;
        screen_->Placed(o->id, r);
        break;
      }
      case SDL_WINDOWEVENT_CLOSE: {
        if (o == &desktop_) break;  // SDL_QUIT follows
        InputEvent close;
        close.kind = InputEvent::Kind::Close;
        close.window = o->id;
        pending_.push_back(close);
        break;
      }
      default:
        break;
    }
  }

  void Convert(const SDL_Event& e) {
    InputEvent in;
    using K = InputEvent::Kind;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        in.kind = K::MouseMove;
        ToDesktop(e.motion.windowID, e.motion.x, e.motion.y, &in.x, &in.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        in.kind = e.type == SDL_MOUSEBUTTONUP ? K::ButtonUp : (e.button.clicks >= 2 ? K::DoubleClick : K::ButtonDown);
        in.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
        ToDesktop(e.button.windowID, e.button.x, e.button.y, &in.x, &in.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        in.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
        in.key = VirtualKeyFromSdl(e.key.keysym.sym);
        if (!in.key) return;
        break;
      case SDL_TEXTINPUT:
        for (char c : CodePageFromUtf8(e.text.text)) {
          auto byte = static_cast<unsigned char>(c);
          if (byte < 0x20 || byte == 0x7F) continue;
          InputEvent ch;
          ch.kind = K::Char;
          ch.key = byte;
          pending_.push_back(ch);
        }
        return;
      case SDL_QUIT:
        in.kind = K::Close;
        break;
      case SDL_WINDOWEVENT:
        WindowEvent(e.window);
        return;
      default:
        return;
    }
    pending_.push_back(in);
  }

  DesktopFormat format_;
  bool fullScreen_ = false;
  Output desktop_;               // the whole desktop in one window
  std::vector<Output> windows_;  // or one window each, bottom to top
  std::vector<uintptr_t> order_;
  Screen* screen_ = nullptr;     // the window system, from the first present
  Display* x_ = nullptr;         // the preview's own connection
  uintptr_t host_ = 0;
  bool hostGone_ = false;
  Uint32 wakeEvent_ = 0;
  std::deque<InputEvent> pending_;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const DesktopFormat* requested, bool fullScreen, uintptr_t previewHost,
                                        std::string* error) {
  auto b = std::make_unique<SdlBackend>();
  if (!b->Open(requested, fullScreen, previewHost, error)) return nullptr;
  return b;
}

}  // namespace orv::platform
