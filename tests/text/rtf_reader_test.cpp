// Reading RTF: the control words onto text styles, groups, the font and
// colour tables, skipped destinations, units, insertion at the caret, RTF
// from pandoc and from a word processor, and hostile input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/text/rtf_fixture.h"

namespace {

using rtf_test::DataFile;
using rtf_test::Describe;
using rtf_test::PandocRtf;
using rtf_test::RtfText;
using TextRun = KZRichText::Run;
using rtf_test::TabList;
using rtf_test::TagSet;
using rtf_test::TextStyle;

// The getter arrives as a member pointer, so one helper serves every on/off attribute. Its return
// value is not looked at: the result starts as false and stays so unless the getter writes true.
bool Flag(const TextStyle& s, bool (TextStyle::*get)(bool*) const) {
  bool on = false;
  (s.*get)(&on);
  return on;
}
COLORREF Colour(const TextStyle& s) {
  COLORREF c = 0;
  s.GetColour(&c);
  return c;
}
int32_t Size(const TextStyle& s) {
  int32_t v = 0;
  s.GetSize(&v);
  return v;
}
// The returned string copies the characters out of f, so the result outlives the local KZString
// that held them.
std::string Face(const TextStyle& s) {
  KZString f;
  s.GetFace(&f);
  return f.CStrOrEmpty();
}
// The plain numbers compared with this are 0 for left, 1 for right, 2 for centred and 3 for
// justified.
int32_t Alignment(const TextStyle& s) {
  int32_t v = 0;
  s.GetAlignment(&v);
  return v;
}
// Sorted, so that a comparison depends only on which tags are set and not on the order in which
// the set holds them.
std::vector<int32_t> Tags(const TextStyle& s) {
  TagSet t;
  s.GetTags(&t);
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < t.GetCount(); ++i) ids.push_back(t.GetAt(i));
  std::sort(ids.begin(), ids.end());
  return ids;
}
// Pairs of kind first, position in pixels second, in the list's own order. Unlike Tags, nothing is
// sorted here, so a comparison also checks the order in which the stops are kept.
std::vector<std::pair<int32_t, int32_t>> Tabs(const TextStyle& s) {
  TabList t;
  s.GetTabs(&t);
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < t.GetCount(); ++i) {
    int32_t kind = 0, position = 0;
    t.GetAt(i, &kind, &position);
    out.emplace_back(kind, position);
  }
  return out;
}

