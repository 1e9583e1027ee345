/*
 * Scales by a ratio on unsigned magnitudes and puts the sign back last.
 */
#include "platform/kernel/mul_div.h"

#include <cstdint>

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = int64_t(a) * b;
  bool negative = (p < 0) != (c < 0);
  // |a * b| <= 2^62 and |c| <= 2^31: no wrap in 64 bits.
  uint64_t num = p < 0 ? uint64_t(-p) : uint64_t(p);
  uint64_t den = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
  // Adding half the divisor rounds: 7 * 1 / 2 gives (7 + 1) / 2 = 4.
  uint64_t r = (num + den / 2) / den;
  if (negative ? r > uint64_t(INT32_MAX) + 1 : r > uint64_t(INT32_MAX)) return -1;
  return negative ? int(-int64_t(r)) : int(r);
}
