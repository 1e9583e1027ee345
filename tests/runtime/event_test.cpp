// Conditions, triggers, events, event lists and maps, firing, action lists
// and variables.
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "runtime/action_list.h"
#include "runtime/event.h"
#include "runtime/trigger.h"

using namespace document_test;
using namespace orv::writer;

namespace {

// RegisterClasses() and the log reset run before each test body, so a test that reads events,
// triggers and actions back from a container does not depend on what an earlier test set up.
class EventTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterClasses();
    Log().clear();
  }
};

// One row reads as "value op operand": the value stands for the variable's text and the operand
// for the text stored in the condition. The order matters. For operator 8 the operand is searched
// for inside the value, so "a Yes b" with "Yes" holds.
struct ConditionCase {
  uint32_t op;
  const char* value;
  const char* operand;
  bool expected;
};

// Bit 0x100 of the operator word reverses the answer of the low byte: 0x102 is operator 2 negated,
// and 0x109 turns the true of an unknown operator into false. A number on one side is not enough
// for a numeric comparison. "10" against "abc" would be 10 > 0 as numbers, yet operator 6 answers
// false. The wrap row works because 4294967306 is 4294967296 + 10, which leaves 10 in 32 bits.
TEST_F(EventTest, ConditionOperatorsOnTextAndNumbers) {
  const std::string longValue(600, 'x');
  const ConditionCase cases[] = {
      {6, "10", "9", true},         // numeric: 10 > 9
      {6, "10", "abc", false},      // text: "10" < "abc"
      {4, "10", "abc", true},
      {2, "12abc", "12", true},     // atoi stops at the letters
      {2, "Yes", "yes", true},      // text equality ignores case
      {8, "Yes", "yes", false},     // the substring test does not
      {8, "a Yes b", "Yes", true},
      {0x102, "Yes", "yes", false}, // negated equality
      {0x102, "Yes", "no", true},
      {3, "a", "b", true},
      {5, "a", "a", true},
      {7, "b", "a", true},
      {9, "x", "y", true},          // unknown operators hold
      {0x109, "x", "y", false},
      {1, "x", "x", false},
      {0, "x", "y", true},
      {2, "-5", "3", false},        // '-' is no digit: compared as text
      {4, "-5", "3", true},
      {8, "anything", "", true},    // an empty operand is in every value
      {2, "", "", true},
      {2, "4294967306", "10", true},  // 32-bit wrap, as the original library
  };
  for (const ConditionCase& c : cases) {
    ORVEventCondition condition;
    condition.operatorWord = c.op;
    condition.operand = c.operand;
    // EvaluateValue takes the value straight from the caller, so this test needs no DocApp and no
    // variable. Evaluate, used in the next test, is the one that looks the variable up by name.
    EXPECT_EQ(condition.EvaluateValue(c.value) != 0, c.expected)
        << "op " << c.op << " value '" << c.value << "' operand '" << c.operand << "'";
  }
  // Only 500 bytes of the operand take part; the value takes part whole.
  ORVEventCondition condition;
  // The operand is 600 characters and the value 500. They compare equal because the operand is cut
  // to its first 500 before the comparison.
  condition.operand = longValue.c_str();
  condition.operatorWord = 2;
  EXPECT_TRUE(condition.EvaluateValue(longValue.substr(0, 500).c_str()));
  // Now the sizes are swapped. The 600-character value is not cut, so it differs from the
  // 500-character operand, while the substring operator still finds that operand inside it.
  condition.operand = longValue.substr(0, 500).c_str();
  EXPECT_FALSE(condition.EvaluateValue(longValue.c_str()));
  condition.operatorWord = 8;
  EXPECT_TRUE(condition.EvaluateValue(longValue.c_str()));
}

// Evaluate finds the variable by name without regard to case. A missing one is added with empty
// text, so "" > "2" is false at first. Once the text is "3", the same condition holds.
TEST_F(EventTest, ConditionReadsTheVariableAndCreatesAMissingOneQuietly) {
  DocApp app;
  ORVEventCondition condition;
  condition.variable = "Score";
  condition.operand = "2";
  condition.operatorWord = 6;
  EXPECT_FALSE(condition.Evaluate());
  EXPECT_EQ(app.variableList.GetCount(), 1);
  // The variable was created by a test of its value, not by a change to it, so nothing may be
  // broadcast at this point.
  EXPECT_TRUE(app.broadcasts.empty());
  FindVariable(&app.variableList, "SCORE")->SetText("3");
  EXPECT_TRUE(condition.Evaluate());
}

