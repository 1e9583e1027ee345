// Blinds: slats across or down the image that open to show the new image.
#pragma once

#include "graphics/timed_fx.h"
#include "runtime/effect_records.h"

class ORVBlindFX : public ORVTimedFX {
 public:
  using BlindFXProperties = ORVBlindFXRecords::BlindFXProperties;

  ORVBlindFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
             ORVDrawingSurface* target);
  static ORVFX* Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target);

  // The argument is ignored: blinds ask for synchronous drawing in every case.
  BOOL IsSynchronous(BOOL) override { return TRUE; }
  void Paint(const ORVRect& source, const ORVRect& target) override;

  // The slats shown now (for tests).
  int32_t GetVisibleSlatCount() const;
  // For paired kinds, indexes 2k and 2k + 1 are the two halves of slat k. contentOffset may be
  // null; otherwise it receives the shift from the slat to its source in the new image.
  ORVRect GetSlat(int32_t index, int32_t* contentOffset) const;

 protected:
  void Prepare() override;
  // One step for each pixel of slat size.
  int32_t GetTotalSteps() override { return maximum; }
  void DrawStep(int32_t step) override;
  void Cleanup() override {}

 private:
  bool Paired() const { return kind == 2 || kind == 3; }

  int32_t count = 1;
  int32_t kind = 0;
  // Zero lets the content slide along with the slat's moving edge.
  int32_t fixedContent = 1;
  int32_t acrossWidth = 1;
  ORVRect area{0, 0, 0, 0};
  int32_t slatSize = 0;
  int32_t maximum = 0;
};
