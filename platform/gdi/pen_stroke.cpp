/*
 * Turns figures in device units into pixels, and curves into the points of such figures.
 * StrokeFigures draws a one-pixel pen line by line; for a wider one PenOutline centres the points,
 * WidenFigures covers the stroke with overlapping rectangles, joins and caps, and FillUnion paints
 * them as one shape. This rests on Widener winding its polygons the same way, so that overlaps add
 * up and do not cancel. FillFigures instead obeys the fill mode it is given. Budgets bound the
 * points and vertices that large input can produce.
 */
#include "platform/gdi/pen_stroke.h"

#include <algorithm>
#include <cmath>

namespace orv::gdi {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kCurvePoints = size_t(1) << 21;     // flattened points of one call at most
constexpr size_t kOutlineVertices = size_t(1) << 22;  // vertices of one wide outline at most

// The box around points; `Misses` tells whether it lies wholly beyond a
// rectangle grown by `margin`.
struct BoxD {
  // Starts inside out, so the first point sets all four sides, and a box with no points misses
  // every ordinary rectangle.
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  void Add(const PointD& p) {
    l = std::min(l, p.x);
    t = std::min(t, p.y);
    r = std::max(r, p.x);
    b = std::max(b, p.y);
  }
  bool Misses(double L, double T, double R, double B, double margin) const {
    return r < L - margin || l > R + margin || b < T - margin || t > B + margin;
  }
};

BoxD BoxOf(const PointD* p, size_t n) {
  BoxD box;
  for (size_t i = 0; i < n; ++i) box.Add(p[i]);
  return box;
}

// The shoelace sum, whose sign tells the winding: (0,0), (2,0), (2,2), (0,2) gives (0 + 4 + 4 + 0)
// / 2 = 4, and the same points in reverse give -4.
double SignedArea(const std::vector<PointD>& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const PointD& u = p[i];
    const PointD& v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// Enough sides that no side strays a quarter pixel from the circle.
int CircleSides(double r) {
  if (r <= 0.5) return 8;
  // A side spanning angle s strays r(1 - cos(s/2)) from the circle; setting that to 0.25 gives s.
  // At radius 10, s is about 0.448, and 2 pi / s = 14.02 is rounded up to 15 sides.
  double step = 2 * std::acos(std::max(-1.0, 1 - 0.25 / r));
  return std::clamp(int(std::ceil(2 * kPi / step)), 8, 256);
}

struct Segment {
  PointD a, b;
  PointD u;  // unit direction
};

// Builds the pieces of one pen's outline; pieces wholly outside `within`
// (when given) are left out, as they could cover no pixel there.
class Widener {
 public:
  // `pieces`: how many caps and joins may need a circle.
  Widener(double hw, const RECT* within, size_t pieces, std::vector<Figure>* out) : hw_(hw), out_(out) {
    if (within)
      keep_ = {within->left - 2.0, within->top - 2.0, within->right + 2.0, within->bottom + 2.0, true};
    // Shares the vertex budget among the pieces: 100000 of them leave 4194304 / 100000 = 41 sides
    // for each circle. The floor of 8 holds however many there are.
    int most = int(std::clamp<size_t>(kOutlineVertices / std::max<size_t>(pieces, 1), 8, 256));
    int n = std::min(CircleSides(hw), most);
    for (int i = 0; i < n; ++i) {
      double a = 2 * kPi * i / n;
      // Offsets from the centre, worked out once and shifted for each cap and join.
      circle_.push_back(PointD{hw * std::cos(a), hw * std::sin(a)});
    }
  }

  // Adds a polygon wound positively (or nothing for a degenerate one).
  void Polygon(std::vector<PointD> p) {
    if (p.size() < 3 || Outside(p)) return;
    double a = SignedArea(p);
    // A zero area has no winding to set and covers nothing; a non-finite one would spoil the span
    // fill.
    if (a == 0 || !std::isfinite(a)) return;
    // One common winding lets a WINDING fill treat overlapping pieces as a union; opposite ones
    // would sum to zero and leave holes.
    if (a < 0) std::reverse(p.begin(), p.end());
    out_->push_back(Figure{std::move(p), true});
  }

  void Circle(PointD c) {
    // Tested from the centre and radius before any points are made, as long strokes may have most
    // of their circles off the bitmap.
    if (keep_.on && (c.x + hw_ < keep_.l || c.x - hw_ > keep_.r || c.y + hw_ < keep_.t || c.y - hw_ > keep_.b)) return;
    std::vector<PointD> p;
    p.reserve(circle_.size());
    for (const PointD& d : circle_) p.push_back(PointD{c.x + d.x, c.y + d.y});
    Polygon(std::move(p));
  }

  void Join(const Segment& in, const Segment& out, int join, double miterLimit);

  double hw() const { return hw_; }

 private:
  bool Outside(const std::vector<PointD>& p) const {
    if (!keep_.on) return false;
    return BoxOf(p.data(), p.size()).Misses(keep_.l, keep_.t, keep_.r, keep_.b, 0);
  }

  struct {
    double l = 0, t = 0, r = 0, b = 0;
    bool on = false;
  } keep_;
  double hw_;
  std::vector<PointD> circle_;
  std::vector<Figure>* out_;
};

// Fills the wedge left open on the outer side of a turn, where the two rectangles part; on the
// inner side they overlap. The outgoing segment is taken to start where the incoming one ends.
void Widener::Join(const Segment& in, const Segment& out, int join, double miterLimit) {
  PointD v = in.b;
  if (join == PS_JOIN_ROUND) {
    Circle(v);
    return;
  }
  double cross = in.u.x * out.u.y - in.u.y * out.u.x;
  double dot = in.u.x * out.u.x + in.u.y * out.u.y;
  // An exact reversal has dot below 0 and goes on; unless the join is round, its triangle is flat
  // and Polygon drops it.
  if (std::fabs(cross) < 1e-12 && dot > 0) return;  // straight on
  // The outer side of the turn: where the two edges part.
  double side = cross > 0 ? -1 : 1;
  // Going right and then down, cross is 1 and side -1, so n1 is (0, -hw) and n2 is (hw, 0), which
  // both point to the outer, upper right corner.
  PointD n1{-in.u.y * hw_ * side, in.u.x * hw_ * side}, n2{-out.u.y * hw_ * side, out.u.x * hw_ * side};
  PointD p1{v.x + n1.x, v.y + n1.y}, p2{v.x + n2.x, v.y + n2.y};
  if (join == PS_JOIN_MITER) {
    // Miter length over the pen width is 1 / cos(half the turn).
    double cosHalf = std::sqrt(std::max(0.0, (1 + dot) / 2));
    // Beyond the limit the join falls back to the bevel below. The first test keeps a near
    // reversal from dividing by almost zero.
    if (cosHalf > 1e-9 && 1 / cosHalf <= miterLimit) {
      PointD m{n1.x + n2.x, n1.y + n2.y};
      double len = std::hypot(m.x, m.y);
      if (len > 0) {
        // For that right turn cosHalf is 0.707 and reach 1.414 hw, which puts the tip at v + (hw,
        // -hw).
        double reach = hw_ / cosHalf;
        PointD tip{v.x + m.x / len * reach, v.y + m.y / len * reach};
        Polygon({v, p1, tip, p2});
        return;
      }
    }
  }
  Polygon({v, p1, p2});
}

}  // namespace

// The width in device pixels. 0 stands for a pen that draws nothing, and any other pen gets at
// least 1.
int PenWidth(const DeviceContext& dc, const Pen& pen) {
  if (pen.style == PS_NULL) return 0;
  // Dashes and dots are drawn one pixel wide, whatever the map.
  if (pen.cosmetic || (pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT)) return 1;
  if (dc.state.offsetOnly) return std::clamp(pen.width, 1, kMaxPenWidth);
  // Rounded to the nearest pixel: a width of 3 at scale 1.5 is 4.5 and becomes 5.
  double w = std::floor(pen.width * dc.Scale() + 0.5);
  // Written as a negation so that a NaN width also ends up as 1.
  if (!(w >= 1)) return 1;
  return int(std::min<double>(w, kMaxPenWidth));
}

void WidenFigures(const std::vector<Figure>& figures, double width, int endCap, int join, double miterLimit,
                  std::vector<Figure>* out, const RECT* within) {
  size_t pieces = 0;
  // An upper bound for circles: one join at each point and two caps.
  for (const Figure& f : figures) pieces += f.points.size() + 2;
  Widener w(width / 2, within, pieces, out);
  double hw = w.hw();
  for (const Figure& f : figures) {
    std::vector<Segment> segs;
    // An open figure of three points has two segments; a closed one has a third, back to the first
    // point through the modulo.
    for (size_t i = 0; i + 1 < f.points.size() + (f.closed ? 1 : 0); ++i) {
      PointD a = f.points[i], b = f.points[(i + 1) % f.points.size()];
      double len = std::hypot(b.x - a.x, b.y - a.y);
      // Repeated points have no direction. Leaving them out also lets the joins below meet the
      // real neighbours on both sides.
      if (!(len > 1e-9) || !std::isfinite(len)) continue;
      segs.push_back(Segment{a, b, PointD{(b.x - a.x) / len, (b.y - a.y) / len}});
    }
    // A figure shrunk to one point is a dot under a round cap and nothing under the others.
    if (segs.empty()) {
      if (!f.points.empty() && endCap == PS_ENDCAP_ROUND) w.Circle(f.points[0]);
      continue;
    }
    for (size_t i = 0; i < segs.size(); ++i) {
      Segment s = segs[i];
      if (!f.closed && endCap == PS_ENDCAP_SQUARE) {
        // Only the copy is lengthened, by half the width, so the joins still see the true corner
        // points.
        if (i == 0) s.a = PointD{s.a.x - s.u.x * hw, s.a.y - s.u.y * hw};
        if (i + 1 == segs.size()) s.b = PointD{s.b.x + s.u.x * hw, s.b.y + s.u.y * hw};
      }
      PointD n{-s.u.y * hw, s.u.x * hw};
      w.Polygon({PointD{s.a.x + n.x, s.a.y + n.y}, PointD{s.b.x + n.x, s.b.y + n.y}, PointD{s.b.x - n.x, s.b.y - n.y},
                 PointD{s.a.x - n.x, s.a.y - n.y}});
    }
    for (size_t i = 0; i + 1 < segs.size(); ++i) w.Join(segs[i], segs[i + 1], join, miterLimit);
    // A single segment has no other one to join at the closing corner.
    if (f.closed && segs.size() > 1) w.Join(segs.back(), segs.front(), join, miterLimit);
    if (!f.closed && endCap == PS_ENDCAP_ROUND) {
      w.Circle(segs.front().a);
      w.Circle(segs.back().b);
    }
  }
}

void FillFigures(Canvas& c, const std::vector<Figure>& figures, int fillMode, const Paint& paint) {
  if (paint.kind == Paint::Kind::None) return;
  std::vector<PointD> pts;
  std::vector<int> counts;
  for (const Figure& f : figures) {
    if (f.points.size() < 2) continue;
    // A ring winds only round the points in its box: rings away from the
    // bitmap change no pixel, whatever the fill mode.
    if (BoxOf(f.points.data(), f.points.size()).Misses(c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom, 1))
      continue;
    // The rings go into one call because the fill mode counts windings across all of them: with
    // ALTERNATE, a ring inside another cuts a hole.
    pts.insert(pts.end(), f.points.begin(), f.points.end());
    counts.push_back(int(f.points.size()));
  }
  if (counts.empty()) return;
  std::vector<std::pair<int, std::pair<int, int>>> spans;
  PolygonSpansD(pts, counts, fillMode, c.bounds.top, c.bounds.bottom, &spans);
  for (auto& s : spans) FillSpan(c, s.first, s.second.first, s.second.second, paint);
}

void FillUnion(Canvas& c, const std::vector<Figure>& pieces, const Paint& paint) {
  if (paint.kind == Paint::Kind::None || pieces.empty()) return;
  // A few pieces go to one fill; many, which would make every row sort all
  // their edges, are marked one by one in a coverage mask.
  BoxD box;
  for (const Figure& f : pieces)
    for (const PointD& p : f.points) box.Add(p);
  // Clamped as doubles first, since a far-off coordinate would not fit an int. The right and
  // bottom limits are exclusive, hence the + 1.
  int x0 = std::max<int>(c.bounds.left, int(std::max(-1e9, std::floor(box.l)))),
      x1 = std::min<int>(c.bounds.right, int(std::min(1e9, std::ceil(box.r))) + 1);
  int y0 = std::max<int>(c.bounds.top, int(std::max(-1e9, std::floor(box.t)))),
      y1 = std::min<int>(c.bounds.bottom, int(std::min(1e9, std::ceil(box.b))) + 1);
  if (x0 >= x1 || y0 >= y1) return;
  size_t w = size_t(x1 - x0), h = size_t(y1 - y0);
  // The mask takes one byte a pixel, so a box beyond 2^26 pixels goes to the single fill however
  // many pieces there are.
  if (pieces.size() <= 64 || w * h > (size_t(1) << 26)) {
    FillFigures(c, pieces, WINDING, paint);
    return;
  }
  std::vector<uint8_t> mask(w * h, 0);
  std::vector<std::pair<int, std::pair<int, int>>> spans;
  for (const Figure& f : pieces) {
    spans.clear();
    // Each piece is filled by itself, and marking a pixel twice changes nothing, which makes the
    // mask a union.
    PolygonSpansD(f.points, {int(f.points.size())}, WINDING, y0, y1, &spans);
    for (auto& sp : spans) {
      int a = std::max(sp.second.first, x0), e = std::min(sp.second.second, x1);
      if (a < e) std::fill_n(&mask[size_t(sp.first - y0) * w + size_t(a - x0)], size_t(e - a), uint8_t(1));
    }
  }
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = &mask[y * w];
    for (size_t x = 0; x < w;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      // Neighbouring marked pixels become one span: a row 0 1 1 1 0 is painted once, from x0 + 1
      // up to but not including x0 + 4, however many pieces overlapped there.
      size_t e = x;
      while (e < w && row[e]) ++e;
      FillSpan(c, y0 + int(y), x0 + int(x), x0 + int(e), paint);
      x = e;
    }
  }
}

