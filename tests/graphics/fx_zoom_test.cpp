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

// The one pixel a magnified image starts from is the image's own pixel at
// the anchor, also at the right and bottom edges, and no step reads outside.
TEST(ZoomRect, MagnifiedSourceStaysInsideTheImageAtEveryAnchor) {
  struct {
    int32_t flags;
    ORVRect first;
  } cases[] = {
      {0x10, {0, 0, 1, 1}},    {0x15, {50, 30, 51, 31}}, {0x1A, {99, 59, 100, 60}},
      {0x18, {99, 0, 100, 1}}, {0x12, {0, 59, 1, 60}},   {0x19, {99, 30, 100, 31}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MagnifiedSource(kFull, kFull, ZoomRect(c.flags, kFull, 0, 500)), c.first) << "flags " << c.flags;
    for (int64_t step = 0; step <= 500; ++step) {
      const ORVRect source = MagnifiedSource(kFull, kFull, ZoomRect(c.flags, kFull, step, 500));
      ASSERT_TRUE(source.left >= 0 && source.top >= 0 && source.right <= 100 && source.bottom <= 60 &&
                  source.right > source.left && source.bottom > source.top)
          << "flags " << c.flags << " step " << step;
    }
  }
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
  EXPECT_EQ(UnionOf(shown, ORVRect()), shown);
  EXPECT_EQ(UnionOf(ORVRect(5, 5, 5, 9), shown), shown);
  EXPECT_EQ(UnionOf(shown, ORVRect(10, 45, 20, 70)), ORVRect(10, 40, 60, 70));
  EXPECT_EQ(UnionOf(ORVRect(), ORVRect()), ORVRect());
}

}  // namespace

// ---- The effect --------------------------------------------------------------

#include <vector>

#include "graphics/drawing_surface.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using graphics_test::TestApp;

using graphics_test::InvalidationProbe;

// Records the zoom rectangle each paint works with.
class ProbeZoomFX : public ORVZoomFX {
 public:
  using ORVZoomFX::DrawStep;
  using ORVZoomFX::ORVZoomFX;
  void Paint(const ORVRect& src, const ORVRect&) override {
    painted.push_back(src);
    zooms.push_back(ZoomRect(anchorFlags, GetRect(), current, total));
  }
  void StartInside(const ORVRect& r) {
    synchronous = 1;
    rect = r;
    Start(FALSE);
  }
  std::vector<ORVRect> painted, zooms;
};

ORVZoomFX::ZoomFXProperties Flags(int32_t flags) {
  ORVZoomFX::ZoomFXProperties properties;
  properties.anchorFlags = flags;
  return properties;
}

TEST(ZoomFX, StepsRepaintTheGrowingRectangleAndWhatItLeft) {
  TestApp app;
  InvalidationProbe image(kFull);
  ProbeZoomFX fx(Flags(0), &image, nullptr, nullptr);
  fx.Start(FALSE);
  ASSERT_EQ(fx.GetTotal(), 500);
  EXPECT_EQ(fx.GetStepsPerUpdate(), 5);
  image.invalidated.clear();
  fx.DrawStep(250);  // the first step also clears what the whole image showed
  fx.DrawStep(300);
  fx.DrawStep(500);
  EXPECT_EQ(image.invalidated, std::vector<ORVRect>({kFull, ORVRect(0, 0, 60, 36), kFull}));
}

TEST(ZoomFX, ReverseShrinksTowardTheAnchor) {
  TestApp app;
  InvalidationProbe image(kFull);
  ProbeZoomFX fx(Flags(10), &image, nullptr, nullptr);
  fx.Start(TRUE);
  image.invalidated.clear();
  fx.DrawStep(100);  // 400 of 500 left: 80 x 48 at the bottom-right
  fx.DrawStep(500);  // gone: the empty rectangle adds nothing to the repaint
  EXPECT_EQ(image.invalidated, std::vector<ORVRect>({kFull, ORVRect(20, 12, 100, 60)}));
}

TEST(ZoomFX, SynchronousPaintsUseTheStepBeingDrawn) {
  TestApp app;
  InvalidationProbe image(ORVRect(0, 0, 10, 10));
  ProbeZoomFX fx(Flags(5), &image, nullptr, nullptr);
  fx.StartInside(kFull);
  for (int32_t step : {1, 250, 499, 500}) fx.DrawStep(step);
  std::vector<ORVRect> expected;
  for (int32_t step : {1, 250, 499, 500}) expected.push_back(ZoomRect(5, kFull, step, 500));
  EXPECT_EQ(fx.zooms, expected);
  EXPECT_TRUE(image.invalidated.size() <= 1);  // only Start's, nothing per step
}

TEST(ZoomFX, MagnifyRepaintsTheWholeImageEachStep) {
  TestApp app;
  InvalidationProbe image(kFull);
  ProbeZoomFX fx(Flags(0x15), &image, nullptr, nullptr);
  fx.Start(FALSE);
  image.invalidated.clear();
  fx.DrawStep(0);
  fx.DrawStep(250);
  EXPECT_EQ(image.invalidated, std::vector<ORVRect>({kFull, kFull}));
}

}  // namespace
