// The bitmap surface that holds the page image of a run view: it repaints
// dirty rectangles from the page's objects, bottom to top, starting at the
// topmost opaque object that covers the rectangle, and owns the transition
// effect running on the view.
#pragma once

#include "graphics/drawing_surface.h"

class ORVTransitionLink;

class ORVScreenBuffer : public ORVBitmapObjectSurface {
 public:
  ORVScreenBuffer(ORVSurfaceViewLink* view, const ORVRect& rect, BOOL forceDib);
  ~ORVScreenBuffer() override;

  void Flush() override;
  void PaintRect(const ORVRect& rect) override;
  virtual void CopyToView(const ORVRect& source, const ORVRect& target, ORVDrawContext* extraMask,
                          ORVDrawContext* targetContext);

  void PaintIntoView(const ORVRect& source, const ORVRect& target);
  void CopyRectTo(const ORVRect& source, const ORVRect& target, ORVDrawContext* targetContext);
  BOOL IsTransitionDone();
  // Takes ownership of the effect; the running one is deleted.
  void SetTransition(ORVTransitionLink* effect);
  ORVTransitionLink* GetTransition() const { return transition; }

 private:
  void DropFinishedTransition();

  ORVTransitionLink* transition = nullptr;  // owned
};