// The semicolon right after \colortbl ends an empty entry 0, which makes red entry 1 and blue
// entry 2.
const char kColours[] = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// Each row's words stand between the header and " x". The space ends the last control word and is
// not text, so x must come out alone, in a run carrying just the style those words built.
TEST(RtfReader, CharacterWordsTable) {
  struct Case {
    std::string words;
    std::function<bool(const TextStyle&)> holds;
  };
  auto bold = [](const TextStyle& s) { return Flag(s, &TextStyle::GetBold); };
  // Font sizes are read in half points: \fs24 gives 12, and \fs21 gives 10 with the half dropped.
  // A number outside a table falls back instead of failing: \cf9 gives black and \f5 gives Times
  // New Roman.
  const Case cases[] = {
      {"\\b", bold},
      {"\\b1", bold},
      {"\\b\\b0", [&](const TextStyle& s) { return !bold(s); }},
      {"\\i", [](const TextStyle& s) { return Flag(s, &TextStyle::GetItalic); }},
      {"\\ul\\ul0\\ul", [](const TextStyle& s) { return Flag(s, &TextStyle::GetUnderline); }},
      {"\\dn", [](const TextStyle& s) { return Flag(s, &TextStyle::GetSubscript); }},
      {"\\dn\\dn0", [](const TextStyle& s) { return !Flag(s, &TextStyle::GetSubscript); }},
      {"\\up6", [](const TextStyle& s) { return Flag(s, &TextStyle::GetSuperscript); }},
      {"\\fs24", [](const TextStyle& s) { return Size(s) == 12; }},
      {"\\fs21", [](const TextStyle& s) { return Size(s) == 10; }},
      {std::string(kColours) + "\\cf2", [](const TextStyle& s) { return Colour(s) == RGB(0, 0, 255); }},
      {std::string(kColours) + "\\cf9", [](const TextStyle& s) { return Colour(s) == 0; }},
      {std::string(kColours) + "\\cb1",
       [](const TextStyle& s) {
         COLORREF c = 0;
         // Starts at the opposite of the expected answer, so a getter that writes nothing fails
         // the row.
         bool transparent = true;
         s.GetBackground(&c, &transparent);
         return !transparent && c == RGB(255, 0, 0);
       }},
      {std::string(kColours) + "\\shad2",
       [](const TextStyle& s) {
         COLORREF c = 0;
         bool none = true;
         s.GetShadow(&c, &none);
         return !none && c == RGB(0, 0, 255);
       }},
      {"\\id7\\id-3", [](const TextStyle& s) { return Tags(s) == std::vector<int32_t>{-3, 7}; }},
      {"\\id7\\id7", [](const TextStyle& s) { return Tags(s) == std::vector<int32_t>{7}; }},
      {std::string(kColours) + "\\b\\i\\cf2\\cb1\\shad1\\id4\\dn\\plain",
       [](const TextStyle& s) {
         // Here both flags must come back true, so they start as false. Only the flags matter
         // after \plain, hence the null colour pointers.
         bool transparent = false, none = false;
         s.GetBackground(nullptr, &transparent);
         s.GetShadow(nullptr, &none);
         return !Flag(s, &TextStyle::GetBold) && !Flag(s, &TextStyle::GetItalic) &&
                !Flag(s, &TextStyle::GetSubscript) && Colour(s) == 0 && transparent && none && Tags(s).empty();
       }},
      // The colour table's first entry is the plain text colour.
      {"{\\colortbl\\red0\\green128\\blue0;}\\plain", [](const TextStyle& s) { return Colour(s) == RGB(0, 128, 0); }},
      {"{\\fonttbl{\\f0 Arial;}{\\f1\\fmodern Courier New;}}\\f1",
       [](const TextStyle& s) { return Face(s) == "Courier New"; }},
      {"{\\fonttbl{\\f0 Arial;}}\\f5", [](const TextStyle& s) { return Face(s) == "Times New Roman"; }},
      {"\\zzunknown\\b", bold},
  };
  for (const Case& c : cases) {
    RtfText text;
    ASSERT_EQ(text.Read("{\\rtf1" + c.words + " x}"), 1) << c.words;
    // This holds for the \plain row too: formatting dropped before there is any text leaves no
    // empty run, while after text it does, as PlainAfterFormattingKeepsAStyledEmptyRun shows.
    EXPECT_EQ(text.ModelRuns(), "x|\n") << c.words;
    EXPECT_TRUE(c.holds(text.StyleOf("x"))) << c.words << ": " << Describe(text.StyleOf("x"));
  }
}

