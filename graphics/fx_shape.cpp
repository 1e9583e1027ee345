/*
 * Opens the new image through a grid of growing circles, polygons or stars. Prepare makes the mask
 * and sizes the cells, so it has to come before any step. Each DrawStep scales a box inside the
 * first cell, has OutlineShape put one figure around it, and repeats that figure over the grid
 * into the mask. Paint lays the new image over the old through the mask, called directly in a
 * synchronous run and otherwise reached by invalidating the parent.
 */
#include "graphics/fx_shape.h"

#include <algorithm>
#include <cmath>

#include "graphics/draw_context.h"
#include "graphics/drawing_surface.h"
#include "graphics/fx_zoom.h"
#include "graphics/memory_bitmap.h"

namespace orv::fx {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Radii of damaged records can exceed any page: kept to what GDI takes.
int32_t Truncate(double v) {
  // Negated so that NaN is caught here too; converting it or an out-of-range double to an integer
  // is undefined.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

POINT Vertex(int32_t cx, int32_t cy, double radius, double angle) {
  return POINT{ClampToInt32(int64_t(cx) + Truncate(radius * std::cos(angle))),
               ClampToInt32(int64_t(cy) + Truncate(radius * std::sin(angle)))};
}

ORVRect Around(int32_t cx, int32_t cy, int64_t radius) {
  return ORVRect(ClampToInt32(cx - radius), ClampToInt32(cy - radius), ClampToInt32(cx + radius),
                 ClampToInt32(cy + radius));
}
}  // namespace

// Out-of-range counts become 3, not the nearest limit: 51 gives 3. At least three corners also
// keep the cosine that OutlineShape divides by at 0.5 or more.
int32_t ShapeCorners(int32_t corners) { return corners < 3 || corners > 50 ? 3 : corners; }

// The result is at least 1, and Prepare divides by it.
int32_t ShapeGridSide(int32_t side) { return side < 1 || side > 100 ? 1 : side; }

// Fills in the figure that surrounds the box. A circle gets only an extent and no vertices, as it
// is drawn as an ellipse; an unknown kind gets an empty extent and false.
bool OutlineShape(int32_t kind, int32_t spike, int32_t corners, const ORVRect& box, int32_t angle,
                  ShapeOutline& outline) {
  outline.vertices.clear();
  const int64_t width = box.ExactWidth(), height = box.ExactHeight();
  const int32_t cx = ClampToInt32(box.left + width / 2), cy = ClampToInt32(box.top + height / 2);
  const double diagonal = std::sqrt(double(width) * double(width) + double(height) * double(height));
  if (kind == kShapeCircle) {
    outline.extent = Around(cx, cy, Truncate((diagonal + 1) * 0.5));
    return true;
  }
  if (kind != kShapePolygon && kind != kShapeStar) {
    outline.extent = ORVRect();
    return false;
  }
  corners = ShapeCorners(corners);
  const double turn = kPi / corners;
  // With y growing downwards, -90 degrees points the first corner straight up at angle 0. A
  // negative spike turns the figure by half a corner.
  const double first = (double(angle) - 90) * kPi / 180 + (spike < 0 ? turn : 0);
  double largest = 0;
  if (kind == kShapePolygon) {
    // Puts the middle of each side half a diagonal from the centre, so the polygon encloses the
    // box: a 30 by 40 box has a diagonal of 50, and a triangle around it gets a radius of 25 / 0.5
    // = 50.
    largest = (diagonal / 2) / std::cos(turn);
    for (int32_t k = 0; k < corners; ++k) outline.vertices.push_back(Vertex(cx, cy, largest, first + k * 2 * turn));
  } else {
    const double notch = diagonal / 2;
    // Only the size of the spike lengthens the tips: 128 or -128 puts them at 1.5 times the notch
    // radius.
    largest = notch * (1 + std::abs(spike) / 256.0);
    for (int32_t k = 0; k < corners; ++k) {
      outline.vertices.push_back(Vertex(cx, cy, largest, first + k * 2 * turn));
      outline.vertices.push_back(Vertex(cx, cy, notch, first + k * 2 * turn + turn));
    }
  }
  outline.extent = Around(cx, cy, int64_t(Truncate(largest)) + 1);
  return true;
}

}  // namespace orv::fx

// ---- ORVShapeFX --------------------------------------------------------------

ORVShapeFX::ORVShapeFX(const ShapeFXProperties& properties, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target)
    : ORVTimedFX(newImage, oldImage, target),
      shape(properties.shape),
      spike(properties.spike),
      corners(orv::fx::ShapeCorners(properties.corners)),
      columns(orv::fx::ShapeGridSide(properties.columns)),
      rows(orv::fx::ShapeGridSide(properties.rows)),
      rotation(properties.rotation) {
  SetDuration(properties.duration);
  // A star has two vertices for each corner.
  vertices.reserve(size_t(2 * corners));
}

