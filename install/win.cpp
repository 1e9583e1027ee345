/*
 * Wraps one window in an object. SetCreateParams stores the style, place and show mode, which
 * Create then uses, so it has to be called first. Create keeps the object's pointer in the
 * window's user data, and WindowProc reads it back to turn each listed message into a handler
 * call. Messages without an object or a handler's consent go to DefWindowProc.
 */
#include "install/win.h"

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace {
const char kClassName[] = "KZWin App";
}

KZWin::~KZWin() {
  if (hwnd && IsWindow(hwnd)) {
    // Clearing the pointer first sends the messages of DestroyWindow to DefWindowProc instead of a
    // half-destroyed object. OnDestroy is then not called, so no quit message is posted on this
    // way out.
    SetWindowLong(hwnd, GWL_USERDATA, 0);
    DestroyWindow(hwnd);
  }
}

void KZWin::SetCreateParams(DWORD s, int left, int top, int w, int h, int show) {
  style = s;
  x = left;
  y = top;
  width = w;
  height = h;
  showCmd = show;
}

bool KZWin::Create(HINSTANCE instance, HINSTANCE previous) {
  // The class is registered only when no previous instance is given; otherwise it must exist
  // already, or CreateWindowEx fails.
  if (!previous) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    RegisterClass(&wc);
  }
  hwnd = CreateWindowEx(0, kClassName, "", style, x, y, width, height, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return false;
  // Messages sent during CreateWindowEx, such as WM_CREATE, find no pointer and get default
  // handling. Storing it before ShowWindow lets the object receive the first size and paint
  // messages.
  SetWindowLong(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ShowWindow(hwnd, showCmd);
  UpdateWindow(hwnd);
  return true;
}

bool KZWin::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming.
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  DrawText(dc, "Over ride paint please..!?", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(hwnd, &ps);
  return true;
}

bool KZWin::OnDestroy(WPARAM, LPARAM) {
  // Ends the thread's message loop with status 0 when the window is destroyed.
  PostQuitMessage(0);
  return true;
}

LRESULT CALLBACK KZWin::WindowProc(HWND h, UINT message, WPARAM wp, LPARAM lp) {
  KZWin* self = reinterpret_cast<KZWin*>(GetWindowLong(h, GWL_USERDATA));
  if (self) {
    bool done = false;
    switch (message) {
      case WM_PAINT: done = self->OnPaint(wp, lp); break;
      case WM_LBUTTONDOWN: done = self->OnLButtonDown(wp, lp); break;
      case WM_LBUTTONUP: done = self->OnLButtonUp(wp, lp); break;
      case WM_LBUTTONDBLCLK: done = self->OnLButtonDblClk(wp, lp); break;
      case WM_MOUSEMOVE: done = self->OnMouseMove(wp, lp); break;
      case WM_RBUTTONDOWN: done = self->OnRButtonDown(wp, lp); break;
      case WM_RBUTTONUP: done = self->OnRButtonUp(wp, lp); break;
      case WM_RBUTTONDBLCLK: done = self->OnRButtonDblClk(wp, lp); break;
      case WM_SIZE: done = self->OnSize(wp, lp); break;
      case WM_HSCROLL: done = self->OnHScroll(wp, lp); break;
      case WM_VSCROLL: done = self->OnVScroll(wp, lp); break;
      case WM_KEYDOWN: done = self->OnKeyDown(wp, lp); break;
      case WM_KEYUP: done = self->OnKeyUp(wp, lp); break;
      case WM_CHAR: done = self->OnChar(wp, lp); break;
      case WM_SYSCOMMAND: done = self->OnSysCommand(wp, lp); break;
      case WM_DESTROY: done = self->OnDestroy(wp, lp); break;
      default: break;
    }
    // True from a handler means the message is finished and yields 0; false passes it on, so a
    // handler can look at a message and keep the default action.
    if (done) return 0;
  }
  return DefWindowProc(h, message, wp, lp);
}