TEST(RtfReader, ParagraphWordsTable) {
  struct Case {
    std::string words;
    std::function<bool(const TextStyle&)> holds;
  };
  auto indents = [](int32_t l, int32_t r, int32_t f) {
    // Captured by value, because the returned check runs long after the three parameters are gone.
    return [=](const TextStyle& s) {
      int32_t a = 0, b = 0, c = 0;
      s.GetLeftIndent(&a);
      s.GetRightIndent(&b);
      s.GetFirstIndent(&c);
      return a == l && b == r && c == f;
    };
  };
  // Twips round to the nearest pixel: 7 / 15 is under a half and gives 0, 8 / 15 is over a half
  // and gives 1. In the same way 1440, 720 and -360 give 96, 48 and -24.
  const Case cases[] = {
      {"\\qr", [](const TextStyle& s) { return Alignment(s) == 1; }},
      {"\\qc", [](const TextStyle& s) { return Alignment(s) == 2; }},
      {"\\qj", [](const TextStyle& s) { return Alignment(s) == 3; }},
      {"\\qc\\ql", [](const TextStyle& s) { return Alignment(s) == 0; }},
      // 96 pixels an inch: 15 twips a pixel; the first-line indent is absolute.
      {"\\li1440\\ri720\\fi-360", indents(96, 48, -24)},
      {"\\li7", indents(0, 0, 0)},
      {"\\li8", indents(1, 0, 0)},
      {"\\tx720\\tqr\\tx2880\\tqc\\tx1440\\tqdec\\tx4320",
       [](const TextStyle& s) {
         // An alignment word such as \tqr sets the kind of the \tx that follows it, and a \tx
         // without one is a left stop. The stops come back by position, not in the order read:
         // 1440 twips (96 pixels, centred) now stands before 2880 (192, right).
         return Tabs(s) == std::vector<std::pair<int32_t, int32_t>>{{0, 48}, {2, 96}, {1, 192}, {3, 288}};
       }},
      {"\\bullet", [](const TextStyle& s) { return Flag(s, &TextStyle::GetBullet); }},
      {"\\qc\\li720\\fi100\\tx720\\bullet\\sl480\\pard",
       [&](const TextStyle& s) {
         int32_t spacing = 0;
         s.GetSpacing(&spacing);
         // \pard resets alignment, indents, tabs and bullet but leaves the line spacing alone. So
         // \sl480 still holds, at the default 12 points: 480 * 1024 / 288 = 1706 in whole numbers.
         return Alignment(s) == 0 && indents(0, 0, 0)(s) && Tabs(s).empty() && !Flag(s, &TextStyle::GetBullet) &&
                spacing == 480 * 1024 / (12 * 24);
       }},
  };
  for (const Case& c : cases) {
    RtfText text;
    ASSERT_EQ(text.Read("{\\rtf1" + c.words + " x}"), 1) << c.words;
    EXPECT_TRUE(c.holds(text.StyleOf("x"))) << c.words << ": " << Describe(text.StyleOf("x"));
  }
}

TEST(RtfReader, LineSpacingFollowsTheSizeAndTwips) {
  struct Case {
    const char* words;
    int32_t spacing;
  };
  // A positive \sl becomes a proportion in which 1024 is single spacing, or 24 twips for each
  // point of size. At 24 points \sl288 is therefore 288 * 1024 / 576 = 512. A negative \sl is an
  // exact pitch, kept negative and in pixels: -300 / 15 = -20. The rows with a zero or negative
  // \fs keep the 12 points they started with and so come to 1024.
  const Case cases[] = {
      {"\\fs24\\sl288", 1024},  // single at 12 pt
      {"\\fs24\\sl576", 2048},
      {"\\fs48\\sl288", 512},
      {"\\sl0", 0},
      {"\\sl-240", -16},  // an exact 16-pixel pitch
      {"\\sl-300", -20},
      {"\\fs0\\sl288", 1024},  // no size: nothing set
      {"\\fs-24\\sl288", 1024},
      {"\\fs2\\sl2147483647", 2147483647},  // saturates
  };
  for (const Case& c : cases) {
    RtfText text;
    ASSERT_EQ(text.Read(std::string("{\\rtf1") + c.words + " x}"), 1);
    int32_t spacing = 0;
    text.StyleOf("x").GetSpacing(&spacing);
    EXPECT_EQ(spacing, c.spacing) << c.words;
  }
}

TEST(RtfReader, AnExactPitchShowsInTheLineTops) {
  RtfText text;
  // The box is wide enough for each short paragraph to take one line, so the line tops are plain
  // multiples of the pitch: 240 twips are 16 pixels.
  text.SetBoxSize(200, 100);
  ASSERT_EQ(text.Read("{\\rtf1\\sl-240 one\\par two\\par three}"), 1);
  EXPECT_EQ(text.GetLineCount(), 3);
  EXPECT_EQ(text.GetLineTop(1), 16);
  EXPECT_EQ(text.GetLineTop(2), 32);
}

