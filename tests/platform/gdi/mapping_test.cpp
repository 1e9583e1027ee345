// Map modes, extents and world transforms: where logical points land, and
// that drawing calls follow the map.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/platform/gdi/gdi_test_util.h"
#include "tests/platform/gdi/same_surface.h"

namespace {

using namespace orv::gdi::test;

// Sets a map on a memory DC and checks it by converting points with LPtoDP and DPtoLP, by drawing
// and counting pixels in the bitmap, or both. A logical point goes through the world transform,
// loses the window origin, is scaled by viewport over window extent and gains the viewport origin.
// In the longer tests later steps reuse the DC state earlier ones left, so their order matters.
// Colours are compared in the 0x00RRGGBB order that Surface::Value returns, not in COLORREF order.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000;

// One row of the table below. The fixed modes leave both extents at zero because the test never
// passes them on; what they really use shows in viewportExtAfter.
struct MapCase {
  const char* name;
  int mode;
  POINT windowOrg, viewportOrg;
  SIZE windowExt, viewportExt;  // set in the scalable modes only
  POINT logical, device;
  SIZE viewportExtAfter;  // as GetViewportExtEx answers
};

// The points are chosen to divide exactly, so the way back can demand the very same logical point
// with no rounding slack.
TEST(Mapping, LogicalPointsLandWhereTheModeSaysAndComeBack) {
  // Worked rows: "both flipped" gives x = (40 - 50) * 100 / -100 = 10. "isotropic, tall" has
  // scales 100/100 = 1 and 400/50 = 8; the smaller wins, so the viewport shrinks to 100 x 50.
  // "twips" puts 1440 units on 96 pixels, so x = 96 + 10 = 106, and its y axis points up, so -720
  // lands at 48 + 10 = 58.
  const MapCase cases[] = {
      {"text, origins", MM_TEXT, {10, 20}, {5, 5}, {0, 0}, {0, 0}, {0, 0}, {-5, -15}, {1, 1}},
      {"anisotropic", MM_ANISOTROPIC, {0, 0}, {0, 0}, {100, 100}, {200, 50}, {10, 10}, {20, 5}, {200, 50}},
      {"anisotropic, y up", MM_ANISOTROPIC, {0, 0}, {0, 100}, {100, 100}, {100, -100}, {10, 10}, {10, 90}, {100, -100}},
      {"anisotropic, both flipped", MM_ANISOTROPIC, {50, 50}, {0, 0}, {-100, -100}, {100, 100}, {40, 60}, {10, -10}, {100, 100}},
      {"isotropic keeps units square", MM_ISOTROPIC, {0, 0}, {0, 0}, {100, 100}, {200, 50}, {10, 10}, {5, 5}, {50, 50}},
      {"isotropic, y up", MM_ISOTROPIC, {0, 0}, {0, 0}, {100, 100}, {200, -50}, {20, 20}, {10, -10}, {50, -50}},
      {"isotropic, tall", MM_ISOTROPIC, {0, 0}, {0, 0}, {100, 50}, {100, 400}, {100, 50}, {100, 50}, {100, 50}},
      {"lometric", MM_LOMETRIC, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {254, 254}, {96, -96}, {96, -96}},
      {"himetric", MM_HIMETRIC, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2540, -5080}, {96, 192}, {96, -96}},
      {"loenglish", MM_LOENGLISH, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {96, -48}, {96, -96}},
      {"hienglish", MM_HIENGLISH, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, 0}, {96, 0}, {96, -96}},
      {"twips", MM_TWIPS, {0, 0}, {10, 10}, {0, 0}, {0, 0}, {1440, -720}, {106, 58}, {96, -96}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(8, 8, 24);
    // The surface is new for each case, so the previous mode returned here is the default one.
    EXPECT_EQ(SetMapMode(s.dc, c.mode), MM_TEXT);
    EXPECT_EQ(GetMapMode(s.dc), c.mode);
    if (c.mode == MM_ISOTROPIC || c.mode == MM_ANISOTROPIC) {
      // The window extent goes first: in MM_ISOTROPIC the viewport is shrunk to fit the window's
      // proportions when it is set, so the reverse order would fit it to the wrong window.
      ASSERT_TRUE(SetWindowExtEx(s.dc, c.windowExt.cx, c.windowExt.cy, nullptr));
      ASSERT_TRUE(SetViewportExtEx(s.dc, c.viewportExt.cx, c.viewportExt.cy, nullptr));
    }
    SetWindowOrgEx(s.dc, c.windowOrg.x, c.windowOrg.y, nullptr);
    SetViewportOrgEx(s.dc, c.viewportOrg.x, c.viewportOrg.y, nullptr);
    SIZE ext{};
    // Read back rather than assumed, since the isotropic mode may have changed what was just set:
    // 200 x 50 over a 100 x 100 window comes back as 50 x 50.
    ASSERT_TRUE(GetViewportExtEx(s.dc, &ext));
    EXPECT_EQ(ext.cx, c.viewportExtAfter.cx);
    EXPECT_EQ(ext.cy, c.viewportExtAfter.cy);
    POINT p = c.logical;
    ASSERT_TRUE(LPtoDP(s.dc, &p, 1));
    EXPECT_EQ(p.x, c.device.x);
    EXPECT_EQ(p.y, c.device.y);
    // p still holds the device point, so this runs the inverse on the forward result.
    ASSERT_TRUE(DPtoLP(s.dc, &p, 1));
    EXPECT_EQ(p.x, c.logical.x);
    EXPECT_EQ(p.y, c.logical.y);
  }
}

