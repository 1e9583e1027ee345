/*
 * Drives the drawing and region calls with pseudo-random arguments from generators with fixed
 * seeds. Almost no result is checked: the point is to get through every round without a crash or a
 * stray memory access. The first test draws on one small surface, partly from a second one, with
 * objects and DC settings that are chosen anew each round. The second builds regions from extreme
 * coordinates, combines and moves them, and then clips a small surface with the result.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

// Random calls with wild coordinates, extents and operations between
// bitmaps of every drawable format: nothing may read or write outside a
// bitmap, which the sanitizer build checks (pixels are allocated exactly).
TEST(Robustness, RandomCallsStayInsideTheirBitmaps) {
  // The seed is fixed so that a failure can be repeated with the same build. Function arguments
  // are evaluated in no set order, so another compiler may hand the same draws to different
  // parameters.
  std::mt19937 rng(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Mixes values around the bitmap's edges, far outside it and across nearly the whole int range,
  // where sums and differences can overflow. The last range leans towards negative values. The
  // most negative int itself is never drawn.
  auto coord = [&] {
    switch (pick(0, 3)) {
      case 0: return pick(-3, 40);
      case 1: return pick(-100000, 100000);
      case 2: return pick(-2147483647, 2147483647);
      default: return pick(-40, 3);
    }
  };
  std::vector<uint32_t> pal(256);
  // Multiplying by 0x010101 copies the index into all three colour bytes, giving a grey ramp: 5
  // becomes 0x050505.
  for (uint32_t i = 0; i < 256; ++i) pal[i] = i * 0x010101u;
  const int depths[] = {1, 8, 24, 32};
  // The calls below pick an index from 0 to 10, so a change in the length of this list must be
  // matched there.
  const DWORD rops[] = {SRCCOPY, SRCINVERT, SRCAND, SRCPAINT, 0x00220326, NOTSRCCOPY, PATCOPY, PATINVERT, DSTINVERT,
                        BLACKNESS, 0x00B8074A};
  for (int round = 0; round < 1500; ++round) {
    int da = depths[pick(0, 3)], db = depths[pick(0, 3)];
    // Bitmaps are at most 33 by 17, so even the small coordinates often cross an edge. Only 8-bit
    // surfaces get a colour table.
    Surface a(pick(1, 33), pick(1, 17), da, da == 8 ? pal.data() : nullptr, da == 8 ? 256 : 0, pick(0, 1));
    Surface b(pick(1, 33), pick(1, 17), db, db == 8 ? pal.data() : nullptr, db == 8 ? 256 : 0, pick(0, 1));
    HBRUSH brush = pick(0, 1) ? CreateSolidBrush(RGB(pick(0, 255), pick(0, 255), pick(0, 255)))
                              : CreateHatchBrush(pick(0, 5), RGB(pick(0, 255), 0, 0));
    HPEN pen = CreatePen(pick(0, 6), pick(0, 5), RGB(0, pick(0, 255), 0));
    SelectObject(a.dc, brush);
    SelectObject(a.dc, pen);
    SetBkMode(a.dc, pick(1, 2));
    SetROP2(a.dc, pick(1, 16));
    // About a third of the rounds have a clip and a quarter a moved origin, which adds further
    // offsets to the wild coordinates.
    if (pick(0, 2) == 0) IntersectClipRect(a.dc, coord(), coord(), coord(), coord());
    if (pick(0, 3) == 0) SetViewportOrgEx(a.dc, coord(), coord(), nullptr);
    // Twelve calls share one pair of surfaces, so later ones meet the pixels and the current
    // position that earlier ones left behind.
    for (int call = 0; call < 12; ++call) {
      switch (pick(0, 11)) {
        case 0: BitBlt(a.dc, coord(), coord(), coord(), coord(), b.dc, coord(), coord(), rops[pick(0, 10)]); break;
        case 1:
          StretchBlt(a.dc, coord(), coord(), coord(), coord(), b.dc, coord(), coord(), coord(), coord(), rops[pick(0, 10)]);
          break;
        case 2: Ellipse(a.dc, coord(), coord(), coord(), coord()); break;
        case 3: RoundRect(a.dc, coord(), coord(), coord(), coord(), coord(), coord()); break;
        case 4: Rectangle(a.dc, coord(), coord(), coord(), coord()); break;
        case 5: {
          POINT p[5];
          // All five points are filled in, though the call may use as few as two.
          for (auto& q : p) q = POINT{coord(), coord()};
          if (pick(0, 1)) Polygon(a.dc, p, pick(2, 5));
          else Polyline(a.dc, p, pick(2, 5));
          break;
        }
        case 6:
          MoveToEx(a.dc, coord(), coord(), nullptr);
          LineTo(a.dc, coord(), coord());
          break;
        case 7: {
          // The corners are drawn independently, so the rectangle may be empty or inverted.
          RECT r{coord(), coord(), coord(), coord()};
          FillRect(a.dc, &r, brush);
          FrameRect(a.dc, &r, brush);
          break;
        }
        case 8: TextOut(a.dc, coord(), coord(), "Wj\xe9!", 4); break;
        case 9: {
          RECT r{coord(), coord(), coord(), coord()};
          DrawText(a.dc, "word wrap me please", -1, &r, DT_WORDBREAK | (pick(0, 1) ? DT_CENTER : 0));
          break;
        }
        case 10: {
          // The colour array gives room for the 256 entries that an 8-bit header with a zero
          // colour count implies.
          struct {
            BITMAPINFOHEADER h;
            RGBQUAD c[256];
          } info{};
          // A negative height declares the same bits top-down. Both signs describe the same amount
          // of memory, so the random source rectangle has to be cut to b's size either way.
          info.h = {sizeof(BITMAPINFOHEADER), b.width, pick(0, 1) ? b.height : -b.height, 1, WORD(b.bpp), BI_RGB, 0, 0,
                    0, 0, 0};
          StretchDIBits(a.dc, coord(), coord(), coord(), coord(), coord(), coord(), coord(), coord(), b.bits,
                        reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, rops[pick(0, 10)]);
          break;
        }
        // The start point stays near the bitmap so that many fills really begin inside it; the
        // others test a start just outside.
        case 11: ExtFloodFill(a.dc, pick(-2, 40), pick(-2, 20), RGB(0, 0, 0), pick(0, 1)); break;
      }
    }
    // Stock objects go back in first, so that the brush and pen are not deleted while selected.
    SelectObject(a.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(a.dc, GetStockObject(BLACK_PEN));
    DeleteObject(brush);
    DeleteObject(pen);
  }
  SUCCEED();
}

TEST(Robustness, RegionsWithWildCoordinates) {
  std::mt19937 rng(99);
  // Shifting right by 0 to 31 bits spreads the values over every magnitude, from nearly the full
  // int range down to 0 or -1.
  auto coord = [&] { return std::uniform_int_distribution<int>(-2147483647, 2147483647)(rng) >> (rng() % 32); };
  for (int i = 0; i < 4; ++i) {
    HRGN a = CreateRectRgn(coord(), coord(), coord(), coord());
    // The extra shift by 12 keeps each coordinate between -524288 and 524287, so the ellipse spans
    // about a million rows at most.
    HRGN b = CreateEllipticRgn(coord() >> 12, coord() >> 12, coord() >> 12, coord() >> 12);
    POINT p[4] = {{coord(), coord()}, {coord(), coord()}, {coord(), coord()}, {coord(), coord()}};
    HRGN c = CreatePolygonRgn(p, 4, (i & 1) ? WINDING : ALTERNATE);
    ASSERT_NE(a, nullptr);
    // The modes 1 to 5 run from RGN_AND to RGN_COPY. The region a is both a source and the target.
    CombineRgn(a, a, b, int(rng() % 5) + 1);
    // The polygon may yield no region, and then this step is skipped.
    if (c) CombineRgn(a, a, c, RGN_OR);
    OffsetRgn(a, coord(), coord());
    PtInRegion(a, coord(), coord());
    Surface s(8, 8, 24);
    SelectClipRgn(s.dc, a);
    PatBlt(s.dc, 0, 0, 8, 8, WHITENESS);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(c);
  }
}

}  // namespace
