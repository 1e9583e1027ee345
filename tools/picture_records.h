// Pictures for test publications: packed DIBs made from pixel values, the
// internal picture format (a header, a frame index and frames whose
// rectangles are raw or run-length coded), and the resource objects that
// name a resource for the object that uses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/container_writer.h"

namespace orv::writer {

// A picture's pixels, rows from the top. Values are palette indices at 8 bits
// or less, the raw 16-bit value at 16 bits and 0xRRGGBB colours at 24 and 32.
// Palette entries are 0xRRGGBB.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 24;
  std::vector<uint32_t> palette;
  std::vector<uint32_t> pixels;

  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A picture of one value everywhere: 0xRRGGBB, or an index into `palette`
// at 8 bits and below.
Picture SolidPicture(int32_t width, int32_t height, uint32_t value, uint16_t bits = 24,
                     std::vector<uint32_t> palette = {});

// The pixels' bytes of one row, packed as a DIB stores them (1, 2 and
// 4 bits most significant first; 16 bits little-endian; 24 bits blue, green,
// red; 32 bits blue, green, red, 0), without padding.
Bytes PackPixels(const std::vector<uint32_t>& values, uint16_t bits);

// A packed DIB: a 40-byte header (bottom-up rows), a colour table of 2^bits
// entries at 8 bits or less (colours used 0) and the rows padded to 4 bytes.
// The internal form of a picture resource of type 2.
Bytes PackedDib(const Picture& p);

// ---- the internal picture format
struct ImageRect {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};

// One run of a "BMPC" rectangle, written as given (tests build damaged and
// boundary runs with these).
Bytes LiteralRun(const std::vector<uint32_t>& pixels, uint16_t bits);            // kind 0
Bytes RepeatRun(uint16_t count, uint32_t value, uint16_t bits);                   // kind 1
// Kind = values.size() (2 or more): the values, then the indices packed most
// significant bit first in the fewest bits that hold values.size(); the last
// byte's unused low bits are 0.
Bytes PaletteRun(const std::vector<uint32_t>& values, const std::vector<uint8_t>& indices, uint16_t bits);
// 24-bit frames: a run of any kind other than 1 is followed by its pixels.
Bytes Literal24Run(const std::vector<uint32_t>& pixels, uint8_t kind = 0);

// The runs for a sequence of pixels: repeats become kind 1, stretches of few
// colours palette runs, the rest literal runs (24-bit frames: repeats and
// literals only).
Bytes EncodeRuns(const std::vector<uint32_t>& pixels, uint16_t bits);

struct SubChunk {
  std::string tag;  // 4 characters
  Bytes data;
};
// "BMP ": the rectangle, then its rows of the picture, raw.
SubChunk RawRect(const Picture& p, const ImageRect& r);
// "BMPC": the rectangle, then the given runs.
SubChunk RunRect(const ImageRect& r, const Bytes& runs);
// "BMPC" of the picture's rectangle, coded by EncodeRuns.
SubChunk RunRect(const Picture& p, const ImageRect& r);

struct Frame {
  uint32_t time = 0;  // microseconds
  std::vector<SubChunk> chunks;
};

struct InternalImage {
  int32_t width = 0;
  int32_t height = 0;  // negative: rows top-down in the frame image
  uint16_t bits = 8;
  // Written with colours used = its size; empty at 8 bits or less writes
  // 2^bits black entries with colours used 0.
  std::vector<uint32_t> palette;
  uint32_t microsecondsPerFrame = 100000;
  std::vector<Frame> frames;
};

// Damage for tests of the reader; offsets of the real stream are in
// InternalImageLayout.
struct InternalImageFaults {
  std::optional<uint32_t> headerLength;   // written in place of 48 + C
  std::optional<uint32_t> indexLength;    // written in place of 4 x (frames + 1)
  std::optional<uint32_t> frameCount;     // written in place of the frames' number
  std::optional<std::vector<uint32_t>> index;  // entries written in place of the real ones
};

struct InternalImageLayout {
  size_t headerLength = 0;  // L
  size_t indexOffset = 0;   // 24 + L: the index entries
  size_t framesBase = 0;    // behind the index
  std::vector<size_t> frameOffsets;  // each frame's "FRAM", from the stream's start
};

Bytes EncodeInternalImage(const InternalImage& image, const InternalImageFaults& faults = {},
                          InternalImageLayout* layout = nullptr);
// A one-frame picture covering the whole of p, raw or run-length coded.
InternalImage SingleFrameImage(const Picture& p, bool compressed, bool topDown = false);

// ---- resource objects
// An external resource object (4,0,number): the identifier's unnamed
// sub-folder and, when given, the preload key as the object's data.
Folder& AddExternalResourceObject(Folder& owner, int32_t number, std::string_view fileName, int16_t locationKind,
                                  uint8_t resourceType, std::optional<uint32_t> preloadKey = 0);
// An internal resource object (4,1,number): the slot and type as its data.
Folder& AddInternalResourceObject(Folder& owner, int32_t number, uint32_t slot, uint8_t resourceType);

// Resource types used for pictures.
constexpr uint8_t kBitmapType = 2;
constexpr uint8_t kWindowsMetafileType = 3;
constexpr uint8_t kEnhancedMetafileType = 4;
constexpr uint8_t kInternalImageType = 12;

}  // namespace orv::writer
