/*
 * Turns a BITMAPINFO into a checked Bitmap view, and implements the platform calls that create
 * bitmaps and read or change their colour tables. Both parse functions share one header reader;
 * they differ in whether unusual bit-field masks are refused or handed back. When masks are handed
 * back, the view already describes 32-bit rows, so SetDibSourceBits must run with those same masks
 * before pixels are read. A caller may lower the view's height between the two steps, because the
 * copy covers just that many rows. Colour table entries are held with red in bits 16 to 23, green
 * in 8 to 15 and blue in 0 to 7.
 */
#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/gdi/dib_geometry.h"
#include "platform/gdi/display.h"

namespace orv::gdi {

namespace {

// A mask is one run of set bits (or none).
bool Contiguous(DWORD mask) {
  // Zero has no set bit to end the shift loop below.
  if (mask == 0) return true;
  while (!(mask & 1)) mask >>= 1;
  // Adding one to a solid run carries past it: 0x07E0 shifts down to 0x3F, and 0x3F & 0x40 is 0. A
  // gap leaves a bit: 0x0A00 becomes 5, and 5 & 6 is 4.
  return (mask & (mask + 1)) == 0;
}

// Each failure returns before `out` is touched. A null `anyMasks` means the caller cannot take a
// converted copy, so masks other than the layer's own fail.
bool ParseDibHeader(const BITMAPINFO* info, UINT usage, DeviceContext* dc, Bitmap* out, DibMasks* anyMasks) {
  if (!info) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int width, height, bpp;
  DWORD compression = BI_RGB, clrUsed = 0;
  const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  int entrySize = 4;
  // The size field comes first in both header kinds, so it can be read before the kind is known. A
  // core header has unsigned 16-bit sizes, hence no top-down form, and 3-byte colour entries.
  if (h.biSize == sizeof(BITMAPCOREHEADER)) {
    const BITMAPCOREHEADER& c = *reinterpret_cast<const BITMAPCOREHEADER*>(info);
    width = c.bcWidth;
    height = c.bcHeight;
    bpp = c.bcBitCount;
    entrySize = 3;
  } else if (h.biSize >= sizeof(BITMAPINFOHEADER) && h.biSize <= 124) {
    width = h.biWidth;
    height = h.biHeight;
    bpp = h.biBitCount;
    compression = h.biCompression;
    clrUsed = h.biClrUsed;
  } else {
    return false;
  }
  size_t imageBytes = 0;
  // INT32_MIN has no positive counterpart, so std::abs below could not represent the height.
  if (width <= 0 || height == INT32_MIN || !DibImageBytes(width, height, bpp, &imageBytes)) return false;
  if (compression == BI_BITFIELDS) {
    // Masks follow a 40-byte header, or are part of a longer one.
    if (bpp != 16 && bpp != 32) return false;
    // Three masks end at byte 52, so a header of 41 to 51 bytes would hold them just in part.
    if (h.biSize != 40 && h.biSize < 52) return false;
    DWORD masks[3];
    std::memcpy(masks, reinterpret_cast<const uint8_t*>(info) + 40, sizeof masks);
    bool own = bpp == 16 ? (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)
                         : (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
    if (!own) {
      // Other masks are drawn from an 8-8-8 copy of the pixels.
      if (!anyMasks || !Contiguous(masks[0]) || !Contiguous(masks[1]) || !Contiguous(masks[2])) return false;
      anyMasks->bpp = bpp;
      std::memcpy(anyMasks->masks, masks, sizeof masks);
    }
    if (h.biSize == 40) table += 12;
  } else if (compression != BI_RGB) {
    return false;
  }
  out->width = width;
  out->height = std::abs(height);
  out->bpp = bpp;
  out->bottomUp = height > 0;
  out->stride = int(DibRowBytes(width, bpp));
  out->colours.clear();
  if (bpp <= 8) {
    int count = (clrUsed == 0 || clrUsed > (1u << bpp)) ? 1 << bpp : int(clrUsed);
    // The table has an entry for each possible pixel value, even if fewer are supplied: 8 bits
    // with biClrUsed 16 reads 16 entries and leaves 240 black.
    out->colours.resize(size_t(1) << bpp, 0);
    for (int i = 0; i < count; ++i) {
      if (usage == DIB_PAL_COLORS) {
        // Here the table holds 16-bit palette indices instead of colours; an index past the
        // palette's end gives black.
        WORD index = reinterpret_cast<const WORD*>(table)[i];
        Palette* p = dc ? SelectedPalette(*dc) : nullptr;
        if (!p) p = DefaultPalette();
        out->colours[size_t(i)] = index < p->rgb.size() ? p->rgb[index] : 0;
      } else {
        const uint8_t* e = table + size_t(i) * entrySize;
        out->colours[size_t(i)] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
      }
    }
  }
  // The header is rebuilt in the 40-byte form whatever kind came in. Its height keeps the sign,
  // while `out->height` is positive.
  out->header = BITMAPINFOHEADER{};
  out->header.biSize = sizeof(BITMAPINFOHEADER);
  out->header.biWidth = width;
  out->header.biHeight = height;
  out->header.biPlanes = 1;
  out->header.biBitCount = WORD(bpp);
  out->header.biCompression = compression;
  out->header.biSizeImage = DWORD(out->stride) * DWORD(out->height);
  out->header.biClrUsed = bpp <= 8 ? DWORD(out->colours.size()) : 0;
  // This comes last because the fields above describe the stored depth. A 16-bit picture 3 pixels
  // wide is stored in 8-byte rows, but its view steps 12 bytes a row.
  if (anyMasks && anyMasks->bpp) {
    // The view reads the 8-8-8 copy SetDibSourceBits makes.
    out->bpp = 32;
    out->stride = int(DibRowBytes(width, 32));
    out->header.biBitCount = 32;
    out->header.biCompression = BI_RGB;
    out->header.biSizeImage = DWORD(out->stride) * DWORD(out->height);
  }
  return true;
}

// One channel of a masked pixel scaled to 8 bits.
uint8_t Channel(uint32_t value, DWORD mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  // `most` is the largest value the channel can hold, and `v` the pixel's value moved down to bit
  // 0.
  uint32_t most = mask >> shift, v = (value & mask) >> shift;
  int bits = 0;
  while ((most >> bits) & 1) ++bits;
  // Wide channels keep their top 8 bits: 1023 in 10 bits gives 255.
  if (bits >= 8) return uint8_t(v >> (bits - 8));
  // Half the divisor is added to round to nearest: 16 in 5 bits gives (4080 + 15) / 31 = 132, and
  // 31 gives 255.
  return uint8_t((v * 255 + most / 2) / most);
}

}  // namespace

bool ParseDib(const BITMAPINFO* info, UINT usage, DeviceContext* dc, Bitmap* out) {
  return ParseDibHeader(info, usage, dc, out, nullptr);
}

// The masks are cleared first because the header reader takes a nonzero depth in them as a request
// for a 32-bit view; a value left from an earlier parse would misdescribe a plain picture.
bool ParseDibSource(const BITMAPINFO* info, UINT usage, DeviceContext* dc, Bitmap* out, DibMasks* masks) {
  *masks = DibMasks{};
  return ParseDibHeader(info, usage, dc, out, masks);
}

// After a conversion the view points into `copy`, which must outlive it and not be resized
// meanwhile.
void SetDibSourceBits(Bitmap* view, const void* bits, const DibMasks& masks, std::vector<uint8_t>* copy) {
  if (!masks.bpp) {
    view->base = static_cast<uint8_t*>(const_cast<void*>(bits));
    return;
  }
  // The source steps by its stored depth, since the view's stride already belongs to the 32-bit
  // copy.
  size_t sourceStride = size_t(DibRowBytes(view->width, masks.bpp));
  copy->assign(size_t(view->stride) * size_t(view->height), 0);
  const uint8_t* from = static_cast<const uint8_t*>(bits);
  // Rows stay in the order they are stored in.
  for (int row = 0; row < view->height; ++row) {
    const uint8_t* s = from + size_t(row) * sourceStride;
    uint8_t* d = copy->data() + size_t(row) * size_t(view->stride);
    for (int x = 0; x < view->width; ++x) {
      // Pixels are put together from single bytes, low byte first, so the caller's bits need no
      // alignment.
      uint32_t v = masks.bpp == 16 ? uint32_t(s[2 * x] | s[2 * x + 1] << 8)
                                   : uint32_t(s[4 * x]) | uint32_t(s[4 * x + 1]) << 8 |
                                         uint32_t(s[4 * x + 2]) << 16 | uint32_t(s[4 * x + 3]) << 24;
      // Masks are listed red first, but pixels are stored blue first, so the indices run
      // backwards. The fourth byte stays zero from the assign.
      d[4 * x] = Channel(v, masks.masks[2]);
      d[4 * x + 1] = Channel(v, masks.masks[1]);
      d[4 * x + 2] = Channel(v, masks.masks[0]);
    }
  }
  view->base = copy->data();
}

}  // namespace orv::gdi

using namespace orv::gdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1) return nullptr;
  if (width == 0 || height == 0) return NewBitmap(1, 1, 1, false, false, nullptr, 0);
  HBITMAP h = NewBitmap(width, height, int(bitsPerPixel), false, false, nullptr, 0);
  Bitmap* bm = GetBitmap(h);
  if (bm && bits) {
    // Rows of device bitmaps given by callers are 2-byte aligned.
    size_t src = ((size_t(width) * bitsPerPixel + 15) / 16) * 2;
    // The two row layouts can differ in padding, so the shorter length bounds the copy. A 24-bit
    // row 3 pixels wide has (72 + 15) / 16 * 2 = 10 source bytes.
    size_t n = std::min<size_t>(src, size_t(bm->stride));
    for (int y = 0; y < height; ++y) std::memcpy(bm->Row(y), static_cast<const uint8_t*>(bits) + src * y, n);
  }
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) return NewBitmap(1, 1, 1, false, false, nullptr, 0);
  DeviceContext* d = FindDC(dc);
  // A null handle is accepted and gets the display's depth; an unknown one fails.
  if (dc && !d) return nullptr;
  if (d && d->type != DeviceContext::Type::Window) {
    // Compatible with the bitmap the memory DC holds: a fresh memory DC
    // holds a monochrome one, as on the platform.
    if (Bitmap* bm = TargetBitmap(*d))
      return NewBitmap(width, height, bm->bpp, false, false, bm->colours.empty() ? nullptr : bm->colours.data(),
                       int(bm->colours.size()));
  }
  return NewBitmap(width, height, GetDisplayBits(), false, false, nullptr, 0);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared before the checks, so a failed call leaves no stale pointer with the caller.
  if (bits) *bits = nullptr;
  if (section) return nullptr;
  Bitmap view;
  // The strict parse is needed here: the caller gets the pixel memory itself, so there is no step
  // at which other masks could be converted.
  if (!ParseDib(info, usage, FindDC(dc), &view)) return nullptr;
  HBITMAP h = NewBitmap(view.width, view.height, view.bpp, true, view.bottomUp,
                        view.colours.empty() ? nullptr : view.colours.data(), int(view.colours.size()));
  Bitmap* bm = GetBitmap(h);
  if (!bm) return nullptr;
  bm->header = view.header;
  if (bits) *bits = bm->base;
  return h;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
  int height = std::abs(header->biHeight);
  // The header's depth just decides between monochrome and compatible; SetDIBits converts the
  // pixels to whichever was made.
  HBITMAP h = header->biBitCount == 1 ? NewBitmap(header->biWidth, height, 1, false, false, nullptr, 0)
                                      : CreateCompatibleBitmap(dc ? dc : nullptr, header->biWidth, height);
  if (!h) return nullptr;
  // Zero rows set counts as failure, and the new bitmap is deleted so it does not leak. Without
  // bits or info the fill is skipped and the bitmap is still returned.
  if ((init & CBM_INIT) && bits && info && !SetDIBits(dc, h, 0, UINT(height), bits, info, usage)) {
    DeleteObject(h);
    return nullptr;
  }
  return h;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours) {
  DeviceContext* d = FindDC(dc);
  Bitmap* bm = d ? TargetBitmap(*d) : nullptr;
  if (!bm || !colours || bm->colours.empty() || start >= bm->colours.size()) return 0;
  // The check on `start` above keeps this subtraction from wrapping. With 256 entries, start 250
  // and count 20, 6 are returned.
  UINT n = std::min<UINT>(count, UINT(bm->colours.size()) - start);
  for (UINT i = 0; i < n; ++i) {
    uint32_t c = bm->colours[start + i];
    colours[i] = RGBQUAD{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
  }
  return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
  DeviceContext* d = FindDC(dc);
  Bitmap* bm = d ? TargetBitmap(*d) : nullptr;
  // Device bitmaps are refused even when they have a colour table; reading one through
  // GetDIBColorTable is allowed.
  if (!bm || !colours || !bm->dibSection || bm->colours.empty() || start >= bm->colours.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(bm->colours.size()) - start);
  for (UINT i = 0; i < n; ++i)
    bm->colours[start + i] = uint32_t(colours[i].rgbRed) << 16 | uint32_t(colours[i].rgbGreen) << 8 | colours[i].rgbBlue;
  return n;
}
