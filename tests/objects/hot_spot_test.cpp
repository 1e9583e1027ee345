// Hot spots read from a written publication and driven by pointer and key
// actions executed on the object: the press/hover state machine, the
// triggers it fires, what it consumes, auto-repeat on the 55 ms grid, drag
// hooks, hiding, the cursors a real run view is asked for, and the record
// whole and cut.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/hot_spot.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/page.h"
#include "tests/graphics/null_app.h"
#include "tests/graphics/views/views_fixture.h"
#include "tests/runtime/document_fixture.h"
#include "tools/hot_spot_records.h"

using namespace orv::writer;

namespace {

constexpr int16_t kSpotType = 93;
constexpr uint32_t kSpotClass = 1u | uint32_t(kSpotType) << 16;
constexpr uint32_t kPageClass = 0u | 4u << 16;
// Events post a plain action whose code names the trigger: 5000 + mouse
// code, 6000 for the key.
constexpr uint32_t kMouseBase = 5000;
constexpr uint32_t kKeyEvent = 6000;

// A hot-spot kind with drag hooks that note their calls.
class Spot : public ORVHotSpot {
 public:
  Spot(uint32_t c, int32_t n) : ORVHotSpot(c, n) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override {
    auto* copy = new Spot(*this);
    copy->properties.CopyFrom(properties);
    return copy;
  }
  BOOL IsDragging() override { return dragging; }
  void BeginDrag(int32_t x, int32_t y) override {
    drags.push_back("begin " + std::to_string(x) + "," + std::to_string(y));
    dragging = TRUE;
  }
  void DragTo(int32_t x, int32_t y, BOOL down) override {
    drags.push_back((down ? "down " : "up ") + std::to_string(x) + "," + std::to_string(y));
  }

  ORVHotSpotProperties properties;
  BOOL dragging = FALSE;
  std::vector<std::string> drags;

 private:
  Spot(const Spot& source) : ORVHotSpot(source) {}
};

struct Posted {
  uint32_t at;     // timeGetTime when posted
  uint32_t delay;
  std::unique_ptr<ORVObjectAction> action;
};

class PostingApp : public orv::test::NullApp {
 public:
  void PostAction(uint32_t delay, ORVObjectAction* action, ORVEventCondition* condition) override {
    delete condition;
    posted.push_back({timeGetTime(), delay, std::unique_ptr<ORVObjectAction>(action)});
  }
  std::vector<Posted> posted;
};

class Root : public ORVRecursiveObjectContainer {
 public:
  ~Root() override { DeleteChildren(); }
};

// The hot spot (1,93,1) at (10, 10, 50, 30) with an event for every mouse
// trigger, for left down with Shift, for both downs with Ctrl, and for the
// key "a".
HotSpotRecord SpotRecord() {
  HotSpotRecord r;
  r.graphical.left = 10;
  r.graphical.top = 10;
  r.graphical.right = 50;
  r.graphical.bottom = 30;
  r.graphical.mapIndices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  r.passThrough = 0;
  r.hoverCursor.fileName = "%7F89";
  r.pressedCursor.fileName = "hand.cur";
  r.pressedCursor.locationKind = 1;
  r.autoRepeat = 0;
  return r;
}

void WriteSpot(Folder& owner, int32_t number, const HotSpotRecord& r) {
  ObjectFolders f = AddHotSpotFolder(owner.Object(1, kSpotType, number), r);
  const int16_t mouseCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 1 | 0x40, 1 | 0x10, 4 | 0x10};
  for (int16_t m : mouseCodes) {
    ActionCommon a;
    a.code = kMouseBase + uint32_t(m);
    AddAction(AddEvent(*f.events, {0}), 1, a, true);
    AddMouseTrigger(*f.map, m);
  }
  ActionCommon key;
  key.code = kKeyEvent;
  AddAction(AddEvent(*f.events, {0}), 1, key, true);
  AddKeyboardTrigger(*f.map, 'a');
}

class HotSpotTest : public testing::Test {
 protected:
  void SetUp() override {
    document_test::RegisterClasses();
    ORVClassRegistry::Instance()->Register(1, kSpotType, [](uint32_t c, int32_t n) -> ORVCodedObject* {
      return new Spot(c, n);
    });
    page = std::make_unique<ORVPlayerPage>(kPageClass, 1);
  }
  void TearDown() override {
    if (spot) spot->Detach(0);
  }

