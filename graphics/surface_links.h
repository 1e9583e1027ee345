// What the surfaces need of the parts drawn on them (views, page objects,
// transition effects): small interfaces those classes implement, so the
// screen buffer can repaint a page and run an effect without knowing them.
#pragma once

#include <vector>

#include "library/rect.h"
#include "orvfile/coded_object.h"
#include "platform/types.h"

class ORVDrawContext;
class ORVDrawingSurface;
class ORVObjectAction;
struct ORVActionContext;

// A page object as the views see it: the page repaint draws it, the run
// view's input routing offers it pointer and key actions. The page objects'
// layer implements it, so the views never need that layer's classes.
class ORVGraphicalLink {
 public:
  virtual ~ORVGraphicalLink() = default;
  virtual BOOL IsShown() = 0;
  // Page coordinates, right and bottom exclusive.
  virtual ORVRect GetPageRect() = 0;
  // The rectangle with its shadow: what it paints.
  virtual ORVRect GetScreenRect() = 0;
  // FALSE when the object covers its screen rectangle with opaque pixels.
  virtual BOOL IsTransparent() = 0;
  virtual void Draw(const ORVRect& rect, ORVDrawContext* context) = 0;
  // Left undrawn by a repaint: an opaque object above covers the rectangle.
  // An object reports here what it would otherwise notice only in Draw.
  virtual void NoteCovered() {}
  // The object's answer to an action built for it (TRUE when it took it).
  virtual BOOL OfferAction(ORVObjectAction* action, ORVActionContext& context) = 0;
  virtual ORVObjectCode GetLinkCode() = 0;
};

// The page instance a view shows.
class ORVPageContentLink {
 public:
  virtual ~ORVPageContentLink() = default;
  // Its children that are graphical objects, bottom-most first.
  virtual void GetGraphicalChildren(std::vector<ORVGraphicalLink*>& out) = 0;
};

// The view a surface belongs to.
class ORVSurfaceViewLink {
 public:
  virtual ~ORVSurfaceViewLink() = default;
  // The view's own surface (its window); null when it has none.
  virtual ORVDrawingSurface* GetSurfaceFace() = 0;
  virtual BOOL WantsDibSurfaces() = 0;
  // The page instance shown, or null.
  virtual ORVPageContentLink* GetPageContent() = 0;
};

// A running transition effect, owned by the screen buffer.
class ORVTransitionLink {
 public:
  virtual ~ORVTransitionLink() = default;
  virtual BOOL IsFinished() = 0;
  virtual void Paint(const ORVRect& source, const ORVRect& target) = 0;
};
