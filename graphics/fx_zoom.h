// Geometry of the zoom effect: the rectangle the new image grows into from
// its anchor, and how a painted part maps between it and the full image.
#pragma once

#include <cstdint>

#include "library/rect.h"

namespace orv::fx {

// Anchor flags: bits 0-1 vertical (0 top, 1 centre, 2 bottom, 3 top), bits
// 2-3 horizontal (0 left, 4 centre, 8 right, 12 left), 0x10 magnify.
constexpr int32_t kZoomMagnify = 0x10;

// The union of the two, where an empty rectangle adds nothing: a clamped-away
// extent would otherwise stretch a dirty rectangle to the origin.
ORVRect UnionIgnoringEmpty(const ORVRect& a, const ORVRect& b);

// The rectangle of step out of total inside full, sized step/total of it.
ORVRect ZoomRect(int32_t flags, const ORVRect& full, int64_t step, int64_t total);

// Magnify mode: the part of the image shown at src when the zoom rectangle
// is blown up to full (each coordinate x -> zoom.left + (x - full.left) * w / W,
// with the zoom at least one pixel each way).
ORVRect MagnifiedSource(const ORVRect& src, const ORVRect& full, const ORVRect& zoom);

// Growing mode: the part of the full image that lands on part, a piece of the
// zoom rectangle (x -> full.left + (x - zoom.left) * W / w). Empty zooms map to
// an empty rectangle.
ORVRect UnzoomedSource(const ORVRect& part, const ORVRect& full, const ORVRect& zoom);

}  // namespace orv::fx