TEST(Mapping, ExtentsChangeOnlyInTheScalableModes) {
  Surface s(8, 8, 24);
  SIZE e{};
  // Fixed modes keep their own extents: the call succeeds and changes nothing.
  for (int mode : {MM_TEXT, MM_LOMETRIC, MM_TWIPS}) {
    // The loop must end on MM_TWIPS: the 1440 expected after it is the window extent that mode
    // leaves behind.
    SetMapMode(s.dc, mode);
    SIZE before{};
    GetWindowExtEx(s.dc, &before);
    EXPECT_TRUE(SetWindowExtEx(s.dc, 7, 9, nullptr));
    EXPECT_TRUE(SetViewportExtEx(s.dc, 7, 9, nullptr));
    GetWindowExtEx(s.dc, &e);
    EXPECT_EQ(e.cx, before.cx);
    EXPECT_EQ(e.cy, before.cy);
  }
  // The scalable modes start from the extents in force.
  SetMapMode(s.dc, MM_ANISOTROPIC);
  GetWindowExtEx(s.dc, &e);
  EXPECT_EQ(e.cx, 1440);
  // A zero extent is refused; the old one stays.
  EXPECT_FALSE(SetWindowExtEx(s.dc, 0, 10, nullptr));
  // The zero is tried on the other axis here, so both calls and both axes are covered.
  EXPECT_FALSE(SetViewportExtEx(s.dc, 10, 0, nullptr));
  SIZE previous{};
  // The previous extent handed back is still 1440, which shows the refused call above stored
  // nothing.
  ASSERT_TRUE(SetWindowExtEx(s.dc, 100, 100, &previous));
  EXPECT_EQ(previous.cx, 1440);
  ASSERT_TRUE(SetViewportExtEx(s.dc, 100, 100, nullptr));
  // Scale and offset forms.
  ASSERT_TRUE(ScaleViewportExtEx(s.dc, 2, 1, 3, 1, nullptr));
  // The arguments are x numerator, x denominator, y numerator, y denominator: 100 * 2 / 1 = 200
  // and 100 * 3 / 1 = 300.
  GetViewportExtEx(s.dc, &e);
  EXPECT_EQ(e.cx, 200);
  EXPECT_EQ(e.cy, 300);
  // A zero denominator is refused; the 50 read below, from 100 * 1 / 2, also shows that the window
  // extent was still 100.
  EXPECT_FALSE(ScaleWindowExtEx(s.dc, 1, 0, 1, 1, nullptr));
  ASSERT_TRUE(ScaleWindowExtEx(s.dc, 1, 2, 1, 2, nullptr));
  GetWindowExtEx(s.dc, &e);
  EXPECT_EQ(e.cx, 50);
  ASSERT_TRUE(OffsetWindowOrgEx(s.dc, 5, 6, nullptr));
  // Offsets add up, so two moves of (5, 6) leave the origin at (10, 12).
  ASSERT_TRUE(OffsetWindowOrgEx(s.dc, 5, 6, nullptr));
  POINT o{};
  GetWindowOrgEx(s.dc, &o);
  EXPECT_EQ(o.x, 10);
  EXPECT_EQ(o.y, 12);
  // The window origin maps to the viewport origin, here still (0, 0), whatever the scale.
  POINT p{10, 12};
  LPtoDP(s.dc, &p, 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // An unknown mode returns 0 and leaves the current one in force.
  EXPECT_EQ(SetMapMode(s.dc, 99), 0);
  EXPECT_EQ(GetMapMode(s.dc), MM_ANISOTROPIC);
}

TEST(Mapping, SaveAndRestoreKeepTheMap) {
  Surface s(8, 8, 24);
  // Two saves are nested: the inner one is undone by the relative level -1, the outer one by the
  // absolute level kept here.
  int level = SaveDC(s.dc);
  SetMapMode(s.dc, MM_ANISOTROPIC);
  SetWindowExtEx(s.dc, 10, 10, nullptr);
  SetViewportExtEx(s.dc, 20, 20, nullptr);
  SaveDC(s.dc);
  SetViewportExtEx(s.dc, 40, 40, nullptr);
  ASSERT_TRUE(RestoreDC(s.dc, -1));
  POINT p{1, 1};
  LPtoDP(s.dc, &p, 1);
  // 20 / 10 = 2 shows the inner save's viewport is back; the 40 set after it would give 4.
  EXPECT_EQ(p.x, 2);
  ASSERT_TRUE(RestoreDC(s.dc, level));
  p = POINT{1, 1};
  LPtoDP(s.dc, &p, 1);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(GetMapMode(s.dc), MM_TEXT);
}

// Draws the same shapes in device units and through a map; `mapped`
// sets the map on the second surface and `L` turns device points into its
// logical ones.
struct MappedCase {
  const char* name;
  // Plain function pointers, so the lambdas in the table must capture nothing.
  void (*setMap)(HDC);
  POINT (*L)(int, int);
};

// Both surfaces get the same calls in the same order; only L and the font height differ. The
// height is separate because it is a length, which L cannot convert.
void DrawScene(HDC dc, POINT (*L)(int, int), int fontHeight) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  // This is a stock pen, so it stays selected at the end and needs no deletion.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  // Corners are sorted after mapping because a y-up map swaps top and bottom: (4, 4)-(30, 20)
  // through (x + 100, 64 - y) has y values 60 and 44, and becomes the RECT 104, 44, 130, 60.
  auto box = [&](int l, int t, int r, int b) {
    POINT a = L(l, t), c = L(r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  };
  RECT r = box(4, 4, 30, 20);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  r = box(34, 4, 60, 30);
  Ellipse(dc, r.left, r.top, r.right, r.bottom);
  r = box(4, 40, 20, 60);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  POINT tri[] = {L(30, 40), L(60, 40), L(45, 60)};
  Polygon(dc, tri, 3);
  POINT a = L(2, 62), b = L(62, 34);
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
  LOGFONT lf{};
  lf.lfHeight = fontHeight;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  // Without this the text would also paint its background cell over the shapes.
  SetBkMode(dc, TRANSPARENT);
  POINT t = L(6, 22);
  TextOut(dc, t.x, t.y, "Ag", 2);
  // The font has to leave the DC before it is deleted; the brush below follows the same order.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBrush);
  DeleteObject(red);
}

// The plain surface, drawn with the identity for L, is the reference. Each setMap and its L must
// be exact inverses, or the comparison would fail for reasons outside the layer.
TEST(Mapping, ShapesAndTextThroughAMapLandOnTheSamePixels) {
  const MappedCase cases[] = {
      {"anisotropic tenths",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 1000, 1000, nullptr);
         SetViewportExtEx(dc, 100, 100, nullptr);
       },
       [](int x, int y) { return POINT{x * 10, y * 10}; }},
      {"anisotropic y up, moved",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         // The negative height turns y up. With the window origin at y = 64, device y = (64 - y -
         // 64) * 10 / -10 = y.
         SetWindowExtEx(dc, 10, -10, nullptr);
         SetViewportExtEx(dc, 10, 10, nullptr);
         SetWindowOrgEx(dc, 100, 64, nullptr);
       },
       [](int x, int y) { return POINT{x + 100, 64 - y}; }},
      {"world scale and move",
       [](HDC dc) {
         // The advanced mode comes first, since a world transform is refused in compatible mode.
         // The map is x' = x / 2 + 2, which L undoes with (x - 2) * 2.
         SetGraphicsMode(dc, GM_ADVANCED);
         XFORM x{0.5f, 0, 0, 0.5f, 2, 2};
         SetWorldTransform(dc, &x);
       },
       [](int x, int y) { return POINT{(x - 2) * 2, (y - 2) * 2}; }},
  };
  for (const MappedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface plain(64, 64, 24), mapped(64, 64, 24);
    plain.Fill(kWhite);
    mapped.Fill(kWhite);
    DrawScene(plain.dc, [](int x, int y) { return POINT{x, y}; }, -16);
    c.setMap(mapped.dc);
    // Measures how many logical units sixteen pixels span, taking a difference so that origins
    // cancel: 160, 16 and 32 for the three maps. Negated, it asks for the same 16-pixel em as the
    // plain scene.
    POINT unit[2] = {c.L(0, 0), c.L(0, 16)};
    DrawScene(mapped.dc, c.L, -std::abs(int(unit[1].y - unit[0].y)));
    // Guards against two blank surfaces comparing equal: over 1000 of the 4096 pixels must have
    // been drawn.
    EXPECT_GT(64 * 64 - plain.Count(kWhite, R(0, 0, 64, 64)), 1000);
    EXPECT_TRUE(SameSurface(plain, mapped));
  }
}

