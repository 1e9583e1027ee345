/*
 * Checks the outline arithmetic for polygons, stars and circles, then the effect that reveals or
 * hides an image through a grid of such shapes. The geometry tests call the helpers directly on
 * boxes whose radii can be worked out by hand. The effect tests call Start and then DrawStep with
 * chosen steps, and read the results from the mask, from recorded Paint calls or from the repaint
 * requests that reach the InvalidationProbe. Start has to come first, since it settles the total
 * that the steps are measured against.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "graphics/drawing_surface.h"
#include "graphics/fx_shape.h"
#include "graphics/memory_bitmap.h"
#include "tests/graphics/graphics_fixture.h"

using namespace orv::fx;
using graphics_test::TestApp;

namespace {

// The values straddle both limits: corners from 3 to 50 are kept and others become 3, grid sides
// from 1 to 100 are kept and others become 1.
TEST(ShapeGeometry, OutOfRangeCornersAndGridsAreReplaced) {
  struct {
    int32_t given, corners, side;
  } cases[] = {{-1, 3, 1}, {0, 3, 1}, {1, 3, 1}, {2, 3, 2}, {3, 3, 3}, {50, 50, 50}, {51, 3, 51}, {100, 3, 100}, {101, 3, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShapeCorners(c.given), c.corners) << c.given;
    EXPECT_EQ(ShapeGridSide(c.given), c.side) << c.given;
  }
}

TEST(ShapeGeometry, SquareStartsWithAVertexStraightAboveTheCentre) {
  ShapeOutline outline;
  ASSERT_TRUE(OutlineShape(kShapePolygon, 256, 4, ORVRect(0, 0, 20, 20), 0, outline));
  ASSERT_EQ(outline.vertices.size(), size_t(4));
  EXPECT_EQ(outline.vertices[0].x, 10);
  // Half the box's diagonal is 14.14, and 14.14 / cos 45 gives the radius 20, so from the centre
  // (10, 10) the top vertex lies at 10 - 20 = -10. The extent adds one pixel around the vertices.
  EXPECT_EQ(outline.vertices[0].y, -10);  // radius 20: the corners touch the circle around the box
  EXPECT_EQ(outline.vertices[2].x, 10);
  EXPECT_EQ(outline.vertices[2].y, 30);
  EXPECT_EQ(outline.extent, ORVRect(-11, -11, 31, 31));
  // Turned by 45 degrees the square lies flat.
  ASSERT_TRUE(OutlineShape(kShapePolygon, 256, 4, ORVRect(0, 0, 20, 20), 45, outline));
  EXPECT_NEAR(outline.vertices[0].x, outline.vertices[1].x, 1);
  EXPECT_NEAR(outline.vertices[0].y, outline.vertices[3].y, 1);
}

// A record may turn its shapes by any number of degrees; the extremes turn
// them as their remainder of a full turn does.
TEST(ShapeGeometry, ExtremeRotationsTurnLikeTheirRemainder) {
  // 5965232 full turns are 2147483520 degrees, which leaves -128 of INT32_MIN and 127 of
  // INT32_MAX. The remainder keeps the sign of the angle.
  struct {
    int32_t angle, remainder;
  } cases[] = {{INT32_MIN, -128}, {INT32_MAX, 127}, {INT32_MIN + 90, -38}};
  for (const auto& c : cases) {
    ShapeOutline turned, expected;
    ASSERT_TRUE(OutlineShape(kShapeStar, -64, 7, ORVRect(0, 0, 60, 40), c.angle, turned));
    ASSERT_TRUE(OutlineShape(kShapeStar, -64, 7, ORVRect(0, 0, 60, 40), c.remainder, expected));
    ASSERT_EQ(turned.vertices.size(), expected.vertices.size());
    for (size_t k = 0; k < turned.vertices.size(); ++k) {
      EXPECT_NEAR(turned.vertices[k].x, expected.vertices[k].x, 1) << c.angle << " vertex " << k;
      EXPECT_NEAR(turned.vertices[k].y, expected.vertices[k].y, 1) << c.angle << " vertex " << k;
    }
  }
}

TEST(ShapeGeometry, StarTipsGrowWithTheSpike) {
  const ORVRect box(0, 0, 30, 40);  // diagonal 50: notches at 25 from the centre (15, 20)
  struct {
    int32_t spike;
    double tip;
  } cases[] = {{0, 25}, {256, 50}, {-128, 37.5}};
  // The tip radius is 25 * (1 + |spike| / 256), so -128 gives 25 * 1.5 = 37.5: the sign does not
  // shorten the tip.
  for (const auto& c : cases) {
    ShapeOutline outline;
    ASSERT_TRUE(OutlineShape(kShapeStar, c.spike, 5, box, 0, outline));
    ASSERT_EQ(outline.vertices.size(), size_t(10));
    for (size_t k = 0; k < outline.vertices.size(); ++k) {
      const double radius = std::hypot(outline.vertices[k].x - 15, outline.vertices[k].y - 20);
      // Even vertices are tips and odd ones notches. Whole-pixel coordinates can move a point by
      // almost 1 on both axes, hence the tolerance of 1.5.
      EXPECT_NEAR(radius, k % 2 == 0 ? c.tip : 25, 1.5) << "spike " << c.spike << " vertex " << k;
    }
  }
  ShapeOutline none;
  EXPECT_FALSE(OutlineShape(3, 0, 5, box, 0, none));
}

TEST(ShapeGeometry, CircleSquareHoldsTheBox) {
  ShapeOutline outline;
  ASSERT_TRUE(OutlineShape(kShapeCircle, 0, 3, ORVRect(10, 10, 30, 30), 0, outline));
  EXPECT_TRUE(outline.vertices.empty());
  EXPECT_EQ(outline.extent, ORVRect(6, 6, 34, 34));  // radius trunc((28.28 + 1) / 2) = 14
}

// ---- The effect --------------------------------------------------------------

using graphics_test::InvalidationProbe;

class ProbeShapeFX : public ORVShapeFX {
 public:
  using ORVShapeFX::DrawStep;
  using ORVShapeFX::ORVShapeFX;
  // Counts the set mask pixels in columns fromX up to but not including toX. The columns must lie
  // inside the mask, because GetPixel returns the nonzero CLR_INVALID outside it and that would
  // count as shown.
  int32_t Shown(int32_t fromX, int32_t toX) {
    int32_t shown = 0;
    for (int32_t y = 0; y < GetRect().Height(); ++y)
      for (int32_t x = fromX; x < toX; ++x) shown += GetPixel(mask->GetDC(), x, y) != 0 ? 1 : 0;
    return shown;
  }
};

ORVShapeFX::ShapeFXProperties Shapes(int32_t shape, int32_t columns, int32_t rows) {
  ORVShapeFX::ShapeFXProperties properties;
  properties.shape = shape;
  properties.columns = columns;
  properties.rows = rows;
  return properties;
}

TEST(ShapeFX, TwoColumnsGrowTwoEqualShapesSideBySide) {
  TestApp app;
  InvalidationProbe image(ORVRect(0, 0, 80, 40));
  for (int32_t shape : {kShapeCircle, kShapePolygon, kShapeStar}) {
    ProbeShapeFX fx(Shapes(shape, 2, 1), &image, nullptr, nullptr);
    fx.Start(FALSE);
    ASSERT_EQ(fx.GetTotal(), 200);  // cells of 40 x 40
    EXPECT_EQ(fx.GetStepsPerUpdate(), 5);
    int32_t before = 0;
    // The box side is 40 * step / 200, so these steps give 8, 20 and 32. Even at 32 the circle's
    // radius of 23 falls short of the 28 to a cell's corner, so the cell is not yet full.
    for (int32_t step : {40, 100, 160}) {
      fx.DrawStep(step);
      const int32_t left = fx.Shown(0, 40), right = fx.Shown(40, 80);
      EXPECT_EQ(left, right) << "shape " << shape << " step " << step;
      EXPECT_GT(left, before) << "shape " << shape << " step " << step;
      EXPECT_LT(left, 40 * 40) << "shape " << shape << " step " << step;
      before = left;
    }
  }
}

TEST(ShapeFX, StepsRepaintTheShapesAndWhatTheyCoveredBefore) {
  TestApp app;
  InvalidationProbe image(ORVRect(0, 0, 80, 40));
  ProbeShapeFX fx(Shapes(kShapeCircle, 2, 1), &image, nullptr, nullptr);
  fx.Start(FALSE);
  image.invalidated.clear();
  fx.DrawStep(100);  // box 20 x 20 in each cell, circle squares (6,6)-(34,34) and one cell on
  fx.DrawStep(120);  // box 24 x 24: radius 17 around (20, 20)
  // The first step repaints the whole image. The second joins both cells' squares, from 20 - 17 =
  // 3 to 60 + 17 = 77, which also covers the smaller circles drawn before.
  EXPECT_EQ(image.invalidated, std::vector<ORVRect>({ORVRect(0, 0, 80, 40), ORVRect(3, 3, 77, 37)}));
}

TEST(ShapeFX, ReverseShrinksTheShapesAway) {
  TestApp app;
  InvalidationProbe image(ORVRect(0, 0, 40, 40));
  ProbeShapeFX fx(Shapes(kShapePolygon, 1, 1), &image, nullptr, nullptr);
  fx.Start(TRUE);
  EXPECT_EQ(fx.Shown(0, 40), 1600);
  fx.DrawStep(100);
  const int32_t half = fx.Shown(0, 40);
  fx.DrawStep(180);
  EXPECT_LT(fx.Shown(0, 40), half);
  EXPECT_GT(half, 0);
}

}  // namespace

namespace {

class PaintProbeShapeFX : public ORVShapeFX {
 public:
  using ORVShapeFX::DrawStep;
  using ORVShapeFX::ORVShapeFX;
  // Puts the run on r instead of the image's own 5 x 5 rectangle. Both fields are set before Start
  // so that the run begins with them.
  void StartInside(const ORVRect& r) {
    synchronous = 1;
    rect = r;
    Start(FALSE);
  }
  void Paint(const ORVRect& source, const ORVRect&) override { painted.push_back(source); }
  std::vector<ORVRect> painted;
};

TEST(ShapeFX, InsideRunCirclesPaintEachCellAndPolygonsTheirExtentOnce) {
  TestApp app;
  InvalidationProbe image(ORVRect(0, 0, 5, 5));
  const ORVRect page(0, 0, 80, 40);
  PaintProbeShapeFX circles(Shapes(kShapeCircle, 2, 1), &image, nullptr, nullptr);
  circles.StartInside(page);
  circles.DrawStep(100);
  EXPECT_EQ(circles.painted, std::vector<ORVRect>({ORVRect(6, 6, 34, 34), ORVRect(46, 6, 74, 34)}));

  PaintProbeShapeFX squares(Shapes(kShapePolygon, 2, 1), &image, nullptr, nullptr);
  squares.StartInside(page);
  squares.DrawStep(200);  // radius far past the cells: clamped to the page
  EXPECT_EQ(squares.painted, std::vector<ORVRect>({page}));
  image.invalidated.clear();
  squares.DrawStep(200);
  // A synchronous step goes through Paint and requests no repaint from the image.
  EXPECT_TRUE(image.invalidated.empty());
}

}  // namespace
