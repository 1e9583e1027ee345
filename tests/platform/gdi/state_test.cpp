/*
 * Checks what GDI calls on an in-memory surface leave behind: saved attributes, pen raster
 * operations, brushes and fills, curves, clipped text, a palette blit, and the process font set.
 * The drawing tests make a Surface, draw through its dc and read the pixels back with Value or
 * Count. Pixels of a 24-bit surface read as 0xRRGGBB, while RGB() packs red lowest, so one colour
 * is written two ways. A selected object is swapped for a stock or earlier one before it is
 * deleted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

TEST(State, SaveAndRestoreBringBackObjectsAndAttributes) {
  Surface s(10, 10, 24);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ stockPen = SelectObject(s.dc, red);
  SetTextColor(s.dc, RGB(1, 2, 3));
  int one = SaveDC(s.dc);
  SelectObject(s.dc, GetStockObject(WHITE_PEN));
  SetTextColor(s.dc, RGB(4, 5, 6));
  SetBkMode(s.dc, TRANSPARENT);
  SetViewportOrgEx(s.dc, 3, 3, nullptr);
  int two = SaveDC(s.dc);
  EXPECT_EQ(two, one + 1);
  SetROP2(s.dc, R2_XORPEN);
  EXPECT_TRUE(RestoreDC(s.dc, one));  // back past both levels
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), red);
  EXPECT_EQ(GetTextColor(s.dc), RGB(1, 2, 3));
  EXPECT_EQ(GetBkMode(s.dc), OPAQUE);
  EXPECT_EQ(GetROP2(s.dc), R2_COPYPEN);
  POINT org;
  GetViewportOrgEx(s.dc, &org);
  EXPECT_EQ(org.x, 0);
  EXPECT_FALSE(RestoreDC(s.dc, two));  // that level is gone
  // Restoring level one popped it too, so the stack is empty and the relative form finds nothing
  // to go back to.
  EXPECT_FALSE(RestoreDC(s.dc, -1));
  SelectObject(s.dc, stockPen);
  DeleteObject(red);
}

TEST(State, RasterOperationsOfPens) {
  Surface s(8, 1, 24);
  s.Fill(0x00FF00);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  SelectObject(s.dc, pen);
  // White pen on green ground, worked bit by bit: R2_XORPEN is 0xFFFFFF ^ 0x00FF00 = 0xFF00FF,
  // R2_MASKPEN is pen AND ground = 0x00FF00, R2_MERGEPENNOT is pen OR NOT ground = 0xFFFFFF.
  struct Case {
    int rop2;
    uint32_t want;
  } cases[] = {{R2_COPYPEN, 0xFFFFFF}, {R2_XORPEN, 0xFF00FF}, {R2_NOT, 0xFF00FF}, {R2_NOP, 0x00FF00},
               {R2_BLACK, 0x000000},   {R2_MASKPEN, 0x00FF00}, {R2_MERGEPENNOT, 0xFFFFFF}};
  for (const Case& c : cases) {
    s.Fill(0x00FF00);
    SetROP2(s.dc, c.rop2);
    MoveToEx(s.dc, 0, 0, nullptr);
    LineTo(s.dc, 8, 0);
    EXPECT_EQ(s.Value(4, 0), c.want) << c.rop2;
  }
  SetROP2(s.dc, R2_COPYPEN);
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(State, HatchedBrushesAndFloodFill) {
  Surface s(16, 16, 24);
  s.Fill(0xFFFFFF);
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(255, 0, 0));
  SetBkColor(s.dc, RGB(0, 0, 255));
  RECT all{0, 0, 16, 16};
  FillRect(s.dc, &all, hatch);
  // The hatch has one line in every 8 rows, so 2 of the 16 are red; the other 14 get the
  // background colour because the background mode is still opaque.
  EXPECT_EQ(s.Count(0xFF0000, R(0, 0, 16, 16)), 2 * 16);
  EXPECT_EQ(s.Count(0x0000FF, R(0, 0, 16, 16)), 14 * 16);
  DeleteObject(hatch);

  // A frame, filled inside up to its colour; outside stays.
  s.Fill(0xFFFFFF);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT frame{2, 2, 12, 12};
  FrameRect(s.dc, &frame, black);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  SelectObject(s.dc, green);
  EXPECT_TRUE(FloodFill(s.dc, 5, 5, RGB(0, 0, 0)));
  // The one-pixel frame lies on rows and columns 2 and 11, which leaves 3 to 10 inside: 8 * 8 =
  // 64. The count over the whole surface shows that nothing leaked.
  EXPECT_EQ(s.Count(0x00FF00, R(3, 3, 11, 11)), 64);
  EXPECT_EQ(s.Count(0x00FF00, R(0, 0, 16, 16)), 64);
  EXPECT_FALSE(FloodFill(s.dc, 2, 2, RGB(0, 0, 0)));  // starts on the border
  // This mode spreads over the given colour instead of stopping at a border colour, so it runs
  // round the frame and leaves the black alone.
  EXPECT_TRUE(ExtFloodFill(s.dc, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
  EXPECT_EQ(s.Value(15, 15), 0x00FF00u);
  EXPECT_EQ(s.Value(2, 2), 0u);
  SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(green);
}

TEST(State, BezierThroughItsEndPoints) {
  Surface s(40, 40, 24);
  s.Fill(0xFFFFFF);
  POINT p[] = {{2, 20}, {10, 2}, {30, 38}, {37, 20}};
  ASSERT_TRUE(PolyBezier(s.dc, p, 4));
  EXPECT_EQ(s.Value(2, 20), 0u);
  EXPECT_GT(s.Count(0, R(0, 0, 40, 40)), 30);
  EXPECT_EQ(s.Count(0, R(0, 0, 40, 5)), 0);  // the curve stays inside its hull
  EXPECT_FALSE(PolyBezier(s.dc, p, 3));
}

TEST(State, ExtTextOutOpaqueAndClipped) {
  Surface s(100, 30, 24);
  s.Fill(0xFFFFFF);
  LOGFONT lf{};
  lf.lfHeight = -20;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT f = CreateFontIndirect(&lf);
  SelectObject(s.dc, f);
  SetBkColor(s.dc, RGB(0, 0, 255));
  SetBkMode(s.dc, TRANSPARENT);
  RECT r{0, 0, 30, 30};
  // ETO_OPAQUE fills the rectangle even in transparent mode. Five wide letters overrun its 30
  // columns, so the clip has something to cut.
  ASSERT_TRUE(ExtTextOut(s.dc, 5, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWW", 5, nullptr));
  EXPECT_EQ(s.Value(29, 29), 0x0000FFu);  // the rectangle is filled
  EXPECT_EQ(s.Value(30, 29), 0xFFFFFFu);
  EXPECT_EQ(s.Count(0, R(30, 0, 100, 30)), 0);  // no ink past the rectangle
  EXPECT_GT(s.Count(0, R(0, 0, 30, 30)), 10);
  // Caller spacing replaces the font's advances.
  s.Fill(0xFFFFFF);
  INT dx[3] = {30, 30, 30};
  ExtTextOut(s.dc, 0, 2, 0, nullptr, "lll", 3, dx);
  // The third letter starts at 30 + 30 = 60, far beyond where three narrow letters would end on
  // their own advances.
  EXPECT_GT(s.Count(0, R(60, 0, 70, 30)), 0);
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

int CALLBACK Collect(const LOGFONT* lf, const TEXTMETRIC*, DWORD type, LPARAM param) {
  auto* out = reinterpret_cast<std::vector<std::pair<int, DWORD>>*>(param);
  out->emplace_back(lf->lfCharSet, type);
  return 1;
}

TEST(Fonts, EnumerationAndTheProcessFontSet) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "Arial");
  std::vector<std::pair<int, DWORD>> found;
  EnumFontFamiliesEx(dc, &lf, Collect, reinterpret_cast<LPARAM>(&found), 0);
  ASSERT_FALSE(found.empty());
  bool ansiTrueType = false;
  for (auto& e : found) ansiTrueType |= e.first == ANSI_CHARSET && e.second == TRUETYPE_FONTTYPE;
  EXPECT_TRUE(ansiTrueType);
  found.clear();
  std::strcpy(lf.lfFaceName, "No Such Face At All");
  EnumFontFamiliesEx(dc, &lf, Collect, reinterpret_cast<LPARAM>(&found), 0);
  EXPECT_TRUE(found.empty());

  EXPECT_EQ(AddFontResource("/nonexistent/font.ttf"), 0);
  EXPECT_EQ(AddFontResource("/tmp"), 0);
  EXPECT_FALSE(RemoveFontResource("/nonexistent/font.ttf"));
  // A font file of the publication's folder joins the set and leaves it.
  std::string copy = std::string(ORV_BINARY_DIR) + "/gdi_test_font.ttf";
  {
    // The inner block closes both streams, so the copy is flushed to disk before it is registered.
    std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", std::ios::binary);
    if (!in) GTEST_SKIP() << "no Liberation font file";
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
  }
  EXPECT_EQ(AddFontResource(copy.c_str()), 1);
  EXPECT_TRUE(RemoveFontResource(copy.c_str()));
  EXPECT_FALSE(RemoveFontResource(copy.c_str()));
  std::remove(copy.c_str());
  DeleteDC(dc);
}

TEST(Convert, MonochromeDIBIntoAnIndexedScratch) {
  // All entries but black at 0 and white at 255 are grey, so the two source colours map to indices
  // 0x00 and 0xFF, and SRCAND combines those indices.
  std::vector<uint32_t> pal(256, 0x808080);
  pal[0] = 0;
  pal[255] = 0xFFFFFF;
  Surface dst(8, 1, 8, pal.data(), 256);
  dst.Fill(0x55);
  // The top bit is the leftmost pixel: 0xF0 makes pixels 0 to 3 white (colour 1) and 4 to 7 black.
  // A DIB row is padded to four bytes.
  uint8_t bits[4] = {0xF0, 0, 0, 0};
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } info{{sizeof(BITMAPINFOHEADER), 8, 1, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  StretchDIBits(dst.dc, 0, 0, 8, 1, 0, 0, 8, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCAND);
  EXPECT_EQ(dst.Value(0, 0), 0x55u);  // white: all ones
  EXPECT_EQ(dst.Value(7, 0), 0x00u);  // black: all zeros
}

}  // namespace
