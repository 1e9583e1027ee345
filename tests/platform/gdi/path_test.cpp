// Paths: recorded instead of drawn, then filled, stroked, widened or made
// the clip.
#include <gtest/gtest.h>

#include "tests/platform/gdi/gdi_test_util.h"
#include "tests/platform/gdi/same_surface.h"

namespace {

using namespace orv::gdi::test;

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000;

// The points are joined in this order, so the edges cross and wind twice round the middle.
// ALTERNATE leaves that middle empty and WINDING fills it.
const POINT kStar[] = {{32, 4}, {44, 58}, {4, 22}, {60, 22}, {20, 58}};

TEST(Paths, AClosedPathFilledIsThePolygonAndDrawsNothingWhileRecorded) {
  for (int mode : {ALTERNATE, WINDING}) {
    SCOPED_TRACE(mode);
    Surface path(64, 64, 24), polygon(64, 64, 24);
    path.Fill(kWhite);
    polygon.Fill(kWhite);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Both surfaces need the same brush and fill mode, or the pixel comparison would fail for
    // reasons that have nothing to do with paths.
    for (HDC dc : {path.dc, polygon.dc}) {
      SelectObject(dc, red);
      SetPolyFillMode(dc, mode);
    }
    ASSERT_TRUE(BeginPath(path.dc));
    MoveToEx(path.dc, kStar[0].x, kStar[0].y, nullptr);
    for (int i = 1; i < 5; ++i) LineTo(path.dc, kStar[i].x, kStar[i].y);
    ASSERT_TRUE(CloseFigure(path.dc));
    Rectangle(path.dc, 0, 0, 64, 64);  // recorded, not drawn
    ASSERT_TRUE(EndPath(path.dc));
    // The count is taken after EndPath, so it shows that closing the path paints nothing either.
    EXPECT_EQ(path.Count(kWhite, R(0, 0, 64, 64)), 64 * 64);
    // Discards the star and rectangle together, so that the next path starts without the
    // rectangle.
    AbortPath(path.dc);
    // Again without the rectangle, then filled.
    BeginPath(path.dc);
    // Polygon closes its own figure, so no CloseFigure is needed here.
    Polygon(path.dc, kStar, 5);
    EndPath(path.dc);
    ASSERT_TRUE(FillPath(path.dc));
    EXPECT_FALSE(FillPath(path.dc));  // the path is used up
    // FillPath uses the brush alone, whereas Polygon would also draw an outline with the selected
    // pen. The null pen makes the two comparable.
    SelectObject(polygon.dc, GetStockObject(NULL_PEN));
    Polygon(polygon.dc, kStar, 5);
    EXPECT_TRUE(SameSurface(path, polygon));
    EXPECT_EQ(path.Value(32, 30) == kRed, mode == WINDING);  // the star's middle
    // The red brush must not be selected in either DC when it is deleted.
    for (HDC dc : {path.dc, polygon.dc}) SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
  }
}

// Widening turns the path into the outline of the area a stroke would cover, so filling the
// widened path in the pen's colour must give the same pixels as stroking the original.
TEST(Paths, StrokeFillAndWidenUseThePenAndBrush) {
  Surface stroked(64, 64, 24), widened(64, 64, 24), both(64, 64, 24);
  // Five pixels wide, the stroke reaches about two pixels to each side of the curve. It covers the
  // ellipse's top at (32, 10) and stays far from the centre.
  HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  for (Surface* s : {&stroked, &widened, &both}) {
    s->Fill(kWhite);
    SelectObject(s->dc, pen);
    SelectObject(s->dc, red);
    // A path belongs to its DC, so each surface records its own.
    BeginPath(s->dc);
    Ellipse(s->dc, 10, 10, 54, 54);
    EndPath(s->dc);
  }
  ASSERT_TRUE(StrokePath(stroked.dc));
  ASSERT_TRUE(WidenPath(widened.dc));
  // The widened path has taken its shape from the pen by now. The brush changes from red to black
  // because FillPath paints with the brush.
  SelectObject(widened.dc, GetStockObject(BLACK_BRUSH));
  // With ALTERNATE, any part that the widened outline covers twice would be left unpainted.
  SetPolyFillMode(widened.dc, WINDING);
  ASSERT_TRUE(FillPath(widened.dc));
  EXPECT_TRUE(SameSurface(stroked, widened));
  EXPECT_EQ(stroked.Value(32, 32), kWhite);
  EXPECT_EQ(stroked.Value(32, 10), kBlack);
  ASSERT_TRUE(StrokeAndFillPath(both.dc));
  EXPECT_EQ(both.Value(32, 32), kRed);
  EXPECT_EQ(both.Value(32, 10), kBlack);
  EXPECT_EQ(both.Value(4, 4), kWhite);
  for (Surface* s : {&stroked, &widened, &both}) {
    SelectObject(s->dc, GetStockObject(BLACK_PEN));
    SelectObject(s->dc, GetStockObject(WHITE_BRUSH));
  }
  DeleteObject(pen);
  DeleteObject(red);
  // No path, no paint.
  EXPECT_FALSE(StrokePath(stroked.dc));
  BeginPath(stroked.dc);
  EXPECT_FALSE(StrokePath(stroked.dc));  // still open
  // AbortPath also ends a path that is still being recorded, which leaves nothing for the EndPath
  // below to close.
  EXPECT_TRUE(AbortPath(stroked.dc));
  EXPECT_FALSE(EndPath(stroked.dc));
}

TEST(Paths, SelectClipPathCombinesWithTheClipByMode) {
  // Clip columns [0, 40) first, then the path covers columns [20, 60).
  struct {
    // Column 10 lies only in the old clip, 30 in both, 50 only in the path and 62 in neither. XOR
    // therefore paints 10 and 50 but not 30, while COPY ignores the old clip and paints 30 and 50.
    const char* name;
    int mode;
    bool painted[4];  // columns 10, 30, 50, 62
  } cases[] = {{"and", RGN_AND, {false, true, false, false}},
               {"or", RGN_OR, {true, true, true, false}},
               {"diff", RGN_DIFF, {true, false, false, false}},
               {"xor", RGN_XOR, {true, false, true, false}},
               {"copy", RGN_COPY, {false, true, true, false}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(64, 64, 24);
    s.Fill(kWhite);
    IntersectClipRect(s.dc, 0, 0, 40, 64);
    BeginPath(s.dc);
    Rectangle(s.dc, 20, 0, 60, 64);
    EndPath(s.dc);
    ASSERT_TRUE(SelectClipPath(s.dc, c.mode));
    // The fill covers the whole surface, so whatever turns black is exactly what the clip lets
    // through.
    RECT all{0, 0, 64, 64};
    FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    int columns[] = {10, 30, 50, 62};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Value(columns[i], 32) == kBlack, c.painted[i]) << columns[i];
  }
  Surface s(8, 8, 24);
  EXPECT_FALSE(SelectClipPath(s.dc, RGN_AND));  // no path
}

TEST(Paths, CurvesAndCurrentPositionsJoinTheOpenFigure) {
  Surface s(64, 64, 24), plain(64, 64, 24);
  s.Fill(kWhite);
  plain.Fill(kWhite);
  // A D shape: a line down, then an arc back up to the start.
  BeginPath(s.dc);
  MoveToEx(s.dc, 20, 10, nullptr);
  LineTo(s.dc, 20, 50);
  // Two control points and an end point; the curve starts at the current position, (20, 50), where
  // LineTo stopped. Halfway along, x is (20 + 3*50 + 3*50 + 20) / 8 = 42.5, so (48, 30) stays
  // outside although the control points lie at x = 50.
  POINT bez[] = {{50, 50}, {50, 10}, {20, 10}};
  PolyBezierTo(s.dc, bez, 3);
  EndPath(s.dc);
  SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(FillPath(s.dc));
  EXPECT_EQ(s.Value(30, 30), kBlack);
  EXPECT_EQ(s.Value(15, 30), kWhite);
  EXPECT_EQ(s.Value(48, 30), kWhite);
  // FillPath has used up the path, so there is nothing left to convert.
  HRGN none = PathToRegion(s.dc);
  EXPECT_EQ(none, nullptr);
  BeginPath(s.dc);
  Ellipse(s.dc, 0, 0, 20, 20);
  EndPath(s.dc);
  HRGN r = PathToRegion(s.dc);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(PtInRegion(r, 10, 10));
  // The centre is (10, 10) and the radius about 10. The point (1, 1) is roughly 12.7 away, inside
  // the bounding box but outside the curve.
  EXPECT_FALSE(PtInRegion(r, 1, 1));
  // The region returned by PathToRegion belongs to the caller.
  DeleteObject(r);
}

}  // namespace
