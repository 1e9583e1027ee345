// The object tree: walks, nesting, edits, reading children; objects:
// attaching, cloning, synchronisation notices.
#include <gtest/gtest.h>

#include <map>

#include "document_fixture.h"
#include "runtime/object_container.h"
#include "runtime/receiver_directory.h"
#include "runtime/trigger.h"

using namespace document_test;
using namespace orv::writer;

namespace {

using Node = ORVRecursiveObjectContainer;

// A named node that deletes its children.
class Named : public ORVRecursiveObjectContainer {
 public:
  explicit Named(char n) : name(n) {}
  // Deleting here makes a parent the owner of its nodes: children have to come from new, and a
  // node that a test deletes itself must be removed from its parent first, or it would be freed
  // twice.
  ~Named() override { DeleteChildren(); }
  char name;
};

// Returns the names in walking order. With no cursor given, the walk borrows one for its duration
// and returns "?" if none is free, which keeps that case apart from the empty string of a
// childless root.
std::string Walk(Node& root, bool recursive, bool backward, int32_t cursor = -1) {
  ORVContainerIterator it(&root);
  int32_t c = cursor;
  if (c < 0) {
    if (!it.Acquire()) return "?";
    c = it.Index();
  }
  std::string out;
  for (Node* n = backward ? root.Last(c, recursive, nullptr) : root.First(c, recursive, nullptr); n;
       n = backward ? root.Prev(c, recursive, nullptr) : root.Next(c, recursive, nullptr))
    out += static_cast<Named*>(n)->name;
  return out;
}

// root {B{C, D{E}}, F}
struct Tree {
  Tree() {
    b = Add(root, 'B');
    c = Add(*b, 'C');
    d = Add(*b, 'D');
    e = Add(*d, 'E');
    f = Add(root, 'F');
  }
  static Named* Add(Node& parent, char n) {
    auto* x = new Named(n);
    parent.InsertAfter(x, nullptr);
    return x;
  }
  Named root{'R'};
  Named *b, *c, *d, *e, *f;
};

TEST(ObjectContainerTest, WalksInEveryDirection) {
  Tree t;
  EXPECT_EQ(Walk(t.root, false, false), "BF");
  EXPECT_EQ(Walk(t.root, false, true), "FB");
  EXPECT_EQ(Walk(t.root, true, false), "BCDEF");
  // A recursive walk visits a node before its children; backward is the exact reverse, so E and D
  // come before B, their ancestor.
  EXPECT_EQ(Walk(t.root, true, true), "FEDCB");
  Named empty('X');
  EXPECT_EQ(Walk(empty, true, false), "");
  EXPECT_EQ(Walk(empty, true, true), "");
  // Next without First starts at the first child.
  ORVContainerIterator it(&t.root);
  ASSERT_TRUE(it.Acquire());
  EXPECT_EQ(static_cast<Named*>(t.root.Next(it.Index(), TRUE, nullptr))->name, 'B');
  EXPECT_EQ(static_cast<Named*>(t.root.Next(it.Index(), TRUE, nullptr))->name, 'C');
  it.Release();
  // A recursive walk also borrows cursors from the nested nodes it enters, so after Release the
  // count has to be 0 on the inner nodes as well as on the root.
  for (Node* n : std::vector<Node*>{&t.root, t.b, t.c, t.d, t.e, t.f}) EXPECT_EQ(n->GetCursorsInUse(), 0);
}

TEST(ObjectContainerTest, NestedWalksBorrowMoreThanFiveCursorsAndRunOutInOrder) {
  Tree t;
  // Seven walks at once on one container, each independent.
  std::vector<std::unique_ptr<ORVContainerIterator>> walks;
  for (int i = 0; i < 7; ++i) {
    walks.push_back(std::make_unique<ORVContainerIterator>(&t.root));
    ASSERT_TRUE(walks.back()->Acquire());
    // First puts this walk on B. Had the seven shared a position, the full walk below or a
    // neighbour's Next would have moved it, and they would not all find C next.
    t.root.First(walks.back()->Index(), TRUE, nullptr);
  }
  EXPECT_EQ(Walk(t.root, true, false), "BCDEF");
  for (auto& w : walks) EXPECT_EQ(static_cast<Named*>(t.root.Next(w->Index(), TRUE, nullptr))->name, 'C');
  walks.clear();  // destroyed mid-walk: every cursor of the subtree comes back
  for (Node* n : std::vector<Node*>{&t.root, t.b, t.c, t.d, t.e, t.f}) EXPECT_EQ(n->GetCursorsInUse(), 0);

  // Every cursor lent out: a further walk answers nothing.
  std::vector<int32_t> taken;
  for (int32_t c; (c = t.root.AcquireCursor()) >= 0;) taken.push_back(c);
  EXPECT_EQ(int32_t(taken.size()), ORVRecursiveObjectContainer::kMaxCursors);
  EXPECT_EQ(Walk(t.root, true, false), "?");
  // Cursors run from 0 to kMaxCursors - 1. The values just outside, -1 and kMaxCursors, answer
  // null, so a caller that failed to get a cursor sees an empty walk.
  EXPECT_EQ(t.root.First(-1, TRUE, nullptr), nullptr);
  EXPECT_EQ(t.root.Next(ORVRecursiveObjectContainer::kMaxCursors, TRUE, nullptr), nullptr);
  for (int32_t c : taken) t.root.ReleaseCursor(c);
  // A child without a free cursor is walked as a leaf.
  for (int32_t c; (c = t.b->AcquireCursor()) >= 0;) taken.push_back(c);
  // B itself is still returned, since that needs only the root's cursor, but entering it needs one
  // of B's own, so C, D and E are left out.
  EXPECT_EQ(Walk(t.root, true, false), "BF");
  EXPECT_EQ(Walk(t.root, true, true), "FB");
}

TEST(ObjectContainerTest, EditsKeepOrderAndParents) {
  Named root('R');
  Named *a = new Named('A'), *b = new Named('B'), *c = new Named('C'), *d = new Named('D');
  Named stranger('S');
  root.InsertAfter(a, nullptr);
  root.InsertAfter(b, nullptr);
  root.InsertBefore(c, &stranger);  // not a child: last
  EXPECT_EQ(Walk(root, false, false), "ABC");
  root.InsertAfter(d, &stranger);  // not a child: first
  EXPECT_EQ(Walk(root, false, false), "DABC");
  EXPECT_EQ(d->GetParent(), &root);
  // MoveTo returns the old index, and a target of -1 or one past the end means last: D leaves 0, A
  // leaves 0, then A comes back from 3.
  EXPECT_EQ(root.MoveTo(d, -1), 0);
  EXPECT_EQ(Walk(root, false, false), "ABCD");
  EXPECT_EQ(root.MoveTo(a, 99), 0);
  EXPECT_EQ(Walk(root, false, false), "BCDA");
  EXPECT_EQ(root.MoveTo(a, 0), 3);
  EXPECT_EQ(Walk(root, false, false), "ABCD");
  // For a node that is not a child the result is the child count, 4, and nothing is inserted: the
  // stranger's index is still -1 afterwards.
  EXPECT_EQ(root.MoveTo(&stranger, 1), 4);
  EXPECT_EQ(root.IndexOf(c), 2);
  EXPECT_EQ(root.IndexOf(&stranger), -1);
  EXPECT_EQ(root.ChildAt(3), d);
  EXPECT_EQ(root.ChildAt(4), nullptr);
  EXPECT_EQ(root.ChildAt(-1), nullptr);
  root.InsertBefore(b, nullptr);  // b twice? no: move it instead
  // B is listed twice at this point, and one Remove takes out one entry: the first leaves ABCD,
  // the second the list without B. Both have to go before the delete, or the root's destructor
  // would meet a dead node.
  root.Remove(b, FALSE);
  EXPECT_EQ(Walk(root, false, false), "ABCD");
  root.Remove(b, FALSE);
  delete b;
  // A flat remove of a non-child leaves the other container's child alone.
  Named other('O');
  Named* x = new Named('X');
  other.InsertAfter(x, nullptr);
  EXPECT_EQ(root.Remove(x, FALSE), nullptr);
  EXPECT_EQ(x->GetParent(), &other);
  // A recursive remove of a grandchild keeps the intermediate child.
  Named* g = new Named('G');
  c->InsertAfter(g, nullptr);
  EXPECT_EQ(root.Remove(g, TRUE), g);
  EXPECT_EQ(g->GetParent(), nullptr);
  EXPECT_EQ(c->GetParent(), &root);
  EXPECT_EQ(root.Remove(g, TRUE), nullptr);
  delete g;
}

TEST(ObjectContainerTest, RemovingTheNodeAWalkStandsOnKeepsTheWalkGoing) {
  Tree t;
  ORVContainerIterator it(&t.root);
  ASSERT_TRUE(it.Acquire());
  EXPECT_EQ(t.root.First(it.Index(), TRUE, nullptr), t.b);
  EXPECT_EQ(t.root.Next(it.Index(), TRUE, nullptr), t.c);
  // The walk stands on C, inside the subtree taken out. The next step must leave it and go to F,
  // B's former neighbour; going on to D would return a node from a detached tree.
  t.root.Remove(t.b, FALSE);
  EXPECT_EQ(t.root.Next(it.Index(), TRUE, nullptr), t.f);
  EXPECT_EQ(t.root.Next(it.Index(), TRUE, nullptr), nullptr);
  it.Release();
  EXPECT_EQ(t.b->GetCursorsInUse(), 0);
  delete t.b;
}

// Children (7,1,n) in slot 0's folder.
TEST(ObjectContainerTest, ReadChildrenKeepsFileOrderAndSkipsFaultyRecords) {
  RegisterClasses();
  Container c(kVersion);
  Folder& top = c.Slot(0);
  AddObjectWithEvents(top, kTestCategory, kTestType, 1, {});
  top.Sub(CodeId(-1, -1, -1)).Data(Record().U32(0));           // skipped
  top.Object(3, 6, 1).Data(Record().U32(0));                   // unregistered: silent
  top.Object(kTestCategory, kTestType, 2);                     // no event folders: counted
  top.Class(3, 1).Data(Record().U32(0));                       // a 4-byte record: dropped
  top.Object(0, 0, 0);                                         // nothing registered: silent
  AddObjectWithEvents(top, kTestCategory, kTestType, 3, {});
  Opened o(c);
  o.OpenTop();
  Named root('R');
  root.ReadChildren(o.file);
  ASSERT_EQ(root.GetChildCount(), 2);
  EXPECT_EQ(static_cast<TestObject*>(root.ChildAt(0))->code.number, 1);
  EXPECT_EQ(static_cast<TestObject*>(root.ChildAt(1))->code.number, 3);
  // Seven records yield two children and one count: object 2, which lacks its event folders, adds
  // to the skipped total, while the other four faulty records leave it unchanged.
  EXPECT_EQ(o.file.GetSkipped(), 1);
}

TEST(ObjectContainerTest, DeepTreesAreCutWhileReading) {
  RegisterClasses();
  Container c(kVersion);
  Folder* at = &c.Slot(0);
  for (int i = 1; i <= 70; ++i) at = AddObjectWithEvents(*at, kTestCategory, kTestType, i, {}).object;
  Opened o(c);
  o.OpenTop();
  Named root('R');
  root.ReadChildren(o.file);
  int depth = 0;
  for (Node* n = &root; n->GetChildCount() > 0; n = n->ChildAt(0)) ++depth;
  EXPECT_EQ(depth, ORVRecursiveObjectContainer::kMaxReadDepth);
  // The whole remainder below the limit counts as one skipped record, not one for each level lost.
  EXPECT_EQ(o.file.GetSkipped(), 1);
}

// The class id holds the category in its low 16 bits and the type in its high 16; the test
// resource below is built the same way, with type 2, and is later found as (kTestCategory, 2, 3).
constexpr uint32_t kTestClass = uint32_t(kTestCategory) | uint32_t(kTestType) << 16;

TEST(ObjectTest, AttachRegistersUnderTheInstanceAndDetachReverses) {
  RegisterClasses();
  Log().clear();
  DocApp app;
  app.withPageManager = false;
  TestView view(2);
  ORVPlayerPage page(orv::classid::kPage, 7);
  auto* parent = new TestObject(kTestClass, 1);
  auto* child = new TestObject(kTestClass, 2);
  parent->InsertAfter(child, nullptr);
  page.InsertAfter(parent, nullptr);
  ORVReceiverDirectory* directory = app.GetReceiverDirectory();
  ASSERT_TRUE(page.ShowInView(&view, false));
  EXPECT_EQ(directory->Find(parent->code, view.code, page.code), parent);
  EXPECT_EQ(directory->Find(child->code, view.code, page.code), child);
  EXPECT_EQ(parent->GetView(), &view);
  EXPECT_EQ(Log(), (std::vector<std::string>{"S1", "S2"}));
  // Attached again: filed once, under the current address only.
  int32_t used = directory->GetUsed();
  ORVPlayerPage other(orv::classid::kPage, 8);
  // Attached a second time without a detach in between. The old entry has to be dropped as the new
  // one is filed: the used count stays the same, and the old address finds nothing. The other page
  // is in no view, so the view part of the new address is (0, 0, 0).
  parent->Attach(&other, 1);
  EXPECT_EQ(directory->GetUsed(), used);
  EXPECT_EQ(directory->Find(parent->code, view.code, page.code), nullptr);
  EXPECT_EQ(directory->Find(parent->code, ORVObjectCode(0, 0, 0), other.code), parent);
  parent->Attach(&page, 1);
  EXPECT_EQ(directory->Find(parent->code, view.code, page.code), parent);
  page.ReleaseFromView(&view);
  EXPECT_EQ(directory->Find(parent->code, view.code, page.code), nullptr);
  EXPECT_EQ(directory->Find(child->code, view.code, page.code), nullptr);
  // The pointer goes while the codes stay, so code that asks whether an object is in a view has to
  // test GetView, not the view code.
  EXPECT_EQ(parent->GetView(), nullptr);
  EXPECT_TRUE(parent->GetViewCode().Equals(view.code));  // the codes stay
  Log().clear();
}

TEST(ObjectTest, CloneCopiesChildrenAndEventsDeeply) {
  RegisterClasses();
  TestObject source(kTestClass, 1);
  source.InsertAfter(new TestObject(kTestClass, 2), nullptr);
  source.InsertAfter(new TestResource(uint32_t(kTestCategory) | 2u << 16, 3), nullptr);
  auto* e = new ORVEvent;
  auto* condition = new ORVEventCondition;
  condition->operand = "a";
  e->SetCondition(condition);
  source.properties.events.Append(e);
  source.properties.eventMap.Append(new ORVMouseTrigger(2), 0);
  std::unique_ptr<ORVObject> copy(source.Clone());
  auto* clone = dynamic_cast<TestObject*>(copy.get());
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->GetChildCount(), 2);
  EXPECT_EQ(static_cast<TestObject*>(clone->ChildAt(0))->code.number, 2);
  EXPECT_NE(dynamic_cast<TestResource*>(clone->ChildAt(1)), nullptr);
  EXPECT_EQ(clone->GetView(), nullptr);
  EXPECT_FALSE(clone->IsRegistered());
  // Editing the clone's condition must leave the source's operand at "a"; a copy that shared the
  // condition would change both.
  clone->properties.events.At(0)->GetCondition()->operand = "b";
  EXPECT_STREQ(condition->operand.CStrOrEmpty(), "a");
  EXPECT_TRUE(clone->HasEventFor(ORVMouseTrigger(2)));
  EXPECT_TRUE(clone->IsSameObject(source));
  EXPECT_EQ(clone->FindChildByCode(ORVObjectCode(kTestCategory, 2, 3), FALSE), clone->ChildAt(1));
  EXPECT_EQ(clone->GetNthResourceChild(0), clone->ChildAt(1));
  EXPECT_EQ(clone->GetNthResourceChild(1), nullptr);
  EXPECT_EQ(clone->FindResourceChild(ORVObjectCode(kTestCategory, 2, 3)), clone->ChildAt(1));
  // Child 2 has exactly this code but is not a resource object, so this search passes over it.
  EXPECT_EQ(clone->FindResourceChild(ORVObjectCode(kTestCategory, kTestType, 2)), nullptr);
}

