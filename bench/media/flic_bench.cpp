// FLIC decoding of each shared animation: every frame in order and on
// through the ring frame, as a looping video plays it. frames_per_second
// counts decoded frames; compare_ffmpeg.sh sets the whole process against
// ffmpeg's decoder.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "media/flic.h"

namespace {

void BM_FlicFrames(benchmark::State& state, const char* name) {
  std::ifstream in(std::string(ORV_SHARED_DIR) + "/media/flic/" + name, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  KZFlic flic;
  if (!flic.OpenBuffer(data.data(), uint32_t(data.size()))) {
    state.SkipWithError("the file does not open");
    return;
  }
  int32_t count = 0, perFrame = 0, frameTime = 0;
  flic.GetTiming(count, perFrame);
  int32_t next = 1 % count;
  int64_t frames = 0;
  for (auto _ : state) {
    if (!flic.DecodeFrame(next, frameTime)) {
      state.SkipWithError("a frame does not decode");
      return;
    }
    benchmark::DoNotOptimize(flic.GetFrameImage()->GetBits());
    next = (next + 1) % count;
    ++frames;
  }
  state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_FlicFrames, APACHE_FLI, "APACHE.FLI");
BENCHMARK_CAPTURE(BM_FlicFrames, test_fli, "test.fli");
BENCHMARK_CAPTURE(BM_FlicFrames, COPY_FLC, "COPY.FLC");

}  // namespace

BENCHMARK_MAIN();
