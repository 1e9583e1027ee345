// What a view shows: a container of one page's objects bound to that view.
// Every page embeds its master instance; copies serve further views.
#pragma once

#include <cstdint>
#include <functional>

#include "library/rect.h"
#include "platform/types.h"
#include "runtime/links.h"
#include "runtime/object_container.h"

class ORVObject;
class ORVPage;
class ORVPageProperties;
class ORVView;

// Lays out the graphical children of a page instance along its guides. The
// page objects' layer supplies the real one through SetFactory; without it
// an instance has no guides to move.
class ORVContainerLayout {
 public:
  typedef ORVContainerLayout* (*Factory)(ORVRecursiveObjectContainer* over, const ORVContainerLayout* copyOf);
  static void SetFactory(Factory factory);
  // A new layout over the container (a copy of copyOf when given).
  static ORVContainerLayout* Make(ORVRecursiveObjectContainer* over, const ORVContainerLayout* copyOf);

  virtual ~ORVContainerLayout() = default;
  virtual void Build(const ORVRect&) {}
  virtual void Resize(const ORVRect&) {}
  virtual void AddObject(ORVObject*, BOOL) {}
  virtual void RemoveObject(ORVObject*) {}
  virtual BOOL HasContentHeight() { return FALSE; }
  virtual int32_t GetContentHeight(int32_t) { return 0; }
  virtual BOOL IsWidthStretchable() { return FALSE; }
  virtual BOOL IsHeightStretchable() { return FALSE; }
  // Places one child at its guides' current positions.
  virtual void ApplyObjectRect(ORVObject*) {}
};

class ORVPageInstance : public ORVRecursiveObjectContainer, public ORVPageInstanceLink {
 public:
  explicit ORVPageInstance(ORVPage* page);
  ~ORVPageInstance() override;

  virtual BOOL SelfCheck() { return TRUE; }
  virtual void Enter(ORVView* view);
  virtual void Leave(ORVView* view);
  virtual BOOL HasContentHeight();
  virtual int32_t GetContentHeight(int32_t width);
  virtual BOOL IsWidthStretchable();
  virtual BOOL IsHeightStretchable();
  virtual void SetLayoutRect(const ORVRect& rect);
  virtual ORVContainerLayout* GetLayoutManager() = 0;
  virtual void Start();
  // The properties this instance acts on: the page's own for the master,
  // the copy's for a copy.
  virtual ORVPageProperties* GetInstanceProperties() = 0;

  // ORVPageInstanceLink
  ORVObjectCode GetViewCode() override;
  ORVObjectCode GetPageCode() override;
  void ForEachObject(const std::function<bool(const ORVObjectCode&)>& f) override;

  // The objects of the tree, recursively, in drawing order; stops when f
  // answers false.
  void ForEachObjectOf(const std::function<bool(ORVObject*)>& f);
  ORVRect GetPageRect();
  ORVView* GetView() const { return view; }
  ORVPage* GetPage() const { return page; }
  const ORVRect& GetLayoutRect() const { return layoutRect; }

 protected:
  ORVView* view = nullptr;
  ORVPage* page;
  ORVRect layoutRect{0, 0, -1, -1};
};
