/*
 * Takes a page object through attach, start, show, hide and detach, and keeps its rectangle,
 * drawing flags and stacking place in step with its surfaces. Effects and animations run on after
 * the call that starts them: showing or hiding stays set, and their end usually comes back as an
 * action the object posts to itself, which ReceiveAction checks against those flags. The end of a
 * show starts the children's shows, so a page appears level by level. ComputeChildFlags has to run
 * before surfaces are made, since the flags decide which objects get a buffer.
 */
#include "objects/graphical_object.h"

#include <algorithm>
#include <vector>

#include "graphics/drawing_surface.h"
#include "graphics/run_view.h"
#include "objects/animation_controller.h"
#include "objects/drag_drop.h"
#include "objects/graphical_properties.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/page_instance.h"
#include "runtime/resource_object.h"
#include "runtime/time.h"
#include "runtime/trigger.h"
#include "runtime/view.h"

namespace {

int32_t ClampLevel(int32_t value) { return std::clamp<int32_t>(value, 0, ORVGraphicalObject::kFullLevel); }

// The graphical children of a container, bottom first. A copy: what is done
// to one child may re-order its siblings.
std::vector<ORVGraphicalObject*> GraphicalChildren(ORVRecursiveObjectContainer* container) {
  std::vector<ORVGraphicalObject*> out;
  if (!container) return out;
  ORVContainerIterator it(container);
  // When the iterator cannot be had the list is empty, and callers treat the container as having
  // no children.
  if (!it.Acquire()) return out;
  for (auto* c = container->First(it.Index(), FALSE, nullptr); c; c = container->Next(it.Index(), FALSE, nullptr))
    if (auto* g = dynamic_cast<ORVGraphicalObject*>(c)) out.push_back(g);
  return out;
}

// An external resource whose file name is empty names no picture.
bool IsUnnamedFile(ORVResourceObject* resource) {
  // Other kinds of resource are not named by a file, so the question does not apply to them.
  auto* external = dynamic_cast<ORVExternalResourceObject*>(resource);
  if (!external) return false;
  ORVExternalResourceObject::ORVExternalResourceObjectProperties* p = external->GetResourceProperties();
  return p && p->identifier.fileName.Length() == 0;
}

// Metafile resources, which draw with their own shapes.
bool IsMetafileType(int32_t type) { return type == 3 || type == 4 || type == 14; }

// r seen from a surface whose top-left is origin.
ORVRect RelativeTo(const ORVRect& r, const ORVPoint& origin) { return r.MovedBy(-int64_t(origin.x), -int64_t(origin.y)); }

// Effects are given back through the hook of the layer that runs them; a null effect is ignored.
void DestroyEffect(ORVFX* effect) {
  const ORVViewEffectOps& ops = ORVRunView::GetEffectOps();
  if (effect && ops.destroy) ops.destroy(effect);
}

}  // namespace

// ---- flags --------------------------------------------------------------------

void ORVDrawFlags::Reset() {
  // Bits outside the computed set survive. kBuffered is on by default, so an object that
  // ComputeFlags later marks kDynamic gets a surface of its own.
  bits = (bits & ~kComputedBits) | kBuffered;
  blendX = 0;
  blendY = 0;
  transparencyLevel = 0;
}

void ORVDrawFlags::Assign(const ORVDrawFlags& other) {
  // A masked merge: the computed bits come from other, the rest stay this object's own.
  bits = (bits & ~kComputedBits) | (other.bits & kComputedBits);
  blendX = other.blendX;
  blendY = other.blendY;
  transparencyLevel = other.transparencyLevel;
}

// ---- construction ---------------------------------------------------------------

ORVGraphicalObject::ORVGraphicalObject(uint32_t classId, int32_t number) : ORVObject(classId, number) {}

// Only the rectangle and guides are taken over. Surfaces, picture, effect and drag controller stay
// with the source, whose destructor frees them.
ORVGraphicalObject::ORVGraphicalObject(const ORVGraphicalObject& source)
    : ORVObject(source), ORVGraphicalLink(), rect(source.rect), guides(source.guides) {}

// ReleaseSurfaces already drops the picture and the effect and sets their pointers to null, so the
// two calls after it find nothing left to free.
ORVGraphicalObject::~ORVGraphicalObject() {
  delete dragController;
  ReleaseSurfaces();
  ReleaseImage();
  DeleteTransition();
}

