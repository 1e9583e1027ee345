// How a graphical object puts itself on the page: straight into its parent's
// surface, or through surfaces of its own that are then copied, blended,
// keyed or given a shadow on the parent's.
#include <algorithm>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/image.h"
#include "graphics/metafile_image.h"
#include "graphics/run_view.h"
#include "graphics/screen_buffer.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "objects/object_surface.h"
#include "orvfile/resource_manager.h"
#include "runtime/object_action.h"
#include "runtime/page_instance.h"
#include "runtime/resource_object.h"
#include "runtime/view.h"

namespace {

// The children in container order, bottom first, up to the first null. Children that are not
// graphical objects are left out.
std::vector<ORVGraphicalObject*> GraphicalChildrenOf(ORVRecursiveObjectContainer* container) {
  std::vector<ORVGraphicalObject*> out;
  if (!container) return out;
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = container->ChildAt(i); ++i)
    if (auto* g = dynamic_cast<ORVGraphicalObject*>(c)) out.push_back(g);
  return out;
}

// Effects are reached through the run view's table of hooks. Null means no effect or no hook, and
// the callers then treat the object as having no transition.
ORVTransitionLink* AsTransition(ORVFX* effect) {
  const ORVViewEffectOps& ops = ORVRunView::GetEffectOps();
  return effect && ops.asTransition ? ops.asTransition(effect) : nullptr;
}

// No effect, or one that cannot be seen as a transition, counts as finished, so that no show or
// hide waits for it.
bool IsFinished(ORVFX* effect) {
  if (!effect) return true;
  ORVTransitionLink* link = AsTransition(effect);
  return !link || link->IsFinished();
}

// The part of a surface its children may show through: a bitmap surface's
// visible rectangle, any other surface's bounds.
ORVRect VisibleRectOf(ORVDrawingSurface* surface) {
  if (!surface) return ORVRect(0, 0, 0, 0);
  if (auto* bitmap = dynamic_cast<ORVBitmapObjectSurface*>(surface)) return bitmap->GetVisibleRect();
  return surface->GetBounds();
}

// Null for a surface that is not an object surface, such as a view's own; the callers then have
// nothing to draw to and stop.
ORVDrawingSurface* ParentOf(ORVDrawingSurface* surface) {
  auto* objectSurface = dynamic_cast<ORVObjectSurface*>(surface);
  return objectSurface ? objectSurface->GetParent() : nullptr;
}

// Right and bottom are exclusive, so the last pixel is tested: an inner right edge of 100 means
// column 99, which still fits an outer right edge of 100. The subtraction is done in 64 bits so
// that it cannot overflow.
bool Contains(const ORVRect& outer, const ORVRect& inner) {
  const int64_t right = int64_t(inner.right) - 1, bottom = int64_t(inner.bottom) - 1;
  return inner.left >= outer.left && inner.left < outer.right && inner.top >= outer.top && inner.top < outer.bottom &&
         right >= outer.left && right < outer.right && bottom >= outer.top && bottom < outer.bottom;
}

// a cut to b; an empty rectangle when they do not meet.
ORVRect Cut(const ORVRect& a, const ORVRect& b) {
  ORVRect out;
  out.Intersect(a, b);
  return out;
}

bool IsEmptyRect(const ORVRect& r) { return r.right <= r.left || r.bottom <= r.top; }

template <typename Surface>
void DeleteSurface(Surface*& surface) {
  delete surface;
  surface = nullptr;
}

}  // namespace

// ---- drawing ------------------------------------------------------------------------