  // Reads the slot's objects; answers the hot spot, attached and placed.
  Spot* Read(const HotSpotRecord& r) {
    Container c(document_test::kVersion);
    WriteSpot(c.Slot(0), 1, r);
    AddObjectWithEvents(c.Slot(0), document_test::kTestCategory, document_test::kTestType, 2, {});
    document_test::Opened o(c);
    o.OpenTop();
    root = std::make_unique<Root>();
    root->ReadChildren(o.file);
    skipped = o.file.GetSkipped();
    spot = root->GetChildCount() > 0 ? dynamic_cast<Spot*>(root->ChildAt(0)) : nullptr;
    if (spot) {
      spot->Attach(page.get(), TRUE);
      spot->SetRect(spot->GetPropertiesRect());
    }
    return spot;
  }

  BOOL Pointer(uint32_t code, int32_t x, int32_t y, int32_t modifiers = 0) {
    ORVGraphicalObjectAction a;
    a.target = spot->code;
    a.actionCode = code;
    a.x = x;
    a.y = y;
    a.modifiers = modifiers;
    return Deliver(&a);
  }
  BOOL Deliver(ORVObjectAction* a) {
    ORVActionContext context(*a);
    return spot->ReceiveAction(a, context);
  }
  // The trigger codes fired since the last call, and the repeats posted.
  std::vector<int32_t> Fired() {
    std::vector<int32_t> out;
    for (Posted& p : app.posted)
      if (p.action && p.action->actionCode >= kMouseBase && p.action->actionCode < kKeyEvent)
        out.push_back(int32_t(p.action->actionCode - kMouseBase));
      else if (p.action && p.action->actionCode == kKeyEvent)
        out.push_back(-1);
    std::vector<Posted> repeats;
    for (Posted& p : app.posted)
      if (p.action && p.action->actionCode == orv::action::kAutoRepeat) repeats.push_back(std::move(p));
    app.posted = std::move(repeats);
    return out;
  }

  PostingApp app;
  std::unique_ptr<ORVPlayerPage> page;
  std::unique_ptr<Root> root;
  Spot* spot = nullptr;
  int32_t skipped = 0;
};

using V = std::vector<int32_t>;

TEST_F(HotSpotTest, TheRecordIsReadWholeAndCopiedInPart) {
  HotSpotRecord r = SpotRecord();
  r.passThrough = 0x73;
  r.autoRepeat = 1;
  ASSERT_NE(Read(r), nullptr);
  EXPECT_EQ(root->GetChildCount(), 2);
  EXPECT_EQ(skipped, 0);
  ORVHotSpot::ORVHotSpotProperties& p = spot->properties;
  EXPECT_EQ(p.passThrough, 0x73u);
  EXPECT_STREQ(p.hoverCursor.fileName.CStrOrEmpty(), "%7F89");
  EXPECT_STREQ(p.pressedCursor.fileName.CStrOrEmpty(), "hand.cur");
  EXPECT_EQ(p.pressedCursor.locationKind, 1);
  EXPECT_EQ(p.autoRepeat, 1);
  EXPECT_EQ(spot->GetRect(), ORVRect(10, 10, 50, 30));
  EXPECT_EQ(p.eventMap.GetCount(), 12);

  // A copy takes only the press, release and move bits.
  ORVHotSpot::ORVHotSpotProperties copy;
  copy.passThrough = 0x0C;
  copy.CopyFrom(p);
  EXPECT_EQ(copy.passThrough, 0x0Cu | 0x13u);
  EXPECT_STREQ(copy.pressedCursor.fileName.CStrOrEmpty(), "hand.cur");
  EXPECT_EQ(copy.autoRepeat, 1);
  EXPECT_EQ(copy.rect, ORVRect(10, 10, 50, 30));

  // Without its last byte the record repeats nothing.
  r.withAutoRepeat = false;
  ASSERT_NE(Read(r), nullptr);
  EXPECT_EQ(spot->properties.autoRepeat, 0);
}

TEST_F(HotSpotTest, ACutRecordDropsOnlyTheHotSpot) {
  HotSpotRecord r = SpotRecord();
  // Inside the graphical record's required fields, and before the
  // pass-through byte.
  for (size_t keep : {size_t(1), size_t(17), size_t(18)}) {
    SCOPED_TRACE(keep);
    r.graphical.keep = keep;
    EXPECT_EQ(Read(r), nullptr);
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(skipped, 1);
  }
  r.graphical.keep = SIZE_MAX;
  r.keep = 0;
  EXPECT_EQ(Read(r), nullptr);
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(skipped, 1);
}

