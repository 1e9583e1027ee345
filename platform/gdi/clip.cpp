// Region objects and the clip region of a DC.
#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/gdi/raster.h"

using namespace orv::gdi;

namespace {

constexpr int kRowLimit = 1 << 16;  // rows beyond any bitmap are not walked

// The object table takes ownership through the unique_ptr; the handle it returns is how callers
// reach the region again, by way of GetRegion.
HRGN NewRegion(Region r) {
  auto o = std::make_unique<RegionObject>();
  o->region = std::move(r);
  return static_cast<HRGN>(Objects().Add(std::move(o)));
}

// Corners may come in any order: each coordinate is clamped first, then the smaller of a pair
// becomes left or top. Normal(10, 5, 2, 8) gives {2, 5, 10, 8}.
RECT Normal(int l, int t, int r, int b) {
  l = ClampCoord(l);
  t = ClampCoord(t);
  r = ClampCoord(r);
  b = ClampCoord(b);
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Builds the shape as one span per row. An ellipse is treated as a rounded rectangle whose corner
// ellipse fills the box, so the ew and eh passed in are overwritten when ellipse is set.
Region RoundedRegion(int l, int t, int r, int b, int ew, int eh, bool ellipse) {
  RECT n = Normal(l, t, r, b);
  if (ellipse) {
    ew = n.right - n.left;
    eh = n.bottom - n.top;
  }
  std::vector<Region::Span> spans;
  // A very tall box would cost one span for each row, so rows outside -65536 to 65535 are left out
  // of the region.
  int y0 = std::max<int>(n.top, -kRowLimit), y1 = std::min<int>(n.bottom, kRowLimit);
  for (int y = y0; y < y1; ++y) {
    int x0, x1;
    if (RoundedSpan(n.left, n.top, n.right, n.bottom, ew, eh, y, &x0, &x1)) spans.push_back({y, x0, x1});
  }
  return Region::FromSpans(spans);
}

// The device area of the DC's surface: what "no clip region" stands for.
Region Surface(DeviceContext& dc) {
  Bitmap* bm = TargetBitmap(dc);
  if (!bm) return Region();
  return Region(RECT{0, 0, bm->width, bm->height});
}

// Counts the rectangles ClipRects yields for the target bitmap instead of asking the stored clip,
// so a DC without a clip gets an answer too.
int Complexity(DeviceContext& dc) {
  Bitmap* bm = TargetBitmap(dc);
  if (!bm) return ERROR;
  auto rects = ClipRects(dc, *bm);
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Regions passed to the painting calls hold logical coordinates and are mapped here one rectangle
// at a time; regions selected as a clip are stored unmapped, in device pixels.
RECT DeviceRect(DeviceContext& dc, int l, int t, int r, int b) {
  return dc.DRect(l, t, r, b);
}

// Combines the clip with a region by mode; a DC without a clip combines
// its whole surface.
int CombineClip(DeviceContext& dc, const Region& with, int mode) {
  // On a 100 by 80 surface with no clip, RGN_DIFF with {0, 0, 50, 80} leaves {50, 0, 100, 80}.
  // hasClip is set even when nothing is left, because an empty clip and no clip mean opposite
  // things.
  Region current = dc.state.hasClip ? dc.state.clip : Surface(dc);
  dc.state.clip = Region::Combine(current, with, mode);
  dc.state.hasClip = true;
  return Complexity(dc);
}

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(Region(Normal(l, t, r, b))); }
HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}
HRGN CreateEllipticRgn(int l, int t, int r, int b) { return NewRegion(RoundedRegion(l, t, r, b, 0, 0, true)); }
HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return NewRegion(RoundedRegion(l, t, r, b, std::abs(w), std::abs(h), false));
}

// Takes the points as a single polygon and needs at least two of them. Rows are bounded by
// kRowLimit as in RoundedRegion.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  std::vector<POINT> pts(points, points + count);
  std::vector<std::pair<int, std::pair<int, int>>> spans;
  PolygonSpans(pts, {count}, fillMode, -kRowLimit, kRowLimit, &spans);
  std::vector<Region::Span> s;
  s.reserve(spans.size());
  for (auto& p : spans) s.push_back({p.first, p.second.first, p.second.second});
  return NewRegion(Region::FromSpans(s));
}

