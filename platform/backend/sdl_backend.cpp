// SDL2: the display (its windows in sdl_windows.cpp), input, the monotonic
// clock, and the preview's watch on its host window.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/backend/backend.h"
#include "platform/backend/code_page.h"
#include "platform/backend/sdl_library.h"
#include "platform/backend/sdl_windows.h"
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

// Errors of the preview's X connection (the host window vanishing) are
// answered by the checks that follow, not by ending the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class SdlBackend : public Backend {
 public:
  bool Open(const DesktopFormat* requested, bool fullScreen, uintptr_t previewHost, std::string* error) {
    bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      *error = "cannot open the display: DISPLAY is not set (ORV_BACKEND=headless runs without one)";
      return false;
    }
    if (!sdl::Load(error)) return false;
    // The window surfaces are X images: no OpenGL emulation of them.
    sdl::SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl::SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    sdl::SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (sdl::Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      *error = std::string("cannot open the display: ") + sdl::GetError();
      return false;
    }
    const char* driver = sdl::GetCurrentVideoDriver();
    if (!chosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      *error = "cannot open the display (ORV_BACKEND=headless runs without one)";
      return false;
    }
    wakeEvent_ = sdl::RegisterEvents(1);
    if (previewHost) {
      if (!OpenPreview(previewHost, error)) return false;
    } else {
      SDL_DisplayMode mode;
      if (requested) {
        format_ = *requested;
      } else if (sdl::GetDesktopDisplayMode(0, &mode) == 0) {
        format_.width = mode.w;
        format_.height = mode.h;
      }
    }
    fullScreen_ = fullScreen && !previewHost;
    windows_->Configure(format_, fullScreen);
    sdl::StartTextInput();  // every printable character typed arrives as text
    if (fullScreen) sdl::ShowCursor(SDL_DISABLE);
    return true;
  }

  ~SdlBackend() override {
    windows_.reset();
    if (x_) sdl::x11::CloseDisplay(x_);
    if (sdl::Quit) sdl::Quit();
  }

  // The real pointer, so that a saver started with it away from the centre
  // is not ended by the first nudge.
  POINT StartingPointer() const override {
    POINT p = Backend::StartingPointer();
    int x = 0, y = 0;
    sdl::GetGlobalMouseState(&x, &y);
    SDL_Rect display;
    if (sdl::GetDisplayBounds(0, &display) != 0 || display.w <= 0 || display.h <= 0) return p;
    x -= display.x;
    y -= display.y;
    if (x < 0 || y < 0 || x >= display.w || y >= display.h) return p;
    // A full-screen desktop of another size is scaled onto the display.
    if (fullScreen_) return POINT{static_cast<LONG>(int64_t(x) * format_.width / display.w),
                                  static_cast<LONG>(int64_t(y) * format_.height / display.h)};
    if (x >= format_.width || y >= format_.height) return p;
    return POINT{x, y};
  }
  DesktopFormat Format() const override { return format_; }
  DWORD Now() override { return static_cast<DWORD>(sdl::GetTicks64()); }
  void Sleep(DWORD ms) override { sdl::Delay(ms); }

  // A poll that finds nothing waits this long for input: the player's pump
  // polls in a loop while an update is due soon, and waking every
  // millisecond to ask the X server cost more than the updates themselves.
  static constexpr int kPollTickMs = 4;
  void PollTick() override { Pump(kPollTickMs); }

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

  void Present(Screen& screen, const std::vector<RECT>& dirty) override { windows_->Present(screen, dirty); }

  void Wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    sdl::PushEvent(&e);
  }

 private:
  static constexpr int kHostCheckMs = 100;
  bool fullScreen_ = false;

  bool OpenPreview(uintptr_t host, std::string* error) {
    x_ = sdl::x11::OpenDisplay(nullptr);
    if (!x_) {
      *error = "cannot open the display for the preview";
      return false;
    }
    sdl::x11::SetErrorHandler(IgnoreXError);
    XWindowAttributes a;
    if (!sdl::x11::GetWindowAttributes(x_, static_cast<Window>(host), &a)) {
      char text[96];
      std::snprintf(text, sizeof text, "no window 0x%lx on the display for the preview",
                    static_cast<unsigned long>(host));
      *error = text;
      return false;
    }
    // Told when the host goes, so that the preview ends with it.
    sdl::x11::SelectInput(x_, static_cast<Window>(host), StructureNotifyMask);
    sdl::x11::Flush(x_);
    host_ = host;
    SDL_Window* window = sdl::CreateWindowFrom(reinterpret_cast<void*>(host));
    if (!windows_->AdoptForeign(window)) {
      *error = std::string("cannot draw into the preview window: ") + sdl::GetError();
      return false;
    }
    sdl::GetWindowSize(window, &format_.width, &format_.height);
    return true;
  }

  void CheckHost() {
    if (!x_ || hostGone_) return;
    while (sdl::x11::Pending(x_)) {
      XEvent e;
      sdl::x11::NextEvent(x_, &e);
      if (e.type == DestroyNotify && e.xdestroywindow.window == static_cast<Window>(host_)) hostGone_ = true;
    }
    if (hostGone_) {
      windows_->Suspend();
      InputEvent close;
      close.kind = InputEvent::Kind::Close;
      pending_.push_back(close);
    }
  }

  // Waits up to `timeout` ms (-1 forever) for the first event, then takes
  // every event already queued.
  void Pump(int timeout) {
    SDL_Event e;
    bool got = timeout < 0 ? sdl::WaitEvent(&e) : sdl::WaitEventTimeout(&e, timeout);
    while (got) {
      Convert(e);
      got = sdl::PollEvent(&e);
    }
    CheckHost();
  }

  void Convert(const SDL_Event& e) {
    InputEvent in;
    using K = InputEvent::Kind;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        in.kind = K::MouseMove;
        windows_->ToDesktop(e.motion.windowID, e.motion.x, e.motion.y, &in.x, &in.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        in.kind = e.type == SDL_MOUSEBUTTONUP ? K::ButtonUp : (e.button.clicks >= 2 ? K::DoubleClick : K::ButtonDown);
        in.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
        windows_->ToDesktop(e.button.windowID, e.button.x, e.button.y, &in.x, &in.y);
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
        if (uintptr_t closing = 0; windows_->WindowEvent(e.window, &closing)) {
          in.kind = K::Close;
          in.window = closing;
          break;
        }
        return;
      default:
        return;
    }
    pending_.push_back(in);
  }

  DesktopFormat format_;
  std::unique_ptr<SdlWindows> windows_ = std::make_unique<SdlWindows>();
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
