/*
 * Decodes FLI and FLC animations held in memory into an 8-bit DIB. OpenBuffer checks the file
 * header, creates the image and decodes frame 0; DecodeFrame then steps to a requested frame,
 * since a frame may hold only changes to the picture before it. At each step DecodeNextFrame
 * checks the frame's chunks and hands them to decoders that write pixels through Canvas or entries
 * of the colour table. currentFrame is the number of the picture shown and readPosition the offset
 * of the frame to decode next, so the two must change together. The caller's buffer is not copied
 * and must outlive the open animation.
 */
#include "media/flic.h"

#include <algorithm>
#include <cstring>

#include "graphics/dib.h"

namespace {

constexpr uint32_t kFileHeaderBytes = 128;
constexpr uint16_t kFliMagic = 0xAF11;
constexpr uint16_t kFlcMagic = 0xAF12;
constexpr uint16_t kFlcFlags = 3;  // the file was written whole and closed
constexpr uint16_t kFrameMagic = 0xF1FA;
constexpr uint32_t kFrameHeaderBytes = 16;
constexpr uint32_t kChunkHeaderBytes = 6;
constexpr int32_t kPaletteEntries = 256;

// Chunk types.
constexpr uint16_t kColour256 = 4;
constexpr uint16_t kDeltaFlc = 7;
constexpr uint16_t kColour64 = 11;
constexpr uint16_t kDeltaFli = 12;
constexpr uint16_t kBlack = 13;
constexpr uint16_t kByteRun = 15;
constexpr uint16_t kFliCopy = 16;

uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The frame image's rows by picture line (0 the top line, the last row in
// memory), and the clipped writes every chunk decoder makes through.
class Canvas {
 public:
  explicit Canvas(ORVDib& image)
      : bits(image.GetBits()), stride(image.GetStride()), width(image.Width()), height(image.Height()) {}

  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  uint8_t* Row(int32_t line) const { return bits + size_t(height - 1 - line) * size_t(stride); }

  // count copies of value from column x of the line, as far as the row goes.
  void Fill(uint8_t* row, int64_t x, int64_t count, uint8_t value) const {
    int64_t end = std::min<int64_t>(x + count, width);
    if (x < end) std::memset(row + x, value, size_t(end - x));
  }
  void Copy(uint8_t* row, int64_t x, const uint8_t* from, int64_t count) const {
    int64_t end = std::min<int64_t>(x + count, width);
    if (x < end) std::memcpy(row + x, from, size_t(end - x));
  }
  // count copies of the pixel pair (first, second).
  void FillPairs(uint8_t* row, int64_t x, int64_t count, uint8_t first, uint8_t second) const {
    // In a row of 5, two pairs from column 2 end at 5 instead of 6, and the last pair loses its
    // second pixel.
    int64_t end = std::min<int64_t>(x + 2 * count, width);
    for (int64_t i = x; i < end; i += 2) {
      row[i] = first;
      if (i + 1 < end) row[i + 1] = second;
    }
  }
  void Clear() const { std::memset(bits, 0, size_t(stride) * size_t(height)); }

 private:
  uint8_t* bits;
  int32_t stride;
  int32_t width;
  int32_t height;
};

// A chunk's data, [p, end); every decoder stops when it runs out.
struct ChunkData {
  const uint8_t* p;
  const uint8_t* end;

