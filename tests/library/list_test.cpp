/*
 * Tests the singly and doubly linked lists through their public calls. A walk needs a cursor: a
 * guard acquires one from the list, its index is passed to FirstAt and NextAt, or LastAt and
 * PrevAt, and the cursor goes back when the guard leaves scope. Two helpers collect such walks
 * into vectors, which the insertion and removal tests compare with the expected order. The
 * remaining tests cover the cursors themselves, namely how they are lent, run out, nest and
 * survive an exception, and the freeing of leftover nodes.
 */
#include "library/list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "library/string.h"

namespace {

// Works for both list types. The result of Acquire isn't checked: with no cursor free the index is
// -1, FirstAt fails and the vector comes back empty. Callers must therefore not hold the list's
// last cursor, or a full list would look empty.
template <typename L>
std::vector<int> Forward(L& list) {
  std::vector<int> out;
  KZListCursorGuard guard(list);
  guard.Acquire();
  int v;
  for (bool ok = list.FirstAt(v, guard.Index()); ok; ok = list.NextAt(v, guard.Index())) out.push_back(v);
  return out;
}

// Walks from the tail through the backward links, so a node linked properly in one direction only
// shows up as a difference from Forward.
std::vector<int> Backward(KZDoubleList<int>& list) {
  std::vector<int> out;
  KZListCursorGuard guard(list);
  guard.Acquire();
  int v;
  for (bool ok = list.LastAt(v, guard.Index()); ok; ok = list.PrevAt(v, guard.Index())) out.push_back(v);
  return out;
}

TEST(KZListTest, AppendPrependRemove) {
  KZList<int> list;
  list.Append(2);
  list.Append(3);
  list.Prepend(1);
  list.Append(2);
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 2}));
  EXPECT_EQ(list.GetCount(), 4);

  // A value stored twice: the first node goes.
  EXPECT_TRUE(list.Remove(2));
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 3, 2}));
  EXPECT_FALSE(list.Remove(7));
  EXPECT_EQ(list.GetCount(), 3);
  // Takes the head, then the tail, then the only node left, so both ends of the list have to be
  // updated on the way to empty.
  EXPECT_TRUE(list.Remove(1));
  EXPECT_TRUE(list.Remove(2));
  EXPECT_TRUE(list.Remove(3));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(Forward(list), std::vector<int>{});
}

TEST(KZListTest, ValuesCompareByEquality) {
  KZList<KZString> names;
  names.Append(KZString("a"));
  names.Append(KZString("b"));
  EXPECT_TRUE(names.Remove(KZString("b")));
  EXPECT_FALSE(names.Remove(KZString("B")));
  EXPECT_EQ(names.GetCount(), 1);
}

