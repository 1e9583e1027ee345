#include "objects/scrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "graphics/draw_context.h"
#include "graphics/image.h"
#include "graphics/run_view.h"
#include "objects/button.h"
#include "objects/graphical_properties.h"
#include "objects/image.h"
#include "orvfile/compiled_file.h"
#include "orvfile/record_reader.h"
#include "platform/user/user.h"
#include "runtime/app.h"

namespace {

constexpr ORVObjectCode kNull{0, 0, 0};

// One step of the event queue's grid: a repeat due sooner would fall due
// again inside the tick it was posted in, and the queue would page through
// the whole text in that one tick.
constexpr uint32_t kQueueStepMs = 55;

// Values from the target and the file kept to 0..1; not a number counts as
// below 0.
double Clamp01(double v) {
  if (!(v >= 0.0)) return 0.0;
  return v > 1.0 ? 1.0 : v;
}

// Truncated toward zero, kept inside int32 (the value is already in range
// for every sane rectangle).
int32_t Truncate(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

bool Contains(const ORVRect& r, int32_t x, int32_t y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// Stretched into its rectangle keeping its aspect: the pictures whose
// shape sets a button's or the thumb's length.
bool KeepsAspect(ORVGraphicalObject* object) {
  ORVGraphicalObject::ORVGraphicalObjectProperties* g = object ? object->GetGraphicalProperties() : nullptr;
  return g && g->imageDrawParams.drawMode == ORVImageDrawParams::kIntoTarget && g->imageDrawParams.keepAspect;
}

// width x the picture's width / its height; 0 for a picture without height.
// Bottom-up and top-down pictures have the same shape.
int32_t AspectLength(ORVGfxImage* picture, int64_t width) {
  int32_t pictureWidth = 0, pictureHeight = 0, bits = 0;
  picture->GetSize(pictureWidth, pictureHeight, bits);
  const int64_t height = std::llabs(pictureHeight);
  if (height == 0) return 0;
  return ClampToInt32(width * std::llabs(pictureWidth) / height);
}

// The pause between page steps while the track is held.
uint32_t PageRepeatDelay() {
  DWORD speed = 0;
  if (!SystemParametersInfo(SPI_GETKEYBOARDSPEED, 0, &speed, 0)) return ORVHotSpot::kRepeatDelay;
  return std::max<uint32_t>(speed, kQueueStepMs);
}

}  // namespace

// ---- the property record

void ORVScrollbar::ORVScrollbarProperties::Read(ORVFile& file) {
  {
    ORVRecordReader reader(file);
    target = reader.CodeOr(kNull);
    showThumb = reader.I32Or(1);
    upButton = reader.CodeOr(kNull);
    downButton = reader.CodeOr(kNull);
    if (file.GetVersion() <= kLastVersionWithExtraCodes)
      for (int i = 0; i < 4; ++i) reader.CodeOr(kNull);
    thumb = reader.CodeOr(kNull);
    track = reader.CodeOr(kNull);
    visibleSize = reader.F64Or(0.1);
    position = reader.F64Or(0.0);
    outline = reader.U8Or(0);
    proportionalThumb = reader.U8Or(1);
  }
  ORVHotSpot::ORVHotSpotProperties::Read(file);
}

void ORVScrollbar::ORVScrollbarProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVScrollbarProperties*>(&other);
  if (!source || source == this) return;
  target = source->target;
  showThumb = source->showThumb;
  upButton = source->upButton;
  downButton = source->downButton;
  thumb = source->thumb;
  track = source->track;
  visibleSize = source->visibleSize;
  position = source->position;
  outline = source->outline;
  proportionalThumb = source->proportionalThumb;
  ORVHotSpot::ORVHotSpotProperties::CopyFrom(other);
}

// ---- the scroll bar

ORVScrollbar::ORVScrollbar(uint32_t classId, int32_t number) : ORVHotSpot(classId, number) {}

ORVScrollbar::ORVScrollbar(const ORVScrollbar& source) : ORVHotSpot(source) {}

ORVGraphicalObject* ORVScrollbar::FindChildObject(const ORVObjectCode& childCode) {
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i)
    if (auto* g = dynamic_cast<ORVGraphicalObject*>(c); g && g->code == childCode) return g;
  return nullptr;
}

