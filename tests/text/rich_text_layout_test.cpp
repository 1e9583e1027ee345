// Layout of rich texts: breaking where the Liberation fonts' advances put
// the breaks, tabs, spacing, indents, bullets, alignment, justification,
// super- and subscript, vertical alignment and tag effects. Most cases use
// the monospaced face, whose advances make every position plain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/draw_context.h"
#include "platform/user/user.h"
#include "tests/text/text_fixture.h"

namespace {

using text_test::Line;
using text_test::Ruler;
using TextRun = KZRichText::Run;
using text_test::TestText;
using text_test::TextStyle;
using TabList = KZRichText::TabList;

// Courier New 12 pt at 96 dpi: Liberation Mono at 16 pixels.
class MonoText : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running, so a font that fails to load gives
  // one clear failure instead of wrong positions. The base style goes in last, once its face is
  // set.
  void SetUp() override {
    ASSERT_TRUE(ruler.Ok());
    advance = ruler.Advance('a');
    height = ruler.Height();
    ascent = ruler.Ascent();
    TextStyle base(true);
    base.SetFace("Courier New");
    text.SetBaseStyle(base);
  }
  // A paragraph style over the base.
  TextStyle* Para(const std::function<void(TextStyle&)>& set) { return text.Style(set); }
  // Walks the line's run list and answers null when the line has too few runs. The line itself
  // must exist, since LineAt's result is used at once; tests that depend on a certain break assert
  // the line count or texts first.
  const TextRun* RunAt(int32_t line, int32_t index) {
    const TextRun* r = text.LineAt(line)->runs;
    for (int32_t i = 0; r && i < index; ++i) r = r->next;
    return r;
  }

  Ruler ruler{"LiberationMono-Regular.ttf", 16};
  TestText text;
  int advance = 0, height = 0, ascent = 0;
};

// The model of an empty text still holds the final paragraph mark. That mark gives the one line
// its height, while GetLength leaves it out. Line indexes outside the layout, here 1 and -1,
// answer -1.
TEST_F(MonoText, EmptyTextIsOneLineOfTheBaseFontsHeight) {
  EXPECT_EQ(text.ModelRuns(), "\n");
  EXPECT_EQ(text.GetLength(), 0);
  text.SetBoxSize(200, 100);
  EXPECT_EQ(text.GetLineCount(), 1);
  EXPECT_EQ(text.GetLineHeight(0), height);
  EXPECT_EQ(text.GetTextHeight(), height);
  EXPECT_EQ(text.GetLineTop(1), -1);
  EXPECT_EQ(text.GetLineHeight(-1), -1);
}

