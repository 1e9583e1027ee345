/*
 * Keeps a bitmap as a header pointer, a pixel pointer, and the row stride and total size that
 * Measure derives from the header. The constructors start empty and stay so when Measure rejects
 * the header, so later methods test IsEmpty and then rely on those sizes. MakeOwned puts header,
 * table and zeroed rows in one block; the other forms point into the caller's memory, which must
 * outlive the object. A mask is first made from an image's header and then filled by BuildMask
 * from that image's pixels.
 */
#include "graphics/dib.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gdi/dib_geometry.h"
#include "platform/gdi/packed_dib.h"

namespace {

constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);

// Depths a DIB here may have: those of pictures, and 2 bits, which the
// pixel addressing knows although no picture format uses it.
bool IsKnownDepth(int32_t bits) { return bits == 2 || orv::gdi::IsDibDepth(bits); }

// Bytes between the header and the pixels of a DIB built here.
size_t TableBytes(const BITMAPINFOHEADER& h) {
  // Here three 32-bit channel masks, 12 bytes, stand where the colours would be.
  if (h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)) return 3 * sizeof(uint32_t);
  uint32_t entries = h.biBitCount == 2 ? 4 : orv::gdi::DibTableColours(h.biBitCount);
  return entries * sizeof(RGBQUAD);
}

// Colour entries a header's table really holds: a packed picture may store
// fewer than its depth addresses, and the pixels follow right behind them.
size_t StoredColours(const BITMAPINFOHEADER& h) {
  size_t entries = h.biBitCount == 2 ? 4 : orv::gdi::DibTableColours(h.biBitCount);
  // An 8-bit picture with biClrUsed 16 stores 16 entries; a count of 0, or of 256 and more, gives
  // the full 256.
  return h.biClrUsed != 0 && h.biClrUsed < entries ? h.biClrUsed : entries;
}

}  // namespace

ORVDib::ORVDib() : header(nullptr), bits(nullptr), imageBytes(0), owns(0), stride(0) {}

ORVDib::ORVDib(PackedTag, BITMAPINFO* packed) : ORVDib() { AttachPacked(packed); }

ORVDib::ORVDib(const BITMAPINFO* source, int64_t availableColours) : ORVDib() {
  if (!source) return;
  const BITMAPINFOHEADER& h = source->bmiHeader;
  size_t table = TableBytes(h) / sizeof(RGBQUAD);
  size_t count = h.biCompression == BI_BITFIELDS ? 3 : table;
  if (h.biCompression != BI_BITFIELDS && h.biClrUsed != 0 && h.biClrUsed < count) count = h.biClrUsed;
  // A negative availableColours sets no limit. With 8 bits, biClrUsed 16 and 10 available, count
  // goes 256, 16, 10, and the other 246 entries stay zero from MakeOwned's calloc.
  if (availableColours >= 0 && uint64_t(availableColours) < count) count = size_t(availableColours);
  MakeOwned(h, source->bmiColors, count);
}

// Nothing is copied: MakeBottomUp on such a wrapper rewrites the caller's own header and rows,
// const or not.
ORVDib::ORVDib(const BITMAPINFO* source, void* pixels) : ORVDib() {
  if (!source || !pixels) return;
  header = const_cast<BITMAPINFO*>(source);
  bits = static_cast<uint8_t*>(pixels);
  if (!Measure(header->bmiHeader)) {
    header = nullptr;
    bits = nullptr;
  }
}

ORVDib::ORVDib(MaskTag, const BITMAPINFO* source) : ORVDib() {
  if (!source) return;
  // The height keeps its sign, so the mask stores its rows in the same order as the image, which
  // BuildMask depends on.
  BITMAPINFOHEADER h = source->bmiHeader;
  h.biBitCount = 1;
  h.biCompression = BI_RGB;
  const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  MakeOwned(h, colours, 2);
}

ORVDib::ORVDib(MaskTag, const BITMAPINFO* source, void* maskBits) : ORVDib() {
  if (!source || !maskBits) return;
  ORVDib made(MaskOf, source);
  if (made.IsEmpty()) return;
  // Keep the made header block, drop its rows: the caller's bits are used.
  std::swap(header, made.header);
  // The duty to free moves with the block: made is left with a null header and owns 0, so its
  // destructor frees nothing.
  std::swap(owns, made.owns);
  stride = made.stride;
  imageBytes = made.imageBytes;
  made.bits = nullptr;
  bits = static_cast<uint8_t*>(maskBits);
}

