// Every row loop of the blitter against a pixel-by-pixel model of the
// blit: destination pixel j of n takes source pixel j * sourceExtent / n
// (counted from the far end when mirrored), combined by the operation's
// bitwise formula; pixels without a source stay. Widths and offsets are
// chosen to leave odd tails after whole blocks and words, rows padded to
// 32 bits, and masks with whole runs beside mixed bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

struct Op {
  const char* name;
  DWORD rop;
  uint32_t (*f)(uint32_t d, uint32_t s);
};

const Op kOps[] = {{"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s) { return s; }},
                   {"SRCINVERT", SRCINVERT, [](uint32_t d, uint32_t s) { return d ^ s; }},
                   {"SRCAND", SRCAND, [](uint32_t d, uint32_t s) { return d & s; }},
                   {"SRCPAINT", SRCPAINT, [](uint32_t d, uint32_t s) { return d | s; }},
                   {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s) { return ~s; }},
                   {"DSna", 0x00220326, [](uint32_t d, uint32_t s) { return d & ~s; }},
                   {"SRCERASE", SRCERASE, [](uint32_t d, uint32_t s) { return s & ~d; }}};

std::vector<uint32_t> GreyRamp() {
  std::vector<uint32_t> t(256);
  for (uint32_t i = 0; i < 256; ++i) t[i] = i << 16 | i << 8 | i;
  return t;
}

// Pixels by picture row (the helper's rows are rows in memory).
uint32_t At(const Surface& s, bool bottomUp, int x, int y) { return s.Value(x, bottomUp ? s.height - 1 - y : y); }
void Put(Surface& s, bool bottomUp, int x, int y, uint32_t v) { s.SetValue(x, bottomUp ? s.height - 1 - y : y, v); }

uint32_t Noise(int x, int y, int salt) { return uint32_t((x * 2654435761u) ^ (y * 40503u) ^ (salt * 977u)) >> 5; }

// The source pixel of destination position `at` for a blit of extent
// (origin, size) from (sourceOrigin, sourceSize); -1 outside `limit`.
int SourceOf(int at, int origin, int size, int sourceOrigin, int sourceSize, int limit) {
  int64_t start = size < 0 ? int64_t(origin) + size : origin, n = std::llabs(size);
  int64_t sourceStart = sourceSize < 0 ? int64_t(sourceOrigin) + sourceSize : sourceOrigin;
  int64_t j = at - start;
  if (j < 0 || j >= n) return -2;  // not part of the blit
  if ((size < 0) != (sourceSize < 0)) j = n - 1 - j;
  int64_t s = sourceStart + j * std::llabs(sourceSize) / n;
  return s >= 0 && s < limit ? int(s) : -1;
}

struct Geometry {
  const char* name;
  int x, width, sx, sourceWidth;  // horizontal; rows follow the same rule
  int y, height, sy, sourceHeight;
};

const Geometry kGeometries[] = {
    {"one to one, aligned", 0, 131, 0, 131, 0, 3, 0, 3},
    {"one to one, shifted odd tail", 3, 97, 5, 97, 1, 3, 0, 3},
    {"narrow", 2, 7, 1, 7, 0, 2, 1, 2},
    {"one word and a tail", 1, 65, 0, 65, 0, 2, 0, 2},
    {"past the source edge", 0, 140, 20, 140, 0, 4, 2, 4},
    {"past the destination edge", 100, 80, 0, 80, -1, 4, 0, 4},
    {"stretch twice", 0, 130, 4, 65, 0, 4, 0, 2},
    {"shrink", 1, 50, 0, 131, 0, 2, 0, 4},
    {"mirrored", 131, -131, 0, 131, 0, 3, 0, 3},
    {"mirrored stretch", 5, 120, 130, -60, 4, -4, 0, 2},
};

struct Format {
  const char* name;
  int bpp;
  bool bottomUp;
};

const Format kFormats[] = {{"24 bits", 24, false}, {"24 bits bottom-up", 24, true}, {"32 bits", 32, false},
                           {"8 bits", 8, false}};

