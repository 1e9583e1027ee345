/*
 * Checks text output mostly against the font's own metrics rather than stored images: a test
 * measures a string, draws it, and then requires the ink to lie within the measured cell. Small
 * helpers create fonts, measure strings and find the box of all pixels of one colour. The expected
 * positions come from metrics read with the font already selected, so selecting comes before
 * measuring, and measuring before the tables of cases. Bounds are used where the exact glyph shape
 * does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

// The caller owns the font and must select another into the DC before deleting it.
HFONT Font(const char* face, int height) {
  LOGFONT lf = FontOf(face, height);
  return CreateFontIndirect(&lf);
}

TEXTMETRIC Metrics(HDC dc) {
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  return tm;
}

SIZE Extent(HDC dc, const char* text) {
  SIZE size{};
  GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
  return size;
}

// The ink box of colour v.
RECT Ink(const Surface& s, uint32_t v) {
  // The box starts inverted and grows with each matching pixel. Right and bottom are one past the
  // last pixel, so the width is right - left. If nothing matches it is returned inverted, with
  // left at the surface width and right at -1.
  RECT r{s.width, s.height, -1, -1};
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.Value(x, y) == v) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  return r;
}

TEST(Text, MetricsFollowTheEmHeight) {
  Surface s(10, 10, 24);
  const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
  for (const char* face : faces) {
    SCOPED_TRACE(face);
    SelectedFont font(s.dc, face, -20);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(s.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // Internal leading is what the cell adds to the em, so this pins the em of a height of -20 to
    // exactly 20 pixels.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
    EXPECT_GE(tm.tmHeight, 21);
    EXPECT_LE(tm.tmHeight, 25);
    EXPECT_EQ(tm.tmBreakChar, ' ');
    SIZE sz;
    ASSERT_TRUE(GetTextExtentPoint32(s.dc, "Hello", 5, &sz));
    EXPECT_EQ(sz.cy, tm.tmHeight);
    EXPECT_GT(sz.cx, 30);
  }
  // Metric-compatible faces: Courier New is fixed pitch, 0.6 em per character.
  HFONT mono = Font("Courier New", -20);
  SelectObject(s.dc, mono);
  SIZE a, b;
  GetTextExtentPoint32(s.dc, "iiii", 4, &a);
  GetTextExtentPoint32(s.dc, "MMMM", 4, &b);
  EXPECT_EQ(a.cx, b.cx);
  // 0.6 * 20 = 12 pixels a character, and four of them make 48.
  EXPECT_EQ(a.cx, 48);
  // A positive height is the cell height.
  HFONT cell = Font("Arial", 30);
  SelectObject(s.dc, cell);
  TEXTMETRIC tm;
  GetTextMetrics(s.dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 30, 1);
  // A width scales characters horizontally only.
  LOGFONT wide{};
  wide.lfHeight = -20;
  wide.lfWidth = 24;
  std::strcpy(wide.lfFaceName, "Courier New");
  HFONT stretched = CreateFontIndirect(&wide);
  SelectObject(s.dc, stretched);
  GetTextExtentPoint32(s.dc, "MMMM", 4, &b);
  // The asked width of 24 is twice the natural 12, so four characters take 4 * 24 = 96; the height
  // bound below is still that of a 20-pixel em.
  EXPECT_EQ(b.cx, 96);
  GetTextMetrics(s.dc, &tm);
  EXPECT_EQ(tm.tmAveCharWidth, 24);
  EXPECT_LE(tm.tmHeight, 25);
  // The stock font replaces the last one selected, so none of the three is in use when it is
  // deleted.
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(stretched);
  DeleteObject(mono);
  DeleteObject(cell);
}

TEST(Text, TextOutDrawsInsideItsCellInTheTextColour) {
  Surface s(120, 40, 24);
  s.Fill(0xFFFFFF);
  SelectedFont arial(s.dc, "Arial", -16);
  SetTextColor(s.dc, RGB(255, 0, 0));
  SetBkMode(s.dc, TRANSPARENT);
  ASSERT_TRUE(TextOut(s.dc, 10, 5, "HxH", 3));
  SIZE sz;
  GetTextExtentPoint32(s.dc, "HxH", 3, &sz);
  RECT ink = Ink(s, 0xFF0000);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + sz.cx);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + sz.cy);
  // Ink wider than half the extent rules out a stray dot, which the four bounds above would
  // accept.
  EXPECT_GT(ink.right - ink.left, sz.cx / 2);
  // Monochrome: only the text colour and the untouched background.
  EXPECT_EQ(s.Count(0xFF0000, R(0, 0, 120, 40)) + s.Count(0xFFFFFF, R(0, 0, 120, 40)), 120 * 40);

  // Opaque mode fills the cell with the background colour.
  s.Fill(0xFFFFFF);
  SetBkMode(s.dc, OPAQUE);
  SetBkColor(s.dc, RGB(0, 0, 255));
  TextOut(s.dc, 10, 5, "HxH", 3);
  EXPECT_EQ(s.Value(10, 5), 0x0000FFu);
  // The filled cell is half open: its last column is 10 + cx - 1, and column 10 + cx is untouched.
  EXPECT_EQ(s.Value(10 + sz.cx - 1, 5 + sz.cy - 1), 0x0000FFu);
  EXPECT_EQ(s.Value(10 + sz.cx, 5), 0xFFFFFFu);
  EXPECT_EQ(s.Value(9, 5), 0xFFFFFFu);
}

TEST(Text, MeasuringAndDrawingAgreeWithJustification) {
  Surface s(200, 30, 24);
  SelectedFont arial(s.dc, "Arial", -14);
  SIZE plain, justified;
  GetTextExtentPoint32(s.dc, "a b c d", 7, &plain);
  SetTextJustification(s.dc, 10, 3);
  GetTextExtentPoint32(s.dc, "a b c d", 7, &justified);
  EXPECT_EQ(justified.cx, plain.cx + 10);
  int fit = 0, dx[7];
  SIZE ex;
  // One pixel short of the full width, the seventh character no longer fits, yet its extent is
  // still written to dx[6].
  ASSERT_TRUE(GetTextExtentExPoint(s.dc, "a b c d", 7, justified.cx - 1, &fit, dx, &ex));
  EXPECT_EQ(fit, 6);
  EXPECT_EQ(dx[6], justified.cx);
  // The first 10 % 3 spaces take one extra pixel each.
  int space = 0;
  GetCharWidth32(s.dc, ' ', ' ', &space);
  // dx[1] is the end of the first space and dx[0] its start, so the difference is its advance plus
  // its share of 10 = 4 + 3 + 3.
  EXPECT_EQ(dx[1] - dx[0], space + 4);
  EXPECT_EQ(dx[3] - dx[2], space + 3);
  SetTextJustification(s.dc, 0, 0);
}

TEST(Text, DrawTextAlignsBreaksAndMeasures) {
  Surface s(200, 100, 24);
  SelectedFont arial(s.dc, "Arial", -14);
  SetBkMode(s.dc, TRANSPARENT);
  const TEXTMETRIC tm = Metrics(s.dc);
  const SIZE sz = Extent(s.dc, "Mid");

  s.Fill(0xFFFFFF);
  RECT r{0, 0, 200, 100};
  int h = DrawText(s.dc, "Mid", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(h, tm.tmHeight);
  RECT ink = Ink(s, 0);
  EXPECT_GE(ink.left, (200 - sz.cx) / 2);
  EXPECT_LE(ink.right, (200 + sz.cx) / 2 + 1);
  EXPECT_GE(ink.top, (100 - tm.tmHeight) / 2);
  EXPECT_LE(ink.bottom, (100 + tm.tmHeight) / 2 + 1);

  RECT calc{0, 0, 60, 0};
  // DT_CALCRECT draws nothing. It wraps at the given width of 60, sets the bottom and returns the
  // height, so the rectangle can start with no height.
  int lines = DrawText(s.dc, "one two three four five", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(lines, 2 * tm.tmHeight);
  EXPECT_EQ(calc.bottom, lines);
  EXPECT_LE(calc.right, 60);

  RECT one{5, 5, 5, 5};
  // For a single line the right side is set as well, so an empty rectangle at (5, 5) comes back as
  // the cell of the text.
  DrawText(s.dc, "Mid", 3, &one, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(one.right, 5 + sz.cx);
  EXPECT_EQ(one.bottom, 5 + tm.tmHeight);

  // Text is clipped to its rectangle.
  s.Fill(0xFFFFFF);
  RECT narrow{0, 0, 8, 100};
  DrawText(s.dc, "WWWWWW", -1, &narrow, DT_LEFT | DT_SINGLELINE);
  EXPECT_EQ(s.Count(0, R(8, 0, 200, 100)), 0);
  EXPECT_GT(s.Count(0, R(0, 0, 8, 100)), 0);
}

TEST(Text, DrawTextPlacementTable) {
  Surface s(200, 60, 24);
  SelectedFont arial(s.dc, "Arial", -14);
  SetBkMode(s.dc, TRANSPARENT);
  const TEXTMETRIC tm = Metrics(s.dc);
  const SIZE sz = Extent(s.dc, "Ab");
  struct Case {
    const char* name;
    UINT format;
    int left, top;  // where the text's cell starts
  } cases[] = {{"left top", DT_LEFT | DT_SINGLELINE, 0, 0},
               {"right", DT_RIGHT | DT_SINGLELINE, 200 - sz.cx, 0},
               {"bottom", DT_BOTTOM | DT_SINGLELINE, 0, 60 - tm.tmHeight},
               {"centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE, (200 - sz.cx) / 2, (60 - tm.tmHeight) / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.Fill(0xFFFFFF);
    RECT r{0, 0, 200, 60};
    DrawText(s.dc, "Ab", 2, &r, c.format);
    RECT ink = Ink(s, 0);
    EXPECT_GE(ink.left, c.left);
    EXPECT_LE(ink.right, c.left + sz.cx + 1);
    EXPECT_GE(ink.top, c.top);
    EXPECT_LE(ink.bottom, c.top + tm.tmHeight);
  }
  // '&' underlines the next character and is not drawn; "&&" draws one.
  SIZE amp;
  GetTextExtentPoint32(s.dc, "&", 1, &amp);
  RECT calc{0, 0, 0, 0};
  DrawText(s.dc, "a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  SIZE ab;
  GetTextExtentPoint32(s.dc, "a&b", 3, &ab);
  EXPECT_EQ(calc.right, ab.cx);
  s.Fill(0xFFFFFF);
  RECT r{0, 0, 200, 60};
  DrawText(s.dc, "&x", -1, &r, DT_SINGLELINE);
  // Rows from the ascent down lie below the baseline, where an x has no ink, so black pixels there
  // belong to the underline.
  int withLine = s.Count(0, R(0, tm.tmAscent, 200, tm.tmHeight));
  s.Fill(0xFFFFFF);
  DrawText(s.dc, "&x", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_GT(Ink(s, 0).right, amp.cx);  // the ampersand is drawn, the x after it
  EXPECT_EQ(s.Count(0, R(0, tm.tmAscent, 200, tm.tmHeight)), 0);
  EXPECT_GT(withLine, 0);  // the underline below the x
}

TEST(Text, StockFontsDrawAndOnMonochromeTextIsOneColour) {
  Surface m(60, 20, 1);
  m.Fill(0);
  SelectObject(m.dc, GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(m.dc, RGB(255, 255, 255));
  SetBkMode(m.dc, TRANSPARENT);
  ASSERT_TRUE(TextOut(m.dc, 2, 2, "Ab", 2));
  // On a 1-bit surface a pixel is a single bit: white text sets 1 on a ground filled with 0.
  EXPECT_GT(m.Count(1, R(0, 0, 60, 20)), 5);
  const int fonts[] = {SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT};
  for (int f : fonts) {
    SelectObject(m.dc, GetStockObject(f));
    TEXTMETRIC tm;
    EXPECT_TRUE(GetTextMetrics(m.dc, &tm));
    EXPECT_GT(tm.tmHeight, 8);
  }
}

}  // namespace
