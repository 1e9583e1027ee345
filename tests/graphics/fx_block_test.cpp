/*
 * Checks the order in which a grid of blocks is revealed, then the effect that uses that order to
 * uncover or hide an object. The order tests drain an ORVBlockOrder into a list of cells and
 * compare it with hand-worked text, a reference model or plain coverage counts. The effect tests
 * reuse the same walk to predict which rectangles DrawStep touches, reading results from the mask,
 * the recorded invalidations or the captured Paint calls. Random orders draw from one shared
 * generator, so a test that predicts them has to reseed before each run it compares.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "graphics/fx_block.h"
#include "platform/crt/rand.h"

using orv::fx::BlockCell;
using orv::fx::ORVBlockOrder;

namespace {

// Start must come first, because RevealNext continues from the state it sets up. The limit ends
// the loop even if an order never reports that it is finished; the largest grid walked here, 37 x
// 23, needs 851 cells.
std::vector<BlockCell> Walk(int32_t columns, int32_t rows, int32_t pattern, size_t limit = 100000) {
  ORVBlockOrder order;
  order.Start(columns, rows, pattern);
  std::vector<BlockCell> cells;
  BlockCell cell;
  while (cells.size() < limit && order.RevealNext(cell)) cells.push_back(cell);
  return cells;
}

std::string Text(const std::vector<BlockCell>& cells) {
  std::string text;
  for (const auto& cell : cells) text += "(" + std::to_string(cell.column) + "," + std::to_string(cell.row) + ")";
  return text;
}

// The expected text lists cells as (column,row) in reveal order. In the table, patterns 0, 2, 4
// and 6 snake along rows or columns from a corner, 1, 3, 5 and 7 zigzag along diagonals, 8 spirals
// inward and 9 spirals outward.
struct OrderCase {
  int32_t columns, rows, pattern;
  const char* expected;
};

// Worked by hand from the step rules of each order.
const OrderCase kOrders[] = {
    {3, 2, 0, "(2,0)(1,0)(0,0)(0,1)(1,1)(2,1)"}, {3, 2, 1, "(2,0)(1,0)(2,1)(1,1)(0,0)(0,1)"},
    {3, 2, 2, "(2,1)(2,0)(1,0)(1,1)(0,1)(0,0)"}, {3, 2, 3, "(2,1)(2,0)(1,1)(0,1)(1,0)(0,0)"},
    {3, 2, 4, "(0,1)(1,1)(2,1)(2,0)(1,0)(0,0)"}, {3, 2, 5, "(0,1)(1,1)(0,0)(1,0)(2,1)(2,0)"},
    {3, 2, 6, "(0,0)(0,1)(1,1)(1,0)(2,0)(2,1)"}, {3, 2, 7, "(0,0)(0,1)(1,0)(2,0)(1,1)(2,1)"},
    {3, 2, 8, "(0,0)(0,1)(1,1)(2,1)(2,0)(1,0)"}, {3, 2, 9, "(1,0)(2,0)(2,1)(1,1)(0,1)(0,0)"},
    {3, 3, 7, "(0,0)(0,1)(1,0)(2,0)(1,1)(0,2)(1,2)(2,1)(2,2)"},
    {3, 3, 8, "(0,0)(0,1)(0,2)(1,2)(2,2)(2,1)(2,0)(1,0)(1,1)"},
    {3, 3, 9, "(1,1)(1,0)(2,0)(2,1)(2,2)(1,2)(0,2)(0,1)(0,0)"},
    // The inward spiral would leave a single row at once; it takes the first
    // unrevealed block instead.
    {4, 1, 8, "(0,0)(1,0)(2,0)(3,0)"},
};

TEST(BlockOrder, RevealsTheBlocksInEachPatternsOrder) {
  for (const auto& c : kOrders) {
    EXPECT_EQ(Text(Walk(c.columns, c.rows, c.pattern)), c.expected)
        << c.columns << "x" << c.rows << " pattern " << c.pattern;
  }
}

// Three checks together prove a permutation: cells lie inside the grid, their number equals
// columns * rows, and the set of distinct cells is just as large. The count alone would not do,
// since an order that repeats one block can still return the right number of cells.
TEST(BlockOrder, EveryPatternRevealsEachBlockOnceOnEveryGrid) {
  orv::crt::srand(1);
  for (int32_t pattern = 0; pattern <= 10; ++pattern) {
    for (int32_t columns = 1; columns <= 12; ++columns) {
      for (int32_t rows = 1; rows <= 12; ++rows) {
        const auto cells = Walk(columns, rows, pattern);
        std::set<std::pair<int32_t, int32_t>> seen;
        for (const auto& cell : cells) {
          ASSERT_TRUE(cell.column >= 0 && cell.column < columns && cell.row >= 0 && cell.row < rows)
              << columns << "x" << rows << " pattern " << pattern << ": " << Text(cells);
          seen.insert({cell.column, cell.row});
        }
        ASSERT_EQ(cells.size(), size_t(columns * rows)) << columns << "x" << rows << " pattern " << pattern;
        ASSERT_EQ(seen.size(), cells.size()) << columns << "x" << rows << " pattern " << pattern << ": "
                                             << Text(cells);
      }
    }
  }
}

TEST(BlockOrder, RandomOrderFollowsTheSharedGenerator) {
  orv::crt::srand(1);
  const auto first = Walk(5, 4, 10);
  orv::crt::srand(1);
  EXPECT_EQ(Text(Walk(5, 4, 10)), Text(first));
  // The first pick is rand() % total; the next the r-th unused block.
  orv::crt::srand(1);
  const int32_t b = orv::crt::rand() % 20;
  const int32_t r = orv::crt::rand() % 19;
  // Skips over the block already taken: with b = 7, r = 6 stays 6, while r = 7 becomes 8, which is
  // column 3, row 1 on five columns.
  const int32_t second = r < b ? r : r + 1;
  EXPECT_EQ(Text({first[0], first[1]}), Text({{b % 5, b / 5}, {second % 5, second / 5}}));
}

// Each pick is the r-th unused block in index order, r := rand() % blocks
// left, on a grid too large to scan block by block at every step.
TEST(BlockOrder, RandomOrderPicksTheRthUnusedBlockOnLargeGrids) {
  orv::crt::srand(3);
  const auto cells = Walk(37, 23, 10);
  orv::crt::srand(3);
  std::vector<int32_t> unused(37 * 23);
  for (size_t i = 0; i < unused.size(); ++i) unused[i] = int32_t(i);
  std::vector<BlockCell> expected;
  // The model erases the picked index and keeps the rest sorted, so position r is the r-th unused
  // block. Index 100 on 37 columns maps to column 26, row 2.
  while (!unused.empty()) {
    const size_t r = size_t(orv::crt::rand()) % unused.size();
    expected.push_back({unused[r] % 37, unused[r] / 37});
    unused.erase(unused.begin() + ptrdiff_t(r));
  }
  EXPECT_EQ(Text(cells), Text(expected));

  const int32_t side = orv::fx::kMaxBlockGridSide;
  // At the largest side, the random order gets a full square, while pattern 8 gets a single row,
  // where it has to look for the first unrevealed block.
  for (int32_t pattern : {10, 8}) {
    ORVBlockOrder order;
    order.Start(side, pattern == 8 ? 1 : side, pattern);
    std::vector<uint8_t> seen(size_t(order.Total()), 0);
    BlockCell cell;
    int32_t twice = 0, outside = 0;
    while (order.RevealNext(cell)) {
      if (cell.column < 0 || cell.column >= order.Columns() || cell.row < 0 || cell.row >= order.Rows()) {
        // Bad cells are counted and skipped, because using them as an index could write outside
        // the seen array.
        ++outside;
        continue;
      }
      twice += seen[size_t(cell.row) * size_t(order.Columns()) + size_t(cell.column)]++ ? 1 : 0;
    }
    EXPECT_EQ(order.Done(), order.Total()) << "pattern " << pattern;
    EXPECT_EQ(twice + outside, 0) << "pattern " << pattern;
  }
}

TEST(BlockOrder, PatternsWithoutAnOrderStayOnTheFirstBlock) {
  // The walk still ends after as many steps as the grid has blocks, four here, though it never
  // leaves (0,0).
  EXPECT_EQ(Text(Walk(2, 2, 11)), "(0,0)(0,0)(0,0)(0,0)");
  EXPECT_EQ(Text(Walk(2, 1, -1)), "(0,0)(0,0)");
}

// Sides of zero or less are raised to 1, and large sides are cut to the limit, so Total stays at
// least 1.
TEST(BlockOrder, DegenerateGridsBecomeOneBlock) {
  ORVBlockOrder order;
  order.Start(0, -3, 10);
  EXPECT_EQ(order.Total(), 1);
  order.Start(5000, 5000, 0);
  EXPECT_EQ(order.Total(), orv::fx::kMaxBlockGridSide * orv::fx::kMaxBlockGridSide);
}

// Width 10 in three columns puts the inner edges at 10 / 3 = 3 and 20 / 3 = 6, and height 7 puts
// them at 2 and 4. The last column and row absorb the remainder, so blocks meet without gaps.
TEST(BlockRect, EdgesFallOnTruncatedFractions) {
  const ORVRect rect(10, 20, 20, 27);
  struct {
    BlockCell cell;
    ORVRect expected;
  } cases[] = {
      {{0, 0}, {10, 20, 13, 22}}, {{1, 0}, {13, 20, 16, 22}}, {{2, 2}, {16, 24, 20, 27}}, {{2, 1}, {16, 22, 20, 24}}};
  for (const auto& c : cases) {
    const ORVRect got = orv::fx::BlockRect(rect, 3, 3, c.cell);
    EXPECT_EQ(got, c.expected) << c.cell.column << "," << c.cell.row;
  }
}

}  // namespace

// ---- The effect on an object's own surface -----------------------------------

#include "graphics/drawing_surface.h"
#include "graphics/memory_bitmap.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using graphics_test::TestApp;

using graphics_test::InvalidationProbe;

class ProbeBlockFX : public ORVBlockFX {
 public:
  using ORVBlockFX::ORVBlockFX;
  using ORVBlockFX::DrawStep;
  // Mask pixels count from (0,0) wherever the object lies, so just the size of the rectangle
  // matters here.
  int32_t ShownPixels() {
    int32_t shown = 0;
    const ORVRect r = GetRect();
    for (int32_t y = 0; y < r.Height(); ++y)
      for (int32_t x = 0; x < r.Width(); ++x) shown += GetPixel(mask->GetDC(), x, y) != 0 ? 1 : 0;
    return shown;
  }
};

ORVBlockFX::BlockFXProperties BlockProperties(int32_t columns, int32_t rows, int32_t pattern) {
  ORVBlockFX::BlockFXProperties properties;
  properties.columns = columns;
  properties.rows = rows;
  properties.pattern = pattern;
  return properties;
}

TEST(BlockFX, EachStepRevealsItsBlocksOnTheMaskInOrder) {
  TestApp app;
  const ORVRect bounds(100, 50, 140, 80);  // 4 x 3 blocks of 10 x 10
  InvalidationProbe image(bounds);
  ProbeBlockFX fx(BlockProperties(4, 3, 6), &image, nullptr, nullptr);
  fx.Start(FALSE);
  ASSERT_EQ(fx.GetTotal(), 12);
  EXPECT_EQ(fx.GetStepsPerUpdate(), 1);
  EXPECT_EQ(fx.ShownPixels(), 0);
  image.invalidated.clear();

  const auto order = Walk(4, 3, 6);
  // DrawStep takes a running total, not an increment: these calls reveal 1, 1, 3, 7 and 0 new
  // blocks. The repeated 12 shows that a finished effect invalidates nothing more.
  const int32_t steps[] = {1, 2, 5, 12, 12};
  int32_t revealed = 0;
  for (int32_t step : steps) {
    fx.DrawStep(step);
    EXPECT_EQ(fx.ShownPixels(), step * 100) << "step " << step;
    for (; revealed < step; ++revealed) {
      ASSERT_LT(size_t(revealed), image.invalidated.size());
      // Invalidated rectangles use the object's own coordinates, unlike the mask, so cell (0,0)
      // gives (100,50,110,60).
      EXPECT_EQ(image.invalidated[size_t(revealed)], orv::fx::BlockRect(bounds, 4, 3, order[size_t(revealed)]));
    }
  }
  EXPECT_EQ(image.invalidated.size(), size_t(12));
}

// In reverse the mask starts full and steps clear it: 600 pixels less four blocks of 100 leaves
// 200.
TEST(BlockFX, ReverseHidesTheImageBlockByBlock) {
  TestApp app;
  InvalidationProbe image(ORVRect(0, 0, 30, 20));  // 3 x 2 blocks of 10 x 10
  ProbeBlockFX fx(BlockProperties(3, 2, 8), &image, nullptr, nullptr);
  fx.Start(TRUE);
  EXPECT_EQ(fx.ShownPixels(), 600);
  fx.DrawStep(4);
  EXPECT_EQ(fx.ShownPixels(), 200);
  fx.DrawStep(6);
  EXPECT_EQ(fx.ShownPixels(), 0);
}

TEST(BlockFX, TheDefaultRecordIsATenByTenGrid) {
  TestApp app;
  InvalidationProbe image(ORVRect(0, 0, 50, 50));
  ProbeBlockFX fx(ORVBlockFX::BlockFXProperties(), &image, nullptr, nullptr);
  fx.Start(FALSE);
  EXPECT_EQ(fx.GetTotal(), 100);
  EXPECT_EQ(fx.GetStepsPerUpdate(), 2);
}

}  // namespace

namespace {

// Inside Run: blocks are painted straight onto the target, with no mask.
class PaintProbeBlockFX : public ORVBlockFX {
 public:
  using ORVBlockFX::DrawStep;
  using ORVBlockFX::ORVBlockFX;
  // Both fields are set before Start, so that it sees the synchronous mode and the target
  // rectangle when it prepares the effect.
  void StartInside(const ORVRect& r) {
    synchronous = 1;
    rect = r;
    Start(FALSE);
  }
  void Paint(const ORVRect& source, const ORVRect& target) override {
    EXPECT_EQ(source, target);
    EXPECT_EQ(mask, nullptr);
    painted.push_back(source);
  }
  std::vector<ORVRect> painted;
};

TEST(BlockFX, InsideRunEachBlockIsPaintedOnceInOrder) {
  TestApp app;
  // The image is deliberately a different size from the page, so the painted rectangles match only
  // if they are derived from the rectangle given to StartInside.
  InvalidationProbe image(ORVRect(0, 0, 5, 5));
  const ORVRect page(0, 0, 90, 40);  // 3 x 2 blocks of 30 x 20
  PaintProbeBlockFX fx(BlockProperties(3, 2, 7), &image, nullptr, nullptr);
  fx.StartInside(page);
  fx.DrawStep(2);
  fx.DrawStep(6);
  fx.DrawStep(6);
  std::vector<ORVRect> expected;
  for (const auto& cell : Walk(3, 2, 7)) expected.push_back(orv::fx::BlockRect(page, 3, 2, cell));
  EXPECT_EQ(fx.painted, expected);
}

}  // namespace
