// Geometry of the zoom effect: the rectangle the new image grows into from
// its anchor, and how a painted part maps between it and the full image.
#pragma once

#include <cstdint>

#include "graphics/fx_block.h"
#include "graphics/timed_fx.h"
#include "library/rect.h"
#include "runtime/effect_records.h"

namespace orv::fx {

// Anchor flags: bits 0-1 vertical (0 top, 1 centre, 2 bottom, 3 top), bits
// 2-3 horizontal (0 left, 4 centre, 8 right, 12 left), 0x10 magnify.
constexpr int32_t kZoomMagnify = 0x10;

// The rectangle of step out of total inside full, sized step/total of it.
ORVRect ZoomRect(int32_t flags, const ORVRect& full, int64_t step, int64_t total);

// Magnify mode: the part of the image shown at src when the zoom rectangle
// is blown up to full (each coordinate x -> zoom.left + (x - full.left) * w / W,
// with the zoom at least one pixel each way and kept inside full).
ORVRect MagnifiedSource(const ORVRect& src, const ORVRect& full, const ORVRect& zoom);

// Growing mode: the part of the full image that lands on part, a piece of the
// zoom rectangle (x -> full.left + (x - zoom.left) * W / w). Empty zooms map to
// an empty rectangle.
ORVRect UnzoomedSource(const ORVRect& part, const ORVRect& full, const ORVRect& zoom);

}  // namespace orv::fx

// Grows the new image out of its anchor, or (magnify) shows it blown up
// around the anchor and shrinks it to its natural size.
class ORVZoomFX : public ORVTimedFX {
 public:
  using ZoomFXProperties = ORVZoomFXRecords::ZoomFXProperties;

  // The params' zoom record, or the default record when they hold another kind.
  ORVZoomFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
             ORVDrawingSurface* target)
      : ORVZoomFX(orv::fx::RecordOf<ZoomFXProperties>(params), newImage, oldImage, target) {}
  ORVZoomFX(const ZoomFXProperties& properties, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
            ORVDrawingSurface* target);

  void Paint(const ORVRect& source, const ORVRect& target) override;

 protected:
  void Prepare() override;
  int32_t GetTotalSteps() override { return total; }
  int32_t ComputeStepsPerUpdate() override { return 5; }
  void DrawStep(int32_t step) override;
  void Cleanup() override {}

  int32_t anchorFlags = 5;
  int32_t total = 0;
  int32_t current = 0;
  ORVRect last;
};

inline ORVFX* CreateZoomFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                          ORVDrawingSurface* oldImage, ORVDrawingSurface* target) {
  return new ORVZoomFX(params, newImage, oldImage, target);
}