  int64_t Left() const { return end - p; }
  // Neither Byte nor Word looks at end, so a decoder must test Left() before it calls them.
  uint8_t Byte() { return *p++; }
  uint16_t Word() {
    uint16_t w = U16At(p);
    p += 2;
    return w;
  }
  // A signed count byte; -128 stands for 128 in every decoder.
  int32_t Count() { return int32_t(int8_t(*p++)); }
};

// Packets of (skip, count, count colours); entries past the table are
// dropped, so a lying skip cannot write beyond it.
void DecodeColours(ChunkData d, RGBQUAD* table, int shift) {
  if (d.Left() < 2) return;
  uint32_t packets = d.Word();
  int32_t index = 0;
  for (uint32_t i = 0; i < packets && d.Left() >= 2; ++i) {
    // The index carries on from packet to packet; a count of 0 means all 256, so skip 0 with count
    // 0 replaces the whole table.
    index += d.Byte();
    int32_t count = d.Byte();
    if (count == 0) count = kPaletteEntries;
    for (int32_t j = 0; j < count; ++j, ++index) {
      if (d.Left() < 3) return;
      // The file stores red, green, blue, which RGBQUAD holds in reverse. A shift of 2 raises
      // 6-bit levels to 8 bits: 63 becomes 252. Surplus entries are still read to keep the data in
      // step.
      uint8_t red = uint8_t(d.Byte() << shift), green = uint8_t(d.Byte() << shift), blue = uint8_t(d.Byte() << shift);
      if (index < kPaletteEntries) table[index] = RGBQUAD{blue, green, red, 0};
    }
  }
}

// A whole picture, run-length coded from the top line down. Here a positive count repeats one byte
// and a negative one copies bytes, the reverse of the delta chunks.
void DecodeByteRun(ChunkData d, const Canvas& canvas) {
  for (int32_t line = 0; line < canvas.Height() && d.Left() > 0; ++line) {
    uint8_t* row = canvas.Row(line);
    d.Byte();  // the line's packet count, which the runs make up anyway
    int64_t x = 0;
    while (x < canvas.Width() && d.Left() > 0) {
      int32_t count = d.Count();
      if (count > 0) {
        if (d.Left() < 1) return;
        canvas.Fill(row, x, count, d.Byte());
        x += count;
      } else {
        int64_t n = std::min<int64_t>(-count, d.Left());
        canvas.Copy(row, x, d.p, n);
        d.p += n;
        x += -count;
      }
    }
  }
}

// Changes by line: a first line, a number of lines, then for each line packets of a column skip
// and a count. Skipped pixels and lines outside the range keep the previous frame's picture.
void DecodeDeltaFli(ChunkData d, const Canvas& canvas) {
  if (d.Left() < 4) return;
  int64_t line = d.Word();
  uint32_t lines = d.Word();
  for (uint32_t l = 0; l < lines && line < canvas.Height() && d.Left() > 0; ++l, ++line) {
    uint8_t* row = canvas.Row(int32_t(line));
    uint32_t packets = d.Byte();
    int64_t x = 0;
    for (uint32_t k = 0; k < packets && d.Left() >= 2; ++k) {
      x += d.Byte();
      int32_t count = d.Count();
      if (count > 0) {
        int64_t n = std::min<int64_t>(count, d.Left());
        canvas.Copy(row, x, d.p, n);
        d.p += n;
        x += count;
      } else if (count < 0) {
        if (d.Left() < 1) return;
        canvas.Fill(row, x, -count, d.Byte());
        x += -count;
      }
    }
  }
}

// Words lead each line: the top two bits 11 skip lines, 10 set the last pixel, and anything else
// counts the packets of the line. Only a packet count uses up one of lines.
void DecodeDeltaFlc(ChunkData d, const Canvas& canvas) {
  if (d.Left() < 2) return;
  uint32_t lines = d.Word();
  int64_t line = 0;
  while (lines > 0 && line < canvas.Height() && d.Left() >= 2) {
    uint16_t word = d.Word();
    if ((word & 0xC000) == 0xC000) {
      // 0xFFFE is -2 as a signed word and moves two lines down; the loop then tests the new line
      // against the height.
      line += -int32_t(int16_t(word));
      continue;
    }
    uint8_t* row = canvas.Row(int32_t(line));
    if ((word & 0xC000) == 0x8000) {
      // The last pixel of an odd-width line, which word packets cannot reach.
      row[canvas.Width() - 1] = uint8_t(word);
      // line stays put, since the packet count for the same line is still to come.
      continue;
    }
    --lines;
    int64_t x = 0;
    for (uint32_t k = 0; k < word && d.Left() >= 2; ++k) {
      x += d.Byte();
      int32_t count = d.Count();
      if (count > 0) {
        // Counts are in pixel pairs but skips in single pixels: a count of 3 copies 6 bytes, and
        // -4 fills 8 pixels.
        int64_t n = std::min<int64_t>(2 * int64_t(count), d.Left());
        canvas.Copy(row, x, d.p, n);
        d.p += n;
        x += 2 * int64_t(count);
      } else if (count < 0) {
        if (d.Left() < 2) return;
        uint8_t first = d.Byte(), second = d.Byte();
        canvas.FillPairs(row, x, -count, first, second);
        x += -2 * int64_t(count);
      }
    }
    ++line;
  }
}

void DecodeCopy(ChunkData d, const Canvas& canvas) {
  for (int32_t line = 0; line < canvas.Height() && d.Left() > 0; ++line) {
    int64_t n = std::min<int64_t>(canvas.Width(), d.Left());
    canvas.Copy(canvas.Row(line), 0, d.p, n);
    d.p += n;
  }
}

}  // namespace

