// Where a page's picture lands on the printed sheet: scaled from the
// screen's resolution to the printer's, centred, and shrunk whole when it
// would not fit.
#include <gtest/gtest.h>

#include "text/printer.h"

namespace {

using orv::print::PlacePicture;
using orv::print::ResolutionScale;

TEST(PrintPlacement, ScalesGoFromTheSmallerResolutionToTheLarger) {
  EXPECT_DOUBLE_EQ(ResolutionScale(96, 600), 6.25);
  EXPECT_DOUBLE_EQ(ResolutionScale(96, 96), 1.0);
  // Never below 1: a coarser printer gets the picture enlarged, too.
  EXPECT_DOUBLE_EQ(ResolutionScale(96, 72), 96.0 / 72.0);
  EXPECT_DOUBLE_EQ(ResolutionScale(0, 300), 1.0);
}

TEST(PrintPlacement, PicturesAreCentredAndFittedWhole) {
  struct Case {
    const char* name;
    int32_t width, height;
    double scale;
    int32_t pageWidth, pageHeight;
    int32_t x, y, w, h;
  };
  const Case cases[] = {
      {"640 x 480 from 96 to 600 dpi", 640, 480, 6.25, 4800, 6600, 400, 1800, 4000, 3000},
      {"the same on letter paper", 640, 480, 6.25, 5100, 6600, 550, 1800, 4000, 3000},
      {"too wide: the width fills the sheet, the shape stays", 1024, 768, 6.25, 4800, 6600, 0, 1500, 4800, 3600},
      {"too tall", 480, 1200, 6.25, 4800, 6600, 1080, 0, 2640, 6600},
      {"a long strip keeps a height", 4000, 10, 3.125, 2550, 3300, 0, 1647, 2550, 6},
      {"a strip thinner than a pixel when fitted", 30000, 1, 1.0, 2550, 3300, 0, 1650, 2550, 1},
      {"a picture that fits as it is", 100, 50, 1.0, 2550, 3300, 1225, 1625, 100, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const orv::print::Placement p = PlacePicture(c.width, c.height, c.scale, c.scale, c.pageWidth, c.pageHeight);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
  }
}

TEST(PrintPlacement, NothingIsPlacedForAnEmptyPictureOrSheet) {
  EXPECT_EQ(PlacePicture(0, 480, 1.0, 1.0, 2550, 3300).width, 0);
  EXPECT_EQ(PlacePicture(640, 480, 1.0, 1.0, 0, 3300).width, 0);
}

}  // namespace
