/*
 * Builds standalone bitmap headers, with a colour table but no pixels, and gives null-tolerant
 * access to the application's palette, error report and MMX flag. Both header makers go through
 * NewHeader, and the caller releases the result with FreeDibHeader.
 */
#include "graphics/dib_rows.h"

#include <algorithm>
#include <cstring>

#include "graphics/palette.h"
#include "runtime/app.h"

namespace orv::graphics {

namespace {

BITMAPINFO* NewHeader(int32_t width, int32_t height, int32_t bitCount, int32_t colours) {
  // Room for at least one colour, since BITMAPINFO itself declares one.
  size_t size = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * size_t(std::max(colours, 1));
  auto* block = new uint8_t[size]();
  auto* info = reinterpret_cast<BITMAPINFO*>(block);
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  // Negative height means top-down rows, so callers pass a positive one.
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitCount);
  h.biCompression = BI_RGB;
  return info;
}

}  // namespace

BITMAPINFO* NewDibHeader(int32_t width, int32_t height, int32_t bitCount) {
  BITMAPINFO* info = NewHeader(width, height, bitCount, bitCount == 8 ? 256 : 0);
  if (bitCount == 8) {
    if (ORVPalette* p = gORVApp ? gORVApp->GetPalette() : nullptr) {
      // Clamped to the 256 entries allocated; those the palette does not fill stay black.
      if (RGBQUAD* table = p->GetColourTable())
        std::memcpy(info->bmiColors, table, sizeof(RGBQUAD) * size_t(std::clamp(p->GetCount(), 0, 256)));
    }
  }
  return info;
}

BITMAPINFO* NewMaskHeader(int32_t width, int32_t height) {
  BITMAPINFO* info = NewHeader(width, height, 1, 2);
  info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
  info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  return info;
}

// Matches the new uint8_t[] in NewHeader; null is harmless. A block from ORVDib comes from calloc
// and must not end here.
void FreeDibHeader(BITMAPINFO* header) { delete[] reinterpret_cast<uint8_t*>(header); }

ORVPalette* AppPalette() {
  ORVPalette* p = gORVApp ? gORVApp->GetPalette() : nullptr;
  return p && p->HasColours() ? p : nullptr;
}

void ReportSystemError(int32_t code) {
  if (gORVApp) gORVApp->ReportSystemError(code);
}

bool HasMmx() { return gORVApp && gORVApp->hasMmx; }

}  // namespace orv::graphics