ORVGraphicalObject::ORVGraphicalObjectProperties* ORVGraphicalObject::GetGraphicalProperties() {
  return dynamic_cast<ORVGraphicalObjectProperties*>(GetProperties());
}

ORVRunView* ORVGraphicalObject::GetRunView() const { return dynamic_cast<ORVRunView*>(GetView()); }

BOOL ORVGraphicalObject::InInteractiveView() const { return view && view->IsInteractive() ? TRUE : FALSE; }

void ORVGraphicalObject::DeleteTransition() {
  DestroyEffect(transition);
  transition = nullptr;
}

// ---- life cycle -------------------------------------------------------------------

void ORVGraphicalObject::Attach(ORVPageInstance* instance, int32_t visibleArgument) {
  savedZIndex = -1;
  animationController = nullptr;
  DeleteTransition();
  hiding = showing = visible = 0;
  ReleaseImage();
  image = nullptr;
  pairIndex = 0;
  showFinishedPosted = false;
  showEndHandled = false;
  // Kept for Start, which has to tell an object held back for its effect from one attached as
  // hidden.
  attachedVisible = visibleArgument ? TRUE : FALSE;
  ORVView* target = instance ? instance->GetView() : nullptr;
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (target && target->IsInteractive()) {
    // In an interactive view the object starts visible only if both the caller and its record say
    // so and nothing is to bring it in. A show animation counts only if its controller is found
    // among the children.
    BOOL shown = visibleArgument && p && p->visibleAtStart ? TRUE : FALSE;
    // Shown later, through its effect or animation.
    if (p && (p->HasShowEffect() || FindAnimation(p->showAnimation))) shown = FALSE;
    visible = shown;
    ORVObject::Attach(instance, shown);
  } else {
    // Outside an interactive view no effect could ever show the object, so it is visible from the
    // start.
    ORVObject::Attach(instance, visibleArgument);
    visible = TRUE;
  }
  UpdateSurfaceRect();
}

void ORVGraphicalObject::Detach(int32_t flag) {
  // Must come first: ending a drag puts the object back home, which moves surfaces that are
  // released just below.
  if (dragController) dragController->End();
  ReleaseSurfaces();
  ReleaseImage();
  surfaces[pairIndex] = nullptr;
  ownBuffer = 0;
  ORVObject::Detach(flag);
}

void ORVGraphicalObject::Start() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  const BOOL interactive = InInteractiveView();
  // Objects that Attach held back. Those visible at start go through their effect now, the others
  // after their delay; a showDelay of -1 posts nothing, so the object stays hidden until something
  // else shows it.
  if (p && interactive && attachedVisible && !visible) {
    if (p->visibleAtStart)
      // Its end of show does the rest of the start, once.
      ShowWithTransition(0);
    else if (p->showDelay != -1)
      PostToSelf(orv::action::kShowObject, orv::ClampDelayMs(p->showDelay));
  }
  // For an object already visible with no show running. If the call above ended its show at once,
  // OnShowFinished has done this work and set showEndHandled, so the trigger does not fire a
  // second time.
  if (p && interactive && visible && !showing && !showEndHandled) {
    showEndHandled = true;
    if (p->hideDelay != -1) PostToSelf(orv::action::kHideObject, orv::ClampDelayMs(p->hideDelay));
    if (ORVAnimationController* start = FindAnimation(p->startAnimation)) start->StartAnimation();
    FireEvents(ORVAutoStartTrigger());
  }
  ORVObject::Start();
}

void ORVGraphicalObject::Show(int32_t depth) {
  if (visible) return;
  if (depth == 0) {
    // Set before RecreateSurfaces, which returns without doing anything for an object that is not
    // visible.
    visible = TRUE;
    RecreateSurfaces();
  } else {
    ShowWithTransition(depth);
  }
  // ShowWithTransition may leave the object hidden, for instance without a view; the base is then
  // not told of a show.
  if (visible) ORVObject::Show(depth);
}

void ORVGraphicalObject::Hide(int32_t depth) {
  // Invalidated while the surfaces still exist; once they are released there is nothing to mark,
  // and the old picture would stay on the page.
  Invalidate();
  ORVObject::Hide(depth);
  if (!visible) return;
  visible = FALSE;
  hiding = FALSE;
  if (dragController) dragController->Cancel();
  // A show cut short by the hide can no longer end.
  showing = FALSE;
  showFinishedPosted = false;
  showEndHandled = false;
  ReleaseSurfaces();
}