TEST(ObjectTest, MediaNoticesOnlyFromInteractiveViews) {
  RegisterClasses();
  DocApp app;
  app.withPageManager = false;
  ORVPlayerPage page(orv::classid::kPage, 7);
  auto* media = new TestObject(kTestClass, 1);
  page.InsertAfter(media, nullptr);
  media->SendSyncStarted();  // not attached
  TestView print(4, false);
  page.ShowInView(&print, false);
  media->SendSyncStarted();
  EXPECT_TRUE(app.broadcasts.empty());
  page.ReleaseFromView(&print);
  TestView view(1);
  page.ShowInView(&view, false);
  media->SendSyncStarted();
  media->SendSyncStopped();
  EXPECT_EQ(app.broadcasts, (std::vector<uint32_t>{700, 701}));
  page.ReleaseFromView(&view);
  Log().clear();
}

TEST(ObjectTest, ShowAndHideReachChildrenOneLevelDeeper) {
  RegisterClasses();
  Log().clear();
  TestObject root(kTestClass, 1);
  auto* child = new TestObject(kTestClass, 2);
  child->InsertAfter(new TestObject(kTestClass, 3), nullptr);
  root.InsertAfter(child, nullptr);
  root.InsertAfter(new TestObject(kTestClass, 4), nullptr);
  root.Show(0);
  root.Hide(5);
  // Log entries read sign, object number, then the value received. Show(0) gives object 1 the
  // value 0, its children 2 and 4 the value 1, and the grandchild 3 the value 2; Hide starts from
  // 5 and gives 5, 6, 7, 6. Parents come before their children.
  EXPECT_EQ(Log(), (std::vector<std::string>{"+1@0", "+2@1", "+3@2", "+4@1", "-1@5", "-2@6", "-3@7", "-4@6"}));
  Log().clear();
}

}  // namespace
