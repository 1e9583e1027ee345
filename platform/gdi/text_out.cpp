// Strings drawn and measured: advances with justification and character
// extra shared by drawing and measuring, the text-out calls and the
// extent and width queries.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/pen_stroke.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text.h"

using namespace orv::gdi;

namespace {

// Rounded to a whole number that fits 64 bits with room to add: a map can
// scale a length far past any coordinate.
int64_t RoundLength(double v) {
  if (!(v == v)) return 0;
  return int64_t(std::floor(std::clamp(v, -1e15, 1e15) + 0.5));
}

// A character of the text: its glyph and the code that justification
// looks for.
struct Char {
  const Glyph* glyph;
  uint32_t code;
  int units;  // UTF-16 units it takes (two for a surrogate pair)
};

std::vector<Char> Chars(FontInstance& fi, TextRef text) {
  std::vector<Char> out;
  out.reserve(size_t(std::max(0, text.length)));
  for (int i = 0; i < text.length; ++i) {
    if (text.bytes) {
      uint8_t ch = uint8_t(text.bytes[i]);
      out.push_back(Char{&fi.GlyphOf(ch), ch, 1});
      continue;
    }
    uint32_t code = text.wide[i];
    int units = 1;
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.length && text.wide[i + 1] >= 0xDC00 &&
        text.wide[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(text.wide[i + 1]) - 0xDC00);
      units = 2;
      ++i;
    }
    out.push_back(Char{&fi.GlyphOfCode(code), code, units});
  }
  return out;
}

// The extra of the k-th break character after SetTextJustification
// (extra, count): extra / count each, the first |extra % count| one pixel
// more (less when the extra is negative), nothing past the count.
int BreakShare(int extra, int count, int k) {
  if (count <= 0 || k < 0 || k >= count) return 0;
  int rest = extra % count;
  return extra / count + (k < std::abs(rest) ? (rest < 0 ? -1 : 1) : 0);
}

// Integer device advances of each character, with justification,
// character extra and the caller's spacing (logical units, one or, with
// ETO_PDY, two values per UTF-16 unit); the same for measuring and drawing.
// Drawing hands out the break extra (`consume`), so a later string in the
// same justified line goes on from the next break; measuring leaves it.
std::vector<int> Advances(DeviceContext& dc, FontInstance& fi, const std::vector<Char>& chars, const INT* dx,
                          bool pairs, bool consume = false) {
  std::vector<int> adv(chars.size());
  DCState& st = dc.state;
  int breaks = st.breakUsed;
  double scale = st.offsetOnly ? 1.0 : dc.ScaleX();
  int64_t logical = 0, placed = 0;
  size_t unit = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (dx) {
      // Summed in logical units and rounded once, so no error builds up.
      for (int k = 0; k < chars[i].units; ++k, ++unit) logical += dx[pairs ? 2 * unit : unit];
      int64_t at = st.offsetOnly ? logical : RoundLength(double(logical) * scale);
      adv[i] = ClampCoord(at - placed);
      placed = at;
      continue;
    }
    int a = chars[i].glyph->advance + st.charExtra;
    if (chars[i].code == fi.metrics.tmBreakChar && breaks < st.breakCount) a += BreakShare(st.breakExtra, st.breakCount, breaks++);
    adv[i] = a;
  }
  if (consume && !dx) st.breakUsed = breaks;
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

bool ValidText(TextRef t) { return t.length >= 0 && (t.length == 0 || t.bytes || t.wide); }

void DrawGlyph(Canvas& c, const Glyph& g, int penX, int penY, const Paint& ink) {
  int gx = penX + g.left, gy = penY - g.top;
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

// Text along a turned baseline from device point `ref`: the same layout
// as level text, with offsets along the baseline and across it.
void DrawTurned(Canvas& c, FontInstance& fi, const std::vector<Char>& chars, const std::vector<int>& adv, int width,
                POINT ref, UINT align, const Paint& ink, uint32_t bk) {
  DeviceContext& dc = *c.dc;
  const TEXTMETRIC& tm = fi.metrics;
  PointD along{std::cos(fi.angle), -std::sin(fi.angle)}, down{std::sin(fi.angle), std::cos(fi.angle)};
  double a = 0, b = 0;
  switch (align & TA_CENTER) {
    case TA_CENTER: a = -width / 2; break;
    case TA_RIGHT: a = -width; break;
  }
  switch (align & TA_BASELINE) {
    case TA_BASELINE: break;
    case TA_BOTTOM: b = -tm.tmDescent; break;
    default: b = tm.tmAscent; break;
  }
  PointD o{ref.x + a * along.x + b * down.x, ref.y + a * along.y + b * down.y};
  auto at = [&](double s, double t) { return PointD{o.x + s * along.x + t * down.x, o.y + s * along.y + t * down.y}; };
  auto band = [&](double t0, double t1) {
    return Figure{{at(0, t0), at(width, t0), at(width, t1), at(0, t1)}, true};
  };
  if (dc.state.bkMode == OPAQUE) FillFigures(c, {band(-tm.tmAscent, tm.tmDescent)}, WINDING, SolidPaint(bk));
  int64_t run = 0;
  for (size_t i = 0; i < chars.size(); run += adv[i], ++i) {
    PointD p = at(double(run), 0);
    if (p.x < c.bounds.left - 4096 || p.x > c.bounds.right + 4096 || p.y < c.bounds.top - 4096 ||
        p.y > c.bounds.bottom + 4096)
      continue;
    DrawGlyph(c, *chars[i].glyph, int(std::floor(p.x + 0.5)), int(std::floor(p.y + 0.5)), ink);
  }
  if (fi.underline)
    FillFigures(c, {band(fi.underlinePosition, fi.underlinePosition + fi.underlineThickness)}, WINDING, ink);
  if (fi.strikeOut) {
    double sy = -tm.tmAscent / 3;
    FillFigures(c, {band(sy, sy + fi.underlineThickness)}, WINDING, ink);
  }
}

}  // namespace