// The destination must be an existing region, whose old contents are replaced. It may also be one
// of the sources, since the result is built before it is assigned. Only RGN_COPY can do without b.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  RegionObject* d = GetRegion(dest);
  RegionObject* ra = GetRegion(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  RegionObject* rb = GetRegion(b);
  if (mode != RGN_COPY && !rb) return ERROR;
  d->region = Region::Combine(ra->region, rb ? rb->region : Region(), mode);
  return d->region.Complexity();
}

BOOL SetRectRgn(HRGN region, int l, int t, int r, int b) {
  RegionObject* o = GetRegion(region);
  if (!o) return FALSE;
  o->region = Region(Normal(l, t, r, b));
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  RegionObject* o = GetRegion(region);
  if (!o) return ERROR;
  o->region.Offset(dx, dy);
  return o->region.Complexity();
}

int GetRgnBox(HRGN region, LPRECT box) {
  RegionObject* o = GetRegion(region);
  if (!o || !box) return ERROR;
  *box = o->region.Box();
  return o->region.Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  RegionObject* o = GetRegion(region);
  return o && o->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  RegionObject* o = GetRegion(region);
  if (!o || !rect) return FALSE;
  // Ordering the corners first lets a rectangle given right to left or bottom to top still hit.
  return o->region.Intersects(Normal(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObject* ra = GetRegion(a);
  RegionObject* rb = GetRegion(b);
  // ERROR is zero, the same as FALSE, so a bad handle reads as "not equal" to the caller.
  if (!ra || !rb) return ERROR;
  return ra->region == rb->region ? TRUE : FALSE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  RegionObject* o = GetRegion(region);
  Brush* b = GetBrush(brush);
  Canvas c;
  if (!o || !b || !c.Open(hdc)) return FALSE;
  Paint p = BrushPaint(c, *b, false);
  for (RECT r : o->region.Rects()) {
    r = DeviceRect(*c.dc, r.left, r.top, r.right, r.bottom);
    FillRectDevice(c, r, p);
  }
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  Brush& b = CurrentBrush(*dc);
  Canvas c;
  RegionObject* o = GetRegion(region);
  if (!o || !c.Open(hdc)) return FALSE;
  Paint p = BrushPaint(c, b, true);
  for (RECT r : o->region.Rects()) FillRectDevice(c, DeviceRect(*c.dc, r.left, r.top, r.right, r.bottom), p);
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
  RegionObject* o = GetRegion(region);
  Canvas c;
  if (!o || !c.Open(hdc)) return FALSE;
  Paint p = SolidPaint(0);
  // R2_NOT works from the destination alone, so the colour 0 above has no effect. A pixel painted
  // twice would flip back, so the rectangles must not overlap.
  p.rop2 = R2_NOT;
  for (RECT r : o->region.Rects()) FillRectDevice(c, DeviceRect(*c.dc, r.left, r.top, r.right, r.bottom), p);
  return TRUE;
}

// Width and height are in the region's own units, before mapping to the device. If both are zero
// the frame is empty and the call still succeeds.
BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
  RegionObject* o = GetRegion(region);
  Brush* b = GetBrush(brush);
  Canvas c;
  if (!o || !b || width < 0 || height < 0 || !c.Open(hdc)) return FALSE;
  // The frame is the region less the region shrunk by the frame's size.
  Region inner = o->region;
  // A point stays in inner only if its neighbours up to width away on both sides, and up to height
  // above and below, are in the region too. A 10 by 10 square with width 2 and height 1 keeps {2,
  // 1, 8, 9}, leaving 52 of 100 pixels as frame.
  for (int dir = 0; dir < 4; ++dir) {
    Region moved = o->region;
    int k = dir < 2 ? width : height;
    // Every distance from 1 to k is tried, since a single shift by k could step over a gap
    // narrower than the frame.
    for (int s = 1; s <= k; ++s) {
      Region m = o->region;
      m.Offset(dir == 0 ? s : dir == 1 ? -s : 0, dir == 2 ? s : dir == 3 ? -s : 0);
      inner = Region::Combine(inner, m, RGN_AND);
    }
  }
  Region frame = Region::Combine(o->region, inner, RGN_DIFF);
  Paint p = BrushPaint(c, *b, false);
  for (RECT r : frame.Rects()) FillRectDevice(c, DeviceRect(*c.dc, r.left, r.top, r.right, r.bottom), p);
  return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  RegionObject* o = GetRegion(region);
  if (!o) {
    // Only a null handle with RGN_COPY removes the clip; a handle that finds no region, or null
    // with another mode, is an error and changes nothing.
    if (region || mode != RGN_COPY) return ERROR;
    dc->state.hasClip = false;
    dc->state.clip = Region();
    return Complexity(*dc);
  }
  if (mode != RGN_COPY) return CombineClip(*dc, o->region, mode);
  // The DC keeps its own copy, so later changes to the caller's region do not move the clip.
  dc->state.clip = o->region;
  dc->state.hasClip = true;
  return Complexity(*dc);
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return ERROR;
  Region rect(DeviceRect(*dc, l, t, r, b));
  // Without a clip the rectangle is stored whole, not cut to the surface as CombineClip would do.
  // On a surface 100 wide, a clip from 50 to 150 moved by -50 pixels then covers 0 to 100.
  dc->state.clip = dc->state.hasClip ? Region::Combine(dc->state.clip, rect, RGN_AND) : rect;
  dc->state.hasClip = true;
  return Complexity(*dc);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return ERROR;
  return CombineClip(*dc, Region(DeviceRect(*dc, l, t, r, b)), RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return ERROR;
  if (!dc->state.offsetOnly) {
    // The offsets are logical: the length of the moved vector in pixels.
    POINT o = dc->DP(0, 0), p = dc->DP(dx, dy);
    // Subtracting the mapped origin leaves only the scaled movement: at two pixels per unit and an
    // origin at 30, dx 5 gives 40 - 30 = 10. The 64-bit difference cannot overflow before it is
    // clamped.
    dx = ClampCoord(int64_t(p.x) - o.x);
    dy = ClampCoord(int64_t(p.y) - o.y);
  }
  if (dc->state.hasClip) dc->state.clip.Offset(dx, dy);
  return Complexity(*dc);
}

int GetClipBox(HDC hdc, LPRECT box) {
  DeviceContext* dc = FindDC(hdc);
  Bitmap* bm = dc ? TargetBitmap(*dc) : nullptr;
  if (!bm || !box) return ERROR;
  auto rects = ClipRects(*dc, *bm);
  RECT b = BoundsOf(rects);
  if (!rects.empty()) {
    // Back to logical units: the box around the corners mapped back.
    POINT corners[4] = {{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}};
    // The mapping may flip an axis, so a corner that was left or top need not stay so; the minimum
    // and maximum over all four restore the order.
    for (POINT& p : corners) dc->LP(&p);
    b = RECT{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const POINT& p : corners) {
      b.left = std::min(b.left, p.x);
      b.top = std::min(b.top, p.y);
      b.right = std::max(b.right, p.x);
      b.bottom = std::max(b.bottom, p.y);
    }
  }
  *box = b;
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Returns -1 on a bad handle, 0 with the region untouched when there is no clip, and 1 after
// copying it. The copy is in device pixels, so SelectClipRgn can put it back unchanged.
int GetClipRgn(HDC hdc, HRGN region) {
  DeviceContext* dc = FindDC(hdc);
  RegionObject* o = GetRegion(region);
  if (!dc || !o) return -1;
  if (!dc->state.hasClip) return 0;
  o->region = dc->state.clip;
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  Canvas c;
  if (!c.Open(hdc)) return FALSE;
  POINT p = c.dc->DP(x, y);
  int dx = p.x, dy = p.y;
  // Right and bottom edges are exclusive: a clip from 0 to 100 contains 99 but not 100.
  for (const RECT& r : c.clip)
    if (dx >= r.left && dx < r.right && dy >= r.top && dy < r.bottom) return TRUE;
  return FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
  Canvas c;
  if (!rect || !c.Open(hdc)) return FALSE;
  RECT d = DeviceRect(*c.dc, rect->left, rect->top, rect->right, rect->bottom);
  for (const RECT& r : c.clip) {
    RECT i;
    // Overlap with one clip rectangle is enough; the rectangle need not be wholly visible.
    if (IntersectRects(&i, r, d)) return TRUE;
  }
  return FALSE;
}
