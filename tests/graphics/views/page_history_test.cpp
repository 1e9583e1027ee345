/*
 * Drives a page history by itself, with no view or publication: pages are pushed, then walked with
 * steps that report through their answer whether there was a page to go to.
 */
#include "graphics/page_history.h"

#include <gtest/gtest.h>

namespace {

ORVObjectCode P(int32_t n) { return ORVObjectCode(0, 4, n); }

TEST(PageHistory, BackAndForwardWalkThePushedPages) {
  ORVPageHistory h;
  ORVObjectCode out;
  EXPECT_FALSE(h.Back(out));
  EXPECT_FALSE(h.Forward(out));
  h.Push(P(1));
  // The first page has nothing behind it.
  EXPECT_FALSE(h.Back(out));
  h.Push(P(2));
  h.Push(P(3));
  // The page pushed last is the current one, so the first step back from 3 gives 2.
  ASSERT_TRUE(h.Back(out));
  EXPECT_EQ(out, P(2));
  ASSERT_TRUE(h.Back(out));
  EXPECT_EQ(out, P(1));
  EXPECT_FALSE(h.Back(out));
  ASSERT_TRUE(h.Forward(out));
  EXPECT_EQ(out, P(2));
  ASSERT_TRUE(h.Forward(out));
  EXPECT_EQ(out, P(3));
  EXPECT_FALSE(h.Forward(out));
}

TEST(PageHistory, PushAfterBackForgetsTheForwardPages) {
  ORVPageHistory h;
  ORVObjectCode out;
  for (int n = 1; n <= 4; ++n) h.Push(P(n));
  ASSERT_TRUE(h.Back(out));
  ASSERT_TRUE(h.Back(out));
  EXPECT_EQ(out, P(2));
  // The cursor stands on 2 here, so 7 replaces 3 and 4 and has 2 behind it.
  h.Push(P(7));
  EXPECT_FALSE(h.Forward(out));
  ASSERT_TRUE(h.Back(out));
  EXPECT_EQ(out, P(2));
}

TEST(PageHistory, AFullHistoryDropsItsOldestEntry) {
  ORVPageHistory h;
  ORVObjectCode out;
  for (int n = 1; n <= 25; ++n) h.Push(P(n));
  EXPECT_EQ(h.GetCursor(), ORVPageHistory::kEntries - 1);
  int steps = 0;
  while (h.Back(out)) ++steps;
  // 20 entries kept: 6 to 25, and 19 steps back reach the oldest.
  EXPECT_EQ(steps, ORVPageHistory::kEntries - 1);
  // The failed step that ended the loop left the last page found in out.
  EXPECT_EQ(out, P(6));
  for (int i = 0; i < 19; ++i) ASSERT_TRUE(h.Forward(out));
  EXPECT_EQ(out, P(25));
  EXPECT_FALSE(h.Forward(out));
}

}  // namespace
