/*
 * Draws filled shapes, outlines, lines, single pixels and flood fills into the bitmap a DC draws
 * on. A drawing call opens a Canvas, which finds the DC, its target bitmap and the clip
 * rectangles, turns brush or pen into a Paint of ready pixel values, maps logical points to device
 * pixels and reduces the shape to horizontal runs. FillSpan is where those runs meet the clip and
 * the raster operation, so shapes need no exact clipping of their own. Wide lines and polygon
 * outlines go to StrokeFigures, and boxes and polygons drawn while a path is recorded are handed
 * on as Figures.
 */
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/gdi/path.h"
#include "platform/gdi/pen_stroke.h"

namespace orv::gdi {

// Success does not mean that something can be seen: with an empty clip list the bounds stay
// 0,0,0,0 and later fills do nothing rather than fail. The members may be used only after a true
// answer.
bool Canvas::Open(HDC hdc) {
  dc = FindDC(hdc);
  if (!dc) return false;
  bm = TargetBitmap(*dc);
  if (!bm) return false;
  clip = ClipRects(*dc, *bm);
  bounds = RECT{0, 0, 0, 0};
  for (size_t i = 0; i < clip.size(); ++i) {
    if (i == 0) {
      bounds = clip[0];
      continue;
    }
    bounds.left = std::min(bounds.left, clip[i].left);
    bounds.top = std::min(bounds.top, clip[i].top);
    bounds.right = std::max(bounds.right, clip[i].right);
    bounds.bottom = std::max(bounds.bottom, clip[i].bottom);
  }
  return true;
}

// Gives the index range of clip rectangles that may touch row y; callers must still test each
// one's rows and columns. Short lists are returned whole. Longer ones are searched, which needs
// rectangles ordered in bands from top to bottom: the range starts at the first whose bottom is
// greater than y and ends before the next whose top is.
void Canvas::RowClips(int y, size_t* first, size_t* last) const {
  if (clip.size() <= 8) {
    *first = 0;
    *last = clip.size();
    return;
  }
  auto it = std::upper_bound(clip.begin(), clip.end(), y, [](int v, const RECT& r) { return v < r.bottom; });
  size_t i = size_t(it - clip.begin()), j = i;
  while (j < clip.size() && clip[j].top <= y) ++j;
  *first = i;
  *last = j;
}

// Combines the paint value p with the pixel d already there, on all 32 bits. The inverting modes
// set bits above the pixel's depth, so the result has to be masked before use, as FillSpan does.
// An unknown mode acts as R2_COPYPEN.
uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
  switch (rop2) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKNOTPEN: return ~p & d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_COPYPEN: return p;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return 0xFFFFFFFFu;
  }
  return p;
}

namespace {

// x and y are relative to the brush origin. Masking with 7 repeats the 8 x 8 cell without a jump
// at the origin, as -1 becomes 7, where % would give -1.
bool HatchBit(int hatch, int x, int y) {
  x &= 7;
  y &= 7;
  switch (hatch) {
    case HS_HORIZONTAL: return y == 4;
    case HS_VERTICAL: return x == 4;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x == 7 - y;
    case HS_CROSS: return x == 4 || y == 4;
    case HS_DIAGCROSS: return x == y || x == 7 - y;
  }
  return false;
}

// Writes v straight into the row, with no clipping, masking or raster operation: FillSpan passes
// runs already cut to the clip and a masked value. x1 is exclusive.
void FillSolidRun(Bitmap& bm, int y, int x0, int x1, uint32_t v) {
  uint8_t* row = bm.Row(y);
  switch (bm.bpp) {
    case 8: std::memset(row + x0, int(v & 0xFF), size_t(x1 - x0)); return;
    case 24: {
      uint8_t b0 = uint8_t(v), b1 = uint8_t(v >> 8), b2 = uint8_t(v >> 16);
      uint8_t* p = row + 3 * x0;
      for (int x = x0; x < x1; ++x, p += 3) {
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
      }
      return;
    }
    case 1: {
      // Whole bytes at once between the partial ones at the ends.
      int x = x0;
      for (; x < x1 && (x & 7); ++x) bm.Set(x, y, v);
      int full = (x1 - x) / 8;
      if (full > 0) {
        std::memset(row + x / 8, (v & 1) ? 0xFF : 0x00, size_t(full));
        x += full * 8;
      }
      for (; x < x1; ++x) bm.Set(x, y, v);
      return;
    }
    default:
      for (int x = x0; x < x1; ++x) bm.Set(x, y, v);
  }
}

}  // namespace

