// Writing RTF: the pinned form of the output, texts that read back to the
// same runs, selections, tags left out, and the empty text.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/text/rtf_fixture.h"

namespace {

using rtf_test::DescribeRuns;
using rtf_test::RtfText;
using rtf_test::TabList;
using rtf_test::TagSet;
using rtf_test::TextStyle;

// What a text in the base style alone needs: one font and one colour. Black is entry 0 itself
// here, with no empty entry before it, and the reader takes that first entry as the plain text
// colour.
const char kHeader[] =
    "{\\rtf1\\ansi\\deff0\n{\\fonttbl{\\f0 Times New Roman;}}\n{\\colortbl\\red0\\green0\\blue0;}\n";

TEST(RtfWriter, WritesTheHeaderTablesFormattingAndEscapes) {
  RtfText text;
  text.SetText("a\\{b}");
  // The final paragraph mark is not written, so no \par stands before the closing brace. The
  // numbers are the base style's: 12 points are 24 half points, and single spacing is 12 * 24 =
  // 288 twips.
  EXPECT_EQ(text.Write(), std::string(kHeader) + "\\plain\\f0\\fs24 \\pard\\ql\\sl288\\li0\\ri0\\fi0 a\\\\\\{b\\}}");

  TextStyle* fancy = text.Style([](TextStyle& s) {
    s.SetBold(true);
    s.SetUnderline(true);
    s.SetFace("Arial");
    s.SetSize(10);
    s.SetColour(RGB(255, 0, 0));
    s.SetBackground(RGB(0, 0, 255), false);
    s.SetSuperscript(true);
    TagSet tags;
    tags.Add(4);
    s.SetTags(tags);
    s.SetAlignment(TextStyle::kCentre);
    s.SetSpacing(-20);
    s.SetLeftIndent(10);
    s.SetFirstIndent(-4);
    TabList tabs;
    // Added out of order on purpose: the output lists the stops by position, 20 * 15 = 300 twips
    // before 100 * 15 = 1500.
    tabs.Add(TabList::kRight, 100);
    tabs.Add(TabList::kLeft, 20);
    s.SetTabs(tabs);
    s.SetBullet(true);
  });
  text.SetRuns({{"one\n", nullptr}, {"two\n", fancy}});
  // Runs refer to fonts by number, so the table may list \f1 before \f0. Pixels become twips at 15
  // each: the exact pitch of -20 gives \sl-300, the indents 10 and -4 give \li150 and \fi-60. The
  // \par of the first paragraph is followed by a full set of words for the second, which therefore
  // inherits nothing.
  EXPECT_EQ(text.Write(),
            "{\\rtf1\\ansi\\deff0\n{\\fonttbl{\\f1 Times New Roman;}{\\f0 Arial;}}\n"
            "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
            "\\plain\\f1\\fs24 \\pard\\ql\\sl288\\li0\\ri0\\fi0 one\\par"
            "\\plain\\b\\ul\\cf1\\cb2\\f0\\fs20\\up5\\id4 "
            "\\pard\\qc\\sl-300\\li150\\ri0\\fi-60\\tx300\\tqr\\tx1500\\bullet "
            "two}");
}

TEST(RtfWriter, AnEmptyTextWritesOnlyTheTables) {
  RtfText text;
  EXPECT_EQ(text.Write(), std::string(kHeader) + "}");
  RtfText back;
  back.SetText("old");
  // Starting from "old" shows that reading a text with no characters still replaces what was
  // there.
  ASSERT_EQ(back.Read(text.Write()), 1);
  EXPECT_EQ(back.ModelRuns(), "\n");
}

// Each case builds a text over the base style; it must read back to the
// same runs with the same resolved attributes, and write again the same.
TEST(RtfWriter, TextsReadBackToTheSameRuns) {
  struct Case {
    const char* name;
    std::function<void(RtfText&)> build;
  };
  using Set = std::function<void(TextStyle&)>;
  auto runs = [](std::vector<std::pair<std::string, Set>> pieces) {
    // The pieces are captured by value, since the builder runs after the call that made it has
    // returned. The styles are created only then, in the text that will use them; an empty
    // function stands for the base style.
    return [pieces](RtfText& t) {
      std::vector<std::pair<std::string, TextStyle*>> styled;
      for (auto& [s, set] : pieces) styled.emplace_back(s, set ? t.Style(set) : nullptr);
      t.SetRuns(styled);
    };
  };
  // The one-point superscript covers a raise that could round down to zero, and a zero parameter
  // switches such a word off, as \dn0 does. The byte \xe9 has to come through as it is, because
  // the reader does not decode hexadecimal escapes and would leave their digits in the text.
  const Case cases[] = {
      {"one plain paragraph", runs({{"Just words.\n", nullptr}})},
      {"flags", runs({{"plain ", nullptr},
                      {"bold ", [](TextStyle& s) { s.SetBold(true); }},
                      {"italic ", [](TextStyle& s) { s.SetItalic(true); }},
                      {"under", [](TextStyle& s) { s.SetUnderline(true); }},
                      {"sub", [](TextStyle& s) { s.SetSubscript(true); }},
                      {"super", [](TextStyle& s) { s.SetSuperscript(true); }},
                      {"tiny super\n", [](TextStyle& s) { s.SetSuperscript(true), s.SetSize(1); }}})},
      {"faces and sizes", runs({{"serif ", nullptr},
                                {"sans ", [](TextStyle& s) { s.SetFace("Arial"), s.SetSize(14); }},
                                {"mono\n", [](TextStyle& s) { s.SetFace("Courier New"), s.SetSize(9); }}})},
      {"colours", runs({{"red ", [](TextStyle& s) { s.SetColour(RGB(255, 0, 0)); }},
                        {"on blue ", [](TextStyle& s) { s.SetBackground(RGB(0, 0, 255), false); }},
                        {"shadowed ", [](TextStyle& s) { s.SetShadow(RGB(0, 128, 0), false); }},
                        {"black again\n", nullptr}})},
      {"paragraphs", runs({{"right\n", [](TextStyle& s) { s.SetAlignment(TextStyle::kRight); }},
                           {"centred double\n",
                            [](TextStyle& s) { s.SetAlignment(TextStyle::kCentre), s.SetSpacing(2048); }},
                           {"justified exact\n",
                            [](TextStyle& s) { s.SetAlignment(TextStyle::kJustified), s.SetSpacing(-20); }},
                           {"stacked\n", [](TextStyle& s) { s.SetSpacing(0); }},
                           {"indented\n",
                            [](TextStyle& s) { s.SetLeftIndent(30), s.SetRightIndent(12), s.SetFirstIndent(-5); }},
                           {"bullet\n", [](TextStyle& s) { s.SetBullet(true), s.SetLeftIndent(20); }}})},
      {"tab stops", runs({{"a\tb\tc\td\te\n", [](TextStyle& s) {
                            TabList tabs;
                            tabs.Add(TabList::kLeft, 40);
                            tabs.Add(TabList::kRight, 120);
                            tabs.Add(TabList::kCentre, 200);
                            tabs.Add(TabList::kDecimal, 280);
                            s.SetTabs(tabs);
                          }}})},
      {"tags", runs({{"untagged ", nullptr}, {"tagged\n", [](TextStyle& s) {
                                                TagSet tags;
                                                tags.Add(3);
                                                tags.Add(-7);
                                                s.SetTags(tags);
                                              }}})},
      {"characters that need escapes", runs({{"back\\slash {braces} caf\xe9 \x01 end\n", nullptr}})},
      {"many paragraphs in one style", runs({{"one\ntwo\n\nfour\n", [](TextStyle& s) { s.SetItalic(true); }}})},
      {"bold run ending a paragraph",
       runs({{"start ", nullptr}, {"bold end\n", [](TextStyle& s) { s.SetBold(true); }}, {"next\n", nullptr}})},
  };
  for (const Case& c : cases) {
    RtfText original;
    c.build(original);
    std::string rtf = original.Write();
    RtfText back;
    ASSERT_EQ(back.Read(rtf), 1) << c.name;
    EXPECT_EQ(DescribeRuns(back), DescribeRuns(original)) << c.name << "\n" << rtf;
    // DescribeRuns compares text, run edges and resolved attributes; this comparison adds the
    // numbering of fonts and colours and the order of the words.
    EXPECT_EQ(back.Write(), rtf) << c.name;
  }
}

// Random texts from a few styles and pieces: written and read, twice.
TEST(RtfWriter, RandomTextsSurviveTheRoundTrip) {
  // The seed is fixed, so a failing trial, whose number is printed, comes up again on the next
  // run.
  std::mt19937 random(20261219);
  const char* pieces[] = {"word", " ", "\n", "\t", "a\\b", "{x}", "long words here", "\xe9\xfc"};
  for (int trial = 0; trial < 200; ++trial) {
    RtfText original;
    std::vector<TextStyle*> styles = {nullptr};
    for (int k = 0; k < 4; ++k) {
      // One draw decides the whole style: single bits choose which attributes are set, and the
      // same number supplies their values. A size, for example, lies between 6 and 35.
      uint32_t bits = random();
      styles.push_back(original.Style([&](TextStyle& s) {
        s.SetBold(bits & 1);
        s.SetItalic(bits & 2);
        s.SetUnderline(bits & 4);
        if (bits & 8) s.SetSize(int32_t(6 + bits % 30));
        if (bits & 16) s.SetFace((bits & 32) ? "Arial" : "Courier New");
        if (bits & 64) s.SetColour(RGB(bits >> 8, bits >> 16, bits >> 24));
        if (bits & 128) s.SetBackground(RGB(bits >> 16, 0, bits >> 8), false);
        if (bits & 256) s.SetAlignment(int32_t((bits >> 9) % 4));
        // The remainder is made signed before 50 is taken off, so the indent runs from -50 to 149
        // and does not wrap. Negative indents are thus part of the test.
        if (bits & 2048) s.SetLeftIndent(int32_t(bits % 200) - 50);
        // Either an exact pitch of up to 39 pixels, stored as a negative number, or double
        // spacing. A remainder of 0 gives spacing 0, the case called "stacked" above.
        if (bits & 4096) s.SetSpacing((bits & 8192) ? -int32_t(bits % 40) : 2048);
        if (bits & 16384) {
          TagSet tags;
          tags.Add(int32_t(bits % 11));
          s.SetTags(tags);
        }
      }));
    }
    std::vector<std::pair<std::string, TextStyle*>> runs;
    int n = 1 + int(random() % 12);
    for (int i = 0; i < n; ++i) runs.emplace_back(pieces[random() % 8], styles[random() % styles.size()]);
    // The final mark is not written: it takes the style of the run before
    // it, and so the paragraph attributes of the paragraph it ends.
    if (runs.back().first == "\n") runs.back().first = "word";
    runs.emplace_back("\n", runs.back().second);
    original.SetRuns(runs);
    std::string rtf = original.Write();
    RtfText back;
    ASSERT_EQ(back.Read(rtf), 1);
    EXPECT_EQ(DescribeRuns(back), DescribeRuns(original)) << trial << "\n" << rtf;
    // The tables number what the text's styles hold, so only the runs must
    // come back the same a second time.
    RtfText again;
    ASSERT_EQ(again.Read(back.Write()), 1);
    EXPECT_EQ(DescribeRuns(again), DescribeRuns(original)) << trial;
  }
}

TEST(RtfWriter, TagsAreLeftOutOnRequest) {
  RtfText text;
  TextStyle* tagged = text.Style([](TextStyle& s) {
    TagSet tags;
    tags.Add(9);
    s.SetTags(tags);
  });
  text.SetRuns({{"x\n", tagged}});
  // Positions 0 and 1 are the two edges of x, so the final mark is not selected.
  text.Select(0, 1);
  // The space after the number ends the control word, so this matches tag 9 and not a longer
  // number beginning with 9.
  EXPECT_NE(text.WriteSelection(0).find("\\id9 "), std::string::npos);
  std::string without = text.WriteSelection(1);
  EXPECT_EQ(without.find("\\id"), std::string::npos) << without;
  RtfText back;
  ASSERT_EQ(back.Read(without), 1);
  TagSet tags;
  back.StyleOf("x").GetTags(&tags);
  EXPECT_EQ(tags.GetCount(), 0);
}

TEST(RtfWriter, ASelectionWritesOnlyItsCharacters) {
  RtfText text;
  TextStyle* bold = text.Style([](TextStyle& s) { s.SetBold(true); });
  text.SetRuns({{"one ", nullptr}, {"two", bold}, {" three\nfour\n", nullptr}});
  struct Case {
    int32_t start, end;
    const char* runs;
  };
  // Edges are counted as two for each character: 4 is the leading edge of the e at index 2, and 11
  // the trailing edge of the w at index 5. The last row stops at 35, the end of "four" at index
  // 17, which leaves the final mark out.
  const Case cases[] = {
      {4, 11, "e |tw|\n"},          // across a run edge
      {8, 13, "two|\n"},            // one whole run
      {16, 31, "three\n|fo|\n"},   // across a paragraph mark
      {0, 35, "one |two| three\n|four|\n"},
  };
  for (const Case& c : cases) {
    text.Select(c.start, c.end);
    RtfText back;
    ASSERT_EQ(back.Read(text.WriteSelection(0)), 1);
    EXPECT_EQ(back.ModelRuns(), c.runs) << c.start << ".." << c.end;
  }
}

TEST(RtfWriter, WritingTheWholeTextKeepsTheSelection) {
  RtfText text;
  text.SetText("some words");
  text.Select(2, 7);
  // Write must cover all the text although only "ome" is selected, and must leave that selection
  // as it found it.
  std::string whole = text.Write();
  int32_t start = 0, end = 0;
  ASSERT_TRUE(text.Selection(&start, &end));
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 7);
  RtfText back;
  ASSERT_EQ(back.Read(whole), 1);
  EXPECT_EQ(back.ModelRuns(), "some words|\n");
}

