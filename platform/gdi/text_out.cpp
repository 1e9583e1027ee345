// Strings drawn and measured: advances with justification and character
// extra shared by drawing and measuring, the text-out calls and the
// extent and width queries.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/raster.h"
#include "platform/gdi/text.h"

using namespace orv::gdi;

namespace {

// Integer advances of each character, with justification, character extra
// and the caller's spacing; the same for measuring and drawing.
std::vector<int> Advances(DeviceContext& dc, FontInstance& fi, const char* text, int length, const INT* dx) {
  std::vector<int> adv(size_t(std::max(0, length)));
  int extra = dc.state.breakExtra, count = dc.state.breakCount;
  int seen = 0;
  for (int i = 0; i < length; ++i) {
    uint8_t ch = uint8_t(text[i]);
    if (dx) {
      adv[size_t(i)] = dx[i];
      continue;
    }
    int a = fi.GlyphOf(ch).advance + dc.state.charExtra;
    if (ch == fi.metrics.tmBreakChar && count > 0 && extra != 0) {
      a += extra / count + (seen < std::abs(extra % count) ? (extra < 0 ? -1 : 1) : 0);
      ++seen;
    }
    adv[size_t(i)] = a;
  }
  return adv;
}

void Restrict(Canvas& c, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& k : c.clip) {
    RECT i;
    if (IntersectRects(&i, k, r)) out.push_back(i);
  }
  c.clip = out;
  c.bounds = BoundsOf(out);
}

}  // namespace

namespace orv::gdi {

BOOL DrawString(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, int length, const INT* dx) {
  Canvas c;
  if (!c.Open(hdc) || length < 0 || (length > 0 && !text)) return FALSE;
  FontInstance* fi = DCFont(*c.dc);
  if (!fi) return FALSE;
  DeviceContext& dc = *c.dc;
  std::vector<int> adv = Advances(dc, *fi, text, length, dx);
  int64_t sum = 0;
  for (int a : adv) sum += a;
  int width = ClampCoord(sum);
  x = ClampCoord(x);
  y = ClampCoord(y);
  UINT align = dc.state.textAlign;
  if (align & TA_UPDATECP) {
    x = dc.state.position.x;
    y = dc.state.position.y;
  }
  int ox = x;
  switch (align & TA_CENTER) {
    case TA_CENTER: ox = x - width / 2; break;
    case TA_RIGHT: ox = x - width; break;
  }
  int baseline;
  switch (align & TA_BASELINE) {
    case TA_BASELINE: baseline = y; break;
    case TA_BOTTOM: baseline = y - fi->metrics.tmDescent; break;
    default: baseline = y + fi->metrics.tmAscent; break;
  }
  if (align & TA_UPDATECP) {
    int nx = (align & TA_CENTER) == TA_CENTER ? x : (align & TA_CENTER) == TA_RIGHT ? x - width : x + width;
    dc.state.position.x = nx;
  }
  int dox = dc.DX(ox), dbase = dc.DY(baseline);
  uint32_t bk = ColourToValue(dc, *c.bm, dc.state.bkColour);
  if (rect && (options & ETO_OPAQUE)) FillRectDevice(c, RECT{dc.DX(rect->left), dc.DY(rect->top), dc.DX(rect->right), dc.DY(rect->bottom)}, SolidPaint(bk));
  if (rect && (options & ETO_CLIPPED))
    Restrict(c, RECT{dc.DX(rect->left), dc.DY(rect->top), dc.DX(rect->right), dc.DY(rect->bottom)});
  if (dc.state.bkMode == OPAQUE)
    FillRectDevice(c, RECT{dox, dbase - fi->metrics.tmAscent, dox + width, dbase + fi->metrics.tmDescent}, SolidPaint(bk));
  Paint ink = SolidPaint(ColourToValue(dc, *c.bm, dc.state.textColour));
  int64_t pen = dox;
  for (int i = 0; i < length; pen += adv[size_t(i)], ++i) {
    if (pen < c.bounds.left - 4096 || pen > c.bounds.right + 4096) continue;
    const Glyph& g = fi->GlyphOf(uint8_t(text[i]));
    int gx = int(pen) + g.left, gy = dbase - g.top;
    for (int row = 0; row < g.rows; ++row) {
      int yy = gy + row;
      if (yy < c.bounds.top || yy >= c.bounds.bottom) continue;
      const uint8_t* bits = &g.bits[size_t(row) * g.pitch];
      int run = -1;
      for (int col = 0; col <= g.width; ++col) {
        bool on = col < g.width && (bits[col >> 3] & (0x80 >> (col & 7)));
        if (on && run < 0) run = col;
        if (!on && run >= 0) {
          FillSpan(c, yy, gx + run, gx + col, ink);
          run = -1;
        }
      }
    }
  }
  if (fi->underline)
    FillRectDevice(c, RECT{dox, dbase + fi->underlinePosition, dox + width, dbase + fi->underlinePosition + fi->underlineThickness}, ink);
  if (fi->strikeOut) {
    int sy = dbase - fi->metrics.tmAscent / 3;
    FillRectDevice(c, RECT{dox, sy, dox + width, sy + fi->underlineThickness}, ink);
  }
  return TRUE;
}

bool MeasureString(HDC hdc, const char* text, int length, SIZE* size) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !size || length < 0 || (length > 0 && !text)) return false;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return false;
  int w = 0;
  for (int a : Advances(*dc, *fi, text, length, nullptr)) w += a;
  size->cx = w;
  size->cy = fi->metrics.tmHeight;
  return true;
}

}  // namespace orv::gdi

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  return MeasureString(hdc, text, length, size) ? TRUE : FALSE;
}
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  return MeasureString(hdc, text, length, size) ? TRUE : FALSE;
}

BOOL GetTextExtentExPoint(HDC hdc, LPCSTR text, int length, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || length < 0 || (length > 0 && !text)) return FALSE;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return FALSE;
  std::vector<int> adv = Advances(*dc, *fi, text, length, nullptr);
  int total = 0, fits = 0;
  for (int i = 0; i < length; ++i) {
    total += adv[size_t(i)];
    if (dx) dx[i] = total;
    if (total <= maxExtent) fits = i + 1;
  }
  if (fit) *fit = fits;
  if (size) {
    size->cx = total;
    size->cy = fi->metrics.tmHeight;
  }
  return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !widths || first > last || last > 255) return FALSE;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return FALSE;
  for (UINT c = first; c <= last; ++c) widths[c - first] = fi->GlyphOf(uint8_t(c)).advance;
  return TRUE;
}
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidth32(hdc, first, last, widths); }

BOOL SetTextJustification(HDC hdc, int extra, int count) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  dc->state.breakExtra = count > 0 ? extra : 0;
  dc->state.breakCount = count > 0 ? count : 0;
  return TRUE;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return int(0x80000000);
  int old = dc->state.charExtra;
  dc->state.charExtra = extra;
  return old;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length) {
  return DrawString(hdc, x, y, 0, nullptr, text, length, nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
  if (length > 0x7FFFFFF) return FALSE;
  return DrawString(hdc, x, y, options, rect, text, int(length), dx);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
  return ExtTextOut(hdc, x, y, options, rect, text, length, dx);
}
BOOL ExtTextOutW(HDC, int, int, UINT, const RECT*, LPCWSTR, UINT, const INT*) { return FALSE; }
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length) {
  return length >= 0 && ExtTextOutW(hdc, x, y, 0, nullptr, text, UINT(length), nullptr);
}
BOOL GetTextExtentPoint32W(HDC, LPCWSTR, int, LPSIZE) { return FALSE; }
