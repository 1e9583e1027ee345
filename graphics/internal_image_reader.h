// ORVInternalImageReader: reads the publication's own picture and animation
// stream from a resource of the resource manager: a header, a frame index
// and frames of raw or run-coded rectangles. It keeps one frame image of the
// header's format and, with a transparent key, a 1-bit mask rebuilt after
// every frame. Every field of the stream is checked against the bytes that
// hold it; a stream that lies answers FALSE, never reads past its block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"

class ORVDib;

class ORVInternalImageReader {
 public:
  // key: a COLORREF, a palette index + 0x1000000, or -1 for none.
  ORVInternalImageReader(int32_t resource, int32_t key);
  ~ORVInternalImageReader();
  ORVInternalImageReader(const ORVInternalImageReader&) = delete;
  ORVInternalImageReader& operator=(const ORVInternalImageReader&) = delete;

  // Reads header and index (only the header area unless whole); FALSE, with
  // everything reset, when any of it does not hold.
  BOOL Load(BOOL whole);
  void Reset();
  void GetFrameInfo(int32_t& count, int32_t& microsecondsPerFrame) const;
  // Decodes frame n over what the frame image shows.
  BOOL SeekFrame(int32_t n);

  ORVDib* GetFrameImage() const { return frameImage.get(); }
  ORVDib* GetMask() const { return mask.get(); }
  // The header with its colour table as stored; null until loaded.
  const BITMAPINFO* GetHeader() const;
  // The colour table padded to 256 entries (zeros past the stored ones).
  const RGBQUAD* GetColourTable() const;
  int32_t GetCurrentFrame() const { return currentFrame; }
  uint32_t GetFrameTime() const { return frameTime; }
  uint32_t GetSubChunkCount() const { return subChunkCount; }
  int32_t GetResource() const { return resource; }

  // Frame images larger than this are refused: a lying header must not
  // make the player allocate without bound.
  static constexpr uint64_t kMaxFrameBytes = uint64_t(32) << 20;

 private:
  // The header chunk and the index from the header area's bytes.
  bool ReadHeader(const uint8_t* data, uint32_t available, uint32_t resourceSize);
  bool LoadIndex(uint32_t offset, uint32_t length);
  void DecodeFrame(const uint8_t* data, uint32_t length);
  void DecodeRaw(const uint8_t* data, uint32_t length);
  void DecodeRuns(const uint8_t* data, uint32_t length);

  int32_t resource;
  // 40 bytes of BITMAPINFOHEADER followed by 256 colour entries; the stored
  // ones first, the rest zero.
  std::vector<uint8_t> header;
  uint32_t frameCount = 0;
  uint32_t microsecondsPerFrame = 0;
  std::vector<uint32_t> frameIndex;
  int32_t currentFrame = -1;
  uint32_t subChunkCount = 0;
  uint32_t frameTime = 0;
  int32_t key;
  std::unique_ptr<ORVDib> frameImage;
  std::unique_ptr<ORVDib> mask;
  uint64_t streamSize = 0;
  uint32_t framesBase = 0;
};
