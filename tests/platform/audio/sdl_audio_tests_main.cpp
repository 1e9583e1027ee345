// Wave-out over the SDL backend on SDL's dummy drivers: the audio thread
// plays the buffers in real time and posts their done messages, which wake
// the program's GetMessage; ORV_AUDIO_OUT records what it mixed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "tests/platform/audio/sound_files.h"
#include "tests/support/test_window.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(SdlAudio, TheAudioThreadPlaysBuffersInRealTimeAndWakesTheProgram) {
  std::string recording = orv::test::SoundPath("sdl_recording.wav");
  ASSERT_TRUE(orv::platform::audio::RecordTo(recording.c_str()));
  HWND window = orv::test::MakeTestWindow("SdlAudioTest", DefWindowProc, "sound", 0, 0, 0, 10, 10);
  ASSERT_NE(window, nullptr);
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  HWAVEOUT device;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW),
            MMSYSERR_NOERROR);
  // Three buffers of 100 ms, a constant level each.
  std::vector<int16_t> data(4410 * 2 * 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int16_t>(1000 * (1 + i / (4410 * 2)));
  WAVEHDR h[3] = {};
  for (int i = 0; i < 3; ++i) {
    h[i].lpData = reinterpret_cast<LPSTR>(data.data() + 4410 * 2 * i);
    h[i].dwBufferLength = 4410 * 4;
    ASSERT_EQ(waveOutPrepareHeader(device, &h[i], sizeof h[i]), MMSYSERR_NOERROR);
  }
  auto start = Clock::now();
  for (WAVEHDR& one : h) ASSERT_EQ(waveOutWrite(device, &one, sizeof one), MMSYSERR_NOERROR);
  MSG msg;
  int done = 0;
  while (done < 3 && GetMessage(&msg, window, MM_WOM_DONE, MM_WOM_DONE)) {
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&h[done]));
    ++done;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(seconds, 0.2);  // played in real time (300 ms less a callback or two), not dropped
  EXPECT_LE(seconds, 2.0);
  for (WAVEHDR& one : h) EXPECT_EQ(waveOutUnprepareHeader(device, &one, sizeof one), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  orv::platform::audio::RecordTo("");
  orv::test::WaveFile out;
  ASSERT_TRUE(orv::test::ReadWave(recording, &out));
  std::remove(recording.c_str());
  // Every level of the three buffers reached the output, in order.
  std::vector<int16_t> levels;
  for (int16_t s : out.Samples())
    if (s && (levels.empty() || levels.back() != s)) levels.push_back(s);
  EXPECT_EQ(levels, (std::vector<int16_t>{1000, 2000, 3000}));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("ORV_BACKEND", "sdl", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ORV_DESKTOP", "640x480x24", 1);
  return RUN_ALL_TESTS();
}
