// Wave-out under the headless backend: what reaches the mixed output is
// the file as sox decodes it, each buffer comes back done when its frames
// end on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "tests/platform/audio/sound_files.h"
#include "tests/platform/audio/wave_out_player.h"

namespace orv::test {
namespace {

struct SoundCase {
  const char* name;
  const char* make;        // sox arguments after the output name's place: "%s" stands for it
  double seconds;          // of buffer
  int tolerance;           // largest difference to sox's decoding, per sample
  size_t edge = 0;         // samples at either end left out (a resampler's filter rings there)
};

const SoundCase kCases[] = {
    {"Pcm8Mono", "-n -r 44100 -c 1 -b 8 -e unsigned-integer %s synth 0.25 sine 440", 0.1, 0},
    {"Pcm16Stereo", "-n -r 44100 -c 2 -b 16 %s synth 0.25 sine 440 sine 660", 0.1, 0},
    // Decoders of ADPCM round their steps differently: within 0.4% of full scale.
    {"ImaAdpcm", "-n -r 44100 -c 2 -b 16 -e ima-adpcm %s synth 0.25 sine 440 sine 660", 0.1, 128},
    {"MsAdpcm", "-n -r 44100 -c 2 -b 16 -e ms-adpcm %s synth 0.25 sine 440 sine 660", 0.1, 128},
    // Linear interpolation beside sox's band-limited resampler: within 1%.
    {"Pcm16Mono22k", "-n -r 22050 -c 1 -b 16 %s synth 0.25 sine 440", 0.1, 328, 64},
};

class WaveOutPlays : public testing::TestWithParam<SoundCase> {};

TEST_P(WaveOutPlays, AsSoxDecodesItWithEachBufferDoneWhenItsFramesEnd) {
  const SoundCase& c = GetParam();
  WaveFile wave, ref;
  ASSERT_TRUE(MakeWithReference(c.name, c.make, "-r 44100 -c 2 -b 16 -e signed-integer", &wave, &ref));
  const WAVEFORMATEX& f = wave.Format();
  DWORD bufferBytes = static_cast<DWORD>(f.nAvgBytesPerSec * c.seconds);

  Playback p = PlayWave(wave, bufferBytes);
  std::vector<int16_t> expected = ref.Samples();
  ASSERT_GE(p.recorded.size(), expected.size());
  int worst = 0;
  size_t worstAt = 0;
  for (size_t i = c.edge; i + c.edge < expected.size(); ++i)
    if (std::abs(p.recorded[i] - expected[i]) > worst) {
      worst = std::abs(p.recorded[i] - expected[i]);
      worstAt = i;
    }
  EXPECT_LE(worst, c.tolerance) << "at sample " << worstAt << " of " << expected.size();
  // Nothing after the sound.
  for (size_t i = expected.size() + 8; i < p.recorded.size(); ++i) ASSERT_EQ(p.recorded[i], 0) << "sample " << i;

  // A buffer is done when its last frame has been played: its output frames
  // end at ceil(frames / rate) after the write, less the part of a
  // millisecond the output had already played when it was written.
  size_t buffers = p.doneTimes.size();
  ASSERT_EQ(buffers, (wave.data.size() + bufferBytes - bufferBytes % f.nBlockAlign - 1) /
                         (bufferBytes - bufferBytes % f.nBlockAlign));
  uint64_t outputFrames = 0;
  size_t perBuffer = (bufferBytes - bufferBytes % f.nBlockAlign);
  for (size_t i = 0; i < buffers; ++i) {
    size_t bytes = std::min(perBuffer, wave.data.size() - i * perBuffer);
    if (f.wFormatTag == WAVE_FORMAT_PCM) {
      outputFrames += bytes / f.nBlockAlign * 44100 / f.nSamplesPerSec;
    } else {
      outputFrames = std::min<uint64_t>(expected.size() / 2, outputFrames + bytes * expected.size() / 2 / wave.data.size());
    }
    DWORD due = p.writeTime + static_cast<DWORD>((outputFrames * 1000 + 44099) / 44100);
    EXPECT_LE(p.doneTimes[i], due) << "buffer " << i;
    EXPECT_GE(p.doneTimes[i] + 1, due) << "buffer " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, WaveOutPlays, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SoundCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv::test
