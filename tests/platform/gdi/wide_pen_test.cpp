// Wide pens: centred on the line, with end caps and joins; inside-frame
// pens kept in the box; widths that scale with the map.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

// Values as read from a 24-bit surface, with red in the high byte; RGB() puts it in the low one.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000;

// The cap and join flags are OR-ed into the style word. A kind left out is round, because both
// round flags are 0. The caller deletes the pen.
HPEN Geometric(int width, DWORD capAndJoin) {
  LOGBRUSH b{BS_SOLID, RGB(0, 0, 0), 0};
  return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | capAndJoin, DWORD(width), &b, 0, nullptr);
}

TEST(WidePens, ANinePixelLineIsCentredOnItsAxis) {
  Surface s(64, 64, 24);
  s.Fill(kWhite);
  HPEN pen = CreatePen(PS_SOLID, 9, RGB(0, 0, 0));
  SelectObject(s.dc, pen);
  MoveToEx(s.dc, 10, 20, nullptr);
  LineTo(s.dc, 50, 20);
  MoveToEx(s.dc, 30, 30, nullptr);
  LineTo(s.dc, 30, 60);
  // Nine pixels are the axis and four on each side. The probes sit well inside each line, away
  // from its caps.
  for (int d = -4; d <= 4; ++d) {
    EXPECT_EQ(s.Value(30, 20 + d), kBlack) << d;
    EXPECT_EQ(s.Value(30 + d, 45), kBlack) << d;
  }
  for (int d : {-5, 5}) {
    EXPECT_EQ(s.Value(30, 20 + d), kWhite) << d;
    EXPECT_EQ(s.Value(30 + d, 45), kWhite) << d;
  }
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(WidePens, EndCapsRoundSquareAndFlat) {
  // A 9-pixel line from x 20 to x 40 on row 30; probes past its end.
  struct {
    const char* name;
    HPEN pen;
    // The half width is 4.5 about the end (40, 30). (43, 30) is 3 along, inside a round or square
    // cap. (44, 26) is 4 along and 4 across, a distance of 5.7, so only the square cap covers it.
    // (46, 30) is past them all.
    bool pastEnd, pastEndCorner, beforeStart;
  } cases[] = {{"round (the default)", CreatePen(PS_SOLID, 9, 0), true, false, true},
               {"geometric round", Geometric(9, PS_ENDCAP_ROUND), true, false, true},
               {"square", Geometric(9, PS_ENDCAP_SQUARE), true, true, true},
               {"flat", Geometric(9, PS_ENDCAP_FLAT), false, false, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.pen, nullptr);
    Surface s(64, 64, 24);
    s.Fill(kWhite);
    SelectObject(s.dc, c.pen);
    MoveToEx(s.dc, 20, 30, nullptr);
    LineTo(s.dc, 40, 30);
    EXPECT_EQ(s.Value(30, 26), kBlack);
    EXPECT_EQ(s.Value(39, 30), kBlack);
    EXPECT_EQ(s.Value(43, 30) == kBlack, c.pastEnd);
    EXPECT_EQ(s.Value(44, 26) == kBlack, c.pastEndCorner);
    EXPECT_EQ(s.Value(17, 30) == kBlack, c.beforeStart);
    EXPECT_EQ(s.Value(46, 30), kWhite);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    // The table creates its pens up front, one for each case, so each turn deletes its own.
    DeleteObject(c.pen);
  }
}

TEST(WidePens, JoinsMiterBevelAndRound) {
  // Right, then up: the outer corner is below right of (40, 50).
  struct {
    const char* name;
    DWORD join;
    float miterLimit;
    // The half width is 5, so a full miter reaches (45, 55). (44, 54) is offset by 4 and 4:
    // outside the bevel, which cuts where the offsets add up to 5, and outside the round join at a
    // distance of 5.7. (42, 52), offset by 2 and 2, is inside them all. At a right angle the miter
    // is 1.41 times the width, so a limit of 10 allows it and 1 does not.
    bool farCorner, nearCorner;
  } cases[] = {{"miter", PS_JOIN_MITER, 10, true, true},
               {"miter over its limit becomes bevel", PS_JOIN_MITER, 1, false, true},
               {"bevel", PS_JOIN_BEVEL, 10, false, true},
               {"round", PS_JOIN_ROUND, 10, false, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(64, 64, 24);
    s.Fill(kWhite);
    HPEN pen = Geometric(10, PS_ENDCAP_FLAT | c.join);
    SelectObject(s.dc, pen);
    ASSERT_TRUE(SetMiterLimit(s.dc, c.miterLimit, nullptr));
    POINT pts[] = {{10, 50}, {40, 50}, {40, 20}};
    ASSERT_TRUE(Polyline(s.dc, pts, 3));
    EXPECT_EQ(s.Value(44, 54) == kBlack, c.farCorner);
    EXPECT_EQ(s.Value(42, 52) == kBlack, c.nearCorner);
    EXPECT_EQ(s.Value(38, 46), kBlack);  // inside the turn
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
  Surface s(8, 8, 24);
  // A miter is never shorter than the pen is wide, so a limit below 1 is refused.
  EXPECT_FALSE(SetMiterLimit(s.dc, 0.5f, nullptr));
}

TEST(WidePens, InsideFrameKeepsTheOutlineInTheBoxOtherPensStraddleIt) {
  // Rectangle (20,20)-(40,40) with a 6-pixel pen, probed along row 30.
  struct {
    const char* name;
    int style;
    // Right and bottom are exclusive, so the edges run along 20 and 39. The inside-frame pen takes
    // 20 to 25 and the brush starts at 26. The centred pen reaches 3 pixels out, covering 17 to 22
    // on the left and 36 to 41 on the right.
    int firstPen, firstBrush, lastPen;  // columns
  } cases[] = {{"inside frame", PS_INSIDEFRAME, 20, 26, 39}, {"solid", PS_SOLID, 17, 23, 41}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(64, 64, 24);
    s.Fill(kWhite);
    HPEN pen = CreatePen(c.style, 6, RGB(0, 0, 0));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(s.dc, pen);
    SelectObject(s.dc, red);
    ASSERT_TRUE(Rectangle(s.dc, 20, 20, 40, 40));
    EXPECT_EQ(s.Value(c.firstPen - 1, 30), kWhite);
    EXPECT_EQ(s.Value(c.firstPen, 30), kBlack);
    EXPECT_EQ(s.Value(c.firstBrush - 1, 30), kBlack);
    EXPECT_EQ(s.Value(c.firstBrush, 30), kRed);
    EXPECT_EQ(s.Value(c.lastPen, 30), kBlack);
    EXPECT_EQ(s.Value(c.lastPen + 1, 30), kWhite);
    // The box is square, so the same numbers serve as rows.
    EXPECT_EQ(s.Value(30, c.firstPen - 1), kWhite);
    EXPECT_EQ(s.Value(30, c.lastPen + 1), kWhite);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(red);
  }
}

TEST(WidePens, WidthsScaleWithTheMapButCosmeticPensStayOnePixel) {
  struct {
    const char* name;
    HPEN pen;
    int rows;  // rows of a horizontal line at a scale of 4
  } cases[] = {{"width 2", CreatePen(PS_SOLID, 2, 0), 8},
               {"width 1", CreatePen(PS_SOLID, 1, 0), 4},
               {"width 0", CreatePen(PS_SOLID, 0, 0), 1},
               {"stock", static_cast<HPEN>(GetStockObject(BLACK_PEN)), 1},
               {"dotted", CreatePen(PS_DOT, 1, 0), 1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(64, 64, 24);
    s.Fill(kWhite);
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExtEx(s.dc, 1, 1, nullptr);
    // One logical unit is four pixels, which puts the line on device row 32.
    SetViewportExtEx(s.dc, 4, 4, nullptr);
    SelectObject(s.dc, c.pen);
    MoveToEx(s.dc, 2, 8, nullptr);
    LineTo(s.dc, 12, 8);
    int rows = 0;
    // A row counts once however many black pixels it has, so the gaps of the dotted pen do not
    // matter.
    for (int y = 0; y < 64; ++y) rows += s.Count(kBlack, R(0, y, 64, y + 1)) > 0;
    EXPECT_EQ(rows, c.rows);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    DeleteObject(c.pen);
  }
  LOGBRUSH b{BS_SOLID, 0, 0};
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &b, 0, nullptr), nullptr);  // cosmetic pens are 1 wide
  // A user style needs its dash lengths, and here the count is 0 and the array null.
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &b, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, nullptr, 0, nullptr), nullptr);
}

