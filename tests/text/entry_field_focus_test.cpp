// Moving between entry fields and writing their variables: Tab and Enter
// move the focus on in child order, Enter without moving on gives it up,
// the variable is written when the field is left, a second field bound to
// the same variable follows it, and a field shown with its focus flag takes
// the focus.
#include <stdexcept>

#include "tests/text/entry_field_fixture.h"

namespace entry_field_test {
namespace {

// Letters, digits, others, and no writing after every change.
constexpr uint32_t kOnLeave = 0x0F;

ORVRect Row(int32_t i) { return ORVRect(20, 20 + 40 * i, 300, 50 + 40 * i); }

TEST_F(EntryFieldTest, TabMovesTheFocusInChildOrderAndWrapsToTheFirst) {
  Field* a = AddField(3, Row(0), kOnLeave | EF::kTabMovesOn, "a");
  AddField(4, Row(1), 0x8E);  // not an entry field: passed over
  Field* b = AddField(5, Row(2), kOnLeave | EF::kTabMovesOn, "b");
  Field* c = AddField(6, Row(3), kOnLeave | EF::kTabMovesOn, "c");
  Enter();
  Click(Row(0).left + 1, Row(0).top + 2);
  ASSERT_EQ(Focus(), a);
  std::vector<ORVGraphicalLink*> seen;
  for (int i = 0; i < 4; ++i) {
    Typed(VK_TAB, 9);
    seen.push_back(Focus());
  }
  EXPECT_EQ(seen, (std::vector<ORVGraphicalLink*>{b, c, a, b}));
  // Only the focused field is marked so, with the caret at its start.
  EXPECT_FALSE(a->IsFocused());
  EXPECT_FALSE(c->IsFocused());
  EXPECT_TRUE(b->IsFocused());
  EXPECT_EQ(b->Caret(), 0);
  EXPECT_EQ(PlatformCaret().y, Row(2).top + OffsetY());
  // No tab went into the text.
  EXPECT_EQ(a->GetLength() + b->GetLength() + c->GetLength(), 0);
}

TEST_F(EntryFieldTest, TheVariableIsWrittenWhenTheFieldIsLeft) {
  struct Case {
    const char* name;
    uint32_t flags;
    WPARAM key, character;
    bool focusMoves;
  };
  const Case cases[] = {
      {"tab moving on", kOnLeave | EF::kTabMovesOn, VK_TAB, 9, true},
      {"enter moving on", kOnLeave | EF::kEnterMovesOn, VK_RETURN, 13, true},
      {"enter giving up the focus", kOnLeave, VK_RETURN, 13, false},
  };
  std::vector<std::pair<Field*, Field*>> fields;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "name" + std::to_string(i);
    Field* f = AddField(int32_t(3 + 2 * i), Row(int32_t(2 * i)), cases[i].flags, name.c_str());
    Field* other = AddField(int32_t(4 + 2 * i), Row(int32_t(2 * i + 1)), cases[i].flags | EF::kMultiLine);
    fields.emplace_back(f, other);
  }
  Enter();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string name = "name" + std::to_string(i);
    auto [f, other] = fields[i];
    const ORVRect row = Row(int32_t(2 * i));
    Click(row.left + 1, row.top + 2);
    ASSERT_EQ(Focus(), f);
    Type("Ann");
    EXPECT_EQ(Value(name.c_str()), "") << "written only when left";
    Typed(c.key, c.character);
    EXPECT_EQ(Value(name.c_str()), "Ann");
    EXPECT_FALSE(f->IsFocused());
    EXPECT_EQ(Focus(), c.focusMoves ? other : nullptr);
    // The Enter's character stays with the field it was typed in.
    EXPECT_EQ(other->GetLength(), 0);
    if (!c.focusMoves) {
      EXPECT_EQ(PlatformCaret().owner, nullptr);
    }
  }
}

TEST_F(EntryFieldTest, DetachWritesTheVariable) {
  Field* f = AddField(3, Row(0), kOnLeave, "name");
  Enter();
  Click(Row(0).left + 1, Row(0).top + 2);
  Type("Bo");
  EXPECT_EQ(Value("name"), "");
  page->Leave(view.get());
  entered = false;
  EXPECT_EQ(Value("name"), "Bo");
  EXPECT_EQ(Focus(), nullptr);
  EXPECT_EQ(PlatformCaret().owner, nullptr);
  (void)f;
}