// Laid out as a BITMAPINFO with all 256 colours, which lets OpenBuffer pass it as one.
struct KZFlic::FrameHeader {
  BITMAPINFOHEADER header;
  RGBQUAD colours[kPaletteEntries];
};

KZFlic::KZFlic() = default;

KZFlic::~KZFlic() = default;

void KZFlic::Close() {
  // frameHeader survives for the next open; GetFormat goes by frameImage, so a closed animation
  // still answers null.
  frameImage.reset();
  openCount = 0;
  currentFrame = -1;
  data = nullptr;
  dataLength = 0;
  readPosition = 0;
  frameCount = 0;
  microsecondsPerFrame = 0;
  frame1Offset = frame2Offset = 0;
}

void KZFlic::GetTiming(int32_t& count, int32_t& perFrame) {
  count = frameCount;
  perFrame = microsecondsPerFrame;
}

const BITMAPINFOHEADER* KZFlic::GetFormat() { return frameImage ? &frameHeader->header : nullptr; }

BOOL KZFlic::OpenBuffer(const uint8_t* buffer, uint32_t length) {
  Close();
  if (!frameHeader) {
    frameHeader = std::make_unique<FrameHeader>();
    std::memset(frameHeader.get(), 0, sizeof(FrameHeader));
    frameHeader->header.biSize = sizeof(BITMAPINFOHEADER);
  }
  data = buffer;
  dataLength = buffer ? length : 0;
  if (!ReadFileHeader()) {
    Close();
    return FALSE;
  }
  frameImage = std::make_unique<ORVDib>(reinterpret_cast<const BITMAPINFO*>(frameHeader.get()));
  ++openCount;
  int32_t frameTime = -1;
  if (frameImage->IsEmpty() || !DecodeFrame(0, frameTime)) {
    Close();
    return FALSE;
  }
  // An FLI names no loop target, and an FLC's may lie: frame 2 then
  // follows frame 1.
  if (frame2Offset == 0) frame2Offset = readPosition;
  return TRUE;
}

bool KZFlic::ReadFileHeader() {
  if (!data || dataLength < kFileHeaderBytes) return false;
  uint16_t magic = U16At(data + 4);
  if (magic != kFliMagic && magic != kFlcMagic) return false;
  const bool isFli = magic == kFliMagic;
  uint32_t width = U16At(data + 8), height = U16At(data + 10);
  if (U16At(data + 12) != 8) return false;
  if (!isFli && U16At(data + 14) != kFlcFlags) return false;
  // A DIB row is padded to 4 bytes.
  if (width == 0 || height == 0 || uint64_t((width + 3) & ~3u) * height > kMaxFrameBytes) return false;
  frameCount = U16At(data + 6);

  BITMAPINFOHEADER& h = frameHeader->header;
  h.biWidth = int32_t(width);
  h.biHeight = int32_t(height);  // positive: bottom-up rows
  h.biPlanes = 1;
  h.biBitCount = 8;

  int64_t perFrame;
  if (isFli) {
    // FLI speeds count 1/70 s: 5 gives 71428 microseconds. FLC speeds are in milliseconds: 40
    // gives 40000.
    perFrame = int64_t(U16At(data + 16)) * 1000000 / 70;
    frame1Offset = kFileHeaderBytes;
    frame2Offset = 0;
  } else {
    perFrame = int64_t(U32At(data + 16)) * 1000;
    frame1Offset = U32At(data + 80);
    frame2Offset = U32At(data + 84);
    // 0 marks a target that cannot be used; OpenBuffer replaces it with the position after frame
    // 1.
    if (frame2Offset <= frame1Offset || frame2Offset >= dataLength) frame2Offset = 0;
  }
  microsecondsPerFrame = perFrame == 0 ? kDefaultMicrosecondsPerFrame : int32_t(std::min<int64_t>(perFrame, INT32_MAX));
  if (frame1Offset >= dataLength) return false;
  readPosition = frame1Offset;
  return true;
}