void ORVGraphicalObject::Draw(const ORVRect& clip, ORVDrawContext* context) {
  if (!visible || !GetCurrentSurface() || flags.Has(ORVDrawFlags::kEmptySubtree)) return;
  ORVRect meets;
  // screenRect includes the shadow, so a clip that touches nothing but the shadow still gets past
  // this test.
  if (!meets.Intersect(clip, screenRect)) return;
  if (!ownBuffer) {
    // The shadow lies outside rect and is drawn with the full clip, before the contents, which are
    // held to rect.
    if (flags.Has(ORVDrawFlags::kShadow)) DrawShadow(clip, context);
    ORVRect inside;
    if (inside.Intersect(clip, rect)) DrawContents(inside, context);
    return;
  }
  // The hide has run its course: until it is handled, the page shows
  // where the object was, not the object whole again.
  if (ReportEffectEnd()) return;

  // The parent's pixels are copied in first, then the area is marked dirty so that the flush below
  // paints the object again over the fresh backdrop.
  if (flags.Has(ORVDrawFlags::kCopiesBackdrop)) {
    CopyBackdrop(clip);
    GetCurrentSurface()->Invalidate(clip);
  }
  // With a depth pair the conversion surface is the one that reaches the parent; the drawing
  // surface has the conversion surface as its parent, so starting from it would end one step
  // short.
  ORVDrawingSurface* shown = GetConversionSurface() ? GetConversionSurface() : GetCurrentSurface();
  shown->Flush();
  ORVDrawingSurface* parent = ParentOf(shown);
  if (!parent) return;
  const ORVRect area = Cut(Cut(clip, screenRect), VisibleRectOf(parent));
  if (IsEmptyRect(area)) return;
  // A running effect paints the area itself; the plain copy below would put the finished picture
  // over it.
  if (ORVTransitionLink* effect = AsTransition(transition)) {
    effect->Paint(area, area);
    return;
  }
  if (auto* own = dynamic_cast<ORVBitmapGraphicalObjectSurface*>(shown))
    BlitBuffer(area, area, own, parent->GetDrawContext(), nullptr, 0);
  else if (auto* objectSurface = dynamic_cast<ORVObjectSurface*>(shown))
    objectSurface->BlitTo(area, area, nullptr, parent->GetDrawContext(), 0);
}

// Posts the end of a show or hide as an action to the object instead of acting in the middle of a
// repaint. An animation still running holds back either report. TRUE only for a finished hide,
// which tells Draw to paint nothing.
bool ORVGraphicalObject::ReportEffectEnd() {
  const bool transitionDone = IsFinished(transition);
  const bool hideDone = hiding && transitionDone && !animationController;
  if (hideDone) {
    // Hide checks visibility: a second post before the first is handled
    // changes nothing.
    PostToSelf(orv::action::kHideFinished, 0);
  } else if (showing && transitionDone && !animationController && !showFinishedPosted) {
    // Once per show: every dirty rectangle repaints through here.
    showFinishedPosted = true;
    PostToSelf(orv::action::kShowFinished, 0);
  }
  // Deleted after both tests have read it. If an animation outlasts the effect, later calls find
  // no transition, count it as finished and wait for the controller alone.
  if (transition && transitionDone) DeleteTransition();
  return hideDone;
}

void ORVGraphicalObject::NoteCovered() {
  if (!visible || !GetCurrentSurface() || flags.Has(ORVDrawFlags::kEmptySubtree)) return;
  // Hidden under another object, an effect would otherwise never be seen
  // to end: the object would stay showing (or hiding) for good.
  if (ownBuffer) ReportEffectEnd();
  // What covers this object covers its children too, and they may have effects of their own
  // running.
  for (ORVGraphicalObject* child : GraphicalChildrenOf(this)) child->NoteCovered();
}

void ORVGraphicalObject::DrawContents(const ORVRect& clip, ORVDrawContext* context) {
  if (!context) return;
  ORVDrawContextState state(*context);
  context->SetClipRect(rect);
  DrawImage(clip, context);
  DrawChildren(clip, context);
}

// The picture is loaded at the first draw that needs it. It is laid out for the whole of rect
// whatever the clip, so that partial repaints fit together.
void ORVGraphicalObject::DrawImage(const ORVRect& clip, ORVDrawContext* context) {
  if (!context) return;
  if (!image) LoadImage();
  if (!image) return;
  image->Draw(*context, rect, clip);
  // Only the run view draws again and again; a printout lets it go.
  if (!GetRunView()) ReleaseImage();
}

