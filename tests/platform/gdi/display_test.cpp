/*
 * Drives the display layer through real drawing calls and then reads the bitmap memory directly to
 * see what was stored. Each drawing test picks a desktop depth or makes its own bitmap, wraps it
 * in a DC, draws, and compares raw pixels or capabilities. Depth and size are process-wide
 * settings, so they are set before the bitmaps and DCs that depend on them, and the 8-bit tests
 * return to 24 bits at the end. DCs are released before the bitmaps beneath them are deleted.
 */
#include "platform/gdi/display.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

namespace {

using namespace orv::gdi;

// Reads one pixel as 0x00RRGGBB from bytes stored blue, green, red. It suits 24-bit views only and
// does not check bounds, so callers must stay inside the bitmap.
uint32_t Pixel24(const PixelView& v, int x, int y) {
  const uint8_t* p = v.bits + y * v.stride + 3 * x;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

TEST(Display, BackingStoreStartsBlackAndWindowDCDrawsIntoIt) {
  SetDisplayBits(24);
  HBITMAP store = CreateDisplayBitmap(40, 30);
  ASSERT_NE(store, nullptr);
  PixelView view;
  // The view points at the bitmap's own memory, so the checks below see later drawing without
  // fetching it again.
  ASSERT_TRUE(GetBitmapPixels(store, &view));
  EXPECT_EQ(view.width, 40);
  EXPECT_EQ(view.height, 30);
  EXPECT_EQ(view.bitsPerPixel, 24);
  EXPECT_EQ(Pixel24(view, 5, 5), 0u);

  // An arbitrary handle value: the test only needs to get the same one back from the DC.
  HWND window = reinterpret_cast<HWND>(uintptr_t(0x123456));
  HDC dc = CreateWindowDC(window, store, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromWindowDC(dc), window);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{10, 10, 20, 20};
  EXPECT_TRUE(FillRect(dc, &r, red));
  EXPECT_EQ(Pixel24(view, 15, 15), 0xFF0000u);  // 0x00RRGGBB
  // The rectangle covers 10 to 19 on both axes, so columns 9 and 20 must stay black.
  EXPECT_EQ(Pixel24(view, 9, 15), 0u);
  EXPECT_EQ(Pixel24(view, 20, 15), 0u);
  EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 0, 0));
  ReleaseWindowDC(dc);
  // A released DC is stale: calls through it fail and draw nothing.
  EXPECT_FALSE(FillRect(dc, &r, red));
  EXPECT_EQ(WindowFromWindowDC(dc), nullptr);
  DeleteObject(red);
  DeleteObject(store);
}

TEST(Display, WindowDCClipRectangleLimitsDrawing) {
  SetDisplayBits(24);
  HBITMAP store = CreateDisplayBitmap(50, 50);
  RECT clip{10, 10, 30, 30};
  HDC dc = CreateWindowDC(nullptr, store, &clip);
  RECT all{0, 0, 50, 50};
  // The fill asks for the whole bitmap, so any pixel left black was held back by the clip
  // rectangle alone.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  PixelView v;
  GetBitmapPixels(store, &v);
  EXPECT_EQ(Pixel24(v, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel24(v, 29, 29), 0xFFFFFFu);
  EXPECT_EQ(Pixel24(v, 9, 20), 0u);
  EXPECT_EQ(Pixel24(v, 30, 20), 0u);
  EXPECT_EQ(Pixel24(v, 20, 30), 0u);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 30);
  ReleaseWindowDC(dc);
  DeleteObject(store);
}

