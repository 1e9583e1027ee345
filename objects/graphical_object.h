// The base of every visible page object: a rectangle in its container,
// drawing flags worked out from its record, surfaces of its own where it
// fades, blends or moves, show and hide through effects, animations and
// delays posted to itself, z-order changes and its place in the guide-line
// layout. Kinds derive from it and supply Clone and their own content.
#pragma once

#include <cstdint>

#include "graphics/surface_links.h"
#include "library/point.h"
#include "library/rect.h"
#include "runtime/fx_manager.h"
#include "runtime/object.h"

class ORVAnimationController;
class ORVBitmapGraphicalObjectSurface;
class ORVBitmapObjectSurface;
class ORVContainerLayout;
class ORVDragDropController;
class ORVDrawContext;
class ORVDrawingSurface;
class ORVFX;
class ORVGfxImage;
class ORVPageInstance;
class ORVRunView;
class ORVView;
struct ORVImageDrawParams;

// How an object reaches the page: flag bits and the blend values.
struct ORVDrawFlags {
  enum : uint32_t {
    kSeeThrough = 0x1,        // does not cover its whole rectangle
    kBuffered = 0x2,          // set by every reset; kinds clear it to stay unbuffered
    kNeedsMask = 0x4,
    kDynamic = 0x8,           // moves, or shares a level with one that does
    kShowHideEffect = 0x10,
    kBlendOption = 0x20,
    kTranslucent = 0x40,
    kBlendOffset = 0x100,
    kDepthPair = 0x200,       // a 24-bit surface behind a depth-matched one
    kShadow = 0x400,
    kCopiesBackdrop = 0x800,  // a child blends or keys onto this object
    kEmptySubtree = 0x1000,   // nothing to draw here or below
  };
  // The bits the flags' owner computes; higher bits belong to the kinds.
  static constexpr uint32_t kComputedBits = 0x1FFF;

  void Reset();
  // The computed bits and the values from other; this one's higher bits stay.
  void Assign(const ORVDrawFlags& other);
  bool Has(uint32_t bit) const { return (bits & bit) != 0; }

  uint32_t bits = kBuffered;
  int32_t blendX = 0;
  int32_t blendY = 0;
  int32_t transparencyLevel = 0;  // 256 - opacity
};

// Where an object's edges stand in its container's guide arrays; -1 while
// the layout has not placed them.
struct ORVGuideIndices {
  int32_t left = -1;
  int32_t right = -1;
  int32_t top = -1;
  int32_t bottom = -1;
};

class ORVGraphicalObject : public ORVObject, public ORVGraphicalLink {
 public:
  class ORVGraphicalObjectProperties;  // objects/graphical_properties.h

  // Opacity and shadow levels run from 0 (nothing) to 256 (solid).
  static constexpr int32_t kFullLevel = 256;

  ORVGraphicalObject(uint32_t classId, int32_t number);
  ~ORVGraphicalObject() override;
  ORVGraphicalObject& operator=(const ORVGraphicalObject&) = delete;

  // ---- life cycle (ORVObject)
  // Takes ShowObject, HideObject, HideFinished, BringToFront, RestoreZOrder
  // and ShowFinished aimed at this object; the rest goes to ORVObject.
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  void Attach(ORVPageInstance* instance, int32_t visible) override;
  void Detach(int32_t flag) override;
  void Start() override;
  void Show(int32_t depth) override;
  void Hide(int32_t depth) override;

  // Depth 0: shown on its own; above 0: together with an ancestor, whose
  // end of show shows it when it has an effect or animation of its own.
  void ShowWithTransition(int32_t depth);
  void HideWithTransition();