// The paint's pixel value at a device point. When *visible comes back false the pixel must be left
// alone, whatever value is returned; gaps in a hatch do this unless the background mode is OPAQUE.
uint32_t Paint::At(const Canvas& c, int x, int y, bool* visible) const {
  *visible = true;
  switch (kind) {
    case Kind::Solid: return value;
    case Kind::Hatch: {
      int px = x - origin.x, py = y - origin.y;
      if (HatchBit(hatch, px, py)) return value;
      *visible = opaqueGaps;
      return background;
    }
    case Kind::Pattern: {
      const Brush& b = *brush;
      // Adding the width after the first % brings negative remainders into range: for width 8 and
      // one pixel left of the origin, (-1 + 8) % 8 = 7, the tile's last column.
      int px = ((x - origin.x) % b.patternWidth + b.patternWidth) % b.patternWidth;
      int py = ((y - origin.y) % b.patternHeight + b.patternHeight) % b.patternHeight;
      uint32_t v = b.pattern[size_t(py) * b.patternWidth + px];
      if (b.patternMono) return v ? background : foreground;
      return ColourToValue(*c.dc, *c.bm, RefOf(v));
    }
    case Kind::None: break;
  }
  *visible = false;
  return 0;
}

Paint SolidPaint(uint32_t value) {
  Paint p;
  p.kind = Paint::Kind::Solid;
  p.value = value;
  return p;
}

// Colours are turned into pixel values once here, so a run needs no conversion per pixel, except
// for colour patterns, which At converts pixel by pixel. A pattern paint points at the brush, so
// the brush must outlive it. useRop2 false gives plain copying, whatever the DC's mode.
Paint BrushPaint(Canvas& c, const Brush& brush, bool useRop2) {
  Paint p;
  p.rop2 = useRop2 ? c.dc->state.rop2 : R2_COPYPEN;
  p.origin = c.dc->state.brushOrigin;
  switch (brush.style) {
    case BS_SOLID:
      p.kind = Paint::Kind::Solid;
      p.value = ColourToValue(*c.dc, *c.bm, brush.colour);
      break;
    case BS_HATCHED:
      p.kind = Paint::Kind::Hatch;
      p.hatch = brush.hatch;
      p.value = ColourToValue(*c.dc, *c.bm, brush.colour);
      p.background = ColourToValue(*c.dc, *c.bm, c.dc->state.bkColour);
      p.opaqueGaps = c.dc->state.bkMode == OPAQUE;
      break;
    case BS_PATTERN:
      if (brush.patternWidth <= 0 || brush.patternHeight <= 0) break;
      p.kind = Paint::Kind::Pattern;
      p.brush = &brush;
      p.foreground = MonoColourToValue(*c.dc, *c.bm, c.dc->state.textColour);
      p.background = MonoColourToValue(*c.dc, *c.bm, c.dc->state.bkColour);
      break;
    default: break;
  }
  return p;
}

Paint PenPaint(Canvas& c, const Pen& pen) {
  Paint p;
  p.rop2 = c.dc->state.rop2;
  if (pen.style == PS_NULL) return p;
  p.kind = Paint::Kind::Solid;
  p.value = ColourToValue(*c.dc, *c.bm, pen.colour);
  p.background = ColourToValue(*c.dc, *c.bm, c.dc->state.bkColour);
  return p;
}

// Paints x0 up to but not including x1 on row y, cut to each clip rectangle in turn. The
// rectangles must not overlap: with R2_XORPEN a pixel painted twice would be back to its old
// value.
void FillSpan(Canvas& c, int y, int x0, int x1, const Paint& paint) {
  if (paint.kind == Paint::Kind::None || x1 <= x0) return;
  if (y < c.bounds.top || y >= c.bounds.bottom) return;
  Bitmap& bm = *c.bm;
  uint32_t mask = bm.ValueMask();
  size_t first, last;
  c.RowClips(y, &first, &last);
  for (size_t k = first; k < last; ++k) {
    const RECT& r = c.clip[k];
    if (y < r.top || y >= r.bottom) continue;
    int a = std::max<int>(x0, r.left), b = std::min<int>(x1, r.right);
    if (a >= b) continue;
    if (paint.kind == Paint::Kind::Solid && paint.rop2 == R2_COPYPEN) {
      FillSolidRun(bm, y, a, b, paint.value & mask);
      continue;
    }
    for (int x = a; x < b; ++x) {
      bool visible;
      uint32_t v = paint.At(c, x, y, &visible);
      if (!visible) continue;
      bm.Set(x, y, ApplyRop2(paint.rop2, v, bm.Get(x, y)) & mask);
    }
  }
}

