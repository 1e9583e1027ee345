/*
 * Does rectangle arithmetic on edges, in place except for Offset, and reads rectangles and points
 * from records in stored order.
 */
#include "library/rect.h"

#include <algorithm>

#include "library/byte_reader.h"

// Touching is not overlapping, as right is exclusive: 0..10 and 10..20 give left 10, right 10,
// hence empty. Each edge is read before it is written, so the result may be a or b itself.
bool ORVRect::Intersect(const ORVRect& a, const ORVRect& b) {
  left = std::max(a.left, b.left);
  top = std::max(a.top, b.top);
  right = std::min(a.right, b.right);
  bottom = std::min(a.bottom, b.bottom);
  // Compare edges rather than subtract them: extreme values must not overflow.
  if (right <= left || bottom <= top) {
    left = top = right = bottom = 0;
    return false;
  }
  return true;
}

bool ORVRect::ClipTo(const ORVRect& other) {
  left = std::max(left, other.left);
  top = std::max(top, other.top);
  right = std::min(right, other.right);
  bottom = std::min(bottom, other.bottom);
  return true;
}

// Empty inputs are not skipped: an all-zero rectangle joined with (10, 10, 20, 20) gives (0, 0,
// 20, 20).
void ORVRect::Union(const ORVRect& a, const ORVRect& b) {
  left = std::min(a.left, b.left);
  top = std::min(a.top, b.top);
  right = std::max(a.right, b.right);
  bottom = std::max(a.bottom, b.bottom);
}

void ORVRect::Inflate(int32_t dx, int32_t dy) {
  left -= dx;
  top -= dy;
  right += dx;
  bottom += dy;
}

void ORVRect::AddPoint(const ORVPoint& p) {
  left += p.x;
  right += p.x;
  top += p.y;
  bottom += p.y;
}

void ORVRect::SubtractPoint(const ORVPoint& p) {
  left -= p.x;
  right -= p.x;
  top -= p.y;
  bottom -= p.y;
}

ORVRect ORVRect::Offset(int32_t dx, int32_t dy) const {
  return ORVRect(left + dx, top + dy, right + dx, bottom + dy);
}

void ORVRect::FitAspect(const ORVRect& shape, bool centre) {
  int64_t W = int64_t(right) - left, H = int64_t(bottom) - top;
  int64_t w = int64_t(shape.right) - shape.left, h = int64_t(shape.bottom) - shape.top;
  // A shape without width or height has no ratio; the box stays as it is.
  if (w == 0 || h == 0) return;
  // 64-bit products: picture sizes times screen sizes overflow 32 bits.
  int64_t fitW = H * w / h;
  // For an 800 by 600 box and a 400 by 100 shape, fitW is 2400 and fitH is 200. Only the height
  // shrinks, and centring moves top down by 200. With positive sizes at most one of the two
  // branches applies.
  int64_t fitH = W * h / w;
  if (fitW < W) {
    if (centre) left += static_cast<int32_t>((W - fitW) / 2);
    // Measured from the left edge after centring, so the width comes out as fitW either way.
    right = static_cast<int32_t>(left + fitW);
  }
  if (fitH < H) {
    if (centre) top += static_cast<int32_t>((H - fitH) / 2);
    bottom = static_cast<int32_t>(top + fitH);
  }
}

void ORVRect::Read(KZByteReader& reader) {
  left = reader.I32Or(0);
  top = reader.I32Or(0);
  right = reader.I32Or(0);
  bottom = reader.I32Or(0);
}

void ORVPoint::Read(KZByteReader& reader) {
  x = reader.I32Or(0);
  y = reader.I32Or(0);
}
