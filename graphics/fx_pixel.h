// Pixel dissolve: the new image appears pixel by pixel in every 16 x 16
// cell, or line by line.
#pragma once

#include <memory>
#include <vector>

#include "graphics/timed_fx.h"
#include "runtime/effect_records.h"

class ORVMaskBitmap;

class ORVPixelFX : public ORVTimedFX {
 public:
  using PixelFXProperties = ORVPixelFXRecords::PixelFXProperties;

  ORVPixelFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
             ORVDrawingSurface* target);
  // Must stay out of line, since ORVMaskBitmap is incomplete here.
  ~ORVPixelFX() override;
  static ORVFX* Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target);

  // Mode 0 builds its pixels up in the mask, which exists only when the run is not synchronous.
  BOOL IsSynchronous(BOOL) override { return mode != 0 ? TRUE : FALSE; }
  void Paint(const ORVRect& source, const ORVRect& target) override;

 protected:
  void Prepare() override;
  int32_t GetTotalSteps() override { return mode == 2 ? 256 : total; }
  int32_t ComputeStepsPerUpdate() override { return ORVTimedFX::ComputeStepsPerUpdate(); }
  void DrawStep(int32_t step) override;
  // The mask is kept past the end of the run, so a later Paint still has it; the next Prepare
  // replaces it.
  void Cleanup() override { cells.clear(); }

 private:
  void DrawCells(int32_t n);
  void DrawColumn(int32_t x);
  bool PaintColumnPass(int32_t first);
  void DrawRow(int32_t y);

  ORVRect area{0, 0, 0, 0};
  int32_t width = 0, height = 0;
  int32_t mode = 0;
  // Passes or lines already done; DrawStep resumes from here, so a step number that jumps ahead is
  // caught up in one call.
  int32_t progress = 0;
  int32_t total = 0;
  std::vector<int32_t> cells;  // next pixel of each cell, row order
  int32_t columnOffset = 0, rowOffset = 0;
  int32_t columnPhase = 1;
  // Null in a synchronous run or for an empty area.
  std::unique_ptr<ORVMaskBitmap> mask;
};
