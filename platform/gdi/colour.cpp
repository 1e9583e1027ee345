/*
 * Converts stored pixel values to 0xRRGGBB colours and finds the table entry closest to a given
 * colour. One shared table of 256 system colours is built on first use from twenty static entries
 * and can be changed or reset afterwards. Bitmaps of 4 or 8 bits without their own table are read
 * through it, so a change to it changes their colours as well.
 */
#include "platform/gdi/colour.h"

#include <array>

#include "platform/gdi/gdi_object.h"

namespace orv::gdi {

// Compares squared distances over the three channels, ignoring the top byte. On a tie the lowest
// index wins, and an empty table gives -1.
int NearestIndex(const uint32_t* table, int count, uint32_t rgb) {
  int best = -1;
  long bestDistance = 0;
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  for (int i = 0; i < count; ++i) {
    int dr = int((table[i] >> 16) & 0xFF) - r, dg = int((table[i] >> 8) & 0xFF) - g,
        db = int(table[i] & 0xFF) - b;
    long d = long(dr) * dr + long(dg) * dg + long(db) * db;
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
      if (d == 0) break;
    }
  }
  return best;
}

std::vector<PALETTEENTRY> StaticColourEntries() {
  static const BYTE c[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {164, 200, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  std::vector<PALETTEENTRY> e(20);
  for (int i = 0; i < 20; ++i) e[i] = PALETTEENTRY{c[i][0], c[i][1], c[i][2], 0};
  return e;
}

namespace {
std::array<uint32_t, 256>& System() {
  static std::array<uint32_t, 256> colours = [] {
    std::array<uint32_t, 256> a{};
    auto e = StaticColourEntries();
    for (int i = 0; i < 20; ++i) {
      uint32_t rgb = uint32_t(e[i].peRed) << 16 | uint32_t(e[i].peGreen) << 8 | e[i].peBlue;
      // The first ten colours take indices 0 to 9 and the rest 246 to 255 (236 + 10 to 236 + 19);
      // those between stay black.
      a[i < 10 ? i : 236 + i] = rgb;
    }
    return a;
  }();
  return colours;
}
}  // namespace

const uint32_t* SystemPalette() { return System().data(); }

void SetSystemPaletteColour(int index, uint32_t rgb) {
  if (index >= 0 && index < 256) System()[index] = rgb & 0xFFFFFF;
}

void ResetSystemPalette() {
  auto e = StaticColourEntries();
  System().fill(0);
  for (int i = 0; i < 20; ++i)
    System()[i < 10 ? i : 236 + i] = uint32_t(e[i].peRed) << 16 | uint32_t(e[i].peGreen) << 8 | e[i].peBlue;
}

uint32_t BitmapValueToRgb(const Bitmap& bm, uint32_t v) {
  switch (bm.bpp) {
    case 1:
      if (bm.colours.size() >= 2) return bm.colours[v & 1];
      return (v & 1) ? 0xFFFFFF : 0;
    case 4:
    case 8:
      // An index past the end of a short table reads as black.
      if (!bm.colours.empty()) return v < bm.colours.size() ? bm.colours[v] : 0;
      return SystemPalette()[v & 0xFF];
    case 16: {
      uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      // Repeating the top bits in the low ones stretches five bits over the full range: 31 becomes
      // 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
      return (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
    }
    default: return v & 0xFFFFFF;
  }
}

}  // namespace orv::gdi
