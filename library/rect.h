// The rectangle used for every position and area: right and bottom are
// exclusive. Stored as four u32, left, top, right, bottom.
#pragma once

#include <cstdint>

#include "library/point.h"
#include "platform/types.h"

class KZByteReader;

// Narrows a 64-bit coordinate or extent to the int32 that GDI calls take,
// sticking at the ends of the range instead of wrapping.
constexpr int32_t ClampToInt32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

class ORVRect {
 public:
  constexpr ORVRect() = default;
  constexpr ORVRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  constexpr ORVRect(const ORVRect&) = default;
  constexpr ORVRect& operator=(const ORVRect&) = default;

  constexpr bool operator==(const ORVRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }

  void Assign(const ORVRect& other) { *this = other; }
  // The common area of a and b; an empty result becomes all zeros and answers false.
  bool Intersect(const ORVRect& a, const ORVRect& b);
  // Clips to other without the emptiness test: the result may be inverted.
  bool ClipTo(const ORVRect& other);
  void Union(const ORVRect& a, const ORVRect& b);
  void Inflate(int32_t dx, int32_t dy);
  void AddPoint(const ORVPoint& p);
  void SubtractPoint(const ORVPoint& p);
  ORVRect Offset(int32_t dx, int32_t dy) const;
  // Moved by (dx, dy) in 64 bits, each edge kept to int32, so far-off
  // rectangles of a damaged record stay in range.
  constexpr ORVRect MovedBy(int64_t dx, int64_t dy) const {
    return ORVRect(ClampToInt32(left + dx), ClampToInt32(top + dy), ClampToInt32(right + dx),
                   ClampToInt32(bottom + dy));
  }
  // Shrinks the box to shape's width-to-height ratio, inside the box.
  void FitAspect(const ORVRect& shape, bool centre);

  // Extents of a damaged rectangle overflow 32 bits (left INT32_MIN, right
  // INT32_MAX): computed in 64 bits, kept to what GDI calls take.
  constexpr int64_t ExactWidth() const { return int64_t(right) - left; }
  constexpr int64_t ExactHeight() const { return int64_t(bottom) - top; }
  constexpr int32_t Width() const { return ClampToInt32(ExactWidth()); }
  constexpr int32_t Height() const { return ClampToInt32(ExactHeight()); }

  operator RECT() const { return RECT{left, top, right, bottom}; }

  // Four u32 edges; each edge the record no longer holds reads as 0.
  void Read(KZByteReader& reader);

  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