// The passed context is not used: children draw into this object's current surface, which is the
// parent's when the object has no buffer of its own.
void ORVGraphicalObject::DrawChildren(const ORVRect& clip, ORVDrawContext*) {
  ORVDrawingSurface* surface = GetCurrentSurface();
  if (!surface) return;
  const std::vector<ORVGraphicalObject*> children = GraphicalChildrenOf(this);
  if (children.empty()) return;
  // Nothing below the topmost opaque child that covers the clip shows.
  size_t start = 0;
  // Searched from the top down. With children A, B and C, where B is opaque and covers the clip,
  // start becomes 1: A is only noted as covered, then B and C are drawn in that order.
  for (size_t i = children.size(); i-- > 0;) {
    if (!children[i]->IsTransparent() && Contains(children[i]->GetScreenRect(), clip)) {
      start = i;
      break;
    }
  }
  for (size_t i = 0; i < start; ++i) children[i]->NoteCovered();
  ORVDrawContext* target = surface->GetDrawContext();
  for (size_t i = start; i < children.size(); ++i) children[i]->Draw(clip, target);
}

// For rect (10, 10, 60, 40) and offset (5, 4) the shadow is (15, 14, 65, 44). The strips are then
// (60, 14, 65, 44) at the side and (15, 40, 60, 44) below.
void ORVGraphicalObject::DrawShadow(const ORVRect& clip, ORVDrawContext* context) {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (!context || !p) return;
  const ORVPoint offset = GetShadowOffset();
  const int64_t dx = offset.x, dy = offset.y;
  const ORVRect shadow = rect.MovedBy(dx, dy);
  // The shadow beside the object, as two strips: the one at the side the
  // shadow falls, then the one above or below the object. Each is kept
  // inside the shadow rectangle, so an offset larger than the object
  // paints no gap between them.
  ORVRect vertical = dx < 1 ? ORVRect(shadow.left, shadow.top, rect.left, shadow.bottom)
                            : ORVRect(rect.right, shadow.top, shadow.right, shadow.bottom);
  // The second strip stops where the first begins, so the corner belongs to one of them only.
  // Overlapping strips would be blended twice there and show darker at partial levels.
  const int32_t stripLeft = dx < 1 ? rect.left : shadow.left;
  const int32_t stripRight = dx < 1 ? shadow.right : rect.right;
  ORVRect horizontal = dy < 1 ? ORVRect(stripLeft, shadow.top, stripRight, rect.top)
                              : ORVRect(stripLeft, rect.bottom, stripRight, shadow.bottom);
  // With an offset of 100 on a 50 wide object the side strip would start at the object's edge, 50
  // pixels before the shadow; the cut removes that part, and the other strip comes out empty.
  vertical = Cut(vertical, shadow);
  horizontal = Cut(horizontal, shadow);
  const int32_t level = GetShadowLevel();
  ORVDrawContextState state(*context);
  context->SetClipRect(clip);
  // Full level is painted solid, with one pen and brush for both strips, released after the loop.
  // Lower levels are blended and need neither.
  if (level == kFullLevel) {
    context->SelectPen(p->shadowColour);
    context->SelectBrush(p->shadowColour);
  }
  for (const ORVRect& strip : {vertical, horizontal}) {
    if (IsEmptyRect(strip)) continue;
    if (level == kFullLevel)
      context->DrawRectangle(strip);
    else
      context->BlendFillRect(strip, p->shadowColour, static_cast<int16_t>(level));
  }
  if (level == kFullLevel) {
    context->ReleasePen();
    context->ReleaseBrush();
  }
}

