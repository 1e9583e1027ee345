/*
 * Does set arithmetic on pixel areas held as half-open rectangles in horizontal bands, sorted by
 * top and then by left. Combine and FromSpans both build their result from the top down, handing
 * one band of x intervals at a time to AppendBand, which merges it into the band above when the
 * two match. That merging keeps the lists short and lets operator== compare areas rectangle by
 * rectangle. BandCursor reads the operands in the same downward order, so a combination passes
 * over each list once.
 */
#include "platform/gdi/region.h"

#include <algorithm>

#include "platform/gdi/gdi.h"

namespace orv::gdi {

namespace {

using Intervals = std::vector<std::pair<int, int>>;

// Appends one band's intervals, joining it to the band above when they match.
void AppendBand(std::vector<RECT>& out, size_t& lastBandStart, int y0, int y1, const Intervals& iv) {
  // An empty band leaves lastBandStart alone. The gap shows up later, because the next band's y0
  // no longer equals the stored bottom.
  if (iv.empty()) return;
  if (lastBandStart < out.size() && out[lastBandStart].bottom == y0 &&
      out.size() - lastBandStart == iv.size()) {
    bool same = true;
    for (size_t i = 0; i < iv.size(); ++i)
      if (out[lastBandStart + i].left != iv[i].first || out[lastBandStart + i].right != iv[i].second) {
        same = false;
        break;
      }
    // Stretching replaces adding: rows [0,5) and [5,9) with equal intervals become one band [0,9).
    if (same) {
      for (size_t i = lastBandStart; i < out.size(); ++i) out[i].bottom = y1;
      return;
    }
  }
  lastBandStart = out.size();
  for (auto& p : iv) out.push_back(RECT{p.first, y0, p.second, y1});
}

// Walks a banded rectangle list downwards: the intervals of the band that
// covers [y0, y1), for y0 increasing from call to call.
class BandCursor {
 public:
  // The list is held by reference, so it must outlive the cursor and stay unchanged during the
  // walk.
  explicit BandCursor(const std::vector<RECT>& rects) : rects_(rects) {}
  void Get(int y0, Intervals* out) {
    out->clear();
    while (i_ < rects_.size() && rects_[i_].bottom <= y0) ++i_;
    // The band at i_ starts below y0, so y0 lies in a gap. i_ stays put, since a later call may
    // reach that band.
    if (i_ >= rects_.size() || rects_[i_].top > y0) return;
    int top = rects_[i_].top;
    for (size_t j = i_; j < rects_.size() && rects_[j].top == top; ++j) out->emplace_back(rects_[j].left, rects_[j].right);
  }

 private:
  const std::vector<RECT>& rects_;
  size_t i_ = 0;
};

bool Apply(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

}  // namespace

bool IntersectRects(RECT* out, const RECT& a, const RECT& b) {
  // Built in a local first, so out may point at a or b. Rectangles that merely touch count as not
  // meeting.
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (RectEmpty(r)) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  *out = r;
  return true;
}

Region::Region(const RECT& r) {
  if (!RectEmpty(r)) rects_.push_back(r);
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  std::vector<int> ys;
  for (const RECT& r : a.rects_) ys.insert(ys.end(), {int(r.top), int(r.bottom)});
  for (const RECT& r : b.rects_) ys.insert(ys.end(), {int(r.top), int(r.bottom)});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region result;
  size_t lastBand = 0;
  std::vector<int> xs;
  BandCursor ca(a.rects_), cb(b.rects_);
  Intervals ia, ib;
  // Between two neighbouring ys neither operand changes, so one row of x tests settles the whole
  // strip. For a = [0,10)x[0,10), b = [5,15)x[5,15) and RGN_DIFF, the strips starting at 0, 5 and
  // 10 give x [0,10), [0,5) and nothing.
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int y0 = ys[i], y1 = ys[i + 1];
    ca.Get(y0, &ia);
    cb.Get(y0, &ib);
    if (ia.empty() && ib.empty()) continue;
    xs.clear();
    for (auto& p : ia) xs.insert(xs.end(), {p.first, p.second});
    for (auto& p : ib) xs.insert(xs.end(), {p.first, p.second});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Intervals out;
    size_t pa = 0, pb = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      int x0 = xs[k], x1 = xs[k + 1];
      while (pa < ia.size() && ia[pa].second <= x0) ++pa;
      while (pb < ib.size() && ib[pb].second <= x0) ++pb;
      bool inA = pa < ia.size() && ia[pa].first <= x0;
      bool inB = pb < ib.size() && ib[pb].first <= x0;
      if (!Apply(mode, inA, inB)) continue;
      // Pieces that touch are joined, so the XOR of [0,5) and [5,10) is the single interval
      // [0,10).
      if (!out.empty() && out.back().second == x0)
        out.back().second = x1;
      else
        out.emplace_back(x0, x1);
    }
    AppendBand(result.rects_, lastBand, y0, y1, out);
  }
  return result;
}

Region Region::FromSpans(const std::vector<Span>& input) {
  std::vector<Span> spans;
  spans.reserve(input.size());
  for (const Span& s : input)
    if (s.x1 > s.x0) spans.push_back(s);
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
  Region result;
  size_t lastBand = 0;
  size_t i = 0;
  while (i < spans.size()) {
    int y = spans[i].y;
    Intervals iv;
    // Input spans may touch or overlap: [0,4), [4,8) and [5,6) become [0,8). The max keeps a
    // contained span from shortening the piece.
    for (; i < spans.size() && spans[i].y == y; ++i) {
      if (!iv.empty() && spans[i].x0 <= iv.back().second)
        iv.back().second = std::max(iv.back().second, spans[i].x1);
      else
        iv.emplace_back(spans[i].x0, spans[i].x1);
    }
    AppendBand(result.rects_, lastBand, y, y + 1, iv);
  }
  return result;
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) {
    // Summed in 64 bits, so the addition cannot overflow before the clamp.
    r.left = ClampCoord(int64_t(r.left) + dx);
    r.right = ClampCoord(int64_t(r.right) + dx);
    r.top = ClampCoord(int64_t(r.top) + dy);
    r.bottom = ClampCoord(int64_t(r.bottom) + dy);
  }
}

bool Region::Contains(int x, int y) const {
  for (const RECT& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

bool Region::Intersects(const RECT& q) const {
  RECT tmp;
  for (const RECT& r : rects_)
    if (IntersectRects(&tmp, r, q)) return true;
  return false;
}

RECT BoundsOf(const std::vector<RECT>& rects) {
  if (rects.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects[0];
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

RECT Region::Box() const { return BoundsOf(rects_); }

int Region::Complexity() const {
  return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::operator==(const Region& o) const {
  if (rects_.size() != o.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const RECT &a = rects_[i], &b = o.rects_[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

}  // namespace orv::gdi