// Rows: start state, action, point inside or not -> state after, triggers,
// answer. Pass-through 0: everything that counts is consumed.
struct Row {
  const char* name;
  int32_t start;
  uint32_t code;
  bool inside;
  int32_t after;
  V fired;
  BOOL answer;
};

TEST_F(HotSpotTest, TheStateMachineFollowsPressesReleasesAndMoves) {
  using A = uint32_t;
  const A down = orv::action::kLeftDown, up = orv::action::kLeftUp, rdown = orv::action::kRightDown,
          rup = orv::action::kRightUp, move = orv::action::kMouseMove;
  const Row rows[] = {
      {"enter", 3, move, true, 2, {7}, TRUE},
      {"move outside while outside", 3, move, false, 3, {}, FALSE},
      {"move inside while inside", 2, move, true, 2, {}, TRUE},
      {"leave", 2, move, false, 3, {8}, FALSE},
      {"press from outside", 3, down, true, 0, {1}, TRUE},
      {"press beside", 2, down, false, 2, {}, FALSE},
      {"click", 0, up, true, 2, {2}, TRUE},
      {"release beside after a press", 0, up, false, 3, {8}, FALSE},
      {"release while only inside", 2, up, true, 2, {}, TRUE},
      {"release while outside", 3, up, true, 3, {}, FALSE},
      {"right press", 2, rdown, true, 1, {4}, TRUE},
      {"right click", 1, rup, true, 2, {5}, TRUE},
      {"right release beside", 1, rup, false, 3, {8}, FALSE},
      // The left button is held: a right release inside changes nothing.
      {"right release while the left is held", 0, rup, true, 0, {}, TRUE},
      {"left release while the right is held", 1, up, true, 1, {}, TRUE},
      {"move while the right is held", 1, move, true, 1, {}, TRUE},
      {"move out while the right is held", 1, move, false, 3, {8}, FALSE},
      {"move while pressed, not draggable", 0, move, true, 0, {}, TRUE},
      {"move out while pressed", 0, move, false, 3, {8}, FALSE},
  };
  ASSERT_NE(Read(SpotRecord()), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Reach the start state through the machine itself.
    Pointer(move, 0, 0);
    Pointer(up, 0, 0);
    if (row.start != 3) Pointer(move, 20, 20);
    if (row.start == 0) Pointer(down, 20, 20);
    if (row.start == 1) Pointer(rdown, 20, 20);
    ASSERT_EQ(spot->GetState(), row.start);
    Fired();
    const int32_t x = row.inside ? 49 : 50, y = row.inside ? 29 : 20;
    EXPECT_EQ(Pointer(row.code, x, y), row.answer);
    EXPECT_EQ(spot->GetState(), row.after);
    EXPECT_EQ(Fired(), row.fired);
  }
}

TEST_F(HotSpotTest, DoubleClicksAndModifiersAndKeys) {
  HotSpotRecord r = SpotRecord();
  ASSERT_NE(Read(r), nullptr);
  // Outside: nothing fires, yet it is consumed.
  EXPECT_TRUE(Pointer(orv::action::kLeftDoubleClick, 5, 5));
  EXPECT_TRUE(Pointer(orv::action::kRightDoubleClick, 5, 5));
  EXPECT_EQ(Fired(), V{});
  EXPECT_TRUE(Pointer(orv::action::kLeftDoubleClick, 20, 20));
  EXPECT_TRUE(Pointer(orv::action::kRightDoubleClick, 20, 20));
  EXPECT_EQ(Fired(), (V{3, 6}));
  // Shift becomes 0x40 in the trigger.
  EXPECT_TRUE(Pointer(orv::action::kLeftDown, 20, 20, ORVGraphicalObjectAction::kShift));
  EXPECT_EQ(Fired(), V{1 | 0x40});
  // Keys fire the keyboard trigger (case-blind) and are never consumed.
  ORVKeyboardObjectAction key;
  key.target = spot->code;
  key.actionCode = orv::action::kKeyDown;
  key.key = 0x10000 | 'A';
  EXPECT_FALSE(Deliver(&key));
  key.actionCode = orv::action::kKeyUp;
  EXPECT_FALSE(Deliver(&key));
  EXPECT_EQ(Fired(), V{-1});
  // Actions aimed at another object are not taken.
  ORVGraphicalObjectAction other;
  other.target = ORVObjectCode(1, kSpotType, 99);
  other.actionCode = orv::action::kLeftDown;
  other.x = other.y = 20;
  EXPECT_FALSE(Deliver(&other));
}

