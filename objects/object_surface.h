// The off-screen surfaces a graphical object draws into when it cannot draw
// straight into its parent's: bitmap surfaces bound to one object. A
// composite surface reaches its parent through the object's own blit
// (blend, key, shadow); a surface with a partner shows the partner's
// pixels, a 24-bit surface, reduced to its own depth.
#pragma once

#include <cstdint>

#include "graphics/drawing_surface.h"
#include "library/rect.h"
#include "platform/types.h"

class ORVGraphicalObject;
class ORVView;

class ORVBitmapGraphicalObjectSurface : public ORVBitmapObjectSurface {
 public:
  // Bounds: the object's rectangle. A mask when asked for or when the view
  // wants masks; DIB sections when forced, when the view wants them, or when
  // the depth asked for is not the screen's (then 24 above 8 bits, 8 below).
  ORVBitmapGraphicalObjectSurface(ORVGraphicalObject* object, BOOL needsMask, BOOL forceDib, ORVView* view,
                                  int32_t bitsPerPixel, BOOL composite, ORVDrawingSurface* parent);

  void PaintRect(const ORVRect& rect) override;
  void BlitTo(const ORVRect& source, const ORVRect& target, ORVDrawContext* extraMask,
              ORVDrawContext* targetContext, int32_t level) override;
  void InvalidateParent(const ORVRect& rect) override;
  // The bounds, no wider and no higher than twice the parent's visible
  // rectangle.
  ORVRect GetVisibleRect() override;

  void SetPartner(ORVBitmapObjectSurface* surface) { partner = surface; }
  ORVBitmapObjectSurface* GetPartner() const { return partner; }
  int32_t IsComposite() const { return composite; }
  ORVGraphicalObject* GetObject() const { return object; }

 private:
  ORVGraphicalObject* object;               // not owned
  int32_t composite;
  ORVBitmapObjectSurface* partner = nullptr;  // not owned
};
