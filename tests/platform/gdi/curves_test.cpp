// Arcs, chords, pies, Beziers and the poly- forms: pixels on and off the
// curves at probe points, directions and current positions.
#include <gtest/gtest.h>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000;

// Whether any pixel of the 3x3 block around (x, y) has the value.
bool Near(const Surface& s, int x, int y, uint32_t v) { return s.Count(v, R(x - 1, y - 1, x + 2, y + 2)) > 0; }

struct ArcCase {
  const char* name;
  int direction;
  POINT on, off;  // probes on the 45-degree diagonals of the circle
};

TEST(Curves, ArcsRunFromStartRayToEndRayInTheArcDirection) {
  // Circle in (10,10)-(50,50): start on the right, end at the top.
  const ArcCase cases[] = {
      {"counterclockwise: the upper right quarter", AD_COUNTERCLOCKWISE, {43, 16}, {16, 43}},
      {"clockwise: the other three quarters", AD_CLOCKWISE, {16, 43}, {43, 16}},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(64, 64, 24);
    s.Fill(kWhite);
    EXPECT_EQ(SetArcDirection(s.dc, c.direction), AD_COUNTERCLOCKWISE);
    EXPECT_EQ(GetArcDirection(s.dc), c.direction);
    ASSERT_TRUE(Arc(s.dc, 10, 10, 50, 50, 60, 30, 30, 0));
    EXPECT_TRUE(Near(s, c.on.x, c.on.y, kBlack));
    EXPECT_FALSE(Near(s, c.off.x, c.off.y, kBlack));
    // Both ends lie on the circle where the rays cross it.
    EXPECT_TRUE(Near(s, 49, 30, kBlack));
    EXPECT_TRUE(Near(s, 30, 10, kBlack));
    // Nothing inside: an arc is not filled.
    EXPECT_EQ(s.Count(kBlack, R(20, 20, 40, 40)), 0);
  }
  Surface s(8, 8, 24);
  EXPECT_EQ(SetArcDirection(s.dc, 7), 0);
}

TEST(Curves, EqualRaysDrawTheWholeEllipseOnTheEllipsesPixels) {
  Surface arc(64, 64, 24), ellipse(64, 64, 24);
  arc.Fill(kWhite);
  ellipse.Fill(kWhite);
  ASSERT_TRUE(Arc(arc.dc, 8, 12, 56, 44, 60, 28, 60, 28));
  SelectObject(ellipse.dc, GetStockObject(NULL_BRUSH));
  Ellipse(ellipse.dc, 8, 12, 56, 44);
  // The arc follows the outline of the ellipse of the same box.
  int outline = 64 * 64 - ellipse.Count(kWhite, R(0, 0, 64, 64)), shared = 0, arcPixels = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (arc.Value(x, y) == kBlack) {
        ++arcPixels;
        shared += Near(ellipse, x, y, kBlack);
      }
  EXPECT_GT(arcPixels, outline * 3 / 4);
  EXPECT_EQ(shared, arcPixels);
}

