// Slide: the new image pushes in from the side the directions point to,
// the target's content (or the old image) moving out ahead of it.
#pragma once

#include "graphics/timed_fx.h"
#include "runtime/effect_records.h"

class ORVSlideFX : public ORVTimedFX {
 public:
  using SlideFXProperties = ORVSlideFXRecords::SlideFXProperties;

  ORVSlideFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
             ORVDrawingSurface* target);
  static ORVFX* Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target);

  BOOL IsSynchronous(BOOL) override { return FALSE; }
  void Paint(const ORVRect& source, const ORVRect& target) override;

  ORVPoint GetNewOffset() const { return newOffset; }
  ORVPoint GetOldOffset() const { return oldOffset; }

 protected:
  void Prepare() override;
  int32_t GetTotalSteps() override { return total; }
  int32_t ComputeStepsPerUpdate() override { return total / 30 + 1; }
  void DrawStep(int32_t step) override;
  void Cleanup() override {}

 private:
  void ComputeOffsets(int32_t step);

  int32_t xDirection = 0, yDirection = 0;
  ORVRect area{0, 0, 0, 0};
  int32_t width = 0, height = 0, total = 0;
  ORVPoint newOffset{0, 0};
  ORVPoint oldOffset{0, 0};
};