ORVFX* ORVGraphicalObject::MakeOwnTransition(const ORVFXManager::FXParams& params, BOOL reverse,
                                             ORVDrawingSurface* oldImage) {
  ORVFXManager* manager = gORVApp ? gORVApp->GetFXManager() : nullptr;
  // The surface that reaches the parent: for a depth pair the conversion surface, otherwise the
  // current one.
  ORVDrawingSurface* shown = GetConversionSurface() ? GetConversionSurface() : GetCurrentSurface();
  auto* surface = dynamic_cast<ORVObjectSurface*>(shown);
  const ORVViewEffectOps& ops = ORVRunView::GetEffectOps();
  // Drawn straight into its parent, the object has no image of its own to
  // bring in, and no repaint of its own would report the effect's end.
  if (!manager || !surface || !ownBuffer) return nullptr;
  ORVFX* effect = manager->CreateEffect(params, surface, oldImage, surface->GetParent());
  if (!effect) return nullptr;
  if (!ops.start) {
    // Without the effects' layer an effect can be neither run nor kept.
    DestroyEffect(effect);
    return nullptr;
  }
  ops.start(effect, reverse);
  return effect;
}

// Runs the effect over the whole view. FALSE means nothing has changed yet and the caller falls
// back to an effect of the object's own; TRUE means visibility has already been switched.
BOOL ORVGraphicalObject::RunViewTransition(const ORVFXManager::FXParams& params, BOOL showNow) {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  ORVRunView* runView = GetRunView();
  if (!p || !p->fullScreenEffect || !runView) return FALSE;
  // Made before Show or Hide, so that a failure leaves the visibility as it was.
  ORVFX* effect = runView->CreateObjectTransition(params);
  if (!effect) return FALSE;
  if (showNow)
    Show(0);
  else
    Hide(0);
  runView->RunTransition(effect, screenRect, FALSE, FALSE);
  // The effect does not outlive this call, so neither showing nor hiding is set for it and no
  // repaint has to report its end.
  DestroyEffect(effect);
  return TRUE;
}

// Shows the object and starts whatever brings it in. If that leaves something running, showing
// stays set and the end comes later; if not, the show ends here through OnShowFinished.
void ORVGraphicalObject::ShowWithTransition(int32_t depth) {
  if (!view) return;
  if (!visible) {
    ORVGraphicalObjectProperties* p = GetGraphicalProperties();
    if (!InInteractiveView() || !p) {
      Show(0);
    } else {
      // The layout places the object first, so that its surfaces are made for the right rectangle.
      ApplyLayoutRect();
      const bool hasEffect = p->HasShowEffect();
      const bool hasAnimation = !p->showAnimation.IsNone();
      // Depth 0 asks for this object itself. With another depth it appears only if it is visible
      // at start and has neither effect nor animation.
      if (depth == 0 || (p->visibleAtStart && !hasEffect && !hasAnimation)) {
        // Comes before the effect, which needs the surfaces that Show creates.
        Show(0);
        // An object that draws nothing never reaches the end of an effect.
        const bool drawsNothing = flags.Has(ORVDrawFlags::kEmptySubtree);
        // An animation wins over an effect when the record has both; hiding tests them the other
        // way round.
        if (hasAnimation) {
          // A missing controller leaves it shown at once.
          ORVAnimationController* animation = drawsNothing ? nullptr : FindAnimation(p->showAnimation);
          if (animation) {
            showing = TRUE;
            animation->StartAnimation();
          }
        } else if (hasEffect && !drawsNothing) {
          DeleteTransition();
          // When the full-screen effect runs, it is over on return and showing stays unset, so the
          // show ends at the bottom of this method.
          if (!RunViewTransition(p->showEffect, TRUE)) {
            transition = MakeOwnTransition(p->showEffect, FALSE);
            if (transition) showing = TRUE;
          }
        }
      }
    }
  }
  // Also reached when the object was visible already; showEndHandled then keeps the work from
  // being done twice.
  if (!showing && visible) OnShowFinished();
}

