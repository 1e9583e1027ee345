/*
 * Draws the frame of a page object inside its rectangle and works out the space the frame leaves
 * free. DrawContents first runs DrawBorder, which picks one drawing routine by the record's type,
 * and then draws the children over the result. Shapes that leave corners free are drawn a second
 * time into a CornerMask, which is then ANDed into the target's mask. ComputeFlags asks the parent
 * for that mask ahead of the drawing. GetInnerRect goes by the same types and widths but draws
 * nothing.
 */
#include "objects/border.h"

#include <algorithm>
#include <memory>

#include "graphics/draw_context.h"
#include "graphics/image.h"
#include "graphics/memory_bitmap.h"
#include "orvfile/record_reader.h"
#include "runtime/resource_object.h"

namespace {

constexpr DWORD kMaskAnd = 0x8800C6;  // SRCAND
constexpr uint32_t kParentMaskedPair =
    ORVDrawFlags::kSeeThrough | ORVDrawFlags::kNeedsMask | ORVDrawFlags::kDepthPair;

bool IsBevel(int32_t type) { return type == ORVBorder::kRaised || type == ORVBorder::kSunken; }

// The frame's line pen: inside the frame, or none at all when the record's
// width is 0.
void SelectFramePen(ORVDrawContext* context, int16_t recordWidth, int32_t width, COLORREF colour) {
  // The test is on the record's width, not the ring's: a triple line of width 2 has outer rings 0
  // wide, yet they still ask for an inside-frame pen.
  context->SelectStyledPen(width, colour, recordWidth == 0 ? PS_NULL : PS_INSIDEFRAME);
}

ORVRect Shrunk(const ORVRect& r, int64_t by) {
  // The sums run in 64 bits and are clamped afterwards, so edges near the int32 limits do not
  // wrap. Shrinking by more than half the size makes the edges cross; nothing here puts them back
  // in order.
  return ORVRect(ClampToInt32(r.left + by), ClampToInt32(r.top + by), ClampToInt32(r.right - by),
                 ClampToInt32(r.bottom - by));
}

// A rectangle or, with a corner, a rounded one with 2c x 2c corners.
void DrawRing(ORVDrawContext* context, const ORVRect& r, int32_t corner) {
  if (corner == 0)
    context->DrawRectangle(r);
  else
    context->DrawRoundRect(r, ClampToInt32(2 * int64_t(corner)), ClampToInt32(2 * int64_t(corner)));
}

// One channel of a graduated ring: (t x c2 + (D - t) x c1) / D, in 64 bits
// since D grows with the width.
uint8_t BandChannel(int64_t c1, int64_t c2, int64_t t, int64_t d) { return uint8_t((t * c2 + (d - t) * c1) / d); }

COLORREF BandColour(COLORREF c1, COLORREF c2, int64_t ring, int64_t width) {
  // Returning here also keeps width 1, where d would be 0, away from the division. For width 5 and
  // a channel going from 0 to 200, ring 1 has t = 1000 and d = 4000, which gives 50.
  if (ring == 0) return c1;
  const int64_t d = 1000 * (width - 1), t = 1000 * ring;
  return RGB(BandChannel(GetRValue(c1), GetRValue(c2), t, d), BandChannel(GetGValue(c1), GetGValue(c2), t, d),
             BandChannel(GetBValue(c1), GetBValue(c2), t, d));
}

// The shapes that keep the target opaque, drawn white into a 1-bit bitmap
// of the object's size that starts transparent, then ANDed into the
// target's mask over the object: everything outside them turns transparent.
class CornerMask {
 public:
  explicit CornerMask(const ORVRect& objectRect) : target(objectRect) {
    const int64_t width = objectRect.ExactWidth(), height = objectRect.ExactHeight();
    // An empty or oversized rectangle leaves context null, as does a bitmap that could not be
    // made. Get then returns null and AndInto does nothing, so callers need no other check.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return;
    local = ORVRect(0, 0, int32_t(width), int32_t(height));
    bitmap = std::make_unique<ORVMaskBitmap>(local.right, local.bottom);
    // A bitmap beyond the size cap is not made: no mask step then.
    if (!bitmap->GetBitmap()) return;
    context = bitmap->GetDrawContext();
    if (context) context->MaskRectTransparent(local);
  }
  ORVDrawContext* Get() const { return context; }
  const ORVRect& Local() const { return local; }
  void AndInto(ORVDrawContext* into) {
    if (context && into) context->CopyMaskTo(into, local, target, kMaskAnd);
  }

 private:
  ORVRect target;
  ORVRect local{0, 0, 0, 0};
  std::unique_ptr<ORVMaskBitmap> bitmap;
  ORVDrawContext* context = nullptr;
};

}  // namespace

