/*
 * Draws a push button and moves it between up, down and highlighted as mouse and key events
 * arrive. The event handlers set the state and invalidate the object; DrawContents then paints
 * bevel, state picture and children in that order, the last two sharing whatever shift the pressed
 * state applies. Pictures are built from child resources on Attach or Show and freed on Hide,
 * Detach and destruction, so hit tests and depth checks can consult them only in between. The
 * settings sit in a property record that the derived class supplies through GetButtonProperties.
 */
#include "objects/button.h"

#include "graphics/draw_context.h"
#include "graphics/image.h"
#include "objects/graphical_properties.h"
#include "orvfile/file.h"
#include "orvfile/record_reader.h"
#include "runtime/resource_object.h"
#include "runtime/trigger.h"

namespace {

// Coordinates worked out in 64 bits from a record's rectangle and bevel.
int32_t Coordinate(int64_t v) { return ClampToInt32(v); }

ORVRect Shrunk(const ORVRect& r, int64_t by) {
  return ORVRect(Coordinate(r.left + by), Coordinate(r.top + by), Coordinate(r.right - by), Coordinate(r.bottom - by));
}

// Lowering the origin moves later drawing right and down: from origin (0, 0), a move by (-2, -2)
// makes a point at (10, 10) land on (12, 12).
void MoveOrigin(ORVDrawContext* context, int64_t dx, int64_t dy) {
  const ORVPoint origin = context->GetOrigin();
  context->SetOrigin(Coordinate(origin.x + dx), Coordinate(origin.y + dy));
}

}  // namespace

// ---- the property record

void ORVButton::ORVButtonProperties::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.OpenNext();
  ORVHotSpot::ORVHotSpotProperties::Read(file);
  ORVRecordReader reader(file);
  // The fields go into locals first and reach the members only after Require, so the button's part
  // of the record is never stored half read. The order of the reads is the file's layout.
  const uint16_t readFlags = reader.U16();
  const ORVObjectCode up = reader.Code();
  const ORVObjectCode down = reader.Code();
  const ORVObjectCode highlighted = reader.Code();
  const COLORREF face = reader.U32();
  const COLORREF light = reader.U32();
  const COLORREF dark = reader.U32();
  const int16_t bevel = reader.I16();
  reader.Require();
  flags = readFlags;
  upImage = up;
  downImage = down;
  highlightedImage = highlighted;
  faceColour = face;
  lightColour = light;
  darkColour = dark;
  bevelWidth = bevel;
  scope.Close();
}

void ORVButton::ORVButtonProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVButtonProperties*>(&other);
  // A record of another type, or this record itself, leaves everything as it was, the hot-spot
  // part included.
  if (!source || source == this) return;
  flags = source->flags;
  upImage = source->upImage;
  downImage = source->downImage;
  highlightedImage = source->highlightedImage;
  faceColour = source->faceColour;
  lightColour = source->lightColour;
  darkColour = source->darkColour;
  bevelWidth = source->bevelWidth;
  ORVHotSpot::ORVHotSpotProperties::CopyFrom(other);
}

// ---- the button

ORVButton::ORVButton(uint32_t classId, int32_t number) : ORVHotSpot(classId, number) {}

// The picture pointers are deliberately left null: both buttons would otherwise delete the same
// images.
ORVButton::ORVButton(const ORVButton& source) : ORVHotSpot(source) {}

ORVButton::~ORVButton() { FreeImages(); }

BOOL ORVButton::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  if (!IsActive() || !action || !(action->target == code)) return FALSE;
  return ORVHotSpot::ReceiveAction(action, context);
}

void ORVButton::Attach(ORVPageInstance* instance, int32_t visibleArgument) {
  buttonState = kUp;
  ORVHotSpot::Attach(instance, visibleArgument);
  ORVButtonProperties* p = GetButtonProperties();
  // An object attached hidden gets its pictures later, from Show.
  if (p && (p->flags & kImages) && visibleArgument != 0) LoadImages();
}

void ORVButton::Detach(int32_t flag) {
  ORVHotSpot::Detach(flag);
  FreeImages();
}

void ORVButton::Show(int32_t depth) {
  ORVHotSpot::Show(depth);
  buttonState = kUp;
  LoadImages();
}

void ORVButton::Hide(int32_t depth) {
  ORVHotSpot::Hide(depth);
  FreeImages();
}

// Answers a new picture that the caller must delete, or null when the code finds no resource
// child, the resource is 0 or there is no property record.
ORVGfxImage* ORVButton::MakeImage(const ORVObjectCode& imageCode) {
  auto* resource = dynamic_cast<ORVResourceObject*>(FindChildByCode(imageCode, TRUE));
  if (!resource || resource->GetResource() == 0) return nullptr;
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  if (!p) return nullptr;
  return CreateImage(resource, p->imageDrawParams, rect);
}

