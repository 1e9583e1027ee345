// Editing rich text: inserting at the caret, replacing and deleting the
// selection across runs and paragraphs, restyling paragraphs, the style
// under the caret, and the re-layout each edit leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/text/mono_text_fixture.h"

namespace {

using text_test::TextStyle;
using TextRun = KZRichText::Run;

class EditText : public text_test::MonoTextTest {
 protected:
  void SetUp() override {
    MonoTextTest::SetUp();
    text.SetBoxSize(400, 400);
  }
  TextStyle* Aligned(int32_t a) {
    return text.Style([&](TextStyle& s) { s.SetAlignment(a); });
  }
  static int32_t AlignmentOf(const TextRun* r) {
    int32_t a = -1;
    r->style->GetAlignment(&a);
    return a;
  }
  // Lines with their tops, and each run's place and model characters.
  std::vector<std::string> Picture() {
    std::vector<std::string> out;
    for (const KZRichText::Line* l = text.GetLines(); l; l = l->next) {
      std::string s = std::to_string(l->top) + ":";
      for (TextRun* r = l->runs; r; r = r->next)
        s += "[" + std::string(r->Text(), size_t(r->Length())) + "@" + std::to_string(r->x) + "," +
             std::to_string(r->y) + " " + std::to_string(r->modelStart) + "+" + std::to_string(r->modelLength) + "]";
      out.push_back(s);
    }
    return out;
  }
  // The model is in normal form: marks end runs, the text ends in one lone
  // mark, no two neighbours could merge, and each paragraph shares its
  // paragraph attributes.
  void ExpectNormalForm() {
    const TextRun* r = text.GetRuns();
    ASSERT_NE(r, nullptr);
    for (; r->next; r = r->next) {
      const char* mark = static_cast<const char*>(std::memchr(r->Text(), '\n', size_t(r->Length())));
      EXPECT_TRUE(!mark || mark == r->Text() + r->Length() - 1) << r->Text();
      const TextRun* n = r->next;
      bool finalMark = !n->next;
      EXPECT_FALSE(n->style == r->style && !r->EndsParagraph() && !n->StartsWithTab() && !finalMark) << r->Text();
      if (!r->EndsParagraph()) EXPECT_TRUE(r->style->IsParagraphEqual(*n->style)) << r->Text();
    }
    EXPECT_EQ(std::string(r->Text()), "\n");
  }
  // The incremental layout after an edit is the one a full layout gives.
  void ExpectSameAsFullLayout() {
    ExpectNormalForm();
    ASSERT_TRUE(text.IsLayoutValid());
    std::vector<std::string> incremental = Picture();
    text.InvalidateLayout();
    EXPECT_EQ(incremental, Picture());
  }
  int32_t Caret() {
    int32_t p = -1;
    EXPECT_TRUE(text.GetCaret(&p));
    return p;
  }
};

TEST_F(EditText, InsertingAtTheCaret) {
  struct Case {
    const char* name;
    std::string before;
    int32_t caret;
    std::string inserted;
    std::string runs;
    int32_t caretAfter;
  };
  const std::vector<Case> cases = {
      {"at 0", "abc", 0, "x", "xabc|\n", 1},
      {"after a trailing edge", "abc", 1, "x", "axbc|\n", 3},
      {"before a leading edge", "abc", 2, "xy", "axybc|\n", 5},
      {"at the end", "abc", 6, "xy", "abcxy|\n", 9},
      {"into an empty text", "", 0, "hi", "hi|\n", 3},
      {"a paragraph mark splits the paragraph", "abc", 3, "x\ny", "abx\n|yc|\n", 9},
      {"a final paragraph mark: the caret after it", "abc", 5, "\n", "abc\n|\n", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.SetText(c.before);
    text.GetLines();
    ASSERT_TRUE(text.SetCaret(c.caret));
    ASSERT_TRUE(text.InsertText(c.inserted.c_str()));
    EXPECT_EQ(text.ModelRuns(), c.runs);
    EXPECT_EQ(Caret(), c.caretAfter);
    EXPECT_FALSE(text.GetSelection(nullptr, nullptr));
    ExpectSameAsFullLayout();
  }
}

TEST_F(EditText, InsertedTextTakesTheStyleOfTheTextItJoins) {
  TextStyle* blue = Coloured(0xFF0000);
  text.SetRuns({{"ab", nullptr}, {"cd\n", blue}});
  text.SetCaret(3);  // b's trailing edge
  text.InsertChar('x');
  EXPECT_EQ(text.ModelRuns(), "abx|cd|\n");
  text.SetCaret(9);  // d's trailing edge
  text.InsertChar('y');
  EXPECT_EQ(text.ModelRuns(), "abx|cdy|\n");
  EXPECT_EQ(text.GetRuns()->next->style, blue);
}

TEST_F(EditText, NothingChangesForAnEmptyTextOrANul) {
  text.SetText("abc");
  text.SetCaret(2);
  EXPECT_TRUE(text.ReplaceSelection("", 0));
  EXPECT_EQ(text.ModelRuns(), "abc|\n");
  EXPECT_EQ(Caret(), 2);
  // A NUL would end the run's text: refused, whole.
  EXPECT_FALSE(text.ReplaceSelection("x\0y", 3));
  EXPECT_FALSE(text.InsertChar('\0'));
  EXPECT_EQ(text.ModelRuns(), "abc|\n");
  EXPECT_EQ(Caret(), 2);
  // Neither caret nor selection: nowhere to edit.
  text.HideCaret();
  EXPECT_FALSE(text.InsertText("x"));
  EXPECT_EQ(text.ModelRuns(), "abc|\n");
}

TEST_F(EditText, ReplacingTheSelection) {
  TextStyle* blue = Coloured(0xFF0000);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, TextStyle*>> runs;
    int32_t anchor, to;
    std::string replacement;
    std::string after;
    int32_t start, end;  // the new selection; a caret in start when end is -1
  };
  const std::vector<Case> cases = {
      {"inside one run", {{"abcdef\n", nullptr}}, 2, 5, "X", "aXdef|\n", 2, 3},
      {"deleted: a caret at the start", {{"abcdef\n", nullptr}}, 2, 5, "", "adef|\n", 2, -1},
      {"at position 0", {{"abcdef\n", nullptr}}, 0, 1, "QR", "QRbcdef|\n", 0, 3},
      {"the last character", {{"abcdef\n", nullptr}}, 10, 11, "", "abcde|\n", 10, -1},
      {"everything", {{"abcdef\n", nullptr}}, 0, 12, "", "\n", 0, -1},
      {"across runs: the start run's style", {{"ab", nullptr}, {"cd", blue}, {"ef\n", nullptr}}, 2, 7, "Z",
       "aZef|\n", 2, 3},
      {"a whole run: its neighbours merge", {{"ab", nullptr}, {"cd", blue}, {"ef\n", nullptr}}, 4, 7, "", "abef|\n", 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.SetRuns(c.runs);
    text.GetLines();
    text.SetAnchorAndCaret(c.anchor);
    ASSERT_TRUE(text.ExtendSelection(c.to));
    ASSERT_TRUE(text.ReplaceSelection(c.replacement.c_str(), -1));
    EXPECT_EQ(text.ModelRuns(), c.after);
    int32_t start = -1, end = -1;
    if (c.end < 0) {
      EXPECT_FALSE(text.GetSelection(nullptr, nullptr));
      EXPECT_EQ(Caret(), c.start);
    } else {
      EXPECT_TRUE(text.GetSelection(&start, &end));
      EXPECT_FALSE(text.GetCaret(nullptr));
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(end, c.end);
    }
    ExpectSameAsFullLayout();
  }
}

TEST_F(EditText, DeletingAParagraphEndJoinsWithTheFirstParagraphsAttributes) {
  TextStyle* centred = Aligned(TextStyle::kCentre);
  TextStyle* right = Aligned(TextStyle::kRight);
  TextStyle* blueRight = text.Style([](TextStyle& s) {
    s.SetAlignment(TextStyle::kRight);
    s.SetColour(0xFF0000);
  });
  // "ab\n" centred, "cd" right-aligned in two runs.
  text.SetRuns({{"ab\n", centred}, {"c", right}, {"d\n", blueRight}});
  ASSERT_EQ(text.GetLineCount(), 2);
  text.SetAnchorAndCaret(2);
  text.ExtendSelection(7);  // b, the mark, c
  ASSERT_TRUE(text.ReplaceSelection("", 0));
  EXPECT_EQ(text.ModelRuns(), "a|d|\n");
  EXPECT_EQ(text.GetLineCount(), 1);
  for (const TextRun* r = text.GetRuns(); r; r = r->next) EXPECT_EQ(AlignmentOf(r), TextStyle::kCentre);
  // The joined runs keep their own colours.
  COLORREF colour = 0;
  text.GetRuns()->next->style->GetColour(&colour);
  EXPECT_EQ(colour, COLORREF(0xFF0000));
  EXPECT_EQ(Caret(), 2);
  // Laid out centred as a whole.
  const TextRun* first = text.LineAt(0)->runs;
  EXPECT_EQ(first->x, (400 - 2 * advance) / 2);
}

TEST_F(EditText, DeletingTheNextCharacter) {
  struct Case {
    int32_t caret;
    bool deletes;
    std::string after;
    int32_t caretAfter;
  };
  // a0 b1 \n2 c3 d4; the end is 10.
  const Case cases[] = {
      {0, true, "b\n|cd|\n", 0},   // from a leading edge: that character
      {1, true, "a\n|cd|\n", 2},   // from a trailing edge: the next one
      {3, true, "abcd|\n", 4},     // the paragraph mark: the paragraphs join
      {4, true, "abcd|\n", 4},
      {9, false, "ab\n|cd|\n", 9},  // the end: nothing, the caret stays
      {10, false, "ab\n|cd|\n", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    text.SetText("ab\ncd");
    text.GetLines();
    text.SetCaret(c.caret);
    EXPECT_EQ(text.DeleteNextChar(), c.deletes);
    EXPECT_EQ(text.ModelRuns(), c.after);
    EXPECT_EQ(Caret(), c.caretAfter);
    text.InvalidateLayout();
    EXPECT_EQ(text.GetLength(), int32_t(c.after.size()) - int32_t(std::count(c.after.begin(), c.after.end(), '|')) - 1);
  }
}

TEST_F(EditText, EditSequencesKeepTheLayoutAFullLayoutWouldGive) {
  // Three wrapped paragraphs, edited at their starts, middles and ends.
  text.SetBoxSize(12 * advance, 400);
  text.SetRuns({{"the quick brown fox jumps\n", nullptr},
                {"over the ", Coloured(0xFF)},
                {"lazy dog and runs\n", nullptr},
                {"far away now\n", nullptr}});
  ASSERT_GT(text.GetLineCount(), 4);
  struct Edit {
    int32_t anchor, to;  // equal: a caret
    const char* text;
  };
  const Edit edits[] = {
      {0, 0, "A "},             // the text's start
      {11, 11, "very "},        // a wrap point moves
      {56, 56, "\n"},           // a paragraph splits
      {20, 31, ""},             // deleted inside a paragraph
      {44, 70, "X"},            // across a paragraph end (a full layout)
      {2 * 40, 2 * 40, "end"},  // near the end
      {0, 9, "\n\n"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.text);
    int32_t end = 2 * text.GetLength();
    text.SetAnchorAndCaret(std::min(e.anchor, end));
    if (e.to != e.anchor) text.ExtendSelection(std::min(e.to, end));
    ASSERT_TRUE(text.InsertText(e.text));
    text.GetLines();
    ExpectSameAsFullLayout();
  }
}

TEST_F(EditText, RestylingParagraphs) {
  TextStyle* blue = Coloured(0xFF0000);
  text.SetRuns({{"one\n", nullptr}, {"tw", nullptr}, {"o\n", blue}, {"three\n", nullptr}});
  text.GetLines();
  TextStyle right;
  right.SetAlignment(TextStyle::kRight);
  text.SetCaret(9);  // in "two"
  text.ApplyParagraphStyle(right);
  std::vector<int32_t> alignments;
  for (const TextRun* r = text.GetRuns(); r; r = r->next) alignments.push_back(AlignmentOf(r));
  EXPECT_EQ(text.ModelRuns(), "one\n|tw|o\n|three|\n");
  EXPECT_EQ(alignments, (std::vector<int32_t>{0, 1, 1, 0, 0}));
  COLORREF colour = 0;
  text.GetRuns()->next->next->style->GetColour(&colour);
  EXPECT_EQ(colour, COLORREF(0xFF0000));
  ExpectSameAsFullLayout();
  EXPECT_EQ(text.LineAt(1)->runs->x, 400 - 3 * advance);

  // A selection from the first paragraph into the last restyles all three.
  TextStyle centred;
  centred.SetAlignment(TextStyle::kCentre);
  text.SetAnchorAndCaret(2);
  text.ExtendSelection(17);
  text.ApplyParagraphStyle(centred);
  for (const TextRun* r = text.GetRuns(); r; r = r->next) EXPECT_EQ(AlignmentOf(r), TextStyle::kCentre);
  // Nothing happens without a caret or a selection.
  text.ClearSelection();
  text.ApplyParagraphStyle(right);
  for (const TextRun* r = text.GetRuns(); r; r = r->next) EXPECT_EQ(AlignmentOf(r), TextStyle::kCentre);
}

TEST_F(EditText, TheStyleCommonToTheSelection) {
  TextStyle* boldBlue = text.Style([](TextStyle& s) {
    s.SetBold(true);
    s.SetColour(0xFF0000);
  });
  TextStyle* boldRed = text.Style([](TextStyle& s) {
    s.SetBold(true);
    s.SetColour(0x0000FF);
  });
  text.SetRuns({{"ab", boldBlue}, {"cd", boldRed}, {"ef\n", nullptr}});
  TextStyle common;
  text.SetAnchorAndCaret(0);
  text.ExtendSelection(7);
  ASSERT_TRUE(text.GetSelectionStyle(&common));
  bool bold = false;
  EXPECT_TRUE(common.GetBold(&bold));
  EXPECT_TRUE(bold);
  EXPECT_FALSE(common.GetColour(nullptr));
  EXPECT_EQ(common.GetParent(), nullptr);
  KZString face;
  EXPECT_TRUE(common.GetFace(&face));
  EXPECT_EQ(face, "Courier New");
  // Under a caret: its run's style, whole.
  text.SetCaret(5);
  TextStyle under;
  ASSERT_TRUE(text.GetSelectionStyle(&under));
  COLORREF colour = 0;
  EXPECT_TRUE(under.GetColour(&colour));
  EXPECT_EQ(colour, COLORREF(0x0000FF));
  text.HideCaret();
  EXPECT_FALSE(text.GetSelectionStyle(&under));
}

}  // namespace