// ---- the property record

void ORVBorder::ORVBorderProperties::Read(ORVFile& file) {
  // The calls must follow the order of the fields in the record. The type is a single byte, which
  // still has room for the bevel values 100 and 101.
  ORVGraphicalObjectProperties::Read(file);
  ORVRecordReader reader(file);
  type = reader.U8Or(0);
  width = reader.I16Or(0);
  cornerRadius = reader.I16Or(0);
  colour1 = reader.U32Or(0);
  colour2 = reader.U32Or(0);
  shade = reader.I16Or(256);
  image = reader.CodeOr(ORVObjectCode(0, 0, 0));
}

void ORVBorder::ORVBorderProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVBorderProperties*>(&other);
  // For a record of another kind, or for itself, nothing is copied, not even the base fields.
  if (!source || source == this) return;
  type = source->type;
  width = source->width;
  cornerRadius = source->cornerRadius;
  colour1 = source->colour1;
  colour2 = source->colour2;
  shade = source->shade;
  image = source->image;
  ORVGraphicalObjectProperties::CopyFrom(other);
}

// ---- the object

ORVBorder::ORVBorder(uint32_t classId, int32_t number) : ORVGraphicalObject(classId, number) {}

ORVBorder::~ORVBorder() { DeleteBorderImage(); }

void ORVBorder::DeleteBorderImage() {
  delete borderImage;
  // Null marks the picture as not loaded: a second call deletes nothing, and DrawImageFrame knows
  // it has to load one.
  borderImage = nullptr;
}

void ORVBorder::Detach(int32_t flag) {
  ORVGraphicalObject::Detach(flag);
  DeleteBorderImage();
}

void ORVBorder::DrawContents(const ORVRect& clip, ORVDrawContext* context) {
  DrawBorder(clip, context);
  DrawChildren(clip, context);
}

BOOL ORVBorder::IsEmpty(BOOL deep) {
  ORVBorderProperties* p = GetBorderProperties();
  // The base is asked without the children. They are looked at below, only when deep is set and
  // the border itself has nothing to draw.
  if (!ORVGraphicalObject::IsEmpty(FALSE) || (p && p->type != kNone)) return FALSE;
  return deep ? AreChildrenEmpty() : TRUE;
}

void ORVBorder::ComputeFlags() {
  flags.bits |= ORVDrawFlags::kSeeThrough | ORVDrawFlags::kNeedsMask;
  flags.bits &= ~ORVDrawFlags::kBuffered;
  if (ORVBorderProperties* p = GetBorderProperties()) {
    auto* parent = dynamic_cast<ORVGraphicalObject*>(GetParent());
    // Ellipses and pictures can leave corners free whatever the radius says. Bevels ignore the
    // radius and are drawn square, so they ask the parent for nothing.
    const bool cutsCorners = p->cornerRadius != 0 || p->type == kEllipse || p->type == kImage;
    if (parent && !IsBevel(p->type) && cutsCorners) parent->GetFlags().bits |= kParentMaskedPair;
    if (p->type == kNone && AreChildrenEmpty()) flags.bits |= ORVDrawFlags::kEmptySubtree;
  }
  ORVGraphicalObject::ComputeFlags();
}

void ORVBorder::DrawBorder(const ORVRect& clip, ORVDrawContext* context) {
  ORVBorderProperties* p = GetBorderProperties();
  if (!context || !p) return;
  // Being a local, state is destroyed at the end of the function, after the pen and brush have
  // been released.
  ORVDrawContextState state(*context);
  context->SetClipRect(clip);
  switch (p->type) {
    case kLine: DrawLine(context, *p); break;
    case kTripleLine: DrawTripleLine(context, *p); break;
    case kGraduated: DrawGraduated(context, *p); break;
    case kEllipse: DrawEllipseFrame(context, *p); break;
    case kImage: DrawImageFrame(context, *p); break;
    case kRaised:
    case kSunken: DrawBevel(context, *p); break;
    default: break;
  }
  context->ReleasePen();
  context->ReleaseBrush();
}

void ORVBorder::DrawLine(ORVDrawContext* context, const ORVBorderProperties& p) {
  const int32_t w = p.width, c = p.cornerRadius;
  context->SelectNullBrush();
  SelectFramePen(context, p.width, w, p.colour1);
  // A square frame reaches its corners, so there is nothing to cut and no mask is built.
  if (c == 0) {
    context->DrawRectangle(rect);
    return;
  }
  DrawRing(context, rect, c);
  CornerMask mask(rect);
  if (ORVDrawContext* m = mask.Get()) {
    // Here the shape is filled, unlike on the target, because the interior has to stay opaque and
    // only the corners outside the curve may turn transparent. The pen style does not depend on
    // the record's width, so a width of 0 cuts the corners without drawing a line.
    m->SelectMaskPen(TRUE, w, PS_INSIDEFRAME);
    m->SelectMaskBrush(TRUE);
    DrawRing(m, mask.Local(), c);
    mask.AndInto(context);
  }
}

