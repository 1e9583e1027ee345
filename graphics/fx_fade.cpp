/*
 * Repaints the whole effect from one saved step rather than drawing bit by bit. DrawStep stores
 * the step and invalidates the parent; Paint then derives the mix from it. With colour -1 the new
 * image is blended over the old; otherwise the first half covers the old image with the colour and
 * the second half uncovers the new one.
 */
#include "graphics/fx_fade.h"

#include <algorithm>

#include "graphics/draw_context.h"
#include "graphics/drawing_surface.h"

ORVFadeFX::ORVFadeFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                     ORVDrawingSurface* oldImage, ORVDrawingSurface* target)
    : ORVTimedFX(newImage, oldImage, target) {
  const FadeFXProperties p = orv::fx::RecordOf<FadeFXProperties>(params);
  SetDuration(p.duration);
  steps = p.steps;
  colour = p.colour;
}

ORVFX* ORVFadeFX::Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                         ORVDrawingSurface* oldImage, ORVDrawingSurface* target) {
  return new ORVFadeFX(params, newImage, oldImage, target);
}

void ORVFadeFX::DrawStep(int32_t step) {
  current = step;
  if (newImage) newImage->InvalidateParent(GetRect());
}

void ORVFadeFX::Paint(const ORVRect& src, const ORVRect& dst) {
  if (!newImage) return;
  const int64_t b = reverse ? int64_t(steps) - current : current;
  if (colour == -1) {
    if (oldImage) oldImage->BlitTo(src, dst, nullptr, nullptr, 0);
    // Falls as the new image gains: of 100 steps, step 0 gives 255 and draws nothing new, step 50
    // gives 127, and step 100 gives -1, clamped to 0.
    const int64_t t = steps == 0 ? 0 : 255 - b * 256 / steps;
    if (t == 255) return;
    newImage->BlitTo(src, dst, nullptr, nullptr, static_cast<int32_t>(std::clamp<int64_t>(t, 0, 255)));
    return;
  }
  const int64_t half = steps / 2;
  int64_t level;
  if (b <= half) {
    if (oldImage) oldImage->BlitTo(src, dst, nullptr, nullptr, 0);
    level = half == 0 ? 0 : b * 256 / half;
  } else {
    newImage->BlitTo(src, dst, nullptr, nullptr, 0);
    const int64_t rest = steps - half;
    // Falls from about 255 to -1: with 100 steps, step 75 gives 127, and step 100 leaves the new
    // image bare.
    level = rest == 0 ? 0 : (half - b) * 256 / rest + 255;
  }
  if (level <= 0) return;
  ORVDrawContext* dc = target ? target->GetDrawContext() : nullptr;
  if (!dc) return;
  const COLORREF c = static_cast<COLORREF>(colour);
  // Only b == half reaches 256, the one step where the colour hides both images.
  if (level > 255) {
    dc->SelectPen(c);
    dc->SelectBrush(c);
    dc->DrawRectangle(dst);
    dc->ReleaseBrush();
    dc->ReleasePen();
  } else {
    dc->BlendFillRect(dst, c, static_cast<int16_t>(level));
  }
}
