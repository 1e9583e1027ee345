// Frames: hot spots that group other page objects and lay them out inside
// themselves with a guide-line layout of their own, as a page lays out its
// top-level objects. A new size re-places the children by the guides; a
// move carries them along.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/graphical_properties.h"
#include "objects/hot_spot.h"
#include "objects/layout_manager.h"

class ORVFrame : public ORVHotSpot {
 public:
  // A frame's record is the hot-spot record alone.
  using ORVFrameProperties = ORVHotSpot::ORVHotSpotProperties;

  ORVFrame(uint32_t classId, int32_t number);
  ~ORVFrame() override = default;

  // Page objects only (category 1).
  BOOL AcceptsChild(uint32_t classId) override;

  virtual ORVFrameProperties* GetFrameProperties() = 0;
  virtual ORVGraphicalObjectContainerManager* GetLayoutManager() = 0;

 protected:
  ORVFrame(const ORVFrame& source);
};

class ORVPlayerFrame : public ORVFrame {
 public:
  class ORVPlayerFrameProperties : public ORVFrameProperties {
   public:
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    // other must be a frame record.
    void CopyFrom(const ORVObjectProperties& other) override;
  };

  ORVPlayerFrame(uint32_t classId, int32_t number);
  ~ORVPlayerFrame() override;

  // Own folder, the record, the layout built on its rectangle, then the
  // children, each entering the layout.
  void Read(ORVFile& file) override;
  ORVObject* Clone() const override;

  BOOL HasContentHeight() override;
  int32_t GetContentHeight(int32_t width) override;
  // Never with sizing 0; else when the layout keeps a proportional guide.
  BOOL IsWidthStretchable() override;
  BOOL IsHeightStretchable() override;
  // A move carries the children along; a new size lays them out again.
  void LayoutChildren(const ORVRect& rect) override;
  ORVContainerLayout* GetChildLayout() override { return layout.get(); }

  ORVFrameProperties* GetFrameProperties() override { return &properties; }
  ORVGraphicalObjectContainerManager* GetLayoutManager() override { return layout.get(); }
  // Lays the children out for rect and takes it, without surfaces or redraw.
  void SetLayoutRect(const ORVRect& rect);

  // The container face: children enter and leave the layout at once.
  void InsertBefore(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* before) override;
  void InsertAfter(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* after) override;
  ORVRecursiveObjectContainer* Remove(ORVRecursiveObjectContainer* child, BOOL recursive) override;
  ORVObjectProperties* GetProperties() override { return &properties; }

 private:
  ORVPlayerFrame(const ORVPlayerFrame& source);

  ORVPlayerFrameProperties properties;
  std::unique_ptr<ORVGraphicalObjectContainerManager> layout;
};