TEST(RtfReader, GroupsRestoreTheOuterStyle) {
  RtfText text;
  // The space after a control word is swallowed, but one after a closing brace is text. That is
  // why the third and fourth runs begin with a space while "both" does not.
  ASSERT_EQ(text.Read("{\\rtf1{\\b bold {\\i both} again} plain}"), 1);
  EXPECT_EQ(text.ModelRuns(), "bold |both| again| plain|\n");
  EXPECT_TRUE(Flag(text.StyleOf("bold"), &TextStyle::GetBold));
  EXPECT_TRUE(Flag(text.StyleOf("both"), &TextStyle::GetItalic));
  EXPECT_TRUE(Flag(text.StyleOf("both"), &TextStyle::GetBold));
  EXPECT_FALSE(Flag(text.StyleOf("again"), &TextStyle::GetItalic));
  EXPECT_TRUE(Flag(text.StyleOf("again"), &TextStyle::GetBold));
  EXPECT_FALSE(Flag(text.StyleOf("plain"), &TextStyle::GetBold));
}

TEST(RtfReader, TablesOfFontsAndColours) {
  RtfText text;
  // Colour numbers count from the empty entry 0, so \cf2 is the entry with only a green part. In
  // entry 4 each part keeps its low eight bits: 256 becomes 0, 511 becomes 255 and -1 becomes 255.
  // The nested \falt group must add nothing to the name of font 0.
  ASSERT_EQ(text.Read("{\\rtf1{\\fonttbl{\\f0\\froman\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}"
                      "{\\f3\\fswiss;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;\\green9;\\red1\\green2\\blue3;\\red256\\green511\\blue-1;}"
                      "{\\f0\\cf1 a}{\\f3\\cf2 b}{\\cf3 c}{\\cf4 d}{\\cf0 e}}"),
            1);
  EXPECT_EQ(Face(text.StyleOf("a")), "Liberation Serif");
  EXPECT_EQ(Face(text.StyleOf("b")), "Times New Roman");  // an empty name
  EXPECT_EQ(Colour(text.StyleOf("a")), RGB(255, 0, 0));
  EXPECT_EQ(Colour(text.StyleOf("b")), RGB(255, 0, 0));  // a partial entry repeats the one before
  EXPECT_EQ(Colour(text.StyleOf("c")), RGB(1, 2, 3));
  // Each component keeps its own byte, never spilling into the next.
  EXPECT_EQ(Colour(text.StyleOf("d")), RGB(0, 255, 255));
  EXPECT_EQ(Colour(text.StyleOf("e")), 0u);
}

TEST(RtfReader, SpecialCharactersAndEscapes) {
  struct Case {
    const char* rtf;
    const char* text;
  };
  // Typographic characters come in as their plain forms: \~ as a space, \_ and both dashes as a
  // hyphen, and the curly quotes as straight ones. Line breaks in the source are not text; only
  // \par makes a new paragraph.
  const Case cases[] = {
      {"a\\par b", "a\n|b|\n"},
      {"a\\tab b", "a|\tb|\n"},  // a tab begins a run
      {"\\{\\}\\\\", "{}\\|\n"},
      {"a\\~b\\_c\\emdash d\\endash e", "a b-c-d-e|\n"},
      {"\\lquote x\\rquote \\ldblquote y\\rdblquote", "'x'\"y\"|\n"},
      {"\\ansi\\deff0\\lang1033 z", "z|\n"},
      // Hexadecimal escapes are not decoded: the digits stay.
      {"caf\\'e9", "cafe9|\n"},
      {"two\r\nlines\n", "twolines|\n"},
      // A control word takes one space; the next is text.
      {"\\b  x", " x|\n"},
      // So does the header's version: "{\rtf1 cut" and "{\rtf1\ansi cut" read alike.
      {" cut", "cut|\n"},
      {"  cut", " cut|\n"},
      {"\\ansi cut", "cut|\n"},
  };
  for (const Case& c : cases) {
    RtfText text;
    ASSERT_EQ(text.Read(std::string("{\\rtf1") + c.rtf + "}"), 1) << c.rtf;
    EXPECT_EQ(text.ModelRuns(), c.text) << c.rtf;
  }
}

