// Figures in device units filled by a fill mode or stroked with a pen:
// thin pens pixel by pixel, wide pens as the outline they cover, centred
// on the line, with their end caps and joins.
#pragma once

#include <vector>

#include "platform/gdi/raster.h"

namespace orv::gdi {

// Widest line drawn, in pixels: wider pens from records are cut down.
constexpr int kMaxPenWidth = 1 << 14;

// The device width of the pen's lines under the DC's map: 0 for a null
// pen, 1 for a cosmetic pen, else the logical width scaled (at least 1).
int PenWidth(const DeviceContext& dc, const Pen& pen);

// The polygons a pen `width` pixels wide covers along the figures (their
// points at pixel centres), all wound the same way, so that a WINDING fill
// paints their union. Pieces that cannot reach `within` (when given) are
// left out.
void WidenFigures(const std::vector<Figure>& figures, double width, int endCap, int join, double miterLimit,
                  std::vector<Figure>* out, const RECT* within = nullptr);

// The outline a wide pen covers along the figures as the DC strokes them:
// the line through the centres of the pixels its points fall in.
void PenOutline(const DeviceContext& dc, const Pen& pen, const std::vector<Figure>& figures, int width,
                std::vector<Figure>* out, const RECT* within = nullptr);

// Fills the figures, each taken as closed.
void FillFigures(Canvas& c, const std::vector<Figure>& figures, int fillMode, const Paint& paint);

// Strokes the figures with the pen, `width` as PenWidth answers.
void StrokeFigures(Canvas& c, const std::vector<Figure>& figures, const Pen& pen, int width);

// Cubic Bezier segments from p[0] through p[3] as points (p[0] excluded).
void FlattenBezier(const PointD* p, std::vector<PointD>* out);

}  // namespace orv::gdi
