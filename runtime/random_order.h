// A shuffled order of 0..n-1 with a position; stepping past either end
// shuffles again without repeating an entry across the seam.
#pragma once

#include <cstdint>
#include <vector>

class ORVRandomOrder {
 public:
  void SetCount(int32_t n);
  void Shuffle();
  // -1 for an empty order.
  int32_t Next();
  int32_t Previous();
  int32_t Current() const;
  int32_t GetPosition() const { return position; }
  int32_t GetCount() const { return count; }
  void SetReshuffleOnWrap(bool on) { reshuffleOnWrap = on ? 1 : 0; }

 private:
  std::vector<int32_t> order;
  int32_t count = 0;
  int32_t position = 0;
  int32_t reshuffleOnWrap = 1;
};