TEST_F(EventTest, TextRulesOfTheOriginalLibrary) {
  // Atoi skips leading blanks and tabs, takes one sign, then reads digits up to the first other
  // character. Too large a number keeps its low 32 bits: 99999999999 less 23 times 4294967296 is
  // 1215752191, and 2147483648 becomes INT32_MIN.
  struct { const char* text; int32_t value; } atoiCases[] = {
      {"7 apples", 7}, {"", 0}, {" -3", -3}, {"+12", 12}, {"\t42x", 42}, {"abc", 0}, {"2147483648", INT32_MIN},
      {"99999999999", 1215752191},
  };
  for (auto& c : atoiCases) EXPECT_EQ(orv::text::Atoi(c.text), c.value) << c.text;
  EXPECT_EQ(orv::text::ToUpper('a'), uint32_t('A'));
  EXPECT_EQ(orv::text::ToUpper('z'), uint32_t('Z'));
  EXPECT_EQ(orv::text::ToUpper('1'), uint32_t('1'));
  EXPECT_EQ(orv::text::ToUpper(0x1E1), 0x1E1u);  // above a byte: unchanged
  EXPECT_EQ(orv::text::ToUpper(0xE1), 0xE1u);    // no locale
}

TEST_F(EventTest, TriggersMatchOnlyTheirKindAndFields) {
  // Key triggers ignore case within a byte. The wide pair checks that the folding stops there:
  // 0x161 and 0x141 have 'a' and 'A' as their low bytes, but they must stay different keys.
  ORVKeyboardTrigger keyA('a'), keyUpperA('A'), key1('1'), keyWide(0x161), keyWide2(0x141);
  // The two words differ in one bit, 0x40, and that is enough for no match. The mouse word is
  // compared as a whole.
  ORVMouseTrigger click(2), shiftClick(2 | 0x40);
  // Each of these differs from sync in one field: syncStop in the code, syncOther in the last part
  // of the source. A match needs both fields equal.
  ORVSynchronizationTrigger sync(700, ORVObjectCode(1, 5, 3)), syncStop(701, ORVObjectCode(1, 5, 3)),
      syncOther(700, ORVObjectCode(1, 5, 4));
  ORVDropTrigger drop(ORVObjectCode(1, 2, 3)), dropOther(ORVObjectCode(1, 2, 4));
  ORVAutoStartTrigger autoStart;
  // The rows hold references because a copy held as the ORVTrigger base would lose the derived
  // trigger's own fields. Mixed kinds are tried in both directions, since the stored trigger is
  // the one whose Matches runs.
  struct { const ORVTrigger& stored; const ORVTrigger& happened; bool match; } cases[] = {
      {keyA, keyUpperA, true}, {keyUpperA, keyA, true}, {keyA, key1, false}, {keyWide, keyWide2, false},
      {click, click, true}, {click, shiftClick, false},
      {sync, sync, true}, {sync, syncStop, false}, {sync, syncOther, false},
      {drop, drop, true}, {drop, dropOther, false},
      {autoStart, autoStart, true}, {autoStart, click, false}, {click, autoStart, false}, {keyA, click, false},
  };
  for (auto& c : cases) EXPECT_EQ(c.stored.Matches(c.happened) != 0, c.match);
}

// An event folder of n plain actions (codes 1000+i) with the given delays.
Folder& PlainActions(Folder& event, int n) {
  // The numbering starts again at 1000 with each call, so two calls on one event give two actions
  // with code 1000. The delays come from the list passed to AddEvent, not from here.
  for (int i = 0; i < n; ++i) {
    ActionCommon a;
    a.target = {1, 1, 1};
    a.code = uint32_t(1000 + i);
    AddAction(event, kPlainActionType, a, true);
  }
  return event;
}