void ORVScrollbar::Attach(ORVPageInstance* instance, int32_t visibleArgument) {
  dragging = 0;
  ORVHotSpot::Attach(instance, visibleArgument);
  ORVScrollbarProperties* p = GetScrollbarProperties();
  if (!p || !gORVApp) return;
  ORVObjectAction toTop;
  toTop.target = p->target;
  toTop.actionCode = orv::action::kScrollToTop;
  toTop.viewCode = viewCode;
  toTop.pageCode = pageCode;
  gORVApp->ExecuteAction(&toTop);
}

void ORVScrollbar::Detach(int32_t flag) {
  EndDrag();
  ORVHotSpot::Detach(flag);
}

void ORVScrollbar::Hide(int32_t depth) {
  // The capture would otherwise stay with a bar nobody can release.
  EndDrag();
  ORVHotSpot::Hide(depth);
}

// ---- drawing

void ORVScrollbar::DrawContents(const ORVRect& clip, ORVDrawContext* context) {
  if (!context) return;
  ORVScrollbarProperties* p = GetScrollbarProperties();
  ORVDrawContextState state(*context);
  context->SetClipRect(clip);
  if (p && p->outline) {
    context->SelectPen(RGB(0, 0, 0));
    context->SelectNullBrush();
    context->DrawRectangle(rect);
    context->ReleasePen();
    context->ReleaseBrush();
  }
  DrawChildren(clip, context);
}

void ORVScrollbar::ComputeFlags() {
  ORVGraphicalObject::ComputeFlags();
  // The outline is drawn even when the bar has no picture and no children.
  ORVScrollbarProperties* p = GetScrollbarProperties();
  if (p && p->outline) flags.bits &= ~ORVDrawFlags::kEmptySubtree;
}

// ---- layout

ORVGraphicalObject* ORVScrollbar::CountedButton(const ORVObjectCode& buttonCode) {
  if (buttonCode.IsNone()) return nullptr;
  auto* button = dynamic_cast<ORVButton*>(FindChildObject(buttonCode));
  ORVGraphicalObjectProperties* g = button ? button->GetGraphicalProperties() : nullptr;
  return g && g->visibleAtStart ? button : nullptr;
}

int32_t ORVScrollbar::ButtonHeight(ORVGraphicalObject* button, int32_t width, int32_t size) {
  auto* pictured = dynamic_cast<ORVButton*>(button);
  if (KeepsAspect(button) && pictured && pictured->GetUpImage())
    return AspectLength(pictured->GetUpImage(), width);
  return size;
}

void ORVScrollbar::LayoutChildren(const ORVRect& area) {
  ORVScrollbarProperties* p = GetScrollbarProperties();
  if (!p) return;
  int64_t l = area.left, t = area.top, r = area.right, b = area.bottom;
  if (p->outline) ++l, ++t, --r, --b;
  ORVGraphicalObject* up = CountedButton(p->upButton);
  ORVGraphicalObject* down = CountedButton(p->downButton);
  if (!p->showThumb) return;
  const int64_t count = (up ? 1 : 0) + (down ? 1 : 0);
  const int64_t width = r - l;
  const int64_t half = (b - t) / 2;
  // With no button counted nothing is divided: the size (then the width)
  // is never used, whatever the bar's height.
  const int32_t size = ClampToInt32(count > 0 && half < count * width ? half / count : width);
  const int32_t buttonWidth = ClampToInt32(width);
  if (up) {
    const int64_t height = ButtonHeight(up, buttonWidth, size);
    up->SetRect(ORVRect(ClampToInt32(l), ClampToInt32(t), ClampToInt32(r), ClampToInt32(t + height)));
    t += height;
  }
  if (down) {
    const int64_t height = ButtonHeight(down, buttonWidth, size);
    down->SetRect(ORVRect(ClampToInt32(l), ClampToInt32(b - height), ClampToInt32(r), ClampToInt32(b)));
    b -= height;
  }
  if (ORVGraphicalObject* track = FindChildObject(p->track))
    track->SetRect(ORVRect(ClampToInt32(l), ClampToInt32(t), ClampToInt32(r), ClampToInt32(b)));
  PlaceThumb(area.ExactWidth());
}

