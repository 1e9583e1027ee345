/*
 * Gives per-pixel code a block of memory to work on, by one of two routes. ScratchImage copies:
 * Prepare builds or reuses a DIB section, CopyFrom fills it and CopyTo writes it back, and both
 * copies do nothing until Prepare has succeeded. DirectImage works in place: Open hands out the
 * DC's own bitmap, and returns false when its depth, colours or row layout do not fit the request.
 */
#include "graphics/scratch_image.h"

#include <algorithm>
#include <cstring>

#include "graphics/dib_rows.h"
#include "graphics/palette.h"
#include "platform/gdi/dib_geometry.h"
#include "platform/gdi/display.h"

namespace orv::graphics {

bool ScratchImage::Prepare(HDC like, int32_t width, int32_t height, int32_t bitCount, HPALETTE palette) {
  // The height is stored negated because the image is top-down: 100 rows give biHeight -100. A
  // kept image still holds the pixels of its last use.
  if (Ready() && header->bmiHeader.biWidth == width && -header->bmiHeader.biHeight == height &&
      header->bmiHeader.biBitCount == bitCount)
    return true;
  Free();
  header = bitCount == 1 ? NewMaskHeader(width, height) : NewDibHeader(width, height, bitCount);
  bitmap = CreateDIBSection(like, header, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
    // The header stays allocated here; the next Prepare or the destructor frees it, and the null
    // bits keep Ready false.
    ReportSystemError(9);
    bits = nullptr;
    return false;
  }
  dc = CreateCompatibleDC(like);
  if (!dc) {
    ReportSystemError(10);
    return false;
  }
  old = SelectObject(dc, bitmap);
  if (palette) SelectPalette(dc, palette, FALSE);
  return true;
}

void ScratchImage::CopyFrom(HDC source, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!Ready()) return;
  if (!BitBlt(dc, 0, 0, width, height, source, x, y, SRCCOPY))
    ReportSystemError(11);
}

void ScratchImage::CopyTo(HDC target, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!Ready()) return;
  if (!BitBlt(target, x, y, width, height, dc, 0, 0, SRCCOPY))
    ReportSystemError(11);
}

void ScratchImage::Free() {
  if (dc) {
    // GDI does not delete a bitmap that is still selected into a DC, so the previous one goes back
    // in first.
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bitmap) DeleteObject(bitmap);
  FreeDibHeader(header);
  bitmap = nullptr;
  dc = nullptr;
  old = nullptr;
  bits = nullptr;
  header = nullptr;
}

DirectImage::~DirectImage() { FreeDibHeader(header); }

bool DirectImage::SameColours(const uint32_t* colours, int32_t count) {
  if (!colours || count != 256) return false;
  if (checked.size() == 256 && std::equal(checked.begin(), checked.end(), colours)) return true;
  ORVPalette* p = AppPalette();
  const RGBQUAD* table = p ? p->GetColourTable() : nullptr;
  if (!table || p->GetCount() != 256) return false;
  // Colours compare as 0x00RRGGBB: red 255, green 128, blue 0 is 0xFF8000.
  for (int32_t i = 0; i < 256; ++i)
    if (colours[i] != (uint32_t(table[i].rgbRed) << 16 | uint32_t(table[i].rgbGreen) << 8 | table[i].rgbBlue))
      return false;
  // A colour twice would be folded onto its first index by a copy.
  std::vector<uint32_t> sorted(colours, colours + 256);
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
  checked.assign(colours, colours + 256);
  return true;
}

bool DirectImage::Open(HDC dc, const RECT& area, int32_t bitCount) {
  // Cleared first, so that a failed Open leaves no pointer into an earlier bitmap.
  bits = nullptr;
  orv::gdi::PixelView view;
  if (!orv::gdi::GetDCPixels(dc, area, &view, &origin) || view.bitsPerPixel != bitCount) return false;
  if (bitCount != 24 && !(bitCount == 8 && SameColours(view.colours, view.colourCount))) return false;
  // A DIB header has no field for the stride, so the rows must have exactly the length that width
  // and depth imply.
  if (std::abs(view.stride) != orv::gdi::DibRowBytes(view.width, bitCount)) return false;
  // A negative stride means bottom-up rows, which a DIB header expresses by a positive height.
  // With 5 rows and a stride of -32, bits ends up 128 bytes below view.bits.
  const int32_t height = view.stride < 0 ? view.height : -view.height;
  if (!header || header->bmiHeader.biWidth != view.width || header->bmiHeader.biHeight != height ||
      header->bmiHeader.biBitCount != bitCount) {
    FreeDibHeader(header);
    header = NewDibHeader(view.width, view.height, bitCount);
    header->bmiHeader.biHeight = height;
  }
  // Bottom-up rows start in memory at the last one.
  bits = view.stride < 0 ? view.bits + int64_t(view.height - 1) * view.stride : view.bits;
  return true;
}

}  // namespace orv::graphics
