// Wave-out over the SDL backend on SDL's dummy drivers: the audio thread
// plays the buffers in real time and posts their done messages, which wake
// the program's GetMessage; ORV_AUDIO_OUT records what it mixed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "tests/platform/audio/sound_files.h"
#include "tests/support/test_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wave-out to a test window, recorded, with three buffers of 100 ms of
// 44.1 kHz stereo at the levels 1000, 2000 and 3000 prepared.
struct ThreeBuffers {
  explicit ThreeBuffers(const char* name) : recording(orv::test::SoundPath(std::string(name) + ".wav")) {
    opened = orv::platform::audio::RecordTo(recording.c_str());
    window = orv::test::MakeTestWindow(name, DefWindowProc, "sound", 0, 0, 0, 10, 10);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    opened = opened && window &&
             waveOutOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW) ==
                 MMSYSERR_NOERROR;
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int16_t>(1000 * (1 + i / (4410 * 2)));
    for (int i = 0; opened && i < 3; ++i) {
      h[i].lpData = reinterpret_cast<LPSTR>(data.data() + 4410 * 2 * i);
      h[i].dwBufferLength = 4410 * 4;
      opened = waveOutPrepareHeader(device, &h[i], sizeof h[i]) == MMSYSERR_NOERROR;
    }
  }
  // Closes the device and answers each level of the recording in turn.
  std::vector<int16_t> CloseAndReadLevels() {
    for (WAVEHDR& one : h) EXPECT_EQ(waveOutUnprepareHeader(device, &one, sizeof one), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    orv::platform::audio::RecordTo("");
    orv::test::WaveFile out;
    EXPECT_TRUE(orv::test::ReadWave(recording, &out));
    std::remove(recording.c_str());
    std::vector<int16_t> levels;
    for (int16_t s : out.Samples())
      if (s && (levels.empty() || levels.back() != s)) levels.push_back(s);
    return levels;
  }
  std::string recording;
  bool opened = false;
  HWND window = nullptr;
  HWAVEOUT device = nullptr;
  std::vector<int16_t> data = std::vector<int16_t>(4410 * 2 * 3);
  WAVEHDR h[3] = {};
};

TEST(SdlAudio, TheAudioThreadPlaysBuffersInRealTimeAndWakesTheProgram) {
  ThreeBuffers b("SdlAudioTest");
  ASSERT_TRUE(b.opened);
  auto start = Clock::now();
  for (WAVEHDR& one : b.h) ASSERT_EQ(waveOutWrite(b.device, &one, sizeof one), MMSYSERR_NOERROR);
  MSG msg;
  int done = 0;
  while (done < 3 && GetMessage(&msg, b.window, MM_WOM_DONE, MM_WOM_DONE)) {
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&b.h[done]));
    ++done;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(seconds, 0.2);  // played in real time (300 ms less a callback or two), not dropped
  EXPECT_LE(seconds, 2.0);
  // Every level of the three buffers reached the output, in order.
  EXPECT_EQ(b.CloseAndReadLevels(), (std::vector<int16_t>{1000, 2000, 3000}));
}

// The main thread sleeps without taking a message: the audio thread plays
// on, marks each buffer done and records it, waiting on nothing of the
// program's; the done messages wait in the queue until it looks.
TEST(SdlAudio, TheAudioThreadPlaysOnWhileTheMainThreadTakesNoMessage) {
  ThreeBuffers b("SdlAudioBlocked");
  ASSERT_TRUE(b.opened);
  for (WAVEHDR& one : b.h) ASSERT_EQ(waveOutWrite(b.device, &one, sizeof one), MMSYSERR_NOERROR);
  // 300 ms of sound; a second of sleep leaves room for a slow machine.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  for (const WAVEHDR& one : b.h) EXPECT_NE(one.dwFlags & WHDR_DONE, 0u);
  MSG msg;
  int waiting = 0;
  while (PeekMessage(&msg, b.window, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) ++waiting;
  EXPECT_EQ(waiting, 3);
  EXPECT_EQ(b.CloseAndReadLevels(), (std::vector<int16_t>{1000, 2000, 3000}));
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
