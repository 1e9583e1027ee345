#include "platform/kernel/mul_div.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndFailsOnOverflow) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {360, 50, 100, 180},
      {7, 1, 2, 4},
      {-7, 1, 2, -4},
      {7, 1, -2, -4},
      {-7, -1, 2, 4},
      {10, 3, 4, 8},    // 7.5 up
      {10, 1, 4, 3},    // 2.5 up
      {-10, 1, 4, -3},  // -2.5 away from zero
      {5, 1, 3, 2},     // 1.67
      {4, 1, 3, 1},     // 1.33
      {5, 5, 0, -1},    // division by 0
      {1 << 30, 4, 8, 1 << 29},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product needs 62 bits
      {INT_MAX, 2, 1, -1},                   // the result does not fit
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MIN, -1, 1, -1},
      {0, 12345, 7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace
