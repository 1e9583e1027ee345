/*
 * Uncovers a new image over an old one through slats that widen pixel by pixel, or narrow again in
 * reverse. Prepare fixes the rectangle and the full slat size, and has to run before the steps,
 * since DrawStep counts towards that size. Paint lays down the old image and covers it with the
 * new one inside the slats. DrawStep and Paint share slatSize and both take their geometry from
 * GetSlat.
 */
#include "graphics/fx_blind.h"

#include <algorithm>

#include "graphics/drawing_surface.h"

ORVBlindFX::ORVBlindFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target)
    : ORVTimedFX(newImage, oldImage, target) {
  const BlindFXProperties p = orv::fx::RecordOf<BlindFXProperties>(params);
  SetDuration(p.duration);
  // No slats would divide the image by nothing: one slat at least.
  count = std::max<int32_t>(p.slatCount, 1);
  kind = p.kind;
  fixedContent = p.fixedContent;
  acrossWidth = p.acrossWidth;
}

ORVFX* ORVBlindFX::Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                          ORVDrawingSurface* oldImage, ORVDrawingSurface* target) {
  return new ORVBlindFX(params, newImage, oldImage, target);
}

void ORVBlindFX::Prepare() {
  area = GetRect();
  int64_t extent = 0;
  if (!orv::fx::IsEmpty(area)) extent = acrossWidth ? area.ExactWidth() : area.ExactHeight();
  const int64_t n = Paired() ? 2 * int64_t(count) : count;
  // Rounded up so that full slats leave no gap: 100 pixels in 3 slats give (3 + 100 - 1) / 3 = 34.
  // An empty rectangle gives 0.
  maximum = static_cast<int32_t>((n + extent - 1) / n);
  // Closing starts from open slats, so a repaint before the first step
  // still shows the whole image.
  slatSize = reverse ? maximum : 0;
}

int32_t ORVBlindFX::GetVisibleSlatCount() const {
  if (slatSize == 0) return 0;
  return Paired() ? 2 * count : count;
}

ORVRect ORVBlindFX::GetSlat(int32_t i, int32_t* contentOffset) const {
  const int64_t extent = acrossWidth ? area.ExactWidth() : area.ExactHeight();
  const int64_t origin = acrossWidth ? area.left : area.top;
  const int64_t c = Paired() ? i / 2 : i;
  // Multiplying before dividing makes neighbours share an edge: 100 pixels in 3 slats have edges
  // at 0, 33, 66 and 100.
  const int64_t start = c * extent / count + origin, end = (c + 1) * extent / count + origin;
  const int64_t s = slatSize;
  int64_t from, to, offset;
  // Kind 1 grows back from the far edge, kind 2 both ways from the middle, kind 3 from both edges
  // inwards, the rest from the near edge. The offset shrinks to 0 at full size: with maximum 34
  // and size 10, a near-edge slat shows content 24 pixels further on.
  if (kind == 1 || (kind == 3 && i % 2 == 1)) {
    from = end - s, to = end, offset = s - maximum;
  } else if (kind == 2) {
    const int64_t mid = (start + end) / 2;
    if (i % 2 == 0)
      from = mid, to = mid + s, offset = maximum - s;
    else
      from = mid - s, to = mid, offset = s - maximum;
  } else {
    from = start, to = start + s, offset = maximum - s;
  }
  if (contentOffset) *contentOffset = fixedContent ? 0 : static_cast<int32_t>(offset);
  // A slat narrower than the largest grows past its own edge; it never
  // reaches outside the rectangle.
  from = std::max(from, origin);
  to = std::min(to, origin + extent);
  if (to <= from) return ORVRect(0, 0, 0, 0);
  if (acrossWidth) return ORVRect(int32_t(from), area.top, int32_t(to), area.bottom);
  return ORVRect(area.left, int32_t(from), area.right, int32_t(to));
}

void ORVBlindFX::DrawStep(int32_t a) {
  // Steps count up while closing slats shrink: with maximum 34, step 4 gives 30.
  if (reverse) a = maximum - a;
  slatSize = std::max(slatSize, a);
  const int32_t slats = GetVisibleSlatCount();
  for (int32_t i = 0; i < slats; ++i) {
    const ORVRect slat = GetSlat(i, nullptr);
    if (orv::fx::IsEmpty(slat)) continue;
    if (synchronous)
      Paint(slat, slat);
    else if (newImage)
      newImage->InvalidateParent(slat);
  }
  slatSize = a;
}

void ORVBlindFX::Paint(const ORVRect& src, const ORVRect& dst) {
  if (!newImage) return;
  if (oldImage) oldImage->BlitTo(src, dst, nullptr, nullptr, 0);
  const int32_t dx = dst.left - src.left, dy = dst.top - src.top;
  const int32_t slats = GetVisibleSlatCount();
  for (int32_t i = 0; i < slats; ++i) {
    int32_t offset = 0;
    ORVRect part;
    if (!part.Intersect(GetSlat(i, &offset), src)) continue;
    // The content offset moves only the source; the target keeps the slat's own place.
    const ORVRect from = acrossWidth ? part.Offset(offset, 0) : part.Offset(0, offset);
    newImage->BlitTo(from, part.Offset(dx, dy), nullptr, nullptr, 0);
  }
}
