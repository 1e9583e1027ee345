// Fuzzes the internal frame stream as the video object plays it: the input
// is a resource (a file read as a frame stream), opened with and without a
// key, every frame decoded with its time, then a seek back. Timing must
// never be zero; no crash, no read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/dib.h"
#include "media/internal_video_stream.h"
#include "tests/fuzz/resource_input.h"

ORVApp* gORVApp = nullptr;

namespace {

constexpr int32_t kFrameStreamType = 13;
constexpr int32_t kMaxFrames = 64;

void Play(int32_t resource, int32_t key) {
  ORVInternalVideoStream stream(resource, key);
  if (!stream.Open()) return;
  const ORVDib* frame = stream.GetFrameImage();
  if (!frame || frame->IsEmpty() || !stream.GetFormat() || (key != -1 && !stream.GetMaskImage())) std::abort();
  int32_t count = 0, perFrame = 0, frameTime = 0;
  stream.GetTiming(count, perFrame);
  if (perFrame <= 0) std::abort();
  for (int32_t n = 0; n < count && n < kMaxFrames; ++n) stream.DecodeFrame(n, frameTime);
  stream.DecodeFrame(0, frameTime);
  if (stream.DecodeFrame(count, frameTime)) std::abort();
  volatile uint8_t sum = 0;
  for (int32_t i = 0; i < frame->GetImageBytes(); i += 61) sum = uint8_t(sum + frame->GetBits()[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::test::ResourceApp app;
  int32_t resource = orv::fuzz::InputAsResource(app, data, size, kFrameStreamType, "internal_frame_stream_fuzz");
  if (!resource) return 0;
  Play(resource, -1);
  Play(resource, 0x1000000 + 3);
  return 0;
}