TEST(KZDoubleListTest, Insertions) {
  struct Case {
    const char* name;
    std::vector<int> start;
    bool after;  // InsertAfter, else InsertBefore
    int value;
    bool hasPosition;
    int position;
    std::vector<int> expected;
  };
  // The search direction shows with duplicates: in {1, 2, 1}, inserting 9 after 1 lands behind the
  // last 1, and inserting it before 1 lands ahead of the first. A position value that isn't in the
  // list sends the new node to the opposite end from a null one: after a missing value it goes
  // first, before a missing value it goes last.
  const Case cases[] = {
      {"after null appends", {1, 2}, true, 9, false, 0, {1, 2, 9}},
      {"after found", {1, 2, 3}, true, 9, true, 2, {1, 2, 9, 3}},
      {"after the last of two equal", {1, 2, 1}, true, 9, true, 1, {1, 2, 1, 9}},
      {"after missing goes first", {1, 2}, true, 9, true, 5, {9, 1, 2}},
      {"after into empty", {}, true, 9, true, 5, {9}},
      {"before null prepends", {1, 2}, false, 9, false, 0, {9, 1, 2}},
      {"before found", {1, 2, 3}, false, 9, true, 2, {1, 9, 2, 3}},
      {"before the first of two equal", {1, 2, 1}, false, 9, true, 1, {9, 1, 2, 1}},
      {"before missing goes last", {1, 2}, false, 9, true, 5, {1, 2, 9}},
      {"before into empty", {}, false, 9, false, 0, {9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KZDoubleList<int> list;
    for (int v : c.start) list.InsertAfter(v, nullptr);
    const int* pos = c.hasPosition ? &c.position : nullptr;
    if (c.after)
      list.InsertAfter(c.value, pos);
    else
      list.InsertBefore(c.value, pos);
    EXPECT_EQ(Forward(list), c.expected);
    // Reading the expected values in reverse checks the backward links as well as the forward
    // ones.
    std::vector<int> reversed(c.expected.rbegin(), c.expected.rend());
    EXPECT_EQ(Backward(list), reversed);
    EXPECT_EQ(list.GetCount(), static_cast<int32_t>(c.expected.size()));
  }
}

TEST(KZDoubleListTest, RemoveTakesTheLastEqualNode) {
  KZDoubleList<int> list;
  for (int v : {1, 2, 3, 2, 4}) list.InsertAfter(v, nullptr);
  // The 2 between 3 and 4 goes, leaving 1, 2, 3, 4; KZList would have dropped the earlier one.
  EXPECT_TRUE(list.Remove(2));
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(list.Remove(4));
  EXPECT_TRUE(list.Remove(1));
  EXPECT_EQ(Forward(list), (std::vector<int>{2, 3}));
  EXPECT_EQ(Backward(list), (std::vector<int>{3, 2}));
  EXPECT_FALSE(list.Remove(9));
  EXPECT_EQ(list.GetCount(), 2);
}

TEST(KZListTest, WalkStaysEndedAfterTheEnd) {
  KZList<int> list;
  list.Append(1);
  KZListCursorGuard guard(list);
  ASSERT_TRUE(guard.Acquire());
  int v = 0;
  EXPECT_TRUE(list.FirstAt(v, guard.Index()));
  // The failed step leaves v alone, so it still holds 1 at the end. Further steps must keep
  // failing and not start again at the head.
  EXPECT_FALSE(list.NextAt(v, guard.Index()));
  EXPECT_FALSE(list.NextAt(v, guard.Index()));
  EXPECT_FALSE(list.NextAt(v, guard.Index()));
  EXPECT_EQ(v, 1);

  KZDoubleList<int> dlist;
  dlist.InsertAfter(1, nullptr);
  KZListCursorGuard dguard(dlist);
  ASSERT_TRUE(dguard.Acquire());
  EXPECT_TRUE(dlist.LastAt(v, dguard.Index()));
  EXPECT_FALSE(dlist.PrevAt(v, dguard.Index()));
  EXPECT_FALSE(dlist.PrevAt(v, dguard.Index()));
  // A walk that ran off the front can't be turned around either: the ended state holds for both
  // directions.
  EXPECT_FALSE(dlist.NextAt(v, dguard.Index()));
}

TEST(KZListTest, CursorsAreLentLowestFirstUntilExhausted) {
  KZList<int, 2> list;
  list.Append(1);
  // The value -7 is no valid index, so it shows whether a failed acquire wrote to its output.
  int32_t a = -7, b = -7, c = -7;
  EXPECT_EQ(list.AcquireCursor(&a), 0);
  EXPECT_EQ(list.AcquireCursor(&b), 1);
  EXPECT_EQ(list.AcquireCursor(&c), 2);  // all lent out: N
  EXPECT_EQ(c, -7);
  EXPECT_EQ(list.Users(), 2);
  list.ReleaseCursor(0);
  EXPECT_EQ(list.Users(), 1);
  // Cursor 1 is still lent, so the freed 0 is the lowest available and is handed out again.
  EXPECT_EQ(list.AcquireCursor(&c), 0);
  EXPECT_EQ(c, 0);
  list.ReleaseCursor(0);
  list.ReleaseCursor(1);
  list.ReleaseCursor(1);  // a second release changes nothing
  EXPECT_EQ(list.Users(), 0);
}

TEST(KZListTest, ExhaustedGuardWalksNothing) {
  // With the default template argument the list has a single cursor, which the first guard takes.
  KZList<int> list;
  list.Append(1);
  KZListCursorGuard first(list);
  ASSERT_TRUE(first.Acquire());
  KZListCursorGuard second(list);
  EXPECT_FALSE(second.Acquire());
  EXPECT_EQ(second.Index(), -1);
  int v = 0;
  EXPECT_FALSE(list.FirstAt(v, second.Index()));
  EXPECT_FALSE(list.NextAt(v, second.Index()));
  EXPECT_FALSE(list.FirstAt(v, 1));  // past N
  EXPECT_EQ(v, 0);
  // This guard holds nothing, so releasing it must not lower the count of cursors in use.
  second.Release();
  EXPECT_EQ(list.Users(), 1);  // the first guard's cursor is untouched
}

TEST(KZListTest, NestedWalksKeepTheirOwnPositions) {
  // Nesting needs two cursors, one for each level; with a single one the inner Acquire would fail.
  KZList<int, 2> list;
  for (int v : {1, 2, 3}) list.Append(v);
  std::vector<std::pair<int, int>> seen;
  KZListCursorGuard outer(list);
  ASSERT_TRUE(outer.Acquire());
  EXPECT_EQ(outer.Index(), 0);
  int a, b;
  for (bool ok = list.FirstAt(a, outer.Index()); ok; ok = list.NextAt(a, outer.Index())) {
    // Made anew on each outer pass and released at its end, so the inner walk gets index 1 all
    // three times.
    KZListCursorGuard inner(list);
    ASSERT_TRUE(inner.Acquire());
    EXPECT_EQ(inner.Index(), 1);
    for (bool ok2 = list.FirstAt(b, inner.Index()); ok2; ok2 = list.NextAt(b, inner.Index()))
      seen.push_back({a, b});
  }
  // Three outer values times three inner ones; a shared position would cut the outer walk short.
  EXPECT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen.back(), std::make_pair(3, 3));
}

TEST(KZListTest, GuardGivesTheCursorBackOnAnException) {
  KZDoubleList<int> list;
  list.InsertAfter(1, nullptr);
  try {
    KZListCursorGuard guard(list);
    guard.Acquire();
    EXPECT_EQ(list.Users(), 1);
    throw std::runtime_error("walk failed");
  } catch (const std::runtime_error&) {
  }
  // Unwinding destroyed the guard before the handler ran, so its cursor is already back and can be
  // lent again as index 0.
  EXPECT_EQ(list.Users(), 0);
  KZListCursorGuard again(list);
  EXPECT_TRUE(again.Acquire());
  EXPECT_EQ(again.Index(), 0);
}

// The destructors free the nodes an owner left; the sanitizer build
// catches a leak here.
TEST(KZListTest, DestructorsFreeLeftNodes) {
  auto* list = new KZList<KZString>;
  list->Append(KZString("left behind"));
  list->Append(KZString("too"));
  delete list;
  auto* dlist = new KZDoubleList<KZString, 5>;
  dlist->InsertAfter(KZString("x"), nullptr);
  delete dlist;
}

}  // namespace
