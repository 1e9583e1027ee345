// Drawing rich text into an off-screen canvas: glyphs where FreeType puts
// their boxes, shadows at their offsets, bullets, backgrounds, clipping
// with and without partial lines, the selection inverted where it lies and
// nowhere else; and the canvas's own header.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/palette.h"
#include "tests/graphics/null_app.h"
#include "tests/text/mono_text_fixture.h"
#include "text/dib_canvas.h"

namespace {

using text_test::Ruler;
using text_test::TextStyle;
using TextRun = KZRichText::Run;

class CanvasApp : public orv::test::NullApp {
 public:
  void ReportSystemError(int32_t code) override { errors.push_back(code); }
  std::vector<int32_t> errors;
};

// Glyph boxes of a Liberation face as the monochrome renderer makes them.
class GlyphBoxes {
 public:
  GlyphBoxes(const char* file, int ppem) : ppem(ppem) {
    FT_Init_FreeType(&library);
    if (FT_New_Face(library, Ruler::FontFile(file).c_str(), 0, &face) == 0)
      FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
    else
      face = nullptr;
  }
  ~GlyphBoxes() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  // The union of the ink boxes of text set from pen x on a baseline.
  ORVRect Box(const std::string& text, int x, int baseline) {
    ORVRect all(0, 0, 0, 0);
    bool any = false;
    for (unsigned char c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_TARGET_MONO) != 0) continue;
      int advance = int((face->glyph->advance.x + 32) >> 6);
      if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0 && face->glyph->bitmap.width > 0) {
        const FT_GlyphSlot g = face->glyph;
        ORVRect r(x + g->bitmap_left, baseline - g->bitmap_top, x + g->bitmap_left + int(g->bitmap.width),
                  baseline - g->bitmap_top + int(g->bitmap.rows));
        if (any) all.Union(all, r);
        else all = r;
        any = true;
      }
      x += advance;
    }
    return all;
  }
  int AverageWidth() {
    auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return int(std::lround(double(os2->xAvgCharWidth) * ppem / face->units_per_EM));
  }

 private:
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int ppem;
};

constexpr int kWidth = 320, kHeight = 160;
constexpr uint32_t kWhite = 0xFFFFFF;

class DrawText : public text_test::MonoTextTest {
 protected:
  // Draws the text into a fresh white canvas, clipped to clip.
  void Draw(const ORVRect& clip) {
    PatBlt(canvas.GetDC(), 0, 0, kWidth, kHeight, WHITENESS);
    text.Draw(canvas.GetDrawContext(), clip);
  }
  uint32_t Pixel(int x, int y) const {
    const uint8_t* row = static_cast<const uint8_t*>(canvas.GetBits()) + size_t(y) * Stride();
    return uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
  }
  static size_t Stride() { return size_t((kWidth * 3 + 3) & ~3); }
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) out.push_back(Pixel(x, y));
    return out;
  }
  // The bounding box of the pixels of one colour (0x00RRGGBB), within area.
  ORVRect Ink(uint32_t colour, const ORVRect& area = ORVRect(0, 0, kWidth, kHeight)) const {
    ORVRect box(0, 0, 0, 0);
    bool any = false;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        if (Pixel(x, y) != colour) continue;
        ORVRect p(x, y, x + 1, y + 1);
        if (any) box.Union(box, p);
        else box = p;
        any = true;
      }
    return box;
  }
  int Count(uint32_t colour, const ORVRect& area) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += Pixel(x, y) == colour;
    return n;
  }

  CanvasApp app;
  GlyphBoxes glyphs{"LiberationMono-Regular.ttf", 16};
  ORVDIBCanvas canvas{kWidth, kHeight, 24, true};
};

