#include "graphics/scratch_image.h"

#include "graphics/dib_rows.h"

namespace orv::graphics {

bool ScratchImage::Prepare(HDC like, int32_t width, int32_t height, int32_t bitCount, HPALETTE palette) {
  if (Ready() && header->bmiHeader.biWidth == width && -header->bmiHeader.biHeight == height &&
      header->bmiHeader.biBitCount == bitCount)
    return true;
  Free();
  header = bitCount == 1 ? NewMaskHeader(width, height) : NewDibHeader(width, height, bitCount);
  bitmap = CreateDIBSection(like, header, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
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

}  // namespace orv::graphics
