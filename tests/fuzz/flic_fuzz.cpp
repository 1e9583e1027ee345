// Fuzzes the FLIC decoder: the input is an animation in memory, opened,
// every frame decoded in order, then seeks back across the ring and the
// three-quarter mark. The frame image must stay what the header made; no
// crash, no read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/dib.h"
#include "media/flic.h"

namespace {

constexpr int32_t kMaxFrames = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KZFlic flic;
  if (!flic.OpenBuffer(data, uint32_t(size))) return 0;
  const ORVDib* image = flic.GetFrameImage();
  const BITMAPINFOHEADER* format = flic.GetFormat();
  if (!image || image->IsEmpty() || !format || format->biBitCount != 8 || image->Width() != format->biWidth)
    std::abort();
  int32_t count = 0, perFrame = 0, frameTime = 0;
  flic.GetTiming(count, perFrame);
  if (perFrame <= 0) std::abort();
  int32_t n = 0;
  for (; n < count && n < kMaxFrames; ++n) flic.DecodeFrame(n, frameTime);
  flic.DecodeFrame(0, frameTime);
  flic.DecodeFrame(count * 3 / 4, frameTime);
  flic.DecodeFrame(1, frameTime);
  if (flic.DecodeFrame(count, frameTime)) std::abort();
  volatile uint8_t sum = 0;
  for (int32_t i = 0; i < image->GetImageBytes(); i += 61) sum = uint8_t(sum + image->GetBits()[i]);
  return 0;
}