TEST_F(EntryFieldTest, ASecondFieldOnTheSameVariableFollowsAndTheWriterKeepsItsCaret) {
  Variable("city")->SetText("Rome");
  Field* writer = AddField(3, Row(0), 0x8F, "city");
  Field* follower = AddField(4, Row(1), 0x8F, "CITY");  // names match without regard to case
  Enter();
  EXPECT_EQ(follower->Text(), "Rome");
  Click(Row(0).left + 1, Row(0).top + 2);
  Key(VK_END);
  Type("o");
  EXPECT_EQ(Value("city"), "Romeo");
  EXPECT_EQ(follower->Text(), "Romeo");
  // The writer was not reloaded under its own caret.
  EXPECT_EQ(writer->Caret(), 9);
  Type("!");
  EXPECT_EQ(writer->Text(), "Romeo!");
  // A set-variable action elsewhere reloads both.
  Variable("city")->SetText("Oslo");
  EXPECT_EQ(writer->Text(), "Oslo");
  EXPECT_EQ(follower->Text(), "Oslo");
  EXPECT_LE(writer->Caret(), 8) << "the caret is kept inside the shorter text";
}

TEST_F(EntryFieldTest, AFieldShownWithItsFocusFlagTakesTheFocusAndHidingGivesItUp) {
  Field* f = AddField(3, Row(0), 0x8F | EF::kFocusWhenShown, "v");
  Enter();
  EXPECT_EQ(Focus(), f);
  EXPECT_TRUE(f->IsFocused());
  EXPECT_EQ(PlatformCaret().owner, view->GetWindow());
  Type("hi");
  EXPECT_EQ(Value("v"), "hi");
  f->Hide(0);
  EXPECT_EQ(Focus(), nullptr);
  EXPECT_FALSE(f->IsFocused());
  EXPECT_EQ(PlatformCaret().owner, nullptr);
  Type("x");
  EXPECT_EQ(Value("v"), "hi");
}

TEST_F(EntryFieldTest, APressInAnotherFieldMovesTheFocusAndItsCaret) {
  Field* a = AddField(3, Row(0), 0x8F, "a");
  Field* b = AddField(4, Row(1), 0x8F, "b");
  Enter();
  Click(Row(0).left + 1, Row(0).top + 2);
  Type("1");
  Click(Row(1).left + 1, Row(1).top + 2);
  Type("2");
  EXPECT_EQ(Value("a"), "1");
  EXPECT_EQ(Value("b"), "2");
  EXPECT_FALSE(a->IsFocused());
  EXPECT_TRUE(b->IsFocused());
  EXPECT_EQ(PlatformCaret().y, Row(1).top + OffsetY());
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
}

// An object whose first change notice fails: the exception comes through
// the field's write.
class FailingListener : public graphical_test::TestKind {
 public:
  explicit FailingListener(int32_t number) : TestKind(number) {}
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override {
    if (action && action->actionCode == orv::action::kVariableChanged && !failed) {
      failed = true;
      throw std::runtime_error("listener failed");
    }
    return TestKind::ReceiveAction(action, context);
  }
  bool failed = false;
};

TEST_F(EntryFieldTest, AFailingChangeNoticeLeavesTheFieldAnEntryField) {
  Field* f = AddField(3, Row(0), 0x8F, "v");
  auto* listener = new FailingListener(8);
  listener->properties.rect = Row(3);
  page->InsertAfter(listener, Last());
  listener->SetRect(Row(3));
  Enter();
  Click(Row(0).left + 1, Row(0).top + 2);
  EXPECT_THROW(Type("a"), std::runtime_error);
  EXPECT_TRUE(f->GetTextProperties()->IsEntryField());
  EXPECT_EQ(f->Text(), "a");
  // It still writes, and is not reloaded by its own write.
  Type("b");
  EXPECT_EQ(Value("v"), "ab");
}

}  // namespace
}  // namespace entry_field_test