ORVDib::~ORVDib() { Free(); }

void ORVDib::Free() {
  // An owned block starts at its header and includes the table and rows, so one call releases them
  // all. Pixels supplied by a caller are not freed here.
  if (owns && header) std::free(header);
  header = nullptr;
  bits = nullptr;
  owns = 0;
  imageBytes = 0;
  stride = 0;
}

bool ORVDib::Measure(const BITMAPINFOHEADER& h) {
  if (h.biWidth <= 0 || h.biHeight == 0 || !IsKnownDepth(h.biBitCount)) return false;
  // Widened before the negation, because the lowest 32-bit height has no positive 32-bit
  // counterpart.
  int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  if (h.biWidth > orv::gdi::kMaxDibSide || rows > orv::gdi::kMaxDibSide) return false;
  int64_t rowBytes = orv::gdi::DibRowBytes(h.biWidth, h.biBitCount);
  // At most 65535 rows of 262140 bytes: no wrap in 64 bits.
  uint64_t total = uint64_t(rowBytes) * uint64_t(rows);
  if (total > orv::gdi::kMaxPackedDibBytes) return false;
  // Written only on success; a rejected header leaves both sizes as they were.
  stride = int32_t(rowBytes);
  imageBytes = int32_t(total);
  return true;
}

// Call it on an empty object only: it overwrites header without freeing an earlier block.
bool ORVDib::MakeOwned(const BITMAPINFOHEADER& source, const RGBQUAD* colours, size_t colourCount) {
  BITMAPINFOHEADER h = source;
  // Only kHeaderBytes are copied below and Colours looks for the table right after them, so a
  // longer source header must not keep its own biSize.
  h.biSize = kHeaderBytes;
  h.biSizeImage = 0;
  h.biClrUsed = 0;  // the whole table follows
  h.biClrImportant = 0;
  if (h.biCompression != BI_BITFIELDS || (h.biBitCount != 16 && h.biBitCount != 32)) h.biCompression = BI_RGB;
  if (!Measure(h)) return false;
  size_t table = TableBytes(h);
  auto* block = static_cast<uint8_t*>(std::calloc(kHeaderBytes + table + size_t(imageBytes), 1));
  if (!block) {
    // Measure has already set both, so they are cleared to match the empty state.
    stride = imageBytes = 0;
    return false;
  }
  std::memcpy(block, &h, kHeaderBytes);
  size_t copy = colourCount * sizeof(RGBQUAD);
  if (h.biCompression == BI_BITFIELDS) copy = colourCount * sizeof(uint32_t);
  // The copy is cut to the table's size, so a longer colour list cannot spill into the rows.
  if (colours && copy) std::memcpy(block + kHeaderBytes, colours, copy < table ? copy : table);
  header = reinterpret_cast<BITMAPINFO*>(block);
  bits = block + kHeaderBytes + table;
  owns = 1;
  return true;
}

void ORVDib::AttachPacked(BITMAPINFO* packed) {
  // Since this runs first, packed must not be the block this object owns.
  Free();
  if (!packed) return;
  const BITMAPINFOHEADER& h = packed->bmiHeader;
  header = packed;
  bits = reinterpret_cast<uint8_t*>(packed) + kHeaderBytes + orv::gdi::StoredDibTableBytes(h);
  if (!Measure(header->bmiHeader)) {
    header = nullptr;
    bits = nullptr;
  }
}

int32_t ORVDib::Height() const {
  if (!header) return 0;
  int32_t h = header->bmiHeader.biHeight;
  return h < 0 ? -h : h;
}

const RGBQUAD* ORVDib::Colours() const {
  if (!header || BitCount() > 8) return nullptr;
  return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + kHeaderBytes);
}