TEST(Curves, ChordsAndPiesAreClosedAndFilled) {
  struct {
    const char* name;
    BOOL (*draw)(HDC, int, int, int, int, int, int, int, int);
    bool centreFilled;
  } cases[] = {{"chord", Chord, false}, {"pie", Pie, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(64, 64, 24);
    s.Fill(kWhite);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(s.dc, red);
    ASSERT_TRUE(c.draw(s.dc, 10, 10, 50, 50, 60, 30, 30, 0));
    EXPECT_EQ(s.Value(44, 20), kRed);                        // inside the segment by the arc
    EXPECT_EQ(s.Value(33, 26) == kRed, c.centreFilled);      // by the centre
    EXPECT_EQ(s.Value(20, 40), kWhite);                      // the other side
    EXPECT_TRUE(Near(s, 43, 16, kBlack));                    // the arc's outline
    if (!c.centreFilled) EXPECT_TRUE(Near(s, 39, 20, kBlack));  // the chord from end to start
    else EXPECT_TRUE(Near(s, 40, 29, kBlack));                   // a radius
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
  }
}

TEST(Curves, ArcToAndAngleArcDrawFromTheCurrentPositionAndMoveIt) {
  Surface s(64, 64, 24);
  s.Fill(kWhite);
  MoveToEx(s.dc, 5, 30, nullptr);
  // A quarter turn counterclockwise from 0 degrees, radius 10 round (30,30).
  ASSERT_TRUE(AngleArc(s.dc, 30, 30, 10, 0.0f, 90.0f));
  EXPECT_TRUE(Near(s, 20, 30, kBlack));  // the line to the arc's start
  EXPECT_TRUE(Near(s, 37, 23, kBlack));  // the arc
  EXPECT_FALSE(Near(s, 23, 37, kBlack));
  POINT cp{};
  GetCurrentPositionEx(s.dc, &cp);
  EXPECT_EQ(cp.x, 30);
  EXPECT_EQ(cp.y, 20);

  s.Fill(kWhite);
  MoveToEx(s.dc, 2, 2, nullptr);
  ASSERT_TRUE(ArcTo(s.dc, 10, 10, 50, 50, 60, 30, 30, 0));
  EXPECT_TRUE(Near(s, 26, 16, kBlack));  // the line from (2,2) to the start (49,30)
  GetCurrentPositionEx(s.dc, &cp);
  EXPECT_NEAR(cp.x, 30, 1);
  EXPECT_NEAR(cp.y, 10, 1);
}

TEST(Curves, BeziersPassTheirEndsAndMidpoint) {
  Surface s(64, 64, 24);
  s.Fill(kWhite);
  POINT p[] = {{10, 50}, {10, 10}, {50, 10}, {50, 50}};
  ASSERT_TRUE(PolyBezier(s.dc, p, 4));
  EXPECT_EQ(s.Value(10, 50), kBlack);
  EXPECT_TRUE(Near(s, 50, 49, kBlack));
  EXPECT_TRUE(Near(s, 30, 20, kBlack));     // t = 1/2: (30, 20)
  EXPECT_FALSE(Near(s, 30, 12, kBlack));    // not the control polygon
  EXPECT_EQ(s.Count(kBlack, R(20, 25, 40, 50)), 0);
  EXPECT_FALSE(PolyBezier(s.dc, p, 3));     // 3n + 1 points only

  s.Fill(kWhite);
  MoveToEx(s.dc, 10, 50, nullptr);
  ASSERT_TRUE(PolyBezierTo(s.dc, p + 1, 3));
  EXPECT_TRUE(Near(s, 30, 20, kBlack));
  POINT cp{};
  GetCurrentPositionEx(s.dc, &cp);
  EXPECT_EQ(cp.x, 50);
  EXPECT_EQ(cp.y, 50);
  EXPECT_FALSE(PolyBezierTo(s.dc, p, 2));
}

TEST(Curves, PolyPolygonFillsTwoRingsByTheFillMode) {
  // An outer and an inner square; the inner one wound either way.
  struct {
    const char* name;
    int mode;
    bool innerReversed;
    bool holeFilled;
  } cases[] = {{"alternate, same winding", ALTERNATE, false, false},
               {"winding, same winding", WINDING, false, true},
               {"alternate, opposite winding", ALTERNATE, true, false},
               {"winding, opposite winding", WINDING, true, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(64, 64, 24);
    s.Fill(kWhite);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(s.dc, red);
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    POINT pts[8] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {20, 20}, {40, 20}, {40, 40}, {20, 40}};
    if (c.innerReversed) std::swap(pts[5], pts[7]);
    INT counts[] = {4, 4};
    EXPECT_EQ(SetPolyFillMode(s.dc, c.mode), ALTERNATE);
    ASSERT_TRUE(PolyPolygon(s.dc, pts, counts, 2));
    EXPECT_EQ(s.Value(15, 30), kRed);
    EXPECT_EQ(s.Value(30, 30) == kRed, c.holeFilled);
    EXPECT_EQ(s.Value(55, 30), kWhite);
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
  }
}

TEST(Curves, PolyPolylineAndPolylineToAndPolyDraw) {
  Surface s(64, 64, 24);
  s.Fill(kWhite);
  POINT lines[] = {{5, 10}, {40, 10}, {5, 30}, {40, 30}};
  DWORD counts[] = {2, 2};
  ASSERT_TRUE(PolyPolyline(s.dc, lines, counts, 2));
  EXPECT_EQ(s.Value(20, 10), kBlack);
  EXPECT_EQ(s.Value(20, 30), kBlack);
  EXPECT_EQ(s.Count(kBlack, R(38, 12, 42, 29)), 0);  // the lines are not joined
  DWORD bad[] = {2, 1};
  EXPECT_FALSE(PolyPolyline(s.dc, lines, bad, 2));

  s.Fill(kWhite);
  MoveToEx(s.dc, 5, 5, nullptr);
  POINT to[] = {{5, 40}, {40, 40}};
  ASSERT_TRUE(PolylineTo(s.dc, to, 2));
  EXPECT_EQ(s.Value(5, 20), kBlack);
  EXPECT_EQ(s.Value(20, 40), kBlack);
  POINT cp{};
  GetCurrentPositionEx(s.dc, &cp);
  EXPECT_EQ(cp.x, 40);

  // Move, line, a Bezier and a closed figure.
  s.Fill(kWhite);
  POINT pts[] = {{10, 10}, {50, 10}, {50, 20}, {50, 40}, {30, 50}, {10, 50}};
  BYTE types[] = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_LINETO | PT_CLOSEFIGURE};
  ASSERT_TRUE(PolyDraw(s.dc, pts, types, 6));
  EXPECT_EQ(s.Value(30, 10), kBlack);
  EXPECT_EQ(s.Value(10, 30), kBlack);  // closed back to the start
  EXPECT_EQ(s.Value(30, 30), kWhite);
  BYTE broken[] = {PT_MOVETO, PT_BEZIERTO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO};
  s.Fill(kWhite);
  EXPECT_FALSE(PolyDraw(s.dc, pts, broken, 6));
  EXPECT_EQ(s.Count(kBlack, R(0, 0, 64, 64)), 0);
}

}  // namespace