void StrokeFigures(Canvas& c, const std::vector<Figure>& figures, const Pen& pen, int width) {
  if (width <= 0) return;
  Paint paint = PenPaint(c, pen);
  if (paint.kind == Paint::Kind::None) return;
  // NaN becomes 0, and the clamp keeps the value within int64_t before the cast; halves round up,
  // so 2.5 gives 3 and -2.5 gives -2.
  auto round = [](double v) { return v == v ? ClampCoord(int64_t(std::floor(std::clamp(v, -1e15, 1e15) + 0.5))) : 0; };
  if (width == 1) {
    for (const Figure& f : figures) {
      // One phase runs through the lines of a figure, so that a dash pattern can carry on round
      // its corners; the next figure starts afresh.
      int phase = 0;
      size_t n = f.points.size();
      // A closed figure of two points gets no closing line, which would run back over the one just
      // drawn.
      for (size_t i = 0; i + 1 < n + (f.closed && n > 2 ? 1 : 0); ++i) {
        const PointD& a = f.points[i];
        const PointD& b = f.points[(i + 1) % n];
        DrawLine(c, pen, paint, round(a.x), round(a.y), round(b.x), round(b.y), &phase);
      }
    }
    return;
  }
  std::vector<Figure> outline;
  // The canvas bounds let pieces off the bitmap be dropped before they are filled.
  PenOutline(*c.dc, pen, figures, width, &outline, &c.bounds);
  FillUnion(c, outline, paint);
}

