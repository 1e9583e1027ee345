// Extents, fit counts, justification, heights and ABC widths against the
// Liberation files as FreeType reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/display.h"
#include "platform/gdi/text.h"
#include "platform/kernel/mul_div.h"
#include "tests/platform/gdi/font_reference.h"
#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

// One face under two names: GDI is asked for `name`, and ReferenceFace reads the expected values
// from `file`. The two must match, or the comparisons mean nothing.
struct Face {
  const char* name;
  const char* file;
};
const Face kArial{"Arial", "LiberationSans-Regular.ttf"};
const Face kTimes{"Times New Roman", "LiberationSerif-Regular.ttf"};
const Face kCourier{"Courier New", "LiberationMono-Regular.ttf"};

int Length(const std::string& s) { return int(s.size()); }

// The x the current position moved by when `s` is drawn with TA_UPDATECP.
int DrawnAdvance(HDC dc, const std::string& s) {
  // With TA_UPDATECP, TextOut ignores its own x and y, starts at the current position and leaves
  // it at the end of the text. The old alignment is put back so that the caller's DC draws as
  // before.
  UINT old = SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 0, 0, nullptr);
  TextOut(dc, 0, 0, s.data(), Length(s));
  POINT p{};
  GetCurrentPositionEx(dc, &p);
  SetTextAlign(dc, old);
  return p.x;
}

TEST(TextExtents, FitCountsAndPartialExtentsFollowTheFontsAdvances) {
  struct Case {
    Face face;
    int ppem;
    std::string text;
    int through;  // the maximum is the reference extent through this character (-1: 0) ...
    int offset;   // ... plus this
  } cases[] = {
      {kArial, 16, "Hello world", 4, 0},           // exactly the fifth character's end: it fits
      {kArial, 16, "Hello world", 4, -1},          // a pixel short: it does not
      {kArial, 16, "Hello world", 10, 500},        // all of it
      {kTimes, 20, "The quick brown fox", 8, 1},
      {kTimes, 13, "jumps over the lazy dog", 12, -1},
      {kCourier, 15, "abc def", 2, 0},
      {kArial, 16, "Wide", -1, 0},                 // a maximum of 0 fits nothing
      {kArial, 16, "Wide", -1, -5},                // nor does a negative one
      {kArial, 16, "", -1, 100},                   // an empty string: no characters, no width
  };
  Surface s(10, 10, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face.name) + " " + std::to_string(c.ppem) + " \"" + c.text + "\"");
    ReferenceFace ref(c.face.file, c.ppem);
    ASSERT_TRUE(ref.ok());
    SelectedFont font(s.dc, c.face.name, -c.ppem);
    std::vector<int> want = ref.Extents(c.text);
    // The limit is built from the reference: `through` 4 with offset 0 is the end of the fifth
    // character, so five fit; with offset -1 only four do.
    int max = (c.through < 0 ? 0 : want[size_t(c.through)]) + c.offset;
    int wantFit = 0;
    while (wantFit < Length(c.text) && want[size_t(wantFit)] <= max) ++wantFit;

    // The extra element gives an empty string a real buffer too, and is popped before the
    // comparison. No right answer here is -7, nor -1 for the fit, so a value left unwritten shows
    // up.
    std::vector<int> dx(c.text.size() + 1, -7);
    int fit = -1;
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPoint(s.dc, c.text.data(), Length(c.text), max, &fit, dx.data(), &size));
    EXPECT_EQ(fit, wantFit);
    dx.pop_back();
    EXPECT_EQ(dx, want);
    TEXTMETRIC tm{};
    GetTextMetrics(s.dc, &tm);
    EXPECT_EQ(size.cy, tm.tmHeight);
    int total = want.empty() ? 0 : want.back();
    // The width reported is that of the whole string, however few characters fit.
    EXPECT_EQ(size.cx, total);
    // The plain extent and drawing agree with it.
    SIZE plain{};
    ASSERT_TRUE(GetTextExtentPoint32(s.dc, c.text.data(), Length(c.text), &plain));
    EXPECT_EQ(plain.cx, total);
    EXPECT_EQ(plain.cy, tm.tmHeight);
    EXPECT_EQ(DrawnAdvance(s.dc, c.text), total);
    // Without a fit count, the extents are still answered.
    std::vector<int> again(c.text.size());
    // The maximum of 0 bears only on the fit count, so it cuts no extents when no count is asked
    // for. The size may be null as well.
    ASSERT_TRUE(GetTextExtentExPoint(s.dc, c.text.data(), Length(c.text), 0, nullptr, again.data(), nullptr));
    EXPECT_EQ(again, want);
  }
}

