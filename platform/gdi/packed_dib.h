// The packed device-independent bitmap: one global block holding a 40-byte
// header, its colour table and the pixel rows bottom-up. The BMP loader
// expands compressed pictures into one and the DIB classes above copy their
// pictures out as one, so the layout is made here, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/kernel/global_memory.h"

namespace orv::gdi {

// The largest picture a packed DIB holds: pictures come from files, and a
// lying header must not make the player allocate without bound.
constexpr uint64_t kMaxPackedDibBytes = uint64_t(256) << 20;

// Colour-table entries of a depth as packed here: 2^bits up to 8 bits, none
// above.
constexpr uint32_t DibTableColours(int64_t bitCount) { return bitCount >= 1 && bitCount <= 8 ? 1u << bitCount : 0; }

// Bytes between the header and the pixels of a packed DIB as publications
// and files store it: three masks for 16- and 32-bit bit fields, else the
// colours used (2^bits up to 8 bits when the count is 0).
inline uint64_t StoredDibTableBytes(const BITMAPINFOHEADER& h) {
  if (h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)) return 3 * sizeof(uint32_t);
  return uint64_t(h.biClrUsed ? h.biClrUsed : DibTableColours(h.biBitCount)) * sizeof(RGBQUAD);
}

// Where the parts of a packed DIB lie, in bytes from its start.
struct PackedDibLayout {
  size_t tableBytes = 0;  // colour table (or the three masks of BI_BITFIELDS)
  size_t rowBytes = 0;
  size_t imageBytes = 0;  // rowBytes x rows
  size_t bitsOffset = 0;  // 40 + tableBytes
  size_t totalBytes = 0;
};

// The layout of a picture of this size and depth; `bitFields` keeps room for
// three 32-bit masks after the header (16 and 32 bits only). False for a
// depth that is not a DIB's, a side that is 0 or too large, or a total
// beyond kMaxPackedDibBytes.
bool MeasurePackedDib(int64_t width, int64_t height, int64_t bitCount, bool bitFields, PackedDibLayout* layout);

// A new zeroed packed DIB in a GMEM_MOVEABLE | GMEM_DDESHARE block: the
// header (made bottom-up: a positive height, biSize 40, biSizeImage 0,
// biClrUsed 0, biCompression 0, or BI_BITFIELDS with `bitFields`), then
// `colours` (count entries at most, beyond 2^bits dropped, the rest of the
// table zero; or the three masks), then zeroed rows. Null on a bad layout
// or a failed allocation.
HGLOBAL NewPackedDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours, size_t count,
                     const uint32_t* bitFields = nullptr);

// The header of a packed block in hand, with the rest of its layout
// checked against the block's size; null when the block does not hold what
// its header says.
struct PackedDibView {
  BITMAPINFO* header = nullptr;
  uint8_t* bits = nullptr;
  PackedDibLayout layout;
};
bool ViewPackedDib(void* block, size_t blockBytes, PackedDibView* view);

// Row `line` of a bottom-up picture counted in memory order (line 0 is the
// bottom line); null outside.
inline uint8_t* PackedDibRow(const PackedDibView& view, int64_t line) {
  int64_t rows = view.header ? view.header->bmiHeader.biHeight : 0;
  if (line < 0 || line >= rows) return nullptr;
  return view.bits + size_t(line) * view.layout.rowBytes;
}

// Copies a picture out as a packed DIB: the header (made bottom-up, biSize
// 40, biClrUsed 0, biSizeImage 0), `count` colours as above, and `rows`
// rows of `rowBytes` each, reversed when the picture is top-down (negative
// height). Null on a bad layout or a failed allocation.
HGLOBAL CopyToPackedDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours, size_t count, const void* bits);

}  // namespace orv::gdi