void FillRectDevice(Canvas& c, RECT r, const Paint& paint) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  int y0 = std::max<int>(r.top, c.bounds.top), y1 = std::min<int>(r.bottom, c.bounds.bottom);
  for (int y = y0; y < y1; ++y) FillSpan(c, y, r.left, r.right, paint);
}

// The pixels [x0, x1) a rounded box covers on row y, false when there are none. ew and eh are the
// full width and height of the corner ellipse, cut down to the box: with both equal to the box's
// sides the shape is an ellipse, with either 0 a plain rectangle. Only the left edge is computed;
// the right one mirrors it.
bool RoundedSpan(int l, int t, int r, int b, int ew, int eh, int y, int* x0, int* x1) {
  if (y < t || y >= b || r <= l) return false;
  ew = std::clamp(ew, 0, r - l);
  eh = std::clamp(eh, 0, b - t);
  int left = l;
  if (ew > 0 && eh > 0) {
    // The corner ellipse that row y falls in, if any.
    bool corner = false;
    int et = 0;
    if (y < t + eh / 2) {
      corner = true;
      et = t;
    } else if (y >= b - (eh - eh / 2)) {
      corner = true;
      et = b - eh;
    }
    if (corner) {
      double a = ew / 2.0, bb = eh / 2.0, cx = l + a, cy = et + bb;
      // Measured at pixel centres. For a 10 x 10 ellipse at 0,0 on row 0, dy = (0.5 - 5) / 5 =
      // -0.9, hw = 5 * sqrt(0.19) = 2.18 and left = ceil(2.32) = 3, so pixels 3 to 6 are covered.
      double dy = (y + 0.5 - cy) / bb;
      if (std::fabs(dy) >= 1.0) return false;
      double hw = a * std::sqrt(1.0 - dy * dy);
      left = int(std::ceil(cx - hw - 0.5));
      if (left > l + ew / 2) return false;
    }
  }
  *x0 = left;
  *x1 = r - (left - l);
  return *x1 > *x0;
}

// Scan conversion of closed polygons: pts holds them one after another and counts gives the number
// of points of each. On each row the crossings with the edges are sorted and paired into runs [xa,
// xb). The counts must not add up to more than pts holds. Rows before yMin or from yMax on are
// skipped; clipping in x is left to the caller.
void PolygonSpansD(const std::vector<PointD>& pts, const std::vector<int>& counts, int fillMode, int yMin,
                   int yMax, std::vector<std::pair<int, std::pair<int, int>>>* spans) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  size_t start = 0;
  double top = 1e300, bottom = -1e300;
  for (int n : counts) {
    for (int i = 0; i < n; ++i) {
      PointD a = pts[start + i];
      PointD b = pts[start + (i + 1) % n];
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
      top = std::min(top, a.y);
      bottom = std::max(bottom, a.y);
      if (a.y == b.y) continue;
      if (a.y < b.y) edges.push_back({a.x, a.y, b.x, b.y, 1});
      else edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
    start += size_t(n);
  }
  if (edges.empty()) return;
  top = std::clamp(top, -1e9, 1e9);
  bottom = std::clamp(bottom, -1e9, 1e9);
  int y0 = std::max<int>(yMin, int(std::floor(top))), y1 = std::min<int>(yMax, int(std::ceil(bottom)) + 1);
  if (y0 >= y1) return;
  // Edges by first row; those under the row walked are kept active.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  size_t next = 0;
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  for (int y = y0; y < y1; ++y) {
    double py = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= py) active.push_back(&edges[next++]);
    // Rows only go down, so an edge once passed never comes back. The pointers stay valid because
    // the edge list no longer changes.
    active.erase(std::remove_if(active.begin(), active.end(), [py](const Edge* e) { return py >= e->y1; }),
                 active.end());
    xs.clear();
    // An edge counts from its upper end up to but not including its lower one, so a corner where
    // one edge ends and the next begins gives one crossing, not two.
    for (const Edge* e : active)
      if (py >= e->y0 && py < e->y1) xs.emplace_back(e->x0 + (py - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir);
    std::sort(xs.begin(), xs.end());
    int winding = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += xs[i].second;
      // WINDING fills wherever the directions do not cancel out; otherwise alternate gaps are
      // filled. Crossings at 1, 3, 5 and 8 going down, down, up, up fill 1 to 8 under WINDING, but
      // 1 to 3 and 5 to 8 under ALTERNATE.
      bool inside = fillMode == WINDING ? winding != 0 : (i % 2) == 0;
      if (!inside) continue;
      double a = std::clamp(xs[i].first, -1e9, 1e9), b = std::clamp(xs[i + 1].first, -1e9, 1e9);
      // A pixel belongs to the run when its centre does: 2.0 to 5.0 gives pixels 2, 3 and 4.
      // Neighbouring runs round their shared crossing alike, so they neither overlap nor leave a
      // gap.
      int xa = int(std::ceil(a - 0.5)), xb = int(std::ceil(b - 0.5));
      if (xb > xa) spans->push_back({y, {xa, xb}});
    }
  }
}

