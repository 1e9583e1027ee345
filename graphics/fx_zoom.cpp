/*
 * Zooms a new image between nothing and its full size, or in magnify mode from a blown-up detail
 * to its natural size. The geometry functions turn a step into a rectangle and map coordinates
 * between it and the full image. Prepare sets the step count, DrawStep records the current step
 * and has the changed area painted, and Paint works the rectangle out again from that step, so a
 * later repaint shows the same size.
 */
#include "graphics/fx_zoom.h"

#include <algorithm>

#include "graphics/drawing_surface.h"

namespace orv::fx {

namespace {
// Places a span of length size at the anchor (0 start, 1 centre, 2 end).
void Anchor(int anchor, int32_t start, int32_t end, int64_t size, int32_t& outStart, int32_t& outEnd) {
  // In 64 bits until the final clamp. A span of 40 in 0..100 lands at 0..40, 30..70 or 60..100 for
  // anchors 0, 1 and 2.
  int64_t first = start;
  if (anchor == 1) first = start + (int64_t(end) - start - size) / 2;
  else if (anchor == 2) first = int64_t(end) - size;
  outStart = ClampToInt32(first);
  outEnd = ClampToInt32(first + size);
}

// Linear map from one span to another. fromExtent must not be 0, which both callers check first.
// The product comes before the division to keep precision.
int32_t Map(int32_t x, int32_t fromOrigin, int64_t fromExtent, int32_t toOrigin, int64_t toExtent) {
  return ClampToInt32(toOrigin + (int64_t(x) - fromOrigin) * toExtent / fromExtent);
}
}  // namespace

// Without steps there is nothing to scale by, so the full rectangle is returned. With flags 5
// (centred both ways), step 250 of 500 in a 100 by 100 image gives 25..75 on each axis.
ORVRect ZoomRect(int32_t flags, const ORVRect& full, int64_t step, int64_t total) {
  if (total <= 0) return full;
  const int64_t width = full.ExactWidth() * step / total;
  const int64_t height = full.ExactHeight() * step / total;
  const int vertical = (flags & 3) == 3 ? 0 : flags & 3;
  const int horizontal = ((flags >> 2) & 3) == 3 ? 0 : (flags >> 2) & 3;
  ORVRect zoom;
  Anchor(horizontal, full.left, full.right, width, zoom.left, zoom.right);
  Anchor(vertical, full.top, full.bottom, height, zoom.top, zoom.bottom);
  return zoom;
}

ORVRect MagnifiedSource(const ORVRect& src, const ORVRect& full, const ORVRect& zoom) {
  const int64_t fullWidth = full.ExactWidth(), fullHeight = full.ExactHeight();
  if (fullWidth <= 0 || fullHeight <= 0) return src;
  // At least one pixel, so that step 0, where the zoom is empty, still has something to magnify.
  const int64_t width = std::clamp<int64_t>(zoom.ExactWidth(), 1, fullWidth);
  const int64_t height = std::clamp<int64_t>(zoom.ExactHeight(), 1, fullHeight);
  // An empty zoom at the right or bottom edge sits just past the image: the
  // pixel widened from it is the image's last one.
  const int32_t left = ClampToInt32(std::clamp<int64_t>(zoom.left, full.left, int64_t(full.right) - width));
  const int32_t top = ClampToInt32(std::clamp<int64_t>(zoom.top, full.top, int64_t(full.bottom) - height));
  return ORVRect(Map(src.left, full.left, fullWidth, left, width), Map(src.top, full.top, fullHeight, top, height),
                 Map(src.right, full.left, fullWidth, left, width),
                 Map(src.bottom, full.top, fullHeight, top, height));
}

// The reverse of MagnifiedSource's mapping: with full 0..100 and zoom 25..75, a part 25..50 takes
// its pixels from 0..50. An empty zoom would divide by zero in Map.
ORVRect UnzoomedSource(const ORVRect& part, const ORVRect& full, const ORVRect& zoom) {
  const int64_t width = zoom.ExactWidth(), height = zoom.ExactHeight();
  if (width <= 0 || height <= 0) return ORVRect();
  return ORVRect(Map(part.left, zoom.left, width, full.left, full.ExactWidth()),
                 Map(part.top, zoom.top, height, full.top, full.ExactHeight()),
                 Map(part.right, zoom.left, width, full.left, full.ExactWidth()),
                 Map(part.bottom, zoom.top, height, full.top, full.ExactHeight()));
}

}  // namespace orv::fx

// ---- ORVZoomFX ---------------------------------------------------------------

namespace {

bool Contains(const ORVRect& outer, const ORVRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
}  // namespace

ORVZoomFX::ORVZoomFX(const ZoomFXProperties& properties, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
                     ORVDrawingSurface* target)
    : ORVTimedFX(newImage, oldImage, target), anchorFlags(properties.anchorFlags) {
  SetDuration(properties.duration);
}

void ORVZoomFX::Prepare() {
  const ORVRect r = GetRect();
  // The first step counts the whole area as changed, since nothing has been drawn yet.
  last = r;
  const int64_t extent = std::max<int64_t>(std::max(r.ExactWidth(), r.ExactHeight()), 0);
  // Five steps a pixel of the longer side, matching the 5 steps per update: a 200 by 100 area has
  // 1000 steps and grows by one pixel of width an update.
  total = ClampToInt32(extent * 5);
  current = reverse ? total : 0;
}

void ORVZoomFX::DrawStep(int32_t step) {
  const int32_t a = reverse ? total - step : step;
  ORVRect r = GetRect();
  // Magnifying changes every pixel of the area, so there r stays the full rectangle. Otherwise the
  // union with the last rectangle covers both growing and shrinking.
  if (!(anchorFlags & orv::fx::kZoomMagnify)) r = orv::fx::ZoomRect(anchorFlags, r, a, total);
  const ORVRect dirty = orv::fx::UnionOf(r, last);
  // Set before painting, so a synchronous step shows its own size.
  current = a;
  if (synchronous) Paint(dirty, dirty);
  else if (newImage) newImage->InvalidateParent(dirty);
  last = r;
}

void ORVZoomFX::Paint(const ORVRect& src, const ORVRect& dst) {
  if (!newImage) return;
  const ORVRect full = GetRect();
  const ORVRect zoom = orv::fx::ZoomRect(anchorFlags, full, current, total);
  if (anchorFlags & orv::fx::kZoomMagnify) {
    // The magnified image fills all of dst, so the old image is not needed here.
    newImage->BlitTo(orv::fx::MagnifiedSource(src, full, zoom), dst, nullptr, nullptr, 0);
    return;
  }
  if (!Contains(src, zoom) && oldImage) oldImage->BlitTo(src, dst, nullptr, nullptr, 0);
  ORVRect part;
  if (!part.Intersect(src, zoom)) return;
  const ORVRect target = part.Offset(dst.left - src.left, dst.top - src.top);
  newImage->BlitTo(orv::fx::UnzoomedSource(part, full, zoom), target, nullptr, nullptr, 0);
}
