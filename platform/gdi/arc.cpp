// Arcs, chords and pies, and the polyline forms that continue from the
// current position or draw several lines at once.
#include <algorithm>
#include <cmath>

#include "platform/gdi/path.h"
#include "platform/gdi/pen_stroke.h"

using namespace orv::gdi;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr DWORD kMaxPoints = 1u << 24;  // no call draws more points than this

// Open leaves the ends apart, Chord joins them directly and Pie joins them through the centre.
enum class ArcKind { Open, Chord, Pie };

// The arc's device points from the ray through (xs, ys) to the ray through
// (xe, ye) in the DC's arc direction; equal rays give the whole ellipse.
std::vector<PointD> ArcPoints(const DeviceContext& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  double a0 = EllipseAngle(dc, l, t, r, b, xs, ys), a1 = EllipseAngle(dc, l, t, r, b, xe, ye);
  // The difference of the angles may have the wrong sign for the direction, so whole turns are
  // added or taken away. Going counterclockwise, a difference of -90 degrees becomes 270; a
  // difference of zero becomes a full turn because the loop conditions include zero.
  double sweep = a1 - a0;
  if (dc.state.arcDirection == AD_COUNTERCLOCKWISE) {
    while (sweep <= 0) sweep += 2 * kPi;
  } else {
    while (sweep >= 0) sweep -= 2 * kPi;
  }
  std::vector<PointD> pts;
  EllipsePoints(dc, l, t, r, b, a0, sweep, &pts);
  return pts;
}

BOOL DrawArc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  Figure f{ArcPoints(*dc, l, t, r, b, xs, ys, xe, ye), kind != ArcKind::Open};
  // The centre comes last, so closing the figure draws both radii. Adding in double keeps large
  // coordinates from overflowing int.
  if (kind == ArcKind::Pie) f.points.push_back(dc->DPd((double(l) + r) / 2, (double(t) + b) / 2));
  return DrawShape(hdc, {std::move(f)}, kind != ArcKind::Open);
}

// A line from the current position on through the points, which moves
// the current position to the last of them (logical `last`).
BOOL LineOnTo(HDC hdc, const std::vector<PointD>& points, POINT last) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (Recording(*dc)) {
    PathLineTo(*dc, points);
  } else {
    Figure f;
    // Drawing at once needs the old position as its first point, which is why the position moves
    // only at the end.
    f.points.push_back(dc->DPd(dc->state.position.x, dc->state.position.y));
    f.points.insert(f.points.end(), points.begin(), points.end());
    DrawShape(hdc, {std::move(f)}, false);
  }
  dc->state.position = last;
  return TRUE;
}

}  // namespace

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return DrawArc(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Open);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return DrawArc(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return DrawArc(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}

BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  std::vector<PointD> pts = ArcPoints(*dc, l, t, r, b, xs, ys, xe, ye);
  // The current position ends on the arc's last point, in logical units.
  POINT end{ClampCoord(int64_t(std::floor(std::clamp(pts.back().x, -1e9, 1e9) + 0.5))),
            ClampCoord(int64_t(std::floor(std::clamp(pts.back().y, -1e9, 1e9) + 0.5)))};
  // Converts the rounded device point to logical units in place; LineOnTo then adds the line that
  // leads to the start of the arc.
  dc->LP(&end);
  return LineOnTo(hdc, pts, end);
}

BOOL AngleArc(HDC hdc, int x, int y, DWORD radius, FLOAT startAngle, FLOAT sweepAngle) {
  DeviceContext* dc = FindDC(hdc);
  // NaN would pass through the clamps below and reach the conversions to integers, so it is
  // refused here.
  if (!dc || radius > 0x7FFFFFFF || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return FALSE;
  // Sweeps beyond a turn only go round again.
  double sweep = std::clamp<double>(sweepAngle, -360.0, 360.0) * kPi / 180, start = double(startAngle) * kPi / 180;
  int64_t r = radius;
  // Points are placed on the logical circle, as the angles are logical.
  std::vector<PointD> pts;
  // Sweep times device radius is the arc's length, so each step covers about 2 device units. A
  // quarter turn of radius 100 at scale 1 gives 78 steps. The cap of 1e6 on the radius keeps the
  // conversion to int in range.
  int n = std::clamp(int(std::fabs(sweep) * std::min<double>(double(r) * dc->Scale(), 1e6) / 2), 4, 2048);
  for (int i = 0; i <= n; ++i) {
    double a = start + sweep * i / n;
    // Subtracting the sine makes positive angles run counterclockwise when logical y grows
    // downwards.
    pts.push_back(dc->DPd(x + double(r) * std::cos(a), y - double(r) * std::sin(a)));
  }
  // Worked out again in logical units, which avoids rounding through device points. The clamp is
  // needed because centre plus radius can exceed the range of LONG.
  double ex = x + double(r) * std::cos(start + sweep), ey = y - double(r) * std::sin(start + sweep);
  return LineOnTo(hdc, pts, POINT{LONG(std::floor(std::clamp(ex, -1e9, 1e9) + 0.5)),
                                  LONG(std::floor(std::clamp(ey, -1e9, 1e9) + 0.5))});
}

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !points || !counts || polylines == 0) return FALSE;
  // A 64-bit sum cannot wrap, even with the largest counts. As each polyline has at least 2
  // points, the limit on the total also bounds the number of figures allocated below.
  uint64_t total = 0;
  for (DWORD i = 0; i < polylines; ++i) {
    if (counts[i] < 2) return FALSE;
    total += counts[i];
  }
  if (total > kMaxPoints) return FALSE;
  std::vector<Figure> figures(polylines);
  // Runs on across the polylines, whose points lie one after another: counts of 2 and 3 use points
  // 0 to 1 and 2 to 4. The current position is neither used nor moved.
  size_t k = 0;
  for (DWORD i = 0; i < polylines; ++i)
    for (DWORD j = 0; j < counts[i]; ++j, ++k) figures[i].points.push_back(dc->DPd(points[k].x, points[k].y));
  return DrawShape(hdc, std::move(figures), false);
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !points || count == 0 || count > kMaxPoints) return FALSE;
  std::vector<PointD> pts;
  pts.reserve(count);
  for (DWORD i = 0; i < count; ++i) pts.push_back(dc->DPd(points[i].x, points[i].y));
  // The current position becomes the last point as given, with no conversion back from device
  // units.
  return LineOnTo(hdc, pts, points[count - 1]);
}