namespace orv::gdi {

BOOL DrawString(HDC hdc, int x, int y, UINT options, const RECT* rect, TextRef text, const INT* dx) {
  Canvas c;
  if (!c.Open(hdc) || !ValidText(text)) return FALSE;
  FontInstance* fi = DCFont(*c.dc);
  if (!fi) return FALSE;
  DeviceContext& dc = *c.dc;
  std::vector<Char> chars = Chars(*fi, text);
  std::vector<int> adv = Advances(dc, *fi, chars, dx, (options & ETO_PDY) != 0, true);
  int64_t sum = 0;
  for (int a : adv) sum += a;
  int width = ClampCoord(sum);
  UINT align = dc.state.textAlign;
  if (align & TA_UPDATECP) {
    x = dc.state.position.x;
    y = dc.state.position.y;
  }
  // Laid out in device pixels from the mapped reference point.
  POINT ref = dc.DP(ClampCoord(x), ClampCoord(y));
  if (fi->rotated) {
    if (align & TA_UPDATECP) {
      UINT h = align & TA_CENTER;
      double step = h == TA_CENTER ? 0 : h == TA_RIGHT ? -width : width;
      POINT next{ClampCoord(RoundLength(ref.x + step * std::cos(fi->angle))),
                 ClampCoord(RoundLength(ref.y - step * std::sin(fi->angle)))};
      if (dc.LP(&next)) dc.state.position = next;
    }
    uint32_t bk = ColourToValue(dc, *c.bm, dc.state.bkColour);
    if (rect && (options & ETO_OPAQUE))
      FillRectDevice(c, dc.DRect(rect->left, rect->top, rect->right, rect->bottom), SolidPaint(bk));
    if (rect && (options & ETO_CLIPPED)) Restrict(c, dc.DRect(rect->left, rect->top, rect->right, rect->bottom));
    DrawTurned(c, *fi, chars, adv, width, ref, align, SolidPaint(ColourToValue(dc, *c.bm, dc.state.textColour)), bk);
    return TRUE;
  }
  int ox = ref.x;
  switch (align & TA_CENTER) {
    case TA_CENTER: ox = ref.x - width / 2; break;
    case TA_RIGHT: ox = ref.x - width; break;
  }
  int dbase;
  switch (align & TA_BASELINE) {
    case TA_BASELINE: dbase = ref.y; break;
    case TA_BOTTOM: dbase = ref.y - fi->metrics.tmDescent; break;
    default: dbase = ref.y + fi->metrics.tmAscent; break;
  }
  if (align & TA_UPDATECP) {
    UINT h = align & TA_CENTER;
    POINT next{h == TA_CENTER ? ref.x : h == TA_RIGHT ? ref.x - width : ref.x + width, ref.y};
    if (dc.LP(&next)) dc.state.position.x = next.x;
  }
  int dox = ox;
  uint32_t bk = ColourToValue(dc, *c.bm, dc.state.bkColour);
  if (rect && (options & ETO_OPAQUE))
    FillRectDevice(c, dc.DRect(rect->left, rect->top, rect->right, rect->bottom), SolidPaint(bk));
  if (rect && (options & ETO_CLIPPED)) Restrict(c, dc.DRect(rect->left, rect->top, rect->right, rect->bottom));
  if (dc.state.bkMode == OPAQUE)
    FillRectDevice(c, RECT{dox, dbase - fi->metrics.tmAscent, dox + width, dbase + fi->metrics.tmDescent}, SolidPaint(bk));
  Paint ink = SolidPaint(ColourToValue(dc, *c.bm, dc.state.textColour));
  int64_t pen = dox;
  for (size_t i = 0; i < chars.size(); pen += adv[i], ++i) {
    if (pen < c.bounds.left - 4096 || pen > c.bounds.right + 4096) continue;
    DrawGlyph(c, *chars[i].glyph, int(pen), dbase, ink);
  }
  if (fi->underline)
    FillRectDevice(c, RECT{dox, dbase + fi->underlinePosition, dox + width, dbase + fi->underlinePosition + fi->underlineThickness}, ink);
  if (fi->strikeOut) {
    int sy = dbase - fi->metrics.tmAscent / 3;
    FillRectDevice(c, RECT{dox, sy, dox + width, sy + fi->underlineThickness}, ink);
  }
  return TRUE;
}

bool MeasureString(HDC hdc, TextRef text, SIZE* size) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !size || !ValidText(text)) return false;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return false;
  int64_t w = 0;
  for (int a : Advances(*dc, *fi, Chars(*fi, text), nullptr, false)) w += a;
  size->cx = ClampCoord(w);
  size->cy = fi->metrics.tmHeight;
  if (!dc->state.offsetOnly) {
    // Measured in logical units.
    double sx = dc->ScaleX(), sy = dc->ScaleY();
    if (sx > 0) size->cx = ClampCoord(RoundLength(size->cx / sx));
    if (sy > 0) size->cy = ClampCoord(RoundLength(size->cy / sy));
  }
  return true;
}

}  // namespace orv::gdi

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  return MeasureString(hdc, TextRef{text, nullptr, length}, size) ? TRUE : FALSE;
}
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  return MeasureString(hdc, TextRef{text, nullptr, length}, size) ? TRUE : FALSE;
}