TEST_F(EventTest, EventReadGivesDelaysToValidActionsInOrder) {
  Container c(kVersion);
  Folder& list = AddEventList(c.Slot(0));
  // Three actions, two delays: the third keeps 0.
  PlainActions(AddEvent(list, {500, 200}), 3);
  // A faulty middle action is dropped and counted; the delays go to the
  // valid ones in order, as the original compiler's files expect.
  Folder& second = AddEvent(list, {10, 20});
  PlainActions(second, 1);
  AddActionFolder(second, kPlainActionType, Encode(ActionCommon{}, true), 5);
  PlainActions(second, 1);
  // A second condition is dropped; an unregistered record is skipped
  // without counting.
  Folder& third = AddEvent(list, {});
  // The condition that comes first wins, which is why the checks below expect the variable "A" and
  // not "B".
  AddCondition(third, {2, "A", "1"}, kVersion);
  AddCondition(third, {3, "B", "2"}, kVersion);
  third.Class(3, 6).Data(Record().U32(1));
  PlainActions(third, 1);

  Opened o(c);
  ASSERT_TRUE(o.opened);
  o.OpenTop();
  ORVEventList events;
  events.Read(o.file);
  // At() answers null outside the list, so the count must be right before the lines below follow
  // its pointers.
  ASSERT_EQ(events.GetCount(), 3);
  ORVActionList* a = events.At(0)->GetActions();
  ASSERT_EQ(a->GetCount(), 3);
  EXPECT_EQ(a->At(0).delay, 500);
  EXPECT_EQ(a->At(1).delay, 200);
  EXPECT_EQ(a->At(2).delay, 0);
  ASSERT_EQ(events.At(1)->GetActions()->GetCount(), 2);
  // The second event's delays are 10 and 20. The first valid action takes 10, the dropped one uses
  // up none, and the last one therefore gets 20.
  EXPECT_EQ(events.At(1)->GetActions()->At(1).delay, 20);
  // The single count belongs to the faulty action in the second event. The surplus condition and
  // the unregistered record add nothing to it.
  EXPECT_EQ(o.file.GetSkipped(), 1);
  ASSERT_NE(events.At(2)->GetCondition(), nullptr);
  EXPECT_STREQ(events.At(2)->GetCondition()->variable.CStrOrEmpty(), "A");
  EXPECT_EQ(events.At(2)->GetActions()->GetCount(), 1);
  EXPECT_EQ(events.At(-1), nullptr);
  EXPECT_EQ(events.At(3), nullptr);
}

// Up to version 0x4000002 the operator takes one byte in these rows, so 0x102 comes back as 0x02
// and the negation bit is lost. Version 0x4000003 stores the wider word and keeps it.
TEST_F(EventTest, ConditionRecordWidthFollowsTheFileVersion) {
  struct { uint32_t version; uint16_t op; uint32_t expected; } cases[] = {
      {0x4000002, 0x102, 0x02}, {0x4000003, 0x102, 0x102}, {0x4000000, 6, 6},
  };
  for (auto& k : cases) {
    // The container and AddCondition must get the same version: one sets what the reader goes by,
    // the other the width that is written.
    Container c(k.version);
    AddCondition(c.Slot(0), {k.op, "V", "x"}, k.version);
    Opened o(c);
    o.OpenTop();
    ORVEventCondition condition;
    condition.Read(o.file);
    EXPECT_EQ(condition.operatorWord, k.expected);
    // The name follows the operator in the record, so a wrong width would shift the text. Reading
    // "V" back shows that the right number of bytes was taken.
    EXPECT_STREQ(condition.variable.CStrOrEmpty(), "V");
  }
  // A record that ends at once: operator 0, empty texts, still valid.
  Container c(kVersion);
  c.Slot(0).Class(3, 23);
  Opened o(c);
  o.OpenTop();
  ORVEventCondition condition;
  // A value other than zero is set first, so that the 0 below proves Read stored it and did not
  // just leave the field alone.
  condition.operatorWord = 5;
  condition.Read(o.file);
  EXPECT_EQ(condition.operatorWord, 0u);
  EXPECT_EQ(condition.variable.Length(), 0);
}

