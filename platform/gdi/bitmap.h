// Device-independent bitmap descriptions: a BITMAPINFO checked and turned
// into a bitmap view over the caller's bits.
#pragma once

#include <vector>

#include "platform/gdi/device_context.h"

namespace orv::gdi {

// Reads the header and colour table of `info` (info or core header).
// Fails on sizes, bit counts or compressions the layer does not draw.
// The result has no pixels of its own: set `base` to draw from caller bits.
bool ParseDib(const BITMAPINFO* info, UINT usage, DeviceContext* dc, Bitmap* out);

// Bit fields other than 5-5-5 and 8-8-8: the depth stored (0 when the
// layer reads the pixels as they are) and the red, green and blue masks.
struct DibMasks {
  int bpp = 0;
  DWORD masks[3] = {0, 0, 0};
};
// As ParseDib, for pictures only drawn from: any contiguous masks at 16
// and 32 bits are taken, and the view then reads 32-bit pixels.
bool ParseDibSource(const BITMAPINFO* info, UINT usage, DeviceContext* dc, Bitmap* out, DibMasks* masks);
// Points the view at the caller's bits, or at an 8-8-8 copy of its
// `height` rows made in `copy` when the masks need one.
void SetDibSourceBits(Bitmap* view, const void* bits, const DibMasks& masks, std::vector<uint8_t>* copy);

}  // namespace orv::gdi