BOOL GetTextExtentExPoint(HDC hdc, LPCSTR text, int length, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || length < 0 || (length > 0 && !text)) return FALSE;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return FALSE;
  std::vector<int> adv = Advances(*dc, *fi, Chars(*fi, TextRef{text, nullptr, length}), nullptr, false);
  // Extents are logical units: device pixels under a scaling map.
  double sx = dc->state.offsetOnly ? 1.0 : dc->ScaleX(), sy = dc->state.offsetOnly ? 1.0 : dc->ScaleY();
  auto logical = [](int64_t v, double s) { return s > 0 ? ClampCoord(RoundLength(v / s)) : ClampCoord(v); };
  // Every partial extent is answered; the fit count stops at the first
  // character that ends past the maximum, even when a negative spacing
  // brings later ones back inside it.
  int64_t total = 0;
  int fits = 0;
  bool fitting = true;
  for (int i = 0; i < length; ++i) {
    total += adv[size_t(i)];
    int at = logical(total, sx);
    if (dx) dx[i] = at;
    if (fitting && at <= maxExtent) fits = i + 1;
    else fitting = false;
  }
  if (fit) *fit = fits;
  if (size) {
    size->cx = logical(total, sx);
    size->cy = logical(fi->metrics.tmHeight, sy);
  }
  return TRUE;
}

namespace {

// A device width in the DC's logical units.
int LogicalWidth(DeviceContext& dc, int v) {
  double sx = dc.state.offsetOnly ? 1.0 : dc.ScaleX();
  return sx == 1.0 || sx <= 0 ? v : ClampCoord(RoundLength(v / sx));
}

}  // namespace

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !widths || first > last || last > 255) return FALSE;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return FALSE;
  for (UINT c = first; c <= last; ++c) widths[c - first] = LogicalWidth(*dc, fi->GlyphOf(uint8_t(c)).advance);
  return TRUE;
}

BOOL GetCharABCWidths(HDC hdc, UINT first, UINT last, LPABC widths) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !widths || first > last || last > 255) return FALSE;
  FontInstance* fi = DCFont(*dc);
  if (!fi || !fi->scalable) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    // The black box is the glyph as it is drawn (monochrome); a blank one
    // keeps the one-pixel box the rasteriser gives it.
    const Glyph& g = fi->GlyphOf(uint8_t(c));
    int a = g.width > 0 ? g.left : 0, b = g.width > 0 ? g.width : 0;
    int la = LogicalWidth(*dc, a), lb = LogicalWidth(*dc, b);
    widths[c - first] = ABC{la, UINT(lb), LogicalWidth(*dc, g.advance) - la - lb};
  }
  return TRUE;
}
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidth32(hdc, first, last, widths); }

BOOL SetTextJustification(HDC hdc, int extra, int count) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  dc->state.breakExtra = count > 0 ? extra : 0;
  dc->state.breakCount = count > 0 ? count : 0;
  dc->state.breakUsed = 0;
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
  return DrawString(hdc, x, y, 0, nullptr, TextRef{text, nullptr, length}, nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
  if (length > 0x7FFFFFF || (options & ETO_GLYPH_INDEX)) return FALSE;
  return DrawString(hdc, x, y, options, rect, TextRef{text, nullptr, int(length)}, dx);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
  return ExtTextOut(hdc, x, y, options, rect, text, length, dx);
}
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx) {
  // Glyph indices belong to the face that wrote them, not to the one that
  // stands in for it here: such text is refused rather than drawn wrong.
  if (length > 0x7FFFFFF || (options & ETO_GLYPH_INDEX)) return FALSE;
  return DrawString(hdc, x, y, options, rect, TextRef{nullptr, text, int(length)}, dx);
}
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length) {
  return length >= 0 && ExtTextOutW(hdc, x, y, 0, nullptr, text, UINT(length), nullptr);
}
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, LPSIZE size) {
  return MeasureString(hdc, TextRef{nullptr, text, length}, size) ? TRUE : FALSE;
}