// Pixels are handed out in place only where writing them straight is what
// drawing through the DC would do.
TEST(Display, DCPixelsOnlyWhereTheAreaIsPlainlyWritable) {
  SetDisplayBits(24);
  HBITMAP store = CreateDisplayBitmap(50, 40);
  RECT paint{10, 10, 30, 30};
  HDC window = CreateWindowDC(nullptr, store, &paint);
  HDC memory = CreateCompatibleDC(nullptr);
  // The bitmap has no variable of its own. The memory DC holds it until the old object is selected
  // back at the end, which returns it for deletion.
  HGDIOBJ old = SelectObject(memory, CreateDisplayBitmap(50, 40));
  PixelView v;
  POINT origin{};
  struct Case {
    HDC dc;
    RECT area;
    bool inPlace;
  } cases[] = {
      {window, {10, 10, 30, 30}, true},  {window, {12, 12, 20, 20}, true}, {window, {9, 10, 30, 30}, false},
      {window, {10, 10, 31, 30}, false}, {memory, {0, 0, 50, 40}, true},   {memory, {0, 0, 50, 41}, false},
      {memory, {-1, 0, 10, 10}, false},  {memory, {5, 5, 5, 9}, false},
  };
  // Areas equal to the clip or bitmap bounds are accepted; one pixel beyond an edge, or an empty
  // area such as 5 to 5, is refused.
  for (const Case& c : cases)
    EXPECT_EQ(GetDCPixels(c.dc, c.area, &v, &origin), c.inPlace) << c.area.left << "," << c.area.right;
  // Origins shift the logical area; the answer names where the bitmap starts.
  SetViewportOrgEx(memory, 5, 3, nullptr);
  // With the origin at (5,3), logical 0 to 50 lands on device 5 to 55, past the 50-pixel width.
  // Starting at (-5,-3) lands exactly on the bitmap.
  EXPECT_FALSE(GetDCPixels(memory, RECT{0, 0, 50, 40}, &v, &origin));
  ASSERT_TRUE(GetDCPixels(memory, RECT{-5, -3, 45, 37}, &v, &origin));
  EXPECT_EQ(origin.x, -5);
  EXPECT_EQ(origin.y, -3);
  EXPECT_EQ(v.width, 50);
  EXPECT_EQ(v.bitsPerPixel, 24);
  // A clip region or a scaled mapping: never in place outside or at all.
  SetViewportOrgEx(memory, 0, 0, nullptr);
  HRGN region = CreateRectRgn(0, 0, 20, 20);
  SelectClipRgn(memory, region);
  EXPECT_TRUE(GetDCPixels(memory, RECT{0, 0, 20, 20}, &v, &origin));
  EXPECT_FALSE(GetDCPixels(memory, RECT{0, 0, 21, 20}, &v, &origin));
  SelectClipRgn(memory, nullptr);
  // The mode has to be set before the extents, which MM_TEXT would ignore.
  SetMapMode(memory, MM_ANISOTROPIC);
  SetWindowExtEx(memory, 1, 1, nullptr);
  SetViewportExtEx(memory, 2, 2, nullptr);
  // Doubled, this area would still fit the bitmap at 0 to 20, so the refusal comes from the
  // scaling and not from the bounds.
  EXPECT_FALSE(GetDCPixels(memory, RECT{0, 0, 10, 10}, &v, &origin));
  DeleteObject(SelectObject(memory, old));
  DeleteObject(region);
  DeleteDC(memory);
  ReleaseWindowDC(window);
  DeleteObject(store);
}

TEST(Display, EightBitDesktopUsesTheRealisedPalette) {
  SetDisplayBits(8);
  HBITMAP store = CreateDisplayBitmap(16, 16);
  HDC dc = CreateWindowDC(nullptr, store, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);

  // LOGPALETTE declares room for one entry only, so this struct repeats its layout with space for
  // all 256.
  struct {
    WORD version, count;
    PALETTEENTRY e[256];
  } lp{0x300, 256, {}};
  // Red equals the index, so no two entries are alike and a stored index can be traced to one
  // colour: entry 100 is (100,155,7).
  for (int i = 0; i < 256; ++i) lp.e[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 7, 0};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  ASSERT_NE(pal, nullptr);
  HPALETTE old = SelectPalette(dc, pal, FALSE);
  EXPECT_EQ(RealizePalette(dc), 256u);
  uint32_t sys[256];
  GetSystemPaletteColours(sys);
  // System colours come back as 0x00RRGGBB, with red in the high byte, unlike a COLORREF.
  EXPECT_EQ(sys[100], (100u << 16) | (155u << 8) | 7u);
  // Drawing with a colour of the palette stores its index.
  SetPixel(dc, 3, 3, RGB(100, 155, 7));
  PixelView v;
  GetBitmapPixels(store, &v);
  // One byte per pixel here, so the column is added to the row offset without scaling.
  EXPECT_EQ(v.bits[3 * v.stride + 3], 100);
  EXPECT_EQ(v.colourCount, 256);
  EXPECT_EQ(v.colours[100], sys[100]);
  // The old palette goes back in before the new one is deleted, so the DC never holds a deleted
  // object.
  SelectPalette(dc, old, FALSE);
  RealizePalette(dc);
  ReleaseWindowDC(dc);
  DeleteObject(pal);
  DeleteObject(store);
  SetDisplayBits(24);
}

