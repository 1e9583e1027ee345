// The order in which the block and jigsaw effects reveal the cells of their
// grid, and where each cell lies in the effect's rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/timed_fx.h"
#include "library/rect.h"
#include "runtime/effect_records.h"

class ORVMaskBitmap;

namespace orv::fx {

// Records may hold any grid size; a grid this large is already finer than a
// page's pixels, and it keeps columns x rows far from overflowing.
constexpr int32_t kMaxBlockGridSide = 1000;
constexpr int32_t kRandomBlockPattern = 10;

struct BlockCell {
  int32_t column = 0;
  int32_t row = 0;
  bool operator==(const BlockCell& other) const { return column == other.column && row == other.row; }
};

// Cell (column, row) of a grid laid over rect; the cells' edges fall on the
// truncated fractions of the size so the grid covers the rect exactly.
ORVRect BlockRect(const ORVRect& rect, int32_t columns, int32_t rows, BlockCell cell);

// Walks the grid in one of eleven orders: 0-7 serpentine rows or columns
// (even) and zigzag diagonals (odd) from a corner, 8 an inward spiral, 9 an
// outward spiral from the middle, 10 random. Other patterns stay on the first
// cell.
class ORVBlockOrder {
 public:
  // Pattern 10 draws its first cell from the shared generator here.
  void Start(int32_t columns, int32_t rows, int32_t pattern);

  // The cell to reveal next, then moves on; false once every cell is out.
  bool RevealNext(BlockCell& cell);

  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  int32_t Done() const { return done_; }
  int32_t Total() const { return total_; }

 private:
  bool Inside(int32_t column, int32_t row) const;
  bool IsUsed(int32_t column, int32_t row) const;
  void MarkUsed(int32_t column, int32_t row);
  void AdvanceSerpentine();
  void AdvanceZigzag();
  void AdvanceSpiral(bool inward);
  void AdvanceRandom();
  void TakeFirstUnused();
  int32_t FindUnused(int32_t rank) const;

  int32_t columns_ = 1;
  int32_t rows_ = 1;
  int32_t pattern_ = 0;
  int32_t done_ = 0;
  int32_t total_ = 1;
  int32_t column_ = 0;
  int32_t row_ = 0;
  int32_t columnStep_ = 0;
  int32_t rowStep_ = 0;
  int32_t sideX_ = 0;
  int32_t sideY_ = 0;
  int32_t leftLimit_ = 0;
  int32_t topLimit_ = 0;
  int32_t rightLimit_ = 0;
  int32_t bottomLimit_ = 0;
  // One flag a cell: the random order picks among the unused ones, and every
  // order falls back on the first unused cell when its walk leaves the grid.
  std::vector<uint8_t> used_;
  // The random order picks the r-th unused cell each step: unused counts in a
  // Fenwick tree keep that pick logarithmic, so a large grid ends in time.
  std::vector<int32_t> unusedCounts_;
  int32_t firstUnused_ = 0;  // no cell before it is unused
};

}  // namespace orv::fx

// Reveals the new image block by block in one of the orders above.
class ORVBlockFX : public ORVTimedFX {
 public:
  using BlockFXProperties = ORVBlockFXRecords::BlockFXProperties;

  // The params' block record, or the default record when they hold another kind.
  ORVBlockFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
             ORVDrawingSurface* target)
      : ORVBlockFX(orv::fx::RecordOf<BlockFXProperties>(params), newImage, oldImage, target) {}
  ORVBlockFX(const BlockFXProperties& properties, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
             ORVDrawingSurface* target);
  ~ORVBlockFX() override;

  void Paint(const ORVRect& source, const ORVRect& target) override;

 protected:
  void Prepare() override;
  int32_t GetTotalSteps() override;
  void DrawStep(int32_t step) override;
  void Cleanup() override {}
  virtual void DrawBlock(int32_t column, int32_t row);

  // A mask over the effect's rectangle, all shown when reverse, else hidden.
  void MakeMask();

  int32_t columns = 10;
  int32_t rows = 10;
  int32_t pattern = orv::fx::kRandomBlockPattern;
  orv::fx::ORVBlockOrder order;
  std::unique_ptr<ORVMaskBitmap> mask;
};

inline ORVFX* CreateBlockFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                          ORVDrawingSurface* oldImage, ORVDrawingSurface* target) {
  return new ORVBlockFX(params, newImage, oldImage, target);
}