void ORVButton::LoadImages() {
  // Attach and Show can both load, so the earlier set is deleted before the pointers are
  // overwritten.
  FreeImages();
  ORVButtonProperties* p = GetButtonProperties();
  if (!p) return;
  upImage = MakeImage(p->upImage);
  downImage = MakeImage(p->downImage);
  highlightedImage = MakeImage(p->highlightedImage);
}

void ORVButton::FreeImages() {
  delete upImage;
  delete downImage;
  delete highlightedImage;
  // Null pointers make a second call harmless, as when Hide, Detach and the destructor follow one
  // another.
  upImage = downImage = highlightedImage = nullptr;
}

BOOL ORVButton::IsActive() {
  return buttonState == kUp || buttonState == kDown || buttonState == kHighlighted ? TRUE : FALSE;
}

BOOL ORVButton::HitTest(int32_t x, int32_t y) {
  if (!ORVHotSpot::HitTest(x, y)) return FALSE;
  ORVButtonProperties* p = GetButtonProperties();
  constexpr uint16_t kPictureHits = kImages | kImageHitTest;
  // Both bits must be set: kImages | kImageHitTest is 0x6, so flags of 0x4 alone fail the
  // comparison and the whole hot-spot area hits. The up picture decides in every state, which
  // keeps the active area from changing while the button is pressed.
  if (p && (p->flags & kPictureHits) == kPictureHits && upImage) return upImage->HitTest(x, y, rect);
  return TRUE;
}

BOOL ORVButton::SupportsDepth(int32_t bitsPerPixel) {
  if (bitsPerPixel != 8) return TRUE;
  for (ORVGfxImage* picture : {upImage, downImage, highlightedImage}) {
    if (!picture) continue;
    int32_t width = 0, height = 0, bits = 0;
    picture->GetSize(width, height, bits);
    // On an 8-bit display a 24-bit picture is refused, an 8-bit one passes only with the
    // application's palette, and a 4-bit one always passes. States without a picture don't count.
    if (bits > 8 || (bits == 8 && !picture->MatchesAppPalette())) return FALSE;
  }
  return TRUE;
}

BOOL ORVButton::IsEmpty(BOOL deep) {
  ORVButtonProperties* p = GetButtonProperties();
  // The base is asked with FALSE so that children are considered only at the end, and only for a
  // deep check.
  if (!ORVGraphicalObject::IsEmpty(FALSE)) return FALSE;
  if (p && (p->flags & (kBevel | kImages))) return FALSE;
  return deep ? AreChildrenEmpty() : TRUE;
}

void ORVButton::ComputeFlags() {
  ORVButtonProperties* p = GetButtonProperties();
  if (p && (p->flags & kImages)) {
    constexpr uint32_t kSeeThroughMasked = ORVDrawFlags::kSeeThrough | ORVDrawFlags::kNeedsMask;
    const ORVImageDrawParams& params = p->imageDrawParams;
    // Keyed pictures, and pictures drawn any way but tiled, are taken to
    // show what lies behind them.
    if (params.transparency != ORVImageDrawParams::kOpaque) flags.bits |= kSeeThroughMasked;
    if (params.drawMode != ORVImageDrawParams::kTiled) flags.bits |= kSeeThroughMasked;
  }
  ORVGraphicalObject::ComputeFlags();
}

// ---- states

void ORVButton::SetButtonState(int16_t state) {
  buttonState = state;
  Invalidate();
}

void ORVButton::OnLeftDown(int32_t modifiers) {
  if (buttonState != kDown) SetButtonState(kDown);
  ORVHotSpot::OnLeftDown(modifiers);
}

void ORVButton::OnLeftClick(int32_t modifiers) {
  SetButtonState(kHighlighted);
  ORVHotSpot::OnLeftClick(modifiers);
}

void ORVButton::OnRightDown(int32_t modifiers) {
  SetButtonState(kDown);
  ORVHotSpot::OnRightDown(modifiers);
}

void ORVButton::OnRightClick(int32_t modifiers) {
  SetButtonState(kHighlighted);
  ORVHotSpot::OnRightClick(modifiers);
}

void ORVButton::OnMouseEnter(int32_t modifiers) {
  SetButtonState(kHighlighted);
  ORVHotSpot::OnMouseEnter(modifiers);
}

void ORVButton::OnMouseLeave(int32_t modifiers) {
  SetButtonState(kUp);
  ORVHotSpot::OnMouseLeave(modifiers);
}

void ORVButton::OnKeyDown(uint16_t key) {
  // Only a key that has an event presses the button, but the hot spot is told of every key.
  if (HasEventFor(ORVKeyboardTrigger(key))) SetButtonState(kDown);
  ORVHotSpot::OnKeyDown(key);
}

void ORVButton::OnKeyUp(uint16_t key) {
  if (buttonState == kDown && HasEventFor(ORVKeyboardTrigger(key))) SetButtonState(kUp);
}

// ---- drawing

void ORVButton::DrawBevel(ORVDrawContext* context, const ORVButtonProperties& p) {
  ORVRect r = rect;
  if (p.flags & kBlackFrame) {
    context->SelectPen(RGB(0, 0, 0));
    context->SelectNullBrush();
    context->DrawRectangle(r);
    // The bevel starts one pixel further in, so it doesn't paint over the black line.
    r = Shrunk(r, 1);
  }
  const bool down = buttonState == kDown;
  const int64_t n = p.bevelWidth;
  const int64_t l = r.left, t = r.top, right = r.right, b = r.bottom;
  // Line end points are not drawn.
  context->SelectPen(down ? p.darkColour : p.lightColour);
  // For a 20 by 10 rectangle at (0, 0), ring i = 0 covers x 0 to 18 of the top row and y 1 to 8 of
  // the left column. The second loop adds the whole bottom row and y 0 to 8 of the right column,
  // so the top right and bottom left corners take the second colour and no pixel is drawn twice.
  for (int64_t i = 0; i < n; ++i) {
    context->DrawLine(Coordinate(l + i), Coordinate(t + i), Coordinate(right - i - 1), Coordinate(t + i));
    context->DrawLine(Coordinate(l + i), Coordinate(t + i + 1), Coordinate(l + i), Coordinate(b - i - 1));
  }
  context->SelectPen(down ? p.lightColour : p.darkColour);
  for (int64_t i = 0; i < n; ++i) {
    context->DrawLine(Coordinate(l + i), Coordinate(b - i - 1), Coordinate(right - i), Coordinate(b - i - 1));
    context->DrawLine(Coordinate(right - i - 1), Coordinate(t + i), Coordinate(right - i - 1), Coordinate(b - i - 1));
  }
  r = Shrunk(r, n);
  context->SelectPen(p.faceColour);
  // Pen and brush share the face colour, so the rectangle's outline blends into its filling.
  context->SelectBrush(p.faceColour);
  context->DrawRectangle(r);
  context->ReleasePen();
  context->ReleaseBrush();
  // Pressed, the pictures and children below sit n pixels right and down.
  if (down) MoveOrigin(context, -n, -n);
}

void ORVButton::DrawContents(const ORVRect& clip, ORVDrawContext* context) {
  ORVButtonProperties* p = GetButtonProperties();
  if (!context || !p) return;
  // Restores the context on leaving, which undoes the clip and any origin shift left behind for
  // the children.
  ORVDrawContextState state(*context);
  context->SetClipRect(clip);
  if (p->flags & kBevel) DrawBevel(context, *p);
  if (p->flags & kImages) DrawStateImage(clip, context);
  DrawChildren(clip, context);
}

// The up picture stands in for a missing down or highlighted one; null comes back when neither
// exists, and nothing is drawn.
ORVGfxImage* ORVButton::StateImage() const {
  switch (buttonState) {
    case kUp: return upImage;
    case kDown: return downImage || !upImage ? downImage : upImage;
    case kHighlighted: return highlightedImage || !upImage ? highlightedImage : upImage;
    default: return nullptr;
  }
}

void ORVButton::DrawStateImage(const ORVRect& clip, ORVDrawContext* context) {
  ORVButtonProperties* p = GetButtonProperties();
  if (!context || !p || !IsActive()) return;
  ORVGfxImage* picture = StateImage();
  const auto draw = [&](const ORVRect& target) {
    if (!picture) return;
    ORVDrawContextState saved(*context);
    picture->Draw(*context, target, clip);
  };
  // With a bevel, DrawBevel has already moved the origin for the pressed state, so shifting here
  // as well would move the picture twice.
  const bool shifted = (p->flags & kShiftImage) && !(p->flags & kBevel);
  if (!shifted) {
    draw(rect);
    return;
  }
  const int64_t n = p->bevelWidth;
  // A shifted picture would otherwise spill over the button's edge.
  context->SetClipRect(rect);
  if (buttonState != kDown) {
    draw(ORVRect(Coordinate(rect.left + 1 - n), Coordinate(rect.top - 1 - n), rect.right, rect.bottom));
    return;
  }
  MoveOrigin(context, -n, -n);
  draw(rect);
  MoveOrigin(context, n, n);
  // The children drawn after the picture share its shift; the caller's saved
  // state puts the origin back.
  MoveOrigin(context, -n, -n);
}

// ---- the player's button

ORVPlayerButton::ORVPlayerButton(uint32_t classId, int32_t number) : ORVButton(classId, number) {}

ORVPlayerButton::ORVPlayerButton(const ORVPlayerButton& source) : ORVButton(source) {
  properties.CopyFrom(source.properties);
}

// The copy has its own record and starts up without pictures until Attach or Show loads them.
ORVObject* ORVPlayerButton::Clone() const { return new ORVPlayerButton(*this); }
