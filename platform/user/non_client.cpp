/*
 * Works out the frame, caption and close box of a window from its style, and uses the same
 * rectangles for the client size, hit testing and painting, so that what is drawn is also what
 * answers the mouse. A press on the caption or a sizing edge travels from DefNcButtonDown through
 * WM_SYSCOMMAND to DefNcSysCommand, which starts a track. TrackNonClientInput then turns mouse
 * moves into SetWindowPos calls until the left button comes up. The close box is remembered on the
 * press and acts on the release. The track and the pressed window are single values for the
 * process, so a new one replaces the old.
 */
#include "platform/user/non_client.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/window_manager.h"

namespace orv::platform {
namespace {

WindowManager& WM() { return WindowManager::Get(); }

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so a plain nonzero test would give a
// caption to a window that has just a border.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The width of the frame alone, without the caption.
int FrameWidth(DWORD style) {
  // The order matters because a captioned window also carries the WS_DLGFRAME and WS_BORDER bits:
  // the thick frame has to win over both.
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if (style & WS_DLGFRAME) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// Right and bottom are outside, so an all-zero rectangle contains no point. DefNcHitTest relies on
// this for windows without a caption or close box.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom; }

// A point of a window on the desktop, in the window's own coordinates.
POINT ToWindow(const Window& w, POINT desktop) {
  POINT o = WM().WindowOrigin(w);
  return POINT{desktop.x - o.x, desktop.y - o.y};
}

// A null window means no drag is under way. The start point is in desktop coordinates, and
// startRect is the window's rectangle at that moment.
struct Track {
  HWND window = nullptr;
  LRESULT hit = HTNOWHERE;  // HTCAPTION moves, a frame code sizes
  POINT start{0, 0};
  RECT startRect{};
};
Track& Tracking() {
  static Track track;
  return track;
}

// The window whose close box the button went down on.
HWND& ClosePressed() {
  static HWND pressed = nullptr;
  return pressed;
}

void BeginTrack(HWND h, LRESULT hit, POINT desktop) {
  Window* w = WM().Find(h);
  // Only a held button drags; a move asked for from the keyboard is not offered.
  if (!w || !WM().keyDown[VK_LBUTTON]) return;
  Tracking() = Track{h, hit, desktop, w->rect};
}

// dx and dy are the whole distance since the press, applied to the starting rectangle, so rounding
// or clamping on one move does not add up over the next ones.
RECT SizedRect(const Window& w, const Track& t, int dx, int dy) {
  RECT r = t.startRect;
  if (t.hit == HTCAPTION) return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  RECT insets = NonClientInsets(w.style, w.exStyle);
  // With 4-pixel frames and an 18-pixel caption minW is 4 + 4 + 36 = 44. Dragging the left edge of
  // a window spanning 100 to 300 by 250 gives min(350, 256) = 256, and the right edge stays at
  // 300.
  int minW = insets.left + insets.right + 2 * GetSystemMetrics(SM_CYCAPTION);
  int minH = insets.top + insets.bottom + 1;
  bool left = t.hit == HTLEFT || t.hit == HTTOPLEFT || t.hit == HTBOTTOMLEFT;
  bool right = t.hit == HTRIGHT || t.hit == HTTOPRIGHT || t.hit == HTBOTTOMRIGHT;
  bool top = t.hit == HTTOP || t.hit == HTTOPLEFT || t.hit == HTTOPRIGHT;
  bool bottom = t.hit == HTBOTTOM || t.hit == HTBOTTOMLEFT || t.hit == HTBOTTOMRIGHT;
  // The opposite edge stays; the window never gets smaller than its frame.
  if (left) r.left = std::min<LONG>(r.left + dx, r.right - minW);
  if (right) r.right = std::max<LONG>(r.right + dx, r.left + minW);
  if (top) r.top = std::min<LONG>(r.top + dy, r.bottom - minH);
  if (bottom) r.bottom = std::max<LONG>(r.bottom + dy, r.top + minH);
  return r;
}

void DrawCloseBox(HDC dc, const RECT& box) {
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
  // The cross, two pixels thick, inset from the box's edges.
  int inset = 4;
  int size = std::min(box.right - box.left, box.bottom - box.top) - 2 * inset;
  HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
  // Both strokes are drawn row by row. In a 14-pixel box there are 6 rows: row 0 fills x 4-5 and
  // 8-9, row 2 has both strokes at 6-7, and after that they part. A box of 8 pixels or less gets
  // no cross.
  for (int i = 0; i < size; ++i) {
    RECT a{box.left + inset + i, box.top + inset + i, box.left + inset + i + 2, box.top + inset + i + 1};
    RECT b{box.right - inset - i - 2, box.top + inset + i, box.right - inset - i, box.top + inset + i + 1};
    FillRect(dc, &a, ink);
    FillRect(dc, &b, ink);
  }
}

}  // namespace

// The result holds four widths, not a position: a 4-pixel frame with an 18-pixel caption gives {4,
// 22, 4, 4}.
RECT NonClientInsets(DWORD style, DWORD) {
  int f = FrameWidth(style);
  int caption = HasCaption(style) ? GetSystemMetrics(SM_CYCAPTION) : 0;
  return RECT{f, f + caption, f, f};
}

RECT CaptionRect(const Window& w) {
  if (!HasCaption(w.style)) return RECT{0, 0, 0, 0};
  int f = FrameWidth(w.style);
  RECT r{f, f, w.Width() - f, f + GetSystemMetrics(SM_CYCAPTION)};
  // A window no wider than its two side frames has no room for a caption and is reported as having
  // none.
  return RectEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT CloseBoxRect(const Window& w) {
  RECT cap = CaptionRect(w);
  if (RectEmpty(cap) || !(w.style & WS_SYSMENU)) return RECT{0, 0, 0, 0};
  // Two pixels of caption stay free on all sides. An 18-pixel caption ending at x 200 gives a
  // 14-pixel box from 184 to 198; a caption too narrow for box and margins gets no box.
  int size = (cap.bottom - cap.top) - 4;
  if (size <= 0 || size + 4 > cap.right - cap.left) return RECT{0, 0, 0, 0};
  return RECT{cap.right - 2 - size, cap.top + 2, cap.right - 2, cap.top + 2 + size};
}

void DefNcCalcSize(const Window& w, RECT* r) {
  if (!r) return;
  RECT in = NonClientInsets(w.style, w.exStyle);
  r->left += in.left;
  r->top += in.top;
  // Turns the window rectangle into the client one in place. A window smaller than its frame
  // collapses to an empty client instead of an inverted one: 0 to 6 with 4-pixel insets becomes 4
  // to 4.
  r->right = std::max(r->left, r->right - in.right);
  r->bottom = std::max(r->top, r->bottom - in.bottom);
}

LRESULT DefNcHitTest(const Window& w, POINT desktop) {
  POINT p = ToWindow(w, desktop);
  int width = w.Width(), height = w.Height();
  if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
  if (Inside(w.client, p)) return HTCLIENT;
  // The close box lies within the caption, so it must be tested first or HTCLOSE would never be
  // answered.
  if (Inside(CloseBoxRect(w), p)) return HTCLOSE;
  if (Inside(CaptionRect(w), p)) return HTCAPTION;
  // HTBORDER is outside the range of sizing codes, so pressing a fixed frame starts no drag.
  if (!(w.style & WS_THICKFRAME)) return HTBORDER;
  RECT in = NonClientInsets(w.style, w.exStyle);
  int frame = GetSystemMetrics(SM_CYFRAME);
  // Near a corner, an edge sizes both ways.
  int corner = frame + GetSystemMetrics(SM_CYCAPTION);
  bool left = p.x < in.left, right = p.x >= width - in.right;
  // The top band uses the bare frame width because in.top also includes the caption.
  bool top = p.y < frame, bottom = p.y >= height - in.bottom;
  if (left || right) {
    // With a 4-pixel frame and an 18-pixel caption the corner reaches 22 pixels: on the left edge
    // y 10 answers HTTOPLEFT, while y 30 of a 200-pixel window answers HTLEFT.
    if (p.y < corner) return left ? HTTOPLEFT : HTTOPRIGHT;
    if (p.y >= height - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    return left ? HTLEFT : HTRIGHT;
  }
  if (top || bottom) {
    if (p.x < corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
    if (p.x >= width - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
    return top ? HTTOP : HTBOTTOM;
  }
  return HTBORDER;
}

void DefNcPaint(HWND h) {
  Window* w = WM().Find(h);
  if (!w || !w->frame) return;
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  bool active = WM().CaptionActiveWindow() == h;
  RECT all{0, 0, w->Width(), w->Height()};
  int f = FrameWidth(w->style);
  if (f > 0) {
    int face = (w->style & WS_THICKFRAME) ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER) : COLOR_BTNFACE;
    RECT bands[4] = {{0, 0, all.right, f}, {0, all.bottom - f, all.right, all.bottom},
                     {0, 0, f, all.bottom}, {all.right - f, 0, all.right, all.bottom}};
    for (const RECT& b : bands) FillRect(dc, &b, GetSysColorBrush(face));
    // Drawn after the bands, since the outline shares their outermost pixels.
    FrameRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  RECT cap = CaptionRect(*w);
  if (!RectEmpty(cap)) {
    FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT close = CloseBoxRect(*w);
    RECT text{cap.left + 4, cap.top, RectEmpty(close) ? cap.right - 4 : close.left - 4, cap.bottom};
    HGDIOBJ old = SelectObject(dc, DialogFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawText(dc, w->title.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font is put back before the DC is released, so the shared dialog font does not stay
    // selected in it.
    SelectObject(dc, old);
    if (!RectEmpty(close)) DrawCloseBox(dc, close);
  }
  ReleaseDC(h, dc);
}

LRESULT DefNcButtonDown(HWND h, WPARAM hit, LPARAM lp) {
  POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  LRESULT code = static_cast<LRESULT>(hit);
  if (code == HTCAPTION) {
    SendMessage(h, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
  } else if (code >= HTLEFT && code <= HTBOTTOMRIGHT) {
    // The edge travels in the low four bits of the command, HTLEFT as 1 up to HTBOTTOMRIGHT as 8;
    // DefNcSysCommand reverses this. Sending the command lets the window procedure see or refuse
    // the drag.
    SendMessage(h, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(code - HTLEFT + 1), lp);
  }
  ClosePressed() = code == HTCLOSE ? h : nullptr;
  (void)at;
  return 0;
}

LRESULT DefNcButtonUp(HWND h, WPARAM hit, LPARAM lp) {
  // The close box acts only when the button comes up over it.
  bool close = ClosePressed() == h && static_cast<LRESULT>(hit) == HTCLOSE;
  // Cleared before the command goes out, because closing can destroy the window and run program
  // code.
  ClosePressed() = nullptr;
  if (close) SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, lp);
  return 0;
}

LRESULT DefNcSysCommand(HWND h, WPARAM command, LPARAM lp) {
  POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  WPARAM kind = command & 0xFFF0;
  if (kind == SC_MOVE) BeginTrack(h, HTCAPTION, at);
  if (kind == SC_SIZE) {
    int edge = static_cast<int>(command & 0x0F);
    // An edge of 0 or above 8 names no side and starts nothing. Edge 3 maps back to HTLEFT + 2,
    // which is HTTOP.
    if (edge >= 1 && edge <= HTBOTTOMRIGHT - HTLEFT + 1) BeginTrack(h, HTLEFT + edge - 1, at);
  }
  return 0;
}

BOOL DefNcSetCursor(HWND, int hit) {
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
    case HTLEFT: case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP: case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT: case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT: case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    default: break;
  }
  SetCursor(LoadCursor(nullptr, shape));
  return TRUE;
}

LRESULT HitTestAt(HWND h, POINT desktop) {
  Window* w = WM().Find(h);
  if (!w) return HTNOWHERE;
  POINT o = WM().ClientOrigin(*w);
  if (desktop.x >= o.x && desktop.y >= o.y && desktop.x < o.x + w->ClientWidth() &&
      desktop.y < o.y + w->ClientHeight())
    return HTCLIENT;
  // The casts keep the low 16 bits, so a negative desktop coordinate survives: -5 travels as
  // 0xFFFB and GET_X_LPARAM reads it back as -5.
  return SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(desktop.x), static_cast<WORD>(desktop.y)));
}

bool TrackNonClientInput(const InputEvent& e) {
  Track& t = Tracking();
  if (!t.window) return false;
  Window* w = WM().Find(t.window);
  // The window may have been destroyed during the drag; the track is dropped and the event goes on
  // to its usual handling.
  if (!w) {
    t = Track{};
    return false;
  }
  using K = InputEvent::Kind;
  POINT at{e.x, e.y};
  switch (e.kind) {
    case K::MouseMove: {
      WM().cursor = at;
      RECT r = SizedRect(*w, t, at.x - t.start.x, at.y - t.start.y);
      SetWindowPos(t.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return true;
    }
    case K::ButtonUp: {
      WM().cursor = at;
      WM().keyDown[e.button == 1 ? VK_RBUTTON : e.button == 2 ? VK_MBUTTON : VK_LBUTTON] = 0;
      // Releasing the right or middle button is taken too but leaves the drag running.
      if (e.button == 0) t = Track{};
      return true;
    }
    case K::ButtonDown:
    case K::DoubleClick:
      return true;
    default:
      return false;
  }
}

}  // namespace orv::platform