void ORVBorder::DrawTripleLine(ORVDrawContext* context, const ORVBorderProperties& p) {
  // The middle ring takes the remainder of the division: width 10 splits into 3, 4 and 3.
  const int32_t outer = p.width / 3, middle = p.width - 2 * outer;
  const int32_t widths[3] = {outer, middle, outer};
  const COLORREF colours[3] = {p.colour1, p.colour2, p.colour1};
  context->SelectNullBrush();
  ORVRect r = rect;
  if (p.cornerRadius == 0) {
    for (int ring = 0; ring < 3; ++ring) {
      SelectFramePen(context, p.width, widths[ring], colours[ring]);
      context->DrawRectangle(r);
      r = Shrunk(r, widths[ring]);
    }
    return;
  }
  CornerMask mask(rect);
  ORVDrawContext* m = mask.Get();
  if (m) m->SelectMaskBrush(TRUE);
  ORVRect local = mask.Local();
  int32_t c = p.cornerRadius;
  for (int ring = 0; ring < 3; ++ring) {
    SelectFramePen(context, p.width, widths[ring], colours[ring]);
    // The outer ring is rounded; the inner ones only while a radius is left.
    DrawRing(context, r, c);
    if (m) {
      m->SelectMaskPen(TRUE, widths[ring], PS_INSIDEFRAME);
      DrawRing(m, local, c);
    }
    r = Shrunk(r, widths[ring]);
    local = Shrunk(local, widths[ring]);
    // The radius shrinks by the width just drawn, which keeps the curves of neighbouring rings
    // concentric. Ring widths 3, 4 and 3 with a radius of 5 give corners of 5, 2 and 0, so the
    // last ring is square.
    c = std::max(c - widths[ring], 0);
  }
  mask.AndInto(context);
}

void ORVBorder::DrawGraduated(ORVDrawContext* context, const ORVBorderProperties& p) {
  // The pens are 2 wide but the rings move in by 1, so each ring paints over the inner half of the
  // one before it. Width 5 thus draws four rings across 5 pixels, and the last colour is three
  // quarters of the way to colour2. Width 1 draws nothing.
  const int32_t rings = p.width - 1;
  context->SelectNullBrush();
  ORVRect r = rect;
  int32_t c = p.cornerRadius;
  for (int32_t k = 0; k < rings; ++k) {
    context->SelectStyledPen(2, BandColour(p.colour1, p.colour2, k, p.width), PS_INSIDEFRAME);
    DrawRing(context, r, c);
    r = Shrunk(r, 1);
    c = std::max(c - 1, 0);
  }
  // A band that drew no ring leaves what it sits on as it was.
  if (p.cornerRadius == 0 || rings <= 0) return;
  CornerMask mask(rect);
  ORVDrawContext* m = mask.Get();
  if (!m) return;
  m->SelectMaskPen(TRUE, 2, PS_INSIDEFRAME);
  m->SelectMaskBrush(TRUE);
  ORVRect local = mask.Local();
  // The radius starts over because this pass has to repeat the ring steps of the first one;
  // otherwise the mask would not match the band.
  c = p.cornerRadius;
  for (int32_t k = 0; k < rings; ++k) {
    DrawRing(m, local, c);
    local = Shrunk(local, 1);
    c = std::max(c - 1, 0);
  }
  mask.AndInto(context);
}

void ORVBorder::DrawEllipseFrame(ORVDrawContext* context, const ORVBorderProperties& p) {
  context->SelectNullBrush();
  SelectFramePen(context, p.width, p.width, p.colour1);
  context->DrawEllipse(rect);
  // There is no square case to skip as in DrawLine: an ellipse leaves its corners free at any
  // width.
  CornerMask mask(rect);
  if (ORVDrawContext* m = mask.Get()) {
    m->SelectMaskPen(TRUE, p.width, PS_INSIDEFRAME);
    m->SelectMaskBrush(TRUE);
    m->DrawEllipse(mask.Local());
    mask.AndInto(context);
  }
}

