// Fuzzes the internal picture reader: the input is a resource of the
// resource manager (a file read as an internal picture), loaded with and
// without the whole stream and every frame decoded, with a mask key. The
// frame image and mask must stay what the header made; no crash, no read
// or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/dib.h"
#include "graphics/internal_image_reader.h"
#include "tests/fuzz/resource_input.h"

ORVApp* gORVApp = nullptr;

namespace {

constexpr int32_t kInternalImageType = 12;
constexpr int32_t kMaxFrames = 64;

void Read(int32_t resource, BOOL whole, int32_t key) {
  ORVInternalImageReader reader(resource, key);
  if (!reader.Load(whole)) return;
  const ORVDib* frame = reader.GetFrameImage();
  if (!frame || frame->IsEmpty() || (key != -1 && !reader.GetMask())) std::abort();
  int32_t count = 0, perFrame = 0;
  reader.GetFrameInfo(count, perFrame);
  for (int32_t n = 0; n < count && n < kMaxFrames; ++n) reader.SeekFrame(n);
  reader.SeekFrame(0);
  volatile uint8_t sum = 0;
  for (int32_t i = 0; i < frame->GetImageBytes(); i += 61) sum = uint8_t(sum + frame->GetBits()[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::test::ResourceApp app;
  int32_t resource = orv::fuzz::InputAsResource(app, data, size, kInternalImageType, "internal_image_fuzz");
  if (!resource) return 0;
  Read(resource, FALSE, -1);
  Read(resource, TRUE, 0x1000000 + 3);
  Read(resource, TRUE, 0xFF00FF);
  return 0;
}
