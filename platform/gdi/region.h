// Regions as sets of disjoint rectangles kept in horizontal bands, with the
// boolean operations clipping and update areas need.
#pragma once

#include <vector>

#include "platform/types.h"

namespace orv::gdi {

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r);

  // Rows of spans: each row y gives [x0, x1) pieces, in order.
  struct Span {
    int y;
    int x0;
    int x1;
  };
  static Region FromSpans(const std::vector<Span>& spans);

  static Region Combine(const Region& a, const Region& b, int mode);
  void Offset(int dx, int dy);
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& r) const;
  RECT Box() const;
  bool Empty() const { return rects_.empty(); }
  int Complexity() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  const std::vector<RECT>& Rects() const { return rects_; }
  bool operator==(const Region& other) const;

 private:
  std::vector<RECT> rects_;  // disjoint, banded, sorted by top then left
};

bool IntersectRects(RECT* out, const RECT& a, const RECT& b);
// The smallest rectangle holding all of rects; all 0 for none.
RECT BoundsOf(const std::vector<RECT>& rects);

// Coordinates are kept within +-2^30 so that widths and sums cannot
// overflow; nothing that far out is ever on a bitmap.
constexpr int kCoordLimit = 0x3FFFFFFF;
inline int ClampCoord(int64_t v) { return v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : int(v); }
inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace orv::gdi
