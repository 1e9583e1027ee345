/*
 * Reveals a new image over an old one cell by cell, in an order worked out one cell ahead. Start
 * sets the first cell, directions and limits; RevealNext hands out the current cell, marks it and
 * moves on. The effect's DrawStep pulls cells until the order has caught up with the step, and
 * DrawBlock shows each one. When drawing is not synchronous, a mask remembers the blocks done so
 * far, and Paint draws the new image through it.
 */
#include "graphics/fx_block.h"

#include <algorithm>

#include "graphics/draw_context.h"
#include "graphics/drawing_surface.h"
#include "graphics/memory_bitmap.h"
#include "platform/crt/rand.h"

namespace orv::fx {

namespace {
// Side steps of the corner orders 0-7: the direction the scan drifts in.
constexpr int32_t kSideSteps[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};

// Neighbouring cells compute their common edge alike, so no gap or overlap appears: width 100 in 3
// columns gives 0, 33, 66 and 100.
int32_t EdgeAt(int32_t origin, int64_t extent, int64_t index, int32_t count) {
  return ClampToInt32(origin + extent * index / count);
}
}  // namespace

ORVRect BlockRect(const ORVRect& rect, int32_t columns, int32_t rows, BlockCell cell) {
  const int64_t width = rect.ExactWidth(), height = rect.ExactHeight();
  return ORVRect(EdgeAt(rect.left, width, cell.column, columns), EdgeAt(rect.top, height, cell.row, rows),
                 EdgeAt(rect.left, width, int64_t(cell.column) + 1, columns),
                 EdgeAt(rect.top, height, int64_t(cell.row) + 1, rows));
}

void ORVBlockOrder::Start(int32_t columns, int32_t rows, int32_t pattern) {
  columns_ = std::clamp(columns, 1, kMaxBlockGridSide);
  rows_ = std::clamp(rows, 1, kMaxBlockGridSide);
  pattern_ = pattern;
  done_ = 0;
  total_ = columns_ * rows_;
  used_.assign(size_t(total_), 0);
  firstUnused_ = 0;
  unusedCounts_.clear();
  if (pattern == kRandomBlockPattern) {
    // Builds the Fenwick tree in one pass: each entry adds its own cell, then passes its sum to
    // its parent. Four cells give 1, 2, 1, 4.
    unusedCounts_.assign(size_t(total_) + 1, 0);
    for (int32_t i = 1; i <= total_; ++i) {
      unusedCounts_[size_t(i)] += 1;
      const int32_t parent = i + (i & -i);
      if (parent <= total_) unusedCounts_[size_t(parent)] += unusedCounts_[size_t(i)];
    }
  }
  column_ = row_ = 0;
  columnStep_ = rowStep_ = sideX_ = sideY_ = 0;
  leftLimit_ = topLimit_ = rightLimit_ = bottomLimit_ = 0;

  if (pattern >= 0 && pattern <= 7) {
    sideX_ = kSideSteps[pattern][0];
    sideY_ = kSideSteps[pattern][1];
    // The walking direction is the side step turned a quarter. Pattern 0 drifts down, so it starts
    // at the top right and walks left.
    columnStep_ = -sideY_;
    rowStep_ = sideX_;
    if (sideX_ == 1) column_ = 0;
    else if (sideX_ == -1) column_ = columns_ - 1;
    else column_ = sideY_ == -1 ? 0 : columns_ - 1;
    if (sideY_ == 1) row_ = 0;
    else if (sideY_ == -1) row_ = rows_ - 1;
    else row_ = sideX_ == 1 ? 0 : rows_ - 1;
  } else if (pattern == 8) {
    columnStep_ = 0;
    rowStep_ = 1;
    // Starts at 1, not 0, because the walk down from the first cell already uses up column 0.
    leftLimit_ = 1;
    rightLimit_ = columns_ - 1;
    topLimit_ = 0;
    bottomLimit_ = rows_ - 1;
  } else if (pattern == 9) {
    // The longer side gets a straight first run, so the rings around it fit the grid. With 5
    // columns and 3 rows the walk starts at column 3, row 1 and runs left to column 1 before it
    // turns up.
    if (columns_ > rows_) {
      row_ = (rows_ - 1) / 2;
      topLimit_ = row_ - 1;
      bottomLimit_ = row_ + 1;
      if (rows_ % 2 == 0) {
        columnStep_ = 1;
        column_ = rows_ / 2;
        leftLimit_ = column_ - 1;
        rightLimit_ = columns_ - rows_ / 2;
      } else {
        columnStep_ = -1;
        column_ = columns_ - (rows_ + 1) / 2;
        leftLimit_ = (rows_ + 1) / 2 - 1;
        rightLimit_ = column_ + 1;
      }
    } else {
      column_ = columns_ / 2;
      leftLimit_ = column_ - 1;
      rightLimit_ = column_ + 1;
      if (columns_ % 2 == 0) {
        rowStep_ = 1;
        row_ = (columns_ - 2) / 2;
        topLimit_ = row_ - 1;
        bottomLimit_ = rows_ - row_ - 1;
      } else {
        rowStep_ = -1;
        row_ = rows_ - (columns_ + 1) / 2;
        topLimit_ = (columns_ + 1) / 2 - 2;
        bottomLimit_ = row_ + 1;
      }
    }
  } else if (pattern == kRandomBlockPattern) {
    const int32_t first = orv::crt::rand() % total_;
    column_ = first % columns_;
    row_ = first / columns_;
  }
  // The random order marks its cell when it picks it; the walks mark theirs
  // when they reveal it, so that a walk leaving the grid can fall back.
  if (pattern == kRandomBlockPattern) MarkUsed(column_, row_);
}

bool ORVBlockOrder::RevealNext(BlockCell& cell) {
  if (done_ >= total_) return false;
  done_ += 1;
  cell = BlockCell{column_, row_};
  if (pattern_ < 0 || pattern_ > kRandomBlockPattern) return true;  // no defined order: stays put
  MarkUsed(column_, row_);
  // Must come before the advance: with no cell left, AdvanceRandom would divide by zero.
  if (done_ >= total_) return true;
  if (pattern_ == kRandomBlockPattern) {
    AdvanceRandom();
    return true;
  }
  if (pattern_ <= 7) {
    if (pattern_ % 2 == 0) AdvanceSerpentine();
    else AdvanceZigzag();
  } else {
    AdvanceSpiral(pattern_ == 8);
  }
  // A walk that leaves the grid (the inward spiral on a single row does at
  // once) would draw outside the rectangle and never finish the grid.
  if (!Inside(column_, row_) || IsUsed(column_, row_)) TakeFirstUnused();
  return true;
}

bool ORVBlockOrder::Inside(int32_t column, int32_t row) const {
  return column >= 0 && column < columns_ && row >= 0 && row < rows_;
}

bool ORVBlockOrder::IsUsed(int32_t column, int32_t row) const { return used_[size_t(row) * columns_ + column] != 0; }

void ORVBlockOrder::MarkUsed(int32_t column, int32_t row) {
  // A cell marked twice would be subtracted twice from the counts, and FindUnused would then pick
  // wrong cells.
  if (!Inside(column, row) || IsUsed(column, row)) return;
  const int32_t index = row * columns_ + column;
  used_[size_t(index)] = 1;
  if (unusedCounts_.empty()) return;
  for (int32_t i = index + 1; i <= total_; i += i & -i) unusedCounts_[size_t(i)] -= 1;
}

// The index of the unused cell with rank unused cells before it.
int32_t ORVBlockOrder::FindUnused(int32_t rank) const {
  // Descends by halving powers of two, skipping each block whose unused cells all rank before the
  // wanted one. With cell 1 of four used, the tree is 1, 1, 1, 3; rank 1 skips the first two cells
  // and returns index 2.
  int32_t position = 0, bit = 1;
  while (bit * 2 <= total_) bit *= 2;
  for (; bit > 0; bit /= 2) {
    const int32_t next = position + bit;
    if (next <= total_ && unusedCounts_[size_t(next)] <= rank) {
      position = next;
      rank -= unusedCounts_[size_t(next)];
    }
  }
  return position;
}

void ORVBlockOrder::AdvanceSerpentine() {
  const int32_t column = column_ + columnStep_, row = row_ + rowStep_;
  if (Inside(column, row)) {
    column_ = column;
    row_ = row;
    return;
  }
  // At the end of a line, moves one line sideways and walks back the other way.
  column_ += sideX_;
  row_ += sideY_;
  columnStep_ = -columnStep_;
  rowStep_ = -rowStep_;
}

void ORVBlockOrder::AdvanceZigzag() {
  const int32_t previousColumn = column_, previousRow = row_;
  column_ += columnStep_;
  row_ += rowStep_;
  // Off a side edge: stays in the previous column and moves one row along the drift, or one column
  // if that row is outside too. The diagonal then runs back.
  if (column_ < 0 || column_ >= columns_) {
    column_ = previousColumn;
    row_ = previousRow + sideY_;
    if (row_ < 0 || row_ >= rows_) {
      column_ = previousColumn + sideX_;
      row_ = previousRow;
    }
    columnStep_ = -columnStep_;
    rowStep_ = -rowStep_;
  }
  // Off the top or bottom: takes back the step and moves one column along the drift, or one row in
  // a corner. In a 3 x 3 grid pattern 1 goes from column 2, row 0 to column 1, row 0, then down to
  // column 2, row 1.
  if (row_ < 0 || row_ >= rows_) {
    column_ = column_ + sideX_ - columnStep_;
    row_ = row_ - rowStep_;
    if (column_ < 0 || column_ >= columns_) {
      column_ -= sideX_;
      row_ += sideY_;
    }
    columnStep_ = -columnStep_;
    rowStep_ = -rowStep_;
  }
  if (!Inside(column_, row_)) column_ = row_ = 0;
}

void ORVBlockOrder::AdvanceSpiral(bool inward) {
  column_ += columnStep_;
  row_ += rowStep_;
  const int32_t move = inward ? 1 : -1;
  bool turn = false;
  // Only the limit ahead is tested. Reaching it shifts it by one, inwards or outwards, so that the
  // next lap on that side turns one cell earlier or later.
  if (columnStep_ < 0 && column_ == leftLimit_) {
    leftLimit_ += move;
    turn = true;
  } else if (columnStep_ > 0 && column_ == rightLimit_) {
    rightLimit_ -= move;
    turn = true;
  } else if (rowStep_ < 0 && row_ == topLimit_) {
    topLimit_ += move;
    turn = true;
  } else if (rowStep_ > 0 && row_ == bottomLimit_) {
    bottomLimit_ -= move;
    turn = true;
  }
  if (!turn) return;
  const int32_t columnStep = columnStep_;
  // Inward turns run down, right, up, left; outward turns go the opposite way round.
  if (inward) {
    columnStep_ = rowStep_;
    rowStep_ = -columnStep;
  } else {
    columnStep_ = -rowStep_;
    rowStep_ = columnStep;
  }
}

void ORVBlockOrder::AdvanceRandom() {
  // The current cell is already marked and counted in done_, so total_ - done_ is exactly the
  // number of unused cells.
  const int32_t index = FindUnused(orv::crt::rand() % (total_ - done_));
  if (index >= total_) return;
  column_ = index % columns_;
  row_ = index / columns_;
  MarkUsed(column_, row_);
}

// firstUnused_ only moves forward, as used cells stay used until Start; all fallbacks together
// scan the grid once. The walk keeps its direction.
void ORVBlockOrder::TakeFirstUnused() {
  while (firstUnused_ < total_ && used_[size_t(firstUnused_)]) ++firstUnused_;
  const int32_t index = firstUnused_ < total_ ? firstUnused_ : 0;
  column_ = index % columns_;
  row_ = index / columns_;
}

}  // namespace orv::fx