TEST(TextExtents, DrawingPlacesEachCharacterAtItsPartialExtent) {
  const std::string text = "Wavy jiffy fox";
  ReferenceFace ref(kTimes.file, 22);
  ASSERT_TRUE(ref.ok());
  std::vector<int> at = ref.Extents(text);
  Surface whole(260, 40, 24), pieces(260, 40, 24);
  for (Surface* s : {&whole, &pieces}) {
    s->Fill(0xFFFFFF);
    SetBkMode(s->dc, TRANSPARENT);
  }
  SelectedFont a(whole.dc, kTimes.name, -22), b(pieces.dc, kTimes.name, -22);
  TextOut(whole.dc, 5, 5, text.data(), Length(text));
  // Character i starts where the characters before it end, at `at[i - 1]`, and the first one at 0.
  // If measuring and drawing rounded differently, a glyph would shift and leave differing pixels.
  for (size_t i = 0; i < text.size(); ++i) TextOut(pieces.dc, 5 + (i ? at[i - 1] : 0), 5, &text[i], 1);
  int differ = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 260; ++x) differ += whole.Value(x, y) != pieces.Value(x, y);
  EXPECT_EQ(differ, 0);
  // Two blank surfaces would also compare equal, so some ink is required.
  EXPECT_GT(whole.Count(0, R(0, 0, 260, 40)), 50);
}

TEST(TextExtents, ANegativeSpacingDoesNotBringLaterCharactersBackIntoTheFit) {
  Surface s(10, 10, 24);
  SelectedFont font(s.dc, kCourier.name, -20);
  ReferenceFace ref(kCourier.file, 20);
  // The face is fixed pitch, so the space is as wide as the x and its end falls at 2w + w - 3w =
  // 0.
  int w = ref.Advance('x');
  // The space pulls the rest back by three characters: the extents
  // fall back inside the maximum after the second one left it.
  SetTextJustification(s.dc, -3 * w, 1);
  int dx[4] = {};
  int fit = -1;
  // The extents run w, 2w, 0, w against a maximum of w. The fit is the length of the run before
  // the first overrun, 1, although the last two extents are within the maximum again.
  ASSERT_TRUE(GetTextExtentExPoint(s.dc, "xx x", 4, w, &fit, dx, nullptr));
  EXPECT_EQ(dx[0], w);
  EXPECT_EQ(dx[1], 2 * w);
  EXPECT_EQ(dx[2], 0);
  EXPECT_EQ(dx[3], w);
  EXPECT_EQ(fit, 1);
  SetTextJustification(s.dc, 0, 0);
}

TEST(TextJustification, SpreadsTheExtraOverExactlyTheCountedBreaks) {
  const std::string text = "a b c d";  // three breaks
  struct Case {
    int extra, count;
    // A share is extra / count, and the remainder goes out one pixel at a time from the first
    // break. 7 over 5 is 1 with 2 left: 2, 2, 1, and the last two shares find no break. -5 over 3
    // is -1 with -2 left: -2, -2, -1.
    int shares[3];  // what each space gains, in order
  } cases[] = {
      {10, 3, {4, 3, 3}},   // the remainder to the first ones
      {10, 2, {5, 5, 0}},   // only the counted breaks
      {7, 5, {2, 2, 1}},    // a count beyond the string's breaks
      {2, 3, {1, 1, 0}},
      {-5, 3, {-2, -2, -1}},
      {9, 3, {3, 3, 3}},
      {3, 0, {0, 0, 0}},    // no count, no extra
      {0, 3, {0, 0, 0}},
  };
  Surface s(10, 10, 24);
  SelectedFont font(s.dc, kArial.name, -14);
  ReferenceFace ref(kArial.file, 14);
  ASSERT_TRUE(ref.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.extra) + " over " + std::to_string(c.count));
    std::vector<int> want;
    int x = 0, space = 0;
    for (char ch : text) {
      x += ref.Advance(ch);
      // The share widens the space itself, so it already shows in the entry for the space, not
      // first in that of the next character.
      if (ch == ' ') x += c.shares[space++];
      want.push_back(x);
    }
    ASSERT_TRUE(SetTextJustification(s.dc, c.extra, c.count));
    std::vector<int> dx(text.size());
    int fit = 0;
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPoint(s.dc, text.data(), Length(text), 30000, &fit, dx.data(), &size));
    EXPECT_EQ(dx, want);
    EXPECT_EQ(fit, Length(text));
    EXPECT_EQ(size.cx, want.back());
    SIZE plain{};
    GetTextExtentPoint32(s.dc, text.data(), Length(text), &plain);
    EXPECT_EQ(plain.cx, want.back());
    // Drawing comes last because it uses up the shares; SetTextJustification in the next turn
    // starts them afresh.
    EXPECT_EQ(DrawnAdvance(s.dc, text), want.back());
  }
  SetTextJustification(s.dc, 0, 0);
}