int32_t ORVScrollbar::ThumbImageLength(ORVGraphicalObject* thumb, int64_t barWidth) {
  ORVImage* picture = nullptr;
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = thumb->ChildAt(i); ++i)
    if ((picture = dynamic_cast<ORVImage*>(c))) break;
  if (!KeepsAspect(picture)) return 0;
  if (ORVGfxImage* held = picture->GetImage()) return AspectLength(held, barWidth);
  // Loaded for the measurement only.
  picture->LoadImage();
  const int32_t length = picture->GetImage() ? AspectLength(picture->GetImage(), barWidth) : 0;
  picture->ReleaseImage();
  return length;
}

void ORVScrollbar::UpdateThumb() { PlaceThumb(rect.ExactWidth()); }

void ORVScrollbar::PlaceThumb(int64_t barWidth) {
  ORVScrollbarProperties* p = GetScrollbarProperties();
  if (!p || !p->showThumb) return;
  ORVGraphicalObject* track = FindChildObject(p->track);
  ORVGraphicalObject* thumb = FindChildObject(p->thumb);
  if (!track || !thumb) return;
  const ORVRect range = track->GetRect();
  const int64_t trackHeight = range.ExactHeight();
  int64_t length = ThumbImageLength(thumb, barWidth);
  if (length == 0)
    length = p->proportionalThumb ? Truncate(double(trackHeight) * Clamp01(p->visibleSize)) : barWidth;
  length = std::max<int64_t>(length, kShortestThumb);
  // One more than the free length: at position 1 the thumb ends a pixel
  // below the track.
  const int64_t span = trackHeight - length + 1;
  const int64_t top = range.top + int64_t(Truncate(double(span) * Clamp01(p->position) + 0.5));
  thumb->SetRect(ORVRect(range.left, ClampToInt32(top), range.right, ClampToInt32(top + length)));
}

// ---- page steps and the thumb

ORVScrollbarObjectAction* ORVScrollbar::MakeTargetAction(uint32_t verb, uint16_t actionFlags) {
  ORVScrollbarProperties* p = GetScrollbarProperties();
  auto* action = new ORVScrollbarObjectAction;
  action->target = p ? p->target : kNull;
  action->actionCode = verb;
  action->viewCode = viewCode;
  action->pageCode = pageCode;
  action->flags = actionFlags;
  action->visibleSize = 0.0;
  return action;
}

BOOL ORVScrollbar::PageClick(int32_t x, int32_t y) {
  ORVScrollbarProperties* p = GetScrollbarProperties();
  ORVGraphicalObject* thumb = p ? FindChildObject(p->thumb) : nullptr;
  if (!thumb || !gORVApp) return FALSE;
  const ORVRect at = thumb->GetRect();
  if (!(at.left <= x && x < at.right)) return FALSE;
  if (rect.top <= y && y < at.top) {
    gORVApp->PostAction(0, MakeTargetAction(orv::action::kBarPageUp, ORVScrollbarObjectAction::kPageUpFlag), nullptr);
    return TRUE;
  }
  if (at.bottom <= y && y < rect.bottom) {
    gORVApp->PostAction(0, MakeTargetAction(orv::action::kBarPageDown, ORVScrollbarObjectAction::kPageDownFlag),
                        nullptr);
    return TRUE;
  }
  return FALSE;
}