void ORVBorder::DrawImageFrame(ORVDrawContext* context, const ORVBorderProperties& p) {
  bool madeHere = false;
  if (!borderImage && !p.image.IsNone()) {
    if (ORVResourceObject* resource = FindResourceChild(p.image)) {
      resource->AcquireResource(0);
      ORVImageDrawParams params;
      params.drawMode = ORVImageDrawParams::kIntoTarget;
      params.transparency = ORVImageDrawParams::kColourKey;
      params.transparentColour = int32_t(kImageKey);
      params.keepAspect = 0;
      borderImage = CreateImage(resource, params, rect);
      madeHere = borderImage != nullptr;
    }
  }
  // Without a picture the mask step is skipped too, so the target keeps its corners.
  if (!borderImage) return;
  // This has to be the same key colour that was put into the image's parameters above.
  context->SetTransparentColour(kImageKey);
  borderImage->Draw(*context, rect, rect);
  CornerMask mask(rect);
  if (ORVDrawContext* m = mask.Get()) {
    // The mask bitmap has its origin at 0,0, so the picture goes to the local rectangle here and
    // not to the page's.
    borderImage->Draw(*m, mask.Local(), mask.Local());
    mask.AndInto(context);
  }
  // Each drawing loads the picture anew.
  if (madeHere) DeleteBorderImage();
}

void ORVBorder::DrawBevel(ORVDrawContext* context, const ORVBorderProperties& p) {
  const bool raised = p.type == kRaised;
  // Sunken is raised with the two colours changing sides.
  const COLORREF leftTop = raised ? p.colour1 : p.colour2;
  const COLORREF rightBottom = raised ? p.colour2 : p.colour1;
  // The inclusive rectangle of the outermost pass.
  int64_t l = rect.left, t = rect.top, r = int64_t(rect.right) - 1, b = int64_t(rect.bottom) - 1;
  const bool solid = p.shade == kFullLevel;
  auto box = [](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return ORVRect(ClampToInt32(x0), ClampToInt32(y0), ClampToInt32(x1), ClampToInt32(y1));
  };
  auto line = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    context->DrawLine(ClampToInt32(x0), ClampToInt32(y0), ClampToInt32(x1), ClampToInt32(y1));
  };
  // The edges move one pixel inward per pass and are clamped only when drawn. A 10 x 10 rectangle
  // at 0,0 has l = t = 0 and r = b = 9 in the first pass, then 1 and 8. A width of 0 or less draws
  // nothing.
  for (int32_t pass = 0; pass < p.width; ++pass, ++l, ++t, --r, --b) {
    if (solid) {
      context->SelectPen(leftTop);
      line(l, t, l, b);
      line(l, t, r, t);
      context->SelectPen(rightBottom);
      line(r, t, r, b);
      line(l, b, r + 1, b);
    } else {
      context->BlendFillRect(box(l, t, l + 1, b + 1), leftTop, p.shade);
      // The top strip starts one pixel in because the left strip has already blended the corner; a
      // second tint would make that pixel stand out.
      context->BlendFillRect(box(l + 1, t, r + 1, t + 1), leftTop, p.shade);
      context->BlendFillRect(box(r, t, r + 1, b + 1), rightBottom, p.shade);
      context->BlendFillRect(box(l, b, r + 1, b + 1), rightBottom, p.shade);
    }
  }
}

void ORVBorder::GetInnerRect(ORVRect& out) {
  out = rect;
  ORVBorderProperties* p = GetBorderProperties();
  if (!p) return;
  int64_t cx = 0, cy = 0;
  switch (p->type) {
    case kLine:
    case kTripleLine:
    case kGraduated: cx = cy = p->cornerRadius; break;
    case kEllipse: break;
    case kRaised:
    case kSunken: break;
    default: return;  // no frame, a picture, or a type that draws nothing
  }
  out = Shrunk(out, p->width);
  if (p->type == kEllipse) {
    cx = (out.ExactWidth() + 1) / 2;
    cy = (out.ExactHeight() + 1) / 2;
  }
  // 0.707 is about the cosine of 45 degrees, where a square fitted into the curve touches it. With
  // a radius of 10, dx is 10 - 7 = 3. A 100 x 60 ellipse of width 5 shrinks to 90 x 50, so cx = 45
  // and cy = 25 give dx = 14 and dy = 8. Bevels have cx = cy = 0 and lose only their width.
  const int64_t dx = cx - (cx * 707) / 1000, dy = cy - (cy * 707) / 1000;
  out = ORVRect(ClampToInt32(out.left + dx), ClampToInt32(out.top + dy), ClampToInt32(out.right - dx),
                ClampToInt32(out.bottom - dy));
}

// ---- the player's border

ORVPlayerBorder::ORVPlayerBorder(const ORVPlayerBorder& source) : ORVBorder(source) {
  // The base copy leaves borderImage null, so the original and its copy cannot delete the same
  // picture.
  properties.CopyFrom(source.properties);
}

ORVObject* ORVPlayerBorder::Clone() const { return new ORVPlayerBorder(*this); }
