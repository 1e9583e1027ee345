// The two backends under the window system: headless (virtual time, scripted
// input, the desktop in memory) and SDL2 (real windows, real time).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace orv::platform {

struct InputEvent {
  enum class Kind { MouseMove, ButtonDown, ButtonUp, DoubleClick, KeyDown, KeyUp, Char, Snap, Quit, Close };
  Kind kind = Kind::MouseMove;
  int x = 0, y = 0;     // desktop coordinates
  int button = 0;       // 0 left, 1 right, 2 middle
  int key = 0;          // virtual key, or the character for Char
  std::string file;     // Snap
  uintptr_t window = 0; // Close: the top-level window asked to close; 0 the active one
};

struct DesktopFormat {
  int width = 800;
  int height = 600;
  int bits = 24;
};

// A visible top-level window as the backend shows it.
struct ShownWindow {
  uintptr_t id = 0;     // the window's handle value
  uintptr_t owner = 0;  // the owner's, 0 for none
  RECT rect{};          // on the desktop
  std::string title;    // in the layer's code page
};

// Where a point of a window lies, for the window manager's moves and sizes.
enum class HitArea { Client, Caption, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// What a backend needs of the window system to show it.
class Screen {
 public:
  virtual ~Screen() = default;
  // The visible top-level windows, bottom to top.
  virtual std::vector<ShownWindow> Windows() const = 0;
  // Composes `area` (desktop coordinates) as 0x00RRGGBB pixels, `pitch`
  // pixels a row, the area's top left at `pixels[0]`: the whole desktop
  // when `id` is 0, otherwise that top-level window alone.
  virtual void Compose(uintptr_t id, const RECT& area, uint32_t* pixels, int pitch) = 0;
  // The window's own answer for a desktop point.
  virtual HitArea HitTest(uintptr_t id, POINT desktop) = 0;
  // The user's window manager moved or sized a top-level window.
  virtual void Placed(uintptr_t id, const RECT& rect) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The process's backend, made on first use from ORV_BACKEND and ORV_DESKTOP.
  static Backend& Get();
  // Called by the screen-saver library before the first window: full screen
  // (/s) or a normal window; a preview host is a native window id (X11).
  static void SetPresentation(bool fullScreen, uintptr_t previewHost);

  virtual DesktopFormat Format() const = 0;
  virtual DWORD Now() = 0;
  virtual void Sleep(DWORD ms) = 0;
  // A PeekMessage found nothing: headless moves the clock 1 ms; SDL waits
  // up to a few milliseconds for an event.
  virtual void PollTick() = 0;
  // Waits until input is ready or `deadline` (when `hasDeadline`). Answers
  // false when nothing can ever come (headless: no deadline, no script left).
  virtual bool Wait(bool hasDeadline, DWORD deadline) = 0;
  // Input that is due now, in order.
  virtual bool TakeInput(InputEvent* event) = 0;
  // Headless: scripted input still to come. SDL: always true.
  virtual bool MoreInputExpected() const = 0;
  // Shows what changed: `dirty` are desktop rectangles.
  virtual void Present(Screen& screen, const std::vector<RECT>& dirty) = 0;
  // The character a key down gives through TranslateMessage, 0 for none;
  // a backend whose characters come as typed text answers only the
  // control keys.
  virtual int KeyCharacter(int virtualKey, bool shift) const = 0;
  // Wakes a Wait from another thread (sound completions).
  virtual void Wake() = 0;

  // A PeekMessage that found nothing right after a message: a loop looks
  // once before it works or waits, so SDL does not wait here; headless moves
  // the clock as PollTick does.
  virtual void FirstPoll() {}
  // The program's reading of the clock, and a message taken without
  // waiting: headless, a long stretch of such work moves the virtual clock.
  virtual DWORD ReadClock() { return Now(); }
  virtual void Work() {}
  // Whether a run waiting on no more than this is over (headless: idle).
  struct Waiting { bool modal, timers, others; DWORD quietSince; };
  virtual bool RunIsOver(const Waiting&) { return false; }
  // How often the desktop is shown while the program works without
  // waiting (0: only when it waits), so a busy show stays visible and takes
  // input.
  virtual DWORD BusyPresentInterval() const { return 16; }
  // The preview box made when /p names no window of ours.
  virtual SIZE PreviewBoxSize() const { return SIZE{Format().width, Format().height}; }
  // Sound: headless consumes it as its clock moves (backend/audio.h); SDL
  // plays it through a device in real time.
  virtual bool PlaysSoundInVirtualTime() const { return false; }
  // Where the pointer is when the window system starts (desktop point).
  virtual POINT StartingPointer() const { return POINT{Format().width / 2, Format().height / 2}; }
};

std::unique_ptr<Backend> MakeHeadlessBackend(const DesktopFormat& format);
// Null when there is no display; `error` says why.
std::unique_ptr<Backend> MakeSdlBackend(const DesktopFormat* requested, bool fullScreen, uintptr_t previewHost,
                                        std::string* error);

// Ends the process with status 2 while the backend is being made: the
// message on stderr and no trace line, whose clock is the backend's own.
[[noreturn]] void Refuse(const std::string& message);

// Parses "WIDTHxHEIGHTxBITS" (bits 24 or 8); false when malformed.
bool ParseDesktopFormat(const std::string& text, DesktopFormat* format);

// The control characters of keys, the same on every keyboard.
int ControlKeyCharacter(int virtualKey);

}  // namespace orv::platform