uint8_t* ORVDib::PixelAddress(int32_t x, int32_t y, int32_t* position) const {
  if (IsEmpty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return nullptr;
  int32_t row = IsTopDown() ? y : Height() - 1 - y;
  int32_t bc = BitCount();
  // At 4 bits, x = 5 gives byte 2 and position 0, the low half; at 1 bit, x = 10 gives byte 1 and
  // position 5.
  size_t offset = size_t(row) * size_t(stride) + size_t(int64_t(x) * bc / 8);
  if (position) {
    switch (bc) {
      case 1: *position = 7 - x % 8; break;
      case 2: *position = 3 - x % 4; break;
      case 4: *position = 1 - x % 2; break;
      default: *position = 0;
    }
  }
  return bits + offset;
}

void ORVDib::MakeBottomUp() {
  if (IsEmpty() || !IsTopDown()) return;
  int32_t rows = Height();
  // With an odd number of rows the middle one stays in place.
  for (int32_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = bits + size_t(top) * size_t(stride);
    uint8_t* b = bits + size_t(bottom) * size_t(stride);
    for (int32_t i = 0; i < stride; ++i) std::swap(a[i], b[i]);
  }
  header->bmiHeader.biHeight = rows;
}

void ORVDib::CopyPixels(const ORVDib& other) {
  if (IsEmpty() || other.IsEmpty()) return;
  // Never beyond the smaller of the two pictures.
  size_t n = size_t(imageBytes < other.imageBytes ? imageBytes : other.imageBytes);
  // Raw bytes, with no conversion of depth, stride or orientation; memmove because both objects
  // may refer to overlapping pixels.
  std::memmove(bits, other.bits, n);
}

HGLOBAL ORVDib::CopyToGlobalMemory() const {
  if (IsEmpty()) return nullptr;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  // For a palette picture only the stored entries are counted, as reading further would take
  // pixels for colours. Otherwise the count covers the channel masks, 12 / 4 = 3, or is 0.
  size_t count = Colours() ? StoredColours(h) : TableBytes(h) / sizeof(RGBQUAD);
  return orv::gdi::CopyToPackedDib(h, Colours() ? Colours() : header->bmiColors, count, bits);
}

void ORVDib::BuildMask(const ORVDib& image, COLORREF key) {
  if (IsEmpty() || image.IsEmpty() || BitCount() != 1) return;
  int32_t bc = image.BitCount();
  bool indexed = bc == 1 || bc == 4 || bc == 8;
  if (!indexed && bc != 16 && bc != 24 && bc != 32) return;  // nothing to compare
  uint8_t keyRed = GetRValue(key), keyGreen = GetGValue(key), keyBlue = GetBValue(key);
  // Indexed pictures: which indices are transparent, looked up per pixel.
  bool clear[256] = {};
  if (indexed) {
    int32_t entries = 1 << bc;
    // Entries the table does not store are black, as in the packed copy.
    int32_t stored = int32_t(StoredColours(image.header->bmiHeader));
    const RGBQUAD* table = image.Colours();
    const RGBQUAD black{0, 0, 0, 0};
    for (int32_t i = 0; i < entries; ++i) {
      const RGBQUAD& c = i < stored ? table[i] : black;
      // An index beyond the table, such as 20 in a 4-bit picture, marks no entry.
      if (key & ORV_KEY_INDEX)
        clear[i] = i == int32_t(key & 0xFF);
      else
        clear[i] = c.rgbRed == keyRed && c.rgbGreen == keyGreen && c.rgbBlue == keyBlue;
    }
  }
  // Pixels of 16 bits and more have no index, so an index key leaves them all opaque.
  bool byIndex = (key & ORV_KEY_INDEX) != 0;
  int32_t width = Width() < image.Width() ? Width() : image.Width();
  int32_t rows = Height() < image.Height() ? Height() : image.Height();
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* from = image.bits + size_t(r) * size_t(image.stride);
    uint8_t* to = bits + size_t(r) * size_t(stride);
    for (int32_t x = 0; x < width; ++x) {
      bool transparent;
      switch (bc) {
        case 1: transparent = clear[(from[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: transparent = clear[(from[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
        case 8: transparent = clear[from[x]]; break;
        case 16: {
          uint32_t p = uint32_t(from[2 * x]) | uint32_t(from[2 * x + 1]) << 8;
          // Read as 5-5-5 and widened by a shift: a channel of 31 becomes 248, so a key channel
          // matches only if its low three bits are zero.
          transparent = !byIndex && ((p & 0x7C00) >> 7) == keyRed && ((p & 0x03E0) >> 2) == keyGreen &&
                        ((p & 0x001F) << 3) == keyBlue;
          break;
        }
        default: {
          const uint8_t* p = from + size_t(x) * size_t(bc / 8);
          transparent = !byIndex && p[2] == keyRed && p[1] == keyGreen && p[0] == keyBlue;
        }
      }
      // The leftmost pixel is the high bit: x = 10 is 0x20 in byte 1. Both outcomes are written,
      // so old mask bits within the shared area do not matter.
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      if (transparent)
        to[x >> 3] &= uint8_t(~bit);
      else
        to[x >> 3] |= bit;
    }
  }
}
