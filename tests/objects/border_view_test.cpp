// Borders in the run view: a picture border's picture, made by ImageMagick
// with magenta where it is see-through, stretched over the border with
// magenta keyed out and drawn anew at every repaint; a rounded border that
// cuts the corners of the object it sits on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "objects/border.h"
#include "tests/objects/drawing_fixture.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tools/border_records.h"

namespace drawing_test {
namespace {

constexpr uint32_t kPage = 0x30A050;     // the picture under the border
constexpr uint32_t kPainted = 0x2040C0;  // the border picture's opaque part

// A 20 x 16 BMP: magenta all over, a blue box at columns 4..15, rows 3..12;
// answered as the packed DIB inside the file.
w::Bytes KeyedPicture() {
  const std::filesystem::path dir = orv::test::ScratchDir("border-image");
  const std::string file = (dir / "frame.bmp").string();
  const std::string command = "convert -size 20x16 xc:'#FF00FF' -fill '#2040C0' -draw 'rectangle 4,3 15,12' "
                              "-type TrueColor BMP3:'" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const std::string bytes = orv::test::ReadFile(file);
  EXPECT_GT(bytes.size(), 14u);
  return w::Bytes(bytes.begin() + 14, bytes.end());
}

class BorderViewTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ORVClassRegistry::Instance()->Register(1, 9, [](uint32_t c, int32_t n) -> ORVCodedObject* {
      return new ORVPlayerBorder(c, n);
    });
  }
};

TEST_F(BorderViewTest, ThePictureIsStretchedOverTheBorderWithMagentaKeyedOut) {
  DisplayDepth display(24);
  PageWriter writer;
  const w::Picture page = Solid(200, 150, kPage);
  writer.Object(1, Placed(ORVRect(0, 0, 200, 150), 2), 2, &page);
  // A 40 x 32 border: the picture at twice its size.
  w::BorderRecord r;
  r.graphical.left = 40, r.graphical.top = 30, r.graphical.right = 80, r.graphical.bottom = 62;
  r.type = 5;
  r.image = {4, 1, 11};
  w::Folder& border = *w::AddBorderObject(writer.page(), 10, r).object;
  w::AddInternalResourceObject(border, 11, 3, w::kBitmapType);
  w::AddInternalResourceData(writer.container, 3, KeyedPicture());
  // The same border with no picture to find draws nothing.
  r.graphical.left = 120, r.graphical.right = 160;
  r.image = {4, 1, 99};
  w::AddBorderObject(writer.page(), 20, r);

  ASSERT_NE(Show(writer, "border-image.orv"), nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "shown" : "repainted");
    for (int32_t y = 30; y < 62; ++y)
      for (int32_t x = 40; x < 80; ++x) {
        const int32_t px = (x - 40) / 2, py = (y - 30) / 2;
        const bool box = px >= 4 && px <= 15 && py >= 3 && py <= 12;
        ASSERT_EQ(Pixel(x, y), box ? kPainted : kPage) << x << "," << y;
      }
    for (int32_t y = 30; y < 62; y += 3)
      for (int32_t x = 120; x < 160; x += 3) ASSERT_EQ(Pixel(x, y), kPage) << x << "," << y;
    Repaint();
  }
}

TEST_F(BorderViewTest, ARoundedBorderCutsTheCornersOfTheObjectItSitsOn) {
  DisplayDepth display(24);
  PageWriter writer;
  const w::Picture page = Solid(200, 150, kPage), card = Solid(60, 40, 0xE0E0E0);
  writer.Object(1, Placed(ORVRect(0, 0, 200, 150), 2), 2, &page);
  w::Folder& parent = writer.Object(3, Placed(ORVRect(50, 40, 110, 80), 4), 3, &card);
  // The border takes its parent's rectangle; a 2-pixel line, corners of 10.
  w::BorderRecord r;
  r.graphical.left = 50, r.graphical.top = 40, r.graphical.right = 110, r.graphical.bottom = 80;
  r.type = 1;
  r.width = 2;
  r.cornerRadius = 10;
  r.colour1 = RGB(0x20, 0x40, 0xC0);
  w::AddBorderObject(parent, 5, r);

  ASSERT_NE(Show(writer, "border-corners.orv"), nullptr);
  TestGraphic* object = Object(3);
  ASSERT_NE(object, nullptr);
  // The parent keeps a masked buffer of its own for the border to cut.
  EXPECT_TRUE(object->GetFlags().Has(0x205));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "shown" : "repainted");
    // The page shows through every corner; the line and the card inside it.
    for (auto [x, y] : {std::pair{50, 40}, std::pair{109, 40}, std::pair{50, 79}, std::pair{109, 79}})
      EXPECT_EQ(Pixel(x, y), kPage) << x << "," << y;
    EXPECT_EQ(Pixel(80, 40), kPainted);
    EXPECT_EQ(Pixel(80, 41), kPainted);
    EXPECT_EQ(Pixel(80, 42), 0xE0E0E0u);
    EXPECT_EQ(Pixel(50, 60), kPainted);
    EXPECT_EQ(Pixel(80, 60), 0xE0E0E0u);
    EXPECT_EQ(Pixel(49, 40), kPage);
    Repaint();
  }
}

}  // namespace
}  // namespace drawing_test