TEST_F(EventTest, EventListEndsQuietlyAndClosesOnlyItsFolder) {
  // No list folder at all: an empty list, and the caller's folder stays open.
  {
    Container c(kVersion);
    // A plain data record stands where the list's folder would be. Read must neither consume it
    // nor close the folder around it.
    c.Slot(0).Data(Record().U32(7));
    Opened o(c);
    o.OpenTop();
    ORVEventList events;
    events.Read(o.file);
    EXPECT_EQ(events.GetCount(), 0);
    uint8_t b[4];
    // The record is still the next thing to read, and its first byte is the low byte of 7.
    o.file.ReadExact(b, 4);
    EXPECT_EQ(b[0], 7);
  }
  // The list's folder cut short after two events keeps both.
  {
    Container c(kVersion);
    Folder& list = AddEventList(c.Slot(0));
    PlainActions(AddEvent(list, {1}), 1);
    PlainActions(AddEvent(list, {2}), 1);
    Folder& broken = AddEvent(list, {3});
    PlainActions(broken, 1);
    broken.LengthDelta(-4);
    Opened o(c);
    o.OpenTop();
    ORVEventList events;
    // Read may throw on the damaged folder, and the test accepts that as well as a normal return.
    // What counts is that events read before the damage stay in the list.
    try {
      events.Read(o.file);
    } catch (...) {
    }
    // At least two, not exactly two: whether the damaged third event is kept is left open.
    EXPECT_GE(events.GetCount(), 2);
  }
}

TEST_F(EventTest, EventMapReadsIndicesPerValidTrigger) {
  Container c(kVersion);
  // Indices 4 and 5 only: the third trigger keeps -1. A cut trigger is
  // counted and takes no index.
  Folder& map = AddEventMap(c.Slot(0), {4, 5});
  AddMouseTrigger(map, 2);
  AddKeyboardTrigger(map, 'a', 1);
  AddSyncTrigger(map, 700, C8(1, 5, 2));
  AddAutoStartTrigger(map);
  Opened o(c);
  o.OpenTop();
  ORVEventMap m;
  m.Read(o.file);
  ASSERT_EQ(m.GetCount(), 3);
  EXPECT_EQ(m.At(0).eventIndex, 4);
  EXPECT_EQ(m.At(1).eventIndex, 5);
  EXPECT_EQ(m.At(2).eventIndex, -1);
  EXPECT_EQ(o.file.GetSkipped(), 1);
  // FindMatch answers the stored event index, not the trigger's place in the map. The second
  // argument moves the search past earlier matches: with 1 the mouse trigger in first place is out
  // of reach, and the answer is -1.
  EXPECT_EQ(m.FindMatch(ORVMouseTrigger(2), 0), 4);
  EXPECT_EQ(m.FindMatch(ORVMouseTrigger(2), 1), -1);
  EXPECT_EQ(m.FindMatch(ORVSynchronizationTrigger(700, ORVObjectCode(1, 5, 2)), 0), 5);
}

// One object with `events` events (event i posts action 1000+i) and the map.
struct FireCase {
  const char* name;
  int events;
  std::vector<std::pair<bool, int16_t>> map;  // matching trigger?, index
  std::vector<uint32_t> fired;
};