// On an 8-bit desktop, bitmaps compatible with a window hold indices of the
// realised palette; copies between them keep the indices and pictures map
// to the nearest entry.
TEST(Display, EightBitBitmapsKeepIndicesAndPicturesMapToNearest) {
  SetDisplayBits(8);
  HBITMAP store = CreateDisplayBitmap(8, 8);
  HDC win = CreateWindowDC(nullptr, store, nullptr);
  struct {
    WORD version, count;
    PALETTEENTRY e[256];
  } lp{0x300, 256, {}};
  for (int i = 0; i < 256; ++i) lp.e[i] = PALETTEENTRY{BYTE(i), 0, BYTE(255 - i), 0};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  SelectPalette(win, pal, FALSE);
  RealizePalette(win);
  HDC mem = CreateCompatibleDC(win);
  HBITMAP off = CreateCompatibleBitmap(win, 8, 8);
  HGDIOBJ old = SelectObject(mem, off);
  // The memory DC gets the same palette as the window, so an index means the same colour on both
  // sides of the blit.
  HPALETTE oldPal = SelectPalette(mem, pal, FALSE);
  SetPixel(mem, 1, 1, PALETTEINDEX(77));
  // This colour is exactly entry 200, since blue is 255 - 200 = 55.
  SetPixel(mem, 2, 1, RGB(200, 0, 55));
  EXPECT_TRUE(BitBlt(win, 0, 0, 8, 8, mem, 0, 0, SRCCOPY));
  PixelView v;
  GetBitmapPixels(store, &v);
  EXPECT_EQ(v.bits[1 * v.stride + 1], 77);
  EXPECT_EQ(v.bits[1 * v.stride + 2], 200);
  // Three bytes of pixel and one of padding, because DIB rows fill whole 32-bit words.
  uint8_t rgb[4] = {250, 0, 3, 0};  // B, G, R: (3, 0, 250)
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(StretchDIBits(win, 4, 4, 1, 1, 0, 0, 1, 1, rgb, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, SRCCOPY), 1);
  // Squared distance from (3,0,250) is 1 + 1 = 2 for entry 4, but 4 for entries 3 and 5.
  EXPECT_EQ(v.bits[4 * v.stride + 4], 4);  // (4, 0, 251) is the nearest entry
  EXPECT_EQ(GetNearestColor(win, RGB(3, 0, 250)), RGB(4, 0, 251));
  // Reading goes the other way: stored index 77 is looked up and returned as its colour.
  EXPECT_EQ(GetPixel(win, 1, 1), RGB(77, 0, 178));
  SelectPalette(mem, oldPal, FALSE);
  SelectObject(mem, old);
  DeleteObject(off);
  DeleteDC(mem);
  SelectPalette(win, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  RealizePalette(win);
  ReleaseWindowDC(win);
  DeleteObject(pal);
  DeleteObject(store);
  SetDisplayBits(24);
}

TEST(Display, DeviceCapsOfTheTrueColourDesktop) {
  SetDisplayBits(24);
  SetDisplaySize(1024, 768);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_FALSE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
  // Above 8 bits per pixel there is no colour table to count, which GDI reports as -1.
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
  DeleteDC(dc);
  // The size outlives this test, so it is set again for whatever runs next.
  SetDisplaySize(800, 600);
}

TEST(Display, DeviceDCsAnswerTheirOwnResolution) {
  HBITMAP page = CreateBitmap(850, 1100, 1, 24, nullptr);
  HDC dc = CreateDeviceDC(page, 100, 100);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 850);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1100);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 100);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 100);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  // 850 pixels at 100 per inch are 8.5 inches or 215.9 mm, cut down to whole millimetres.
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 215);
  EXPECT_FALSE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  RECT r{10, 10, 20, 20};
  EXPECT_TRUE(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 255, 255));
  // A resolution of zero is refused with a null DC.
  EXPECT_EQ(CreateDeviceDC(page, 0, 100), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  // The handle is stale after the first delete, so a second one reports failure. The page bitmap
  // still belongs to the test and is deleted separately.
  EXPECT_FALSE(DeleteDC(dc));
  DeleteObject(page);
}

}  // namespace
