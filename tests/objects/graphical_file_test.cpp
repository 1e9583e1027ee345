// Graphical objects read from written object folders through the class
// registry: records, children inside the object folder, and damaged
// records that drop only their own object.
#include <gtest/gtest.h>

#include <memory>

#include "tests/objects/graphical_fixture.h"
#include "tests/support/temp_file.h"
#include "tools/graphical_records.h"

namespace {

using namespace graphical_test;
namespace w = orv::writer;

// The objects are 10x10 and differ in their left edge, so a rectangle is enough to tell which
// record an object was read from.
w::GraphicalRecord At(int32_t left) {
  w::GraphicalRecord r;
  r.left = left, r.top = 0, r.right = left + 10, r.bottom = 10;
  return r;
}

// The objects of slot 0, read into a holder as a page reads its objects.
std::unique_ptr<TestKind> ReadSlot(const w::Container& c) {
  // Registration comes first, or the reader could not build the test kind. The opened copy is gone
  // on return, so the tests look only at what the objects took from it. The open check is an
  // EXPECT because gtest's ASSERT macros need a function returning void.
  RegisterClasses();
  orv::test::OpenedCopy o(c.Serialise());
  EXPECT_TRUE(o.opened);
  auto holder = std::make_unique<TestKind>(999);
  OpenTop(o.file, 0);
  holder->ReadChildren(o.file);
  return holder;
}

// Gives null for a child of another kind. Callers check the child count before they pass an index.
TestKind* Child(ORVRecursiveObjectContainer* parent, int32_t index) {
  return dynamic_cast<TestKind*>(parent->ChildAt(index));
}

TEST(GraphicalFileTest, ObjectsAndTheirChildrenAreReadInOrder) {
  w::Container c(0x4000001);
  w::GraphicalRecord first = At(0);
  first.opacity = 128;
  w::ObjectFolders f = w::AddGraphicalObject(c.Slot(0), kKindCategory, kKindType, 1, first);
  // Object 11 goes into the folder of object 1, not into the slot, so the holder gets two children
  // and 11 turns up under object 1.
  w::AddGraphicalObject(*f.object, kKindCategory, kKindType, 11, At(5));
  w::AddGraphicalObject(c.Slot(0), kKindCategory, kKindType, 2, At(20));
  auto holder = ReadSlot(c);
  ASSERT_EQ(holder->GetChildCount(), 2);
  TestKind* one = Child(holder.get(), 0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->code.number, 1);
  EXPECT_EQ(one->properties.opacity, 128);
  EXPECT_EQ(one->GetPropertiesRect(), ORVRect(0, 0, 10, 10));
  ASSERT_EQ(one->GetChildCount(), 1);
  EXPECT_EQ(Child(one, 0)->properties.rect, ORVRect(5, 0, 15, 10));
  EXPECT_EQ(Child(holder.get(), 1)->code.number, 2);
}

// Each damage hits the middle one of three objects, so the first shows that earlier reads survive
// and the third that reading resumes at the right place. The lying count claims 20000 drop codes
// that the record does not hold.
TEST(GraphicalFileTest, DamagedRecordsDropOnlyTheirObject) {
  struct Case {
    const char* name;
    void (*damage)(w::GraphicalRecord& r);
  };
  const Case cases[] = {
      {"cut before the sizing",
       [](w::GraphicalRecord& r) { r.keep = w::GraphicalFieldEnd(r, w::GraphicalField::kRectBottom); }},
      {"cut inside the drop codes",
       [](w::GraphicalRecord& r) {
         r.acceptedSources = {{1, 1, 1}, {1, 1, 2}};
         // The sources have to be set before the end of their field is computed, as it depends on
         // how many there are. Three bytes less leaves the second code incomplete.
         r.keep = w::GraphicalFieldEnd(r, w::GraphicalField::kSources) - 3;
       }},
      {"a drop count that lies", [](w::GraphicalRecord& r) { r.sourceCount = 20000; }},
      {"cut before the keep-aspect flag",
       [](w::GraphicalRecord& r) { r.keep = w::GraphicalFieldEnd(r, w::GraphicalField::kTransparency); }},
      {"no data at all", [](w::GraphicalRecord& r) { r.keep = 0; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    w::Container c(0x4000001);
    w::AddGraphicalObject(c.Slot(0), kKindCategory, kKindType, 1, At(0));
    w::GraphicalRecord damaged = At(20);
    k.damage(damaged);
    w::ObjectFolders d = w::AddGraphicalObject(c.Slot(0), kKindCategory, kKindType, 2, damaged);
    // This child's own record is intact, but it lies in the folder of the damaged object and is
    // lost with it. The count of two below also shows that it is not handed to the holder instead.
    w::AddGraphicalObject(*d.object, kKindCategory, kKindType, 21, At(25));
    w::AddGraphicalObject(c.Slot(0), kKindCategory, kKindType, 3, At(40));
    auto holder = ReadSlot(c);
    ASSERT_EQ(holder->GetChildCount(), 2);
    EXPECT_EQ(Child(holder.get(), 0)->code.number, 1);
    EXPECT_EQ(Child(holder.get(), 1)->code.number, 3);
    EXPECT_EQ(Child(holder.get(), 1)->properties.rect, ORVRect(40, 0, 50, 10));
  }
}

}  // namespace