TEST_F(MonoText, WordsWrapAndLongWordsAreCut) {
  struct Case {
    const char* name;
    std::string text;
    int columns;  // box width in characters
    int extra;    // pixels over that
    std::vector<std::string> lines;
  };
  // A trailing space needs no room: seven columns hold "aaa bbb " although it has eight
  // characters. At 4 columns and 5 pixels the box is 45 pixels wide, so four characters of 10 fit
  // and "abcdefghij" is cut after "d" and "h"; "ij kl" would need 50 and breaks at its space. A
  // line takes at least one character however narrow the box, or layout could not advance, and a
  // paragraph mark joins the last character without needing width.
  const std::vector<Case> cases = {
      {"break at the last space that fits", "aaa bbb ccc", 8, 0, {"aaa bbb ", "ccc\n"}},
      {"the space after a full line stays on it", "aaa bbb ccc", 7, 0, {"aaa bbb ", "ccc\n"}},
      {"a word longer than the line is cut", "abcdefghij kl", 4, 5, {"abcd", "efgh", "ij ", "kl\n"}},
      {"narrower than one character: one a line", "abc", 0, 3, {"a", "b", "c\n"}},
      {"no width at all", "ab", 0, 0, {"a", "b\n"}},
      {"paragraphs end lines", "ab\ncd", 20, 0, {"ab\n", "cd\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.SetText(c.text);
    text.SetBoxSize(c.columns * advance + c.extra, 400);
    EXPECT_EQ(text.LineTexts(), c.lines);
  }
}

// The box is 3 pixels wide, so each line gets its one guaranteed character. Were the leading empty
// run taken for that character, the first line could end before "a" and hold no text. The final
// mark, following another mark, makes a line of its own.
TEST_F(MonoText, EmptyRunsDoNotCountAsTheCharacterALineMustHold) {
  TextStyle* bold = text.Style([](TextStyle& s) { s.SetBold(true); });
  text.SetRuns({{"", bold}, {"abc\n", nullptr}, {"\n", nullptr}});
  text.SetBoxSize(3, 100);
  EXPECT_EQ(text.LineTexts(), (std::vector<std::string>{"a", "b", "c\n", "\n"}));
}

TEST_F(MonoText, ABreakSpaceTakesNoRoomInRightAlignedAndCentredLines) {
  for (int32_t alignment : {TextStyle::kRight, TextStyle::kCentre}) {
    SCOPED_TRACE(alignment);
    TextStyle* style = Para([&](TextStyle& s) { s.SetAlignment(alignment); });
    text.SetText("aaa bbbbbb", style);
    // The box is 84 pixels and the whole text needs 100, so it breaks after "aaa ". The run's
    // width leaves the space out and is 30, which puts the line at 54 when right aligned and at 27
    // when centred; counting the space would shift them to 44 and 22.
    int32_t width = 8 * advance + 4;
    text.SetBoxSize(width, 100);
    ASSERT_EQ(text.LineTexts(), (std::vector<std::string>{"aaa ", "bbbbbb\n"}));
    const TextRun* first = RunAt(0, 0);
    EXPECT_EQ(first->width, 3 * advance);
    int32_t expected = alignment == TextStyle::kRight ? width - 3 * advance : (width - 3 * advance) / 2;
    EXPECT_EQ(first->x, expected);
  }
}

TEST_F(MonoText, TabsStopAtIntervalsAndAtTheirStops) {
  text.SetBoxSize(400, 100);
  // Default stops: strictly right of x.
  text.SetText("aaa\tb");
  // With 10 pixels a character, "aaa" ends exactly on the stop at 30 and the tab must go on to 60,
  // while "aa" ends at 20 and goes to 30. A tab starts a run of its own and the run's x is where
  // the text after the tab begins, hence index 1.
  ASSERT_EQ(advance * 3, 30);
  EXPECT_EQ(RunAt(0, 1)->x, 60);
  text.SetText("aa\tb");
  EXPECT_EQ(RunAt(0, 1)->x, 30);
  // An interval of 0 or less takes the default.
  text.SetTabInterval(0);
  // The layout is dropped by hand so that the next query lays the text out with the new interval
  // instead of answering from the old lines.
  text.InvalidateLayout();
  EXPECT_EQ(RunAt(0, 1)->x, 30);
  text.SetTabInterval(-5);
  text.InvalidateLayout();
  EXPECT_EQ(RunAt(0, 1)->x, 30);
  text.SetTabInterval(30);
  // Left of the box's edge the next stop is still the next multiple right of x.
  text.SetText("\tb", Para([](TextStyle& s) { s.SetFirstIndent(-40); }));
  // The line starts at -40 and the next multiple of 30 to its right is -30. Rounding a negative x
  // toward zero before stepping on would skip that stop.
  EXPECT_EQ(RunAt(0, 0)->x, -30);

  struct Case {
    const char* name;
    int32_t kind;
    int32_t stop;
    std::string after;
    int32_t x;
  };
  // The text "aa" ends at 20. A right stop puts the end of "xyz" at 100, so it starts at 70; a
  // centre stop puts its middle there, so it starts at 85. A decimal stop measures "12." with its
  // point, 30 pixels, and treats text without a point like a right stop. Sixty pixels before a
  // stop at 40 would start at -20, so x stays at 20. With the only stop outside the 400 pixel box
  // the tab takes no room, and the default interval does not step in.
  const Case cases[] = {
      {"left", TabList::kLeft, 100, "xyz", 100},
      {"right", TabList::kRight, 100, "xyz", 100 - 30},
      {"centre", TabList::kCentre, 100, "xyz", 100 - 15},
      {"decimal through the point", TabList::kDecimal, 100, "12.5", 100 - 30},
      {"decimal without a point", TabList::kDecimal, 100, "125", 100 - 30},
      {"right, pushed no further left than x", TabList::kRight, 40, "xyzxyz", 20},
      {"a stop beyond the width is none", TabList::kLeft, 500, "xyz", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TabList tabs;
    tabs.Add(c.kind, c.stop);
    TextStyle* style = Para([&](TextStyle& s) { s.SetTabs(tabs); });
    text.SetText("aa\t" + c.after, style);
    EXPECT_EQ(RunAt(0, 1)->x, c.x);
  }
  // The text measured for a right stop ends at the next tab.
  TabList two;
  two.Add(TabList::kRight, 100);
  two.Add(TabList::kLeft, 200);
  text.SetText("a\tbc\tdef", Para([&](TextStyle& s) { s.SetTabs(two); }));
  // "bc" is 20 pixels, so it starts at 80 and ends on the stop at 100. Measuring on through "def"
  // would pull it further left. The second tab sets out from 100, so the stop it takes is the one
  // at 200.
  EXPECT_EQ(RunAt(0, 1)->x, 100 - 2 * advance);
  EXPECT_EQ(RunAt(0, 2)->x, 200);
}

TEST_F(MonoText, ATabInACentredParagraphIsASpace) {
  text.SetBoxSize(400, 100);
  text.SetText("ab\tcd", Para([](TextStyle& s) { s.SetAlignment(TextStyle::kCentre); }));
  EXPECT_EQ(text.LineTexts(), std::vector<std::string>{"ab cd\n"});
  // The tab is replaced by a space in the laid-out text, giving five characters of 10 pixels and a
  // start at 175. The paragraph mark adds nothing to the width being centred.
  EXPECT_EQ(RunAt(0, 0)->x, (400 - 5 * advance) / 2);
}

// Positive spacing is a multiple of the line height in 1024ths, so 2048 doubles the pitch and 512
// halves it. Negative spacing is an exact pitch in pixels, and 0 puts all lines at the same top.
// The pitch column is read for spacings of 0 or less.
TEST_F(MonoText, LineSpacing) {
  struct Case {
    int32_t spacing;
    int32_t pitch;
  };
  const Case cases[] = {{1024, 0}, {2048, 0}, {-20, 20}, {0, 0}, {512, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spacing);
    text.SetText("aaaa bbbb cccc", Para([&](TextStyle& s) { s.SetSpacing(c.spacing); }));
    text.SetBoxSize(5 * advance, 100);
    ASSERT_EQ(text.GetLineCount(), 3);
    int32_t pitch = c.spacing > 0 ? height * c.spacing / 1024 : c.pitch;
    EXPECT_EQ(text.GetLineTop(1), pitch);
    EXPECT_EQ(text.GetLineTop(2), 2 * pitch);
    // The last line counts with its full height and not with the pitch, so even a pitch of 0
    // leaves the text one line high.
    EXPECT_EQ(text.GetTextHeight(), 2 * pitch + height);
  }
  // An exact pitch past the 32-bit range: tops stop at the largest value
  // and the text's height does not wrap to a negative one.
  text.SetText("aaaa bbbb cccc", Para([](TextStyle& s) { s.SetSpacing(-2000000000); }));
  ASSERT_EQ(text.GetLineCount(), 3);
  // The second line's top, 2000000000, still fits in 32 bits. The third would be at 4000000000 and
  // is held at INT32_MAX, as is the height, which would add a further line to it.
  EXPECT_EQ(text.GetLineTop(2), INT32_MAX);
  EXPECT_EQ(text.GetTextHeight(), INT32_MAX);
}

TEST_F(MonoText, IndentsAndBullets) {
  TextStyle* style = Para([](TextStyle& s) {
    s.SetFirstIndent(5);
    s.SetLeftIndent(20);
    s.SetRightIndent(10);
  });
  text.SetText("aaaa bbbb cccc", style);
  // The box is 75 pixels. Later lines start at 20 and end 10 before the right edge, leaving 45:
  // room for one word of 40 but not for two. The first line has 60, still too little for the 90 of
  // two words. The first indent counts from the box's edge and is not added to the left indent.
  text.SetBoxSize(20 + 4 * advance + 10 + 5, 100);
  ASSERT_EQ(text.GetLineCount(), 3);
  EXPECT_EQ(RunAt(0, 0)->x, 5);
  EXPECT_EQ(RunAt(1, 0)->x, 20);
  EXPECT_EQ(RunAt(2, 0)->x, 20);
  // A bullet moves every line of its paragraph by the font's height.
  TextStyle* bulleted = Para([](TextStyle& s) {
    s.SetLeftIndent(20);
    s.SetFirstIndent(20);
    s.SetBullet(true);
  });
  text.SetText("aaaa bbbb", bulleted);
  // The box is widened by the font's height to make up for the bullet's room, so each line again
  // has 45 pixels and holds one word.
  text.SetBoxSize(20 + height + 4 * advance + 5, 100);
  ASSERT_EQ(text.GetLineCount(), 2);
  EXPECT_EQ(RunAt(0, 0)->x, 20 + height);
  EXPECT_EQ(RunAt(1, 0)->x, 20 + height);
}

TEST_F(MonoText, JustifiedLinesFillTheWidth) {
  TextStyle* justified = Para([](TextStyle& s) { s.SetAlignment(TextStyle::kJustified); });
  // The colour keeps this style different from the other, as runs of equal styles would merge into
  // one, and it does not change the advances.
  TextStyle* blue = text.Style([](TextStyle& s) {
    s.SetAlignment(TextStyle::kJustified);
    s.SetColour(0xFF0000);
  });
  // Two runs share the slack of one line by their spaces.
  text.SetRuns({{"a b c ", justified}, {"d e f g hhhhhhhhhhhhhhhhhhhhh\n", blue}});
  // The box is 137 pixels. "a b c d e f g " fills 130 of them without its last space, and the long
  // word after it cannot join the line, so 7 pixels are left to spread.
  int32_t width = 13 * advance + 7;
  text.SetBoxSize(width, 200);
  ASSERT_EQ(text.LineTexts()[0], "a b c d e f g ");
  const TextRun* first = RunAt(0, 0);
  const TextRun* second = RunAt(0, 1);
  EXPECT_EQ(first->x, 0);
  // The line ends at the width: the slack is spread, the last space is free.
  EXPECT_EQ(second->x + second->width, width);
  // The second run must start where the widened first run ends, so extras have to be in the width
  // before the following run is placed.
  EXPECT_EQ(second->x, first->width);
  // Spaces widen, remainders to the first ones.
  int32_t slack = width - 13 * advance;  // 7 over 6 spaces
  EXPECT_EQ(first->justificationExtra + second->justificationExtra, slack);
  // Extents are running totals, so the difference of two neighbours is one character's width.
  // Seven pixels over six spaces give each space 1 and leave 1 over, which goes to the first: it
  // becomes 12 pixels wide and the second 11.
  EXPECT_EQ(first->extents[1] - first->extents[0], advance + 2);
  EXPECT_EQ(first->extents[3] - first->extents[2], advance + 1);
  // The last line of a paragraph, and a line without spaces, keep their width.
  const Line* last = text.LineAt(int32_t(text.LineTexts().size()) - 1);
  EXPECT_EQ(last->runs->x, 0);
  text.SetText("abcdefghijklmnop", justified);
  text.SetBoxSize(5 * advance + 3, 100);
  // Five of the sixteen letters fit in 53 pixels. The 3 left over have no space to go to, so the
  // run keeps its 50 pixels and stays at the left edge.
  EXPECT_EQ(RunAt(0, 0)->width, 5 * advance);
  EXPECT_EQ(RunAt(0, 0)->x, 0);
}

TEST_F(MonoText, VerticalAlignment) {
  struct Case {
    const char* name;
    int32_t alignment;
    int32_t boxHeight;
    std::vector<int32_t> tops;  // in units of lines, from the fixture's height
  };
  text.SetText("aa bb cc");
  text.SetBoxSize(3 * advance, 0);
  ASSERT_EQ(text.GetLineCount(), 3);
  const int32_t h = height;
  struct Want {
    int32_t alignment, box;
    std::vector<int32_t> tops;
  };
  // Alignment 0 puts the lines at the top, 1 at the bottom, 2 in the middle and 3 spreads them. A
  // text taller than the box gives a negative offset, which is kept and not cut to 0. When
  // spreading, three lines have two gaps, each getting half of the free height, so the first line
  // touches the top and the last one the bottom.
  const Want cases[] = {
      {0, 100, {0, h, 2 * h}},
      {1, 100, {100 - 3 * h, 100 - 2 * h, 100 - h}},
      {2, 101, {(101 - 3 * h) / 2, (101 - 3 * h) / 2 + h, (101 - 3 * h) / 2 + 2 * h}},
      {1, 20, {20 - 3 * h, 20 - 2 * h, 20 - h}},  // taller than the box: above its top
      {2, 20, {(20 - 3 * h) / 2, (20 - 3 * h) / 2 + h, (20 - 3 * h) / 2 + 2 * h}},
      {3, 100, {0, h + (100 - 3 * h) / 2, 100 - h}},
  };
  for (const Want& c : cases) {
    SCOPED_TRACE(std::to_string(c.alignment) + " in " + std::to_string(c.box));
    text.SetVerticalAlignment(c.alignment);
    text.SetBoxSize(3 * advance, c.box);
    text.InvalidateLayout();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(text.GetLineTop(i), c.tops[size_t(i)]) << "line " << i;
    // Runs move with their lines.
    EXPECT_EQ(RunAt(2, 0)->y, c.tops[2]);
  }
  // Spread with one line leaves it at the top.
  text.SetText("aa");
  // The free height is shared between the gaps, and a single line has none, so the division by the
  // number of gaps must not be reached.
  text.SetVerticalAlignment(3);
  EXPECT_EQ(text.GetLineTop(0), 0);
}

TEST_F(MonoText, SuperscriptAndSubscriptGrowTheLine) {
  TextStyle* super = text.Style([](TextStyle& s) { s.SetSuperscript(true); });
  TextStyle* sub = text.Style([](TextStyle& s) { s.SetSubscript(true); });
  text.SetBoxSize(400, 100);
  // Over a 12 pt base the raised and lowered text is 7 pt, which is 9.33 pixels at 96 dpi and
  // becomes 9.
  Ruler small("LiberationMono-Regular.ttf", 9);  // 7 pt
  int32_t smallHeight = small.Height();
  text.SetRuns({{"x", nullptr}, {"2", super}, {"\n", nullptr}});
  const Line* line = text.LineAt(0);
  // A superscript's baseline is raised by 70 percent of its own height and a subscript's lowered
  // by 30 percent, both rounded down: a height of 10 would give 7 and 3. The line grows on the
  // side the run sticks out of and keeps the base font's measure on the other.
  EXPECT_EQ(line->ascent, small.Ascent() + smallHeight * 70 / 100);
  EXPECT_EQ(line->descent, ruler.Descent());
  EXPECT_EQ(RunAt(0, 1)->y, line->ascent - (small.Ascent() + smallHeight * 70 / 100));
  EXPECT_EQ(RunAt(0, 1)->width, small.Advance('2'));
  text.SetRuns({{"x", nullptr}, {"2", sub}, {"\n", nullptr}});
  // The line is fetched again because setting new runs makes a new layout, and the earlier pointer
  // belongs to the old one.
  line = text.LineAt(0);
  EXPECT_EQ(line->ascent, ascent);
  EXPECT_EQ(line->descent, small.Descent() + smallHeight * 30 / 100);
  EXPECT_EQ(RunAt(0, 1)->y, ascent - (small.Ascent() - smallHeight * 30 / 100));
}

TEST_F(MonoText, TagEffectsRemeasureWithoutBreakingAgain) {
  KZRichText::TagSet tags;
  tags.Add(7);
  TextStyle* tagged = text.Style([&](TextStyle& s) { s.SetTags(tags); });
  text.SetRuns({{"aa ", nullptr}, {"bb", tagged}, {" cc\n", nullptr}});
  text.SetBoxSize(400, 100);
  const TextRun* before = RunAt(0, 1);
  // The figures are copied out before the effect is added, so the comparison does not depend on
  // what becomes of this run object.
  int32_t x = before->x, y = before->y, width = before->width, h = before->height;
  TextStyle big;
  big.SetSize(24);
  text.AddTagEffect(7, big);
  Ruler large("LiberationMono-Regular.ttf", 32);
  const TextRun* after = RunAt(0, 1);
  EXPECT_EQ(after->width, 2 * large.Advance('b'));
  // The enlarged run is centred on its old place: half of its growth goes to the left and half of
  // it upward. Nothing else moves, so it may overlap its neighbours, and removing the effect must
  // bring back the exact old numbers.
  EXPECT_EQ(after->x, x - (after->width - width) / 2);
  EXPECT_EQ(after->y, y - (after->height - h) / 2);
  EXPECT_EQ(text.GetLineCount(), 1);
  EXPECT_EQ(RunAt(0, 2)->x, x + width);  // the neighbours stay
  text.RemoveTagEffect(7);
  EXPECT_EQ(RunAt(0, 1)->width, width);
  EXPECT_EQ(RunAt(0, 1)->x, x);
  KZRichText::TagSet all;
  text.CollectTags(&all);
  // The tag belongs to the run's style, so it is still collected after its effect is gone.
  EXPECT_EQ(all.GetCount(), 1);
}

TEST_F(MonoText, TheOldestMatchingTagEffectLiesOnTop) {
  KZRichText::TagSet tags;
  tags.Add(1);
  tags.Add(2);
  TextStyle* tagged = text.Style([&](TextStyle& s) { s.SetTags(tags); });
  text.SetRuns({{"aa ", nullptr}, {"bb", tagged}, {"\n", nullptr}});
  text.SetBoxSize(400, 100);
  TextStyle first, second;
  first.SetSize(24);
  first.SetItalic(true);
  second.SetSize(30);
  second.SetBold(true);
  text.AddTagEffect(1, first);
  text.AddTagEffect(2, second);
  // The size of the older effect, the boldness of the newer beneath it.
  const KZRichText::FontItem* font = RunAt(0, 1)->font;
  // Heights are negative character heights in pixels: at 96 dpi 24 pt is 32, 12 pt is 16 and 30 pt
  // is 40. Both effects set a size and the older wins, while the boldness, which the older leaves
  // unset, comes through from the newer.
  EXPECT_EQ(font->GetLogFont().lfHeight, -32);
  EXPECT_EQ(font->GetLogFont().lfWeight, FW_BOLD);
  EXPECT_EQ(font->GetLogFont().lfItalic, 1);
  // Untagged runs keep their font.
  EXPECT_EQ(RunAt(0, 0)->font->GetLogFont().lfHeight, -16);
  // Adding an effect for a tag again replaces it.
  TextStyle small;
  small.SetSize(6);
  text.AddTagEffect(1, small);
  // The replaced effect counts as the newest and moves beneath the other. Had it kept its old
  // place on top, its 6 pt would give -8 here.
  EXPECT_EQ(RunAt(0, 1)->font->GetLogFont().lfHeight, -40);  // 30 pt now on top
}

TEST_F(MonoText, ANewBaseStyleTakesEffectAtTheNextQuery) {
  text.SetText("aa");
  text.SetBoxSize(400, 100);
  EXPECT_EQ(text.LineAt(0)->runs->width, 2 * advance);
  // A base copied from a style built on the base itself: it stays the root.
  TextStyle* bigger = text.Style([](TextStyle& s) { s.SetSize(24); });
  text.SetBaseStyle(*bigger);
  // The copied style has the base as its parent. Keeping that link would make the base its own
  // ancestor, and a lookup going up the parents would not end.
  EXPECT_EQ(text.GetNamedBaseStyle()->GetParent(), nullptr);
  Ruler large("LiberationMono-Regular.ttf", 32);
  // No invalidation is asked for here, so setting the base style must itself make the existing
  // layout stale.
  EXPECT_EQ(text.LineAt(0)->runs->width, 2 * large.Advance('a'));
  TextStyle out;
  text.GetBaseStyle(&out);
  int32_t size = 0;
  EXPECT_TRUE(out.GetSize(&size));
  EXPECT_EQ(size, 24);
}

TEST_F(MonoText, ALayoutWhileDrawingMeasuresOnTheLentTarget) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The screen's context is needed just to create a compatible one and is given back at once. The
  // nested blocks end the loan before the target, and the target before the context it draws on is
  // deleted.
  ReleaseDC(nullptr, screen);
  {
    ORVDrawContext target(dc, nullptr);
    text.SetText("aa");
    text.SetBoxSize(400, 100);
    {
      KZRichText::MeasuringDCLoan loan(text, &target);
      EXPECT_EQ(text.AcquireMeasuringDC(), &target);
      text.ReleaseMeasuringDC();
      // The box was set before the loan began, but the lines are made by this query, so the
      // measuring happens while the target is lent.
      EXPECT_EQ(text.GetLineCount(), 1);
      // The runs were measured with the target's fonts, and it stays lent.
      EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), text.LineAt(0)->runs->font->GetFont());
      EXPECT_EQ(text.AcquireMeasuringDC(), &target);
      text.ReleaseMeasuringDC();
    }
    // Ending the loan returns measuring to the text's own context without discarding the lines
    // made on the target.
    EXPECT_TRUE(text.IsLayoutValid());
    ORVDrawContext* own = text.AcquireMeasuringDC();
    EXPECT_NE(own, &target);
    EXPECT_NE(own, nullptr);
    text.ReleaseMeasuringDC();
    // Measuring again after the loan uses the text's own context.
    text.InvalidateLayout();
    EXPECT_EQ(text.LineAt(0)->runs->width, 2 * advance);
  }
  DeleteDC(dc);
}

