// What a whole run leaves: ORV_AUDIO_OUT names the recording of the mixed
// output when the output starts, the trace tells of drop-outs. Each runs in
// a fresh process, since the output starts once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/backend/trace.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "tests/platform/audio/sound_files.h"

namespace orv::test {
namespace {

// A device at 8 kHz, 16-bit mono, with `count` prepared buffers of
// `frames` frames of a constant level each; the process ends if it fails.
struct Device {
  HWAVEOUT handle = nullptr;
  std::vector<int16_t> data;
  std::vector<WAVEHDR> headers;

  Device(int count, size_t frames, int16_t level) : data(frames, level), headers(count) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    if (waveOutOpen(&handle, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) std::_Exit(1);
    for (WAVEHDR& h : headers) {
      h.lpData = reinterpret_cast<LPSTR>(data.data());
      h.dwBufferLength = static_cast<DWORD>(frames * 2);
      waveOutPrepareHeader(handle, &h, sizeof h);
    }
  }
  void Write(int i) { waveOutWrite(handle, &headers[i], sizeof(WAVEHDR)); }
};

// The child runs the test again from the start: it takes the parent's
// path through the environment.
std::string SharedPath(const char* variable, const char* name) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (!std::getenv(variable)) setenv(variable, SoundPath(name).c_str(), 1);
  return std::getenv(variable);
}

// Plays 20 ms of a constant level, waits it out, and ends.
[[noreturn]] void PlayAndExit(const std::string& path) {
  setenv("ORV_AUDIO_OUT", path.c_str(), 1);
  Device d(1, 160, 4321);
  d.Write(0);
  Sleep(40);
  std::_Exit(d.headers[0].dwFlags & WHDR_DONE ? 0 : 2);
}

TEST(AudioOut, TheEnvironmentNamesTheRecordingOfAWholeRun) {
  std::string path = SharedPath("ORV_TEST_RECORDING", "env_recording.wav");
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

// Two 10 ms buffers back to back, a third 20 ms after they end, in a run
// traced to `path`.
[[noreturn]] void PlayWithAGapAndExit(const std::string& path) {
  setenv("ORV_TRACE", path.c_str(), 1);
  Device d(3, 80, 100);
  d.Write(0);
  d.Write(1);
  Sleep(40);
  d.Write(2);
  Sleep(20);
  waveOutClose(d.handle);
  orv::platform::FlushTrace();
  std::_Exit(0);
}

TEST(AudioOut, ADropOutIsTracedWithItsLength) {
  std::string path = SharedPath("ORV_TEST_TRACE", "gap_trace.txt");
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
