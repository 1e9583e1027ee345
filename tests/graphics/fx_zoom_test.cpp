#include <gtest/gtest.h>

#include "graphics/fx_zoom.h"

using namespace orv::fx;

namespace {

const ORVRect kFull(0, 0, 100, 60);

TEST(ZoomRect, AnchorsFollowTheFlags) {
  struct {
    int32_t flags;
    int64_t step;
    ORVRect expected;
  } cases[] = {
      {5, 250, {25, 15, 75, 45}},     // centre
      {0, 250, {0, 0, 50, 30}},       // top-left
      {10, 250, {50, 30, 100, 60}},   // bottom-right
      {15, 250, {0, 0, 50, 30}},      // the fourth values anchor as top and left
      {0x15, 250, {25, 15, 75, 45}},  // magnify leaves the rectangle alone
      {5, 0, {50, 30, 50, 30}},       // nothing yet, at the anchor
      {9, 100, {80, 24, 100, 36}},    // right and centre: 20 x 12
      {5, 500, kFull},                // the last step is the full image
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZoomRect(c.flags, kFull, c.step, 500), c.expected) << "flags " << c.flags << " step " << c.step;
  }
  EXPECT_EQ(ZoomRect(5, kFull, 3, 0), kFull);
}

TEST(ZoomRect, MagnifiedSourceStartsAtOnePixelAroundTheAnchor) {
  EXPECT_EQ(MagnifiedSource(kFull, kFull, ZoomRect(0x15, kFull, 0, 500)), ORVRect(50, 30, 51, 31));
  const ORVRect half = ZoomRect(0x15, kFull, 250, 500);
  EXPECT_EQ(MagnifiedSource(kFull, kFull, half), half);
  EXPECT_EQ(MagnifiedSource(ORVRect(10, 6, 20, 12), kFull, half), ORVRect(30, 18, 35, 21));
  EXPECT_EQ(MagnifiedSource(kFull, kFull, kFull), kFull);
}

TEST(ZoomRect, UnzoomedSourceMapsTheZoomBackToTheFullImage) {
  const ORVRect half = ZoomRect(5, kFull, 250, 500);
  EXPECT_EQ(UnzoomedSource(half, kFull, half), kFull);
  EXPECT_EQ(UnzoomedSource(ORVRect(30, 18, 35, 21), kFull, half), ORVRect(10, 6, 20, 12));
  // Nothing to scale from while the zoom is still empty.
  EXPECT_EQ(UnzoomedSource(ORVRect(50, 30, 50, 30), kFull, ZoomRect(5, kFull, 0, 500)), ORVRect());
}

TEST(ZoomRect, UnionIgnoresEmptyRectangles) {
  const ORVRect shown(40, 40, 60, 50);
  EXPECT_EQ(UnionIgnoringEmpty(shown, ORVRect()), shown);
  EXPECT_EQ(UnionIgnoringEmpty(ORVRect(5, 5, 5, 9), shown), shown);
  EXPECT_EQ(UnionIgnoringEmpty(shown, ORVRect(10, 45, 20, 70)), ORVRect(10, 40, 60, 70));
  EXPECT_EQ(UnionIgnoringEmpty(ORVRect(), ORVRect()), ORVRect());
}

}  // namespace