TEST_F(MonoText, LinesOfPositions) {
  // Each character has two positions, 2i for its leading and 2i + 1 for its trailing edge. "aaa "
  // takes 0 to 7 and "bbb" with the final mark 8 to 15, so 16 is past the end and belongs to no
  // line, like a negative position.
  text.SetText("aaa bbb");
  text.SetBoxSize(4 * advance, 100);
  ASSERT_EQ(text.GetLineCount(), 2);
  EXPECT_EQ(text.GetLineOfPosition(0), 0);
  EXPECT_EQ(text.GetLineOfPosition(7), 0);   // trailing edge of the space
  EXPECT_EQ(text.GetLineOfPosition(8), 1);
  EXPECT_EQ(text.GetLineOfPosition(14), 1);  // the final mark
  EXPECT_EQ(text.GetLineOfPosition(16), -1);
  EXPECT_EQ(text.GetLineOfPosition(-5), -1);
}

// ---- breaks in the proportional faces ------------------------------------------

TEST(RichTextBreaks, LinesBreakWhereTheFontsAdvancesPutThem) {
  const std::string paragraphs[] = {
      "The quick brown fox jumps over the lazy dog while the cat sleeps.",
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt.",
      "Wide WWWW and narrow iiii letters fill lines very differently indeed.",
      "Supercalifragilisticexpialidocious words overflow narrow boxes.",
  };
  struct Face {
    const char* name;
    const char* file;
  };
  const Face faces[] = {{"Times New Roman", "LiberationSerif-Regular.ttf"},
                        {"Arial", "LiberationSans-Regular.ttf"}};
  for (const Face& face : faces) {
    // The ruler opens the font by its file and the text asks for it by face name, so both must
    // lead to the same font. The base style sets no size; its default has to match the ruler's 16
    // pixels.
    Ruler ruler(face.file, 16);
    ASSERT_TRUE(ruler.Ok());
    TestText text;
    TextStyle base(true);
    base.SetFace(face.name);
    text.SetBaseStyle(base);
    for (const std::string& p : paragraphs) {
      for (int width : {60, 97, 150, 203, 311}) {
        SCOPED_TRACE(std::string(face.name) + " at " + std::to_string(width) + ": " + p);
        text.SetText(p);
        text.SetBoxSize(width, 1000);
        std::vector<std::string> expected = ruler.Break(p, width);
        // The ruler breaks the bare paragraph, while the layout's last line also carries the final
        // mark, so it is added before comparing.
        expected.back() += "\n";
        EXPECT_EQ(text.LineTexts(), expected);
      }
    }
  }
}

