// The rectangle used for every position and area: right and bottom are
// exclusive. Stored as four u32, left, top, right, bottom.
#pragma once

#include <cstdint>

#include "library/point.h"
#include "platform/types.h"

class ORVFile;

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
  // Shrinks the box to shape's width-to-height ratio, inside the box.
  void FitAspect(const ORVRect& shape, bool centre);

  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }

  operator RECT() const { return RECT{left, top, right, bottom}; }

  // Each edge the record no longer holds reads as 0. Defined with the file
  // layer (runtime/rect_read.cpp).
  void Read(ORVFile& file);

  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