// A proportional spacing is written as twips of the font's size; a stored
// size and spacing at the 32-bit limits clamp instead of wrapping.
TEST(RtfWriter, ProportionalSpacingInTwipsEvenAtTheLimits) {
  struct Case {
    int32_t size, spacing;
    std::string sl;
  };
  // The value is spacing * size * 24 / 1024, with the fraction dropped: 1000 * 240 / 1024 = 234.
  // With a size at the lower limit the product is negative, so it clamps to the smallest number.
  const Case cases[] = {{12, 1024, "\\sl288"}, {12, 1536, "\\sl432"}, {10, 1000, "\\sl234"},
                        {INT32_MAX, INT32_MAX, "\\sl2147483647"}, {INT32_MIN, INT32_MAX, "\\sl-2147483648"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sl);
    RtfText text;
    TextStyle* style = text.Style([&](TextStyle& s) {
      s.SetSize(c.size);
      s.SetSpacing(c.spacing);
    });
    text.SetRuns({{"x\n", style}});
    // The words on both sides are part of the search, so the whole number has to match and not
    // only its first digits.
    EXPECT_NE(text.Write().find("\\pard\\ql" + c.sl + "\\li"), std::string::npos) << text.Write();
  }
}

TEST(RtfWriter, UnitsRoundBothWays) {
  RtfText text;  // 96 pixels an inch in the headless layer
  // Checked first because every number below rests on it: 1440 twips an inch over 96 pixels make
  // 15 twips a pixel.
  ASSERT_EQ(text.GetVerticalResolution(), 96);
  struct Case {
    int32_t pixels, twips;
  };
  // The last row is the largest whole pixel count that fits: 143165576 * 15 = 2147483640, and one
  // pixel more would pass the 32-bit limit.
  const Case cases[] = {{0, 0}, {1, 15}, {16, 240}, {-5, -75}, {-1, -15}, {143165576, 2147483640}};
  for (const Case& c : cases) {
    EXPECT_EQ(text.PixelsToTwips(c.pixels), c.twips) << c.pixels;
    EXPECT_EQ(text.TwipsToPixels(c.twips), c.pixels) << c.twips;
  }
  // Rounding is to the nearest pixel and the same on both sides of zero: 7 / 15 gives 0, 8 / 15
  // gives 1 and -8 / 15 gives -1.
  EXPECT_EQ(text.TwipsToPixels(7), 0);
  EXPECT_EQ(text.TwipsToPixels(8), 1);
  EXPECT_EQ(text.TwipsToPixels(-8), -1);
  // The argument is wider than the result, so a product too large for 32 bits must stop at the
  // limit.
  EXPECT_EQ(text.PixelsToTwips(int64_t(1) << 40), INT32_MAX);
}

}  // namespace
