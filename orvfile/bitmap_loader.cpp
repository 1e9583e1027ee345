#include "orvfile/bitmap_loader.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "library/byte_reader.h"
#include "orvfile/win32_file.h"
#include "platform/gdi/dib_geometry.h"
#include "platform/gdi/packed_dib.h"

namespace {

constexpr uint16_t kBmpType = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kCoreHeaderBytes = 12;
// Compressed pixels beyond this are no picture the loader can expand.
constexpr int64_t kMaxCompressedBytes = int64_t(orv::gdi::kMaxPackedDibBytes);

// What the headers of a BMP file say, checked against one another.
struct BmpHeaders {
  BITMAPINFOHEADER info = {};
  uint32_t offBits = 0;
  RGBQUAD colours[256] = {};
  uint32_t colourCount = 0;
  uint32_t masks[3] = {};
  bool bitFields = false;
};

// The extension after the last '.', or null when the name has none: no '.'
// after the last separator, or the '.' opens the path.
const char* Extension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (!dot || dot == path) return nullptr;
  for (const char* p = dot; *p; ++p)
    if (*p == '\\' || *p == '/') return nullptr;
  return dot + 1;
}

bool ReadExactly(KZFile& file, void* buffer, uint32_t n) {
  uint32_t got = 0;
  return file.Read(buffer, n, got) && got == n;
}

// The file header, the bitmap header of either kind and the colours (or
// masks); false for anything that is not a BMP this loader draws.
bool ReadHeaders(KZFile& file, BmpHeaders* h) {
  uint8_t bytes[kFileHeaderBytes + kInfoHeaderBytes];
  if (!ReadExactly(file, bytes, kFileHeaderBytes + 4)) return false;
  KZByteReader head(bytes, kFileHeaderBytes + 4);
  if (head.U16() != kBmpType) return false;
  head.Skip(8);  // size and the two reserved words: nothing relies on them
  h->offBits = head.U32();
  uint32_t headerBytes = head.U32();
  BITMAPINFOHEADER& bi = h->info;
  bi.biSize = kInfoHeaderBytes;
  if (headerBytes == kInfoHeaderBytes) {
    if (!ReadExactly(file, bytes, kInfoHeaderBytes - 4)) return false;
    KZByteReader r(bytes, kInfoHeaderBytes - 4);
    bi.biWidth = r.I32();
    bi.biHeight = r.I32();
    bi.biPlanes = r.U16();
    bi.biBitCount = r.U16();
    bi.biCompression = r.U32();
    bi.biSizeImage = r.U32();
    bi.biXPelsPerMeter = r.I32();
    bi.biYPelsPerMeter = r.I32();
    bi.biClrUsed = r.U32();
    bi.biClrImportant = r.U32();
  } else if (headerBytes == kCoreHeaderBytes) {
    if (!ReadExactly(file, bytes, kCoreHeaderBytes - 4)) return false;
    KZByteReader r(bytes, kCoreHeaderBytes - 4);
    bi.biWidth = r.U16();
    bi.biHeight = r.U16();
    bi.biPlanes = r.U16();
    bi.biBitCount = r.U16();
  } else {
    return false;
  }
  uint32_t table = orv::gdi::DibTableColours(bi.biBitCount);
  // Never more colours than the depth can address: the rest are skipped.
  h->colourCount = headerBytes == kInfoHeaderBytes && bi.biClrUsed != 0 && bi.biClrUsed < table ? bi.biClrUsed : table;
  h->bitFields = headerBytes == kInfoHeaderBytes && bi.biCompression == BI_BITFIELDS;
  if (h->bitFields) {
    // Some writers name bit fields but store no masks, the pixels starting
    // right after the header: those take the masks of the plain format.
    if (h->offBits < kFileHeaderBytes + kInfoHeaderBytes + sizeof h->masks) {
      bool sixteen = bi.biBitCount == 16;
      h->masks[0] = sixteen ? 0x7C00 : 0xFF0000;
      h->masks[1] = sixteen ? 0x03E0 : 0x00FF00;
      h->masks[2] = sixteen ? 0x001F : 0x0000FF;
      return true;
    }
    return ReadExactly(file, h->masks, sizeof h->masks);
  }
  if (headerBytes == kInfoHeaderBytes) return ReadExactly(file, h->colours, h->colourCount * sizeof(RGBQUAD));
  uint8_t triples[256 * 3];
  if (!ReadExactly(file, triples, h->colourCount * 3)) return false;
  for (uint32_t i = 0; i < h->colourCount; ++i)
    h->colours[i] = RGBQUAD{triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 0};
  return true;
}