TEST(RtfReader, SkippedDestinationsLeaveNothing) {
  RtfText text;
  // Skipping has to count nested braces and pass over escaped ones: taking the \} in the generator
  // group for its end would let the rest of that group into the text. The space right after the
  // picture group is not expected in the text either.
  ASSERT_EQ(text.Read("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1 Heading;}}{\\info{\\title T {x}}}"
                      "{\\*\\generator gen \\} \\{ }{\\pict\\wmetafile8 0123{nested}abcd} a"
                      "{\\*\\unknown{\\deeper}}b}"),
            1);
  EXPECT_EQ(text.ModelRuns(), "ab|\n");
}

TEST(RtfReader, HeaderAndNonRtf) {
  RtfText text;
  // Only the first digit of the version is skipped.
  ASSERT_EQ(text.Read("{\\rtf12 x}"), 1);
  EXPECT_EQ(text.ModelRuns(), "2 x|\n");
  ASSERT_EQ(text.Read("{\\rtf\\b x}"), 1);
  EXPECT_TRUE(Flag(text.StyleOf("x"), &TextStyle::GetBold));
  // The same object is read again on purpose: a refused read returns 0 and must also clear what
  // the read before it left. The header has to match in case and from the very first byte, so
  // capitals or a leading space are refused.
  for (const char* bad : {"", "{\\rt", "plain text", "{\\RTF1 x}", " {\\rtf1 x}"}) {
    EXPECT_EQ(text.Read(bad), 0) << bad;
    EXPECT_EQ(text.ModelRuns(), "\n") << bad;
    // The length leaves out the final paragraph mark, which the model still holds when the text is
    // empty.
    EXPECT_EQ(text.GetLength(), 0);
  }
}

TEST(RtfReader, PlainAfterFormattingKeepsAStyledEmptyRun) {
  RtfText text;
  ASSERT_EQ(text.Read("{\\rtf1abc\\b\\plain def}"), 1);
  EXPECT_EQ(text.ModelRuns(), "abc||def|\n");
  // Reached through the list, because StyleOf could not find it: an empty piece matches the first
  // run.
  const TextRun* empty = text.GetRuns()->next;
  EXPECT_TRUE(Flag(*empty->style, &TextStyle::GetBold));
  EXPECT_FALSE(Flag(text.StyleOf("def"), &TextStyle::GetBold));
  // After text, plain closes nothing.
  ASSERT_EQ(text.Read("{\\rtf1abc\\plain\\b def}"), 1);
  EXPECT_EQ(text.ModelRuns(), "abc|def|\n");
}

TEST(RtfReader, TheFinalMarkTakesTheLastStyle) {
  RtfText text;
  ASSERT_EQ(text.Read("{\\rtf1\\qc\\b centred}"), 1);
  // The run after the text is the final mark. The RTF has no \par for it, so its style can come
  // only from the state at the end of reading.
  const TextRun* mark = text.GetRuns()->next;
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(Describe(*mark->style), Describe(text.StyleOf("centred")));
}

