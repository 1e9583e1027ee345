// Small helpers shared by the drawing context and the surfaces: DIB headers
// for scratch images and surfaces, row addressing, and the application's
// palette and error hook (both absent outside a show).
#pragma once

#include <cstdint>

#include "library/rect.h"
#include "platform/gdi/dib_geometry.h"
#include "platform/gdi/gdi.h"

class ORVPalette;

namespace orv::graphics {

// Row y counted from the top, for either orientation; null outside.
inline uint8_t* DibRow(const BITMAPINFO* header, void* bits, int32_t y) {
  if (!header || !bits) return nullptr;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (y < 0 || y >= height) return nullptr;
  int32_t row = h.biHeight < 0 ? y : height - 1 - y;
  return static_cast<uint8_t*>(bits) + size_t(row) * size_t(orv::gdi::DibRowBytes(h.biWidth, h.biBitCount));
}

inline int32_t DibWidth(const BITMAPINFO* header) { return header ? header->bmiHeader.biWidth : 0; }
inline int32_t DibHeight(const BITMAPINFO* header) {
  return header ? (header->bmiHeader.biHeight < 0 ? -header->bmiHeader.biHeight : header->bmiHeader.biHeight) : 0;
}

// A top-down header of the given depth; at 8 bits followed by 256 colours,
// the application palette's where there is one. Freed with FreeDibHeader.
BITMAPINFO* NewDibHeader(int32_t width, int32_t height, int32_t bitCount);
// A top-down 1-bit header with the colours black, white.
BITMAPINFO* NewMaskHeader(int32_t width, int32_t height);
void FreeDibHeader(BITMAPINFO* header);

// The application palette when it has colours to look up; else null.
ORVPalette* AppPalette();
void ReportSystemError(int32_t code);
bool HasMmx();

}  // namespace orv::graphics