TEST(RichTextBreaks, ALongParagraphInOneStyleBreaksAsAShortOne) {
  Ruler ruler("LiberationSerif-Regular.ttf", 16);
  ASSERT_TRUE(ruler.Ok());
  std::string p;
  // Words of three lengths keep the breaks from falling into a regular pattern. The narrowest
  // width cuts the long words, and the widest holds the whole paragraph on one line.
  for (int i = 0; p.size() < 3000; ++i) p += (i % 7 == 3 ? "extraordinarily " : i % 2 ? "words " : "in ");
  p += "end";
  TestText text;
  text.SetText(p);
  for (int width : {23, 311, 5000, 100000}) {
    SCOPED_TRACE(width);
    text.SetBoxSize(width, 1000);
    std::vector<std::string> expected = ruler.Break(p, width);
    expected.back() += "\n";
    EXPECT_EQ(text.LineTexts(), expected);
  }
}

// ---- the model's normal form ---------------------------------------------------

TEST(RichTextModel, NormalForm) {
  TestText text;
  TextStyle* bold = text.Style([](TextStyle& s) { s.SetBold(true); });
  TextStyle* centred = text.Style([](TextStyle& s) { s.SetAlignment(TextStyle::kCentre); });
  TextStyle* italic = text.Style([](TextStyle& s) { s.SetItalic(true); });
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, TextStyle*>> runs;
    std::string expected;
  };
  // The expected strings show the model's runs with a bar between them. A mark ends its run, so
  // text after it does not merge back even in the same style, and a tab likewise keeps the start
  // of its run. An empty run survives when its style differs from its neighbours', which keeps a
  // style chosen before anything is typed.
  const std::vector<Case> cases = {
      {"marks end runs", {{"ab\ncd\n", nullptr}}, "ab\n|cd|\n"},
      {"the final mark stands alone", {{"abc\n", nullptr}}, "abc|\n"},
      {"equal styles merge", {{"ab", nullptr}, {"cd", nullptr}, {"\n", nullptr}}, "abcd|\n"},
      {"different styles stay apart", {{"ab", nullptr}, {"cd", bold}, {"\n", nullptr}}, "ab|cd|\n"},
      {"a run after a mark stays", {{"ab\n", nullptr}, {"cd", nullptr}, {"\n", nullptr}}, "ab\n|cd|\n"},
      {"a run starting with a tab stays", {{"ab", nullptr}, {"\tcd", nullptr}, {"\n", nullptr}}, "ab|\tcd|\n"},
      {"two empty runs become one", {{"ab", nullptr}, {"", bold}, {"", centred}, {"cd\n", italic}}, "ab||cd|\n"},
      {"an empty run merges into its style's neighbour", {{"ab", nullptr}, {"", bold}, {"cd\n", bold}}, "ab|cd|\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.SetRuns(c.runs);
    EXPECT_EQ(text.ModelRuns(), c.expected);
  }
  // The GetLength of "ab\ncd" counts the inner mark, not the final one, and
  // the text ends after its last character.
  text.SetRuns({{"ab\ncd\n", nullptr}});
  EXPECT_EQ(text.GetLength(), 5);
  // Positions count two for each character, so the end of five characters is 10, the leading edge
  // of the final mark. A text of just that mark ends at 0.
  EXPECT_EQ(text.TextEndPosition(), 10);
  text.SetRuns({{"\n", nullptr}});
  EXPECT_EQ(text.TextEndPosition(), 0);
  // An empty run before the final mark gives the mark its style.
  text.SetRuns({{"ab", nullptr}, {"", bold}, {"\n", nullptr}});
  TextRun* r = text.GetRuns();
  // This must hold before the next line follows two links: the runs are "ab", the empty one and
  // the mark. The mark was given no style of its own and takes the bold one.
  ASSERT_EQ(text.ModelRuns(), "ab||\n");
  EXPECT_EQ(r->next->next->style, bold);
}