void ORVGraphicalObject::HideWithTransition() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (visible && p && InInteractiveView()) {
    // The start animation is stopped first, so that it does not go on moving the object while it
    // leaves.
    if (ORVAnimationController* start = FindAnimation(p->startAnimation)) start->StopAnimation();
    const bool drawsNothing = flags.Has(ORVDrawFlags::kEmptySubtree);
    if (p->HasHideEffect()) {
      if (!drawsNothing) {
        DeleteTransition();
        if (!RunViewTransition(p->hideEffect, FALSE)) {
          // TRUE runs the effect in reverse; a show passes FALSE.
          transition = MakeOwnTransition(p->hideEffect, TRUE);
          if (transition) hiding = TRUE;
        }
      }
    } else if (!p->hideAnimation.IsNone()) {
      ORVAnimationController* animation = drawsNothing ? nullptr : FindAnimation(p->hideAnimation);
      if (animation) {
        hiding = TRUE;
        animation->StartAnimation();
      }
    }
  }
  // Each path that started nothing ends here: no effect, a missing controller, an object that
  // draws nothing, or a full-screen effect already run. In the last case the object is hidden
  // already and Hide changes little.
  if (!hiding) Hide(0);
}

void ORVGraphicalObject::OnShowFinished() {
  showing = FALSE;
  showFinishedPosted = false;
  if (!InInteractiveView()) return;
  // Once per show, however the end of it was reported.
  if (showEndHandled) return;
  // Set before the trigger fires, so that an event handler leading back here does not start
  // everything again.
  showEndHandled = true;
  FireEvents(ORVAutoStartTrigger());
  // Each child now begins its own show, which in turn starts its children. One with a delay gets a
  // posted action, and one with a showDelay of -1 is left hidden.
  for (ORVGraphicalObject* child : GraphicalChildren(this)) {
    ORVGraphicalObjectProperties* cp = child->GetGraphicalProperties();
    if (!cp) continue;
    if (cp->visibleAtStart)
      child->ShowWithTransition(0);
    else if (cp->showDelay != -1)
      PostShowObject(child, orv::ClampDelayMs(cp->showDelay));
  }
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (!p) return;
  if (ORVAnimationController* start = FindAnimation(p->startAnimation)) start->StartAnimation();
  // The hide delay counts from the end of the show, not from its beginning: with a two second
  // effect and a delay of 3000 ms the object leaves about five seconds after it began to appear.
  if (p->hideDelay != -1) PostToSelf(orv::action::kHideObject, orv::ClampDelayMs(p->hideDelay));
}

BOOL ORVGraphicalObject::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  // An action aimed at another object is refused, so that the caller can tell it was not taken
  // here.
  if (!action || !action->target.Equals(code)) return FALSE;
  switch (action->actionCode) {
    case orv::action::kShowObject:
      if (!visible) ShowWithTransition(0);
      return TRUE;
    case orv::action::kHideObject:
      // A hide request that arrives during a show is taken but has no effect; it is not kept for
      // later.
      if (visible && !showing) HideWithTransition();
      return TRUE;
    case orv::action::kHideFinished:
      // Every repaint after the hide's end reports it: the reports left over
      // from an earlier hide must not hide the object shown again since.
      if (visible && hiding) Hide(0);
      return TRUE;
    case orv::action::kBringToFront:
      BringToFront();
      return TRUE;
    case orv::action::kRestoreZOrder:
      RestoreZOrder();
      return TRUE;
    case orv::action::kShowFinished:
      // Only the report the running show posted: one still queued when the
      // object was hidden belongs to a show cut short.
      if (showing && showFinishedPosted) OnShowFinished();
      return TRUE;
    default:
      return ORVObject::ReceiveAction(action, context);
  }
}

// The action carries this object's view and page codes even when the receiver is a child, as both
// stand on the same page. Without an application nothing is posted.
void ORVGraphicalObject::PostAimedAt(ORVGraphicalObject* receiver, uint32_t actionCode, uint32_t delay) {
  if (!gORVApp) return;
  auto* action = new ORVObjectAction();
  action->target = receiver->code;
  action->actionCode = actionCode;
  action->viewCode = viewCode;
  action->pageCode = pageCode;
  gORVApp->PostAction(delay, action, nullptr);
}

void ORVGraphicalObject::PostToSelf(uint32_t actionCode, uint32_t delay) { PostAimedAt(this, actionCode, delay); }

void ORVGraphicalObject::PostShowObject(ORVGraphicalObject* child, uint32_t delay) {
  PostAimedAt(child, orv::action::kShowObject, delay);
}

ORVAnimationController* ORVGraphicalObject::FindAnimation(const ORVObjectCode& animation) {
  if (animation.IsNone()) return nullptr;
  // A controller moves its parent: one further down would move another
  // object, and this one would wait for its end for ever.
  return dynamic_cast<ORVAnimationController*>(FindChildByCode(animation, FALSE));
}

