// The shape effect: circles, polygons or stars growing in a grid of cells
// until the new image shows whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/fx_block.h"
#include "graphics/timed_fx.h"
#include "library/rect.h"
#include "platform/types.h"
#include "runtime/effect_records.h"

class ORVMaskBitmap;

namespace orv::fx {

enum ShapeKind : int32_t { kShapeCircle = 0, kShapePolygon = 1, kShapeStar = 2 };

// Fewer than three corners make no polygon (and divide by zero or by a
// cosine of 0 in the radius); records outside 3..50 draw triangles.
int32_t ShapeCorners(int32_t corners);
// Grids outside 1..100 cells a side become one cell.
int32_t ShapeGridSide(int32_t side);

// One shape around box, turned by angle degrees: the polygon's vertices
// (none for a circle, whose square is the extent) and the box that holds it.
struct ShapeOutline {
  std::vector<POINT> vertices;
  ORVRect extent;
};
bool OutlineShape(int32_t kind, int32_t spike, int32_t corners, const ORVRect& box, int32_t angle,
                  ShapeOutline& outline);

}  // namespace orv::fx

class ORVShapeFX : public ORVTimedFX {
 public:
  using ShapeFXProperties = ORVShapeFXRecords::ShapeFXProperties;

  // The params' shape record, or the default record when they hold another kind.
  ORVShapeFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
             ORVDrawingSurface* target)
      : ORVShapeFX(orv::fx::RecordOf<ShapeFXProperties>(params), newImage, oldImage, target) {}
  ORVShapeFX(const ShapeFXProperties& properties, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
             ORVDrawingSurface* target);
  ~ORVShapeFX() override;

  void Paint(const ORVRect& source, const ORVRect& target) override;

 protected:
  void Prepare() override;
  int32_t GetTotalSteps() override { return total; }
  int32_t ComputeStepsPerUpdate() override { return 5; }
  void DrawStep(int32_t step) override;
  void Cleanup() override {}

  int32_t shape = orv::fx::kShapeCircle;
  int32_t spike = 256;
  int32_t corners = 5;
  int32_t columns = 1;
  int32_t rows = 1;
  int32_t rotation = 0;
  std::unique_ptr<ORVMaskBitmap> mask;
  int32_t total = 0;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  ORVRect lastDrawn;
  std::vector<POINT> vertices;  // one cell's shape, moved cell by cell
};

inline ORVFX* CreateShapeFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                          ORVDrawingSurface* oldImage, ORVDrawingSurface* target) {
  return new ORVShapeFX(params, newImage, oldImage, target);
}