  // ---- drawing (objects/graphical_drawing.cpp)
  void Draw(const ORVRect& clip, ORVDrawContext* context) override;
  // The end of a show or hide effect is still reported, for its children too.
  void NoteCovered() override;
  virtual void DrawContents(const ORVRect& clip, ORVDrawContext* context);
  virtual BOOL SupportsDepth(int32_t bitsPerPixel);
  BOOL IsTransparent() override;
  virtual void DrawImage(const ORVRect& clip, ORVDrawContext* context);
  virtual void CreateSurfaces(ORVView* forView);
  void DrawChildren(const ORVRect& clip, ORVDrawContext* context);
  void DrawShadow(const ORVRect& clip, ORVDrawContext* context);
  // From the object's own surface into target, with its shadow, opacity and
  // blend values; extraLevel 0 adds no fading.
  void BlitBuffer(const ORVRect& source, const ORVRect& target, ORVBitmapGraphicalObjectSurface* surface,
                  ORVDrawContext* targetContext, ORVDrawContext* extraMask, int32_t extraLevel);
  void CopyBackdrop(const ORVRect& clip);
  void RecreateSurfaces();
  void ReleaseSurfaces();
  // RecreateSurfaces of every graphical child of a page instance or object.
  static void CreateChildSurfaces(ORVRecursiveObjectContainer* container);
  // The image drawer for a resource by its type, or null; the caller owns it.
  static ORVGfxImage* CreateImage(ORVResourceObject* resource, const ORVImageDrawParams& params,
                                  const ORVRect& rect);
  // The same for a resource known by its id and type alone.
  static ORVGfxImage* CreateImage(int32_t resourceId, int32_t resourceType, const ORVImageDrawParams& params,
                                  const ORVRect& rect);
  void LoadImage();
  void ReleaseImage();
  // Marks the screen rectangle dirty on the current surface; kinds call it
  // after every change of their look.
  void Invalidate();

  // ---- geometry
  virtual void SetRect(const ORVRect& rect);
  virtual void ChangeRect(const ORVRect& rect);
  virtual BOOL HasContentHeight();
  virtual int32_t GetContentHeight(int32_t width);
  virtual BOOL IsWidthStretchable();
  virtual BOOL IsHeightStretchable();
  virtual void UpdateScreenRect();
  virtual void LayoutChildren(const ORVRect& rect);
  // The layout this object lays its children out with: frames answer
  // theirs, other objects none.
  virtual ORVContainerLayout* GetChildLayout() { return nullptr; }
  void UpdateSurfaceRect();
  ORVRect GetPropertiesRect();
  // The record this object reads (never changes); null for a kind without one.
  ORVGraphicalObjectProperties* GetGraphicalProperties();
  // rect grown on the side the shadow falls.
  ORVRect ExtendByShadow(const ORVRect& rect);
  ORVGuideIndices& Guides() { return guides; }

  // ---- flags
  virtual BOOL IsDynamic();
  virtual BOOL IsEmpty(BOOL deep);
  virtual BOOL AreChildrenEmpty();
  // Run after a Reset of the flags.
  virtual void ComputeFlags();
  // Flags of every graphical child of a page instance or object, level by
  // level: a level holding one dynamic object is dynamic as a whole.
  static void ComputeChildFlags(ORVRecursiveObjectContainer* container);

  // ---- show and hide
  virtual void OnShowFinished();
  // Animation controllers report here when they start and stop moving it.
  void SetAnimationController(ORVAnimationController* controller);
  void AnimationStopped(ORVAnimationController* controller);

  // ---- z-order
  void PostBringToFront();
  void PostRestoreZOrder();
  void BringToFront();
  void RestoreZOrder();

  // ---- drag and drop (the controller in objects/drag_drop.h)
  // TRUE when this object takes the dragged one, whose drop it then fires.
  virtual BOOL AcceptDrop(ORVGraphicalObject* dragged);
  // Gives the run view's mouse capture back.
  virtual void ReleaseCapture();
  virtual void BeginDrag(int32_t x, int32_t y);
  virtual void DragTo(int32_t x, int32_t y, BOOL buttonDown);
  virtual void OnDrop(ORVGraphicalObject* dropped);
  // Following the pointer, or on its way back home.
  virtual BOOL IsDragging();
  // FALSE once dropped on an object that took it.
  BOOL IsDraggable();

  // ---- values the record holds, kept in range where they are used
  int32_t GetOpacity();          // 0..256
  int32_t GetShadowLevel();      // 0..256
  int32_t GetDragReturnTime();   // 0 or more ms
  ORVPoint GetShadowOffset();

  // ---- ORVGraphicalLink
  BOOL IsShown() override { return visible; }
  ORVRect GetPageRect() override { return rect; }
  ORVRect GetScreenRect() override { return screenRect; }
  BOOL OfferAction(ORVObjectAction* action, ORVActionContext& context) override {
    return ReceiveAction(action, context);
  }
  ORVObjectCode GetLinkCode() override { return code; }

