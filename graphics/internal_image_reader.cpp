#include "graphics/internal_image_reader.h"

#include <algorithm>
#include <cstring>

#include "graphics/dib.h"
#include "orvfile/resource_manager.h"
#include "platform/gdi/dib_geometry.h"
#include "runtime/app.h"

namespace {

// The header area read when the caller does not want the whole stream:
// the stream and "HDR " tags, a full 256-entry colour table and the index
// chunk's tag and length.
constexpr uint32_t kHeaderArea = 1096;
constexpr uint32_t kHeaderFields = 48;  // frame count, time per frame, BITMAPINFOHEADER
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kTableEntries = 256;
constexpr uint32_t kOffsetMask = 0x7FFFFFFF;
constexpr uint32_t kFrameHeaderBytes = 24;  // "FRAM", length, "FHDR", 8, count, time

bool TagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

int16_t I16At(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

ORVResourceManager* Manager() { return gORVApp ? gORVApp->GetResourceManager() : nullptr; }

// A locked byte range of a resource, unlocked when it goes. The block the
// manager answers may start before the range asked for.
class LockedRange {
 public:
  LockedRange(int32_t resource, uint32_t offset, uint32_t length) {
    manager = Manager();
    if (!manager || length == 0) return;
    block = manager->RequestBlock(resource, 0, 0, offset, length, false, false);
    if (!block) return;
    if (!manager->LockBlock(block)) {
      block = 0;
      return;
    }
    BYTE* blockData = nullptr;
    uint32_t blockLength = 0, blockOffset = 0;
    manager->GetBlockInfo(block, blockData, blockLength, blockOffset);
    if (!blockData || blockOffset > offset || uint64_t(blockOffset) + blockLength < uint64_t(offset) + length) return;
    data = blockData + (offset - blockOffset);
    size = length;
  }
  ~LockedRange() {
    if (block) manager->UnlockBlock(block);
  }
  LockedRange(const LockedRange&) = delete;
  LockedRange& operator=(const LockedRange&) = delete;

  const uint8_t* data = nullptr;  // null when the range could not be had
  uint32_t size = 0;

 private:
  ORVResourceManager* manager = nullptr;
  int32_t block = 0;
};

// Colour-table entries the stream stores after its header.
uint64_t StoredColours(const BITMAPINFOHEADER& h) {
  if (h.biClrUsed) return h.biClrUsed;
  return h.biBitCount <= 8 ? uint64_t(1) << h.biBitCount : 0;
}

// Writes the pixels of one rectangle row by row, clipped to the frame image.
class RectWriter {
 public:
  RectWriter(ORVDib& image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t bytesPerPixel)
      : image(image), left(left), top(top), width(right - left), height(bottom - top), bpp(bytesPerPixel) {
    const BITMAPINFOHEADER& h = image.GetHeader()->bmiHeader;
    imageWidth = h.biWidth;
    imageHeight = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  }

  bool Done() const { return y >= height; }
  // Pixels left in the current row.
  int32_t RowLeft() const { return width - x; }

  // Puts n pixels (n <= RowLeft()) from `pixels` (bpp bytes each) or, with
  // repeat, n copies of the first one, then moves on.
  void Put(const uint8_t* pixels, int32_t n, bool repeat) {
    uint8_t* row = RowStart();
    if (row) {
      int64_t first = std::max<int64_t>(int64_t(left) + x, 0);
      int64_t last = std::min<int64_t>(int64_t(left) + x + n, imageWidth);
      if (first < last) {
        uint8_t* out = row + first * bpp;
        size_t count = size_t(last - first);
        if (!repeat) {
          std::memcpy(out, pixels + (first - left - x) * bpp, count * bpp);
        } else if (bpp == 1) {
          std::memset(out, pixels[0], count);
        } else {
          Fill(out, pixels, count);
        }
      }
    }
    Advance(n);
  }

 private:
  // Repeats fill whole words once the first pixels are in place.
  void Fill(uint8_t* out, const uint8_t* value, size_t count) {
    size_t total = count * bpp;
    size_t done = std::min(total, size_t(bpp));
    std::memcpy(out, value, done);
    while (done < total) {
      size_t step = std::min(done, total - done);
      std::memcpy(out + done, out, step);
      done += step;
    }
  }

  uint8_t* RowStart() {
    int64_t row = int64_t(top) + y;
    if (row < 0 || row >= imageHeight || imageWidth <= 0) return nullptr;
    int32_t position = 0;
    return image.PixelAddress(0, int32_t(row), &position);
  }

  void Advance(int32_t n) {
    x += n;
    if (x >= width) {
      x = 0;
      ++y;
    }
  }

  ORVDib& image;
  int32_t left, top, width, height;
  uint32_t bpp;
  int64_t imageWidth = 0, imageHeight = 0;
  int32_t x = 0, y = 0;
};

// The rectangle of a sub-chunk; empty ones are not decoded.
struct ChunkRect {
  int32_t left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
};

// A frame image of this header can be made: a DIB's depth and layout, a
// colour count the depth can address, a size within the cap.
bool FramesCanBe(const BITMAPINFOHEADER& h) {
  size_t frameBytes = 0;
  return h.biSize == kInfoHeaderBytes && h.biWidth > 0 && h.biPlanes == 1 && h.biCompression == BI_RGB &&
         orv::gdi::DibImageBytes(h.biWidth, h.biHeight, h.biBitCount, &frameBytes,
                                 ORVInternalImageReader::kMaxFrameBytes) &&
         (h.biBitCount > 8 || StoredColours(h) <= (1u << h.biBitCount));
}

ChunkRect ReadRect(const uint8_t* p) { return ChunkRect{I16At(p), I16At(p + 2), I16At(p + 4), I16At(p + 6)}; }

// Indices packed most significant bit first across byte boundaries.
class IndexReader {
 public:
  IndexReader(const uint8_t* data, uint32_t bits) : data(data), bits(bits), mask((1u << bits) - 1) {}
  uint32_t Next() {
    while (held < bits) {
      buffer = buffer << 8 | *data++;
      held += 8;
    }
    held -= bits;
    return (buffer >> held) & mask;
  }

 private:
  const uint8_t* data;
  uint32_t bits, mask;
  uint32_t buffer = 0, held = 0;
};

// Pixels of a palette run expanded at a time.
constexpr uint32_t kScratchPixels = 256;

uint32_t IndexBits(uint32_t values) {
  uint32_t b = 1;
  while ((1u << b) < values) ++b;
  return b;
}

}  // namespace

ORVInternalImageReader::ORVInternalImageReader(int32_t resource, int32_t key) : resource(resource), key(key) {}

ORVInternalImageReader::~ORVInternalImageReader() = default;

void ORVInternalImageReader::Reset() {
  header.clear();
  frameIndex.clear();
  frameImage.reset();
  mask.reset();
  frameCount = microsecondsPerFrame = 0;
  currentFrame = -1;
  subChunkCount = frameTime = 0;
  streamSize = 0;
  framesBase = 0;
}

const BITMAPINFO* ORVInternalImageReader::GetHeader() const {
  return header.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(header.data());
}

const RGBQUAD* ORVInternalImageReader::GetColourTable() const {
  return header.empty() ? nullptr : reinterpret_cast<const RGBQUAD*>(header.data() + kInfoHeaderBytes);
}

void ORVInternalImageReader::GetFrameInfo(int32_t& count, int32_t& perFrame) const {
  count = int32_t(frameCount);
  perFrame = int32_t(microsecondsPerFrame);
}

BOOL ORVInternalImageReader::Load(BOOL whole) {
  Reset();
  ORVResourceManager* manager = Manager();
  int32_t resourceSize = manager ? manager->GetResourceSize(resource) : 0;
  if (resourceSize <= 0) return FALSE;
  uint32_t available = uint32_t(resourceSize);
  if (!whole) available = std::min(available, kHeaderArea);
  bool loaded;
  {
    LockedRange first(resource, 0, available);
    loaded = ReadHeader(first.data, available, uint32_t(resourceSize));
  }
  if (loaded) {
    frameImage = std::make_unique<ORVDib>(GetHeader());
    if (frameImage->IsEmpty()) loaded = false;
    else if (key != -1) mask = std::make_unique<ORVDib>(ORVDib::MaskOf, GetHeader());
  }
  if (!loaded) Reset();
  return loaded ? TRUE : FALSE;
}

bool ORVInternalImageReader::ReadHeader(const uint8_t* d, uint32_t available, uint32_t resourceSize) {
  if (!d || available <= 16 + kHeaderFields || !TagIs(d, "ORVI") || !TagIs(d + 8, "HDR ")) return false;
  const uint32_t headerLength = U32At(d + 12);
  BITMAPINFOHEADER info;
  std::memcpy(&info, d + 24, sizeof info);
  const uint64_t tableBytes = StoredColours(info) * 4;
  const uint64_t indexTag = 16 + uint64_t(headerLength);
  // The colour table lies inside the header chunk, and the index chunk's
  // tag and length inside the bytes read.
  if (headerLength < kHeaderFields || tableBytes + kHeaderFields >= uint64_t(available) - 16 ||
      tableBytes + kHeaderFields > headerLength || indexTag + 8 > available)
    return false;
  if (!FramesCanBe(info) || !TagIs(d + indexTag, "INDX")) return false;
  frameCount = U32At(d + 16);
  microsecondsPerFrame = U32At(d + 20);
  header.assign(kInfoHeaderBytes + kTableEntries * 4, 0);
  std::memcpy(header.data(), d + 24, kInfoHeaderBytes + size_t(std::min<uint64_t>(tableBytes, kTableEntries * 4)));
  // The stream's stated size bounds its frames, and so do the bytes the
  // resource really has: a lying size must not make a huge block.
  streamSize = std::min<uint64_t>(uint64_t(U32At(d + 4)) + 8, resourceSize);
  const uint32_t indexLength = U32At(d + indexTag + 4);
  const uint64_t indexData = indexTag + 8;
  if (indexLength == 0 || indexData + indexLength > resourceSize) return false;
  framesBase = uint32_t(indexData + indexLength);
  return LoadIndex(uint32_t(indexData), indexLength / 4 * 4);
}

bool ORVInternalImageReader::LoadIndex(uint32_t offset, uint32_t length) {
  if (length == 0) return false;
  LockedRange block(resource, offset, length);
  if (!block.data) return false;
  frameIndex.resize(length / 4);
  for (size_t i = 0; i < frameIndex.size(); ++i) frameIndex[i] = U32At(block.data + i * 4);
  return true;
}

BOOL ORVInternalImageReader::SeekFrame(int32_t n) {
  // Before the first frame the current one is -1, which is no frame.
  if (n >= 0 && n == currentFrame) return TRUE;
  if (n < 0 || uint32_t(n) >= frameCount || frameIndex.empty() || !frameImage) return FALSE;
  // The index must hold the frame's end too.
  if (size_t(n) + 1 >= frameIndex.size()) return FALSE;
  uint32_t start = frameIndex[size_t(n)] & kOffsetMask;
  uint32_t end = frameIndex[size_t(n) + 1] & kOffsetMask;
  if (end <= start || uint64_t(framesBase) + end > streamSize) return FALSE;
  {
    LockedRange block(resource, framesBase + start, end - start);
    if (!block.data) return FALSE;
    DecodeFrame(block.data, block.size);
    currentFrame = n;
  }
  if (mask) mask->BuildMask(*frameImage, COLORREF(key));
  return TRUE;
}

void ORVInternalImageReader::DecodeFrame(const uint8_t* data, uint32_t length) {
  if (length < kFrameHeaderBytes || !TagIs(data, "FRAM") || !TagIs(data + 8, "FHDR") || U32At(data + 12) != 8) return;
  subChunkCount = U32At(data + 16);
  frameTime = U32At(data + 20);
  uint64_t at = kFrameHeaderBytes;
  for (uint32_t i = 0; i < subChunkCount && at + 8 <= length; ++i) {
    const uint8_t* chunk = data + at;
    uint64_t chunkLength = U32At(chunk + 4);
    // A chunk cut short by the frame's end is decoded as far as it goes.
    uint32_t held = uint32_t(std::min<uint64_t>(chunkLength, length - at - 8));
    if (TagIs(chunk, "BMP ")) DecodeRaw(chunk + 8, held);
    else if (TagIs(chunk, "BMPC")) DecodeRuns(chunk + 8, held);
    at += 8 + chunkLength;
  }
}

void ORVInternalImageReader::DecodeRaw(const uint8_t* data, uint32_t length) {
  if (length < 9) return;
  ChunkRect r = ReadRect(data);
  if (r.Empty()) return;
  const BITMAPINFOHEADER& h = frameImage->GetHeader()->bmiHeader;
  const uint32_t bits = h.biBitCount;
  const uint64_t rowBytes = (uint64_t(r.right - r.left) * bits + 7) / 8;
  const int64_t imageRowBytes = (int64_t(h.biWidth) * bits + 7) / 8;
  const int64_t imageHeight = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  // Sub-byte rectangles start on the byte that holds their first pixel.
  int64_t firstByte = int64_t(r.left) * bits;
  firstByte = firstByte >= 0 ? firstByte / 8 : -((-firstByte + 7) / 8);
  const int64_t from = std::max<int64_t>(0, -firstByte);
  const int64_t to = std::min<int64_t>(int64_t(rowBytes), imageRowBytes - firstByte);
  uint64_t at = 8;
  for (int32_t y = r.top; y < r.bottom && at < length; ++y, at += rowBytes) {
    if (y < 0 || y >= imageHeight || from >= to) continue;
    int32_t position = 0;
    uint8_t* row = frameImage->PixelAddress(0, y, &position);
    if (!row) continue;
    int64_t held = std::min<int64_t>(to, int64_t(length - at));
    if (held > from) std::memcpy(row + firstByte + from, data + at + from, size_t(held - from));
  }
}

void ORVInternalImageReader::DecodeRuns(const uint8_t* data, uint32_t length) {
  if (length <= 8) return;
  ChunkRect r = ReadRect(data);
  if (r.Empty()) return;
  const uint32_t bits = frameImage->GetHeader()->bmiHeader.biBitCount;
  // Runs hold whole pixels only.
  if (bits < 8) return;
  const uint32_t bpp = bits / 8;
  RectWriter out(*frameImage, r.left, r.top, r.right, r.bottom, bpp);
  const uint8_t* p = data + 8;
  const uint8_t* end = data + length;
  uint8_t scratch[kScratchPixels * 4];
  while (!out.Done() && end - p >= 3) {
    uint32_t count = uint32_t(p[0] | p[1] << 8);
    uint32_t kind = p[2];
    p += 3;
    if (kind == 1) {
      if (uint32_t(end - p) < bpp) return;
      const uint8_t* value = p;
      p += bpp;
      while (count && !out.Done()) {
        int32_t n = int32_t(std::min<uint32_t>(count, uint32_t(out.RowLeft())));
        out.Put(value, n, true);
        count -= uint32_t(n);
      }
    } else if (kind == 0 || bits == 24) {
      // A literal run: only the whole pixels the data holds.
      uint32_t held = std::min<uint32_t>(count, uint32_t(end - p) / bpp);
      while (held && !out.Done()) {
        int32_t n = int32_t(std::min<uint32_t>(held, uint32_t(out.RowLeft())));
        out.Put(p, n, false);
        p += size_t(n) * bpp;
        held -= uint32_t(n);
        count -= uint32_t(n);
      }
      if (count) return;
    } else {
      if (uint32_t(end - p) < kind * bpp) return;
      const uint8_t* values = p;
      p += kind * bpp;
      const uint32_t indexBits = IndexBits(kind);
      const uint64_t bitsHeld = uint64_t(end - p) * 8;
      // Indices of whole pixels the data holds; the run is cut there.
      uint32_t held = uint32_t(std::min<uint64_t>(count, bitsHeld / indexBits));
      IndexReader indices(p, indexBits);
      const uint64_t indexBytes = std::min<uint64_t>((uint64_t(count) * indexBits + 7) / 8, uint64_t(end - p));
      while (held && !out.Done()) {
        // A row piece at a time, expanded into the scratch row, then put.
        uint32_t n = std::min<uint32_t>({held, uint32_t(out.RowLeft()), kScratchPixels});
        for (uint32_t i = 0; i < n; ++i) {
          uint32_t index = indices.Next();
          // An index beyond the run's values ends the rectangle.
          if (index >= kind) {
            out.Put(scratch, int32_t(i), false);
            return;
          }
          std::memcpy(scratch + i * bpp, values + index * bpp, bpp);
        }
        out.Put(scratch, int32_t(n), false);
        held -= n;
        count -= n;
      }
      if (count && !out.Done()) return;
      p += indexBytes;
    }
  }
}
