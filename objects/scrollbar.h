// Scroll bars: vertical hot spots that drive another page object, their
// target, through scroll actions. The arrow buttons, the track and the
// thumb are ordinary children the publication places inside the bar; the
// bar names them by code, lays them out, keeps the thumb in step with the
// position and visible size its target reports, and sends page steps and
// thumb drags back. It draws nothing of its own but an optional outline.
#pragma once

#include <cstdint>

#include "objects/hot_spot.h"
#include "orvfile/object_code.h"

class ORVScrollbar : public ORVHotSpot {
 public:
  // Files up to this version word carry four more codes after the down button.
  static constexpr uint32_t kLastVersionWithExtraCodes = 0x100001;
  static constexpr int32_t kShortestThumb = 10;

  class ORVScrollbarProperties : public ORVHotSpot::ORVHotSpotProperties {
   public:
    ORVScrollbarProperties() = default;
    // The bar's own fields from the object folder's data, each taking its
    // default when missing, then the hot-spot folder.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return nullptr; }
    // The bar's fields, then the hot-spot part; other must be a scroll-bar record.
    void CopyFrom(const ORVObjectProperties& other) override;

    ORVObjectCode target{0, 0, 0};
    int32_t showThumb = 1;  // 0: no layout of the children, no dragging
    ORVObjectCode upButton{0, 0, 0};
    ORVObjectCode downButton{0, 0, 0};
    ORVObjectCode thumb{0, 0, 0};
    ORVObjectCode track{0, 0, 0};  // its rectangle is the thumb's range
    // Also the live state, overwritten by scroll actions and drags.
    double visibleSize = 0.1;
    double position = 0.0;
    uint8_t outline = 0;
    uint8_t proportionalThumb = 1;
  };

  ORVScrollbar(uint32_t classId, int32_t number);
  ~ORVScrollbar() override = default;

  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  // Asks the target to scroll to its top.
  void Attach(ORVPageInstance* instance, int32_t visible) override;
  void Detach(int32_t flag) override;
  // A hidden bar sees no release: a drag ends here.
  void Hide(int32_t depth) override;
  void DrawContents(const ORVRect& clip, ORVDrawContext* context) override;
  void ComputeFlags() override;
  void LayoutChildren(const ORVRect& rect) override;
  BOOL IsActive() override { return TRUE; }

  virtual ORVScrollbarProperties* GetScrollbarProperties() = 0;

  // Places the thumb on the track from the position and visible size.
  void UpdateThumb();
  // Posts a page step when the point lies above or below the thumb, in its
  // column; answers whether it did.
  BOOL PageClick(int32_t x, int32_t y);
  // The first direct graphical child with that code, or null.
  ORVGraphicalObject* FindChildObject(const ORVObjectCode& childCode);

  BOOL IsDraggingThumb() const { return dragging; }

 protected:
  // Not dragging.
  ORVScrollbar(const ORVScrollbar& source);

 private:
  // The arrow button a code names when it counts: a button visible at start.
  ORVGraphicalObject* CountedButton(const ORVObjectCode& buttonCode);
  // An arrow button's height: from its up picture when it draws stretched
  // keeping its aspect, else the shared size.
  int32_t ButtonHeight(ORVGraphicalObject* button, int32_t width, int32_t size);
  // The thumb's length from its picture child's aspect; 0 when it has none.
  int32_t ThumbImageLength(ORVGraphicalObject* thumb, int64_t barWidth);
  // UpdateThumb for a bar of that width (the layout's, while the bar's own
  // rectangle still holds the old one).
  void PlaceThumb(int64_t barWidth);
  BOOL HandlePointer(ORVGraphicalObjectAction* action);
  void DragThumb(int32_t y);
  void EndDrag();
  // A scroll action from this bar to its target.
  ORVScrollbarObjectAction* MakeTargetAction(uint32_t verb, uint16_t actionFlags);

  int32_t dragging = 0;
  uint32_t dragButtonUp = 0;  // the release that ends the drag
  int32_t pressX = 0;
  int32_t pressY = 0;
  int32_t thumbTopAtPress = 0;
};

class ORVPlayerScrollbar : public ORVScrollbar {
 public:
  ORVPlayerScrollbar(uint32_t classId, int32_t number) : ORVScrollbar(classId, number) {}
  ~ORVPlayerScrollbar() override = default;

  ORVObject* Clone() const override;
  ORVScrollbarProperties* GetScrollbarProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }

 private:
  ORVPlayerScrollbar(const ORVPlayerScrollbar& source);

  ORVScrollbarProperties properties;
};