void ORVGraphicalObject::SetAnimationController(ORVAnimationController* controller) {
  animationController = controller;
}

void ORVGraphicalObject::AnimationStopped(ORVAnimationController* controller) {
  // A report from a controller other than the current one is ignored; it must not end a show or
  // hide it has no part in.
  if (!controller || controller != animationController) return;
  animationController = nullptr;
  // With an effect still running the end is left to ReportEffectEnd, which finds the controller
  // gone once the effect is done.
  if (transition) return;
  if (hiding) {
    // The hide is carried out at once, whereas the end of a show is posted.
    Hide(0);
  } else if (showing && !showFinishedPosted) {
    // Objects drawn straight into their parent never see the end of a show
    // in Draw: the animation's end is the end of the show.
    showFinishedPosted = true;
    PostToSelf(orv::action::kShowFinished, 0);
  }
}

// ---- z-order ------------------------------------------------------------------------

void ORVGraphicalObject::PostBringToFront() { PostToSelf(orv::action::kBringToFront, 0); }

void ORVGraphicalObject::PostRestoreZOrder() { PostToSelf(orv::action::kRestoreZOrder, 0); }

void ORVGraphicalObject::BringToFront() {
  ORVRecursiveObjectContainer* parent = GetParent();
  // A savedZIndex of -1 means the object has not been raised. A second call keeps the first place:
  // raised from index 2, it goes back to 2 however often it was brought to the front.
  if (savedZIndex == -1 && parent) savedZIndex = parent->MoveTo(this, -1);
  Invalidate();
}

void ORVGraphicalObject::RestoreZOrder() {
  if (savedZIndex == -1) return;
  if (ORVRecursiveObjectContainer* parent = GetParent()) parent->MoveTo(this, savedZIndex);
  Invalidate();
  // Cleared so that the next BringToFront saves a new place.
  savedZIndex = -1;
}

// ---- geometry -------------------------------------------------------------------------

ORVRect ORVGraphicalObject::GetPropertiesRect() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  // Without a record the result is (0, 0, -1, -1), the rectangle that stands for none.
  return p ? p->rect : ORVRect(0, 0, -1, -1);
}

ORVPoint ORVGraphicalObject::GetShadowOffset() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  return p ? p->shadowOffset : ORVPoint(0, 0);
}

// Grows the rectangle on the side the shadow falls: (10, 10, 60, 40) with offset (5, -4) becomes
// (10, 6, 65, 40). The sums are made in 64 bits and clamped, so a huge offset cannot wrap round.
ORVRect ORVGraphicalObject::ExtendByShadow(const ORVRect& r) {
  const ORVPoint offset = GetShadowOffset();
  ORVRect out = r;
  if (offset.x > 0)
    out.right = ClampToInt32(int64_t(out.right) + offset.x);
  else
    out.left = ClampToInt32(int64_t(out.left) + offset.x);
  if (offset.y > 0)
    out.bottom = ClampToInt32(int64_t(out.bottom) + offset.y);
  else
    out.top = ClampToInt32(int64_t(out.top) + offset.y);
  return out;
}

void ORVGraphicalObject::UpdateScreenRect() {
  screenRect = ExtendByShadow(rect);
  // A borrowed surface belongs to the parent and must keep its own bounds.
  if (!ownBuffer) return;
  for (int32_t slot = 0; slot < 2; ++slot) {
    // The surfaces cover rect without the shadow, which is drawn on the parent beside them.
    if (surfaces[slot]) surfaces[slot]->SetBounds(rect);
    if (conversionSurfaces[slot]) conversionSurfaces[slot]->SetBounds(rect);
  }
}

void ORVGraphicalObject::UpdateSurfaceRect() {
  ORVDrawingSurface* surface = GetCurrentSurface();
  if (!surface) return;
  // The place on the surface drawn into, which SetRect compares to see whether a move changes
  // anything there.
  surfaceRect = RelativeTo(rect, surface->GetOrigin());
}

// Marks the surface the object is shown on. With a buffer of its own that is the parent of the
// shown surface, since the place it leaves has to be repainted there.
void ORVGraphicalObject::InvalidateOnParent(const ORVRect& screen) {
  ORVDrawingSurface* own = GetConversionSurface() ? GetConversionSurface() : GetCurrentSurface();
  auto* objectSurface = ownBuffer ? dynamic_cast<ORVObjectSurface*>(own) : nullptr;
  if (objectSurface && objectSurface->GetParent())
    objectSurface->GetParent()->Invalidate(screen);
  else if (own)
    own->Invalidate(screen);
}