TEST_F(EventTest, FireEventsWalksTheMapInOrder) {
  // Each row lists the map in order, with the codes expected to be posted. An index outside the
  // events, such as 5 or int16_t(0x8000), which is -32768, posts nothing and lets the walk
  // continue. A matching trigger that holds -1 ends it, so the valid index 1 after it is not
  // reached.
  const FireCase cases[] = {
      {"two matches", 2, {{true, 0}, {true, 1}}, {1000, 1001}},
      {"past the end goes on", 2, {{true, 5}, {true, 1}}, {1001}},
      {"below -1 counts as past the end", 2, {{true, int16_t(0x8000)}, {true, 0}}, {1000}},
      {"-1 stops the walk", 2, {{true, -1}, {true, 1}}, {}},
      {"repeats fire twice", 1, {{true, 0}, {false, 0}, {true, 0}}, {1000, 1000}},
      {"other kinds do not match", 1, {{false, 0}}, {}},
  };
  for (const FireCase& k : cases) {
    DocApp app;
    app.recordOnly = true;
    // The class word packs the category into the low 16 bits and the type into the high 16.
    TestObject object(uint32_t(kTestCategory) | uint32_t(kTestType) << 16, 1);
    for (int i = 0; i < k.events; ++i) {
      auto* e = new ORVEvent;
      auto* action = new ORVObjectAction;
      action->actionCode = uint32_t(1000 + i);
      // The first argument of Append is the delay. The event, its action and the triggers are
      // handed over to the object's lists, and the test does not delete them.
      e->CreateActionList()->Append(0, action);
      object.properties.events.Append(e);
    }
    for (auto& [matches, index] : k.map) {
      if (matches)
        object.properties.eventMap.Append(new ORVSynchronizationTrigger(700, ORVObjectCode(1, 5, 9)), index);
      else
        object.properties.eventMap.Append(new ORVMouseTrigger(1), index);
    }
    ORVSynchronizationObjectAction sync;
    sync.actionCode = 700;
    sync.source = ORVObjectCode(1, 5, 9);
    ORVActionContext context(static_cast<ORVViewLink*>(nullptr));
    // The object takes the action in every row, even when no event fires. The return value
    // therefore says nothing about whether something ran.
    EXPECT_TRUE(object.ReceiveAction(&sync, context));
    std::vector<uint32_t> fired;
    for (const Seen& s : app.posted) fired.push_back(s.code);
    EXPECT_EQ(fired, k.fired) << k.name;
    bool any = !k.fired.empty();
    // HasEventFor follows the same rules as firing: it is false for the row stopped by -1,
    // although a valid index follows there.
    EXPECT_EQ(object.HasEventFor(ORVSynchronizationTrigger(700, ORVObjectCode(1, 5, 9))) != 0, any) << k.name;
  }
}

TEST_F(EventTest, SynchronisationNeedsItsOwnActionClass) {
  DocApp app;
  app.recordOnly = true;
  TestObject object(uint32_t(kTestCategory) | uint32_t(kTestType) << 16, 1);
  auto* e = new ORVEvent;
  // This event would post its action as soon as it fired, so the empty posted list at the end
  // shows that none of the calls below fired it.
  e->CreateActionList()->Append(0, new ORVObjectAction);
  object.properties.events.Append(e);
  object.properties.eventMap.Append(new ORVSynchronizationTrigger(700, ORVObjectCode(1, 5, 9)), 0);
  ORVActionContext context(static_cast<ORVViewLink*>(nullptr));
  // The code is 700, as in the trigger, but the plain class carries no source to compare with. It
  // is accepted without becoming a synchronization trigger.
  ORVObjectAction plain;
  plain.actionCode = 700;
  EXPECT_TRUE(object.ReceiveAction(&plain, context));  // taken, ignored
  ORVSynchronizationObjectAction stop;
  stop.actionCode = 701;
  stop.source = ORVObjectCode(1, 5, 9);
  EXPECT_TRUE(object.ReceiveAction(&stop, context));   // no 701 event
  plain.actionCode = 12;
  EXPECT_FALSE(object.ReceiveAction(&plain, context));
  EXPECT_TRUE(app.posted.empty());
}

