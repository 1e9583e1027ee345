/*
 * Gives one graphical object an off-screen bitmap, filled on demand by the object or by a partner
 * surface and then copied towards the parent. The constructor settles mask, bitmap kind and depth
 * once; painting, blitting and invalidation then branch on the partner and composite state.
 * Visible extents are worked out recursively up the chain of bitmap parents.
 */
#include "objects/object_surface.h"

#include <algorithm>

#include "graphics/draw_context.h"
#include "graphics/run_view.h"
#include "objects/graphical_object.h"
#include "runtime/view.h"

namespace {

int32_t ScreenBits() {
  ORVWindowDC screen(nullptr);
  return GetDeviceCaps(screen, BITSPIXEL);
}

}  // namespace

ORVBitmapGraphicalObjectSurface::ORVBitmapGraphicalObjectSurface(ORVGraphicalObject* owner, BOOL needsMask,
                                                                 BOOL forceDib, ORVView* view, int32_t depth,
                                                                 BOOL isComposite, ORVDrawingSurface* parentSurface)
    : ORVBitmapObjectSurface(owner ? owner->GetRect() : ORVRect(0, 0, -1, -1), parentSurface),
      object(owner),
      composite(isComposite ? 1 : 0) {
  auto* runView = dynamic_cast<ORVRunView*>(view);
  ownerView = dynamic_cast<ORVSurfaceViewLink*>(view);
  masked = needsMask || (runView && runView->WantsMaskSurfaces()) ? 1 : 0;
  // A depth of 16 on a 32-bit screen therefore selects DIB sections, which are then created at 24
  // bits.
  useDibSections = forceDib || (ownerView && ownerView->WantsDibSurfaces()) || depth != ScreenBits() ? 1 : 0;
  if (useDibSections) {
    bitsPerPixel = depth > 8 ? 24 : 8;
    CreateDibSections();
  } else {
    bitsPerPixel = depth;
    CreateDeviceBitmaps();
  }
}

void ORVBitmapGraphicalObjectSurface::PaintRect(const ORVRect& rect) {
  ORVDrawContext* own = GetDrawContext();
  if (partner) {
    partner->Flush();
    ORVRect inside;
    if (!inside.Intersect(rect, GetBounds())) return;
    if (masked) own->MaskRectTransparent(inside);
    // The target context is passed explicitly, so a composite partner does not fall back to its
    // own parent's context.
    partner->BlitTo(inside, inside, nullptr, own, 0);
    return;
  }
  if (masked) own->MaskRectTransparent(rect);
  if (object) object->DrawContents(rect, own);
}

void ORVBitmapGraphicalObjectSurface::BlitTo(const ORVRect& source, const ORVRect& target, ORVDrawContext* extraMask,
                                             ORVDrawContext* targetContext, int32_t level) {
  if (!composite || !object) {
    ORVBitmapObjectSurface::BlitTo(source, target, extraMask, targetContext, level);
    return;
  }
  // With neither a target context nor a parent nothing is drawn, yet this surface's context is
  // still released.
  if (!targetContext && parent) targetContext = parent->GetDrawContext();
  if (targetContext) object->BlitBuffer(source, target, this, targetContext, extraMask, level);
  ReleaseDrawContext();
}

void ORVBitmapGraphicalObjectSurface::InvalidateParent(const ORVRect& rect) {
  if (composite && object && parent)
    parent->Invalidate(object->ExtendByShadow(rect));
  else
    ORVBitmapObjectSurface::InvalidateParent(rect);
}

ORVRect ORVBitmapGraphicalObjectSurface::GetVisibleRect() {
  if (!parent) return bounds;
  ORVRect limit = parent->GetBounds();
  if (auto* bitmap = dynamic_cast<ORVBitmapObjectSurface*>(parent)) limit = bitmap->GetVisibleRect();
  ORVRect out = bounds;
  // A negative limit counts as 0. With bounds from 50 to 1050 and a limit 300 wide, the width
  // becomes 600 and the right edge 650.
  const int64_t width = std::min<int64_t>(bounds.ExactWidth(), 2 * std::max<int64_t>(limit.ExactWidth(), 0));
  const int64_t height = std::min<int64_t>(bounds.ExactHeight(), 2 * std::max<int64_t>(limit.ExactHeight(), 0));
  // The sum is made in 64 bits because left plus width can pass int32.
  out.right = ClampToInt32(int64_t(bounds.left) + width);
  out.bottom = ClampToInt32(int64_t(bounds.top) + height);
  return out;
}