void ORVGraphicalObject::SetRect(const ORVRect& newRect) {
  if (newRect == rect) {
    // The children are laid out even when the rectangle is the same, so that they can take their
    // places within it.
    LayoutChildren(newRect);
    return;
  }
  const bool sameSize = newRect.ExactWidth() == rect.ExactWidth() && newRect.ExactHeight() == rect.ExactHeight();
  bool invalidate = true;
  if (sameSize && ownBuffer) {
    // The surfaces keep their pixels and move; the ones that reach the
    // parent repaint it where they were and where they are. All are painted
    // before any moves: a conversion surface copies its partner at the
    // place both still share.
    for (int32_t slot = 0; slot < 2; ++slot) {
      if (surfaces[slot]) surfaces[slot]->Flush();
      if (conversionSurfaces[slot]) conversionSurfaces[slot]->Flush();
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
      ORVBitmapObjectSurface* conversion = conversionSurfaces[slot];
      if (surfaces[slot]) surfaces[slot]->MoveTo(newRect.left, newRect.top, conversion ? FALSE : TRUE);
      if (conversion) conversion->MoveTo(newRect.left, newRect.top, TRUE);
    }
    // Moving the surfaces repaints only what they cover; the shadow strips lie outside them and
    // need the old and new screenRect marked.
    invalidate = flags.Has(ORVDrawFlags::kShadow);
  } else if (sameSize) {
    ORVDrawingSurface* surface = GetCurrentSurface();
    const ORVPoint origin = surface ? surface->GetOrigin() : ORVPoint(0, 0);
    // When the surface drawn into has moved along, nothing changes on it. An object at (50, 20) on
    // a surface at (40, 10) sits at (10, 10); after both move by 5 it still does, and no repaint
    // is needed.
    invalidate = !(RelativeTo(newRect, origin) == surfaceRect);
  }
  if (invalidate) InvalidateOnParent(screenRect);
  // Must run before rect changes: a frame compares the new rectangle with the old one to tell a
  // move from a new size.
  LayoutChildren(newRect);
  rect = newRect;
  UpdateScreenRect();
  UpdateSurfaceRect();
  // The second call marks the new place; the one before the change marked the old.
  if (invalidate) InvalidateOnParent(screenRect);
}

void ORVGraphicalObject::ChangeRect(const ORVRect& newRect) { SetRect(newRect); }

// By default each child fills the whole object. Frames override this with a layout of their own.
void ORVGraphicalObject::LayoutChildren(const ORVRect& r) {
  for (ORVGraphicalObject* child : GraphicalChildren(this)) child->SetRect(r);
}

// The layout comes from the page for a top-level object and from the parent object otherwise.
// Without one the object keeps the rectangle it has.
void ORVGraphicalObject::ApplyLayoutRect() {
  ORVRecursiveObjectContainer* parent = GetParent();
  ORVContainerLayout* layout = nullptr;
  if (auto* instance = dynamic_cast<ORVPageInstance*>(parent))
    layout = instance->GetLayoutManager();
  else if (auto* graphical = dynamic_cast<ORVGraphicalObject*>(parent))
    layout = graphical->GetChildLayout();
  if (layout) layout->ApplyObjectRect(this);
}

BOOL ORVGraphicalObject::HasContentHeight() {
  // Both sizings are needed: the height follows from the width, so the width must be one the
  // layout sets.
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  return p && p->horizontalSizing == ORVGraphicalObjectProperties::kStretch &&
                 p->verticalSizing == ORVGraphicalObjectProperties::kContentHeight
             ? TRUE
             : FALSE;
}

// -1 says there is no height to be had from the contents; classes that have one override this.
int32_t ORVGraphicalObject::GetContentHeight(int32_t) { return -1; }

BOOL ORVGraphicalObject::IsWidthStretchable() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (!p) return FALSE;
  // A picture decides before the sizing does: it can be stretched in each mode but kOwnSize.
  if (p->HasImage()) return p->imageDrawParams.drawMode != ORVImageDrawParams::kOwnSize ? TRUE : FALSE;
  return p->horizontalSizing == ORVGraphicalObjectProperties::kStretch ? TRUE : FALSE;
}

BOOL ORVGraphicalObject::IsHeightStretchable() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (!p) return FALSE;
  if (p->HasImage()) return p->imageDrawParams.drawMode != ORVImageDrawParams::kOwnSize ? TRUE : FALSE;
  return p->verticalSizing == ORVGraphicalObjectProperties::kStretch ? TRUE : FALSE;
}

