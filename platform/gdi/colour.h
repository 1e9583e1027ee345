// Colour values: COLORREF (0x00BBGGRR) against the layer's pixel colours
// (0x00RRGGBB, the byte order of 24-bit B,G,R pixels), nearest-colour
// search and the system palette of an 8-bit display.
#pragma once

#include <vector>

#include "platform/gdi/gdi.h"

namespace orv::gdi {

struct Bitmap;

inline uint32_t RgbOf(COLORREF c) {
  return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF RefOf(uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Smallest squared RGB distance; ties go to the lowest index; -1 when empty.
int NearestIndex(const uint32_t* table, int count, uint32_t rgb);

// The platform's twenty static colours (black ... white).
std::vector<PALETTEENTRY> StaticColourEntries();

// The 256 colours of the system palette: statics at 0-9 and 246-255.
const uint32_t* SystemPalette();
void SetSystemPaletteColour(int index, uint32_t rgb);
void ResetSystemPalette();

// A pixel value of `bm` as a colour, through its own table or, for a
// device bitmap, the system palette.
uint32_t BitmapValueToRgb(const Bitmap& bm, uint32_t value);

}  // namespace orv::gdi
