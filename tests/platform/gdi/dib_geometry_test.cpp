/*
 * Checks the arithmetic that sizes DIB pixel data against values worked by hand: bytes per row,
 * bytes per image, and which depths and sides are refused.
 */
#include <gtest/gtest.h>

#include "platform/gdi/dib_geometry.h"

namespace {

using namespace orv::gdi;

// Row bytes worked by hand: bits rounded up to whole 32-bit words.
TEST(DibGeometry, RowBytesRoundToWords) {
  struct Case {
    int64_t width, bpp, bytes;
  } cases[] = {{1, 1, 4},      {32, 1, 4},     {33, 1, 8},       {1, 4, 4},   {9, 4, 8},  {3, 8, 4},
               {5, 8, 8},      {1, 24, 4},     {1023, 24, 3072}, {1024, 24, 3072}, {13, 24, 40}, {3, 16, 8},
               {7, 32, 28},    {-13, 24, 40},  {65535, 32, 262140}};
  // For 13 pixels at 24 bpp, 312 bits need 9.75 words, so 10 words or 40 bytes. The sign of the
  // width does not matter.
  for (const Case& c : cases) EXPECT_EQ(DibRowBytes(c.width, c.bpp), c.bytes) << c.width << " x " << c.bpp;
}

TEST(DibGeometry, ImageBytesRefuseWhatCannotExist) {
  size_t bytes = 0;
  EXPECT_TRUE(DibImageBytes(13, -7, 24, &bytes));
  EXPECT_EQ(bytes, 40u * 7);
  EXPECT_TRUE(DibImageBytes(kMaxDibSide, kMaxDibSide, 32, &bytes));
  // The product is above 32 bits, so the cast must come before the multiplication.
  EXPECT_EQ(bytes, size_t(262140) * 65535);
  struct Case {
    const char* name;
    int64_t width, height, bpp;
    uint64_t limit;
  } refused[] = {{"no width", 0, 5, 24, UINT64_MAX},
                 {"no height", 5, 0, 24, UINT64_MAX},
                 {"too wide", kMaxDibSide + 1, 1, 8, UINT64_MAX},
                 {"too tall", 1, -(kMaxDibSide + 1), 8, UINT64_MAX},
                 {"bad depth", 4, 4, 2, UINT64_MAX},
                 {"no depth", 4, 4, 0, UINT64_MAX},
                 {"over the limit", 1024, 1024, 32, (uint64_t(4) << 20) - 1}};
  for (const Case& c : refused) {
    // The 7 is a marker: a refused call must leave the output untouched.
    bytes = 7;
    EXPECT_FALSE(DibImageBytes(c.width, c.height, c.bpp, &bytes, c.limit)) << c.name;
    EXPECT_EQ(bytes, 7u) << c.name;
  }
  // The limit is inclusive: exactly 4 MiB passes, while one byte less was refused above.
  EXPECT_TRUE(DibImageBytes(1024, 1024, 32, &bytes, uint64_t(4) << 20));
  for (int bpp : {1, 4, 8, 16, 24, 32}) EXPECT_TRUE(IsDibDepth(bpp));
  for (int bpp : {0, 2, 3, 12, 15, 48}) EXPECT_FALSE(IsDibDepth(bpp));
}

}  // namespace
