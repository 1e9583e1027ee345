// Pictures inside metafile records: checked against the record, then
// copied into aligned memory in the plain 40-byte form the blits read.
#include <algorithm>
#include <cmath>

#include "platform/gdi/dib_geometry.h"
#include "platform/gdi/metafile_player.h"

namespace orv::gdi {

namespace {

struct DibLayout {
  bool core = false;
  uint32_t headerSize = 0;
  int32_t width = 0, height = 0;
  int bpp = 0;
  uint32_t compression = BI_RGB;
  uint32_t colours = 0;     // entries in the table
  uint32_t entrySize = 4;   // bytes of one entry as stored
  uint32_t maskBytes = 0;   // bitfield masks after a 40-byte header
  uint64_t TableEnd() const { return uint64_t(headerSize) + maskBytes + uint64_t(colours) * entrySize; }
};

bool ReadLayout(RecordBytes& r, size_t offset, UINT usage, DibLayout* l) {
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
  l->headerSize = r.U32(offset);
  int planes;
  uint32_t clrUsed = 0;
  if (l->headerSize == sizeof(BITMAPCOREHEADER)) {
    l->core = true;
    l->width = r.U16(offset + 4);
    l->height = r.U16(offset + 6);
    planes = r.U16(offset + 8);
    l->bpp = r.U16(offset + 10);
  } else if (l->headerSize >= sizeof(BITMAPINFOHEADER) && l->headerSize <= 124) {
    l->width = r.I32(offset + 4);
    l->height = r.I32(offset + 8);
    planes = r.U16(offset + 12);
    l->bpp = r.U16(offset + 14);
    l->compression = r.U32(offset + 16);
    clrUsed = r.U32(offset + 32);
  } else {
    return false;
  }
  if (!r.ok || planes != 1 || !IsDibDepth(l->bpp) || l->width <= 0 || l->height == 0 || l->height == INT32_MIN)
    return false;
  if (l->compression == BI_BITFIELDS) {
    if (l->bpp != 16 && l->bpp != 32) return false;
    // Masks follow a 40-byte header or lie inside a longer one; a header
    // too short to hold them would have them read from the pixels.
    if (l->headerSize == 40) l->maskBytes = 12;
    else if (l->headerSize < 52) return false;
  } else if (l->compression != BI_RGB) {
    return false;
  }
  if (l->bpp <= 8) {
    uint32_t most = 1u << l->bpp;
    // A table longer than the depth can index is a lying header.
    if (clrUsed > most) return false;
    l->colours = clrUsed ? clrUsed : most;
  } else {
    l->colours = clrUsed;  // stored but unused
    if (l->colours > 256) return false;
  }
  l->entrySize = usage == DIB_PAL_COLORS ? 2 : l->core ? 3 : 4;
  return true;
}

}  // namespace

bool ReadEmbeddedDib(RecordBytes& r, size_t infoOffset, size_t infoSize, size_t bitsOffset, size_t bitsSize,
                     UINT usage, EmbeddedDib* out, const DibScans* scans) {
  if (!r.Has(infoOffset, infoSize) || !r.Has(bitsOffset, bitsSize)) return false;
  RecordBytes info(r.Data() + infoOffset, infoSize);
  DibLayout l;
  if (!ReadLayout(info, 0, usage, &l) || l.TableEnd() > infoSize) return false;
  if (scans) {
    int64_t rows = std::min<int64_t>(scans->count, std::abs(int64_t(l.height)) - int64_t(scans->start));
    if (rows <= 0) return false;
    l.height = int32_t(l.height < 0 ? -rows : rows);
  }
  size_t imageBytes = 0;
  if (!DibImageBytes(l.width, l.height, l.bpp, &imageBytes, bitsSize)) return false;
  // The plain form: 40-byte header, masks, the table (2-byte indices or
  // 4-byte colours), then the pixels on a 4-byte boundary.
  bool bitfields = l.compression == BI_BITFIELDS;
  size_t outEntry = usage == DIB_PAL_COLORS ? 2 : 4;
  size_t tableBytes = (bitfields ? 12 : 0) + size_t(l.bpp <= 8 ? l.colours : 0) * outEntry;
  size_t headerBytes = (40 + tableBytes + 3) / 4 * 4;
  out->storage.assign((headerBytes + imageBytes + 3) / 4, 0);
  uint8_t* dst = reinterpret_cast<uint8_t*>(out->storage.data());
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = l.width;
  h.biHeight = l.height;
  h.biPlanes = 1;
  h.biBitCount = WORD(l.bpp);
  h.biCompression = l.compression;
  h.biSizeImage = DWORD(imageBytes);
  h.biClrUsed = l.bpp <= 8 ? l.colours : 0;
  std::memcpy(dst, &h, 40);
  uint8_t* table = dst + 40;
  const uint8_t* src = r.Data() + infoOffset + l.headerSize;
  if (bitfields) {
    // Masks after a 40-byte header, or the header's own fields.
    const uint8_t* masks = l.headerSize == 40 ? src : r.Data() + infoOffset + 40;
    std::memcpy(table, masks, 12);
    table += 12;
    src += l.maskBytes;
  }
  if (l.bpp <= 8) {
    for (uint32_t i = 0; i < l.colours; ++i) {
      if (usage == DIB_PAL_COLORS) {
        std::memcpy(table + i * 2, src + i * 2, 2);
      } else {
        const uint8_t* e = src + size_t(i) * l.entrySize;
        table[i * 4] = e[0];
        table[i * 4 + 1] = e[1];
        table[i * 4 + 2] = e[2];
      }
    }
  }
  std::memcpy(dst + headerBytes, r.Data() + bitsOffset, imageBytes);
  out->bitsOffset = headerBytes;
  out->width = l.width;
  out->height = l.height;
  return true;
}

bool ReadPackedDib(RecordBytes& r, size_t offset, size_t size, UINT usage, EmbeddedDib* out, const DibScans* scans) {
  if (!r.Has(offset, size)) return false;
  RecordBytes packed(r.Data() + offset, size);
  DibLayout l;
  if (!ReadLayout(packed, 0, usage, &l) || l.TableEnd() > size) return false;
  size_t table = size_t(l.TableEnd());
  return ReadEmbeddedDib(r, offset, table, offset + table, size - table, usage, out, scans);
}

HBRUSH CreateDibBrush(const EmbeddedDib& dib, UINT usage) {
  // The pattern keeps the picture's own colours, also at 1 bit: it is drawn
  // through a true-colour copy.
  BITMAPINFO colour{};
  colour.bmiHeader.biSize = 40;
  colour.bmiHeader.biWidth = std::min(dib.width, 64);
  colour.bmiHeader.biHeight = dib.height < 0 ? -std::min(-dib.height, 64) : std::min(dib.height, 64);
  colour.bmiHeader.biPlanes = 1;
  colour.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &colour, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bm) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  int h = std::abs(colour.bmiHeader.biHeight);
  int fullHeight = std::abs(dib.height);
  DrawEmbeddedDib(dc, dib, 0, 0, colour.bmiHeader.biWidth, h, 0, dib.height > 0 ? fullHeight - h : 0, colour.bmiHeader.biWidth, h, usage,
                  SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  HBRUSH brush = CreatePatternBrush(bm);
  DeleteObject(bm);
  return brush;
}

void DrawEmbeddedDib(HDC dc, const EmbeddedDib& dib, int x, int y, int width, int height, int sx, int sy,
                     int sourceWidth, int sourceHeight, UINT usage, DWORD rop) {
  // Records count a bottom-up picture's rows from its bottom edge; the
  // layer takes the source rectangle top-down.
  if (dib.height > 0) sy = int(std::clamp<int64_t>(int64_t(dib.height) - sy - sourceHeight, INT32_MIN, INT32_MAX));
  StretchDIBits(dc, x, y, width, height, sx, sy, sourceWidth, sourceHeight, dib.Bits(), dib.Info(), usage, rop);
}

XFORM ToXform(const Affine& a) {
  return XFORM{FLOAT(a.m11), FLOAT(a.m12), FLOAT(a.m21), FLOAT(a.m22), FLOAT(a.dx), FLOAT(a.dy)};
}

bool IsFinite(const Affine& a) {
  return std::isfinite(a.m11) && std::isfinite(a.m12) && std::isfinite(a.m21) && std::isfinite(a.m22) &&
         std::isfinite(a.dx) && std::isfinite(a.dy);
}

}  // namespace orv::gdi
