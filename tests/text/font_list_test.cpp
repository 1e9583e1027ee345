// Fonts of rich texts: the LOGFONT a style asks for, the shared cache, the
// character-set probe and the metrics of the faces behind them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/draw_context.h"
#include "platform/kernel/mul_div.h"
#include "tests/text/text_fixture.h"

namespace {

using text_test::Ruler;
using text_test::TestText;
using text_test::TextStyle;
using FontItem = KZRichText::FontItem;

// Each row changes a style, asks the text for that style's font and compares the whole LOGFONT
// with the row, including the fields a style is never meant to touch.
TEST(RichTextFonts, LogFontFollowsTheStyle) {
  TestText text;
  // The heights in the table are worked out for 96 dpi: 12 pt gives 12 * 96 / 72 = 16 pixels. At
  // another resolution the rows would fail for a reason unrelated to styles, so the test stops
  // here.
  ASSERT_EQ(text.GetVerticalResolution(), 96);
  struct Case {
    const char* name;
    std::function<void(TextStyle&)> set;
    // Negative, as GDI reads a negative lfHeight as the character height and a positive one as the
    // cell height. Subscript 7 pt is 9.33 pixels, rounded by MulDiv to -9; 50000 pt would be 66667
    // pixels and stops at -2048.
    LONG height;
    LONG weight;
    // The flags are compared as exactly 0 or 1, not merely as nonzero. The character set is 1 only
    // for "Marlett" in that spelling; "marlett" keeps 0.
    BYTE italic, underline, charset;
    // lfFaceName has 32 bytes with its terminator, so the 36-character name keeps its 26 letters
    // and first five digits.
    const char* face;
  };
  const Case cases[] = {
      {"12 pt", [](TextStyle&) {}, -16, 400, 0, 0, 0, "Times New Roman"},
      {"subscript 12 pt is set at 7", [](TextStyle& s) { s.SetSubscript(true); }, -MulDiv(7, 96, 72), 400, 0, 0, 0,
       "Times New Roman"},
      {"superscript 20 pt at 12", [](TextStyle& s) { s.SetSuperscript(true); s.SetSize(20); }, -16, 400, 0, 0, 0,
       "Times New Roman"},
      {"bold italic underlined", [](TextStyle& s) { s.SetBold(true); s.SetItalic(true); s.SetUnderline(true); }, -16,
       700, 1, 1, 0, "Times New Roman"},
      {"Marlett", [](TextStyle& s) { s.SetFace("Marlett"); }, -16, 400, 0, 0, 1, "Marlett"},
      {"marlett", [](TextStyle& s) { s.SetFace("marlett"); }, -16, 400, 0, 0, 0, "marlett"},
      {"size 0 takes the default", [](TextStyle& s) { s.SetSize(0); }, -16, 400, 0, 0, 0, "Times New Roman"},
      {"a negative size takes the default", [](TextStyle& s) { s.SetSize(-40); }, -16, 400, 0, 0, 0,
       "Times New Roman"},
      {"a huge size is clamped", [](TextStyle& s) { s.SetSize(50000); }, -2048, 400, 0, 0, 0, "Times New Roman"},
      {"the largest size is clamped", [](TextStyle& s) { s.SetSize(0x7FFFFFFF); }, -2048, 400, 0, 0, 0,
       "Times New Roman"},
      {"a huge superscript is clamped too", [](TextStyle& s) { s.SetSuperscript(true); s.SetSize(0x7FFFFFFF); },
       -2048, 400, 0, 0, 0, "Times New Roman"},
      {"a face past 31 bytes is cut", [](TextStyle& s) { s.SetFace("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"); }, -16,
       400, 0, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontItem* item = text.FontForStyle(*text.Style(c.set));
    // The item is dereferenced next, so a null ends the test instead of crashing it.
    ASSERT_NE(item, nullptr);
    const LOGFONT& lf = item->GetLogFont();
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfEscapement, 0);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfUnderline, c.underline);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfCharSet, c.charset);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(lf.lfClipPrecision, 0);
    EXPECT_EQ(lf.lfQuality, 0);
    EXPECT_EQ(lf.lfPitchAndFamily, 0);
    EXPECT_STREQ(lf.lfFaceName, c.face);
  }
}

