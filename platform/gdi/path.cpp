// Paths: figures recorded by the drawing calls between BeginPath and
// EndPath, then stroked, filled or made into a clip region.
#include "platform/gdi/path.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/pen_stroke.h"

namespace orv::gdi {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The ellipse's frame: on a map without rotation the box is taken in
// device pixels with its right and bottom edges excluded, as a filled
// ellipse covers them; otherwise the logical box is mapped point by point.
struct EllipseFrame {
  // Tells which units the centre and radii are in: device pixels when true, logical units still to
  // be mapped when false.
  bool device = true;
  double cx = 0, cy = 0, rx = 0, ry = 0;
  bool flipped = false;  // the map turns counterclockwise into clockwise
};

// A device box from 0 to 10 covers pixels 0 to 9, so the centre is 4.5 and the radius 4.5.
EllipseFrame FrameOf(const DeviceContext& dc, int l, int t, int r, int b) {
  EllipseFrame f;
  const Affine& m = dc.state.toDevice;
  if (dc.state.axisAligned) {
    RECT d = dc.DRect(l, t, r, b);
    // The lower bound keeps the radius of an empty box at 0: with left and right both 5, the last
    // pixel would be 4 and the radius negative.
    double right = std::max<double>(d.left, d.right - 1.0), bottom = std::max<double>(d.top, d.bottom - 1.0);
    f.cx = (d.left + right) / 2;
    f.cy = (d.top + bottom) / 2;
    f.rx = (right - d.left) / 2;
    f.ry = (bottom - d.top) / 2;
    // One mirrored axis reverses the sense of rotation, two cancel out. The other branch needs no
    // flag, as its points pass through the map one by one.
    f.flipped = m.m11 * m.m22 < 0;
  } else {
    f.device = false;
    f.cx = (double(l) + r) / 2;
    f.cy = (double(t) + b) / 2;
    f.rx = std::fabs(double(r) - l) / 2;
    f.ry = std::fabs(double(b) - t) / 2;
  }
  return f;
}

PointD FramePoint(const DeviceContext& dc, const EllipseFrame& f, double a) {
  // The sine is subtracted because y grows downwards in the frame: angle pi/2 gives the top point,
  // cy - ry.
  double x = f.cx + f.rx * std::cos(a), y = f.cy - f.ry * std::sin(a);
  return f.device ? PointD{x, y} : dc.DPd(x, y);
}

std::vector<Figure>& Figures(DeviceContext& dc) { return dc.state.path.figures; }

}  // namespace

// Only marks the break. PathLineTo makes the figure when a line follows, so repeated moves leave
// no one-point figures behind.
void PathMove(DeviceContext& dc) { dc.state.path.newFigure = true; }

// A figure started here opens at the DC's current position, so callers must move that position
// after this call and not before it. The start is mapped at once, and a later change of the map
// does not shift it.
void PathLineTo(DeviceContext& dc, const std::vector<PointD>& points) {
  Path& p = dc.state.path;
  if (p.newFigure || p.figures.empty() || p.figures.back().closed) {
    POINT cp = dc.state.position;
    p.figures.push_back(Figure{{dc.DPd(cp.x, cp.y)}, false});
    p.newFigure = false;
  }
  auto& pts = p.figures.back().points;
  pts.insert(pts.end(), points.begin(), points.end());
}

void PathAddFigure(DeviceContext& dc, Figure figure) {
  if (figure.points.empty()) return;
  Figures(dc).push_back(std::move(figure));
  // Keeps a following PathLineTo from extending this figure, and CloseFigure from closing an arc
  // that was added open.
  dc.state.path.newFigure = true;
}

// Appends n + 1 points, both ends included, and keeps what is already in out, so arcs can be
// chained.
void EllipsePoints(const DeviceContext& dc, int l, int t, int r, int b, double start, double sweep,
                   std::vector<PointD>* out) {
  EllipseFrame f = FrameOf(dc, l, t, r, b);
  if (f.flipped) {
    start = -start;
    sweep = -sweep;
  }
  double reach = f.device ? std::max(f.rx, f.ry) : std::max(f.rx, f.ry) * std::max(dc.ScaleX(), dc.ScaleY());
  // Steps of about two pixels, within a bound however large the box.
  double steps = std::fabs(sweep) * std::min(reach, 1e6) / 2;
  int n = std::clamp(int(std::ceil(steps)), 4, 2048);
  for (int i = 0; i <= n; ++i) out->push_back(FramePoint(dc, f, start + sweep * i / n));
}

