// Small helpers for the drawing tests: a memory DC over a bitmap of a
// chosen format, and pixel reads in 0x00RRGGBB.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"

namespace orv::gdi::test {

// A memory DC with a DIB section selected (bits top-down) of bpp bits;
// at 8 bits and below the table is `colours` (or black/white for 1 bit).
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  int width = 0, height = 0, bpp = 0, stride = 0;

  Surface(int w, int h, int bits_, const uint32_t* colours = nullptr, int count = 0, bool bottomUp = false) {
    width = w;
    height = h;
    bpp = bits_;
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = w;
    info.h.biHeight = bottomUp ? h : -h;
    info.h.biPlanes = 1;
    info.h.biBitCount = WORD(bits_);
    if (bits_ == 1 && !colours) {
      info.c[1] = RGBQUAD{255, 255, 255, 0};
      info.h.biClrUsed = 2;
    }
    for (int i = 0; i < count; ++i)
      info.c[i] = RGBQUAD{BYTE(colours[i]), BYTE(colours[i] >> 8), BYTE(colours[i] >> 16), 0};
    if (count) info.h.biClrUsed = DWORD(count);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
    stride = ((w * bits_ + 31) / 32) * 4;
  }
  Surface(const Surface&) = delete;
  ~Surface() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The raw pixel value at (x, y), rows counted from the top.
  uint32_t Value(int x, int y) const {
    const uint8_t* row = static_cast<const uint8_t*>(bits) + size_t(y) * stride;
    switch (bpp) {
      case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
      case 8: return row[x];
      case 24: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
      case 32: return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16;
    }
    return 0;
  }
  void SetValue(int x, int y, uint32_t v) {
    uint8_t* row = static_cast<uint8_t*>(bits) + size_t(y) * stride;
    switch (bpp) {
      case 1: row[x / 8] = (v & 1) ? (row[x / 8] | (0x80 >> (x % 8))) : (row[x / 8] & ~(0x80 >> (x % 8))); break;
      case 8: row[x] = uint8_t(v); break;
      case 24: row[3 * x] = uint8_t(v); row[3 * x + 1] = uint8_t(v >> 8); row[3 * x + 2] = uint8_t(v >> 16); break;
    }
  }
  void Fill(uint32_t v) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) SetValue(x, y, v);
  }
  int Count(uint32_t v, RECT r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Value(x, y) == v;
    return n;
  }
};

inline RECT R(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// A TrueType-only font of a face at a LOGFONT height.
inline LOGFONT FontOf(const char* face, int height, int weight = FW_NORMAL) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// A font selected into a DC for a scope; the stock font goes back before
// it is deleted, so the DC never holds a deleted font.
class SelectedFont {
 public:
  SelectedFont(HDC dc, const LOGFONT& lf) : dc_(dc), font_(CreateFontIndirect(&lf)) { SelectObject(dc_, font_); }
  SelectedFont(HDC dc, const char* face, int height) : SelectedFont(dc, FontOf(face, height)) {}
  ~SelectedFont() {
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HFONT font_;
};

}  // namespace orv::gdi::test