// ---- ORVBlockFX --------------------------------------------------------------

ORVBlockFX::ORVBlockFX(const BlockFXProperties& properties, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target)
    : ORVTimedFX(newImage, oldImage, target) {
  columns = properties.columns;
  rows = properties.rows;
  pattern = properties.pattern;
  SetDuration(properties.duration);
}

// Defined here because destroying the mask needs the complete type, which the header only
// declares.
ORVBlockFX::~ORVBlockFX() = default;

void ORVBlockFX::MakeMask() {
  const ORVRect r = GetRect();
  mask = std::make_unique<ORVMaskBitmap>(std::max(r.Width(), 1), std::max(r.Height(), 1));
  ORVDrawContext* context = mask->GetDrawContext();
  if (!context) return;
  // Lets the mask be drawn in the same coordinates as the effect's rectangle.
  context->SetOrigin(r.left, r.top);
  if (reverse) context->MaskRectOpaque(r);
  else context->MaskRectTransparent(r);
}

void ORVBlockFX::Prepare() {
  // Without a mask, Paint draws the new image over the whole source rectangle, which suits
  // synchronous drawing of single blocks.
  mask.reset();
  if (!synchronous) MakeMask();
  order.Start(columns, rows, pattern);
}

int32_t ORVBlockFX::GetTotalSteps() { return order.Total(); }