TEST_F(DrawText, GlyphsLieInTheirFreeTypeBoxes) {
  text.SetBoxSize(300, 140);
  const ORVRect clip(10, 5, 310, 145);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, TextStyle*>> runs;
    std::string drawn;
    int penX;
  };
  const std::vector<Case> cases = {
      {"plain", {{"Hxg\n", nullptr}}, "Hxg", 0},
      {"a mark ending its run is not drawn", {{"Hq\n", nullptr}, {"\n", nullptr}}, "Hq", 0},
      {"a tab run draws from its stop, without the tab", {{"\tHk\n", nullptr}}, "Hk", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.SetRuns(c.runs);
    Draw(clip);
    EXPECT_EQ(Ink(0), glyphs.Box(c.drawn, clip.left + c.penX, clip.top + ascent));
    EXPECT_EQ(Count(0, ORVRect(0, clip.top + height, kWidth, kHeight)), 0);
  }
  // Content point (0, 0) goes to the clip's corner less the origin, clipped.
  text.SetRuns({{"Hxg\n", nullptr}});
  text.SetOrigin(4, 2);
  Draw(clip);
  ORVRect expected;
  expected.Intersect(glyphs.Box("Hxg", clip.left - 4, clip.top - 2 + ascent), clip);
  EXPECT_EQ(Ink(0), expected);
}

TEST_F(DrawText, ShadowsAtTheirOffsets) {
  // Text and shadow in one colour: together they cover the text's box and
  // the box moved by the offset.
  TextStyle* shaded = text.Style([](TextStyle& s) {
    s.SetColour(RGB(255, 0, 0));
    s.SetShadow(RGB(255, 0, 0), false);
  });
  text.SetBoxSize(300, 140);
  const ORVRect clip(20, 20, 300, 150);
  auto both = [](GlyphBoxes& g, int x, int baseline, int dx, int dy) {
    ORVRect all;
    all.Union(g.Box("Hello", x, baseline), g.Box("Hello", x + dx, baseline + dy));
    return all;
  };
  text.SetText("Hello", shaded);
  Draw(clip);
  EXPECT_EQ(Ink(0xFF0000), both(glyphs, clip.left, clip.top + ascent, 3, 3));
  text.SetShadowOffset(6, 1);
  Draw(clip);
  EXPECT_EQ(Ink(0xFF0000), both(glyphs, clip.left, clip.top + ascent, 6, 1));
  // A style without a shadow casts none.
  text.SetText("Hello", text.Style([](TextStyle& s) { s.SetColour(RGB(255, 0, 0)); }));
  Draw(clip);
  EXPECT_EQ(Ink(0xFF0000), glyphs.Box("Hello", clip.left, clip.top + ascent));

  // Zero or negative x: hundredths of the font's height (x) and of its
  // average character width (y). Arial at 20 pixels is 22 high, so
  // (-10, -10) shades 2 right and less than a pixel down.
  UseFace("Arial", 15);
  text.SetText("Hello", shaded);
  GlyphBoxes sans("LiberationSans-Regular.ttf", 20);
  Ruler sansRuler("LiberationSans-Regular.ttf", 20);
  ASSERT_EQ(sansRuler.Height() * 10 / 100, 2);
  ASSERT_LT(sans.AverageWidth(), 20);
  struct Case {
    int32_t x, y;
  };
  for (Case c : {Case{-10, -10}, Case{-50, -40}, Case{0, -100}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    text.SetShadowOffset(c.x, c.y);
    Draw(clip);
    int dx = sansRuler.Height() * c.x / -100, dy = sans.AverageWidth() * c.y / -100;
    EXPECT_EQ(Ink(0xFF0000), both(sans, clip.left, clip.top + sansRuler.Ascent(), dx, dy));
  }
}

TEST_F(DrawText, JustifiedWordsAreDrawnWhereTheyWereMeasured) {
  TextStyle* justified = text.Style([](TextStyle& s) { s.SetAlignment(TextStyle::kJustified); });
  TextStyle* green = text.Style([](TextStyle& s) {
    s.SetAlignment(TextStyle::kJustified);
    s.SetColour(RGB(0, 128, 0));
  });
  // The first line, "aa bb cc dd ", is spread over 13 columns; its last
  // run's only space ends the line and takes none of the extra.
  text.SetRuns({{"aa bb cc ", justified}, {"dd ", green}, {"ee ff\n", justified}});
  text.SetBoxSize(13 * advance, 140);
  ASSERT_EQ(text.LineTexts()[0], "aa bb cc dd ");
  Draw(ORVRect(0, 0, kWidth, kHeight));
  const TextRun* first = text.LineAt(0)->runs;
  const TextRun* second = first->next;
  ASSERT_GT(first->justificationExtra, 0);
  struct Word {
    const TextRun* run;
    int from;  // its first character in the run
    std::string text;
    uint32_t colour;
  };
  for (Word w : {Word{first, 0, "aa", 0u}, Word{first, 3, "bb", 0u}, Word{first, 6, "cc", 0u},
                 Word{second, 0, "dd", 0x008000u}}) {
    SCOPED_TRACE(w.text);
    int x = w.run->x + (w.from ? w.run->extents[size_t(w.from - 1)] : 0);
    ORVRect box = glyphs.Box(w.text, x, ascent);
    ORVRect area(std::max(0, box.left - 2), 0, box.right + 2, height);
    EXPECT_EQ(Ink(w.colour, area), box);
  }
}

TEST_F(DrawText, OneBulletForAParagraphOfThreeLines) {
  TextStyle* bulleted = text.Style([](TextStyle& s) { s.SetBullet(true); });
  text.SetText("aaaa bbbb cccc", bulleted);
  text.SetBoxSize(height + 5 * advance, 140);
  ASSERT_EQ(text.GetLineCount(), 3);
  Draw(ORVRect(0, 0, kWidth, kHeight));
  int centreX = height / 2;
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    int centreY = text.GetLineTop(line) + height / 2;
    EXPECT_EQ(Pixel(centreX, centreY), line == 0 ? 0u : kWhite);
  }
  // The dot is the square shrunk by a third of its side, all round.
  ORVRect dot = Ink(0, ORVRect(0, 0, height, kHeight));
  EXPECT_GE(dot.left, height / 3);
  EXPECT_LE(dot.right, height - height / 3);
  EXPECT_GE(dot.top, height / 3);
  EXPECT_LE(dot.bottom, height - height / 3);
  EXPECT_GT(dot.Width(), 0);
}

