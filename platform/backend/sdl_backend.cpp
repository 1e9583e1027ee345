// SDL2: the desktop shown in one real window (full screen for the saver),
// or drawn into a foreign preview window; the monotonic clock.
#include <SDL.h>

#include <cstdio>
#include <deque>

#include "platform/backend/backend.h"
#include "platform/user/user.h"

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

class SdlBackend : public Backend {
 public:
  bool Open(const DesktopFormat* requested, bool fullScreen, uintptr_t previewHost) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
    wakeEvent_ = SDL_RegisterEvents(1);
    if (previewHost) {
      window_ = SDL_CreateWindowFrom(reinterpret_cast<void*>(previewHost));
      if (!window_) return false;
      SDL_GetWindowSize(window_, &format_.width, &format_.height);
    } else {
      SDL_DisplayMode mode;
      if (requested) {
        format_ = *requested;
      } else if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        format_.width = mode.w;
        format_.height = mode.h;
      }
      Uint32 flags = fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
      window_ = SDL_CreateWindow("ORVPLAY", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, format_.width,
                                 format_.height, flags | SDL_WINDOW_HIDDEN);
      if (!window_) return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, format_.width,
                                 format_.height);
    if (!texture_) return false;
    SDL_StopTextInput();  // characters come from TranslateMessage
    if (fullScreen) SDL_ShowCursor(SDL_DISABLE);
    start_ = SDL_GetTicks64();
    return true;
  }

  ~SdlBackend() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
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

  void Present(const uint8_t* bgr, int width, int height, int stride) override {
    if (!shown_) {
      SDL_ShowWindow(window_);
      shown_ = true;
    }
    SDL_Rect area{0, 0, width, height};
    SDL_UpdateTexture(texture_, &area, bgr, stride);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void Wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

 private:
  // Waits up to `timeout` ms (-1 forever) for the first event, then takes
  // every event already queued.
  void Pump(int timeout) {
    SDL_Event e;
    bool got = timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
    while (got) {
      Convert(e);
      got = SDL_PollEvent(&e);
    }
  }

  void ToDesktop(int wx, int wy, int* x, int* y) {
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    *x = ww > 0 ? wx * format_.width / ww : wx;
    *y = wh > 0 ? wy * format_.height / wh : wy;
  }

  void Convert(const SDL_Event& e) {
    InputEvent in;
    using K = InputEvent::Kind;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        in.kind = K::MouseMove;
        ToDesktop(e.motion.x, e.motion.y, &in.x, &in.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        in.kind = e.type == SDL_MOUSEBUTTONUP ? K::ButtonUp : (e.button.clicks >= 2 ? K::DoubleClick : K::ButtonDown);
        in.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
        ToDesktop(e.button.x, e.button.y, &in.x, &in.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        in.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
        in.key = VirtualKeyFromSdl(e.key.keysym.sym);
        if (!in.key) return;
        break;
      case SDL_TEXTINPUT:
        for (const char* c = e.text.text; *c; ++c) {
          InputEvent ch;
          ch.kind = K::Char;
          ch.key = static_cast<unsigned char>(*c);
          pending_.push_back(ch);
        }
        return;
      case SDL_QUIT:
        in.kind = K::Close;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          SDL_RenderPresent(renderer_);
        }
        return;
      default:
        return;
    }
    pending_.push_back(in);
  }

  DesktopFormat format_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 wakeEvent_ = 0;
  Uint64 start_ = 0;
  bool shown_ = false;
  std::deque<InputEvent> pending_;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const DesktopFormat* requested, bool fullScreen, uintptr_t previewHost) {
  auto b = std::make_unique<SdlBackend>();
  if (!b->Open(requested, fullScreen, previewHost)) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return nullptr;
  }
  return b;
}

}  // namespace orv::platform
