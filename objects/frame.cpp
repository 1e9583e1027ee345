/*
 * Groups page objects inside a hot spot and places them with a guide layout that belongs to the
 * frame. The layout is built from the record's rectangle before the children are read, since a
 * child enters it as soon as it is inserted. From then on a new size is worked out by the layout,
 * while a plain move shifts each child and the layout's own rectangle by the same distance.
 */
#include "objects/frame.h"

#include "objects/graphical_properties.h"
#include "orvfile/object_code.h"
#include "runtime/object_container.h"

namespace {

constexpr uint16_t kPageObjectCategory = 1;

}  // namespace

ORVFrame::ORVFrame(uint32_t classId, int32_t number) : ORVHotSpot(classId, number) { visible = 1; }

ORVFrame::ORVFrame(const ORVFrame& source) : ORVHotSpot(source) { visible = 1; }

// The category is the low half of the class id: 0x00050001 passes, 0x00050002 does not.
BOOL ORVFrame::AcceptsChild(uint32_t classId) { return (classId & 0xFFFF) == kPageObjectCategory ? TRUE : FALSE; }

// A record of another type leaves this one unchanged.
void ORVPlayerFrame::ORVPlayerFrameProperties::CopyFrom(const ORVObjectProperties& other) {
  if (!dynamic_cast<const ORVPlayerFrameProperties*>(&other)) return;
  ORVFrameProperties::CopyFrom(other);
}

ORVPlayerFrame::ORVPlayerFrame(uint32_t classId, int32_t number)
    : ORVFrame(classId, number), layout(std::make_unique<ORVGraphicalObjectContainerManager>(this)) {
  layout->Build(properties.rect);
}

ORVPlayerFrame::ORVPlayerFrame(const ORVPlayerFrame& source)
    : ORVFrame(source), layout(std::make_unique<ORVGraphicalObjectContainerManager>(this)) {
  // The record must be copied before Build, which takes its rectangle from it.
  properties.CopyFrom(source.properties);
  layout->Build(properties.rect);
  // The copy keeps the source's rectangle: its children are laid out for
  // it, or a later SetRect to that same rectangle would leave them where
  // the record puts them.
  if (!(rect == ORVRect(0, 0, -1, -1))) layout->Resize(rect);
}

ORVPlayerFrame::~ORVPlayerFrame() = default;

void ORVPlayerFrame::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(code, 8, 0, 1, 1);
  properties.Read(file);
  layout->Build(properties.rect);
  ReadChildren(file);
  scope.Close();
}

ORVObject* ORVPlayerFrame::Clone() const { return new ORVPlayerFrame(*this); }

BOOL ORVPlayerFrame::HasContentHeight() { return layout->HasContentHeight(); }

int32_t ORVPlayerFrame::GetContentHeight(int32_t width) { return layout->GetContentHeight(width); }

BOOL ORVPlayerFrame::IsWidthStretchable() {
  if (properties.horizontalSizing == 0) return FALSE;
  return layout->IsWidthStretchable();
}

BOOL ORVPlayerFrame::IsHeightStretchable() {
  if (properties.verticalSizing == 0) return FALSE;
  return layout->IsHeightStretchable();
}

// The size decides: from (10, 10, 110, 60) to (30, 15, 130, 65) it is unchanged, so dx is 20 and
// dy is 5.
void ORVPlayerFrame::LayoutChildren(const ORVRect& to) {
  if (to.ExactWidth() == rect.ExactWidth() && to.ExactHeight() == rect.ExactHeight()) {
    int64_t dx = int64_t(to.left) - rect.left, dy = int64_t(to.top) - rect.top;
    ORVContainerIterator it(this);
    if (it.Acquire())
      for (auto* c = First(it.Index(), FALSE, nullptr); c; c = Next(it.Index(), FALSE, nullptr))
        if (auto* child = dynamic_cast<ORVGraphicalObject*>(c))
          child->SetRect(child->GetRect().MovedBy(dx, dy));
    layout->MoveLayoutRect(layout->GetLayoutRect().MovedBy(dx, dy));
  } else {
    layout->Resize(to);
  }
  // Taken last, as the size test and the distances above need the old rectangle.
  rect = to;
}

void ORVPlayerFrame::SetLayoutRect(const ORVRect& to) {
  layout->Resize(to);
  rect = to;
}

void ORVPlayerFrame::InsertBefore(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* before) {
  ORVFrame::InsertBefore(child, before);
  layout->AddObject(dynamic_cast<ORVObject*>(child), TRUE);
}

void ORVPlayerFrame::InsertAfter(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* after) {
  ORVFrame::InsertAfter(child, after);
  layout->AddObject(dynamic_cast<ORVObject*>(child), TRUE);
}

ORVRecursiveObjectContainer* ORVPlayerFrame::Remove(ORVRecursiveObjectContainer* child, BOOL recursive) {
  ORVRecursiveObjectContainer* removed = ORVFrame::Remove(child, recursive);
  // Only what the base really took out leaves the layout; otherwise null is returned and the
  // layout stays as it is.
  if (removed) layout->RemoveObject(dynamic_cast<ORVObject*>(removed));
  return removed;
}