TEST_F(DrawText, BackgroundsFillTheirRunsOnly) {
  TextStyle* backed = text.Style([](TextStyle& s) { s.SetBackground(RGB(0, 0, 255), false); });
  text.SetRuns({{"ab", nullptr}, {"cd", backed}, {"ef\n", nullptr}});
  text.SetBoxSize(300, 140);
  Draw(ORVRect(0, 0, kWidth, kHeight));
  EXPECT_EQ(Ink(0x0000FF), ORVRect(2 * advance, 0, 4 * advance, height));
  EXPECT_EQ(Count(0x0000FF, ORVRect(0, 0, 2 * advance, kHeight)), 0);
}

TEST_F(DrawText, PartialLinesDrawOnlyWhenAsked) {
  text.SetText("HHH\nHHH\nHHH");
  text.SetBoxSize(300, 140);
  ORVRect clip(0, 0, kWidth, height + height / 2);  // cuts the second line
  const ORVRect second(0, height, kWidth, kHeight);
  Draw(clip);
  EXPECT_GT(Count(0, second), 0);
  EXPECT_EQ(Count(0, ORVRect(0, clip.bottom, kWidth, kHeight)), 0);
  text.SetPartialDraw(0);
  Draw(clip);
  EXPECT_EQ(Count(0, second), 0);
  EXPECT_EQ(Ink(0), glyphs.Box("HHH", 0, ascent));
  // Cut at the top too: only the whole line in between is drawn.
  text.SetOrigin(0, height / 2);
  Draw(ORVRect(0, 0, kWidth, 2 * height));
  EXPECT_EQ(Ink(0), glyphs.Box("HHH", 0, height - height / 2 + ascent));
}

