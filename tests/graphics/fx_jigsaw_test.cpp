/*
 * Checks that jigsaw pieces, whose edges carry knobs, still cover their rectangle without gaps or
 * overlaps. A probe subclass opens up the drawing calls and reads the mask back pixel by pixel.
 * Some tests draw one piece at a time on a fresh mask and compare the masks; others step through a
 * whole effect forwards or in reverse. Masks of separate effects are comparable only when their
 * edges agree, so those tests either reseed the generator or overwrite the edge words.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/drawing_surface.h"
#include "graphics/fx_jigsaw.h"
#include "graphics/memory_bitmap.h"
#include "tests/graphics/graphics_fixture.h"
#include "platform/crt/rand.h"

using graphics_test::TestApp;

namespace {

using graphics_test::InvalidationProbe;

class ProbeJigsawFX : public ORVJigsawFX {
 public:
  using ORVJigsawFX::DrawBlock;
  using ORVJigsawFX::DrawStep;
  using ORVJigsawFX::ORVJigsawFX;
  using ORVJigsawFX::RightEdgeBit;
  // Gives all edges the same direction: 0 clears each edge bit and -1 sets each one. Call it after
  // Start and before DrawBlock, so that the piece is cut with the forced words.
  void SetEdgeWords(int32_t word) { std::fill(randomWords.begin(), randomWords.end(), word); }
  bool Shown(int32_t x, int32_t y) { return GetPixel(mask->GetDC(), x, y) != 0; }
  int32_t ShownIn(const ORVRect& r) {
    int32_t shown = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) shown += Shown(x, y) ? 1 : 0;
    return shown;
  }
};

ORVBlockFX::BlockFXProperties Grid(int32_t columns, int32_t rows, int32_t pattern) {
  ORVBlockFX::BlockFXProperties properties;
  properties.columns = columns;
  properties.rows = rows;
  properties.pattern = pattern;
  return properties;
}

const ORVRect kRect(0, 0, 60, 40);  // 3 x 2 pieces of 20 x 20

// The mask after revealing one piece alone, with the same random edges.
std::vector<uint8_t> PieceAlone(int32_t column, int32_t row, bool* knobRight = nullptr) {
  InvalidationProbe image(kRect);
  // Seeding before the effect is built gives each call the same edge words, so masks from two
  // calls belong to one puzzle.
  orv::crt::srand(7);
  ProbeJigsawFX fx(Grid(3, 2, 6), &image, nullptr, nullptr);
  fx.Start(FALSE);
  // Drawing the piece directly bypasses the reveal order and leaves the neighbours hidden.
  fx.DrawBlock(column, row);
  if (knobRight) *knobRight = fx.RightEdgeBit(0, 0);
  std::vector<uint8_t> shown;
  for (int32_t y = 0; y < kRect.bottom; ++y)
    for (int32_t x = 0; x < kRect.right; ++x) shown.push_back(fx.Shown(x, y) ? 1 : 0);
  return shown;
}

// The shared edge lies at x = 20, and y = 10 is its middle. If the knob points right, the left
// piece owns (21,10) and the right piece does not own (18,10); otherwise both answers flip. The
// edge checks stop at 17 to stay clear of the corners at 20.
TEST(JigsawFX, NeighboursInterlockAcrossTheirEdge) {
  TestApp app;
  bool knobRight = false;
  const auto left = PieceAlone(0, 0, &knobRight), right = PieceAlone(1, 0);
  auto at = [](const std::vector<uint8_t>& m, int32_t x, int32_t y) { return m[size_t(y * kRect.right + x)] != 0; };
  int32_t overlap = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) overlap += at(left, x, y) && at(right, x, y) ? 1 : 0;
  EXPECT_EQ(overlap, 0);
  // The knob's middle, just past the edge on the side the edge's bit names.
  EXPECT_EQ(at(left, 21, 10), knobRight);
  EXPECT_EQ(at(right, 18, 10), !knobRight);
  EXPECT_NE(at(left, 21, 10), at(right, 21, 10));
  EXPECT_NE(at(left, 18, 10), at(right, 18, 10));
  // Straight outer edges: the top row and the left column of the corner piece.
  for (int32_t x = 0; x < 17; ++x) EXPECT_TRUE(at(left, x, 0)) << x;
  for (int32_t y = 0; y < 17; ++y) EXPECT_TRUE(at(left, 0, y)) << y;
}

// Two pieces sharing one edge split the rectangle between them pixel for
// pixel, whichever piece carries the knob: the turned-over tab must be the
// same shape, mirrored, not shifted.
TEST(JigsawFX, TwoPiecesSplitTheirRectangleExactlyWhicheverWayTheKnobPoints) {
  TestApp app;
  struct {
    int32_t columns, rows;
    ORVRect rect;
  } grids[] = {{2, 1, ORVRect(0, 0, 40, 20)}, {1, 2, ORVRect(0, 0, 20, 40)}};
  for (const auto& grid : grids) {
    for (int32_t word : {0, -1}) {
      // Counts how many of the two pieces show each pixel: 0 is a gap, 2 an overlap, and 1 the
      // exact split wanted.
      std::vector<int32_t> coverage(size_t(grid.rect.right * grid.rect.bottom), 0);
      for (int32_t piece = 0; piece < 2; ++piece) {
        InvalidationProbe image(grid.rect);
        ProbeJigsawFX fx(Grid(grid.columns, grid.rows, 6), &image, nullptr, nullptr);
        fx.Start(FALSE);
        fx.SetEdgeWords(word);
        // The piece index moves along whichever axis has two pieces, so the two grids test a
        // vertical and a horizontal shared edge.
        fx.DrawBlock(grid.columns == 2 ? piece : 0, grid.rows == 2 ? piece : 0);
        for (int32_t y = 0; y < grid.rect.bottom; ++y)
          for (int32_t x = 0; x < grid.rect.right; ++x)
            coverage[size_t(y * grid.rect.right + x)] += fx.Shown(x, y) ? 1 : 0;
      }
      int32_t wrong = 0;
      for (int32_t c : coverage) wrong += c != 1 ? 1 : 0;
      EXPECT_EQ(wrong, 0) << grid.columns << "x" << grid.rows << " edge word " << word;
    }
  }
}

TEST(JigsawFX, AllPiecesTogetherRevealTheWholeRectangle) {
  TestApp app;
  InvalidationProbe image(kRect);
  ProbeJigsawFX fx(Grid(3, 2, 10), &image, nullptr, nullptr);
  fx.Start(FALSE);
  ASSERT_EQ(fx.GetTotal(), 6);
  fx.DrawStep(3);
  const int32_t half = fx.ShownIn(kRect);
  // Three pieces of 20 x 20 nominally cover 1200 pixels, but knobs move area between neighbours
  // and the random order decides which pieces come first, so the count is only bounded.
  EXPECT_GT(half, 600);
  EXPECT_LT(half, 1800);
  fx.DrawStep(6);
  EXPECT_EQ(fx.ShownIn(kRect), 60 * 40);
  EXPECT_EQ(image.invalidated.size(), size_t(1 + 6));  // Start's, then each piece's box
}

// Pieces are cut with the same knobbed outlines, so reaching 0 from 2400 also shows that no
// slivers remain along shared edges.
TEST(JigsawFX, ReverseCutsThePiecesAway) {
  TestApp app;
  InvalidationProbe image(kRect);
  ProbeJigsawFX fx(Grid(3, 2, 0), &image, nullptr, nullptr);
  fx.Start(TRUE);
  EXPECT_EQ(fx.ShownIn(kRect), 60 * 40);
  fx.DrawStep(6);
  EXPECT_EQ(fx.ShownIn(kRect), 0);
}

}  // namespace
