// Scroll bars (recorded, not drawn: their thickness is 0), window
// scrolling on the backing store, and the display-mode calls.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "platform/backend/backend.h"
#include "platform/backend/trace.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window_manager.h"

using orv::platform::Window;
using orv::platform::WindowManager;

namespace {

// What is remembered for one bar of one window. A bar nobody has set yet reads as range 0..100,
// page 0, position 0, shown.
struct BarState {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
  bool shown = true;
  UINT arrows = ESB_ENABLE_BOTH;
};

// Keyed by window and bar number. The map is allocated once and not destroyed at exit, so static
// destruction order cannot pull it away.
std::map<std::pair<HWND, int>, BarState>& Bars() {
  static auto* bars = new std::map<std::pair<HWND, int>, BarState>;
  return *bars;
}

// Creates the default entry on first use, even for a plain read. SB_BOTH (3) lies above SB_CTL (2)
// and gives null, so callers must split it first. Map nodes stay put, so the pointer survives
// later insertions.
BarState* Bar(HWND h, int bar) {
  if (!WindowManager::Get().Find(h) || bar < SB_HORZ || bar > SB_CTL) return nullptr;
  return &Bars()[{h, bar}];
}

void TraceBar(HWND h, int bar, const BarState& s) {
  Window* w = WindowManager::Get().Find(h);
  orv::platform::Trace("scroll", orv::platform::TraceQuote(w ? w->className : "") + " " + std::to_string(bar) + " " +
                                     std::to_string(s.info.nMin) + " " + std::to_string(s.info.nMax) + " " +
                                     std::to_string(s.info.nPage) + " " + std::to_string(s.info.nPos) +
                                     (s.shown ? "" : " hidden"));
}

// The position clamped the platform's way: into [min, max - page + 1].
void Clamp(SCROLLINFO& i) {
  // Page 0 and page 1 both leave the top at nMax. With 0..100 and page 10 the top is 91, so
  // position 95 becomes 91.
  int64_t top = int64_t(i.nMax) - std::max<int64_t>(0, int64_t(i.nPage) - 1);
  // The inner max keeps the top from falling below nMin, so an inverted range settles on nMin.
  int64_t pos = std::max<int64_t>(i.nMin, std::min<int64_t>(i.nPos, std::max<int64_t>(i.nMin, top)));
  i.nPos = static_cast<int>(pos);
}

}  // namespace

// Merges the fields named in fMask into the record and returns the position after clamping. A
// failure returns 0, which is also a valid position.
int SetScrollInfo(HWND h, int bar, const SCROLLINFO* in, BOOL) {
  BarState* s = Bar(h, bar);
  if (!s || !in) return 0;
  SCROLLINFO before = s->info;
  if (in->fMask & SIF_RANGE) {
    s->info.nMin = in->nMin;
    s->info.nMax = in->nMax;
  }
  if (in->fMask & SIF_PAGE) s->info.nPage = in->nPage;
  if (in->fMask & SIF_POS) s->info.nPos = in->nPos;
  // Ranges of a whole int32 span overflow 32 bits.
  int64_t range = int64_t(s->info.nMax) - s->info.nMin + 1;
  // A page cannot exceed the range: 0..9 with page 50 stores 10. The range > 0 test leaves the
  // page alone when nMax is below nMin.
  if (range > 0 && int64_t(s->info.nPage) > range) s->info.nPage = static_cast<UINT>(range);
  // Runs even if the caller set no position, since a new range or page can push the old one out.
  // It needs the page already limited.
  Clamp(s->info);
  // A call that changes nothing leaves no trace line. The byte compare works because SCROLLINFO is
  // all 4-byte members without padding.
  if (std::memcmp(&before, &s->info, sizeof(before)) != 0) TraceBar(h, bar, *s);
  return s->info.nPos;
}

