// Decoding run-coded frames of the internal picture format at 640x480,
// through the resource manager's block cache, measured against a hot memcpy
// of the decoded bytes in the same run: "vs_memcpy" is memcpy's time over
// the decoder's, and bytes_per_second counts decoded bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/support/against_memcpy.h"
#include "graphics/internal_image_reader.h"
#include "orvfile/resource_identifier.h"
#include "tests/graphics/null_app.h"
#include "tools/picture_records.h"

namespace {

namespace w = orv::writer;
constexpr int32_t kWidth = 640, kHeight = 480;

// A picture of the kinds of stretch the coder meets: flat areas (repeats),
// dithered bands of a few colours (palette runs) and noise (literals).
w::Picture Scene(uint16_t bits, uint32_t seed) {
  w::Picture p{kWidth, kHeight, bits, {}, {}};
  if (bits == 8)
    for (uint32_t i = 0; i < 256; ++i) p.palette.push_back(i * 0x010101);
  uint32_t noise = seed;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      uint32_t v;
      if (y < kHeight / 3) v = (x / 64 + seed) % 8;                    // flat
      else if (y < 2 * kHeight / 3) v = 16 + ((x + y) % 4) + (x / 80);  // few colours
      else v = (noise >> 16) & 0xFF;                                   // noise
      p.pixels.push_back(bits == 8 ? v : v * 0x010307);
    }
  return p;
}

// Two whole-picture frames, so every seek decodes one of them.
std::string WriteStream(uint16_t bits) {
  w::InternalImage image = w::SingleFrameImage(Scene(bits, 1), true, true);
  w::ImageRect whole{0, 0, kWidth, kHeight};
  image.frames.push_back(w::Frame{0, {w::RunRect(Scene(bits, 2), whole)}});
  std::string path = "/tmp/internal_image_bench_" + std::to_string(getpid()) + "_" + std::to_string(bits) + ".orvi";
  w::Bytes bytes = w::EncodeInternalImage(image);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

void BM_RunCodedFrame(benchmark::State& state) {
  const uint16_t bits = uint16_t(state.range(0));
  std::string path = WriteStream(bits);
  orv::test::ResourceApp app;
  ORVExternalResourceIdentifier id;
  id.fileName = path.c_str();
  id.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
  id.resourceType = 12;
  ORVInternalImageReader reader(app.manager.GetExternalResource(id, 0, 0, 0), -1);
  if (!reader.Load(FALSE)) {
    state.SkipWithError("the stream does not load");
    return;
  }
  int32_t next = 0;
  orv::bench::AgainstMemcpy(
      state, size_t(kWidth) * kHeight * (bits / 8),
      [&] {
        reader.SeekFrame(next);
        next ^= 1;
        benchmark::DoNotOptimize(reader.GetFrameImage());
      },
      size_t(kWidth) * kHeight);
  std::remove(path.c_str());
}
BENCHMARK(BM_RunCodedFrame)->Arg(8)->Arg(24)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
