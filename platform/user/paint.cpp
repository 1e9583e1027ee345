// Painting: update regions, BeginPaint/EndPaint, window DCs, the default
// window procedure and the system colours.
#include <algorithm>
#include <cstring>

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message_queue.h"
#include "platform/user/non_client.h"
#include "platform/user/window_manager.h"

using orv::platform::SendTo;
using orv::platform::Window;
using orv::platform::WindowManager;

namespace {
WindowManager& WM() { return WindowManager::Get(); }

HDC ScreenDC() {
  // GetDC(NULL): a DC of the display's format for questions (caps, fonts);
  // drawing through it lands nowhere visible.
  static HBITMAP bits = orv::gdi::CreateDisplayBitmap(1, 1);
  // Made once and kept for the life of the process; ReleaseDC recognises this DC and does not free
  // it.
  static HDC dc = orv::gdi::CreateWindowDC(nullptr, bits, nullptr);
  return dc;
}

HBRUSH BackgroundBrush(const Window& w) {
  HBRUSH b = w.wc.hbrBackground;
  uintptr_t v = reinterpret_cast<uintptr_t>(b);
  // A class may give a system colour index plus one in place of a brush handle, the one keeping
  // index 0 apart from null. COLOR_WINDOW + 1 is 6 and yields the brush for index 5. A null brush
  // passes through and means no erasing.
  if (v > 0 && v <= COLOR_3DLIGHT + 1) return GetSysColorBrush(static_cast<int>(v) - 1);
  return b;
}
}  // namespace

DWORD GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: case COLOR_HIGHLIGHTTEXT: case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: case COLOR_BTNTEXT: case COLOR_MENUTEXT: case COLOR_WINDOWFRAME:
    case COLOR_3DDKSHADOW: case COLOR_BACKGROUND: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_INACTIVECAPTION: case COLOR_BTNSHADOW: case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_INACTIVECAPTIONTEXT: case COLOR_BTNFACE: case COLOR_MENU: case COLOR_SCROLLBAR:
    case COLOR_ACTIVEBORDER: case COLOR_INACTIVEBORDER: case COLOR_3DLIGHT: return RGB(192, 192, 192);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    default: return 0;
  }
}

// Brushes are made on first use and then shared by all callers, so a caller must not delete the
// one it gets. An index out of range gives null.
HBRUSH GetSysColorBrush(int index) {
  static HBRUSH brushes[COLOR_3DLIGHT + 1] = {};
  if (index < 0 || index > COLOR_3DLIGHT) return nullptr;
  if (!brushes[index]) brushes[index] = CreateSolidBrush(GetSysColor(index));
  return brushes[index];
}

