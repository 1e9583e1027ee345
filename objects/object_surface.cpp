#include "objects/object_surface.h"

ORVBitmapGraphicalObjectSurface::ORVBitmapGraphicalObjectSurface(ORVGraphicalObject* owner, BOOL, BOOL, ORVView*,
                                                                 int32_t, BOOL isComposite,
                                                                 ORVDrawingSurface* parentSurface)
    : ORVBitmapObjectSurface(ORVRect(0, 0, -1, -1), parentSurface), object(owner), composite(isComposite ? 1 : 0) {}

void ORVBitmapGraphicalObjectSurface::PaintRect(const ORVRect&) {}

void ORVBitmapGraphicalObjectSurface::BlitTo(const ORVRect& source, const ORVRect& target, ORVDrawContext* extraMask,
                                             ORVDrawContext* targetContext, int32_t level) {
  ORVBitmapObjectSurface::BlitTo(source, target, extraMask, targetContext, level);
}

void ORVBitmapGraphicalObjectSurface::InvalidateParent(const ORVRect& rect) {
  ORVBitmapObjectSurface::InvalidateParent(rect);
}

ORVRect ORVBitmapGraphicalObjectSurface::GetVisibleRect() { return bounds; }