TEST(RichTextModel, RunsRefuseNulCharacters) {
  // A run is refused with a null result for a NUL inside the given length, for null text with a
  // length, and for a negative length. The array has no terminator, and with length 1 the NUL
  // behind the "a" is not looked at. The caller owns an accepted run and frees it.
  TestText text;
  const char withNul[] = {'a', 0, 'b'};
  EXPECT_EQ(KZRichText::NewRun(withNul, 3, text.GetNamedBaseStyle()), nullptr);
  EXPECT_EQ(KZRichText::NewRun(nullptr, 2, text.GetNamedBaseStyle()), nullptr);
  EXPECT_EQ(KZRichText::NewRun("ab", -1, text.GetNamedBaseStyle()), nullptr);
  TextRun* ok = KZRichText::NewRun(withNul, 1, text.GetNamedBaseStyle());
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Length(), 1);
  KZRichText::FreeRuns(ok);
}

TEST(RichTextModel, ParagraphAttributesAreUniformWithinAParagraph) {
  TestText text;
  TextStyle* centred = text.Style([](TextStyle& s) { s.SetAlignment(TextStyle::kCentre); });
  TextStyle* bold = text.Style([](TextStyle& s) { s.SetBold(true); });
  text.SetRuns({{"ab", centred}, {"cd", bold}, {"ef\n", nullptr}, {"gh\n", nullptr}});
  // The first run's alignment holds for its whole paragraph, up to the mark in "ef\n", while
  // character attributes such as bold stay with their runs. The count makes sure that all three
  // runs were really met, as the loop would otherwise pass without checking them.
  int32_t paragraphRuns = 0;
  for (TextRun* r = text.GetRuns(); r; r = r->next) {
    int32_t alignment = -1;
    r->style->GetAlignment(&alignment);
    bool isBold = false;
    r->style->GetBold(&isBold);
    std::string t(r->Text(), size_t(r->Length()));
    if (t == "cd") {
      EXPECT_TRUE(isBold);
    }
    if (t == "ab" || t == "cd" || t == "ef\n") {
      ++paragraphRuns;
      EXPECT_EQ(alignment, TextStyle::kCentre) << t;
    } else {
      EXPECT_EQ(alignment, TextStyle::kLeft) << t;  // the next paragraph keeps its own
    }
  }
  EXPECT_EQ(paragraphRuns, 3);
  // The handed-on attributes make a derived style; an equal one is reused.
  TextStyle* cd = text.GetRuns()->next->style;
  // Alignment is handed on through a new style, so the shared bold style is left unchanged for
  // other runs. The later pointer comparison asks for the very same object, so repeating the
  // situation does not add another style.
  EXPECT_NE(cd, bold);
  text.SetRuns({{"xy", centred}, {"zz", bold}, {"\n", nullptr}});
  EXPECT_EQ(text.GetRuns()->next->style, cd);
}

