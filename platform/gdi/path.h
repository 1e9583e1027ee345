// The DC's path as the drawing calls build it, and the ellipse geometry
// that arcs, ellipses and rounded corners share.
#pragma once

#include <vector>

#include "platform/gdi/device_context.h"

namespace orv::gdi {

// True between BeginPath and EndPath: drawing calls add figures instead.
inline bool Recording(const DeviceContext& dc) { return dc.state.path.open; }

// Starts a new figure at the next point (MoveToEx in a path).
void PathMove(DeviceContext& dc);
// Continues the open figure (from the current position when none is
// open) with device points.
void PathLineTo(DeviceContext& dc, const std::vector<PointD>& points);
// Adds a whole figure; the next point starts another.
void PathAddFigure(DeviceContext& dc, Figure figure);

// Points along an ellipse: its logical box, from angle `start` through
// `sweep` radians (positive turns counterclockwise as seen on the device),
// in device units; the first point included.
void EllipsePoints(const DeviceContext& dc, int l, int t, int r, int b, double start, double sweep,
                   std::vector<PointD>* out);
// The angle of the point on that ellipse where the ray from its centre
// towards logical (x, y) meets it.
double EllipseAngle(const DeviceContext& dc, int l, int t, int r, int b, int x, int y);

// Shapes as figures: added to the path while one is recorded, else filled
// with the brush (when `fill`) and outlined with the pen.
BOOL DrawShape(HDC hdc, std::vector<Figure> figures, bool fill);

// A rectangle, rounded rectangle or ellipse as one closed device figure.
Figure BoxFigure(const DeviceContext& dc, int l, int t, int r, int b, int ew, int eh, bool ellipse);

}  // namespace orv::gdi
