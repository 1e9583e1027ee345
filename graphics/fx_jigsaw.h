// The jigsaw effect: the block effect's cells cut as interlocking pieces,
// each with a knob where its neighbour has a notch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/fx_block.h"
#include "graphics/memory_bitmap.h"

class ORVJigsawFX : public ORVBlockFX {
 public:
  using ORVBlockFX::ORVBlockFX;
  ~ORVJigsawFX() override;

 protected:
  void Prepare() override;
  void DrawBlock(int32_t column, int32_t row) override;
  void Cleanup() override;

  // Whether the edge right of (column, row) or below it carries its knob on
  // the side away from the cell; each edge's direction is one random bit.
  bool RightEdgeBit(int32_t column, int32_t row) const;
  bool BottomEdgeBit(int32_t column, int32_t row) const;

  ORVRect effectRect;
  int32_t pieceWidth = 0;
  int32_t pieceHeight = 0;
  int32_t halfPieceWidth = 0;
  int32_t halfPieceHeight = 0;
  std::vector<int32_t> randomWords;
  std::unique_ptr<ORVMaskBitmap> rightTabMask;
  std::unique_ptr<ORVMaskBitmap> bottomTabMask;
  std::unique_ptr<ORVMaskBitmap> scratchMask;

 private:
  void DrawTabMasks();
  void CutEdge(bool keep, bool flipped, const ORVMaskBitmap& tab, const ORVRect& target);
};

inline ORVFX* CreateJigsawFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                             ORVDrawingSurface* oldImage, ORVDrawingSurface* target) {
  return new ORVJigsawFX(params, newImage, oldImage, target);
}
