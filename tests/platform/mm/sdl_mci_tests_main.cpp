// The MCI sequencer over the SDL backend on SDL's dummy drivers: the play's
// notice wakes GetMessage in real time at its end, and the synthesizer's
// notes reach the mixed output.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "tests/platform/audio/sound_files.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_window.h"
#include "tools/midi_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace w = orv::writer;

// Plays a generated tune through MCI commands with MCI_NOTIFY, so the play command returns at once
// and the end arrives as a message to the window. The recording starts before the play and stops
// after the device is closed, and only then is the wave read back. Timing is taken on the steady
// clock, while loudness comes from the recorded samples.
TEST(SdlMci, NotifiedPlayEndsInRealTimeAndSounds) {
  TempTree tree;
  w::Bytes bytes = w::WriteMidiFile(w::ScaleTune(2));  // 1000 ms
  tree.File("tune.mid", std::string(bytes.begin(), bytes.end()));
  std::string element = tree.Path("tune.mid");
  std::string recording = tree.Path("out.wav");
  HWND window = orv::test::MakeTestWindow("SdlMciTest", DefWindowProc, "midi", 0, 0, 0, 10, 10);
  ASSERT_NE(window, nullptr);
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "sequencer";
  open.lpstrElementName = element.c_str();
  ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)), 0u);
  ASSERT_TRUE(orv::platform::audio::RecordTo(recording.c_str()));
  MCI_PLAY_PARMS play{};
  play.dwCallback = reinterpret_cast<DWORD_PTR>(window);
  // Taken before the command is sent, so the measured time covers the whole 1000 ms play.
  auto start = Clock::now();
  ASSERT_EQ(mciSendCommand(open.wDeviceID, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)), 0u);
  MSG msg;
  // The filter admits MM_MCINOTIFY alone, so other window messages cannot end the wait early.
  ASSERT_TRUE(GetMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY));
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(msg.wParam, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_EQ(msg.lParam, LPARAM(open.wDeviceID));
  // The floor leaves 10 ms for rounding; the ceiling leaves a second for a loaded machine.
  EXPECT_GE(seconds, 0.99);
  EXPECT_LE(seconds, 2.0);
  EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_CLOSE, MCI_WAIT, 0), 0u);
  orv::platform::audio::RecordTo("");
  orv::test::WaveFile out;
  ASSERT_TRUE(orv::test::ReadWave(recording, &out));
  double sum = 0;
  for (int16_t s : out.Samples()) sum += double(s) * s;
  // Root mean square over both channels; an empty recording gives 0 / 1 = 0, which fails the check
  // without dividing by zero.
  EXPECT_GT(std::sqrt(sum / double(std::max<size_t>(1, out.Samples().size()))), 100.0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Set before RUN_ALL_TESTS, so the values stand before a test first calls the platform; the
  // final 1 replaces values inherited from the shell.
  setenv("ORV_BACKEND", "sdl", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ORV_DESKTOP", "640x480x24", 1);
  return RUN_ALL_TESTS();
}