// Serves StrokeFigures, which passes bounds, and WidenPath, which wants the whole outline.
void PenOutline(const DeviceContext& dc, const Pen& pen, const std::vector<Figure>& figures, int width,
                std::vector<Figure>* out, const RECT* within) {
  std::vector<Figure> centred = figures;
  // Moves each point to the centre of its nearest pixel, so that a stroke lies evenly about the
  // pixels a thin line would take: 3.2 becomes 3.5 and 3.7 becomes 4.5.
  for (Figure& f : centred)
    for (PointD& p : f.points)
      p = PointD{std::floor(std::clamp(p.x, -1e12, 1e12) + 0.5) + 0.5, std::floor(std::clamp(p.y, -1e12, 1e12) + 0.5) + 0.5};
  // Caps and joins of the pen's own count for geometric pens; others are round throughout.
  int cap = pen.geometric ? pen.endCap : PS_ENDCAP_ROUND;
  int join = pen.geometric ? pen.join : PS_JOIN_ROUND;
  WidenFigures(centred, width, cap, join, dc.state.miterLimit, out, within);
}

int BezierBudget(size_t segments) {
  // One segment gets the cap of 1024 steps, 10000 get 2097152 / 10000 = 209 each, and a million
  // still get the least, 4.
  return int(std::clamp<size_t>(kCurvePoints / std::max<size_t>(segments, 1), 4, 1024));
}

