/*
 * Builds, checks and copies bitmaps held in one block as header, table and pixel rows.
 * MeasurePackedDib works out the offsets, and both directions lean on it: NewBlock sizes and fills
 * a block by it, and ViewPackedDib recomputes it from a block's own header before handing out
 * pointers. NewPackedDib and CopyToPackedDib share NewBlock, which returns the block still locked,
 * so each of them unlocks it when done with the pixels.
 */
#include "platform/gdi/packed_dib.h"

#include <cstring>

#include "platform/gdi/dib_geometry.h"

namespace orv::gdi {

bool MeasurePackedDib(int64_t width, int64_t height, int64_t bitCount, bool bitFields, PackedDibLayout* layout) {
  size_t image;
  if (width <= 0 || !DibImageBytes(width, height, bitCount, &image, kMaxPackedDibBytes)) return false;
  if (bitFields && bitCount != 16 && bitCount != 32) return false;
  // Built in a local and copied out at the end, so a refused picture leaves the caller's layout as
  // it was.
  PackedDibLayout l;
  // An 8-bit picture has 256 x 4 = 1024 table bytes, so its pixels start at 40 + 1024 = 1064; with
  // three masks the table is 12 bytes and they start at 52.
  l.tableBytes = bitFields ? 3 * sizeof(uint32_t) : DibTableColours(bitCount) * sizeof(RGBQUAD);
  l.rowBytes = size_t(DibRowBytes(width, bitCount));
  l.imageBytes = image;
  l.bitsOffset = sizeof(BITMAPINFOHEADER) + l.tableBytes;
  l.totalBytes = l.bitsOffset + image;
  *layout = l;
  return true;
}

namespace {

// A zeroed block of the layout with the header and table written, left
// locked once: the pixels are the caller's to fill before unlocking.
HGLOBAL NewBlock(const BITMAPINFOHEADER& source, const RGBQUAD* colours, size_t count, const uint32_t* bitFields,
                 PackedDibLayout* layout, uint8_t** pixels) {
  // Widened before the sign is dropped, as -2147483648 has no positive 32-bit counterpart.
  int64_t rows = source.biHeight < 0 ? -int64_t(source.biHeight) : source.biHeight;
  if (!MeasurePackedDib(source.biWidth, rows, source.biBitCount, bitFields != nullptr, layout)) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, layout->totalBytes);
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  BITMAPINFOHEADER h = source;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biHeight = int32_t(rows);
  h.biCompression = bitFields ? BI_BITFIELDS : BI_RGB;
  h.biSizeImage = 0;
  // Zero stands for the full table of the depth; ViewPackedDib refuses a colour table that comes
  // with a count.
  h.biClrUsed = 0;
  std::memcpy(p, &h, sizeof h);
  if (bitFields) {
    std::memcpy(p + sizeof h, bitFields, layout->tableBytes);
  } else {
    size_t table = DibTableColours(h.biBitCount);
    // With 300 colours at 8 bits the first 256 are copied, with 16 just those 16; above 8 bits the
    // table is 0 entries and nothing is copied.
    if (colours && count) std::memcpy(p + sizeof h, colours, (count < table ? count : table) * sizeof(RGBQUAD));
  }
  *pixels = p + layout->bitsOffset;
  return block;
}

}  // namespace

HGLOBAL NewPackedDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours, size_t count,
                     const uint32_t* bitFields) {
  PackedDibLayout layout;
  uint8_t* pixels;
  HGLOBAL block = NewBlock(header, colours, count, bitFields, &layout, &pixels);
  GlobalUnlock(block);
  return block;
}

bool ViewPackedDib(void* block, size_t blockBytes, PackedDibView* view) {
  if (!block || blockBytes < sizeof(BITMAPINFOHEADER)) return false;
  auto* h = static_cast<BITMAPINFO*>(block);
  const BITMAPINFOHEADER& bi = h->bmiHeader;
  bool bitFields = bi.biCompression == BI_BITFIELDS;
  if (bi.biSize != sizeof(BITMAPINFOHEADER) || bi.biHeight <= 0 || (bi.biCompression != BI_RGB && !bitFields))
    return false;
  PackedDibLayout layout;
  if (!MeasurePackedDib(bi.biWidth, bi.biHeight, bi.biBitCount, bitFields, &layout)) return false;
  if (!bitFields && bi.biClrUsed != 0) return false;  // packed here: the whole table, no count
  // A block larger than the layout passes; in a shorter one the rows would run past the end.
  if (layout.totalBytes > blockBytes) return false;
  view->header = h;
  // The view points into the block and owns nothing, so it holds only while the block stays
  // locked.
  view->bits = static_cast<uint8_t*>(block) + layout.bitsOffset;
  view->layout = layout;
  return true;
}

HGLOBAL CopyToPackedDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours, size_t count, const void* bits) {
  if (!bits) return nullptr;
  PackedDibLayout layout;
  uint8_t* pixels;
  // With BI_BITFIELDS the colours pointer is read as three 32-bit masks, and count plays no part.
  const uint32_t* fields =
      header.biCompression == BI_BITFIELDS ? reinterpret_cast<const uint32_t*>(colours) : nullptr;
  HGLOBAL block = NewBlock(header, colours, count, fields, &layout, &pixels);
  if (!block) return nullptr;
  const auto* from = static_cast<const uint8_t*>(bits);
  if (header.biHeight < 0) {
    size_t rows = layout.imageBytes / layout.rowBytes;
    // Of three top-down rows, row 0 of the block comes from source row 2, row 1 from 1 and row 2
    // from 0.
    for (size_t r = 0; r < rows; ++r)
      std::memcpy(pixels + r * layout.rowBytes, from + (rows - 1 - r) * layout.rowBytes, layout.rowBytes);
  } else {
    std::memcpy(pixels, from, layout.imageBytes);
  }
  GlobalUnlock(block);
  return block;
}

}  // namespace orv::gdi