// Coordinates from damaged records: every call ends at once and draws
// only inside the bitmap.
TEST(WidePens, HugeCoordinatesAndWidthsFinishQuickly) {
  Surface s(256, 256, 24);
  auto start = std::chrono::steady_clock::now();
  for (int scaled = 0; scaled < 2; ++scaled) {
    SCOPED_TRACE(scaled ? "scaled by 1000" : "device units");
    s.Fill(kWhite);
    SetMapMode(s.dc, scaled ? MM_ANISOTROPIC : MM_TEXT);
    // MM_TEXT ignores both extent calls, so the first turn stays in device units.
    SetWindowExtEx(s.dc, 1, 1, nullptr);
    SetViewportExtEx(s.dc, 1000, 1000, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 100000, 0);
    HPEN thin = CreatePen(PS_SOLID, 0, 0);
    // Close to the int limit of 2147483647: the span from -big to big is 4000000000, which does
    // not fit in a signed 32-bit value, and the scaled turn multiplies it by 1000.
    const int big = 2000000000;
    for (HPEN p : {thin, pen}) {
      SelectObject(s.dc, p);
      Arc(s.dc, -big, -big, big, big, big, 0, 0, big);
      Pie(s.dc, -big, -big, big, big, big, 0, 0, big);
      Chord(s.dc, -big, -big, big, big, big, 0, 0, big);
      Ellipse(s.dc, -big, -big, big, big);
      RoundRect(s.dc, -big, -big, big, big, big, big);
      POINT line[] = {{-big, -big}, {big, big}, {-big, big}};
      Polyline(s.dc, line, 3);
      Polygon(s.dc, line, 3);
      POINT bez[] = {{-big, 0}, {big, -big}, {-big, big}, {big, 0}};
      PolyBezier(s.dc, bez, 4);
      MoveToEx(s.dc, 0, 0, nullptr);
      // A sweep of 1e30 degrees could not finish if it were followed turn by turn.
      AngleArc(s.dc, 0, 0, 0x7FFFFFFF, 0.0f, 1e30f);
      BeginPath(s.dc);
      Ellipse(s.dc, -big, -big, big, big);
      EndPath(s.dc);
      StrokeAndFillPath(s.dc);
    }
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteObject(thin);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0);
}

// Many curves or a long wide line in one call: the work is shared out
// within a budget, so such a call still ends soon.
TEST(WidePens, LongCallsStayWithinTheirBudget) {
  Surface s(256, 256, 24);
  s.Fill(kWhite);
  std::vector<POINT> zigzag;
  // 30001 = 1 + 3 * 10000, so PolyBezier gets 10000 complete curves. The remainders keep each
  // point within the 256-pixel surface.
  for (int i = 0; i < 30001; ++i) zigzag.push_back(POINT{(i * 37) % 256, (i * 101) % 256});
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PolyBezier(s.dc, zigzag.data(), DWORD(zigzag.size())));
  HPEN pen = CreatePen(PS_SOLID, 7, 0);
  SelectObject(s.dc, pen);
  ASSERT_TRUE(Polyline(s.dc, zigzag.data(), 20000));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0);
  // Painted pixels are required too, so a call that ended early with nothing drawn would not pass.
  EXPECT_GT(256 * 256 - s.Count(kWhite, R(0, 0, 256, 256)), 1000);
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

}  // namespace