// ---- flags ------------------------------------------------------------------------------

BOOL ORVGraphicalObject::IsDynamic() {
  return InInteractiveView() && flags.Has(ORVDrawFlags::kDynamic | ORVDrawFlags::kShowHideEffect) ? TRUE : FALSE;
}

// A picture whose resource is missing or names no file counts as none. With deep set, one child
// with something to draw is enough to make the whole subtree not empty.
BOOL ORVGraphicalObject::IsEmpty(BOOL deep) {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  bool empty = true;
  if (p && p->HasImage()) {
    ORVResourceObject* resource = FindResourceChild(p->image);
    empty = !resource || IsUnnamedFile(resource);
  }
  if (!empty) return FALSE;
  return deep ? AreChildrenEmpty() : TRUE;
}

BOOL ORVGraphicalObject::AreChildrenEmpty() {
  for (ORVGraphicalObject* child : GraphicalChildren(this))
    if (!child->IsEmpty(TRUE)) return FALSE;
  return TRUE;
}

// Only adds bits, so Reset has to come first or those of an earlier pass would remain.
void ORVGraphicalObject::ComputeFlags() {
  constexpr uint32_t kSeeThroughMasked = ORVDrawFlags::kSeeThrough | ORVDrawFlags::kNeedsMask;
  if (IsEmpty(FALSE)) flags.bits |= AreChildrenEmpty() ? kSeeThroughMasked | ORVDrawFlags::kEmptySubtree : kSeeThroughMasked;
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (!p) return;
  if (p->HasImage()) {
    const ORVImageDrawParams& params = p->imageDrawParams;
    const int32_t mode = params.drawMode;
    // Keyed pictures, pictures that may leave part of the rectangle
    // uncovered, and metafiles show what lies behind them.
    if (params.transparency != ORVImageDrawParams::kOpaque) flags.bits |= kSeeThroughMasked;
    if (mode == ORVImageDrawParams::kOwnSize || mode == ORVImageDrawParams::kCentred ||
        (mode == ORVImageDrawParams::kIntoTarget && params.keepAspect))
      flags.bits |= kSeeThroughMasked;
    if (ORVResourceObject* resource = FindResourceChild(p->image))
      if (IsMetafileType(resource->GetResourceType())) flags.bits |= kSeeThroughMasked;
  }
  // Full opacity gives 0, which leaves the object out of the translucent ones; a lower value makes
  // it blend by the difference.
  flags.transparencyLevel = kFullLevel - GetOpacity();
  if (flags.transparencyLevel != 0) flags.bits |= ORVDrawFlags::kTranslucent;
  flags.blendX = p->blendOffset.x;
  flags.blendY = p->blendOffset.y;
  if (flags.blendX != 0 || flags.blendY != 0) flags.bits |= ORVDrawFlags::kBlendOffset;
  if (p->blendOption & 1) flags.bits |= ORVDrawFlags::kBlendOption;
  if (p->HasShowEffect() || p->HasHideEffect()) flags.bits |= ORVDrawFlags::kShowHideEffect;
  // Anything that can move the object makes it dynamic, even if the animation's controller is not
  // among its children.
  if (!p->showAnimation.IsNone() || !p->hideAnimation.IsNone() || !p->startAnimation.IsNone() || p->draggable)
    flags.bits |= ORVDrawFlags::kDynamic;
  if (!(p->shadowOffset == ORVPoint(0, 0))) flags.bits |= ORVDrawFlags::kShadow;
  constexpr uint32_t kShowsBackdrop =
      ORVDrawFlags::kBlendOption | ORVDrawFlags::kTranslucent | ORVDrawFlags::kCopiesBackdrop;
  // A child that blends needs its parent's surface to hold what lies behind, so the parent is
  // flagged from here. This works because the parent's own flags were computed before those of its
  // children.
  if (flags.Has(kShowsBackdrop))
    if (auto* parent = dynamic_cast<ORVGraphicalObject*>(GetParent()))
      parent->flags.bits |= ORVDrawFlags::kSeeThrough | ORVDrawFlags::kCopiesBackdrop;
}