void PolygonSpans(const std::vector<POINT>& pts, const std::vector<int>& counts, int fillMode, int yMin, int yMax,
                  std::vector<std::pair<int, std::pair<int, int>>>* spans) {
  std::vector<PointD> d;
  d.reserve(pts.size());
  for (const POINT& p : pts) d.push_back(PointD{double(p.x), double(p.y)});
  PolygonSpansD(d, counts, fillMode, yMin, yMax, spans);
}

namespace {

// Lengths in steps along the line, on and off in turn, starting with on; *length is the number of
// entries. Null means the line has no gaps.
const int* DashPattern(int style, int* length) {
  static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                   dashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: *length = 2; return dash;
    case PS_DOT: *length = 2; return dot;
    case PS_DASHDOT: *length = 4; return dashDot;
    case PS_DASHDOTDOT: *length = 6; return dashDotDot;
  }
  *length = 0;
  return nullptr;
}

bool DashOn(int style, int64_t step) {
  int n;
  const int* p = DashPattern(style, &n);
  if (!p) return true;
  int total = 0;
  for (int i = 0; i < n; ++i) total += p[i];
  int pos = int(((step % total) + total) % total);
  for (int i = 0; i < n; ++i) {
    if (pos < p[i]) return (i % 2) == 0;
    pos -= p[i];
  }
  return true;
}

// Rounds down where C++ division cuts towards zero: -7 by 2 gives -4, not -3. DrawLine needs this
// to round alike on both sides of its start.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

// Walks the longer axis one pixel per step and leaves out the end point, so joined segments do not
// draw their common point twice and a line of no length draws nothing. phase, when given, carries
// the dash position from one segment to the next; null starts the pattern afresh.
void DrawLine(Canvas& c, const Pen& pen, const Paint& paint, int x0, int y0, int x1, int y1, int* phase) {
  if (paint.kind == Paint::Kind::None) return;
  int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return;
  int w = std::max(1, pen.width);
  int half = w / 2;
  bool styled = pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT;
  Paint gap = paint;
  gap.value = paint.background;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // Only the steps whose pixels can be visible are walked, so a line with
  // huge coordinates costs no more than the bitmap it crosses.
  int64_t lo = 0, hi = steps;
  RECT vb = c.bounds;
  // Turns the visible range of the longer axis into step numbers; the other axis is left to
  // FillSpan. Going left from 500 with 0 to 100 visible and w = 1, minV is -1 and maxV 101, so
  // steps 399 to 501 are walked if the line is that long.
  auto limit = [&](int64_t start, int64_t delta, int64_t minV, int64_t maxV) {
    if (delta > 0) {
      lo = std::max(lo, minV - start);
      hi = std::min(hi, maxV - start + 1);
    } else {
      lo = std::max(lo, start - maxV);
      hi = std::min(hi, start - minV + 1);
    }
  };
  if (xMajor) limit(x0, dx, int64_t(vb.left) - w, int64_t(vb.right) + w);
  else limit(y0, dy, int64_t(vb.top) - w, int64_t(vb.bottom) + w);
  for (int64_t i = std::max<int64_t>(lo, 0); i < hi && i < steps; ++i) {
    int64_t x, y;
    if (xMajor) {
      x = x0 + (dx > 0 ? i : -i);
      // The other axis is i * dy / steps rounded to the nearest pixel, in integers. From 0,0 to
      // 4,2 this gives y = 0, 1, 1, 2, so the pixels are (0,0), (1,1), (2,1) and (3,2).
      y = y0 + FloorDiv(2 * i * dy + steps, 2 * steps);
    } else {
      y = y0 + (dy > 0 ? i : -i);
      x = x0 + FloorDiv(2 * i * dx + steps, 2 * steps);
    }
    // i counts from the line's true start even when the first steps are skipped, so clipping does
    // not shift the dashes.
    bool on = !styled || DashOn(pen.style, (phase ? *phase : 0) + i);
    if (!on && c.dc->state.bkMode != OPAQUE) continue;
    const Paint& use = on ? paint : gap;
    if (y < INT32_MIN / 2 || y > INT32_MAX / 2 || x < INT32_MIN / 2 || x > INT32_MAX / 2) continue;
    if (w == 1) {
      FillSpan(c, int(y), int(x), int(x) + 1, use);
    } else {
      for (int k = 0; k < w; ++k) FillSpan(c, int(y) - half + k, int(x) - half, int(x) - half + w, use);
    }
  }
  if (phase) *phase = int((int64_t(*phase) + steps) % 24);  // every dash pattern repeats within 24
}

}  // namespace orv::gdi