// Runs the blit on random pixels and checks every destination pixel.
void Check(const Format& fmt, const Geometry& g, const Op& op, const Surface& src, bool sourceUp, bool mono) {
  const int width = 141, height = 5;  // 141 x 3 bytes: padded rows
  auto ramp = GreyRamp();
  const bool indexed = fmt.bpp == 8;
  Surface dst(width, height, fmt.bpp, indexed ? ramp.data() : nullptr, indexed ? 256 : 0, fmt.bottomUp);
  uint32_t ones = indexed ? 0xFF : 0xFFFFFF;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Put(dst, fmt.bottomUp, x, y, Noise(x, y, 1) & ones);
  std::vector<uint32_t> before(size_t(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) before[size_t(y * width + x)] = At(dst, fmt.bottomUp, x, y);
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(dst.dc, g.x, g.y, g.width, g.height, src.dc, g.sx, g.sy, g.sourceWidth, g.sourceHeight,
                         op.rop));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t d = before[size_t(y * width + x)], want = d;
      int column = SourceOf(x, g.x, g.width, g.sx, g.sourceWidth, src.width);
      int row = SourceOf(y, g.y, g.height, g.sy, g.sourceHeight, src.height);
      if (column >= 0 && row >= 0) {
        uint32_t s = At(src, sourceUp, column, row);
        if (mono) s = s ? ones : 0;  // black and white through the default colours
        want = op.f(d, s) & ones;
      }
      ASSERT_EQ(At(dst, fmt.bottomUp, x, y), want) << "at " << x << "," << y;
    }
}

TEST(RowLoops, EqualFormatsMatchThePixelRule) {
  auto ramp = GreyRamp();
  for (const Format& fmt : kFormats) {
    const bool indexed = fmt.bpp == 8;
    Surface src(150, 6, fmt.bpp, indexed ? ramp.data() : nullptr, indexed ? 256 : 0, !fmt.bottomUp);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 150; ++x) Put(src, !fmt.bottomUp, x, y, Noise(x, y, 2) & (indexed ? 0xFF : 0xFFFFFF));
    for (const Geometry& g : kGeometries)
      for (const Op& op : kOps) {
        SCOPED_TRACE(testing::Message() << fmt.name << ", " << g.name << ", " << op.name);
        Check(fmt, g, op, src, !fmt.bottomUp, false);
      }
  }
}

// Masks: whole 32-pixel runs of 0 and of 1 beside mixed bytes, the shapes
// the expansion treats apart.
TEST(RowLoops, MonochromeSourcesMatchThePixelRule) {
  Surface mask(150, 6, 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 150; ++x) {
      int band = (x + 8 * y) / 32;
      mask.SetValue(x, y, band % 3 == 0 ? 0 : band % 3 == 1 ? 1 : Noise(x, y, 3) & 1);
    }
  for (const Format& fmt : kFormats)
    for (const Geometry& g : kGeometries)
      for (const Op& op : kOps) {
        SCOPED_TRACE(testing::Message() << fmt.name << ", " << g.name << ", " << op.name);
        Check(fmt, g, op, mask, false, true);
      }
}

// A clip region of several rectangles cuts every row loop's spans, and the
// repeated rows of a stretch stay inside it.
TEST(RowLoops, ClipRegionsCutTheSpans) {
  for (DWORD rop : {SRCCOPY, SRCINVERT}) {
    SCOPED_TRACE(rop);
    Surface src(70, 4, 24), dst(140, 8, 24);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 70; ++x) src.SetValue(x, y, Noise(x, y, 4) & 0xFFFFFF);
    dst.Fill(0x123456);
    HRGN a = CreateRectRgn(3, 1, 40, 5), b = CreateRectRgn(60, 2, 139, 7);
    CombineRgn(a, a, b, RGN_OR);
    SelectClipRgn(dst.dc, a);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 140, 8, src.dc, 0, 0, 70, 4, rop));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 140; ++x) {
        bool inside = (x >= 3 && x < 40 && y >= 1 && y < 5) || (x >= 60 && x < 139 && y >= 2 && y < 7);
        uint32_t s = src.Value(x / 2, y / 2);
        uint32_t want = !inside ? 0x123456 : rop == SRCCOPY ? s : (s ^ 0x123456);
        ASSERT_EQ(dst.Value(x, y), want) << x << "," << y;
      }
    DeleteObject(a);
    DeleteObject(b);
  }
}

}  // namespace
