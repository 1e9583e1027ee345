// The pointer action at a page object: read through the class registry
// (page rectangle, then the point; each 0 when the record has ended), and
// its copies.
#include <gtest/gtest.h>

#include <memory>

#include "orvfile/class_registry.h"
#include "orvfile/file_exception.h"
#include "runtime/class_registrations.h"
#include "runtime/object_action.h"
#include "tests/objects/graphical_fixture.h"
#include "tests/support/temp_file.h"
#include "tools/action_records.h"

namespace {

namespace w = orv::writer;

constexpr uint32_t kVersion = 0x4000001;  // with the extra value
constexpr int16_t kGraphicalActionType = 2;

// Keeps the first `keep` bytes of a full record; the default exceeds any size and returns it
// whole. The values all differ, so two fields read in the wrong order would show.
w::Record Pointer(size_t keep = SIZE_MAX) {
  w::ActionCommon common;
  common.target = {1, 3, 12};
  common.code = orv::action::kLeftDown;
  common.view = {0, 3, 1};
  common.page = {0, 4, 2};
  w::Record r = w::Encode(common, true);
  r.I32(5).I32(6).I32(105).I32(206);  // page rectangle
  r.I32(40).I32(50);                  // x, y
  if (keep >= r.size()) return r;
  w::Record cut;
  cut.Raw(r.bytes().data(), keep);
  return cut;
}

// The classes must be registered before the read, since the registry builds the action from its
// folder. The result is null when the record was dropped.
std::unique_ptr<ORVGraphicalObjectAction> ReadBack(const w::Record& record) {
  orv::RegisterRuntimeClasses();
  w::Container c(kVersion);
  w::AddActionFolder(c.Slot(0), kGraphicalActionType, record);
  return graphical_test::ReadFirstAction<ORVGraphicalObjectAction>(c);
}

// The part shared by actions takes 32 bytes: target, verb, view and page codes, then the extra
// value. The rectangle follows at 32, x at 48 and y at 52, which makes 56 in all.
constexpr size_t kCommonSize = 8 + 4 + 8 + 8 + 4;

TEST(GraphicalActionTest, ReadsRectangleThenPoint) {
  auto a = ReadBack(Pointer());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->target, ORVObjectCode(1, 3, 12));
  EXPECT_EQ(a->actionCode, orv::action::kLeftDown);
  EXPECT_EQ(a->pageRect, ORVRect(5, 6, 105, 206));
  EXPECT_EQ(a->x, 40);
  EXPECT_EQ(a->y, 50);
  EXPECT_EQ(a->modifiers, 0);  // never stored
}

// A keep of 32 + 22 leaves two of y's four bytes, and y still reads as 0 instead of a partial
// value. The cut at 10 falls two bytes into the verb, which belongs to the common part, so no
// action comes back at all.
TEST(GraphicalActionTest, EndedFieldsReadAsZero) {
  struct Case {
    size_t keep;
    ORVRect rect;
    int32_t x, y;
  };
  const Case cases[] = {
      {kCommonSize, {0, 0, 0, 0}, 0, 0},
      {kCommonSize + 8, {5, 6, 0, 0}, 0, 0},
      {kCommonSize + 16, {5, 6, 105, 206}, 0, 0},
      {kCommonSize + 22, {5, 6, 105, 206}, 40, 0},  // y cut inside
  };
  for (const Case& c : cases) {
    auto a = ReadBack(Pointer(c.keep));
    ASSERT_TRUE(a) << c.keep;
    EXPECT_EQ(a->pageRect, c.rect) << c.keep;
    EXPECT_EQ(a->x, c.x) << c.keep;
    EXPECT_EQ(a->y, c.y) << c.keep;
  }
  // Inside the common part the record is dropped.
  EXPECT_FALSE(ReadBack(Pointer(10)));
}

TEST(GraphicalActionTest, BuiltAndClonedWithEveryField) {
  // A fresh action starts with -1 for the point and an empty rectangle, unlike the zeros that a
  // shortened record leaves behind.
  ORVGraphicalObjectAction fresh;
  EXPECT_EQ(fresh.code.GetClassId(), orv::classid::kGraphicalObjectAction);
  EXPECT_EQ(fresh.x, -1);
  EXPECT_EQ(fresh.y, -1);
  EXPECT_EQ(fresh.pageRect, ORVRect(0, 0, -1, -1));

  ORVGraphicalObjectAction a(ORVRect(0, 0, 640, 480));
  a.actionCode = orv::action::kMouseMoveAfter;
  a.x = 7;
  a.y = 9;
  // The two flags are separate bits that add up to the 5 expected of the copy. Modifiers are not
  // in the file, so cloning is tested here on an action built in memory.
  a.modifiers = ORVGraphicalObjectAction::kCtrl | ORVGraphicalObjectAction::kShift;
  std::unique_ptr<ORVObjectAction> copy(a.Clone());
  auto* c = dynamic_cast<ORVGraphicalObjectAction*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->actionCode, orv::action::kMouseMoveAfter);
  EXPECT_EQ(c->pageRect, ORVRect(0, 0, 640, 480));
  EXPECT_EQ(c->x, 7);
  EXPECT_EQ(c->y, 9);
  EXPECT_EQ(c->modifiers, 5);
}

}  // namespace