TEST(RichTextFonts, EqualDescriptionsShareOneItem) {
  TestText a, b;
  FontItem* first = a.FontForStyle(*a.Style([](TextStyle& s) { s.SetSize(31); }));
  // Counted after the first request, so fonts left in the shared cache by other tests do not
  // matter; only growth caused by the second text would show.
  int32_t count = KZRichText::GetFontList().GetCount();
  EXPECT_EQ(b.FontForStyle(*b.Style([](TextStyle& s) { s.SetSize(31); })), first);
  EXPECT_EQ(KZRichText::GetFontList().GetCount(), count);
  // Faces equal in their first 31 bytes are one font.
  FontItem* longer = a.FontForStyle(*a.Style([](TextStyle& s) { s.SetFace("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-one"); }));
  // "-one" and "-two" lie past the 31-byte cut, so both requests end in the same face name.
  EXPECT_EQ(b.FontForStyle(*b.Style([](TextStyle& s) { s.SetFace("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-two"); })), longer);
  // Garbage after the terminator of a LOGFONT does not split the cache.
  LOGFONT lf = first->GetLogFont();
  // `lf` is a copy, so the cached item stays untouched. With "Times New Roman" the terminator is
  // at index 15 and the four bytes fill 16 to 19, inside the array.
  std::memset(lf.lfFaceName + std::strlen(lf.lfFaceName) + 1, 'x', 4);
  EXPECT_EQ(KZRichText::GetFontList().FindOrCreate(lf, nullptr), first);
}

// The choice is tested on hand-made lists, so the result does not depend on the fonts installed.
TEST(RichTextFonts, CharacterSetProbe) {
  using E = FontItem::EnumeratedFont;
  struct Case {
    const char* name;
    std::vector<E> fonts;
    int32_t publication;
    int32_t expected;
  };
  const Case cases[] = {
      {"nothing enumerated", {}, 0, 1},
      {"the publication's set present", {{0, true}, {204, true}, {238, true}}, 204, 204},
      {"a symbol-only face", {{2, true}}, 0, 2},
      {"the last match wins", {{204, true}, {2, true}}, 204, 2},
      {"raster fonts do not count", {{204, false}, {2, false}}, 204, 1},
      {"the publication's set 0 is Western", {{0, true}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order of the list matters: with publication set 204, the entries 204 then 2 first give
    // 204, then 2 replaces it. Without a match the result is 1.
    EXPECT_EQ(FontItem::ChooseCharacterSet(c.fonts, c.publication), c.expected);
  }
}

TEST(RichTextFonts, MetricsAreThoseOfTheMetricCompatibleFace) {
  struct Case {
    const char* face;
    const char* file;
    bool bold;
  };
  const Case cases[] = {
      {"Times New Roman", "LiberationSerif-Regular.ttf", false},
      {"Arial", "LiberationSans-Regular.ttf", false},
      {"Arial", "LiberationSans-Bold.ttf", true},
      {"Courier New", "LiberationMono-Regular.ttf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // 16 pixels must equal the style's default 12 pt at 96 dpi, as the style below sets no size.
    Ruler ruler(c.file, 16);
    ASSERT_TRUE(ruler.Ok());
    TestText text;
    FontItem* item = text.FontForStyle(*text.Style([&](TextStyle& s) {
      s.SetFace(c.face);
      s.SetBold(c.bold);
    }));
    const TEXTMETRIC& tm = item->GetMetrics();
    EXPECT_EQ(tm.tmAscent, ruler.Ascent());
    EXPECT_EQ(tm.tmDescent, ruler.Descent());
    EXPECT_EQ(tm.tmHeight, ruler.Height());
    // The handle measures the same face.
    ORVDrawContext* dc = text.AcquireMeasuringDC();
    dc->SelectFont(item->GetFont());
    EXPECT_EQ(dc->GetTextExtent("Wax", 3).cx, ruler.Width("Wax"));
    // The font is let go while the context is still held, before the context itself is given back.
    dc->ReleaseFont();
    text.ReleaseMeasuringDC();
  }
}

}  // namespace
