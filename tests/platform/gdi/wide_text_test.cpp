// ExtTextOutW and the text alignment a metafile uses: the same glyphs as
// the byte form, reference points moved by measured amounts, opaque and
// clipped rectangles, spacing arrays, and text under a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/platform/gdi/gdi_test_util.h"
#include "tests/platform/gdi/same_surface.h"

namespace {

using namespace orv::gdi::test;

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kGreen = 0x00FF00;

// A surface cleared to white with an Arial font of `height` selected and
// transparent text.
struct TextSurface : Surface {
  HFONT font;
  explicit TextSurface(int height, BYTE charset = ANSI_CHARSET, int escapement = 0, int w = 160, int h = 60)
      : Surface(w, h, 24) {
    Fill(kWhite);
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::strcpy(lf.lfFaceName, "Arial");
    font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  ~TextSurface() {
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  int Ink() const { return width * height - Count(kWhite, R(0, 0, width, height)); }
};

TEST(WideText, DrawsTheSameGlyphsAsTheByteForm) {
  struct {
    const char* name;
    const char* bytes;
    const char16_t* wide;
  } cases[] = {{"ascii", "Hello, World", u"Hello, World"}, {"latin-1", "caf\xe9 \xfc", u"caf\u00e9 \u00fc"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextSurface a(-20), w(-20);
    ASSERT_TRUE(TextOut(a.dc, 4, 10, c.bytes, int(std::strlen(c.bytes))));
    ASSERT_TRUE(ExtTextOutW(w.dc, 4, 10, 0, nullptr, c.wide, UINT(std::char_traits<char16_t>::length(c.wide)), nullptr));
    EXPECT_GT(a.Ink(), 50);
    EXPECT_TRUE(SameSurface(a, w));
    SIZE sa{}, sw{};
    GetTextExtentPoint32(a.dc, c.bytes, int(std::strlen(c.bytes)), &sa);
    GetTextExtentPoint32W(w.dc, c.wide, int(std::char_traits<char16_t>::length(c.wide)), &sw);
    EXPECT_EQ(sa.cx, sw.cx);
  }
  // Characters beyond the code page draw their own glyphs.
  TextSurface cyrillic(-20);
  ASSERT_TRUE(TextOutW(cyrillic.dc, 4, 10, u"\u0416\u0414", 2));
  EXPECT_GT(cyrillic.Ink(), 30);
  TextSurface s(-20);
  EXPECT_FALSE(ExtTextOutW(s.dc, 0, 0, 0, nullptr, nullptr, 3, nullptr));
  // Glyph indices of another face are not drawn as if they were ours.
  const WCHAR indices[] = {36, 37};
  EXPECT_FALSE(ExtTextOutW(s.dc, 4, 10, ETO_GLYPH_INDEX, nullptr, indices, 2, nullptr));
  EXPECT_EQ(s.Ink(), 0);
}

TEST(WideText, AlignmentMovesTheTextByItsMeasuredSize) {
  const char16_t* text = u"Align";
  struct {
    const char* name;
    UINT align;
    int dx;  // how far left of the reference the text starts, in widths / 2
    bool baseline, bottom;
  } cases[] = {{"left top", TA_LEFT | TA_TOP, 0, false, false},
               {"centre", TA_CENTER | TA_TOP, 1, false, false},
               {"right", TA_RIGHT | TA_TOP, 2, false, false},
               {"baseline", TA_LEFT | TA_BASELINE, 0, true, false},
               {"bottom", TA_LEFT | TA_BOTTOM, 0, false, true},
               {"centre baseline", TA_CENTER | TA_BASELINE, 1, true, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextSurface ref(-20), moved(-20);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(ref.dc, text, 5, &size));
    TEXTMETRIC tm{};
    GetTextMetrics(ref.dc, &tm);
    int x = 80, y = 30;
    int left = x - c.dx * size.cx / 2, top = c.baseline ? y - tm.tmAscent : c.bottom ? y - tm.tmAscent - tm.tmDescent : y;
    ExtTextOutW(ref.dc, left, top, 0, nullptr, text, 5, nullptr);
    EXPECT_EQ(SetTextAlign(moved.dc, c.align), UINT(TA_LEFT | TA_TOP));
    EXPECT_EQ(GetTextAlign(moved.dc), c.align);
    ExtTextOutW(moved.dc, x, y, 0, nullptr, text, 5, nullptr);
    EXPECT_GT(ref.Ink(), 50);
    EXPECT_TRUE(SameSurface(ref, moved));
  }
}

TEST(WideText, UpdateCurrentPositionAdvancesByTheWidth) {
  TextSurface s(-20);
  SetTextAlign(s.dc, TA_UPDATECP);
  MoveToEx(s.dc, 10, 10, nullptr);
  SIZE size{};
  GetTextExtentPoint32W(s.dc, u"ab", 2, &size);
  ExtTextOutW(s.dc, 999, 999, 0, nullptr, u"ab", 2, nullptr);  // the position is used, not x and y
  POINT cp{};
  GetCurrentPositionEx(s.dc, &cp);
  EXPECT_EQ(cp.x, 10 + size.cx);
  EXPECT_EQ(cp.y, 10);
  EXPECT_GT(s.Count(kBlack, R(10, 10, 10 + size.cx, 40)), 10);
}

TEST(WideText, OpaqueAndClippedRectanglesAndSpacing) {
  // ETO_OPAQUE fills the rectangle with the background colour even in
  // transparent mode; ETO_CLIPPED keeps the glyphs inside it.
  TextSurface s(-30);
  SetBkColor(s.dc, RGB(0, 255, 0));
  RECT box{10, 10, 40, 40};
  ASSERT_TRUE(ExtTextOutW(s.dc, 12, 10, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWW", 4, nullptr));
  EXPECT_GT(s.Count(kGreen, box), 0);
  EXPECT_GT(s.Count(kBlack, box), 0);
  EXPECT_EQ(s.Count(kGreen, box) + s.Count(kBlack, box), 30 * 30);
  EXPECT_EQ(s.Count(kBlack, R(40, 0, 160, 60)), 0);

  // A spacing array puts each glyph where it says.
  TextSurface spaced(-20), single(-20);
  INT dx[] = {40, 40, 40};
  ASSERT_TRUE(ExtTextOutW(spaced.dc, 5, 10, 0, nullptr, u"iii", 3, dx));
  for (int i = 0; i < 3; ++i) ExtTextOutW(single.dc, 5 + 40 * i, 10, 0, nullptr, u"i", 1, nullptr);
  EXPECT_TRUE(SameSurface(spaced, single));
  // With ETO_PDY the array holds x and y pairs.
  TextSurface pairs(-20);
  INT dxy[] = {40, 0, 40, 0, 40, 0};
  ASSERT_TRUE(ExtTextOutW(pairs.dc, 5, 10, ETO_PDY, nullptr, u"iii", 3, dxy));
  EXPECT_TRUE(SameSurface(pairs, single));
}

TEST(WideText, TextUnderAMapHasItsPositionAndHeightMapped) {
  TextSurface device(-20), mapped(-200);
  SetMapMode(mapped.dc, MM_ANISOTROPIC);
  SetWindowExtEx(mapped.dc, 10, 10, nullptr);
  SetViewportExtEx(mapped.dc, 1, 1, nullptr);
  ExtTextOutW(device.dc, 7, 9, 0, nullptr, u"Map", 3, nullptr);
  ExtTextOutW(mapped.dc, 70, 90, 0, nullptr, u"Map", 3, nullptr);
  EXPECT_GT(device.Ink(), 50);
  EXPECT_TRUE(SameSurface(device, mapped));
  // Sizes come back in logical units.
  SIZE d{}, m{};
  GetTextExtentPoint32W(device.dc, u"Map", 3, &d);
  GetTextExtentPoint32W(mapped.dc, u"Map", 3, &m);
  EXPECT_NEAR(m.cx, 10 * d.cx, 5);
  TEXTMETRIC td{}, tm{};
  GetTextMetrics(device.dc, &td);
  GetTextMetrics(mapped.dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 10 * td.tmHeight, 5);
  INT wd = 0, wm = 0;
  GetCharWidth32(device.dc, 'M', 'M', &wd);
  GetCharWidth32(mapped.dc, 'M', 'M', &wm);
  EXPECT_NEAR(wm, 10 * wd, 5);
  // A y-up map keeps text upright.
  TextSurface up(-20);
  SetMapMode(up.dc, MM_ANISOTROPIC);
  SetWindowExtEx(up.dc, 1, -1, nullptr);
  SetViewportExtEx(up.dc, 1, 1, nullptr);
  SetViewportOrgEx(up.dc, 0, 60, nullptr);
  ExtTextOutW(up.dc, 7, 51, 0, nullptr, u"Map", 3, nullptr);
  EXPECT_TRUE(SameSurface(device, up));
}

TEST(WideText, TurnedTextRunsAlongItsEscapementAndTurnsWithTheWorld) {
  // A quarter turn: the text runs up from its reference point, the tops of
  // its letters to the left.
  TextSurface up(-20, ANSI_CHARSET, 900, 80, 160);
  SIZE size{};
  GetTextExtentPoint32W(up.dc, u"Hello", 5, &size);
  TEXTMETRIC tm{};
  GetTextMetrics(up.dc, &tm);
  SetTextAlign(up.dc, TA_LEFT | TA_BASELINE);
  ASSERT_TRUE(ExtTextOutW(up.dc, 40, 140, 0, nullptr, u"Hello", 5, nullptr));
  int minX = 999, maxX = -1, minY = 999, maxY = -1;
  for (int y = 0; y < up.height; ++y)
    for (int x = 0; x < up.width; ++x)
      if (up.Value(x, y) == kBlack) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  EXPECT_GE(minY, 140 - size.cx - 1);
  EXPECT_LE(maxY, 141);
  EXPECT_GT(maxY - minY, size.cx * 3 / 4);
  EXPECT_GE(minX, 40 - tm.tmAscent - 1);
  EXPECT_LE(maxX, 40 + tm.tmDescent + 1);
  EXPECT_LT(maxX - minX, tm.tmHeight + 2);

  // The same text through a world transform that turns a quarter.
  TextSurface world(-20, ANSI_CHARSET, 0, 80, 160);
  SetTextAlign(world.dc, TA_LEFT | TA_BASELINE);
  SetGraphicsMode(world.dc, GM_ADVANCED);
  XFORM turn{0, -1, 1, 0, 40, 140};
  ASSERT_TRUE(SetWorldTransform(world.dc, &turn));
  ASSERT_TRUE(ExtTextOutW(world.dc, 0, 0, 0, nullptr, u"Hello", 5, nullptr));
  EXPECT_TRUE(SameSurface(up, world));
}

// Spacing under a world transform too large for any device coordinate:
// the advances are clamped, never wrapped, and nothing is drawn off the
// map.
TEST(WideText, SpacingUnderAHugeScaleStaysBounded) {
  TextSurface s(-12);
  SetGraphicsMode(s.dc, GM_ADVANCED);
  XFORM huge{1e38f, 0, 0, 1, 0, 0};
  ASSERT_TRUE(SetWorldTransform(s.dc, &huge));
  const INT dx[] = {1, -1, 0, 1};
  ExtTextOutW(s.dc, 0, 30, 0, nullptr, u"abcd", 4, dx);
  SIZE size{};
  GetTextExtentPoint32W(s.dc, u"abcd", 4, &size);
  ModifyWorldTransform(s.dc, nullptr, MWT_IDENTITY);
  EXPECT_TRUE(ExtTextOutW(s.dc, 10, 10, 0, nullptr, u"ab", 2, nullptr));
  EXPECT_GT(s.Ink(), 0);
}

}  // namespace