void ORVGraphicalObject::BlitBuffer(const ORVRect& source, const ORVRect& target,
                                    ORVBitmapGraphicalObjectSurface* surface, ORVDrawContext* targetContext,
                                    ORVDrawContext* extraMask, int32_t extraLevel) {
  if (!surface || !targetContext) return;
  if (extraMask) extraMask->SetOrigin(rect.left, rect.top);
  ORVDrawContext* own = surface->GetDrawContext();
  ORVDrawContextState state(*own);
  // The shadow goes under the picture, so it is drawn first. It is left out while an effect runs
  // or when source and target differ in size, as it is placed for the unscaled object.
  if (flags.Has(ORVDrawFlags::kShadow) && !transition && source.ExactWidth() == target.ExactWidth() &&
      source.ExactHeight() == target.ExactHeight()) {
    ORVGraphicalObjectProperties* p = GetGraphicalProperties();
    const ORVPoint offset = GetShadowOffset();
    own->DrawShadow(targetContext, extraMask, target, rect, offset.x, offset.y, p ? p->shadowColour : 0,
                    GetShadowLevel());
  }
  // The areas handed in may reach into the shadow, where the object's surface has no pixels; both
  // are held to rect.
  const ORVRect from = Cut(source, rect), to = Cut(target, rect);
  const int32_t extra = std::clamp<int32_t>(extraLevel, 0, 255);
  if (flags.Has(ORVDrawFlags::kTranslucent) || extra != 0) {
    // The object's transparency and the caller's extra level are multiplied together. Transparency
    // 128 with extra 0 gives 127 * 255 / 256 = 126; transparency 0 with extra 55 gives 255 * 200 /
    // 256 = 199.
    const int64_t transparency = std::clamp<int32_t>(flags.transparencyLevel, 0, kFullLevel);
    // Opacity 0 gives -1 here: nothing is blended in.
    const int64_t level = (255 - transparency) * (255 - extra) / 256;
    own->BlendTo(targetContext, extraMask, from, to, static_cast<int32_t>(std::max<int64_t>(level, 0)),
                 flags.Has(ORVDrawFlags::kBlendOption) ? 1 : 0, flags.blendX, flags.blendY);
  } else {
    own->CopyTo(targetContext, extraMask, from, to);
  }
}

// Copies from the parent of the shown surface into the surface the object is drawn on, passing
// over the conversion surface of a depth pair. Source and target are the same area, as both are
// addressed in the same coordinates.
void ORVGraphicalObject::CopyBackdrop(const ORVRect& clip) {
  ORVDrawingSurface* own = GetCurrentSurface();
  ORVDrawingSurface* shown = GetConversionSurface() ? GetConversionSurface() : own;
  ORVDrawingSurface* parent = ParentOf(shown);
  if (!own || !parent) return;
  const ORVRect area = Cut(Cut(clip, screenRect), VisibleRectOf(parent));
  if (IsEmptyRect(area)) return;
  parent->GetDrawContext()->CopyTo(own->GetDrawContext(), nullptr, area, area);
}

// DrawChildren leaves out all siblings below an object that answers FALSE here and covers the
// clip, so anything that may let them show through must answer TRUE.
BOOL ORVGraphicalObject::IsTransparent() {
  // A hide at its end draws nothing: what lies beneath must be drawn.
  if (!visible || transition || hiding) return TRUE;
  return flags.Has(ORVDrawFlags::kSeeThrough | ORVDrawFlags::kTranslucent | ORVDrawFlags::kShadow |
                   ORVDrawFlags::kEmptySubtree)
             ? TRUE
             : FALSE;
}

// Only an 8-bit parent can be a problem. A 4-bit picture fits it, a 24-bit one does not, and an
// 8-bit one fits only with the application's palette. Without a picture there is nothing to
// convert.
BOOL ORVGraphicalObject::SupportsDepth(int32_t bitsPerPixel) {
  if (bitsPerPixel != 8) return TRUE;
  const bool hadImage = image != nullptr;
  if (!image) LoadImage();
  if (!image) return TRUE;
  int32_t width = 0, height = 0, bits = 0;
  image->GetSize(width, height, bits);
  BOOL supported = bits < 8 ? TRUE : bits > 8 ? FALSE : image->MatchesAppPalette();
  // A picture loaded just for this question is let go again outside the run view; one that was
  // already held stays.
  if (!hadImage && !GetRunView()) ReleaseImage();
  return supported;
}

