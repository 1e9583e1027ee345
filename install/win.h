// The window base of the setup: a window whose messages go to virtual
// operations.
#pragma once

#include "platform/types.h"

// Keeps one window handle together with the style, placement and show command meant for its
// creation, and declares a virtual operation for each message kind it handles. A derived window
// overrides the operations it needs; the input, size and scroll ones answer false by default.
// Copying is deleted, so two objects cannot end up holding one handle through a copy.
class KZWin {
 public:
  KZWin() = default;
  virtual ~KZWin();
  KZWin(const KZWin&) = delete;
  KZWin& operator=(const KZWin&) = delete;

  void SetCreateParams(DWORD style, int x, int y, int width, int height, int showCmd);
  bool Create(HINSTANCE instance, HINSTANCE previous);
  HWND GetHwnd() const { return hwnd; }

  virtual bool OnPaint(WPARAM wParam, LPARAM lParam);
  virtual bool OnLButtonDown(WPARAM, LPARAM) { return false; }
  virtual bool OnLButtonUp(WPARAM, LPARAM) { return false; }
  virtual bool OnLButtonDblClk(WPARAM, LPARAM) { return false; }
  virtual bool OnMouseMove(WPARAM, LPARAM) { return false; }
  virtual bool OnRButtonDown(WPARAM, LPARAM) { return false; }
  virtual bool OnRButtonUp(WPARAM, LPARAM) { return false; }
  virtual bool OnRButtonDblClk(WPARAM, LPARAM) { return false; }
  virtual bool OnSize(WPARAM, LPARAM) { return false; }
  virtual bool OnHScroll(WPARAM, LPARAM) { return false; }
  virtual bool OnVScroll(WPARAM, LPARAM) { return false; }
  virtual bool OnKeyDown(WPARAM, LPARAM) { return false; }
  virtual bool OnKeyUp(WPARAM, LPARAM) { return false; }
  virtual bool OnChar(WPARAM, LPARAM) { return false; }
  virtual bool OnSysCommand(WPARAM, LPARAM) { return false; }
  virtual bool OnDestroy(WPARAM wParam, LPARAM lParam);

  // Static because the system calls a window procedure through a plain function pointer and passes
  // no object.
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Null in a new object, so GetHwnd answers null until a window is stored here.
  HWND hwnd = nullptr;
  DWORD style = 0x10CF0000;
  int x = 0, y = 0, width = 600, height = 500;
  int showCmd = 5;  // SW_SHOW
};
