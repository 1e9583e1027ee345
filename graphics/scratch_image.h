// The scratch image of a lock: a top-down DIB section selected into its own
// memory DC, holding a copy of a device area. It is kept between locks of
// the same size and depth, so repeated per-pixel work on an area does not
// allocate every time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace orv::graphics {

class ScratchImage {
 public:
  ScratchImage() = default;
  ~ScratchImage() { Free(); }
  ScratchImage(const ScratchImage&) = delete;
  ScratchImage& operator=(const ScratchImage&) = delete;

  // Makes the image on `like` (bit count 1 is a mask with the colours black,
  // white; 8 bits carry the application palette's colours), or keeps the
  // one it has when size and depth agree. Failures are reported (9, 10).
  bool Prepare(HDC like, int32_t width, int32_t height, int32_t bitCount, HPALETTE palette);
  // SRCCOPY of the image's area from or to a device position (error 11).
  void CopyFrom(HDC source, int32_t x, int32_t y, int32_t width, int32_t height);
  void CopyTo(HDC target, int32_t x, int32_t y, int32_t width, int32_t height);
  void Free();
  bool Ready() const { return bits != nullptr && dc != nullptr; }

  HBITMAP bitmap = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  BITMAPINFO* header = nullptr;  // owned
};

// A device area's pixels handed out in place, where the layer keeps the
// DC's bitmap in memory: a lock then needs no copy out and back.
class DirectImage {
 public:
  DirectImage() = default;
  ~DirectImage();
  DirectImage(const DirectImage&) = delete;
  DirectImage& operator=(const DirectImage&) = delete;

  // True when all of the logical `area` of `dc` may be written in place at
  // `bitCount` (24, or 8 with exactly the application palette's colours);
  // bits and header then describe the DC's whole bitmap, whose top-left
  // pixel lies at the logical `origin`.
  bool Open(HDC dc, const RECT& area, int32_t bitCount);

  void* bits = nullptr;
  BITMAPINFO* header = nullptr;  // owned, kept while the size agrees
  POINT origin{0, 0};

 private:
  bool SameColours(const uint32_t* colours, int32_t count);
  std::vector<uint32_t> checked;  // the last colour table found to agree
};

}  // namespace orv::graphics