// ---- surfaces -----------------------------------------------------------------------

void ORVGraphicalObject::CreateSurfaces(ORVView* forView) {
  if (ownBuffer) {
    // The effect draws from these surfaces: it ends with them.
    DeleteTransition();
    DeleteSurface(surfaces[pairIndex]);
    DeleteSurface(conversionSurfaces[pairIndex]);
    ownBuffer = 0;
  }
  surfaces[pairIndex] = nullptr;
  conversionSurfaces[pairIndex] = nullptr;

  // The parent's surface is taken as it is at this moment, so a parent must have its own surfaces
  // before its children get theirs.
  ORVDrawingSurface* parentSurface = nullptr;
  if (auto* parentObject = dynamic_cast<ORVGraphicalObject*>(GetParent())) {
    parentSurface = parentObject->GetCurrentSurface();
  } else if (auto* runView = dynamic_cast<ORVRunView*>(forView)) {
    parentSurface = runView->GetScreenBuffer();
  } else if (forView) {
    parentSurface = forView->GetDrawingSurface();
  }
  if (!parentSurface) return;
  const int32_t depth = parentSurface->GetBitsPerPixel();
  const BOOL masked = flags.Has(ORVDrawFlags::kNeedsMask) ? TRUE : FALSE;
  const uint32_t bits = flags.bits;

  // Nothing in this subtree draws, so a buffer would be wasted; the parent's surface is borrowed.
  if (flags.Has(ORVDrawFlags::kEmptySubtree)) {
    surfaces[pairIndex] = parentSurface;
  } else if (!SupportsDepth(depth)) {
    // Drawn at 24 bits, shown reduced to the parent's depth.
    flags.bits |= ORVDrawFlags::kDepthPair;
    // The chain runs from the drawing surface to the conversion surface to the parent. The
    // conversion surface comes first because the drawing surface needs it as its parent, and is
    // given its partner afterwards.
    auto* conversion =
        new ORVBitmapGraphicalObjectSurface(this, masked, FALSE, forView, depth, TRUE, parentSurface);
    auto* drawing = new ORVBitmapGraphicalObjectSurface(this, masked, TRUE, forView, 24, FALSE, conversion);
    conversion->SetPartner(drawing);
    surfaces[pairIndex] = drawing;
    conversionSurfaces[pairIndex] = conversion;
    ownBuffer = 1;
  } else if (((bits & ORVDrawFlags::kDynamic) && (bits & ORVDrawFlags::kBuffered)) ||
             (bits & (ORVDrawFlags::kShowHideEffect | ORVDrawFlags::kBlendOption | ORVDrawFlags::kTranslucent |
                      ORVDrawFlags::kBlendOffset | ORVDrawFlags::kDepthPair)) ||
             ((bits & ORVDrawFlags::kShadow) && (bits & ORVDrawFlags::kNeedsMask))) {
    surfaces[pairIndex] = new ORVBitmapGraphicalObjectSurface(
        this, masked, flags.Has(ORVDrawFlags::kTranslucent) ? TRUE : FALSE, forView, depth, TRUE, parentSurface);
    ownBuffer = 1;
  } else {
    // Borrowed, with ownBuffer left at 0: that flag is what keeps the release code from deleting
    // the parent's surface.
    surfaces[pairIndex] = parentSurface;
  }
  UpdateSurfaceRect();
}