BOOL KZFlic::DecodeFrame(int32_t n, int32_t& frameTime) {
  frameTime = -1;
  if (!frameImage || n < 0 || n >= frameCount) return FALSE;
  // Going back rewinds to frame 1 only from the first three quarters. Of 100 frames, 50 to 10
  // starts over, while 80 to 10 decodes on through the end and round the loop.
  if (n < currentFrame && currentFrame < frameCount * 3 / 4) {
    readPosition = frame1Offset;
    currentFrame = -1;
  }
  bool restarted = false;
  while (currentFrame != n) {
    if (!DecodeNextFrame()) {
      // A file without a ring frame loops by starting again at frame 1.
      if (currentFrame != frameCount - 1 || restarted) return FALSE;
      readPosition = frame1Offset;
      currentFrame = -1;
      restarted = true;
      continue;
    }
    // The frame after the last is the ring frame, which turns the last picture into the first.
    // With 10 frames, decoding it at 9 makes 10, which becomes 0, and reading goes on at frame 2
    // because frame 1 is already shown.
    if (++currentFrame == frameCount) {
      readPosition = frame2Offset;
      currentFrame = 0;
    }
  }
  return TRUE;
}

bool KZFlic::DecodeNextFrame() {
  uint64_t start = readPosition;
  if (start + kFrameHeaderBytes > dataLength) return false;
  const uint8_t* frame = data + start;
  uint32_t size = U32At(frame);
  uint32_t chunks = U16At(frame + 6);
  if (U16At(frame + 4) != kFrameMagic || size < kFrameHeaderBytes || start + size > dataLength) return false;

  // Every chunk must lie within its frame; the walk is checked whole first
  // so that a damaged frame leaves the image as it was.
  uint32_t offset = kFrameHeaderBytes;
  // Ends below chunks when fewer than 6 bytes are left; the decoding loop goes by this count, so
  // it reads only headers checked here.
  uint32_t walked = 0;
  for (; walked < chunks && size - offset >= kChunkHeaderBytes; ++walked) {
    uint32_t chunkSize = U32At(frame + offset);
    if (chunkSize < kChunkHeaderBytes || chunkSize > size - offset) return false;
    offset += chunkSize;
  }

  Canvas canvas(*frameImage);
  RGBQUAD* table = frameImage->GetHeader()->bmiColors;
  offset = kFrameHeaderBytes;
  for (uint32_t i = 0; i < walked; ++i) {
    uint32_t chunkSize = U32At(frame + offset);
    ChunkData chunk{frame + offset + kChunkHeaderBytes, frame + offset + chunkSize};
    switch (U16At(frame + offset + 4)) {
      case kColour256: DecodeColours(chunk, table, 0); break;
      case kColour64: DecodeColours(chunk, table, 2); break;
      case kDeltaFlc: DecodeDeltaFlc(chunk, canvas); break;
      case kDeltaFli: DecodeDeltaFli(chunk, canvas); break;
      case kBlack: canvas.Clear(); break;
      case kByteRun: DecodeByteRun(chunk, canvas); break;
      case kFliCopy: DecodeCopy(chunk, canvas); break;
      default: break;  // stamps and chunks of other writers
    }
    offset += chunkSize;
  }
  // Moved only on success and by the frame's own size, so a false return leaves the next attempt
  // at the same frame.
  readPosition = uint32_t(start + size);
  return true;
}
