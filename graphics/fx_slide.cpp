/*
 * Pushes a new image across the area while the old one leaves ahead of it. Prepare measures the
 * area and takes its longer side as the step count. Each DrawStep then recomputes both offsets,
 * scrolls the pixels already on the target and has only the uncovered strip painted. Paint places
 * both images from the current offsets, so it depends on Prepare having run.
 */
#include "graphics/fx_slide.h"

#include <algorithm>

#include "graphics/drawing_surface.h"

ORVSlideFX::ORVSlideFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target)
    : ORVTimedFX(newImage, oldImage, target) {
  const SlideFXProperties p = orv::fx::RecordOf<SlideFXProperties>(params);
  SetDuration(p.duration);
  xDirection = p.xDirection;
  yDirection = p.yDirection;
}

ORVFX* ORVSlideFX::Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                          ORVDrawingSurface* oldImage, ORVDrawingSurface* target) {
  return new ORVSlideFX(params, newImage, oldImage, target);
}

// An image is drawn at the area's position minus its offset. For a 200 by 100 area and direction
// (1, 0), total is 200: forward step 50 gives a = 150, so the new image sits 150 to the left and
// the old one, at offset -50, sits 50 to the right.
void ORVSlideFX::ComputeOffsets(int32_t step) {
  const int64_t a = reverse ? step : int64_t(total) - step;
  newOffset = ORVPoint(orv::fx::Scale(a * width, xDirection, total), orv::fx::Scale(a * height, yDirection, total));
  // The old image stays one image's size ahead of the new one, so it starts
  // in place and leaves as the new one arrives, in every direction.
  oldOffset = ORVPoint(ClampToInt32(int64_t(newOffset.x) - int64_t(xDirection) * width),
                       ClampToInt32(int64_t(newOffset.y) - int64_t(yDirection) * height));
}

void ORVSlideFX::Prepare() {
  area = GetRect();
  const bool empty = orv::fx::IsEmpty(area);
  width = empty ? 0 : area.Width();
  height = empty ? 0 : area.Height();
  total = std::max(width, height);
  if (total > 0) ComputeOffsets(0);
}

void ORVSlideFX::DrawStep(int32_t a) {
  if (total <= 0) return;
  // Kept before the offsets change, as the difference is how far the shown pixels move.
  const ORVPoint previous = newOffset;
  ComputeOffsets(a);
  ORVRect strip(0, 0, 0, 0);
  if (target) target->Scroll(area, previous.x - newOffset.x, previous.y - newOffset.y, strip);
  if (!orv::fx::IsEmpty(strip)) {
    if (synchronous)
      Paint(strip, strip);
    else if (newImage)
      newImage->InvalidateParent(strip);
  }
}

void ORVSlideFX::Paint(const ORVRect& src, const ORVRect& dst) {
  if (!newImage) return;
  // In 64 bits: the offsets of far-off directions reach the int32 limits.
  const int64_t dx = int64_t(dst.left) - src.left, dy = int64_t(dst.top) - src.top;
  ORVRect part;
  if (oldImage && part.Intersect(area.MovedBy(dx - oldOffset.x, dy - oldOffset.y), dst))
    oldImage->BlitTo(part.MovedBy(oldOffset.x - dx, oldOffset.y - dy), part, nullptr, nullptr, 0);
  if (part.Intersect(area.MovedBy(dx - newOffset.x, dy - newOffset.y), dst))
    newImage->BlitTo(part.MovedBy(newOffset.x - dx, newOffset.y - dy), part, nullptr, nullptr, 0);
}