void ORVGraphicalObject::RecreateSurfaces() {
  if (!visible || !view) return;
  if (ownBuffer) {
    // The effect draws from these surfaces: it ends with them, and the next
    // repaint reports the end of the show or hide it was running.
    DeleteTransition();
    for (int32_t slot = 0; slot < 2; ++slot) {
      // Both slots may hold the same surface; clearing the other one first keeps it from being
      // deleted twice.
      if (surfaces[1 - slot] == surfaces[slot]) surfaces[1 - slot] = nullptr;
      DeleteSurface(surfaces[slot]);
      DeleteSurface(conversionSurfaces[slot]);
    }
    ownBuffer = 0;
  }
  surfaces[0] = surfaces[1] = nullptr;
  // Runs while ownBuffer is 0, so only screenRect is worked out; the new surfaces are made after
  // it.
  UpdateScreenRect();
  CreateSurfaces(view);
  // Children hold or borrow surfaces tied to the ones just replaced, so they are rebuilt too,
  // after this object.
  CreateChildSurfaces(this);
  Invalidate();
}

void ORVGraphicalObject::ReleaseSurfaces() {
  ReleaseImage();
  // The effect draws from the surfaces and has to go before them.
  DeleteTransition();
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (ownBuffer) {
      if (surfaces[1 - slot] == surfaces[slot]) surfaces[1 - slot] = nullptr;
      DeleteSurface(surfaces[slot]);
      DeleteSurface(conversionSurfaces[slot]);
    }
    surfaces[slot] = nullptr;
    conversionSurfaces[slot] = nullptr;
  }
  ownBuffer = 0;
  for (ORVGraphicalObject* child : GraphicalChildrenOf(this)) child->ReleaseSurfaces();
}

void ORVGraphicalObject::CreateChildSurfaces(ORVRecursiveObjectContainer* container) {
  for (ORVGraphicalObject* child : GraphicalChildrenOf(container)) child->RecreateSurfaces();
}

void ORVGraphicalObject::Invalidate() {
  if (ORVDrawingSurface* surface = GetCurrentSurface()) surface->Invalidate(screenRect);
}

// ---- images ---------------------------------------------------------------------------

ORVGfxImage* ORVGraphicalObject::CreateImage(ORVResourceObject* resource, const ORVImageDrawParams& params,
                                             const ORVRect& rect) {
  if (!resource) return nullptr;
  return CreateImage(resource->GetResource(), resource->GetResourceType(), params, rect);
}

ORVGfxImage* ORVGraphicalObject::CreateImage(int32_t id, int32_t resourceType, const ORVImageDrawParams& params,
                                             const ORVRect& rect) {
  ORVGfxImage* made = nullptr;
  switch (resourceType) {
    case orv::restype::kImage:
      made = new ORVDIBResourceImage(id, params);
      break;
    case orv::restype::kInternalImage:
      made = new ORVInternalImage(id, params);
      break;
    // Metafiles are returned without the Acquire that the bitmap kinds must pass below. In both
    // cases the caller owns the result.
    case orv::restype::kWindowsMetafile:
    case orv::restype::kCorelDraw:
      return new ORVMetaFileImage(id, params, false, rect);
    case orv::restype::kEnhancedMetafile:
      return new ORVMetaFileImage(id, params, true, rect);
    default:
      return nullptr;
  }
  if (!made->Acquire()) {
    delete made;
    return nullptr;
  }
  return made;
}

// If a step fails the image stays null; DrawImage then paints no picture and tries again at the
// next draw.
void ORVGraphicalObject::LoadImage() {
  ReleaseImage();
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (!p || !p->HasImage()) return;
  ORVResourceObject* resource = FindResourceChild(p->image);
  if (!resource) return;
  resource->AcquireResource(0);
  // A picture keeps its resource locked for as long as it is held.
  image = CreateImage(resource, p->imageDrawParams, rect);
  imageOwned = image ? 1 : 0;
}

void ORVGraphicalObject::ReleaseImage() {
  // An image that is not owned is only forgotten, not deleted.
  if (imageOwned) delete image;
  image = nullptr;
  imageOwned = 0;
}
