// The caret and selection in half positions: navigation steps over a
// laid-out text, hit tests, caret rectangles, saved selections and tagged
// ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/text/mono_text_fixture.h"

namespace {

using text_test::TextStyle;
using TextRun = KZRichText::Run;

class CaretText : public text_test::MonoTextTest {
 protected:
  TextStyle* Tagged(int32_t tag, COLORREF c) {
    return text.Style([&](TextStyle& s) {
      KZRichText::TagSet tags;
      tags.Add(tag);
      s.SetTags(tags);
      s.SetColour(c);
    });
  }
};

TEST_F(CaretText, PreviousAndNextPositions) {
  // a0 b1 \n2 c3 d4, the final mark at 5: positions run from 0 to 10.
  text.SetText("ab\ncd");
  struct Case {
    int32_t from;
    bool previousMoves;
    int32_t previous;
    bool nextMoves;
    int32_t next;
  };
  const Case cases[] = {
      {0, false, 0, true, 1},    // leading edge to the same character's trailing edge
      {1, true, 0, true, 3},     // trailing edge to the next one's trailing edge
      {2, true, 0, true, 3},     //
      {3, true, 2, true, 6},     // over the paragraph mark's trailing edge to the next paragraph
      {4, true, 2, true, 6},     // from the mark's leading edge
      {6, true, 4, true, 7},     //
      {8, true, 6, true, 9},     //
      {9, true, 8, true, 10},    // the last character's trailing edge to the end
      {10, true, 8, false, 10},  // the end goes no further
      {11, false, 11, false, 11},
      {-1, false, -1, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    int32_t p = c.from;
    EXPECT_EQ(text.PreviousPosition(&p), c.previousMoves);
    EXPECT_EQ(p, c.previous);
    p = c.from;
    EXPECT_EQ(text.NextPosition(&p), c.nextMoves);
    EXPECT_EQ(p, c.next);
  }
}

TEST_F(CaretText, ExtendingFromTheAnchor) {
  text.SetText("abcde");
  struct Case {
    int32_t anchor, to;
    bool selection;
    int32_t start, end;  // the selection, or the caret in start
  };
  const Case cases[] = {
      {2, 2, false, 2, 0},  // back at the anchor
      {3, 4, false, 4, 0},  // the two edges of one boundary
      {4, 3, false, 3, 0},
      {2, 3, true, 2, 3},   // one character
      {3, 7, true, 4, 7},   // from a trailing edge: the next character on
      {7, 2, true, 2, 7},   // backwards
      {1, 10, true, 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anchor << " to " << c.to);
    ASSERT_TRUE(text.SetAnchorAndCaret(c.anchor));
    ASSERT_TRUE(text.ExtendSelection(c.to));
    int32_t start = -1, end = -1, caret = -1;
    EXPECT_EQ(text.GetSelection(&start, &end), c.selection);
    EXPECT_EQ(text.GetCaret(&caret), !c.selection);
    if (c.selection) {
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(end, c.end);
    } else {
      EXPECT_EQ(caret, c.start);
    }
  }
  // Outside the text: refused, nothing changes.
  text.SetAnchorAndCaret(2);
  EXPECT_FALSE(text.ExtendSelection(11));
  EXPECT_FALSE(text.ExtendSelection(-1));
  EXPECT_FALSE(text.SetCaret(12));
  int32_t caret = -1;
  EXPECT_TRUE(text.GetCaret(&caret));
  EXPECT_EQ(caret, 2);

  int32_t start = -1, end = -1;
  text.SetText("abc");
  EXPECT_TRUE(text.SelectAll());
  EXPECT_TRUE(text.GetSelection(&start, &end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  text.SetText("");
  EXPECT_TRUE(text.SelectAll());
  EXPECT_FALSE(text.GetSelection(nullptr, nullptr));
  EXPECT_TRUE(text.GetCaret(&caret));
  EXPECT_EQ(caret, 0);
}

TEST_F(CaretText, LineStepsOverAWrappedText) {
  // Lines: "aaaa " (characters 0-4), "bbbb\n" (5-9), "cc\n" (10-12).
  text.SetText("aaaa bbbb\ncc");
  text.SetBoxSize(5 * advance, 400);
  ASSERT_EQ(text.LineTexts(), (std::vector<std::string>{"aaaa ", "bbbb\n", "cc\n"}));
  struct Case {
    const char* step;
    bool (KZRichText::*op)(int32_t*);
    int32_t from;
    bool moves;
    int32_t to;
  };
  const Case cases[] = {
      {"line start", &KZRichText::LineStartPosition, 7, true, 0},
      {"line start", &KZRichText::LineStartPosition, 13, true, 10},
      {"line end after a break space: its trailing edge", &KZRichText::LineEndPosition, 2, true, 9},
      {"line end before a paragraph mark: its leading edge", &KZRichText::LineEndPosition, 10, true, 18},
      {"line end of the last line is the text's end", &KZRichText::LineEndPosition, 20, true, 24},
      {"text start", &KZRichText::TextStartPosition, 17, true, 0},
      {"text end: after the last character", &KZRichText::TextEndPosition, 3, true, 24},
      {"down at the same x", &KZRichText::LineDownPosition, 4, true, 14},
      {"down from a trailing edge", &KZRichText::LineDownPosition, 3, true, 14},
      {"up at the same x", &KZRichText::LineUpPosition, 14, true, 4},
      {"down past a shorter line: at its final mark", &KZRichText::LineDownPosition, 16, true, 24},
      {"no line above the first", &KZRichText::LineUpPosition, 4, false, 4},
      {"no line below the last", &KZRichText::LineDownPosition, 22, false, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " from " << c.from);
    int32_t p = c.from;
    EXPECT_EQ((text.*c.op)(&p), c.moves);
    EXPECT_EQ(p, c.to);
  }
  // Scrolled, the steps still land in the text's own positions.
  text.SetOrigin(3, height);
  int32_t p = 14;
  EXPECT_TRUE(text.LineUpPosition(&p));
  EXPECT_EQ(p, 4);
}

TEST_F(CaretText, HitTestsTakeTheNearerEdgeOfACharacter) {
  // "ab" and "cd" in two runs on the first line, "ef" on the second.
  text.SetRuns({{"ab", nullptr}, {"cd\n", Coloured(0xFF0000)}, {"ef\n", nullptr}});
  text.SetBoxSize(400, 400);
  struct Case {
    int x, y;
    int32_t position;
    int32_t onRun;
  };
  const int half = advance / 2;
  const Case cases[] = {
      {half - 1, 1, 0, 1},                  // left of a's midpoint
      {half + 1, 1, 2, 1},                  // right of it: b's leading edge
      {2 * advance + 1, 1, 4, 1},           // the second run's first character
      {4 * advance - half + 1, 1, 7, 1},    // past the last midpoint: d's trailing edge
      {300, 1, 7, 0},                       // beyond the line: not the paragraph mark
      {-20, 1, 0, 0},                       // left of the line
      {advance + 1, height + 1, 12, 1},     // the second line
      {300, 1000, 14, 0},                   // below the text: the last line, its final mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    int32_t onRun = -1;
    const TextRun* run = nullptr;
    EXPECT_EQ(text.HitTest(ORVPoint(c.x, c.y), &onRun, &run), c.position);
    EXPECT_EQ(onRun, c.onRun);
    EXPECT_NE(run, nullptr);
  }
  // The point is in the box: a scrolled text answers what lies under it.
  text.SetOrigin(0, height);
  EXPECT_EQ(text.HitTestPoint(ORVPoint(half + 1, 1)), 12);
}

TEST_F(CaretText, CaretRectanglesAtRunBoundariesLineEndsAndTabs) {
  text.SetRuns({{"ab", nullptr}, {"cd\n", Coloured(0xFF0000)}, {"ef\n", nullptr}});
  text.SetBoxSize(400, 400);
  struct Case {
    int32_t position;
    int x, top;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, advance, 0},
      {3, 2 * advance, 0},          // b's trailing edge
      {4, 2 * advance, 0},          // c's leading edge: the same place in the next run
      {7, 4 * advance, 0},          // d's trailing edge
      {8, 4 * advance, 0},          // the paragraph mark takes no room
      {10, 0, height},
      {14, 2 * advance, height},    // the text's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    ORVRect r;
    ASSERT_TRUE(text.GetPositionRect(&r, c.position));
    EXPECT_EQ(r, ORVRect(c.x, c.top, c.x, c.top + height));
  }
  ORVRect r;
  EXPECT_FALSE(text.GetPositionRect(&r, 15));
  text.SetOrigin(5, 3);
  ASSERT_TRUE(text.GetPositionRect(&r, 10));
  EXPECT_EQ(r, ORVRect(-5, height - 3, -5, 2 * height - 3));
  text.SetOrigin(0, 0);

  // A tab's place is the end of the text before it, or the line's indent.
  text.SetText("ab\tc");
  ASSERT_TRUE(text.GetPositionRect(&r, 4));
  EXPECT_EQ(r.left, 2 * advance);
  ASSERT_TRUE(text.GetPositionRect(&r, 5));
  EXPECT_EQ(r.left, 30);  // after the tab: at the stop
  TextStyle* indented = text.Style([](TextStyle& s) {
    s.SetFirstIndent(25);
    s.SetLeftIndent(7);
  });
  text.SetText("\tx", indented);
  ASSERT_TRUE(text.GetPositionRect(&r, 0));
  EXPECT_EQ(r.left, 25);
}

TEST_F(CaretText, SavedSelectionsComeBackInsideTheText) {
  text.SetText("abcdef");
  text.SetAnchorAndCaret(3);
  KZRichText::SavedSelection caret = text.SaveSelection();
  EXPECT_EQ(caret.anchor, 3);
  EXPECT_EQ(caret.position, 3);
  EXPECT_EQ(caret.end, -1);
  text.ExtendSelection(8);
  KZRichText::SavedSelection selection = text.SaveSelection();
  EXPECT_EQ(selection.anchor, 3);
  EXPECT_EQ(selection.position, 4);
  EXPECT_EQ(selection.end, 7);
  text.ClearSelection();
  KZRichText::SavedSelection none = text.SaveSelection();
  EXPECT_EQ(none.position, -1);
  EXPECT_EQ(none.end, -1);

  int32_t start = 0, end = 0, p = 0;
  text.RestoreSelection(selection);
  EXPECT_TRUE(text.GetSelection(&start, &end));
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 7);
  EXPECT_EQ(text.GetAnchor(), 3);
  text.RestoreSelection(caret);
  EXPECT_FALSE(text.GetSelection(nullptr, nullptr));
  EXPECT_TRUE(text.GetCaret(&p));
  EXPECT_EQ(p, 3);
  text.RestoreSelection(none);
  EXPECT_FALSE(text.GetSelection(nullptr, nullptr));
  EXPECT_FALSE(text.GetCaret(nullptr));

  // The text became shorter in between: what was saved is cut to it.
  text.SetText("abcd");
  text.RestoreSelection(KZRichText::SavedSelection{3, 4, 11});
  EXPECT_TRUE(text.GetSelection(&start, &end));
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 7);
  text.SetText("ab");
  text.RestoreSelection(selection);  // nothing of it is left: a caret at the end
  EXPECT_FALSE(text.GetSelection(nullptr, nullptr));
  EXPECT_TRUE(text.GetCaret(&p));
  EXPECT_EQ(p, 4);
  text.RestoreSelection(KZRichText::SavedSelection{20, 30, 41});
  EXPECT_EQ(text.GetAnchor(), 4);
  EXPECT_FALSE(text.GetSelection(nullptr, nullptr));
  EXPECT_TRUE(text.GetCaret(&p));
  EXPECT_EQ(p, 4);
  text.RestoreSelection(KZRichText::SavedSelection{0, 9, -1});
  EXPECT_TRUE(text.GetCaret(&p));
  EXPECT_EQ(p, 4);
}

TEST_F(CaretText, TaggedRangesAreFoundOneAfterAnother) {
  // aa(1) bb cc(1) dd(1, another colour) ee(2) ff(1)
  text.SetRuns({{"aa", Tagged(1, 0x10)},
                {"bb", nullptr},
                {"cc", Tagged(1, 0x20)},
                {"dd", Tagged(1, 0x30)},
                {"ee", Tagged(2, 0x40)},
                {"ff\n", Tagged(1, 0x50)}});
  int32_t start = 0, end = 0;
  text.SetCaret(0);
  ASSERT_TRUE(text.SelectTaggedRange(1));
  EXPECT_FALSE(text.GetCaret(nullptr));
  EXPECT_TRUE(text.GetSelection(&start, &end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 3);
  // Narration drops each selection and goes on after it.
  text.ClearSelection();
  ASSERT_TRUE(text.SelectTaggedRange(1));
  text.GetSelection(&start, &end);
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, 15);
  text.ClearSelection();
  ASSERT_TRUE(text.SelectTaggedRange(1));
  text.GetSelection(&start, &end);
  EXPECT_EQ(start, 20);
  EXPECT_EQ(end, 23);  // not the paragraph mark
  text.ClearSelection();
  EXPECT_FALSE(text.SelectTaggedRange(1));
  EXPECT_FALSE(text.GetSelection(nullptr, nullptr));
  // From a caret inside a range, the range of that run.
  text.SetCaret(17);
  ASSERT_TRUE(text.SelectTaggedRange(2));
  text.GetSelection(&start, &end);
  EXPECT_EQ(start, 16);
  EXPECT_EQ(end, 19);
  text.SetCaret(0);
  EXPECT_FALSE(text.SelectTaggedRange(7));
  EXPECT_TRUE(text.GetCaret(nullptr));
}

}  // namespace