// The result is the parameter EllipsePoints takes, not the angle seen on screen. With radii 20 and
// 10, a point 20 right and 10 up of the centre gives atan2(1, 1), 45 degrees, where the plain
// angle would be about 27.
double EllipseAngle(const DeviceContext& dc, int l, int t, int r, int b, int x, int y) {
  EllipseFrame f = FrameOf(dc, l, t, r, b);
  PointD p = f.device ? dc.DPd(x, y) : PointD{double(x), double(y)};
  double dx = p.x - f.cx, dy = p.y - f.cy;
  // A radius of 0 leaves its offset undivided, so a flat box still gets a finite angle.
  double a = std::atan2(-(f.ry > 0 ? dy / f.ry : dy), f.rx > 0 ? dx / f.rx : dx);
  // Negated here because EllipsePoints negates its start again on such a map.
  return f.flipped ? -a : a;
}

Figure BoxFigure(const DeviceContext& dc, int l, int t, int r, int b, int ew, int eh, bool ellipse) {
  Figure f;
  f.closed = true;
  if (ellipse) {
    EllipsePoints(dc, l, t, r, b, 0, 2 * kPi, &f.points);
    // The point at 2 pi repeats the first one, and the closed flag already joins the ends.
    f.points.pop_back();
    return f;
  }
  int L = std::min(l, r), R = std::max(l, r), T = std::min(t, b), B = std::max(t, b);
  // A corner ellipse cannot be larger than the box: a width of 50 in a box 20 wide becomes 20, and
  // the arcs meet without a straight side between them.
  ew = std::min(std::abs(ew), R - L);
  eh = std::min(std::abs(eh), B - T);
  // Corners less than two units wide or high are left square.
  if (ew < 2 || eh < 2) {
    for (POINT p : {POINT{L, T}, POINT{R, T}, POINT{R, B}, POINT{L, B}}) f.points.push_back(dc.DPd(p.x, p.y));
    return f;
  }
  // Quarter ellipses at the corners, counterclockwise from the top right.
  struct Corner {
    int l, t;
    double from;
  } corners[] = {{R - ew, T, 0}, {L, T, kPi / 2}, {L, B - eh, kPi}, {R - ew, B - eh, 3 * kPi / 2}};
  // The straight sides need no points of their own: they are the edges from the last point of one
  // arc to the first of the next.
  for (const Corner& c : corners) EllipsePoints(dc, c.l, c.t, c.l + ew, c.t + eh, c.from, kPi / 2, &f.points);
  return f;
}

// While a path is recorded no canvas is opened and fill is ignored, since the paint call that ends
// the path decides what is drawn.
BOOL DrawShape(HDC hdc, std::vector<Figure> figures, bool fill) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (Recording(*dc)) {
    for (Figure& f : figures) PathAddFigure(*dc, std::move(f));
    return TRUE;
  }
  Canvas c;
  if (!c.Open(hdc)) return FALSE;
  // The interior goes first, so the outline lies on top of it.
  if (fill) FillFigures(c, figures, dc->state.polyFillMode, BrushPaint(c, CurrentBrush(*dc), true));
  const Pen& pen = CurrentPen(*dc);
  StrokeFigures(c, figures, pen, PenWidth(*dc, pen));
  return TRUE;
}

}  // namespace orv::gdi

using namespace orv::gdi;

