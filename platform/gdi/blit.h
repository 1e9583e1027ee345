// Block transfers: any ternary raster operation from its truth table,
// with one nearest-neighbour stretch rule and the colour conversions
// between formats (monochrome through the destination's text and
// background colours).
#pragma once

#include "platform/gdi/raster.h"

namespace orv::gdi {

struct BlitSource {
  const Bitmap* bm = nullptr;
  DeviceContext* dc = nullptr;  // the source DC; null for a DIB
  bool dib = false;             // colours through the DIB's own table
};

// The result bit of a ternary raster operation for pattern, source and
// destination bits: bit (P<<2 | S<<1 | D) of the operation's index byte.
uint32_t ApplyRop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d);
bool RopUsesSource(uint8_t rop);
bool RopUsesPattern(uint8_t rop);
bool RopUsesDest(uint8_t rop);

// Destination in device coordinates. Extents may be negative: a sign that
// differs between source and destination mirrors. Destination pixels whose
// source falls outside the source bitmap are left as they are.
// Destination pixel i of n takes source pixel i * sourceExtent / n.
bool Blit(Canvas& dest, int x, int y, int width, int height, const BlitSource* source, int sx, int sy,
          int sourceWidth, int sourceHeight, DWORD rop);

}  // namespace orv::gdi
