// Scroll and wipe: the new image comes in from the side the directions
// point to, moving with its edge (scroll) or standing still (wipe).
#pragma once

#include "graphics/timed_fx.h"
#include "runtime/effect_records.h"

class ORVScrollFX : public ORVTimedFX {
 public:
  using ScrollFXProperties = ORVScrollFXRecords::ScrollFXProperties;

  ORVScrollFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
              ORVDrawingSurface* target);
  static ORVFX* Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target);

  // Run to its end for pages, timed for objects.
  BOOL IsSynchronous(BOOL pageTransition) override { return pageTransition ? TRUE : FALSE; }
  void Paint(const ORVRect& source, const ORVRect& target) override;

  const ORVRect& GetShown() const { return shown; }

 protected:
  void Prepare() override;
  int32_t GetTotalSteps() override { return total; }
  int32_t ComputeStepsPerUpdate() override { return total / 30 + 1; }
  void DrawStep(int32_t step) override;
  void Cleanup() override {}

 private:
  int32_t xDirection = 0, yDirection = 0;
  int32_t wipe = 1;
  int32_t width = 0, height = 0, total = 0;
  ORVRect shown{0, 0, 0, 0};
  ORVPoint sourceOffset{0, 0};
};
