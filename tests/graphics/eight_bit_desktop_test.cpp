/*
 * Draws on a display that reports 8 bits a pixel, where every visible colour has to be an entry of
 * the application's palette. The fixture installs the default palette first and then lowers the
 * display depth. Each test draws through an ORVDrawContext and reads single pixels back with
 * GetPixel. It compares them with the entry nearest to the computed blend, or with a colour the
 * palette holds exactly. The routes covered are blends between display-format surfaces, bits
 * locked through a plain context, and a 24-bit surface copied onto an 8-bit DC.
 */
#include <gtest/gtest.h>

#include "graphics/draw_context.h"
#include "graphics/screen_buffer.h"
#include "graphics_fixture.h"
#include "platform/gdi/display.h"

using namespace graphics_test;

namespace {

// An 8-bit display for the length of a test.
class EightBitDisplay {
 public:
  EightBitDisplay() : was(orv::gdi::GetDisplayBits()) { orv::gdi::SetDisplayBits(8); }
  ~EightBitDisplay() { orv::gdi::SetDisplayBits(was); }
  EightBitDisplay(const EightBitDisplay&) = delete;
  EightBitDisplay& operator=(const EightBitDisplay&) = delete;

 private:
  int was;
};

// Returns a value only so that it can initialise a member, which runs it between the construction
// of app and of display.
bool UseDefaultPalette(TestApp& app) {
  app.palette = std::make_unique<ORVPalette>();
  app.palette->SetDefault();
  return true;
}

// The application with its default palette, made before the display turns
// 8-bit.
class EightBitDesktop : public testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the display depth is put back
  // while app still exists.
  TestApp app;
  bool withPalette = UseDefaultPalette(app);
  EightBitDisplay display;
};

// A memory DC holding a display bitmap of size x size.
struct DisplayBitmapDC {
  explicit DisplayBitmapDC(int size)
      : dc(CreateCompatibleDC(nullptr)),
        bitmap(orv::gdi::CreateDisplayBitmap(size, size)),
        old(SelectObject(dc, bitmap)) {}
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back in
  // first.
  ~DisplayBitmapDC() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  DisplayBitmapDC(const DisplayBitmapDC&) = delete;
  DisplayBitmapDC& operator=(const DisplayBitmapDC&) = delete;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

COLORREF Entry(ORVPalette& p, int index) {
  const RGBQUAD& q = p.GetColourTable()[index];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

}  // namespace

TEST_F(EightBitDesktop, ScreenCompatibleSurfacesTintThroughThePalette) {
  TestView view(8);
  ORVScreenBuffer a(&view, ORVRect(0, 0, 8, 8), FALSE), b(&view, ORVRect(0, 0, 8, 8), FALSE);
  ASSERT_FALSE(a.UsesDibSections());
  ASSERT_EQ(a.GetBitsPerPixel(), 8);
  ORVDrawContext* ca = a.GetDrawContext();
  ORVDrawContext* cb = b.GetDrawContext();
  ca->SelectPen(RGB(255, 0, 0));
  ca->SelectBrush(RGB(255, 0, 0));
  ca->DrawRectangle(ORVRect(0, 0, 8, 8));
  ASSERT_EQ(GetPixel(ca->GetMainDC(), 1, 1), RGB(255, 0, 0));
  ca->BlendFillRect(ORVRect(0, 0, 4, 4), RGB(0, 0, 255), 128);
  // Red halfway to blue: (127, 0, 127), then the nearest entry.
  int tinted = app.palette->InverseLookup(RGB(127, 0, 127));
  EXPECT_EQ(GetPixel(ca->GetMainDC(), 1, 1), Entry(*app.palette, tinted));
  EXPECT_EQ(GetPixel(ca->GetMainDC(), 5, 5), RGB(255, 0, 0));

  cb->SelectPen(RGB(255, 255, 255));
  cb->SelectBrush(RGB(255, 255, 255));
  cb->DrawRectangle(ORVRect(0, 0, 8, 8));
  // The source square lies outside the tinted corner of a, so it is still pure red when it is
  // blended onto white.
  ca->BlendTo(cb, nullptr, ORVRect(4, 4, 8, 8), ORVRect(0, 0, 4, 4), 128, 0, 0, 0);
  // Half of red plus half of white, each cut to whole numbers: 255 * 128 / 256 = 127, so red is
  // 127 + 127 and the others 127.
  int mixed = app.palette->InverseLookup(RGB(127 + 127, 127, 127));
  EXPECT_EQ(GetPixel(cb->GetMainDC(), 2, 2), Entry(*app.palette, mixed));
  EXPECT_EQ(GetPixel(cb->GetMainDC(), 6, 6), RGB(255, 255, 255));
  a.ReleaseDrawContext();
  b.ReleaseDrawContext();
  EXPECT_TRUE(app.errors.empty());
}

TEST_F(EightBitDesktop, PlainContextsLockEightBitScratchImages) {
  DisplayBitmapDC memory(6);
  HDC dc = memory.dc;
  {
    ORVDrawContext c(dc, nullptr);
    c.SelectPalette(app.palette->GetHandle());
    ORVRect r(1, 1, 4, 4);
    auto [bits, mask, header] = LockBitsOf(c, r);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->bmiHeader.biBitCount, 8);
    EXPECT_EQ(header->bmiColors[252].rgbBlue, 255);  // the application palette's colours
    // The first locked byte belongs to the rectangle's corner (1, 1), and UnlockBits(TRUE) brings
    // it back to the DC.
    static_cast<uint8_t*>(bits)[0] = 252;
    c.UnlockBits(TRUE);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  }
}

// A true-colour object surface copied onto an 8-bit window goes through
// the palette's reducer, the window's pixels copied out and back.
TEST_F(EightBitDesktop, DeepSurfacesAreReducedOntoAWindow) {
  DisplayBitmapDC memory(6);
  HDC dc = memory.dc;
  SelectPalette(dc, app.palette->GetHandle(), FALSE);
  {
    FaceSurface face(8);
    ORVDrawContext window(dc, &face);
    TestView deep(24);
    RecordingSurface picture(ORVRect(0, 0, 4, 4), FALSE, TRUE, &deep, nullptr);
    ASSERT_EQ(picture.GetBitsPerPixel(), 24);
    ORVDrawContext* c = picture.GetDrawContext();
    c->BlendFillRect(ORVRect(0, 0, 4, 4), RGB(0, 0, 255), 256);
    c->CopyTo(&window, nullptr, ORVRect(0, 0, 2, 2), ORVRect(3, 3, 5, 5));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 0, 255));
    // The target rectangle runs from 3 up to but not including 5, so (2, 2) and (5, 5) are its
    // nearest outside neighbours.
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
    picture.ReleaseDrawContext();
  }
  EXPECT_TRUE(app.errors.empty());
}