TEST(RtfReader, ParseInsertsAtTheCaretAndSelectsWhatItInserted) {
  RtfText text;
  text.SetText("head tail");
  // Each character has two positions, its leading edge at twice its index and its trailing edge
  // one further. "tail" starts at index 5, hence 10. The four characters of "new " then take
  // indexes 5 to 8 and are selected from 10 to 2 * 8 + 1 = 17.
  text.Caret(10);  // before "tail"
  ASSERT_EQ(text.Parse("{\\rtf1{\\b new }}"), 1);
  EXPECT_EQ(text.ModelRuns(), "head |new |tail|\n");
  EXPECT_TRUE(Flag(text.StyleOf("new"), &TextStyle::GetBold));
  EXPECT_FALSE(Flag(text.StyleOf("tail"), &TextStyle::GetBold));
  int32_t start = 0, end = 0;
  ASSERT_TRUE(text.Selection(&start, &end));
  EXPECT_EQ(start, 10);
  EXPECT_EQ(end, 17);

  // Over a selection: the selected characters go.
  text.SetText("one two three");
  text.Select(8, 15);  // "two " ... through the space
  // Only the 1 belongs to the header, so the text inserted is "2 ". It replaces indexes 4 to 7
  // with indexes 4 and 5, which puts the new selection at 8 to 11.
  ASSERT_EQ(text.Parse("{\\rtf12 }"), 1);
  // In the style around it, the new text joins its neighbours.
  EXPECT_EQ(text.ModelRuns(), "one 2 three|\n");
  ASSERT_TRUE(text.Selection(&start, &end));
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, 11);

  // At the very start, and inheriting what the inserted text does not set.
  TextStyle* italic = text.Style([](TextStyle& s) { s.SetItalic(true); });
  text.SetRuns({{"end\n", italic}});
  text.Caret(0);
  // The RTF says nothing of italic, so that must come from the text at the caret, with \b added on
  // top of it.
  ASSERT_EQ(text.Parse("{\\rtf1\\b start }"), 1);
  EXPECT_EQ(text.ModelRuns(), "start |end|\n");
  EXPECT_TRUE(Flag(text.StyleOf("start"), &TextStyle::GetItalic));
  EXPECT_TRUE(Flag(text.StyleOf("start"), &TextStyle::GetBold));
}

TEST(RtfReader, TagsAreLeftOutOnRequest) {
  RtfText text;
  text.Caret(0);
  // The second argument 1 drops the tag but not the control word's syntax: \id5 and its space are
  // still consumed, and x alone is inserted.
  ASSERT_EQ(text.Parse("{\\rtf1\\id5 x}", 1), 1);
  EXPECT_TRUE(Tags(text.StyleOf("x")).empty());
}

TEST(RtfReader, PandocRtfKeepsItsFormatting) {
  // The two pieces marked {=rtf} pass through pandoc as raw RTF, so the test can use colours that
  // Markdown has no way to write. Their numbers refer to the colour table pandoc puts in the
  // header.
  std::string rtf = PandocRtf(
      "# Heading\n\n"
      "Plain **bold** *italic* [under]{.underline} `code` "
      "`{\\cf1 red}`{=rtf} and `{\\cf2 blue}`{=rtf}.\n\n"
      "- first item\n- second item\n\n"
      "> quoted\n");
  // PandocRtf returns an empty string when the command fails, so that case stops here with its
  // cause instead of failing in every check below.
  ASSERT_FALSE(rtf.empty()) << "pandoc did not run";
  RtfText text;
  ASSERT_EQ(text.Read(rtf), 1);
  EXPECT_EQ(Size(text.StyleOf("Heading")), 18);
  EXPECT_TRUE(Flag(text.StyleOf("Heading"), &TextStyle::GetBold));
  EXPECT_EQ(Face(text.StyleOf("Plain")), "Helvetica");
  EXPECT_EQ(Size(text.StyleOf("Plain")), 12);
  EXPECT_FALSE(Flag(text.StyleOf("Plain"), &TextStyle::GetBold));
  EXPECT_TRUE(Flag(text.StyleOf("bold"), &TextStyle::GetBold));
  EXPECT_TRUE(Flag(text.StyleOf("italic"), &TextStyle::GetItalic));
  EXPECT_TRUE(Flag(text.StyleOf("under"), &TextStyle::GetUnderline));
  EXPECT_EQ(Face(text.StyleOf("code")), "Courier");
  EXPECT_EQ(Colour(text.StyleOf("red")), RGB(255, 0, 0));
  EXPECT_EQ(Colour(text.StyleOf("blue")), RGB(0, 0, 255));
  EXPECT_EQ(Colour(text.StyleOf("Plain")), 0u);
  // List items: bullets, a hanging indent and a tab stop at 360 twips.
  const TextStyle& item = text.StyleOf("first item");
  EXPECT_TRUE(Flag(item, &TextStyle::GetBullet));
  EXPECT_EQ(Tabs(item), (std::vector<std::pair<int32_t, int32_t>>{{0, 24}}));
  int32_t left = 0, first = 0;
  item.GetLeftIndent(&left);
  item.GetFirstIndent(&first);
  EXPECT_EQ(left, 24);
  EXPECT_EQ(first, -24);
  // A tab begins a new run, so the tab and the item's words share one run and can be searched for
  // together.
  EXPECT_NE(text.RunWith("\tfirst item"), nullptr);
  text.StyleOf("quoted").GetLeftIndent(&left);
  // 48 pixels are 720 twips, the indent of the quoted paragraph. It also shows that the list's
  // hanging indent and bullet ended with the list.
  EXPECT_EQ(left, 48);
  EXPECT_FALSE(Flag(text.StyleOf("quoted"), &TextStyle::GetBullet));
  EXPECT_EQ(Alignment(text.StyleOf("quoted")), 0);
}