using namespace orv::gdi;

namespace {

// Logical rectangle to device, normalised.
RECT ToDevice(const DeviceContext& dc, int l, int t, int r, int b) { return dc.DRect(l, t, r, b); }

Brush* BrushArg(HBRUSH brush) { return GetBrush(brush); }

// Fills the rounded box with the brush and outlines it with the pen.
// A wide pen is centred on the box's edge unless it keeps inside the frame.
BOOL DrawBox(HDC hdc, int l, int t, int r, int b, int ew, int eh, bool ellipse) {
  DeviceContext* d = FindDC(hdc);
  if (!d) return FALSE;
  // The row method below handles only boxes that stay upright on the device, so recorded paths and
  // other maps take the figure route.
  if (Recording(*d) || !d->state.axisAligned) return DrawShape(hdc, {BoxFigure(*d, l, t, r, b, ew, eh, ellipse)}, true);
  Canvas c;
  if (!c.Open(hdc)) return FALSE;
  RECT box = ToDevice(*c.dc, l, t, r, b);
  const Pen& pen = CurrentPen(*c.dc);
  Paint penPaint = PenPaint(c, pen);
  Paint brushPaint = BrushPaint(c, CurrentBrush(*c.dc), true);
  bool nullPen = pen.style == PS_NULL;
  if (nullPen) {
    box.right -= 1;
    box.bottom -= 1;
  }
  if (RectEmpty(box)) return TRUE;
  if (!c.dc->state.offsetOnly) {
    ew = int(std::min(std::floor(ew * c.dc->ScaleX() + 0.5), 1e9));
    eh = int(std::min(std::floor(eh * c.dc->ScaleY() + 0.5), 1e9));
  }
  int w = nullPen ? 0 : PenWidth(*c.dc, pen);
  if (w > 1 && pen.style != PS_INSIDEFRAME) {
    // For w = 5 a box from 10 to 20 grows to 8 to 22: the left band covers 8 to 12, centred on 10,
    // and the right one 17 to 21, centred on 19, the box's last pixel. The corner ellipses grow by
    // the same amount.
    int grow = w / 2, growEnd = (w - 1) / 2;
    box = RECT{ClampCoord(int64_t(box.left) - grow), ClampCoord(int64_t(box.top) - grow),
               ClampCoord(int64_t(box.right) + growEnd), ClampCoord(int64_t(box.bottom) + growEnd)};
    if (ew > 0 && eh > 0) {
      ew += grow + growEnd;
      eh += grow + growEnd;
    }
  }
  if (ellipse) {
    ew = box.right - box.left;
    eh = box.bottom - box.top;
  }
  // In a small box the opposite bands would cross, so the width is capped at half the smaller
  // side, rounded up; at the cap no inner box remains and the brush paints nothing.
  w = std::min<int>(w, (std::min(box.right - box.left, box.bottom - box.top) + 1) / 2);
  RECT inner{box.left + w, box.top + w, box.right - w, box.bottom - w};
  int iew = std::max(0, ew - 2 * w), ieh = std::max(0, eh - 2 * w);
  bool styled = pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT;
  int y0 = std::max<int>(box.top, c.bounds.top), y1 = std::min<int>(box.bottom, c.bounds.bottom);
  for (int y = y0; y < y1; ++y) {
    int ox0, ox1;
    if (!RoundedSpan(box.left, box.top, box.right, box.bottom, ew, eh, y, &ox0, &ox1)) continue;
    int ix0 = 0, ix1 = 0;
    bool hasInner = !RectEmpty(inner) &&
                    RoundedSpan(inner.left, inner.top, inner.right, inner.bottom, iew, ieh, y, &ix0, &ix1);
    if (w == 0) {
      FillSpan(c, y, ox0, ox1, brushPaint);
      continue;
    }
    if (hasInner) {
      FillSpan(c, y, ix0, ix1, brushPaint);
      if (!styled) {
        FillSpan(c, y, ox0, ix0, penPaint);
        FillSpan(c, y, ix1, ox1, penPaint);
      }
    } else if (!styled) {
      FillSpan(c, y, ox0, ox1, penPaint);
    }
  }
  if (styled && !ellipse && ew == 0) {
    // One phase runs round all four sides, so the dashes continue over the corners, and each side
    // leaves its last pixel to the next.
    int phase = 0;
    int L = box.left, T = box.top, R = box.right - 1, B = box.bottom - 1;
    DrawLine(c, pen, penPaint, L, T, R, T, &phase);
    DrawLine(c, pen, penPaint, R, T, R, B, &phase);
    DrawLine(c, pen, penPaint, R, B, L, B, &phase);
    DrawLine(c, pen, penPaint, L, B, L, T, &phase);
  } else if (styled) {
    // Dashes along curves are drawn solid.
    for (int y = y0; y < y1; ++y) {
      int ox0, ox1, ix0 = 0, ix1 = 0;
      if (!RoundedSpan(box.left, box.top, box.right, box.bottom, ew, eh, y, &ox0, &ox1)) continue;
      if (!RectEmpty(inner) && RoundedSpan(inner.left, inner.top, inner.right, inner.bottom, iew, ieh, y, &ix0, &ix1)) {
        FillSpan(c, y, ox0, ix0, penPaint);
        FillSpan(c, y, ix1, ox1, penPaint);
      } else {
        FillSpan(c, y, ox0, ox1, penPaint);
      }
    }
  }
  return TRUE;
}

constexpr size_t kMaxPoints = size_t(1) << 24;  // no call draws more points than this

// Checks the counts before a point is read, then fills first and outlines after, so that the pen
// lies on top of the brush.
BOOL DrawPolygons(HDC hdc, const POINT* points, const INT* counts, int polygons) {
  DeviceContext* d = FindDC(hdc);
  if (!d || !points || !counts || polygons <= 0) return FALSE;
  std::vector<int> cs;
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    total += size_t(counts[i]);
    if (total > kMaxPoints) return FALSE;
    cs.push_back(counts[i]);
  }
  if (Recording(*d)) {
    std::vector<Figure> figures;
    size_t k = 0;
    for (int n : cs) {
      Figure f{{}, true};
      for (int i = 0; i < n; ++i, ++k) f.points.push_back(d->DPd(points[k].x, points[k].y));
      figures.push_back(std::move(f));
    }
    return DrawShape(hdc, std::move(figures), true);
  }
  Canvas c;
  if (!c.Open(hdc)) return FALSE;
  std::vector<POINT> pts;
  pts.reserve(total);
  for (size_t i = 0; i < total; ++i) pts.push_back(c.dc->DP(points[i].x, points[i].y));
  Paint brushPaint = BrushPaint(c, CurrentBrush(*c.dc), true);
  if (brushPaint.kind != Paint::Kind::None) {
    std::vector<std::pair<int, std::pair<int, int>>> spans;
    PolygonSpans(pts, cs, c.dc->state.polyFillMode, c.bounds.top, c.bounds.bottom, &spans);
    for (auto& s : spans) FillSpan(c, s.first, s.second.first, s.second.second, brushPaint);
  }
  const Pen& pen = CurrentPen(*c.dc);
  int width = PenWidth(*c.dc, pen);
  if (width > 1) {
    std::vector<Figure> figures;
    size_t k = 0;
    for (int n : cs) {
      Figure f{{}, true};
      for (int i = 0; i < n; ++i, ++k) f.points.push_back(PointD{double(pts[k].x), double(pts[k].y)});
      figures.push_back(std::move(f));
    }
    StrokeFigures(c, figures, pen, width);
    return TRUE;
  }
  Paint penPaint = PenPaint(c, pen);
  size_t start = 0;
  for (int n : cs) {
    // Dashes start afresh with each polygon. A last point equal to the first gives a closing edge
    // of no length, which DrawLine skips.
    int phase = 0;
    for (int i = 0; i < n; ++i) {
      const POINT& a = pts[start + i];
      const POINT& b = pts[start + (i + 1) % n];
      DrawLine(c, pen, penPaint, a.x, a.y, b.x, b.y, &phase);
    }
    start += size_t(n);
  }
  return TRUE;
}

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Brush* b = BrushArg(brush);
  Canvas c;
  if (!rect || !b || !c.Open(hdc)) return 0;
  FillRectDevice(c, ToDevice(*c.dc, rect->left, rect->top, rect->right, rect->bottom), BrushPaint(c, *b, false));
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Brush* b = BrushArg(brush);
  Canvas c;
  if (!rect || !b || !c.Open(hdc)) return 0;
  RECT r = ToDevice(*c.dc, rect->left, rect->top, rect->right, rect->bottom);
  if (RectEmpty(r)) return 1;
  Paint p = BrushPaint(c, *b, false);
  FillRectDevice(c, RECT{r.left, r.top, r.right, r.top + 1}, p);
  FillRectDevice(c, RECT{r.left, r.bottom - 1, r.right, r.bottom}, p);
  // The sides leave out the corner rows. In a box one pixel high, top + 1 lies below bottom - 1;
  // FillRectDevice swaps them and merely repaints a pixel the top strip already has.
  FillRectDevice(c, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, p);
  FillRectDevice(c, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, p);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  Canvas c;
  if (!rect || !c.Open(hdc)) return FALSE;
  // R2_NOT ignores the paint's value, so 0 is as good as another; inverting twice restores the
  // pixels.
  Paint p = SolidPaint(0);
  p.rop2 = R2_NOT;
  FillRectDevice(c, ToDevice(*c.dc, rect->left, rect->top, rect->right, rect->bottom), p);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) { return DrawBox(hdc, l, t, r, b, 0, 0, false); }
BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  return DrawBox(hdc, l, t, r, b, std::abs(w), std::abs(h), false);
}
BOOL Ellipse(HDC hdc, int l, int t, int r, int b) { return DrawBox(hdc, l, t, r, b, 0, 0, true); }

BOOL Polygon(HDC hdc, const POINT* points, int count) { return DrawPolygons(hdc, points, &count, 1); }
BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
  return DrawPolygons(hdc, points, counts, polygons);
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  DeviceContext* d = FindDC(hdc);
  if (!d || !points || count < 2 || size_t(count) > kMaxPoints) return FALSE;
  Figure f;
  f.points.reserve(size_t(count));
  for (int i = 0; i < count; ++i) f.points.push_back(d->DPd(points[i].x, points[i].y));
  return DrawShape(hdc, {std::move(f)}, false);
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  DeviceContext* d = FindDC(hdc);
  if (!d) return FALSE;
  if (previous) *previous = d->state.position;
  d->state.position = POINT{x, y};
  if (Recording(*d)) PathMove(*d);
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DeviceContext* d = FindDC(hdc);
  if (!d) return FALSE;
  if (Recording(*d)) {
    // Called while the position still holds the line's start; it moves on only afterwards.
    PathLineTo(*d, {d->DPd(x, y)});
    d->state.position = POINT{x, y};
    return TRUE;
  }
  Canvas c;
  if (!c.Open(hdc)) return FALSE;
  const Pen& pen = CurrentPen(*c.dc);
  POINT from = c.dc->state.position;
  int width = PenWidth(*c.dc, pen);
  if (width > 1) {
    StrokeFigures(c, {Figure{{c.dc->DPd(from.x, from.y), c.dc->DPd(x, y)}, false}}, pen, width);
  } else {
    POINT a = c.dc->DP(from.x, from.y), b = c.dc->DP(x, y);
    DrawLine(c, pen, PenPaint(c, pen), a.x, a.y, b.x, b.y, nullptr);
  }
  c.dc->state.position = POINT{x, y};
  return TRUE;
}