BOOL PolyDraw(HDC hdc, const POINT* points, const BYTE* types, int count) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !points || !types || count <= 0 || DWORD(count) > kMaxPoints) return FALSE;
  // The types are checked whole first: a bad one draws nothing.
  for (int i = 0; i < count; ++i) {
    BYTE kind = types[i] & ~PT_CLOSEFIGURE;
    if (kind != PT_MOVETO && kind != PT_LINETO && kind != PT_BEZIERTO) return FALSE;
    // A curve takes three entries in a row, two control points and the end, and all three must
    // carry the Bezier type. The index then skips the other two.
    if (kind == PT_BEZIERTO) {
      if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
          (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
        return FALSE;
      i += 2;
    }
  }
  std::vector<Figure> figures;
  // Follows the end of the last piece in device units, as the start of the next line or curve.
  PointD cp = dc->DPd(dc->state.position.x, dc->state.position.y);
  // Gives the figure to extend. When there is none yet, or the last one is closed, a new one
  // starts at cp, so a line needs no move before it.
  auto current = [&]() -> Figure& {
    if (figures.empty() || figures.back().closed) figures.push_back(Figure{{cp}, false});
    return figures.back();
  };
  for (int i = 0; i < count; ++i) {
    BYTE kind = types[i] & ~PT_CLOSEFIGURE;
    PointD p = dc->DPd(points[i].x, points[i].y);
    if (kind == PT_MOVETO) {
      figures.push_back(Figure{{p}, false});
    } else if (kind == PT_LINETO) {
      current().points.push_back(p);
    } else {
      PointD bez[4] = {cp, p, dc->DPd(points[i + 1].x, points[i + 1].y), dc->DPd(points[i + 2].x, points[i + 2].y)};
      FlattenBezier(bez, &current().points);
      // Now at the curve's third entry, so the close flag tested below is the one on its end
      // point.
      i += 2;
      p = bez[3];
    }
    cp = p;
    if (types[i] & PT_CLOSEFIGURE) {
      current().closed = true;
    }
  }
  // Set from the logical input; cp was read before, so the drawing still starts from the old
  // position.
  dc->state.position = points[count - 1];
  return DrawShape(hdc, std::move(figures), false);
}

BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count) {
  DeviceContext* dc = FindDC(hdc);
  // One start point plus three for each curve: 4, 7 and 10 are valid counts, 5 and 6 are not.
  if (!dc || !points || count < 4 || (count - 1) % 3 != 0 || count > kMaxPoints) return FALSE;
  Figure f;
  PointD bez[4];
  bez[3] = dc->DPd(points[0].x, points[0].y);
  f.points.push_back(bez[3]);
  // With 7 points, i takes the values 1 and 4, giving two curves.
  for (DWORD i = 1; i + 2 < count; i += 3) {
    // The end of one curve is the start of the next, which keeps the line unbroken.
    bez[0] = bez[3];
    for (int k = 0; k < 3; ++k) bez[k + 1] = dc->DPd(points[i + k].x, points[i + k].y);
    FlattenBezier(bez, &f.points);
  }
  return DrawShape(hdc, {std::move(f)}, false);
}

BOOL PolyBezierTo(HDC hdc, const POINT* points, DWORD count) {
  DeviceContext* dc = FindDC(hdc);
  // The current position serves as the start, so the count is a plain multiple of three.
  if (!dc || !points || count < 3 || count % 3 != 0 || count > kMaxPoints) return FALSE;
  std::vector<PointD> pts;
  PointD bez[4];
  // Used for the first curve's shape but not added to pts, because LineOnTo puts the current
  // position in front itself when it draws.
  bez[3] = dc->DPd(dc->state.position.x, dc->state.position.y);
  for (DWORD i = 0; i + 2 < count; i += 3) {
    bez[0] = bez[3];
    for (int k = 0; k < 3; ++k) bez[k + 1] = dc->DPd(points[i + k].x, points[i + k].y);
    FlattenBezier(bez, &pts);
  }
  return LineOnTo(hdc, pts, points[count - 1]);
}
