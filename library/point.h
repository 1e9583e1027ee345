// A pair of integers read from records: positions, offsets and sizes.
#pragma once

#include <cstdint>

class KZByteReader;

class ORVPoint {
 public:
  constexpr ORVPoint() = default;
  constexpr ORVPoint(int32_t px, int32_t py) : x(px), y(py) {}

  constexpr bool operator==(const ORVPoint& other) const { return x == other.x && y == other.y; }

  // Two u32, x then y; a value the record no longer holds reads as 0.
  void Read(KZByteReader& reader);

  int32_t x = 0;
  int32_t y = 0;
};
