/*
 * Slides a rectangle of the new image in over the old. Prepare sizes the run and draws step 0;
 * each DrawStep sets the visible part and the source offset, which Paint reads, so both must be
 * set before painting. Painting is direct in a synchronous run and otherwise follows from
 * invalidating the parent.
 */
#include "graphics/fx_scroll.h"

#include <algorithm>

#include "graphics/drawing_surface.h"

ORVScrollFX::ORVScrollFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                         ORVDrawingSurface* oldImage, ORVDrawingSurface* target)
    : ORVTimedFX(newImage, oldImage, target) {
  const ScrollFXProperties p = orv::fx::RecordOf<ScrollFXProperties>(params);
  SetDuration(p.duration);
  xDirection = p.xDirection;
  yDirection = p.yDirection;
  wipe = p.wipe;
}

ORVFX* ORVScrollFX::Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                           ORVDrawingSurface* oldImage, ORVDrawingSurface* target) {
  return new ORVScrollFX(params, newImage, oldImage, target);
}

void ORVScrollFX::Prepare() {
  shown = GetRect();
  const bool empty = orv::fx::IsEmpty(shown);
  width = empty ? 0 : shown.Width();
  height = empty ? 0 : shown.Height();
  total = std::max(width, height);
  if (empty) shown = ORVRect(0, 0, 0, 0);
  DrawStep(0);
}

void ORVScrollFX::DrawStep(int32_t a) {
  if (total <= 0) return;
  const ORVRect oldShown = shown;
  const ORVRect r = GetRect();
  // From here on this is the distance still to go: a forward run starts fully displaced and ends
  // at 0.
  if (!reverse) a = total - a;
  const int32_t dx = orv::fx::Scale(int64_t(width) * xDirection, a, total);
  const int32_t dy = orv::fx::Scale(int64_t(height) * yDirection, a, total);
  // Far-off directions of a damaged record move it out of sight, in range.
  shown.Intersect(r, r.MovedBy(dx, dy));
  // A scroll undoes the shift when reading: at dx 150 the strip starting 150 pixels in shows the
  // image from its left edge. A wipe reads in place.
  sourceOffset = wipe ? ORVPoint(0, 0) : ORVPoint(ClampToInt32(-int64_t(dx)), ClampToInt32(-int64_t(dy)));
  // A reversed run shrinks the visible part, so the strip it leaves must be repainted with the old
  // image.
  const ORVRect dirty = orv::fx::UnionOf(oldShown, shown);
  if (orv::fx::IsEmpty(dirty)) return;
  if (synchronous)
    Paint(dirty, dirty);
  else if (newImage)
    newImage->InvalidateParent(dirty);
}

void ORVScrollFX::Paint(const ORVRect& src, const ORVRect& dst) {
  if (!newImage) return;
  if (oldImage) oldImage->BlitTo(src, dst, nullptr, nullptr, 0);
  ORVRect part;
  if (!part.Intersect(src, shown)) return;
  newImage->BlitTo(part.Offset(sourceOffset.x, sourceOffset.y), part.Offset(dst.left - src.left, dst.top - src.top),
                   nullptr, nullptr, 0);
}
