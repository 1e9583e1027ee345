// Device-independent bitmap descriptions: a BITMAPINFO checked and turned
// into a bitmap view over the caller's bits.
#pragma once

#include "platform/gdi/device_context.h"

namespace orv::gdi {

// Reads the header and colour table of `info` (info or core header).
// Fails on sizes, bit counts or compressions the layer does not draw.
// The result has no pixels of its own: set `base` to draw from caller bits.
bool ParseDib(const BITMAPINFO* info, UINT usage, DeviceContext* dc, Bitmap* out);

}  // namespace orv::gdi