// step is a running total, not one block: going from 3 to 7 draws four blocks.
void ORVBlockFX::DrawStep(int32_t step) {
  orv::fx::BlockCell cell;
  while (order.Done() < step && order.RevealNext(cell)) DrawBlock(cell.column, cell.row);
}

void ORVBlockFX::DrawBlock(int32_t column, int32_t row) {
  // Uses the order's grid size, which is clamped; the effect's own columns and rows may be out of
  // range.
  const ORVRect block = orv::fx::BlockRect(GetRect(), order.Columns(), order.Rows(), {column, row});
  if (synchronous) {
    Paint(block, block);
    return;
  }
  if (ORVDrawContext* context = mask ? mask->GetDrawContext() : nullptr) {
    // Changes the mask before invalidating, so that a repaint of the block finds its new state.
    // Reverse hides blocks of a mask that began fully shown.
    if (reverse) context->MaskRectTransparent(block);
    else context->MaskRectOpaque(block);
  }
  if (newImage) newImage->InvalidateParent(block);
}

void ORVBlockFX::Paint(const ORVRect& source, const ORVRect& targetRect) {
  if (oldImage) oldImage->BlitTo(source, targetRect, nullptr, nullptr, 0);
  if (newImage) newImage->BlitTo(source, targetRect, mask ? mask->GetDrawContext() : nullptr, nullptr, 0);
}