TEST_F(HotSpotTest, PassThroughBitsLetActionsGoOn) {
  struct Case {
    uint32_t bits;
    uint32_t code;
    bool pass;
  };
  const Case cases[] = {
      {0x01, orv::action::kLeftDown, true},         {0x01, orv::action::kLeftDoubleClick, false},
      {0x02, orv::action::kLeftUp, true},           {0x10, orv::action::kMouseMove, true},
      {0x20, orv::action::kLeftDoubleClick, true},  {0x20, orv::action::kRightDoubleClick, false},
      {0x40, orv::action::kRightDoubleClick, true}, {0xFF, orv::action::kRightDown, true},
      {0xFF, orv::action::kRightUp, true},          {0xFF, orv::action::kLeftDoubleClick, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.bits << " " << std::dec << c.code);
    HotSpotRecord r = SpotRecord();
    r.passThrough = uint8_t(c.bits);
    ASSERT_NE(Read(r), nullptr);
    if (c.code == orv::action::kLeftUp) Pointer(orv::action::kLeftDown, 20, 20);
    if (c.code == orv::action::kRightUp) Pointer(orv::action::kRightDown, 20, 20);
    EXPECT_EQ(Pointer(c.code, 20, 20), c.pass ? FALSE : TRUE);
    spot->Detach(0);
    spot = nullptr;
  }
}

TEST_F(HotSpotTest, AHiddenHotSpotAnswersNothingAndFiresNothing) {
  ASSERT_NE(Read(SpotRecord()), nullptr);
  spot->Hide(0);
  EXPECT_FALSE(spot->IsVisible());
  for (uint32_t code = orv::action::kLeftDown; code <= orv::action::kMouseMove; ++code)
    EXPECT_FALSE(Pointer(code, 20, 20)) << code;
  EXPECT_EQ(Fired(), V{});
  EXPECT_EQ(spot->GetState(), 3);
  // Keys too.
  ORVKeyboardObjectAction key;
  key.target = spot->code;
  key.key = 'a';
  for (uint32_t code : {orv::action::kKeyDown, orv::action::kKeyUp, orv::action::kCharacter}) {
    key.actionCode = code;
    EXPECT_FALSE(Deliver(&key)) << code;
  }
  EXPECT_EQ(Fired(), V{});
}

// A press held when its object hides is never released there: its repeat
// ends with the hide instead of firing on for ever.
TEST_F(HotSpotTest, HidingEndsTheRepeatOfAHeldPress) {
  HotSpotRecord r = SpotRecord();
  r.autoRepeat = 1;
  ASSERT_NE(Read(r), nullptr);
  Pointer(orv::action::kLeftDown, 20, 20);
  EXPECT_EQ(Fired(), V{1});
  ASSERT_EQ(app.posted.size(), 1u);
  Posted repeat = std::move(app.posted[0]);
  app.posted.clear();
  spot->Hide(0);
  EXPECT_EQ(spot->GetRepeatSequence(), -1);
  EXPECT_TRUE(Deliver(repeat.action.get()));
  EXPECT_EQ(Fired(), V{});
  EXPECT_TRUE(app.posted.empty());
}

// The release of a press held while its object hid goes unseen: shown
// again, the object is not still pressed, and the pointer passing over it
// enters it instead of dragging it.
TEST_F(HotSpotTest, ShownAgainAfterAHiddenPressItIsNotStillPressed) {
  HotSpotRecord r = SpotRecord();
  r.graphical.draggable = 1;
  ASSERT_NE(Read(r), nullptr);
  Pointer(orv::action::kLeftDown, 20, 20);
  EXPECT_EQ(Fired(), V{1});
  spot->Hide(0);
  EXPECT_FALSE(Pointer(orv::action::kLeftUp, 20, 20));
  spot->Show(0);
  ASSERT_TRUE(spot->IsVisible());
  EXPECT_TRUE(Pointer(orv::action::kMouseMove, 22, 21));
  EXPECT_EQ(spot->drags, std::vector<std::string>{});
  EXPECT_EQ(spot->GetState(), 2);
  EXPECT_EQ(Fired(), V{7});
}