// Depths and compressions that belong together; RLE pictures are always
// bottom-up.
bool IsDrawable(const BmpHeaders& h) {
  const BITMAPINFOHEADER& bi = h.info;
  if (!orv::gdi::IsDibDepth(bi.biBitCount) || bi.biWidth <= 0 || bi.biHeight == 0) return false;
  switch (bi.biCompression) {
    case BI_RGB: return true;
    case BI_RLE8: return bi.biBitCount == 8 && bi.biHeight > 0;
    case BI_RLE4: return bi.biBitCount == 4 && bi.biHeight > 0;
    case BI_BITFIELDS: return h.bitFields && (bi.biBitCount == 16 || bi.biBitCount == 32);
    default: return false;
  }
}

// Writes the pixels of one expanded line; pixels outside the picture are
// dropped.
struct RleTarget {
  const orv::gdi::PackedDibView& view;
  bool fourBits;
  int64_t width, height;

  // The line's row, or null above the picture.
  uint8_t* Row(int64_t line) const { return orv::gdi::PackedDibRow(view, line); }

  void Run(uint8_t* row, int64_t x, int64_t count, uint8_t value) const {
    if (!row || x >= width) return;
    int64_t end = x + count < width ? x + count : width;
    if (!fourBits) {
      // Most runs of a busy picture are a pixel or two: no call for those.
      if (end - x > 16)
        std::memset(row + x, value, size_t(end - x));
      else
        for (int64_t i = x; i < end; ++i) row[i] = value;
      return;
    }
    for (int64_t i = x; i < end; ++i) Put(row, i, ((i - x) & 1) ? value & 0x0F : value >> 4);
  }
  void Put(uint8_t* row, int64_t x, uint8_t nibble) const {
    uint8_t& b = row[x >> 1];
    b = (x & 1) ? uint8_t((b & 0xF0) | nibble) : uint8_t((b & 0x0F) | (nibble << 4));
  }
  void Literal(uint8_t* row, int64_t x, const uint8_t* data, int64_t count) const {
    if (!row || x >= width) return;
    int64_t n = x + count < width ? count : width - x;
    if (!fourBits) {
      std::memcpy(row + x, data, size_t(n));
      return;
    }
    for (int64_t i = 0; i < n; ++i) Put(row, x + i, (i & 1) ? data[i >> 1] & 0x0F : data[i >> 1] >> 4);
  }
};

// Expands RLE8 or RLE4 bytes into the zeroed rows of `view`. Every escape's
// operands are checked against the bytes left; expansion stops at the end
// of the data or of the picture.
void ExpandRle(const uint8_t* data, size_t n, bool fourBits, const orv::gdi::PackedDibView& view) {
  const BITMAPINFOHEADER& bi = view.header->bmiHeader;
  RleTarget target{view, fourBits, bi.biWidth, bi.biHeight};
  int64_t x = 0, line = 0;
  uint8_t* row = target.Row(0);
  size_t i = 0;
  while (n - i >= 2 && line < target.height) {
    uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      target.Run(row, x, count, value);
      x += count;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      row = target.Row(++line);
    } else if (value == 1) {  // end of picture
      return;
    } else if (value == 2) {  // delta
      if (n - i < 2) return;
      x += data[i];
      line += data[i + 1];
      row = target.Row(line);
      i += 2;
    } else {  // literal pixels, padded to a 16-bit boundary
      size_t bytes = fourBits ? (size_t(value) + 1) / 2 : value;
      if (n - i < bytes) {
        target.Literal(row, x, data + i, fourBits ? int64_t(n - i) * 2 : int64_t(n - i));
        return;
      }
      target.Literal(row, x, data + i, value);
      x += value;
      i += bytes + (bytes & 1);
      if (i > n) return;
    }
  }
}

