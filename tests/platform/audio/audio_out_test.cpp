// ORV_AUDIO_OUT names the recording of the mixed output when the output
// starts: a fresh process, since the output starts once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/mm/mm.h"
#include "platform/backend/trace.h"
#include "platform/user/user.h"
#include "tests/platform/audio/sound_files.h"

namespace orv::test {
namespace {

// Plays 20 ms of a constant level, waits it out, and ends.
[[noreturn]] void PlayAndExit(const std::string& path) {
  setenv("ORV_AUDIO_OUT", path.c_str(), 1);
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  HWAVEOUT device;
  if (waveOutOpen(&device, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) std::_Exit(1);
  std::vector<int16_t> data(160, 4321);
  WAVEHDR h{};
  h.lpData = reinterpret_cast<LPSTR>(data.data());
  h.dwBufferLength = 320;
  waveOutPrepareHeader(device, &h, sizeof h);
  waveOutWrite(device, &h, sizeof h);
  Sleep(40);
  std::_Exit(h.dwFlags & WHDR_DONE ? 0 : 2);
}

TEST(AudioOut, TheEnvironmentNamesTheRecordingOfAWholeRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test again from the start: it takes the parent's name.
  if (!std::getenv("ORV_TEST_RECORDING")) setenv("ORV_TEST_RECORDING", SoundPath("env_recording.wav").c_str(), 1);
  std::string path = std::getenv("ORV_TEST_RECORDING");
  EXPECT_EXIT(PlayAndExit(path), testing::ExitedWithCode(0), "");
  WaveFile out;
  ASSERT_TRUE(ReadWave(path, &out));
  std::remove(path.c_str());
  EXPECT_EQ(out.Format().nSamplesPerSec, 44100u);
  EXPECT_EQ(out.Format().nChannels, 2);
  EXPECT_EQ(out.Format().wBitsPerSample, 16);
  size_t loud = 0;
  for (int16_t s : out.Samples()) loud += s == 4321;
  EXPECT_EQ(loud, 882u * 2);  // 20 ms at 44.1 kHz, both channels
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// Two 10 ms buffers 30 ms apart, in a run traced to `path`.
[[noreturn]] void PlayWithAGapAndExit(const std::string& path) {
  setenv("ORV_TRACE", path.c_str(), 1);
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  HWAVEOUT device;
  if (waveOutOpen(&device, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) std::_Exit(1);
  std::vector<int16_t> data(80, 100);
  WAVEHDR h[3] = {};
  for (WAVEHDR& one : h) {
    one.lpData = reinterpret_cast<LPSTR>(data.data());
    one.dwBufferLength = 160;
    waveOutPrepareHeader(device, &one, sizeof one);
  }
  // Two buffers back to back play without a gap.
  waveOutWrite(device, &h[0], sizeof h[0]);
  waveOutWrite(device, &h[1], sizeof h[1]);
  Sleep(40);
  waveOutWrite(device, &h[2], sizeof h[2]);
  Sleep(20);
  waveOutClose(device);
  orv::platform::FlushTrace();
  std::_Exit(0);
}

TEST(AudioOut, ADropOutIsTracedWithItsLength) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (!std::getenv("ORV_TEST_TRACE")) setenv("ORV_TEST_TRACE", SoundPath("gap_trace.txt").c_str(), 1);
  std::string path = std::getenv("ORV_TEST_TRACE");
  EXPECT_EXIT(PlayWithAGapAndExit(path), testing::ExitedWithCode(0), "");
  std::ifstream in(path);
  std::vector<std::string> waves;
  for (std::string line; std::getline(in, line);)
    if (line.find(" wave ") != std::string::npos) waves.push_back(line.substr(line.find(" wave ") + 1));
  std::remove(path.c_str());
  std::vector<std::string> expected = {"wave open 1 1 8000 16", "wave gap 20", "wave close"};
  EXPECT_EQ(waves, expected);
}

}  // namespace
}  // namespace orv::test
