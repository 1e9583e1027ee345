// The wave player in a test: it streams through the headless wave-out on
// the virtual clock while the mixed output is recorded, and the recording
// is compared with another decoder's samples.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/wave_player.h"
#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/time.h"
#include "runtime/update_controller.h"
#include "tests/media/wave_fixture.h"

namespace media_test {

namespace audio = orv::platform::audio;

// Sounds at the output's rate, so PCM needs no resampling: their samples
// reach the output as they are (8 bits widened, mono doubled).
constexpr const char* kRate = "-r 44100 ";

class WavePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(audio::OutputAvailable()); }

  // A sine starting at its peak (so the first sample shows where it starts).
  std::string Make(const std::string& name, const std::string& options, double seconds) {
    const std::string path = files.Path(name);
    EXPECT_TRUE(Sox("-n " + std::string(kRate) + options + " " + path + " synth " + std::to_string(seconds) +
                    " sine 440 0 25"));
    return path;
  }
  // sox's decoding of a file as the output's 16-bit stereo.
  std::vector<int16_t> Decoded(const std::string& path, const std::string& effects = "") {
    const std::string out = path + ".decoded.wav";
    EXPECT_TRUE(Sox(path + " -b 16 -c 2 -e signed-integer " + out + " " + effects));
    return Samples16(out);
  }
  // Runs the loop until the player finishes (or `limitMs` of virtual time
  // pass), recording the output; answers what was recorded.
  std::vector<int16_t> Record(ORVWavePlayer& player, uint32_t limitMs = 30000) {
    const std::string out = files.Path("recorded.wav");
    EXPECT_TRUE(audio::RecordTo(out.c_str()));
    player.Start();
    Pump(player, limitMs);
    audio::RecordTo("");
    return Samples16(out);
  }
  void Pump(ORVWavePlayer& player, uint32_t limitMs) {
    const uint32_t until = timeGetTime() + limitMs;
    while (player.IsPlaying() && orv::TimeBefore(timeGetTime(), until)) Step(10);
  }
  // `ms` of virtual time, then the done messages and the due updates.
  void Step(uint32_t ms) {
    Sleep(ms);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    controller.Run();
  }

  SoundFiles files;
  ORVUpdateController controller;
};

// The recording from the first sound on, as long as `expected`; the rest
// must be silence.
inline void ExpectSamples(const std::vector<int16_t>& recorded, const std::vector<int16_t>& expected, int tolerance) {
  ASSERT_GE(recorded.size(), expected.size());
  size_t mismatches = 0, first = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    if (std::abs(recorded[i] - expected[i]) > tolerance && mismatches++ == 0) first = i;
  EXPECT_EQ(mismatches, 0u) << "first at sample " << first << ": " << recorded[first] << " for " << expected[first];
  for (size_t i = expected.size(); i < recorded.size(); ++i)
    if (recorded[i] != 0) {
      ADD_FAILURE() << "sound after the end, at sample " << i << " of " << recorded.size();
      break;
    }
}

}  // namespace media_test