TEST(TextJustification, ALineDrawnInPiecesGoesOnFromTheNextBreak) {
  Surface s(10, 10, 24);
  SelectedFont font(s.dc, kArial.name, -14);
  ReferenceFace ref(kArial.file, 14);
  ASSERT_TRUE(ref.ok());
  auto plain = [&](const std::string& t) { return ref.Extents(t).back(); };
  auto measured = [&](const std::string& t) {
    SIZE size{};
    GetTextExtentPoint32(s.dc, t.data(), Length(t), &size);
    return size.cx;
  };
  // 10 pixels over three breaks: 4, 3, 3.
  SetTextJustification(s.dc, 10, 3);
  EXPECT_EQ(measured("a b"), plain("a b") + 4);
  EXPECT_EQ(measured("a b"), plain("a b") + 4);  // measuring hands nothing out
  EXPECT_EQ(DrawnAdvance(s.dc, "a b"), plain("a b") + 4);
  EXPECT_EQ(measured("c d"), plain("c d") + 3);  // drawing did
  // This piece holds the two remaining breaks: 3 + 3 = 6.
  EXPECT_EQ(DrawnAdvance(s.dc, "c d e"), plain("c d e") + 6);
  EXPECT_EQ(DrawnAdvance(s.dc, "f g"), plain("f g"));  // all three given out
  // Setting it again starts over; (0, 0) clears it.
  SetTextJustification(s.dc, 10, 3);
  EXPECT_EQ(measured("a b"), plain("a b") + 4);
  SetTextJustification(s.dc, 0, 0);
  EXPECT_EQ(DrawnAdvance(s.dc, "a b"), plain("a b"));
}

// Where the resolution comes from: the surface's own DC, a device DC at 600 dpi, or the surface's
// DC with a map that takes 96 logical units to 600 pixels.
enum class Target { Screen, Printer, Mapped };

TEST(FontHeights, NegativeIsTheEmPositiveTheCellAtTheDCsResolution) {
  struct Case {
    Face face;
    Target target;
    int height;  // LOGFONT height, logical units
  } cases[] = {
      {kTimes, Target::Screen, -MulDiv(12, 96, 72)},     // 12 points on the screen
      {kArial, Target::Screen, -13},
      {kArial, Target::Screen, 20},
      {kCourier, Target::Screen, 31},
      {kTimes, Target::Printer, -MulDiv(12, 600, 72)},   // 12 points on a 600-dpi page
      {kArial, Target::Printer, 90},
      {kArial, Target::Mapped, -16},                     // 96 logical units an inch on a 600-dpi map
      {kTimes, Target::Mapped, 16},
  };
  EXPECT_EQ(-MulDiv(12, 96, 72), -16);
  EXPECT_EQ(-MulDiv(12, 600, 72), -100);
  for (const Case& c : cases) {
    const char* where = c.target == Target::Screen ? "screen" : c.target == Target::Printer ? "printer" : "mapped";
    SCOPED_TRACE(std::string(c.face.name) + " " + std::to_string(c.height) + " " + where);
    Surface s(64, 64, 24);
    HDC dc = s.dc;
    HDC printer = nullptr;
    double scale = 1;  // device pixels per logical unit
    if (c.target == Target::Printer) {
      printer = orv::gdi::CreateDeviceDC(s.bitmap, 600, 600);
      ASSERT_NE(printer, nullptr);
      EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 600);
      dc = printer;
    } else if (c.target == Target::Mapped) {
      SetMapMode(dc, MM_ANISOTROPIC);
      SetWindowExtEx(dc, 96, 96, nullptr);
      SetViewportExtEx(dc, 600, 600, nullptr);
      scale = 600.0 / 96;
    }
    {
      // The font goes out of scope at the end of this block, before the printer DC is deleted.
      SelectedFont font(dc, FontOf(c.face.name, c.height));
      // Only ratios of font units are taken from this face, so its size of 10 does not matter. It
      // is needed to work out the em at which the real reference is opened.
      ReferenceFace probe(c.face.file, 10);
      ASSERT_TRUE(probe.ok());
      int device = int(std::lround(c.height * scale));
      // A negative height is the em itself: -16 * 6.25 = -100 gives 100. A positive one is ascent
      // plus descent, so it is multiplied by the ratio of em to cell in font units.
      int ppem = device < 0 ? -device
                            : int(std::lround(double(device) * probe.UnitsPerEm() / (probe.WinAscent() + probe.WinDescent())));
      ReferenceFace ref(c.face.file, ppem);
      int ascent = ref.Scale(ref.WinAscent(), ppem), descent = ref.Scale(ref.WinDescent(), ppem);
      // Values are whole device pixels first and are then rounded to logical units, halves going
      // up.
      auto logical = [&](int v) { return int(std::floor(v / scale + 0.5)); };
      TEXTMETRIC tm{};
      ASSERT_TRUE(GetTextMetrics(dc, &tm));
      EXPECT_EQ(tm.tmAscent, logical(ascent));
      EXPECT_EQ(tm.tmDescent, logical(descent));
      // The sum is converted as one value, which can differ from adding converted parts: at 6.25
      // pixels a unit, 91 and 22 become 15 and 4, but their sum 113 becomes 18.
      EXPECT_EQ(tm.tmHeight, logical(ascent + descent));
      EXPECT_EQ(tm.tmInternalLeading, logical(ascent + descent - ppem));
      // The em is a whole number of pixels, so the cell can miss the height asked for by one.
      if (c.height > 0) {
        EXPECT_NEAR(tm.tmHeight, c.height, 1);
      }
      // The face is set at that em: its advances are the font's at that size.
      int width = 0;
      ASSERT_TRUE(GetCharWidth32(dc, 'M', 'M', &width));
      EXPECT_EQ(width, logical(ref.Advance('M')));
    }
    if (printer) DeleteDC(printer);
  }
}