TEST_F(DrawText, RunsScrolledOffToTheLeftLeaveTheRestOfTheLine) {
  TextStyle* red = text.Style([](TextStyle& s) { s.SetColour(RGB(255, 0, 0)); });
  text.SetRuns({{"HHHH", nullptr}, {"HHHH\n", red}});
  text.SetBoxSize(300, 140);
  // The first run lies wholly left of the clip, the second across its edge.
  text.SetOrigin(4 * advance + 5, 0);
  ORVRect clip(0, 0, 2 * advance, height);
  Draw(clip);
  ORVRect expected;
  expected.Intersect(glyphs.Box("HHHH", -5, ascent), clip);
  EXPECT_EQ(Ink(0xFF0000), expected);
  EXPECT_EQ(Count(0, ORVRect(0, 0, kWidth, kHeight)), 0);
}

TEST_F(DrawText, TheSelectionIsInvertedWhereItLiesAndNowhereElse) {
  text.SetRuns({{"abcd", nullptr}, {"efgh\n", text.Style([](TextStyle& s) { s.SetColour(RGB(0, 128, 0)); })}, {"ij\n", nullptr}});
  text.SetBoxSize(300, 140);
  const ORVRect clip(10, 10, 310, 150);
  Draw(clip);
  std::vector<uint32_t> plain = Pixels();
  struct Case {
    const char* name;
    int32_t anchor, to;
    std::vector<ORVRect> strips;  // content coordinates
  };
  const std::vector<Case> cases = {
      {"inside a run", 2, 5, {ORVRect(advance, 0, 3 * advance, height)}},
      {"across runs: up to the next run's edge", 4, 11, {ORVRect(2 * advance, 0, 6 * advance, height)}},
      {"across lines", 12, 19,
       {ORVRect(6 * advance, 0, 8 * advance, height), ORVRect(0, height, advance, 2 * height)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.SetAnchorAndCaret(c.anchor);
    text.ExtendSelection(c.to);
    Draw(clip);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool inside = false;
        for (const ORVRect& s : c.strips) {
          ORVRect r = s.MovedBy(clip.left, clip.top);
          inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        }
        uint32_t was = plain[size_t(y) * kWidth + size_t(x)];
        ASSERT_EQ(Pixel(x, y), inside ? was ^ 0xFFFFFF : was) << x << "," << y;
      }
  }
}

TEST(DIBCanvas, HeaderAndColourTable) {
  CanvasApp app;
  RGBQUAD colours[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  ORVPalette palette(colours, 3);
  struct Case {
    int32_t bpp;
    bool topDown;
    int entries;
  };
  for (Case c : {Case{1, true, 2}, Case{4, false, 16}, Case{8, true, 256}, Case{24, false, 0}, Case{24, true, 0}}) {
    SCOPED_TRACE(c.bpp);
    ORVDIBCanvas canvas(33, 7, c.bpp, c.topDown, &palette);
    const BITMAPINFOHEADER& h = canvas.GetBitmapInfo()->bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 33);
    EXPECT_EQ(h.biHeight, c.topDown ? -7 : 7);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, c.bpp);
    EXPECT_NE(canvas.GetBits(), nullptr);
    EXPECT_NE(canvas.GetDrawContext(), nullptr);
    const RGBQUAD* table = canvas.GetBitmapInfo()->bmiColors;
    if (c.bpp == 1) {
      EXPECT_EQ(table[0].rgbRed + table[0].rgbGreen + table[0].rgbBlue, 0);
      EXPECT_EQ(table[1].rgbRed + table[1].rgbGreen + table[1].rgbBlue, 3 * 255);
    } else if (c.bpp == 8) {
      EXPECT_EQ(table[2].rgbBlue, 7);
      EXPECT_EQ(table[2].rgbRed, 9);
    } else if (c.bpp == 4) {
      for (int i = 0; i < c.entries; ++i) EXPECT_EQ(table[i].rgbRed + table[i].rgbGreen + table[i].rgbBlue, 0);
    }
  }
  EXPECT_TRUE(app.errors.empty());
  // A section that cannot be made is reported, and the canvas stays without it.
  ORVDIBCanvas broken(0, 0, 24, true);
  EXPECT_EQ(broken.GetBits(), nullptr);
  EXPECT_EQ(app.errors, std::vector<int32_t>{9});
}

}  // namespace
