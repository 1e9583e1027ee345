// The scratch image of a lock: a top-down DIB section selected into its own
// memory DC, holding a copy of a device area. It is kept between locks of
// the same size and depth, so repeated per-pixel work on an area does not
// allocate every time.
#pragma once

#include <cstdint>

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

}  // namespace orv::graphics