TEST(FontHeights, HugeAndExtremeHeightsAreClamped) {
  Surface s(10, 10, 24);
  ReferenceFace probe(kArial.file, 10);
  ASSERT_TRUE(probe.ok());
  const int cell = probe.WinAscent() + probe.WinDescent();
  // The last two are the ends of the int range. INT32_MIN has no positive counterpart, so plain
  // negation would overflow.
  for (int height : {-50000, 50000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(height);
    SelectedFont font(s.dc, FontOf(kArial.name, height));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(s.dc, &tm));
    // At most 2000 pixels to the em.
    EXPECT_LE(tm.tmHeight, probe.Scale(cell, 2000) + 1);
    // The lower bound shows that the height was cut to the limit and not replaced by a small
    // default.
    EXPECT_GT(tm.tmHeight, 1000);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32(s.dc, "W", 1, &size));
  }
}

TEST(CharWidths, ABCWidthsAreTheDrawnGlyphsBoxes) {
  struct Case {
    Face face;
    int ppem;
  } cases[] = {{kArial, 20}, {kTimes, 17}, {kCourier, 24}};
  const std::string chars = "AVWfjgl .,|";
  Surface s(10, 10, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face.name);
    ReferenceFace ref(c.face.file, c.ppem);
    ASSERT_TRUE(ref.ok());
    SelectedFont font(s.dc, c.face.name, -c.ppem);
    for (char ch : chars) {
      SCOPED_TRACE(std::string(1, ch));
      ABC abc{};
      ASSERT_TRUE(GetCharABCWidths(s.dc, uint8_t(ch), uint8_t(ch), &abc));
      int left = 0, width = 0;
      ref.Box(ch, &left, &width);
      EXPECT_EQ(abc.abcA, left);
      EXPECT_EQ(int(abc.abcB), width);
      // A is the left bearing, B the width of the ink box and C the rest of the advance. A and C
      // can be negative where a glyph overhangs, and B is unsigned, so it is cast before the sum.
      EXPECT_EQ(abc.abcA + int(abc.abcB) + abc.abcC, ref.Advance(ch));
      int advance = 0;
      GetCharWidth32(s.dc, uint8_t(ch), uint8_t(ch), &advance);
      EXPECT_EQ(advance, ref.Advance(ch));
    }
    // A range answers one entry per character, as single calls do.
    ABC range[4] = {};
    ASSERT_TRUE(GetCharABCWidths(s.dc, 'f', 'i', range));
    for (int i = 0; i < 4; ++i) {
      ABC one{};
      GetCharABCWidths(s.dc, UINT('f' + i), UINT('f' + i), &one);
      EXPECT_EQ(range[i].abcA, one.abcA);
      EXPECT_EQ(range[i].abcB, one.abcB);
      EXPECT_EQ(range[i].abcC, one.abcC);
    }
  }
}

TEST(CharWidths, BadRangesAndHandlesFail) {
  Surface s(10, 10, 24);
  SelectedFont font(s.dc, kArial.name, -20);
  ABC abc[2];
  int widths[2];
  EXPECT_FALSE(GetCharABCWidths(s.dc, 'b', 'a', abc));
  EXPECT_FALSE(GetCharABCWidths(s.dc, 'a', 'b', nullptr));
  // Character codes here are single bytes, so a range that ends at 256 fails although it starts
  // inside.
  EXPECT_FALSE(GetCharABCWidths(s.dc, 255, 256, abc));
  EXPECT_FALSE(GetCharABCWidths(nullptr, 'a', 'a', abc));
  EXPECT_FALSE(GetCharWidth32(s.dc, 'b', 'a', widths));
  EXPECT_FALSE(GetCharWidth32(nullptr, 'a', 'a', widths));
}

}  // namespace