TEST(Mapping, BlitsAndClipsFollowTheMap) {
  Surface src(20, 20, 24), s(64, 64, 24);
  src.Fill(kRed);
  s.Fill(kWhite);
  SetMapMode(s.dc, MM_ANISOTROPIC);
  SetWindowExtEx(s.dc, 10, 10, nullptr);
  SetViewportExtEx(s.dc, 20, 20, nullptr);
  // Ten logical units are twenty pixels: the source is stretched.
  ASSERT_TRUE(BitBlt(s.dc, 5, 5, 10, 10, src.dc, 0, 0, SRCCOPY));
  // The first count proves the 20 x 20 box is full, the second that nothing was painted outside
  // it. The pairs of counts below work the same way.
  EXPECT_EQ(s.Count(kRed, R(10, 10, 30, 30)), 400);
  EXPECT_EQ(s.Count(kRed, R(0, 0, 64, 64)), 400);
  // A clip rectangle in logical units.
  s.Fill(kWhite);
  ASSERT_NE(IntersectClipRect(s.dc, 0, 0, 8, 4), ERROR);
  // 32 logical units cover all 64 pixels, so only the clip limits the fills that use this
  // rectangle.
  RECT all{0, 0, 32, 32};
  FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(s.Count(0, R(0, 0, 64, 64)), 16 * 8);
  // The clip box is answered in logical units, so it repeats the 8 and 4 passed in, not 16 and 8.
  RECT box{};
  GetClipBox(s.dc, &box);
  EXPECT_EQ(box.right, 8);
  EXPECT_EQ(box.bottom, 4);
  // Pictures: StretchDIBits fills the mapped box; SetDIBitsToDevice maps
  // only its origin and keeps the picture's own size.
  SelectClipRgn(s.dc, nullptr);
  struct {
    BITMAPINFOHEADER h;
  } info{{sizeof(BITMAPINFOHEADER), 2, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
  // Two 3-byte pixels take 6 bytes, and DIB rows are padded to a multiple of 4, hence 8 per row.
  uint8_t pixels[2 * 8] = {};
  for (int i = 0; i < 2; ++i)
    for (int x = 0; x < 2; ++x) pixels[i * 8 + 3 * x + 2] = 255;  // red, rows padded to 8 bytes
  s.Fill(kWhite);
  ASSERT_NE(StretchDIBits(s.dc, 1, 1, 10, 10, 0, 0, 2, 2, pixels, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                          SRCCOPY),
            0);
  EXPECT_EQ(s.Count(kRed, R(2, 2, 22, 22)), 400);
  EXPECT_EQ(s.Count(kRed, R(0, 0, 64, 64)), 400);
  s.Fill(kWhite);
  ASSERT_EQ(SetDIBitsToDevice(s.dc, 10, 10, 2, 2, 0, 0, 0, 2, pixels, reinterpret_cast<BITMAPINFO*>(&info),
                              DIB_RGB_COLORS),
            2);
  EXPECT_EQ(s.Count(kRed, R(20, 20, 22, 22)), 4);
  EXPECT_EQ(s.Count(kRed, R(0, 0, 64, 64)), 4);
  // A selected region is in device units, whatever the map.
  s.Fill(kWhite);
  HRGN region = CreateRectRgn(0, 0, 6, 6);
  SelectClipRgn(s.dc, region);
  // SelectClipRgn works on a copy, so the region can be deleted while the clip stays in force.
  DeleteObject(region);
  FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // 6 x 6 = 36 pixels; a region scaled by the map would give 12 x 12 = 144.
  EXPECT_EQ(s.Count(0, R(0, 0, 64, 64)), 36);
  SelectClipRgn(s.dc, nullptr);
  IntersectClipRect(s.dc, 0, 0, 8, 4);
  // Moving the clip by logical units moves it by their pixels.
  s.Fill(kWhite);
  OffsetClipRgn(s.dc, 10, 0);
  FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The clip was 0 to 16 pixels wide; ten units are twenty pixels, so it now runs from 20 to 36.
  EXPECT_EQ(s.Count(0, R(20, 0, 36, 8)), 16 * 8);
  EXPECT_EQ(s.Count(0, R(0, 0, 64, 64)), 16 * 8);
}

TEST(Mapping, WorldTransformsTurnScaleAndCompose) {
  Surface s(64, 64, 24);
  XFORM turn{0, 1, -1, 0, 40, 10};  // a quarter turn, then moved
  EXPECT_FALSE(SetWorldTransform(s.dc, &turn));  // compatible mode refuses
  EXPECT_EQ(SetGraphicsMode(s.dc, GM_ADVANCED), GM_COMPATIBLE);
  ASSERT_TRUE(SetWorldTransform(s.dc, &turn));
  EXPECT_EQ(SetGraphicsMode(s.dc, GM_COMPATIBLE), 0);  // not while a transform is set
  s.Fill(kWhite);
  // With no outline only the brush paints, so the sampled pixels depend on the turned interior
  // alone.
  SelectObject(s.dc, GetStockObject(NULL_PEN));
  SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
  // 20 x 10 logical becomes 10 wide and 20 tall: x' = 40 - y, y' = 10 + x.
  ASSERT_TRUE(Rectangle(s.dc, 0, 0, 20, 10));
  // The turned box covers x 30 to 40 and y 10 to 30. One sample is inside it; the others lie to
  // its left, below it and to its right.
  EXPECT_EQ(s.Value(35, 20), 0u);
  EXPECT_EQ(s.Value(25, 20), kWhite);
  EXPECT_EQ(s.Value(35, 35), kWhite);
  EXPECT_EQ(s.Value(45, 20), kWhite);
  XFORM back{};
  ASSERT_TRUE(GetWorldTransform(s.dc, &back));
  EXPECT_EQ(back.eDx, 40);

  // Left multiply applies the new transform first, right multiply last.
  XFORM move{1, 0, 0, 1, 10, 0}, twice{2, 0, 0, 2, 0, 0};
  struct {
    DWORD mode;
    LONG x;
  } orders[] = {{MWT_LEFTMULTIPLY, 12}, {MWT_RIGHTMULTIPLY, 22}};
  for (auto& o : orders) {
    // Setting replaces the whole transform, so each order starts from the plain move. Doubling
    // first gives 1 * 2 + 10 = 12, moving first gives (1 + 10) * 2 = 22.
    SetWorldTransform(s.dc, &move);
    ASSERT_TRUE(ModifyWorldTransform(s.dc, &twice, o.mode));
    POINT p{1, 0};
    LPtoDP(s.dc, &p, 1);
    EXPECT_EQ(p.x, o.x);
  }
  // The world transform comes before the page map.
  SetWorldTransform(s.dc, &move);
  SetMapMode(s.dc, MM_ANISOTROPIC);
  SetWindowExtEx(s.dc, 1, 1, nullptr);
  SetViewportExtEx(s.dc, 2, 2, nullptr);
  POINT p{0, 0};
  LPtoDP(s.dc, &p, 1);
  // (0 + 10) * 2 = 20; with the page map first it would be 10.
  EXPECT_EQ(p.x, 20);
  ASSERT_TRUE(DPtoLP(s.dc, &p, 1));
  EXPECT_EQ(p.x, 0);
  // Back to identity, so that leaving the advanced mode, refused earlier, now succeeds.
  ASSERT_TRUE(ModifyWorldTransform(s.dc, nullptr, MWT_IDENTITY));
  EXPECT_EQ(SetGraphicsMode(s.dc, GM_COMPATIBLE), GM_ADVANCED);
  XFORM flat{1, 0, 0, 0, 0, 0};
  // Advanced mode is needed again, or the next call would be refused for its mode and not for the
  // matrix, whose determinant is 1 * 0 - 0 * 0 = 0.
  SetGraphicsMode(s.dc, GM_ADVANCED);
  EXPECT_FALSE(SetWorldTransform(s.dc, &flat));  // no inverse
  XFORM combined{};
  ASSERT_TRUE(CombineTransform(&combined, &move, &twice));
  // The first transform given is applied first: (0 + 10) * 2 = 20, where the other order would
  // leave 10.
  EXPECT_EQ(combined.eDx, 20);
}

}  // namespace
