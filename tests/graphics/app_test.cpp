#include <gtest/gtest.h>

#include "graphics/dib_rows.h"
#include "graphics/palette.h"
#include "graphics_fixture.h"

// The one application pointer; these tests link no player that defines it.
ORVApp* gORVApp = nullptr;

TEST(GraphicsApp, ServicesAreOptionalOutsideAShow) {
  EXPECT_EQ(gORVApp, nullptr);
  EXPECT_EQ(orv::graphics::AppPalette(), nullptr);
  orv::graphics::ReportSystemError(9);  // no application: nothing to tell
  EXPECT_FALSE(orv::graphics::HasMmx());
  {
    graphics_test::TestApp app;
    EXPECT_EQ(gORVApp, &app);
    EXPECT_EQ(orv::graphics::AppPalette(), nullptr);
    RGBQUAD none[1] = {};
    app.palette = std::make_unique<ORVPalette>(none, 0);
    EXPECT_EQ(orv::graphics::AppPalette(), nullptr);  // valid but without colours
    app.palette->SetDefault();
    EXPECT_EQ(orv::graphics::AppPalette(), app.palette.get());
    orv::graphics::ReportSystemError(9);
    EXPECT_EQ(app.errors, std::vector<int32_t>({9}));
    BITMAPINFO* h = orv::graphics::NewDibHeader(3, 2, 8);
    EXPECT_EQ(h->bmiHeader.biHeight, -2);
    EXPECT_EQ(h->bmiColors[249].rgbRed, 255);  // the application palette's colours
    orv::graphics::FreeDibHeader(h);
  }
  EXPECT_EQ(gORVApp, nullptr);
}