// Returns the colour really stored, converted back from the pixel value, which can differ from the
// one asked for in a bitmap with few colours. A point outside the clip is not written and gives
// CLR_INVALID. The DC's raster operation is not applied.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
  Canvas c;
  if (!c.Open(hdc)) return CLR_INVALID;
  POINT p = c.dc->DP(x, y);
  int dx = p.x, dy = p.y;
  for (const RECT& r : c.clip)
    if (dx >= r.left && dx < r.right && dy >= r.top && dy < r.bottom) {
      uint32_t v = ColourToValue(*c.dc, *c.bm, colour);
      c.bm->Set(dx, dy, v);
      return RefOf(ValueToRgb(*c.dc, *c.bm, v));
    }
  return CLR_INVALID;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF colour) {
  return SetPixel(hdc, x, y, colour) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Canvas c;
  if (!c.Open(hdc)) return CLR_INVALID;
  POINT p = c.dc->DP(x, y);
  int dx = p.x, dy = p.y;
  for (const RECT& r : c.clip)
    if (dx >= r.left && dx < r.right && dy >= r.top && dy < r.bottom)
      return RefOf(ValueToRgb(*c.dc, *c.bm, c.bm->Get(dx, dy)));
  return CLR_INVALID;
}

// Fills the area joined to the start point through pixels' sides, not their corners. The search
// collects whole runs and marks their pixels in seen. FALSE also means that the start is clipped
// away or is itself not fillable.
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF colour, UINT type) {
  Canvas c;
  if (!c.Open(hdc) || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
  POINT start = c.dc->DP(x, y);
  int sx = start.x, sy = start.y;
  auto visible = [&](int px, int py) {
    for (const RECT& r : c.clip)
      if (px >= r.left && px < r.right && py >= r.top && py < r.bottom) return true;
    return false;
  };
  if (!visible(sx, sy)) return FALSE;
  Bitmap& bm = *c.bm;
  uint32_t key = ColourToValue(*c.dc, bm, colour);
  // Border: fill up to the colour; surface: fill the area of that colour.
  auto fillable = [&](int px, int py) {
    bool same = bm.Get(px, py) == key;
    return type == FLOODFILLBORDER ? !same : same;
  };
  if (!fillable(sx, sy)) return FALSE;
  Paint paint = BrushPaint(c, CurrentBrush(*c.dc), false);
  std::vector<uint8_t> seen(size_t(bm.width) * bm.height, 0);
  std::vector<POINT> stack{POINT{sx, sy}};
  std::vector<std::pair<int, std::pair<int, int>>> spans;
  while (!stack.empty()) {
    POINT p = stack.back();
    stack.pop_back();
    // A pixel can be pushed more than once before its run is reached; the later copies stop here.
    if (seen[size_t(p.y) * bm.width + p.x]) continue;
    // The run grows both ways from p and stops at pixels already seen, so runs never overlap and
    // no pixel is painted twice.
    int l = p.x, r = p.x;
    while (l - 1 >= 0 && !seen[size_t(p.y) * bm.width + l - 1] && visible(l - 1, p.y) && fillable(l - 1, p.y)) --l;
    while (r + 1 < bm.width && !seen[size_t(p.y) * bm.width + r + 1] && visible(r + 1, p.y) && fillable(r + 1, p.y)) ++r;
    for (int i = l; i <= r; ++i) seen[size_t(p.y) * bm.width + i] = 1;
    spans.push_back({int(p.y), {l, r + 1}});
    for (int ny : {int(p.y) - 1, int(p.y) + 1}) {
      if (ny < 0 || ny >= bm.height) continue;
      for (int i = l; i <= r; ++i)
        if (!seen[size_t(ny) * bm.width + i] && visible(i, ny) && fillable(i, ny)) stack.push_back(POINT{i, ny});
    }
  }
  // Painted after the search, so the brush's own colour cannot stop it.
  for (auto& s : spans) FillSpan(c, s.first, s.second.first, s.second.second, paint);
  return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF colour) { return ExtFloodFill(hdc, x, y, colour, FLOODFILLBORDER); }
