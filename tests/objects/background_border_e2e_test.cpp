// A page with a full-page gradient background, a picture framed by a
// triple-line border and a raised bevel over the gradient, played by the
// real player headless: every band and ring the colour its arithmetic gives.
#include "library/rect.h"
#include "tests/objects/e2e_fixture.h"
#include "tools/background_records.h"
#include "tools/border_records.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kTop = 0x0A141E;     // 0xRRGGBB
constexpr uint32_t kBottom = 0xFAC882;
constexpr uint32_t kPicture = 0xC02020;
constexpr uint32_t kOuter = 0xF0E010;
constexpr uint32_t kMiddle = 0x10E0F0;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kDark = 0x202020;

// Row y of the top-to-bottom gradient over 480 rows.
uint32_t Band(int32_t y) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int32_t a = int32_t((kTop >> shift) & 0xFF), b = int32_t((kBottom >> shift) & 0xFF);
    out |= uint32_t(a + y * (b - a) / 479) << shift;
  }
  return out;
}

w::BorderRecord BorderAt(const ORVRect& r, uint8_t type, int16_t width, uint32_t colour1, uint32_t colour2) {
  w::BorderRecord b;
  b.graphical.left = r.left, b.graphical.top = r.top, b.graphical.right = r.right, b.graphical.bottom = r.bottom;
  b.type = type;
  b.width = width;
  b.colour1 = ColourRef(colour1);
  b.colour2 = ColourRef(colour2);
  return b;
}

TEST(ObjectsBackgroundBorderE2E, AGradientPageWithABorderedPicture) {
  Show show;
  w::BackgroundRecord background;
  background.graphical.left = 0, background.graphical.top = 0;
  background.graphical.right = 640, background.graphical.bottom = 480;
  background.type = 2;
  background.colour1 = ColourRef(kTop);
  background.colour2 = ColourRef(kBottom);
  background.direction = 0;
  w::AddBackgroundObject(show.Page(), 10, background);

  PictureFrame(show, show.Page(), 20, At(100, 100, 300, 250), show.Picture(Solid(200, 150, kPicture)));

  w::AddBorderObject(show.Page(), 30, BorderAt(ORVRect(100, 100, 300, 250), 2, 6, kOuter, kMiddle));
  w::AddBorderObject(show.Page(), 40, BorderAt(ORVRect(400, 300, 500, 400), 100, 3, kLight, kDark));

  Played p = Play("background-border", show.Container(), {1000});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  auto snap = p.Snap(SnapName(1000));
  ASSERT_TRUE(snap->Ok());
  auto at = [&](int32_t x, int32_t y) { return snap->At(kPageX + x, kPageY + y); };

  // The gradient: every row its band, from colour 1 on the first row to
  // colour 2 on the last, where no object covers it.
  for (int32_t y = 0; y < 480; ++y) {
    ASSERT_EQ(at(20, y), Band(y)) << "row " << y;
    ASSERT_EQ(at(620, y), Band(y)) << "row " << y;
  }
  EXPECT_EQ(at(320, 0), kTop);
  EXPECT_EQ(at(320, 479), kBottom);

  // The triple line over the picture's edge: 2 outer, 2 middle, 2 inner.
  const uint32_t rings[] = {kOuter, kOuter, kMiddle, kMiddle, kOuter, kOuter, kPicture, kPicture};
  for (int32_t d = 0; d < 8; ++d) {
    EXPECT_EQ(at(100 + d, 175), rings[d]) << "left, distance " << d;
    EXPECT_EQ(at(299 - d, 175), rings[d]) << "right, distance " << d;
    EXPECT_EQ(at(200, 100 + d), rings[d]) << "top, distance " << d;
    EXPECT_EQ(at(200, 249 - d), rings[d]) << "bottom, distance " << d;
  }
  EXPECT_EQ(at(200, 175), kPicture);
  EXPECT_EQ(at(99, 175), Band(175));
  EXPECT_EQ(at(200, 250), Band(250));

  // The bevel: light left and top, dark right and bottom, the gradient inside.
  for (int32_t d = 0; d < 3; ++d) {
    EXPECT_EQ(at(400 + d, 350), kLight) << d;
    EXPECT_EQ(at(450, 300 + d), kLight) << d;
    EXPECT_EQ(at(499 - d, 350), kDark) << d;
    EXPECT_EQ(at(450, 399 - d), kDark) << d;
  }
  EXPECT_EQ(at(450, 350), Band(350));
  EXPECT_EQ(at(403, 350), Band(350));
}

// At 8 bits the gradient is dithered into the publication's palette: each
// column's pixels average to the column's colour, and a solid colour of the
// palette is painted exactly.
TEST(ObjectsBackgroundBorderE2E, At8BitsTheGradientIsDitheredIntoThePalette) {
  w::PublicationRecord pub;
  pub.colourDepth = 8;
  std::vector<uint32_t> greys;
  for (uint32_t v = 0; v < 256; v += 4) greys.push_back(v << 16 | v << 8 | v);
  greys.push_back(0xFFFFFF);
  greys.push_back(kPicture);
  pub.palette = greys;
  Show show(0x000000, 640, 480, 640, 480, pub);

  w::BackgroundRecord gradient;
  gradient.graphical.left = 0, gradient.graphical.top = 0, gradient.graphical.right = 640, gradient.graphical.bottom = 240;
  gradient.type = 2;
  gradient.colour1 = 0x000000;
  gradient.colour2 = 0xFFFFFF;
  gradient.direction = 1;
  w::AddBackgroundObject(show.Page(), 10, gradient);
  w::BackgroundRecord solid;
  solid.graphical.left = 0, solid.graphical.top = 240, solid.graphical.right = 640, solid.graphical.bottom = 480;
  solid.type = 1;
  solid.colour1 = ColourRef(kPicture);
  w::AddBackgroundObject(show.Page(), 20, solid);

  Played p = Play("background-8", show.Container(), {1000}, {{"ORV_DESKTOP", "800x600x8"}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  auto snap = p.Snap(SnapName(1000));
  ASSERT_TRUE(snap->Ok());
  auto at = [&](int32_t x, int32_t y) { return snap->At(kPageX + x, kPageY + y); };
  for (int32_t x = 0; x < 640; x += 8) {
    int64_t sum = 0;
    for (int32_t y = 0; y < 240; ++y) {
      const uint32_t c = at(x, y);
      ASSERT_EQ(c >> 16, c & 0xFF) << "a grey of the palette at " << x << "," << y;
      sum += c & 0xFF;
    }
    const int64_t want = int64_t(x) * 255 / 640;
    EXPECT_NEAR(double(sum) / 240, double(want), 6.0) << "column " << x;
  }
  for (int32_t y = 240; y < 480; y += 20)
    for (int32_t x = 0; x < 640; x += 20) ASSERT_EQ(at(x, y), kPicture) << x << "," << y;
}

}  // namespace
}  // namespace objects_e2e
