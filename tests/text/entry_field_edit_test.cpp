// Editing an entry field through the view's input handlers: typed text
// reaches the bound variable, characters are filtered, limited and cased,
// Backspace and Delete, the arrow keys with Shift, the caret and the
// selection as they are drawn, and variable fields stepped over.
#include <algorithm>

#include "tests/text/entry_field_fixture.h"

namespace entry_field_test {
namespace {

constexpr uint32_t kEveryChange = 0x8F;  // the default flags and the field's own
const ORVRect kBox(20, 40, 420, 100);
// Fields one above the other.
ORVRect Row(size_t i) { return ORVRect(20, int32_t(10 + 36 * i), 420, int32_t(40 + 36 * i)); }

TEST_F(EntryFieldTest, TypingIntoAFieldWritesItsVariableAfterEveryCharacter) {
  Variable("name")->SetText("Jo");
  Field* f = AddField(3, kBox, kEveryChange, "name");
  Enter();
  EXPECT_EQ(f->Text(), "Jo");  // loaded at attach
  EXPECT_EQ(Focus(), nullptr);
  Type("x");  // no field has the focus yet
  EXPECT_EQ(Value("name"), "Jo");
  Click(kBox.left + 1, kBox.top + 2);
  EXPECT_EQ(Focus(), f);
  EXPECT_EQ(f->Caret(), 0);
  Key(VK_END);
  std::vector<std::string> seen;
  for (char c : std::string("hn 2")) {
    Type(std::string(1, c));
    seen.push_back(Value("name"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Joh", "John", "John ", "John 2"}));
  EXPECT_EQ(f->Text(), "John 2");
}

TEST_F(EntryFieldTest, CharactersAreFilteredByClassLimitedAndCased) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t maximumLength;
    std::string typed;
    std::string kept;
  };
  const Case cases[] = {
      {"everything", 0x8F, 0, "aZ9 .-", "aZ9 .-"},
      {"letters only", 0x83, 0, "a1 b.C", "abC"},
      {"digits only", 0x85, 0, "a1 b2.", "12"},
      {"others only", 0x89, 0, "a1 b.", " ."},
      {"maximum length 5 takes four", 0x8F, 5, "abcdef", "abcd"},
      {"upper case", 0x18F, 0, "aBc1", "ABC1"},
      {"lower case", 0x28F, 0, "aBc1", "abc1"},
      {"both: lower wins", 0x38F, 0, "aBc", "abc"},
      {"a tab is an other character", 0x8F, 0, "a\tb", "a\tb"},
      {"a tab without the others flag", 0x87, 0, "a\tb", "ab"},
      // Ctrl with letters, Esc and DEL are no text, whatever the flags.
      {"control characters dropped", 0x8F, 0, "a\x01\x1b\x7f\x1a" "b", "ab"},
  };
  std::vector<Field*> fields;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string variable = "v" + std::to_string(i);
    fields.push_back(AddField(int32_t(10 + i), Row(i), cases[i].flags, variable.c_str()));
    fields.back()->GetTextProperties()->maximumLength = cases[i].maximumLength;
  }
  Enter();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Click(Row(i).left + 1, Row(i).top + 2);
    ASSERT_EQ(Focus(), fields[i]);
    Type(c.typed);
    EXPECT_EQ(fields[i]->Text(), c.kept);
    EXPECT_EQ(Value(("v" + std::to_string(i)).c_str()), c.kept);
  }
}

TEST_F(EntryFieldTest, ANulCharacterNeverReachesTheText) {
  Field* f = AddField(3, kBox, kEveryChange, "v");
  Enter();
  Click(kBox.left + 1, kBox.top + 2);
  Type("ab");
  view->OnChar(0, 0);
  Type("c");
  EXPECT_EQ(f->Text(), "abc");
  EXPECT_EQ(f->GetLength(), 3);
}

TEST_F(EntryFieldTest, BackspaceAndDeleteTable) {
  struct Case {
    const char* name;
    WPARAM key;
    int32_t caret;            // -1: the selection below
    int32_t from, to;         // a selection from the anchor to a position
    std::string left;
  };
  const Case cases[] = {
      {"backspace on the trailing edge of the third deletes the third", VK_BACK, 5, 0, 0, "abde"},
      {"backspace on the leading edge of the third deletes the second", VK_BACK, 4, 0, 0, "acde"},
      {"backspace on the first's trailing edge deletes the first", VK_BACK, 1, 0, 0, "bcde"},
      {"backspace at the very start does nothing", VK_BACK, 0, 0, 0, "abcde"},
      {"delete takes the character after the caret", VK_DELETE, 4, 0, 0, "abde"},
      {"delete at the end does nothing", VK_DELETE, 10, 0, 0, "abcde"},
      {"backspace over a selection deletes it", VK_BACK, -1, 2, 5, "ade"},
      {"delete over a selection deletes it", VK_DELETE, -1, 2, 5, "ade"},
  };
  Field* f = AddField(3, kBox, kEveryChange, "v");
  Enter();
  Click(kBox.left + 1, kBox.top + 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f->SelectAll();
    Type("abcde");
    if (c.caret >= 0) {
      f->SetCaret(c.caret);
    } else {
      f->SetAnchorAndCaret(c.from);
      f->ExtendSelection(c.to);
    }
    Key(c.key);
    EXPECT_EQ(Value("v"), c.left);
    EXPECT_EQ(f->Text(), c.left);
    EXPECT_GE(f->Caret(), 0) << "the caret stays placed";
  }
}

TEST_F(EntryFieldTest, ShiftArrowsSelectAndPlainArrowsCollapse) {
  Field* f = AddField(3, kBox, kEveryChange);
  Enter();
  f->SetRuns({{"abcdef", nullptr}});
  Click(kBox.left + 1, kBox.top + 2);
  Key(VK_RIGHT);
  Key(VK_RIGHT);  // the trailing edge of b
  ASSERT_EQ(f->Caret(), 3);
  int32_t start = 0, end = 0;
  WithShift(VK_RIGHT);
  ASSERT_TRUE(f->GetSelection(&start, &end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(4, 5));  // one character, c
  WithShift(VK_RIGHT);
  ASSERT_TRUE(f->GetSelection(&start, &end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(4, 7));
  // Left collapses onto the start and goes no further.
  Key(VK_LEFT);
  EXPECT_FALSE(f->GetSelection(nullptr, nullptr));
  EXPECT_EQ(f->Caret(), 4);
  // Right collapses onto the end.
  WithShift(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(f->Caret(), 5);
  // Shift+Home from there selects back to the start; Ctrl+End goes to the end.
  WithShift(VK_HOME);
  ASSERT_TRUE(f->GetSelection(&start, &end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 5));
  WithCtrl(VK_END);
  EXPECT_EQ(f->Caret(), 12);
  WithCtrl(VK_HOME);
  EXPECT_EQ(f->Caret(), 0);
}

TEST_F(EntryFieldTest, ArrowsStepOverAVariableFieldWhole) {
  Variable("who")->SetText("Alexandra");
  Field* f = AddField(3, kBox, kEveryChange);
  Enter();
  f->SetRuns({{"ab", nullptr}, {"[who]", f->Tagged(-1)}, {"cd", nullptr}});
  Click(kBox.left + 1, kBox.top + 2);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(f->Caret(), 3);  // after b
  Key(VK_RIGHT);
  EXPECT_EQ(f->Caret(), 14);  // before c: the field in one step
  Key(VK_LEFT);
  EXPECT_EQ(f->Caret(), 3);  // and back over it
  WithShift(VK_RIGHT);
  int32_t start = 0, end = 0;
  ASSERT_TRUE(f->GetSelection(&start, &end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(4, 13));
}

TEST_F(EntryFieldTest, ThePlatformCaretFollowsTheCaretInWindowCoordinates) {
  Field* f = AddField(3, kBox, kEveryChange, "v");
  const int32_t advance = Advance(f);
  ASSERT_GT(advance, 0);
  Enter();
  EXPECT_EQ(PlatformCaret().owner, nullptr);
  Click(kBox.left + 1, kBox.top + 2);
  ASSERT_EQ(PlatformCaret().owner, view->GetWindow());
  EXPECT_EQ(PlatformCaret().width, 2);
  EXPECT_EQ(PlatformCaret().hidden, 0);
  EXPECT_EQ(PlatformCaret().x, kBox.left + OffsetX());
  EXPECT_EQ(PlatformCaret().y, kBox.top + OffsetY());
  EXPECT_EQ(PlatformCaret().height, f->GetLineHeight(0));
  Type("abc");
  EXPECT_EQ(PlatformCaret().x, kBox.left + OffsetX() + 3 * advance);
  Key(VK_LEFT);
  EXPECT_EQ(PlatformCaret().x, kBox.left + OffsetX() + 2 * advance);
  Key(VK_HOME);
  EXPECT_EQ(PlatformCaret().x, kBox.left + OffsetX());
  // A press elsewhere in the text puts it there.
  Click(kBox.left + 2 * advance + 1, kBox.top + 2);
  EXPECT_EQ(PlatformCaret().x, kBox.left + OffsetX() + 2 * advance);
  // A selection shows no caret.
  WithShift(VK_RIGHT);
  EXPECT_EQ(PlatformCaret().owner, nullptr);
}

TEST_F(EntryFieldTest, DraggingSelectsAndTheSelectionDrawsInverted) {
  Field* f = AddField(3, kBox, kEveryChange, "v");
  const int32_t advance = Advance(f);
  Variable("v")->SetText("selected text");
  Enter();
  const int32_t height = f->GetLineHeight(0);
  DrawOnto(f);
  std::vector<uint32_t> before;
  for (int32_t y = kBox.top; y < kBox.top + height; ++y)
    for (int32_t x = kBox.left; x < kBox.left + 10 * advance; ++x) before.push_back(Pixel(x, y));
  // From the leading edge of e to after the first t: "elect".
  Press(kBox.left + advance + 1, kBox.top + 3);
  Drag(kBox.left + 6 * advance + 1, kBox.top + 4);
  EXPECT_TRUE(f->IsSelecting());
  Release(kBox.left + 6 * advance + 1, kBox.top + 4);
  EXPECT_FALSE(f->IsSelecting());
  int32_t start = 0, end = 0;
  ASSERT_TRUE(f->GetSelection(&start, &end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(2, 11));
  DrawOnto(f);
  size_t i = 0, inverted = 0;
  for (int32_t y = kBox.top; y < kBox.top + height; ++y)
    for (int32_t x = kBox.left; x < kBox.left + 10 * advance; ++x, ++i) {
      const bool inside = x >= kBox.left + advance && x < kBox.left + 6 * advance;
      ASSERT_EQ(Pixel(x, y), inside ? before[i] ^ 0xFFFFFF : before[i]) << x << "," << y;
      inverted += inside;
    }
  EXPECT_GT(inverted, 0u);
  ASSERT_NE(std::count(before.begin(), before.end(), 0u), 0) << "the text is drawn";
  // Typing replaces the selection.
  Type("x");
  EXPECT_EQ(Value("v"), "sxed text");
}

TEST_F(EntryFieldTest, ASingleLineFieldScrollsSoTheCaretStaysTwoPixelsInside) {
  const ORVRect narrow(20, 40, 120, 70);
  Field* f = AddField(3, narrow, kEveryChange, "v");
  const int32_t advance = Advance(f);
  Enter();
  Click(narrow.left + 1, narrow.top + 2);
  Type(std::string(30, 'w'));
  EXPECT_EQ(f->GetLineCount(), 1);  // never wraps
  ASSERT_GT(f->OriginX(), 0);
  ORVRect r;
  ASSERT_TRUE(f->GetCharacterRect(&r, f->Caret()));
  EXPECT_EQ(r.left, narrow.Width() - 2);
  EXPECT_EQ(PlatformCaret().x, narrow.right - 2 + OffsetX());
  // Home brings the start back, never past it.
  Key(VK_HOME);
  EXPECT_EQ(f->OriginX(), 0);
  EXPECT_EQ(PlatformCaret().x, narrow.left + OffsetX());
  Key(VK_RIGHT);
  EXPECT_EQ(f->OriginX(), 0);
  EXPECT_EQ(PlatformCaret().x, narrow.left + OffsetX() + advance);
}

TEST_F(EntryFieldTest, AMultiLineFieldTakesEnterAndScrollsDownToTheCaret) {
  Field* f = AddField(3, kBox, kEveryChange | EF::kMultiLine, "v");
  Enter();
  const int32_t line = f->GetLineHeight(0);
  ASSERT_GT(line, 0);
  f->GetTextProperties()->rect = ORVRect(kBox.left, kBox.top, kBox.right, kBox.top + 2 * line);
  f->SetRect(f->GetTextProperties()->rect);
  Click(kBox.left + 1, kBox.top + 2);
  for (const char* piece : {"one", "two", "three"}) {
    Type(piece);
    Typed(VK_RETURN, 13);
  }
  Type("four");
  EXPECT_EQ(Value("v"), "one\ntwo\nthree\nfour");
  EXPECT_EQ(Focus(), f);
  // Line 3 is shown at the bottom of the two-line box.
  EXPECT_EQ(f->OriginY(), f->GetLineTop(2));
  EXPECT_EQ(PlatformCaret().y, kBox.top + OffsetY() + line);
  // Up twice: line 1 at the top.
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(f->OriginY(), f->GetLineTop(1));
}

// The beep is one trace call: a key that beeps makes one more than the
// same key where the step can move.
TEST_F(EntryFieldTest, OnlyAStepThatCannotMoveAfterACollapseBeeps) {
  struct Case {
    const char* name;
    bool selection, shift;
    int32_t from, to;  // the selection, or the caret at from
    WPARAM key;
    bool beeps;
  };
  // Two lines: "abc" and "def".
  const Case cases[] = {
      {"down from a selection on the last line", true, false, 8, 11, VK_DOWN, true},
      {"up from a selection on the first line", true, false, 0, 3, VK_UP, true},
      {"down from a caret on the last line", false, false, 8, 8, VK_DOWN, false},
      {"shift and down on the last line", true, true, 8, 11, VK_DOWN, false},
      {"right from a selection only collapses", true, false, 8, 13, VK_RIGHT, false},
  };
  Field* f = AddField(3, kBox, kEveryChange | EF::kMultiLine);
  Enter();
  f->SetRuns({{"abc\ndef", nullptr}});
  Click(kBox.left + 1, kBox.top + 2);
  auto traced = [&](const Case& c) {
    if (c.selection) {
      f->SetAnchorAndCaret(c.from);
      f->ExtendSelection(c.to);
    } else {
      f->SetCaret(c.from);
    }
    const uint64_t before = orv::platform::TraceLineCount();
    if (c.shift) WithShift(c.key);
    else Key(c.key);
    return orv::platform::TraceLineCount() - before;
  };
  // The same keys where the step moves: down from the first line, up from the last.
  const uint64_t quietDown = traced({"", true, false, 0, 3, VK_DOWN, false});
  const uint64_t quietUp = traced({"", true, false, 8, 11, VK_UP, false});
  ASSERT_EQ(quietDown, quietUp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(traced(c), quietDown + (c.beeps ? 1 : 0));
  }
}

}  // namespace
}  // namespace entry_field_test
