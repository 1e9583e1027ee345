// Fade: the new image blended in over what the target shows, or the old
// image faded through a colour into the new one.
#pragma once

#include "graphics/timed_fx.h"
#include "runtime/effect_records.h"

class ORVFadeFX : public ORVTimedFX {
 public:
  using FadeFXProperties = ORVFadeFXRecords::FadeFXProperties;

  ORVFadeFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
            ORVDrawingSurface* target);
  static ORVFX* Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target);

  BOOL IsSynchronous(BOOL) override { return FALSE; }
  void Paint(const ORVRect& source, const ORVRect& target) override;

 protected:
  void Prepare() override { current = 0; }
  int32_t GetTotalSteps() override { return steps; }
  int32_t ComputeStepsPerUpdate() override { return steps / 100 + 1; }
  void DrawStep(int32_t step) override;
  void Cleanup() override {}

  int32_t steps = 0;
  int32_t colour = -1;
  int32_t current = 0;  // the step Paint shows
};