RECT DrawingBox(DeviceContext& dc) {
  Bitmap* bm = TargetBitmap(dc);
  return bm ? RECT{0, 0, bm->width, bm->height} : RECT{0, 0, 0, 0};
}

// Appends the points after p[0], which the caller has to hold already, so the segments of a longer
// curve chain without doubled points.
void FlattenBezier(const PointD* p, std::vector<PointD>* out, const RECT& bitmap, int most) {
  // The curve keeps inside its control points' hull: one far from the
  // bitmap changes no pixel drawn as its chord.
  BoxD box = BoxOf(p, 4);
  // The second test catches a box of infinite width, which could not be stepped along.
  if (box.Misses(bitmap.left, bitmap.top, bitmap.right, bitmap.bottom, 2) || !(box.r - box.l < 1e300)) {
    out->push_back(p[3]);
    return;
  }
  double len = 0;
  for (int i = 0; i < 3; ++i) len += std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
  // The control polygon is at least as long as the curve, so a step covers about two pixels or
  // less: length 300 gives 150 steps if the budget allows. The inner max keeps the clamp's bounds
  // in order for a small budget.
  int steps = std::isfinite(len) ? std::clamp(int(std::min(len, 1e6) / 2), 4, std::max(4, most)) : 4;
  for (int k = 1; k <= steps; ++k) {
    double t = double(k) / steps, u = 1 - t;
    // The last step has t = 1 and u = 0, so the curve ends exactly on p[3].
    double x = u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x;
    double y = u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y;
    out->push_back(PointD{x, y});
  }
}

}  // namespace orv::gdi