void ORVGraphicalObject::ComputeChildFlags(ORVRecursiveObjectContainer* container) {
  const std::vector<ORVGraphicalObject*> level = GraphicalChildren(container);
  bool anyDynamic = false;
  for (ORVGraphicalObject* child : level) {
    // The order matters: a child is reset and computed before its children, which may add bits to
    // it. Resetting it afterwards would lose them.
    child->flags.Reset();
    child->ComputeFlags();
    ComputeChildFlags(child);
    if (child->IsDynamic()) anyDynamic = true;
  }
  // Objects that share a level with a moving one are repainted as it moves.
  if (anyDynamic)
    for (ORVGraphicalObject* child : level) child->flags.bits |= ORVDrawFlags::kDynamic;
}

// ---- values kept in range ------------------------------------------------------------------

int32_t ORVGraphicalObject::GetOpacity() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  // Without a record the object counts as fully opaque, and a stored value out of range is brought
  // to the nearest end.
  return p ? ClampLevel(p->opacity) : kFullLevel;
}

int32_t ORVGraphicalObject::GetShadowLevel() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  return p ? ClampLevel(p->shadowLevel) : kFullLevel;
}

int32_t ORVGraphicalObject::GetDragReturnTime() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  // A negative time counts as 0, so the return never has to deal with one.
  return p ? std::max<int32_t>(p->dragReturnTime, 0) : 0;
}

// ---- drag and drop ---------------------------------------------------------------------------

namespace {

// The list holds the code before its all-zero end.
bool Lists(const std::vector<ORVObjectCode>& list, const ORVObjectCode& wanted) {
  for (const ORVObjectCode& entry : list) {
    if (entry == ORVObjectCode(0, 0, 0)) break;
    if (entry == wanted) return true;
  }
  return false;
}

}  // namespace

// Checks the place first, then the dragged object's list of targets, then whether this object
// takes drops and from whom. A list that is not set restricts nothing. The drop event fires only
// after all have passed.
BOOL ORVGraphicalObject::AcceptDrop(ORVGraphicalObject* dragged) {
  if (!dragged || !visible) return FALSE;
  // Wholly inside: its last column and row too (right and bottom exclusive).
  const ORVRect d = dragged->GetRect();
  // For a target from 0 to 100, a dragged right edge of 100 has its last column at 99 and fits;
  // 101 gives 100 and is refused.
  auto inside = [this](int64_t x, int64_t y) {
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
  };
  // In 64 bits: an edge at the very bottom of the range has no last pixel.
  if (!inside(d.left, d.top) || !inside(int64_t(d.right) - 1, int64_t(d.bottom) - 1)) return FALSE;
  ORVGraphicalObjectProperties* source = dragged->GetGraphicalProperties();
  if (source && source->HasAllowedTargets() && !Lists(source->allowedTargets, code)) return FALSE;
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (!p || !p->acceptsDrops) return FALSE;
  if (p->HasAcceptedSources() && !Lists(p->acceptedSources, dragged->code)) return FALSE;
  OnDrop(dragged);
  return TRUE;
}

void ORVGraphicalObject::ReleaseCapture() {
  // Capture belongs to the run view; in another view there is none to give back.
  if (ORVRunView* runView = GetRunView()) runView->ReleaseCaptureObject(this);
}

void ORVGraphicalObject::BeginDrag(int32_t x, int32_t y) {
  // Made at the first drag and kept. Its home is the rectangle at that moment, so later drags do
  // not set a new home.
  if (!dragController) dragController = new ORVDragDropController(this);
  if (ORVRunView* runView = GetRunView()) runView->SetCaptureObject(this);
  dragController->Begin(x, y);
}

void ORVGraphicalObject::DragTo(int32_t x, int32_t y, BOOL buttonDown) {
  if (dragController) dragController->Drag(x, y, buttonDown);
}

void ORVGraphicalObject::OnDrop(ORVGraphicalObject* dropped) {
  // The trigger fires on the object that receives the drop and carries the code of the one
  // dropped.
  ORVDropTrigger trigger(dropped->code);
  FireEvents(trigger);
}

BOOL ORVGraphicalObject::IsDragging() {
  if (!dragController) return FALSE;
  const int32_t state = dragController->GetState();
  // The slide home still counts as dragging, although the button is no longer held.
  return state == ORVDragDropController::kDragging || state == ORVDragDropController::kReturning ? TRUE : FALSE;
}

BOOL ORVGraphicalObject::IsDraggable() {
  // An object that has been dropped stays where it was accepted and cannot be picked up again
  // while its controller is in that state.
  if (dragController && dragController->GetState() == ORVDragDropController::kDropped) return FALSE;
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  return p && p->draggable ? TRUE : FALSE;
}