TEST(RtfReader, WordProcessorRtfKeepsItsFormatting) {
  std::string rtf = DataFile("styled.rtf");
  // DataFile gives an empty string for a file it cannot open, so a missing file is caught here and
  // not taken for a reading error.
  ASSERT_FALSE(rtf.empty());
  RtfText text;
  ASSERT_EQ(text.Read(rtf), 1);
  const TextStyle& title = text.StyleOf("Centred title");
  EXPECT_EQ(Face(title), "Liberation Sans");
  EXPECT_EQ(Size(title), 18);
  EXPECT_TRUE(Flag(title, &TextStyle::GetBold));
  EXPECT_EQ(Alignment(title), 2);
  // The comma and space are part of the search so that the piece names this run alone; StyleOf
  // takes the first run that holds it.
  const TextStyle& plain = text.StyleOf("Plain, ");
  EXPECT_EQ(Face(plain), "Liberation Serif");
  EXPECT_EQ(Size(plain), 12);
  EXPECT_FALSE(Flag(plain, &TextStyle::GetBold));
  EXPECT_EQ(Alignment(plain), 0);
  EXPECT_TRUE(Flag(text.StyleOf("italic"), &TextStyle::GetItalic));
  EXPECT_TRUE(Flag(text.StyleOf("underlined"), &TextStyle::GetUnderline));
  EXPECT_EQ(Colour(text.StyleOf("small red")), RGB(255, 0, 0));
  EXPECT_EQ(Size(text.StyleOf("small red")), 10);
  EXPECT_EQ(Colour(text.StyleOf(" words.")), 0u);
  EXPECT_EQ(Alignment(text.StyleOf("Right aligned.")), 1);
  const TextStyle& tabbed = text.StyleOf("Name");
  // 96 and 288 pixels are 1440 and 4320 twips; the second stop is a right one.
  EXPECT_EQ(Tabs(tabbed), (std::vector<std::pair<int32_t, int32_t>>{{0, 96}, {1, 288}}));
  EXPECT_NE(text.RunWith("\tFirst"), nullptr);
  // The paragraphs, and nothing of the style sheet or the page descriptions.
  std::string all;
  for (const TextRun* r = text.GetRuns(); r; r = r->next) all += std::string(r->Text(), size_t(r->Length()));
  // Comparing the whole text shows any leftover of a skipped group, wherever it lands. The last
  // newline is the final mark, and the one before it ends the line of names.
  EXPECT_EQ(all,
            "Centred title\nPlain, italic, underlined and small red words.\nRight aligned.\n"
            "Name\tFirst\tLast\n\n");
}