ORVShapeFX::~ORVShapeFX() = default;

void ORVShapeFX::Prepare() {
  const ORVRect r = GetRect();
  // An empty rectangle still gets a bitmap of one pixel.
  mask = std::make_unique<ORVMaskBitmap>(std::max(r.Width(), 1), std::max(r.Height(), 1));
  if (ORVDrawContext* context = mask->GetDrawContext()) {
    context->SetOrigin(r.left, r.top);
    if (reverse) context->MaskRectOpaque(r);
    else context->MaskRectTransparent(r);
  }
  // Makes the first step invalidate the whole rectangle.
  lastDrawn = r;
  cellWidth = std::max(r.Width(), 0) / columns;
  cellHeight = std::max(r.Height(), 0) / rows;
  // Five steps for each pixel of the longer cell side. Cells without size give 0, and DrawStep
  // then does nothing.
  total = ClampToInt32(int64_t(std::max(cellWidth, cellHeight)) * 5);
}

void ORVShapeFX::DrawStep(int32_t step) {
  if (total <= 0) return;
  // A reversed run starts with full-size figures and shrinks them.
  const int64_t a = reverse ? int64_t(total) - step : step;
  const ORVRect r = GetRect();
  const int32_t boxWidth = int32_t(a * cellWidth / total), boxHeight = int32_t(a * cellHeight / total);
  // Centres the box in the first cell: a box of 50 in a cell of 100 starts 25 in.
  const int32_t left = r.left + (cellWidth - boxWidth) / 2, top = r.top + (cellHeight - boxHeight) / 2;
  const ORVRect box(left, top, left + boxWidth, top + boxHeight);
  const int32_t angle = int32_t(a * rotation / total);

  ORVDrawContext* context = mask ? mask->GetDrawContext() : nullptr;
  if (!context) return;
  // The mask is redrawn from empty, since a turned or shrunken figure need not cover the one
  // before it.
  context->MaskRectTransparent(r);
  context->SelectMaskPen(TRUE, 1, PS_SOLID);
  context->SelectMaskBrush(TRUE);

  orv::fx::ShapeOutline outline;
  const bool known = orv::fx::OutlineShape(shape, spike, corners, box, angle, outline);
  // Squares as wide as a cell or wider join into the extent: painted once
  // when every circle is in the mask, the same pixels as square by square,
  // since each circle lies inside its own square.
  const bool joined = outline.extent.ExactWidth() >= cellWidth && outline.extent.ExactHeight() >= cellHeight;
  // Circles with gaps between them are painted one square at a time, which leaves the gaps
  // untouched.
  const bool squareBySquare = synchronous && shape == orv::fx::kShapeCircle && !joined;
  if (known) {
    for (int32_t row = 0; row < rows; ++row) {
      for (int32_t column = 0; column < columns; ++column) {
        const int32_t dx = column * cellWidth, dy = row * cellHeight;
        if (shape == orv::fx::kShapeCircle) {
          const ORVRect square = outline.extent.Offset(dx, dy);
          context->DrawEllipse(square);
          ORVRect inside;
          if (squareBySquare && inside.Intersect(square, r)) Paint(inside, inside);
          continue;
        }
        vertices.clear();
        for (const POINT& p : outline.vertices) vertices.push_back(POINT{p.x + dx, p.y + dy});
        context->DrawPolygon(vertices.data(), int32_t(vertices.size()));
      }
    }
  }
  ORVRect extent = outline.extent;
  // Stretches the first figure's extent to the last column: 3 columns of 50 pixels add 100.
  extent.right = ClampToInt32(int64_t(extent.right) + int64_t(columns - 1) * cellWidth);
  extent.bottom = ClampToInt32(int64_t(extent.bottom) + int64_t(rows - 1) * cellHeight);
  ORVRect clamped;
  if (!known || !clamped.Intersect(extent, r)) clamped = ORVRect();
  if (synchronous && known && !squareBySquare && clamped.right > clamped.left) Paint(clamped, clamped);
  // The previous extent is included so that pixels a shrinking figure gives up are repainted with
  // the old image.
  const ORVRect dirty = orv::fx::UnionOf(clamped, lastDrawn);
  if (!synchronous && newImage) newImage->InvalidateParent(dirty);
  lastDrawn = clamped;
}

void ORVShapeFX::Paint(const ORVRect& source, const ORVRect& targetRect) {
  if (oldImage) oldImage->BlitTo(source, targetRect, nullptr, nullptr, 0);
  if (newImage) newImage->BlitTo(source, targetRect, mask ? mask->GetDrawContext() : nullptr, nullptr, 0);
}
