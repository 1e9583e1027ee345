/*
 * Deals out the numbers 0 to n-1 in random order, forwards or backwards, shuffling anew at either
 * end unless that is switched off.
 */
#include "runtime/random_order.h"

#include <cstddef>
#include <utility>

#include "platform/crt/rand.h"

void ORVRandomOrder::SetCount(int32_t n) {
  count = n > 0 ? n : 0;
  order.assign(size_t(count), 0);
  for (int32_t i = 0; i < count; ++i) order[size_t(i)] = i;
  Shuffle();
}

void ORVRandomOrder::Shuffle() {
  if (count <= 0) return;
  const int32_t a = order.front();
  const int32_t b = order.back();
  for (int32_t i = 0; i < count; ++i) order[size_t(i)] = i;
  for (int32_t i = 0; i + 1 < count; ++i) {
    int32_t j = i + orv::crt::rand() % (count - i);
    std::swap(order[size_t(i)], order[size_t(j)]);
  }
  // The old last entry must not come first, nor the old first entry last, since stepping across
  // the seam would repeat it. Old 0,1,2 and new 2,0,1 becomes 1,0,2.
  if (a == order.back() || b == order.front()) std::swap(order.front(), order.back());
}

int32_t ORVRandomOrder::Next() {
  if (count <= 0) return -1;
  if (++position >= count) {
    position = 0;
    if (reshuffleOnWrap) Shuffle();
  }
  return order[size_t(position)];
}

int32_t ORVRandomOrder::Previous() {
  if (count <= 0) return -1;
  if (--position < 0) {
    position = count - 1;
    if (reshuffleOnWrap) Shuffle();
  }
  return order[size_t(position)];
}

int32_t ORVRandomOrder::Current() const {
  if (count <= 0 || position < 0 || position >= count) return -1;
  return order[size_t(position)];
}