TEST(RtfReader, HostileInputEndsCleanly) {
  struct Case {
    const char* name;
    std::string rtf;
    std::string text;  // the model, or empty to check only that it ends
  };
  // Input that stops early keeps the text read so far, and the brace that closes the outermost
  // group ends the reading, so the b after it is lost. The number after \bin skips nothing, which
  // leaves "ab" in place whatever length it claims. An unknown group without \* is read as usual:
  // the field's result comes through while its \*\fldinst is skipped.
  const Case cases[] = {
      {"deep nesting", "{\\rtf1" + std::string(200000, '{') + "\\b deep" + std::string(200000, '}') + " after}",
       "deep| after|\n"},
      {"unclosed nesting", "{\\rtf1" + std::string(100000, '{') + "x", "x|\n"},
      {"closing too often", "{\\rtf1a}}}}b", "a|\n"},
      {"huge parameter", "{\\rtf1\\fs99999999999999999999999\\li-99999999999999999999\\tx99999999999999 x}", "x|\n"},
      {"cut in a word", "{\\rtf1x\\bol", "x|\n"},
      {"cut after a backslash", "{\\rtf1x\\", "x|\n"},
      {"cut in a parameter", "{\\rtf1x\\fs2", "x|\n"},
      {"cut in a group", "{\\rtf1x{\\b y", "x|y|\n"},
      {"cut in a skipped group", "{\\rtf1x{\\*\\gen {deeper \\}", "x|\n"},
      {"cut in the font table", "{\\rtf1{\\fonttbl{\\f0 Ari", "\n"},
      {"cut in the colour table", "{\\rtf1{\\colortbl\\red9", "\n"},
      {"lying binary length", "{\\rtf1\\bin999999 ab}", "ab|\n"},
      {"negative binary length", "{\\rtf1\\bin-5 ab}", "ab|\n"},
      {"long word", "{\\rtf1\\" + std::string(100000, 'b') + " x}", "x|\n"},
      {"long digits", "{\\rtf1\\b" + std::string(100000, '9') + " x}", "x|\n"},
      {"unknown destinations", "{\\rtf1{\\object{\\*\\objdata 01}}{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt link}}}",
       "link|\n"},
      {"plain everywhere", "{\\rtf1\\plain\\plain\\b\\plain\\i\\plain}", "\n"},
  };
  for (const Case& c : cases) {
    RtfText text;
    text.SetBoxSize(300, 200);
    ASSERT_EQ(text.Read(c.rtf), 1) << c.name;
    if (!c.text.empty()) {
      EXPECT_EQ(text.ModelRuns(), c.text) << c.name;
    }
    // The line count makes the layout cope with the result as well; even a text of nothing but its
    // final mark has one line.
    EXPECT_GE(text.GetLineCount(), 1) << c.name;
  }
}

TEST(RtfReader, GroupsBeyondTheDeepestShareItsStyle) {
  RtfText text;
  // Ten more than the limit, so that after five closing braces the reader is still beyond it.
  // Levels that save no style must still be counted: if their braces closed the saved ones, the
  // outermost group would end too soon and "out" would be lost.
  int depth = KZRichText::kMaxRtfDepth + 10;
  ASSERT_EQ(text.Read("{\\rtf1" + std::string(size_t(depth), '{') + "\\b deep" + std::string(5, '}') + "still" +
                      std::string(size_t(depth - 5), '}') + "out}"),
            1);
  // The five groups closed lay beyond the deepest: the bold one stays open.
  EXPECT_TRUE(Flag(text.StyleOf("still"), &TextStyle::GetBold));
  EXPECT_FALSE(Flag(text.StyleOf("out"), &TextStyle::GetBold));
}

TEST(RtfReader, NulCharactersAreDropped) {
  RtfText text;
  // The length is given because the literal holds NUL characters, and without it the string would
  // stop at the first one. The 18 counts every byte, the three NULs included.
  std::string rtf("{\\rtf1a\0b{\\b c\0}\0}", 18);
  ASSERT_EQ(text.Read(rtf), 1);
  // A dropped NUL does not split a run either: a and b, on both sides of one, stay together.
  EXPECT_EQ(text.ModelRuns(), "ab|c|\n");
}

}  // namespace
