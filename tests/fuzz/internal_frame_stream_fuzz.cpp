// Fuzzes the internal frame stream as the video object plays it: the input
// is a resource (a file read as a frame stream), opened with and without a
// key, every frame decoded with its time, then a seek back. Timing must
// never be zero; no crash, no read or write out of bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/dib.h"
#include "media/internal_video_stream.h"
#include "orvfile/resource_identifier.h"
#include "tests/graphics/null_app.h"

ORVApp* gORVApp = nullptr;

namespace {

constexpr int32_t kFrameStreamType = 13;
constexpr int32_t kMaxFrames = 64;

const std::string& InputPath() {
  static const std::string path = [] {
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(shm) + "/internal_frame_stream_fuzz_" + std::to_string(getpid()) + ".orvi";
  }();
  return path;
}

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
  const std::string& path = InputPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // A new manager each time: the file changes under the same name.
  orv::test::ResourceApp app;
  ORVExternalResourceIdentifier id;
  id.fileName = path.c_str();
  id.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
  id.resourceType = kFrameStreamType;
  int32_t resource = app.manager.GetExternalResource(id, 0, 0, 0);
  if (!resource) return 0;
  Play(resource, -1);
  Play(resource, 0x1000000 + 3);
  return 0;
}