// ---- re-laying out edited paragraphs --------------------------------------------

// Every line's text, top and run positions, to compare two layouts.
std::string Dump(TestText& text) {
  // The model offsets are included because an edit shifts them in every later paragraph, even
  // where the text and positions stay the same.
  std::string out;
  for (const Line* l = text.GetLines(); l; l = l->next) {
    out += std::to_string(l->top) + "/" + std::to_string(l->ascent) + "/" + std::to_string(l->descent) + ":";
    for (TextRun* r = l->runs; r; r = r->next)
      out += "[" + std::string(r->Text(), size_t(r->Length())) + "@" + std::to_string(r->x) + "," +
             std::to_string(r->y) + " w" + std::to_string(r->width) + " m" + std::to_string(r->modelStart) + "+" +
             std::to_string(r->modelLength) + "]";
    out += "\n";
  }
  return out;
}

TEST(RichTextRelayout, EditedParagraphsLayOutAsAFreshLayout) {
  TestText text;
  TextStyle* big = text.Style([](TextStyle& s) { s.SetSize(20); });
  TextStyle* spaced = text.Style([](TextStyle& s) { s.SetSpacing(2048); });
  text.SetRuns({{"The first paragraph has some words in it.\n", nullptr},
                {"A second one, ", nullptr},
                {"partly larger, ", big},
                {"follows.\n", nullptr},
                {"Third paragraph, double spaced for a change.\n", spaced},
                {"Last.\n", nullptr}});
  text.SetBoxSize(120, 400);
  // The fixed seed makes a failing edit repeatable. The generator relies on unsigned wrap-around
  // and hands out its upper bits, as the low ones repeat after short periods. The bound must not
  // be 0.
  uint32_t seed = 12345;
  auto random = [&](uint32_t n) {
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) % n;
  };
  // Every alignment but 0 depends on the text's total height, so an edit that adds or removes a
  // line also moves paragraphs that were not laid out again.
  for (int32_t alignment : {0, 1, 2, 3}) {
    text.SetVerticalAlignment(alignment);
    text.InvalidateLayout();
    for (int edit = 0; edit < 40; ++edit) {
      SCOPED_TRACE("alignment " + std::to_string(alignment) + ", edit " + std::to_string(edit));
      // Brings the layout up to date first, because LayoutParagraphs does nothing useful on an
      // invalid one and the comparison would then test two full layouts.
      text.GetLines();
      // Insert or delete a few characters inside one model run.
      TextRun* r = text.GetRuns();
      int32_t count = 0;
      for (TextRun* q = r; q; q = q->next) ++count;
      // The last run is left out of the choice: it is the final mark, which must stay alone at the
      // end.
      int32_t pick = int32_t(random(uint32_t(count - 1)));
      int32_t start = 0;
      for (int32_t i = 0; i < pick; ++i, r = r->next) start += r->Length();
      std::string t(r->Text(), size_t(r->Length()));
      int32_t at = int32_t(random(uint32_t(t.size())));  // before the run's last character
      if (random(2) == 0 || t.size() < 3) {
        const char* words[] = {"x", " new words ", "W", "\n"};
        t.insert(size_t(at), words[random(4)]);
      } else {
        // The length is capped so that the run's last character, possibly its mark, stays: with 5
        // characters and a start at 3, one at most goes. With that and the minimum of 3
        // characters, a run does not become empty.
        t.erase(size_t(at), std::min<size_t>(1 + random(3), t.size() - 1 - size_t(at)));
      }
      int32_t changedTo = start + int32_t(t.size());
      r->text = KZString(t.data(), int32_t(t.size()));
      // The runs must be in normal form before layout, since an inserted mark has to end its run
      // and start a new paragraph. The range is then given in positions, two for each character,
      // and its end is measured in the text after the edit.
      text.NormaliseRuns(nullptr, 0);
      text.LayoutParagraphs(2 * start, 2 * changedTo);
      std::string incremental = Dump(text);
      text.InvalidateLayout();
      EXPECT_EQ(incremental, Dump(text));
    }
  }
}

TEST(RichTextRelayout, WithoutIncrementalRelayoutAnEditInvalidates) {
  TestText text;
  text.SetText("one\ntwo");
  text.SetBoxSize(100, 100);
  // Makes the layout valid, so that finding it invalid below can be put down to LayoutParagraphs.
  text.GetLines();
  text.SetIncremental(false);
  text.LayoutParagraphs(0, 2);
  EXPECT_FALSE(text.IsLayoutValid());
  // An invalid layout is left for the next query.
  text.SetIncremental(true);
  text.LayoutParagraphs(0, 2);
  EXPECT_FALSE(text.IsLayoutValid());
  EXPECT_EQ(text.GetLineCount(), 2);
}

}  // namespace