namespace {

// The figures of a finished path, taken out of the DC.
bool TakePath(HDC hdc, DeviceContext** dc, std::vector<Figure>* figures) {
  *dc = FindDC(hdc);
  // An unfinished path is left untouched and goes on recording. A finished one is moved out and
  // reset, so it serves one call, even if that call later fails to paint.
  if (!*dc || !(*dc)->state.path.complete) return false;
  *figures = std::move((*dc)->state.path.figures);
  (*dc)->state.path = Path();
  return true;
}

// Works on its own copy, so the caller's figures keep their open ends for stroking.
std::vector<Figure> Closed(std::vector<Figure> figures) {
  for (Figure& f : figures) f.closed = true;
  return figures;
}

Region RegionOf(const std::vector<Figure>& figures, int fillMode) {
  std::vector<PointD> pts;
  std::vector<int> counts;
  for (const Figure& f : figures) {
    // Fewer than three points enclose no area.
    if (f.points.size() < 3) continue;
    pts.insert(pts.end(), f.points.begin(), f.points.end());
    counts.push_back(int(f.points.size()));
  }
  std::vector<std::pair<int, std::pair<int, int>>> spans;
  // Regions are kept to the rows any bitmap can have.
  if (!counts.empty()) PolygonSpansD(pts, counts, fillMode, -(1 << 16), 1 << 16, &spans);
  std::vector<Region::Span> rs;
  rs.reserve(spans.size());
  for (auto& s : spans) rs.push_back({s.first, s.second.first, s.second.second});
  return Region::FromSpans(rs);
}

// StrokePath, FillPath and StrokeAndFillPath all come here. The path is used up before the canvas
// is opened, so a failed Open loses it.
BOOL PaintPath(HDC hdc, bool fill, bool stroke) {
  DeviceContext* dc;
  std::vector<Figure> figures;
  if (!TakePath(hdc, &dc, &figures)) return FALSE;
  Canvas c;
  if (!c.Open(hdc)) return FALSE;
  if (fill) FillFigures(c, Closed(figures), c.dc->state.polyFillMode, BrushPaint(c, CurrentBrush(*c.dc), true));
  if (stroke) {
    const Pen& pen = CurrentPen(*c.dc);
    // When filling too, the outline follows the closed shape; StrokePath alone leaves open figures
    // open, with end caps.
    StrokeFigures(c, fill ? Closed(figures) : figures, pen, PenWidth(*c.dc, pen));
  }
  return TRUE;
}

}  // namespace

// Drops any earlier path, finished or not, before recording starts.
BOOL BeginPath(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  dc->state.path = Path();
  dc->state.path.open = true;
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !dc->state.path.open) return FALSE;
  dc->state.path.open = false;
  dc->state.path.complete = true;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  dc->state.path = Path();
  return TRUE;
}

BOOL CloseFigure(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !dc->state.path.open) return FALSE;
  Path& p = dc->state.path;
  // With newFigure set, the last figure is already finished, by a move or as a whole shape, and
  // must not gain a closing edge.
  if (!p.figures.empty() && !p.newFigure) p.figures.back().closed = true;
  p.newFigure = true;
  return TRUE;
}

BOOL StrokePath(HDC hdc) { return PaintPath(hdc, false, true); }
BOOL FillPath(HDC hdc) { return PaintPath(hdc, true, false); }
BOOL StrokeAndFillPath(HDC hdc) { return PaintPath(hdc, true, true); }

BOOL SelectClipPath(HDC hdc, int mode) {
  // Checked before the path is taken, so a bad mode does not use it up.
  if (mode < RGN_AND || mode > RGN_COPY) return FALSE;
  DeviceContext* dc;
  std::vector<Figure> figures;
  if (!TakePath(hdc, &dc, &figures)) return FALSE;
  Region r = RegionOf(figures, dc->state.polyFillMode);
  // A temporary region carries the path's shape to ExtSelectClipRgn; it is deleted below whatever
  // the result.
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  if (RegionObject* o = GetRegion(h)) o->region = std::move(r);
  int result = ExtSelectClipRgn(hdc, h, mode);
  DeleteObject(h);
  return result != ERROR ? TRUE : FALSE;
}

// Curves are flattened as they are added.
BOOL FlattenPath(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  return dc && dc->state.path.complete ? TRUE : FALSE;
}

// Unlike the painting calls, this keeps the path in the DC and replaces its figures by the outline
// of their stroke, still complete for the next call.
BOOL WidenPath(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !dc->state.path.complete) return FALSE;
  const Pen& pen = CurrentPen(*dc);
  int width = PenWidth(*dc, pen);
  std::vector<Figure> outline;
  // No bounds are passed, so pieces off the bitmap are kept. A null pen has width 0, which leaves
  // an empty path and still counts as success.
  if (width > 0) PenOutline(*dc, pen, dc->state.path.figures, width, &outline);
  dc->state.path.figures = std::move(outline);
  return TRUE;
}

HRGN PathToRegion(HDC hdc) {
  DeviceContext* dc;
  std::vector<Figure> figures;
  if (!TakePath(hdc, &dc, &figures)) return nullptr;
  // Starts empty, so a path that encloses nothing gives an empty region and not null. The handle
  // is the caller's to delete.
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  if (RegionObject* o = GetRegion(h)) o->region = RegionOf(figures, dc->state.polyFillMode);
  return h;
}