// A page left and entered again keeps its objects: each visit starts with
// the pointer outside, so resting over the object enters it again.
TEST_F(HotSpotTest, EachVisitOfItsPageStartsOutside) {
  HotSpotRecord r = SpotRecord();
  r.autoRepeat = 1;
  ASSERT_NE(Read(r), nullptr);
  EXPECT_TRUE(Pointer(orv::action::kMouseMove, 20, 20));
  EXPECT_TRUE(Pointer(orv::action::kLeftDown, 20, 20));
  EXPECT_EQ(Fired(), (V{7, 1}));
  ASSERT_EQ(app.posted.size(), 1u);
  Posted repeat = std::move(app.posted[0]);
  app.posted.clear();
  spot->Detach(0);
  spot->Attach(page.get(), TRUE);
  EXPECT_EQ(spot->GetState(), 3);
  EXPECT_EQ(spot->GetRepeatSequence(), -1);
  EXPECT_TRUE(Deliver(repeat.action.get()));
  EXPECT_EQ(Fired(), V{});
  EXPECT_TRUE(Pointer(orv::action::kMouseMove, 20, 20));
  EXPECT_EQ(Fired(), V{7});
}

// Due time of an action posted at `now` with `delay`, on the queue's grid.
uint32_t Due(uint32_t now, uint32_t delay) { return ((now + delay) / 55) * 55 + (delay & 1); }

TEST_F(HotSpotTest, AHeldPressRepeatsAfter400ThenEvery100OnTheGrid) {
  for (bool right : {false, true}) {
    SCOPED_TRACE(right ? "right" : "left");
    HotSpotRecord r = SpotRecord();
    r.autoRepeat = 1;
    ASSERT_NE(Read(r), nullptr);
    const int32_t downCode = right ? 4 : 1;
    Pointer(right ? orv::action::kRightDown : orv::action::kLeftDown, 20, 20, ORVGraphicalObjectAction::kCtrl);
    EXPECT_EQ(Fired(), V{downCode | 0x10});
    std::vector<uint32_t> dueTimes;
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(app.posted.size(), 1u);
      Posted repeat = std::move(app.posted[0]);
      app.posted.clear();
      EXPECT_EQ(repeat.delay, i == 0 ? 400u : 100u);
      const uint32_t due = Due(repeat.at, repeat.delay);
      EXPECT_EQ(due % 55, 0u);
      dueTimes.push_back(due);
      Sleep(due - timeGetTime());
      auto* a = static_cast<ORVHotSpot::ORVHotspotAutoRepeatObjectAction*>(repeat.action.get());
      EXPECT_EQ(a->target, spot->code);
      EXPECT_EQ(a->rightButton, right ? 1 : 0);
      EXPECT_TRUE(Deliver(a));
      EXPECT_EQ(Fired(), V{downCode | 0x10});
    }
    // 346 to 400 ms after the press, then 46 to 100 ms apart.
    for (size_t i = 1; i < dueTimes.size(); ++i) {
      EXPECT_GE(dueTimes[i] - dueTimes[i - 1], 46u);
      EXPECT_LE(dueTimes[i] - dueTimes[i - 1], 100u);
    }
    // Moving out leaves and ends the repetition: the posted repeat is dropped.
    ASSERT_EQ(app.posted.size(), 1u);
    Posted last = std::move(app.posted[0]);
    app.posted.clear();
    EXPECT_FALSE(Pointer(orv::action::kMouseMove, 80, 80));
    EXPECT_EQ(Fired(), V{8});
    EXPECT_TRUE(Deliver(last.action.get()));
    EXPECT_EQ(Fired(), V{});
    EXPECT_TRUE(app.posted.empty());
    spot->Detach(0);
    spot = nullptr;
  }
}

TEST_F(HotSpotTest, ANewPressOrAClickEndsTheOldRepeat) {
  HotSpotRecord r = SpotRecord();
  r.autoRepeat = 1;
  ASSERT_NE(Read(r), nullptr);
  Pointer(orv::action::kLeftDown, 20, 20);
  Fired();
  Posted first = std::move(app.posted[0]);
  app.posted.clear();
  Pointer(orv::action::kLeftDown, 21, 21);  // a new sequence
  Fired();
  Deliver(first.action.get());
  EXPECT_EQ(Fired(), V{});
  Posted second = std::move(app.posted[0]);
  app.posted.clear();
  Pointer(orv::action::kLeftUp, 21, 21);
  EXPECT_EQ(Fired(), V{2});
  Deliver(second.action.get());
  EXPECT_EQ(Fired(), V{});
  EXPECT_TRUE(app.posted.empty());
}

