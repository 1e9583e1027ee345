/*
 * Keeps a page's image in a bitmap and brings it to the view, either by a plain copy or through a
 * transition effect. PaintRect rebuilds a rectangle from the page's objects, and PaintIntoView
 * brings the bitmap up to date before it chooses between effect and copy. The buffer owns one
 * effect at a time and drops a finished one on the next Flush or PaintIntoView.
 */
#include "graphics/screen_buffer.h"

#include <vector>

#include "graphics/draw_context.h"
#include "graphics/surface_links.h"

ORVScreenBuffer::ORVScreenBuffer(ORVSurfaceViewLink* view, const ORVRect& rect, BOOL forceDib)
    : ORVBitmapObjectSurface(rect, FALSE, forceDib, view, view ? view->GetSurfaceFace() : nullptr) {}

ORVScreenBuffer::~ORVScreenBuffer() {
  delete transition;
  transition = nullptr;
}

void ORVScreenBuffer::DropFinishedTransition() {
  if (transition && transition->IsFinished()) {
    delete transition;
    transition = nullptr;
  }
}

void ORVScreenBuffer::Flush() {
  DropFinishedTransition();
  ORVBitmapObjectSurface::Flush();
}

void ORVScreenBuffer::PaintRect(const ORVRect& rect) {
  ORVPageContentLink* page = ownerView ? ownerView->GetPageContent() : nullptr;
  if (!page) return;
  std::vector<ORVGraphicalLink*> children;
  page->GetGraphicalChildren(children);
  // Nothing below an opaque object that covers the whole rectangle shows.
  size_t start = children.size();
  // Searches from the topmost child down, so the first hit leaves the fewest objects to draw.
  for (size_t i = children.size(); i-- > 0;) {
    ORVGraphicalLink* child = children[i];
    if (!child || child->IsTransparent()) continue;
    ORVRect s = child->GetScreenRect();
    bool coversTopLeft = rect.left >= s.left && rect.left < s.right && rect.top >= s.top && rect.top < s.bottom;
    // Right and bottom are exclusive, so the last pixel is tested: a rectangle from 0 to 100 ends
    // at 99, which lies inside an object with the same bounds. The 64-bit type keeps the
    // subtraction from overflowing.
    int64_t r = int64_t(rect.right) - 1, b = int64_t(rect.bottom) - 1;
    bool coversBottomRight = r >= s.left && r < s.right && b >= s.top && b < s.bottom;
    if (coversTopLeft && coversBottomRight) {
      start = i;
      break;
    }
  }
  // Runs only when an opaque cover was found; otherwise start equals the size and every child is
  // drawn.
  for (size_t i = 0; i < start && start < children.size(); ++i)
    if (children[i]) children[i]->NoteCovered();
  ORVDrawContext* context = GetDrawContext();
  // No single object covers the rectangle, so it is cleared to white, which also removes what was
  // painted there before.
  if (start == children.size()) {
    context->SelectPen(255, 255, 255);
    context->SelectBrush(255, 255, 255);
    context->DrawRectangle(rect);
    start = 0;
  }
  for (size_t i = start; i < children.size(); ++i)
    if (children[i]) children[i]->Draw(rect, context);
}

void ORVScreenBuffer::PaintIntoView(const ORVRect& source, const ORVRect& target) {
  DropFinishedTransition();
  if (transition) {
    // The effect brings in this image: it must be the page as it is now,
    // also when the bitmap was just made afresh at a new size (black).
    ORVBitmapObjectSurface::Flush();
    transition->Paint(source, target);
  } else {
    CopyToView(source, target, nullptr, nullptr);
  }
}

void ORVScreenBuffer::CopyToView(const ORVRect& source, const ORVRect& target, ORVDrawContext* extraMask,
                                 ORVDrawContext* targetContext) {
  // The base version is called by name because this class's own Flush could delete a finished
  // effect.
  ORVBitmapObjectSurface::Flush();
  if (!ownerView) return;
  // Without a target context the copy goes to the view's own surface; if the view has none,
  // nothing is copied.
  if (!targetContext) {
    ORVDrawingSurface* face = ownerView->GetSurfaceFace();
    targetContext = face ? face->GetDrawContext() : nullptr;
  }
  if (!targetContext) return;
  GetDrawContext()->CopyTo(targetContext, extraMask, source, target);
  ReleaseDrawContext();
}

// Unlike CopyToView this does not flush, so it copies the bitmap as it stands, without repainting
// it first.
void ORVScreenBuffer::CopyRectTo(const ORVRect& source, const ORVRect& target, ORVDrawContext* targetContext) {
  if (!ownerView || !targetContext) return;
  GetDrawContext()->CopyTo(targetContext, nullptr, source, target);
  ReleaseDrawContext();
}

BOOL ORVScreenBuffer::IsTransitionDone() { return transition ? transition->IsFinished() : TRUE; }

void ORVScreenBuffer::SetTransition(ORVTransitionLink* effect) {
  // Setting the same effect again must not delete it, as the pointer would then dangle. Null just
  // ends the current one.
  if (effect == transition) return;
  delete transition;
  transition = effect;
}
