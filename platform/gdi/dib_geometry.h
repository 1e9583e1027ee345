// The geometry of device-independent bitmaps in one place: which depths
// exist, the bytes of a row (rounded up to 32 bits), the largest side and
// the size of a whole picture, computed in 64 bits so that sizes read from
// files cannot wrap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::gdi {

// The largest width or height of a bitmap the layer creates or reads.
constexpr int64_t kMaxDibSide = 65535;

constexpr bool IsDibDepth(int64_t bitsPerPixel) {
  return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 ||
         bitsPerPixel == 32;
}

// Bytes per row: bits rounded up to whole 32-bit words. A negative width
// counts by its size; any int32 width and depth fit.
constexpr int64_t DibRowBytes(int64_t width, int64_t bitsPerPixel) {
  int64_t w = width < 0 ? -width : width;
  return (w * bitsPerPixel + 31) / 32 * 4;
}

// Bytes of `height` rows (either orientation); false when a side is zero,
// beyond kMaxDibSide, the depth is not one of a DIB, or the total exceeds
// `limit`.
constexpr bool DibImageBytes(int64_t width, int64_t height, int64_t bitsPerPixel, size_t* bytes,
                             uint64_t limit = UINT64_MAX) {
  int64_t w = width < 0 ? -width : width, h = height < 0 ? -height : height;
  if (w == 0 || h == 0 || w > kMaxDibSide || h > kMaxDibSide || !IsDibDepth(bitsPerPixel)) return false;
  // At most 65535 rows of 262140 bytes: no wrap in 64 bits.
  uint64_t total = uint64_t(DibRowBytes(w, bitsPerPixel)) * uint64_t(h);
  if (total > limit || total > SIZE_MAX) return false;
  *bytes = size_t(total);
  return true;
}

}  // namespace orv::gdi