void ORVScrollbar::DragThumb(int32_t y) {
  ORVScrollbarProperties* p = GetScrollbarProperties();
  ORVGraphicalObject* track = p ? FindChildObject(p->track) : nullptr;
  ORVGraphicalObject* thumb = p ? FindChildObject(p->thumb) : nullptr;
  if (!track || !thumb) return;
  const ORVRect range = track->GetRect();
  const ORVRect at = thumb->GetRect();
  const int64_t length = at.ExactHeight();
  int64_t top = int64_t(thumbTopAtPress) + (int64_t(y) - pressY);
  top = std::max<int64_t>(top, range.top);
  top = std::min<int64_t>(top, range.bottom - length);
  thumb->SetRect(ORVRect(at.left, ClampToInt32(top), at.right, ClampToInt32(top + length)));
  Invalidate();
  // A track no longer than the thumb has nowhere to move it: its top.
  const int64_t free = range.ExactHeight() - length;
  const double position = free > 0 ? double(top - range.top) / double(free) : 0.0;
  std::unique_ptr<ORVScrollbarObjectAction> moved(
      MakeTargetAction(orv::action::kBarThumbMoved, ORVScrollbarObjectAction::kThumbFlag));
  moved->position = position;
  if (gORVApp) gORVApp->ExecuteAction(moved.get());
  p->position = position;
}

void ORVScrollbar::EndDrag() {
  if (!dragging) return;
  // Cleared first: giving the capture back tells this bar so.
  dragging = 0;
  if (ORVRunView* runView = GetRunView()) runView->ReleaseCaptureObject(this);
}

BOOL ORVScrollbar::HandlePointer(ORVGraphicalObjectAction* action) {
  ORVScrollbarProperties* p = GetScrollbarProperties();
  if (!p) return FALSE;
  switch (action->actionCode) {
    case orv::action::kLeftDown:
    case orv::action::kRightDown: {
      ORVGraphicalObject* thumb = FindChildObject(p->thumb);
      if (thumb && Contains(thumb->GetRect(), action->x, action->y)) {
        pressX = action->x;
        pressY = action->y;
        thumbTopAtPress = thumb->GetRect().top;
        // Taken before the drag starts: taking it from this very bar tells
        // the bar it lost it.
        if (ORVRunView* runView = GetRunView()) runView->SetCaptureObject(this);
        dragging = 1;
        dragButtonUp = action->actionCode == orv::action::kLeftDown ? orv::action::kLeftUp : orv::action::kRightUp;
        return TRUE;
      }
      if (!dragging) PageClick(action->x, action->y);
      return FALSE;
    }
    case orv::action::kLeftUp:
    case orv::action::kRightUp:
    case orv::action::kMouseMove:
      if (!dragging) return FALSE;
      if (p->showThumb) DragThumb(action->y);
      // The release of the button that began the drag ends it.
      if (action->actionCode == dragButtonUp) EndDrag();
      return FALSE;
    case orv::action::kCaptureReleased:
      // Taken by another object: no release will come here.
      dragging = 0;
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL ORVScrollbar::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  if (!action || !(action->target == code)) return FALSE;
  if (auto* pointer = dynamic_cast<ORVGraphicalObjectAction*>(action)) {
    if (IsVisible() && HandlePointer(pointer)) return TRUE;
  } else if (auto* scroll = dynamic_cast<ORVScrollbarObjectAction*>(action)) {
    ORVScrollbarProperties* p = GetScrollbarProperties();
    if (p && scroll->flags != 0) {
      p->position = Clamp01(scroll->position);
      p->visibleSize = Clamp01(scroll->visibleSize);
    }
    UpdateThumb();
    Invalidate();
    return TRUE;
  } else if (action->actionCode == orv::action::kAutoRepeat) {
    auto* repeat = dynamic_cast<ORVHotspotAutoRepeatObjectAction*>(action);
    if (repeat && repeat->sequence == repeatSequence && state == kLeftPressed && PageClick(repeat->x, repeat->y)) {
      if (gORVApp) gORVApp->PostAction(PageRepeatDelay(), repeat->Clone(), nullptr);
      return TRUE;
    }
  }
  return ORVHotSpot::ReceiveAction(action, context);
}

// ---- the player's class

ORVPlayerScrollbar::ORVPlayerScrollbar(const ORVPlayerScrollbar& source) : ORVScrollbar(source) {
  properties.CopyFrom(source.properties);
}

ORVObject* ORVPlayerScrollbar::Clone() const { return new ORVPlayerScrollbar(*this); }
