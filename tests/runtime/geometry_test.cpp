// Rectangles and points: set operations, aspect fitting, stored forms.
#include <gtest/gtest.h>

#include "library/point.h"
#include "library/rect.h"
#include "orvfile/record_reader.h"
#include "runtime_fixture.h"
#include "tools/container_writer.h"

namespace {

using orv::writer::Container;
using orv::writer::Record;
using runtime_test::Opened;
using runtime_test::OpenTop;

struct IntersectCase {
  ORVRect a, b, expected;
  bool answer;
};

// The result takes the larger left and top and the smaller right and bottom. For the fifth row
// that is left max(-5, -10) = -5, top max(-5, 0) = 0, right min(5, 0) = 0 and bottom min(5, 10) =
// 5.
TEST(RectTest, IntersectTable) {
  const IntersectCase cases[] = {
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, false},  // touching edges share nothing
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, true},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
      {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 0, 0, 0}, false},
      {{-5, -5, 5, 5}, {-10, 0, 0, 10}, {-5, 0, 0, 5}, true},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {1, 1, 2, 2}, {1, 1, 2, 2}, true},
  };
  for (const auto& c : cases) {
    // The 99s would show through if a failed intersection left the rectangle as it was. It must be
    // set to zeros instead.
    ORVRect r(99, 99, 99, 99);
    EXPECT_EQ(r.Intersect(c.a, c.b), c.answer);
    EXPECT_EQ(r, c.expected);
  }
}

TEST(RectTest, ClipToKeepsAnInvertedResult) {
  ORVRect r(0, 0, 10, 10);
  // The left edge becomes 20 and the right stays 10, yet the answer is true. Unlike Intersect,
  // ClipTo does not zero an empty result, so its answer does not tell a caller that anything is
  // left.
  EXPECT_TRUE(r.ClipTo(ORVRect(20, 20, 30, 30)));
  EXPECT_EQ(r, ORVRect(20, 20, 10, 10));
}

// The steps build on one rectangle, so each expected value starts from the one before. Inflate(2,
// 1) moves every edge outward: -3 - 2 = -5, 5 - 1 = 4, 10 + 2 = 12 and 20 + 1 = 21.
TEST(RectTest, UnionInflateOffsetAndPoints) {
  ORVRect u;
  u.Union(ORVRect(0, 5, 10, 10), ORVRect(-3, 7, 4, 20));
  EXPECT_EQ(u, ORVRect(-3, 5, 10, 20));
  u.Inflate(2, 1);
  EXPECT_EQ(u, ORVRect(-5, 4, 12, 21));
  EXPECT_EQ(u.Offset(5, -4), ORVRect(0, 0, 17, 17));
  EXPECT_EQ(u, ORVRect(-5, 4, 12, 21));  // Offset answers a copy
  u.AddPoint(ORVPoint(5, -4));
  EXPECT_EQ(u, ORVRect(0, 0, 17, 17));
  u.SubtractPoint(ORVPoint(1, 2));
  EXPECT_EQ(u, ORVRect(-1, -2, 16, 15));
  RECT w = u;
  EXPECT_EQ(w.left, -1);
  EXPECT_EQ(w.bottom, 15);
}

// With centre false the fitted shape stays at the box's left and top, and the spare room is all on
// the far side.
struct FitCase {
  ORVRect box, shape;
  bool centre;
  ORVRect expected;
};

// In the 4:1 row the box is 100 by 50, so the full width gives a height of 25. Half of the 25 left
// over, rounded down, is 12, which puts the top at 22 and the bottom at 47. In the last row 60000
// * 40000 is 2400000000, already more than a signed 32-bit value holds.
TEST(RectTest, FitAspectTable) {
  const FitCase cases[] = {
      {{0, 0, 200, 100}, {0, 0, 100, 100}, true, {50, 0, 150, 100}},
      {{0, 0, 200, 100}, {0, 0, 100, 100}, false, {0, 0, 100, 100}},
      {{0, 0, 100, 200}, {0, 0, 100, 100}, true, {0, 50, 100, 150}},
      {{10, 10, 110, 60}, {0, 0, 4, 1}, true, {10, 22, 110, 47}},  // wide shape: height shrinks
      {{0, 0, 200, 100}, {0, 0, 0, 50}, true, {0, 0, 200, 100}},   // no width: unchanged
      {{0, 0, 200, 100}, {0, 0, 50, 0}, true, {0, 0, 200, 100}},   // no height: unchanged
      {{0, 0, 300, 300}, {0, 0, 2, 2}, true, {0, 0, 300, 300}},    // same ratio
      // Products beyond 32 bits must not overflow.
      {{0, 0, 60000, 40000}, {0, 0, 60000, 60000}, true, {10000, 0, 50000, 40000}},
  };
  for (const auto& c : cases) {
    ORVRect r = c.box;
    r.FitAspect(c.shape, c.centre);
    EXPECT_EQ(r, c.expected) << c.box.right << "x" << c.box.bottom;
  }
}

// The stored rectangle as it ends after `keep` of its 16 bytes.
ORVRect ReadStoredRect(size_t keep) {
  Record full;
  full.I32(-7).I32(8).I32(300).I32(400);
  orv::writer::Bytes bytes(full.bytes().begin(), full.bytes().begin() + static_cast<std::ptrdiff_t>(keep));
  Container c(0x4000003);
  c.Slot(0).Data(bytes);
  Opened o(c.Serialise());
  EXPECT_TRUE(o.opened);
  OpenTop(o.file, 0);
  // The edges start at 1, so a zero in the result was written by Read and is not a leftover.
  ORVRect r(1, 1, 1, 1);
  ORVRecordReader reader(o.file);
  r.Read(reader);
  EXPECT_FALSE(reader.Overrun());  // every edge is optional
  o.file.CloseFolder();
  return r;
}

// Each edge takes four bytes. Keeping 10 leaves two whole edges and two bytes of the third, which
// then counts as missing.
TEST(RectTest, ReadGivesZeroForEachEdgeTheRecordLacks) {
  EXPECT_EQ(ReadStoredRect(16), ORVRect(-7, 8, 300, 400));
  EXPECT_EQ(ReadStoredRect(8), ORVRect(-7, 8, 0, 0));
  EXPECT_EQ(ReadStoredRect(10), ORVRect(-7, 8, 0, 0));  // a partial edge is no edge
  EXPECT_EQ(ReadStoredRect(0), ORVRect(0, 0, 0, 0));
}

// The record holds x alone. The preset y of 5 must become 0, not survive.
TEST(PointTest, ReadGivesZeroWhenTheRecordEnds) {
  Container c(0x4000003);
  c.Slot(0).Data(Record().I32(-3).bytes());
  Opened o(c.Serialise());
  OpenTop(o.file, 0);
  ORVPoint p(5, 5);
  ORVRecordReader reader(o.file);
  p.Read(reader);
  EXPECT_EQ(p, ORVPoint(-3, 0));
}

}  // namespace
