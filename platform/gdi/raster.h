// The rasteriser under every drawing call: a DC opened for one call, and
// horizontal spans painted with a pen's or brush's colour through the
// DC's binary raster operation, clipped to what the DC may touch.
#pragma once

#include <vector>

#include "platform/gdi/device_context.h"

namespace orv::gdi {

// One call's view of a DC: its bitmap and clip rectangles (device units).
struct Canvas {
  DeviceContext* dc = nullptr;
  Bitmap* bm = nullptr;
  std::vector<RECT> clip;
  RECT bounds{0, 0, 0, 0};  // box of `clip`

  // False for a null or stale DC; an open canvas may still clip everything.
  bool Open(HDC hdc);
  // The clip rectangles [*first, *last) that may cover row y (the list is
  // banded: sorted by top, bands never overlap).
  void RowClips(int y, size_t* first, size_t* last) const;
};

// How a span's pixels get their values.
struct Paint {
  enum class Kind { None, Solid, Hatch, Pattern };
  Kind kind = Kind::None;
  uint32_t value = 0;       // solid colour or hatch lines
  uint32_t background = 0;  // hatch gaps, mono pattern 1 bits
  uint32_t foreground = 0;  // mono pattern 0 bits
  bool opaqueGaps = false;  // hatch gaps drawn (OPAQUE background mode)
  int hatch = 0;
  const Brush* brush = nullptr;
  POINT origin{0, 0};
  int rop2 = R2_COPYPEN;

  uint32_t At(const Canvas& c, int x, int y, bool* visible) const;
};

Paint BrushPaint(Canvas& c, const Brush& brush, bool useRop2);
Paint PenPaint(Canvas& c, const Pen& pen);
Paint SolidPaint(uint32_t value);

// [x0, x1) of device row y, clipped.
void FillSpan(Canvas& c, int y, int x0, int x1, const Paint& paint);
void FillRectDevice(Canvas& c, RECT r, const Paint& paint);

uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dest);

// The [x0, x1) span of row y of the rounded box l,t,r,b whose corners are
// ellipses ew x eh (ew = r - l, eh = b - t gives an ellipse); false when the
// row has no pixel.
bool RoundedSpan(int l, int t, int r, int b, int ew, int eh, int y, int* x0, int* x1);

// Rows of a polygon fill (device points), limited to rows [yMin, yMax).
void PolygonSpansD(const std::vector<PointD>& points, const std::vector<int>& counts, int fillMode, int yMin,
                   int yMax, std::vector<std::pair<int, std::pair<int, int>>>* spans);
void PolygonSpans(const std::vector<POINT>& points, const std::vector<int>& counts, int fillMode,
                  int yMin, int yMax, std::vector<std::pair<int, std::pair<int, int>>>* spans);

// A line with the DC's pen, end point excluded; `phase` carries the dash
// position along a polyline.
void DrawLine(Canvas& c, const Pen& pen, const Paint& paint, int x0, int y0, int x1, int y1, int* phase);

}  // namespace orv::gdi