  // ---- state
  ORVDrawFlags& GetFlags() { return flags; }
  const ORVRect& GetRect() const { return rect; }
  const ORVRect& GetSurfaceRect() const { return surfaceRect; }
  BOOL IsVisible() const { return visible; }
  BOOL IsAttachedVisible() const { return attachedVisible; }
  BOOL IsShowing() const { return showing; }
  BOOL IsHiding() const { return hiding; }
  int32_t GetSavedZIndex() const { return savedZIndex; }
  ORVAnimationController* GetAnimationController() const { return animationController; }
  ORVDrawingSurface* GetCurrentSurface() const { return surfaces[pairIndex]; }
  ORVBitmapObjectSurface* GetConversionSurface() const { return conversionSurfaces[pairIndex]; }
  BOOL HasOwnBuffer() const { return ownBuffer; }
  ORVFX* GetTransition() const { return transition; }
  ORVGfxImage* GetImage() const { return image; }
  int32_t GetPairIndex() const { return pairIndex; }
  ORVDragDropController* GetDragController() const { return dragController; }

 protected:
  // Same rectangle and guides; everything else starts afresh.
  ORVGraphicalObject(const ORVGraphicalObject& source);

  // The view as the run view, or null (printing, or no view).
  ORVRunView* GetRunView() const;
  BOOL InInteractiveView() const;
  // An action aimed at receiver (this object or a child), with this
  // object's view and page codes.
  void PostAimedAt(ORVGraphicalObject* receiver, uint32_t actionCode, uint32_t delay);
  void PostToSelf(uint32_t actionCode, uint32_t delay);
  // ShowObject to a child that shows on its own after its delay.
  void PostShowObject(ORVGraphicalObject* child, uint32_t delay);
  // A show or hide effect run by the view over the screen rectangle, to its
  // end; FALSE when the view made none. The object is shown (or hidden) first.
  BOOL RunViewTransition(const ORVFXManager::FXParams& params, BOOL showNow);
  // An effect on the object's own surface, started; null when none could be
  // made. oldImage: what the effect brings the surface in over (slide shows).
  ORVFX* MakeOwnTransition(const ORVFXManager::FXParams& params, BOOL reverse, ORVDrawingSurface* oldImage = nullptr);
  // The animation controller among the children with that code; null for a
  // null code or when there is none.
  ORVAnimationController* FindAnimation(const ORVObjectCode& animation);
  void DeleteTransition();
  // Applies the rectangle the container's layout gives this object.
  void ApplyLayoutRect();
  // The surface invalidations of a rectangle go to: the own (or conversion)
  // surface's parent, else the current surface.
  void InvalidateOnParent(const ORVRect& screen);

  ORVDrawFlags flags;
  ORVRect rect{0, 0, -1, -1};
  ORVRect surfaceRect{0, 0, -1, -1};
  ORVRect screenRect{0, 0, -1, -1};
  BOOL visible = 0;
  BOOL attachedVisible = 0;
  BOOL hiding = 0;
  BOOL showing = 0;
  ORVGuideIndices guides;
  ORVAnimationController* animationController = nullptr;  // not owned
  // Per pair slot; the object's own surfaces when ownBuffer is set, else
  // its parent's.
  ORVDrawingSurface* surfaces[2] = {nullptr, nullptr};
  int32_t pairIndex = 0;
  BOOL ownBuffer = 0;
  // Per pair slot, the depth-matched companion of a 24-bit surface.
  ORVBitmapObjectSurface* conversionSurfaces[2] = {nullptr, nullptr};  // owned
  ORVFX* transition = nullptr;                                                  // owned
  ORVDragDropController* dragController = nullptr;                              // owned; none yet
  int32_t savedZIndex = -1;
  ORVGfxImage* image = nullptr;
  uint8_t imageOwned = 0;
  // Set by Draw when it posts the end of a show, cleared by OnShowFinished:
  // one ShowFinished per show, however many rectangles repaint meanwhile.
  bool showFinishedPosted = false;
  // Posts the end of a show or hide whose effect is over and lets the effect
  // go; TRUE when a hide has ended (the object then draws nothing).
  bool ReportEffectEnd();
  // The end of the current show has been handled (its auto-start events
  // fired, its hide delay posted): that happens once per show, whichever
  // of Start, the end of an effect or the parent's end of show gets there.
  bool showEndHandled = false;
};