HDC BeginPaint(HWND h, LPPAINTSTRUCT ps) {
  Window* w = WM().Find(h);
  if (!w || !ps) return nullptr;
  WM().EnsureBacking(*w);
  RECT client{0, 0, w->ClientWidth(), w->ClientHeight()};
  RECT paint = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
  bool erase = w->eraseUpdate;
  // The pending state is cleared before WM_ERASEBKGND is sent, so an invalidation made while
  // erasing or painting stays pending for the next WM_PAINT instead of being lost.
  w->hasUpdate = false;
  w->eraseUpdate = false;
  w->update = RECT{0, 0, 0, 0};
  HDC dc = orv::gdi::CreateWindowDC(h, w->backing, &paint);
  std::memset(ps, 0, sizeof(*ps));
  ps->hdc = dc;
  ps->rcPaint = orv::platform::RectIntersect(paint, client);
  ps->fErase = FALSE;
  // fErase ends up TRUE when the window procedure answered 0, which tells the program that the
  // background is still its own to fill.
  if (erase && dc) ps->fErase = SendTo(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  // The window has to be read from the DC before the DC is released. openWindowDCs is left alone,
  // as BeginPaint did not raise it.
  HWND drawn = orv::gdi::WindowFromWindowDC(ps->hdc);
  orv::gdi::ReleaseWindowDC(ps->hdc);
  // What the paint DC could reach: it was clipped to the paint area.
  WM().MarkDirty(drawn, &ps->rcPaint);
  return TRUE;
}

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
  if (!h) {
    // A null window stands for all top-level windows, and each is invalidated whole, whatever
    // rectangle was passed.
    for (HWND top : WM().TopLevels())
      if (Window* w = WM().Find(top)) WM().Invalidate(*w, nullptr, erase);
    return TRUE;
  }
  Window* w = WM().Find(h);
  if (!w) return FALSE;
  WM().Invalidate(*w, rect, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
  Window* w = WM().Find(h);
  if (!w) return FALSE;
  if (!rect) {
    w->hasUpdate = false;
    w->eraseUpdate = false;
    return TRUE;
  }
  // The update area is one rectangle: validating a part that covers it
  // whole empties it; a smaller part keeps the rest pending.
  RECT u = w->update;
  // With {10, 10, 50, 50} pending, validating {0, 0, 50, 60} empties it, while {0, 0, 40, 60}
  // leaves the full rectangle pending.
  if (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom)
    w->hasUpdate = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND h, LPRECT rect, BOOL) {
  Window* w = WM().Find(h);
  if (!w) return FALSE;
  if (rect) *rect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
  return w->hasUpdate;
}

BOOL RedrawWindow(HWND h, const RECT* rect, HRGN, UINT flags) {
  Window* w = WM().Find(h);
  if (!w) return FALSE;
  // Invalidation comes first so that RDW_UPDATENOW in the same call paints the newly added area.
  if (flags & RDW_INVALIDATE) WM().Invalidate(*w, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_UPDATENOW) UpdateWindow(h);
  return TRUE;
}

HDC GetDC(HWND h) {
  if (!h) return ScreenDC();
  Window* w = WM().Find(h);
  if (!w || !WM().EnsureBacking(*w)) return nullptr;
  // Counts the DCs handed out here and by GetWindowDC; ReleaseDC lowers it, so each successful
  // call for a window needs its release.
  WM().openWindowDCs++;
  return orv::gdi::CreateWindowDC(h, w->backing, nullptr);
}

// The whole window, its frame and caption included; a window without a
// non-client area is its client.
HDC GetWindowDC(HWND h) {
  Window* w = WM().Find(h);
  // The frame is tested again after EnsureFrame, which can leave the window without one. The
  // fallback goes through GetDC, which does its own counting, so the count rises once on either
  // path.
  if (!w || !w->frame || !WM().EnsureFrame(*w) || !w->frame) return GetDC(h);
  WM().openWindowDCs++;
  return orv::gdi::CreateWindowDC(h, w->frame, nullptr);
}

int ReleaseDC(HWND h, HDC dc) {
  if (!h && dc == ScreenDC()) return 1;
  // The window is taken from the DC, not from h, and before the release. A DC that belongs to no
  // window is refused with 0 and leaves the count unchanged.
  HWND drawn = dc ? orv::gdi::WindowFromWindowDC(dc) : nullptr;
  if (!drawn) return 0;
  orv::gdi::ReleaseWindowDC(dc);
  if (WM().openWindowDCs > 0) WM().openWindowDCs--;
  // Nothing records what was drawn through the DC, so the whole window is marked, unlike EndPaint
  // with its known paint area.
  WM().MarkDirty(drawn, nullptr);
  return 1;
}

HWND WindowFromDC(HDC dc) { return orv::gdi::WindowFromWindowDC(dc); }

// Default answers for messages a window procedure passes on. An unknown or already destroyed
// window gets 0 for any message.
LRESULT DefWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = WM().Find(h);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE:
      orv::platform::DefNcCalcSize(*w, reinterpret_cast<RECT*>(lParam));
      return 0;
    case WM_NCHITTEST:
      return orv::platform::DefNcHitTest(*w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      orv::platform::DefNcPaint(h);
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_NCLBUTTONDOWN:
      return orv::platform::DefNcButtonDown(h, wParam, lParam);
    case WM_NCLBUTTONUP:
      return orv::platform::DefNcButtonUp(h, wParam, lParam);
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Even with nothing to draw, this pair is needed: BeginPaint erases the background and
      // clears the update area, without which the window would keep asking for WM_PAINT.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = BackgroundBrush(*w);
      // The 0 travels back to BeginPaint, which then sets fErase.
      if (!b) return 0;
      RECT r;
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, b);
      return 1;
    }
    case WM_SETCURSOR:
      if (w->wc.hCursor && LOWORD(lParam) == HTCLIENT) {
        SetCursor(w->wc.hCursor);
        return TRUE;
      }
      // wParam names the window under the cursor, so a message passed up from a child does not set
      // a frame cursor for the parent. The cast to SHORT keeps negative hit codes negative.
      if (LOWORD(lParam) != HTCLIENT && LOWORD(lParam) != HTNOWHERE && reinterpret_cast<HWND>(wParam) == h)
        return orv::platform::DefNcSetCursor(h, static_cast<SHORT>(LOWORD(lParam)));
      return FALSE;
    case WM_SETTEXT:
      w->title = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      w->ncDirty = true;  // the caption shows the title
      WM().MarkDesktopDirty();
      return TRUE;
    case WM_GETTEXT:
      return orv::platform::CopyWindowText(w->title, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->title.size());
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_SYSCOMMAND:
      // The low four bits are masked off because they can carry extra data. Closing is sent on as
      // WM_CLOSE, so a program can still refuse it there before DestroyWindow runs.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendTo(h, WM_CLOSE, 0, 0);
      else orv::platform::DefNcSysCommand(h, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}
