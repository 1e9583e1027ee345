// Mixing one second of the 44.1 kHz stereo output from three channels (a
// wave-out device at the output's rate, one at 22.05 kHz mono that is
// resampled, and the synthesizer's input), against memcpy of the 176 400
// bytes made: "x_memcpy" is the mix's time in memcpy times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/support/against_memcpy.h"
#include "platform/backend/audio.h"
#include "platform/mm/mm.h"

namespace {

namespace audio = orv::platform::audio;

struct Channel {
  HWAVEOUT device = nullptr;
  std::vector<int16_t> data;
  WAVEHDR header{};

  Channel(WORD channels, DWORD rate) {
    WORD align = static_cast<WORD>(channels * 2);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
    waveOutOpen(&device, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL);
    data.resize(size_t(rate) * channels);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
    header.lpData = reinterpret_cast<LPSTR>(data.data());
    header.dwBufferLength = static_cast<DWORD>(data.size() * 2);
    waveOutPrepareHeader(device, &header, sizeof header);
  }
  // One second queued again once the last one is played.
  void Queue() {
    if (!(header.dwFlags & WHDR_INQUEUE)) waveOutWrite(device, &header, sizeof header);
  }
};

void BM_MixThreeChannelsOneSecond(benchmark::State& state) {
  Channel wave(2, 44100), resampled(1, 22050);
  audio::SetSynthesizer([](int16_t* frames, size_t count) {
    for (size_t i = 0; i < 2 * count; ++i) frames[i] = static_cast<int16_t>(i * 7);
  });
  std::vector<int16_t> out(size_t(audio::kRate) * audio::kChannels);
  orv::bench::AgainstMemcpy(state, out.size() * sizeof(int16_t), [&] {
    wave.Queue();
    resampled.Queue();
    audio::Render(out.data(), audio::kRate);
    benchmark::DoNotOptimize(out.data());
  });
  audio::SetSynthesizer(nullptr);
  waveOutReset(wave.device);
  waveOutReset(resampled.device);
}
BENCHMARK(BM_MixThreeChannelsOneSecond)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The output is driven here, not by a clock.
  setenv("ORV_BACKEND", "headless", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