void FlipRows(const orv::gdi::PackedDibView& view) {
  size_t rowBytes = view.layout.rowBytes, rows = view.layout.imageBytes / rowBytes;
  std::vector<uint8_t> swap(rowBytes);
  for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    std::memcpy(swap.data(), view.bits + top * rowBytes, rowBytes);
    std::memcpy(view.bits + top * rowBytes, view.bits + bottom * rowBytes, rowBytes);
    std::memcpy(view.bits + bottom * rowBytes, swap.data(), rowBytes);
  }
}

}  // namespace

void KZBitmapLoader::Free() {
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  block = nullptr;
  dib = nullptr;
  dibBytes = 0;
}

int32_t KZBitmapLoader::Fail(int32_t code) {
  Free();
  status = code;
  return 0;
}

int32_t KZBitmapLoader::LoadBitmapFile(const char* path) {
  Free();
  const char* extension = path ? Extension(path) : nullptr;
  if (!extension) return Fail(KZBITMAP_NO_EXTENSION);
  if (strcasecmp(extension, "bmp") != 0) return 0;
  KZWin32File file{KZString(path)};
  if (!file.Open(KZFILE_READ)) return Fail(KZBITMAP_CANNOT_OPEN);
  int64_t fileBytes = file.GetFullSize();
  BmpHeaders h;
  if (fileBytes < 0 || !ReadHeaders(file, &h) || !IsDrawable(h)) return Fail(KZBITMAP_BAD_FILE);
  const BITMAPINFOHEADER& bi = h.info;
  bool rle = bi.biCompression == BI_RLE8 || bi.biCompression == BI_RLE4;
  orv::gdi::PackedDibLayout layout;
  if (!orv::gdi::MeasurePackedDib(bi.biWidth, bi.biHeight, bi.biBitCount, h.bitFields, &layout))
    return Fail(KZBITMAP_BAD_FILE);  // too large
  // What the pixels take in the file, checked against what the file holds
  // before anything is allocated for them.
  int64_t left = fileBytes - int64_t(h.offBits);
  int64_t stored = rle ? (bi.biSizeImage ? int64_t(bi.biSizeImage) : left) : int64_t(layout.imageBytes);
  if (left < 0 || left < stored || stored > kMaxCompressedBytes) return Fail(KZBITMAP_BAD_FILE);
  std::vector<uint8_t> compressed;
  if (rle) compressed.resize(static_cast<size_t>(stored));
  HGLOBAL made = orv::gdi::NewPackedDib(bi, h.colours, h.colourCount, h.bitFields ? h.masks : nullptr);
  orv::gdi::PackedDibView view;
  void* memory = GlobalLock(made);
  if (!memory || !orv::gdi::ViewPackedDib(memory, GlobalSize(made), &view)) {
    GlobalUnlock(made);
    GlobalFree(made);
    return Fail(KZBITMAP_BAD_FILE);
  }
  block = made;
  dib = view.header;
  dibBytes = view.layout.totalBytes;
  if (!file.Seek(int32_t(h.offBits), KZFILE_SEEK_SET)) return Fail(KZBITMAP_BAD_FILE);
  if (rle) {
    if (!ReadExactly(file, compressed.data(), uint32_t(stored))) return Fail(KZBITMAP_BAD_FILE);
    ExpandRle(compressed.data(), compressed.size(), bi.biCompression == BI_RLE4, view);
  } else {
    if (!ReadExactly(file, view.bits, uint32_t(stored))) return Fail(KZBITMAP_BAD_FILE);
    if (bi.biHeight < 0) FlipRows(view);  // top-down in the file: the packed form is bottom-up
  }
  status = KZBITMAP_LOADED;
  return 1;
}