TEST_F(HotSpotTest, PressedMovesAndReleasesDriveTheDragHooks) {
  HotSpotRecord r = SpotRecord();
  r.graphical.draggable = 1;
  ASSERT_NE(Read(r), nullptr);
  Pointer(orv::action::kLeftDown, 20, 20);
  EXPECT_TRUE(Pointer(orv::action::kMouseMove, 22, 21));
  EXPECT_TRUE(Pointer(orv::action::kMouseMove, 90, 90));  // dragging: far away is fine
  EXPECT_EQ(spot->GetState(), 0);
  Pointer(orv::action::kLeftUp, 91, 90);
  EXPECT_EQ(spot->drags, (std::vector<std::string>{"begin 22,21", "down 90,90", "up 91,90"}));
  EXPECT_EQ(Fired(), (V{1, 8}));
}

}  // namespace

// ---- cursors, through a real run view showing the hot spot's page

namespace {

class HotSpotCursorTest : public views_test::ViewsTest {
 protected:
  Spot* Show(const HotSpotRecord& r) {
    ORVClassRegistry::Instance()->Register(1, kSpotType, [](uint32_t c, int32_t n) -> ORVCodedObject* {
      return new Spot(c, n);
    });
    Container c(views_test::kFileVersion);
    PageFolders page = AddPage(AddChapter(AddPublication(c, PublicationRecord{}), 1), 1, views_test::Page());
    WriteSpot(*page.page, 1, r);
    if (!App().Open(c, "hot-spot-cursors") || !App().Go(ORVObjectCode(0, 4, 1))) return nullptr;
    path = App().path;
    view = App().View(1);
    if (!view) return nullptr;
    App().RunFor(50);
    std::vector<ORVGraphicalLink*> children;
    view->GetGraphicalChildren(children);
    Spot* spot = children.empty() ? nullptr : dynamic_cast<Spot*>(children[0]);
    // Placed by its record, whatever layout the page has.
    if (spot) spot->SetRect(spot->GetPropertiesRect());
    return spot;
  }
  std::string Applied(Spot* spot, uint32_t code, int32_t x, int32_t y) {
    ORVGraphicalObjectAction a;
    a.target = spot->code;
    a.actionCode = code;
    a.x = x;
    a.y = y;
    ORVActionContext context(a);
    spot->ReceiveAction(&a, context);
    view->Refresh();
    return view->GetAppliedCursor().fileName.CStrOrEmpty();
  }
  ORVRunView* view = nullptr;
};

TEST_F(HotSpotCursorTest, HoverAndPressedCursorsGoToTheRunView) {
  Spot* spot = Show(SpotRecord());
  ASSERT_NE(spot, nullptr);
  ASSERT_TRUE(spot->IsVisible());
  EXPECT_EQ(Applied(spot, orv::action::kMouseMove, 20, 20), "%7F89");
  EXPECT_EQ(Applied(spot, orv::action::kLeftDown, 20, 20), "hand.cur");
  EXPECT_EQ(Applied(spot, orv::action::kLeftUp, 20, 20), "%7F89");
  EXPECT_EQ(Applied(spot, orv::action::kRightDown, 20, 20), "hand.cur");
  EXPECT_EQ(Applied(spot, orv::action::kRightUp, 20, 20), "%7F89");
  // The second pass of a move shows the cursor of the state: hover inside,
  // pressed while the left button is held.
  ORVExternalResourceIdentifier other;
  other.fileName = "%7F00";
  view->RequestCursor(&other);
  EXPECT_EQ(Applied(spot, orv::action::kMouseMoveAfter, 21, 21), "%7F89");
  EXPECT_EQ(Applied(spot, orv::action::kLeftDown, 20, 20), "hand.cur");
  view->RequestCursor(&other);
  EXPECT_EQ(Applied(spot, orv::action::kMouseMoveAfter, 21, 21), "hand.cur");
}

TEST_F(HotSpotCursorTest, WithoutAPressedCursorThePressShowsTheHoverCursor) {
  HotSpotRecord r = SpotRecord();
  r.pressedCursor.fileName.clear();
  Spot* spot = Show(r);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(Applied(spot, orv::action::kLeftDown, 20, 20), "%7F89");
}

}  // namespace