// The caller fills in fMask first; fields it does not name keep what they held.
BOOL GetScrollInfo(HWND h, int bar, LPSCROLLINFO out) {
  BarState* s = Bar(h, bar);
  if (!s || !out) return FALSE;
  if (out->fMask & SIF_RANGE) {
    out->nMin = s->info.nMin;
    out->nMax = s->info.nMax;
  }
  if (out->fMask & SIF_PAGE) out->nPage = s->info.nPage;
  if (out->fMask & SIF_POS) out->nPos = s->info.nPos;
  if (out->fMask & SIF_TRACKPOS) out->nTrackPos = s->info.nPos;
  return TRUE;
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
  BarState* s = Bar(h, bar);
  if (!s) return 0;
  // Read before the update, because this call answers with the previous position while
  // SetScrollInfo answers with the new one.
  int old = s->info.nPos;
  SCROLLINFO i{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(h, bar, &i, redraw);
  return old;
}

int GetScrollPos(HWND h, int bar) {
  BarState* s = Bar(h, bar);
  return s ? s->info.nPos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int min, int max, BOOL redraw) {
  // Checked here because SetScrollInfo's 0 cannot tell a missing window from position 0.
  if (!Bar(h, bar)) return FALSE;
  SCROLLINFO i{sizeof(SCROLLINFO), SIF_RANGE, min, max, 0, 0, 0};
  SetScrollInfo(h, bar, &i, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, int* min, int* max) {
  BarState* s = Bar(h, bar);
  if (!s) return FALSE;
  if (min) *min = s->info.nMin;
  if (max) *max = s->info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show) {
  int bars[2] = {bar == SB_BOTH ? SB_HORZ : bar, SB_VERT};
  for (int i = 0; i < (bar == SB_BOTH ? 2 : 1); ++i) {
    BarState* s = Bar(h, bars[i]);
    if (!s) return FALSE;
    // Any nonzero show counts as true, so repeating a state with another nonzero value traces
    // nothing.
    if (s->shown != (show != FALSE)) {
      s->shown = show != FALSE;
      TraceBar(h, bars[i], *s);
    }
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND h, UINT bar, UINT arrows) {
  BarState* s = Bar(h, static_cast<int>(bar == SB_BOTH ? SB_VERT : bar));
  if (!s) return FALSE;
  s->arrows = arrows;
  return TRUE;
}

int ScrollWindowEx(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect,
                   UINT flags) {
  WindowManager& wm = WindowManager::Get();
  Window* w = wm.Find(h);
  if (!w) return 0;  // ERROR
  wm.EnsureBacking(*w);
  RECT client{0, 0, w->ClientWidth(), w->ClientHeight()};
  RECT area = scroll ? orv::platform::RectIntersect(*scroll, client) : client;
  RECT limit = clip ? orv::platform::RectIntersect(*clip, client) : client;
  // Source and destination both stay inside this rectangle: scroll, clip and client area together.
  area = orv::platform::RectIntersect(area, limit);
  RECT exposed{0, 0, 0, 0};
  orv::gdi::PixelView v;
  if (!orv::platform::RectEmpty(area) && orv::gdi::GetBitmapPixels(w->backing, &v)) {
    int bpp = v.bitsPerPixel / 8;
    // Whole rows at a time, in the order that reads each row before it is
    // overwritten (memmove handles the overlap within a row).
    int left = std::max(area.left, area.left + dx), right = std::min(area.right, area.right + dx);
    // The destination is the area overlapped with its shifted self. Rows 0..100 with dy -30 fill
    // 0..70 from 30..100; a shift of the full height or more leaves nothing to copy.
    int top = std::max(area.top, area.top + dy), bottom = std::min(area.bottom, area.bottom + dy);
    if (left < right && top < bottom) {
      size_t bytes = static_cast<size_t>(right - left) * bpp;
      for (int k = 0; k < bottom - top; ++k) {
        // Moving down goes from the last row up. Top first with dy 5 would overwrite row 5 before
        // it is read for row 10.
        int ty = dy > 0 ? bottom - 1 - k : top + k;
        std::memmove(v.bits + static_cast<size_t>(ty) * v.stride + static_cast<size_t>(left) * bpp,
                     v.bits + static_cast<size_t>(ty - dy) * v.stride + static_cast<size_t>(left - dx) * bpp, bytes);
      }
    }
    // What the move uncovered: the strips on the sides it came from.
    RECT horz{0, 0, 0, 0}, vert{0, 0, 0, 0};
    if (dx > 0) horz = RECT{area.left, area.top, std::min(area.right, area.left + dx), area.bottom};
    if (dx < 0) horz = RECT{std::max(area.left, area.right + dx), area.top, area.right, area.bottom};
    if (dy > 0) vert = RECT{area.left, area.top, area.right, std::min(area.bottom, area.top + dy)};
    if (dy < 0) vert = RECT{area.left, std::max(area.top, area.bottom + dy), area.right, area.bottom};
    // One rectangle has to hold both strips, so a diagonal scroll exposes the whole area.
    exposed = orv::platform::RectUnion(horz, vert);
    wm.MarkDesktopDirty();
  }
  if (flags & SW_SCROLLCHILDREN) {
    // Walks a copy and looks each child up again, so the loop survives a child list that changes
    // while children are moved.
    for (HWND c : std::vector<HWND>(w->children)) {
      Window* cw = wm.Find(c);
      if (!cw) continue;
      RECT r = cw->rect;
      wm.SetRect(*cw, RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, true);
    }
  }
  // The window is looked up afresh, as the earlier pointer may not outlive the child moves.
  if ((w = wm.Find(h)) && (flags & SW_INVALIDATE) && !orv::platform::RectEmpty(exposed))
    wm.Invalidate(*w, &exposed, (flags & SW_ERASE) != 0);
  if (updateRect) *updateRect = exposed;
  if (update) SetRectRgn(update, exposed.left, exposed.top, exposed.right, exposed.bottom);
  return orv::platform::RectEmpty(exposed) ? 1 /* NULLREGION */ : 2 /* SIMPLEREGION */;
}

// Children travel along only when the whole client area scrolls. Success includes a scroll that
// exposed nothing, since that returns 1.
BOOL ScrollWindow(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip) {
  return ScrollWindowEx(h, dx, dy, scroll, clip, nullptr, nullptr, SW_INVALIDATE | SW_ERASE |
                        (scroll ? 0 : SW_SCROLLCHILDREN)) != 0;
}

LONG ChangeDisplaySettings(LPDEVMODE mode, DWORD flags) {
  orv::platform::DesktopFormat f = orv::platform::Backend::Get().Format();
  if (!mode) {
    if (!(flags & CDS_TEST)) orv::platform::Trace("displaymode", "restore");
    return DISP_CHANGE_SUCCESSFUL;
  }
  // Fields not flagged in dmFields are ignored. On a 32-bit desktop, a request flagging just a
  // depth of 16 is a bad mode.
  bool fits = (!(mode->dmFields & DM_PELSWIDTH) || mode->dmPelsWidth == static_cast<DWORD>(f.width)) &&
              (!(mode->dmFields & DM_PELSHEIGHT) || mode->dmPelsHeight == static_cast<DWORD>(f.height)) &&
              (!(mode->dmFields & DM_BITSPERPEL) || mode->dmBitsPerPel == static_cast<DWORD>(f.bits));
  if (!fits) return DISP_CHANGE_BADMODE;
  if (!(flags & CDS_TEST)) orv::platform::Trace("displaymode", std::to_string(f.width) + " " + std::to_string(f.height));
  return DISP_CHANGE_SUCCESSFUL;
}

BOOL EnumDisplaySettings(LPCSTR, DWORD index, LPDEVMODE mode) {
  // Index 0 and the current mode give the same answer; index 1 fails, which ends a caller's
  // counting loop.
  if (!mode || (index != ENUM_CURRENT_SETTINGS && index != 0)) return FALSE;
  orv::platform::DesktopFormat f = orv::platform::Backend::Get().Format();
  mode->dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
  mode->dmPelsWidth = static_cast<DWORD>(f.width);
  mode->dmPelsHeight = static_cast<DWORD>(f.height);
  mode->dmBitsPerPel = static_cast<DWORD>(f.bits);
  mode->dmDisplayFrequency = 60;
  return TRUE;
}