// Four actions wait at once: 802 at 100 ms and the gated ones at 0, 500 and 200. At 0 the variable
// is not yet "yes", so action 1 is skipped. At 200 and 500 it is, so 3 runs and then 2.
TEST_F(EventTest, ActionsRunAtTheirOwnDelaysWithTheConditionTestedWhenDue) {
  DocApp app;
  // Event 0 sets V after 100 ms; event 1's actions need V == "yes".
  ORVEvent setter;
  auto* store = new ORVStoreInfoObjectAction;
  store->target = ORVObjectCode(0, 0, 4);
  store->actionCode = 802;
  store->variableName = "V";
  store->sourceText = "yes";
  store->replace = 1;
  setter.CreateActionList()->Append(100, store);

  ORVEvent gated;
  auto* condition = new ORVEventCondition;
  // The name and the operand are spelled in another case than the stored "V" and "yes", so the
  // gate opens only if lookup and comparison both ignore case.
  condition->variable = "v";
  condition->operand = "YES";
  condition->operatorWord = 2;
  gated.SetCondition(condition);
  auto add = [&](uint32_t code, int32_t delay) {
    auto* a = new ORVObjectAction;
    a->target = ORVObjectCode(1, 1, 1);
    a->actionCode = code;
    // The action list is created at the first call and reused afterwards. The casts to void give
    // both arms of the conditional the same type.
    gated.GetActions() ? (void)0 : (void)gated.CreateActionList();
    gated.GetActions()->Append(delay, a);
  };
  add(1, 0);    // due before V is set: skipped
  add(2, 500);
  add(3, 200);  // runs before 2
  setter.Fire();
  gated.Fire();
  // All four are posted when the events fire, including the one that will be skipped. The
  // condition travels with its actions, as entry 1, the first gated action, shows.
  ASSERT_EQ(app.posted.size(), 4u);
  EXPECT_TRUE(app.posted[1].withCondition);
  app.RunFor(1000);
  std::vector<uint32_t> ran;
  for (const Seen& s : app.executed) ran.push_back(s.code);
  EXPECT_EQ(ran, (std::vector<uint32_t>{802, 3, 2}));
  EXPECT_STREQ(app.Variable("V")->GetText(), "yes");
}

TEST_F(EventTest, VariablesConvertAndAnnounceEveryChange) {
  DocApp app;
  ORVVariable* score = FindOrCreateVariable(&app.variableList, "score");
  // Another spelling finds the same variable, and the spelling it was created with stays its name.
  // Creation sends no notice.
  EXPECT_EQ(FindOrCreateVariable(&app.variableList, "Score"), score);
  EXPECT_EQ(app.variableList.GetCount(), 1);
  EXPECT_STREQ(score->GetName().CStrOrEmpty(), "score");
  EXPECT_TRUE(app.noticed.empty());
  EXPECT_EQ(score->GetInt(), 0);
  EXPECT_STREQ(score->GetText(), "");
  score->AppendText("7 apples");
  EXPECT_EQ(score->GetInt(), 7);
  // A number is kept as its text, so SetInt and SetText("-12") leave the same content. The three
  // notices below come from AppendText, SetInt and SetText.
  score->SetInt(-12);
  EXPECT_STREQ(score->GetText(), "-12");
  score->SetText("-12");  // the same value is still announced
  EXPECT_EQ(app.noticed, (std::vector<std::string>{"score", "score", "score"}));
  EXPECT_EQ(FindVariable(&app.variableList, "none"), nullptr);
}

TEST_F(EventTest, NoticesReachShownObjectsAndNestedNoticesEnd) {
  DocApp app;
  app.withPageManager = false;
  TestView* view = new TestView(1);
  app.AppendView(view);
  ORVPlayerPage page(orv::classid::kPage, 1);
  auto* object = new TestObject(uint32_t(kTestCategory) | uint32_t(kTestType) << 16, 5);
  page.InsertAfter(object, nullptr);
  // The object must be on show for notices to reach it, so the rest of the test depends on this
  // call.
  ASSERT_TRUE(page.ShowInView(view, false));
  // Each notice sets the variable again: the nesting must end.
  int handled = 0;
  // A variable's change arrives as an action with code 803. The handler changes the variable again
  // from inside that notice, so each call nests in the one before it.
  object->onAction = [&](ORVObjectAction* a) {
    if (a->actionCode != 803) return;
    ++handled;
    app.Variable("loop")->AppendText("x");
  };
  app.Variable("loop")->SetText("");
  // More than one call proves that nested notices are delivered at all. The upper bound of 16
  // proves that the recursion is cut off.
  EXPECT_GT(handled, 1);
  EXPECT_LE(handled, 16);
  // The handler refers to locals of this test, so it is removed before teardown. The page then
  // leaves the view and the view leaves the app before it is deleted, so neither is left holding a
  // dead pointer.
  object->onAction = nullptr;
  page.ReleaseFromView(view);
  app.RemoveView(view);
  delete view;
}

}  // namespace
