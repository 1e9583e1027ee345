// A synchronous transition holds the main loop for its whole run; the wave
// player keeps streaming through the device's done messages it passes on.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/fx_blind.h"
#include "media/wave_player.h"
#include "media/wave_source.h"
#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/media/wave_fixture.h"

namespace media_test {
namespace {

namespace audio = orv::platform::audio;

// A twelve-second tone is started and recorded, a ten-second effect then blocks the thread inside
// Run, and an ordinary message loop plays out the rest. The recording is compared with the decoded
// file sample by sample, so a gap or a repeated buffer during the effect shows as mismatches.
TEST(WaveDuringEffect, ASoundLongerThanItsBuffersPlaysOnThroughASynchronousEffect) {
  SoundFiles files;
  const std::string path = files.Path("long.wav");
  ASSERT_TRUE(Sox("-n -r 44100 -c 2 -b 16 " + path + " synth 12 sine 440 0 25"));
  ASSERT_TRUE(Sox(path + " " + files.Path("decoded.wav")));
  const std::vector<int16_t> expected = Samples16(files.Path("decoded.wav"));

  ORVUpdateController controller;
  ORVResourceWaveSource source(files.Resource("long.wav"));
  ORVWavePlayer player(&controller);
  ASSERT_TRUE(player.Play(&source, 0, 0, -1));
  const std::string out = files.Path("recorded.wav");
  // Recording begins before Start, so that sample 0 of the recording is sample 0 of the sound.
  ASSERT_TRUE(audio::RecordTo(out.c_str()));
  player.Start();

  // Ten seconds of blinds, longer than the eight seconds the ring holds.
  graphics_test::RecordingSurface target(ORVRect(0, 0, 32, 16), FALSE, TRUE, nullptr, nullptr);
  graphics_test::RecordingSurface image(ORVRect(0, 0, 32, 16), FALSE, TRUE, nullptr, &target);
  ORVBlindFXRecords::BlindFXProperties blinds;
  blinds.duration = 10000;
  ORVFXManager::FXParams params;
  params.SetProperties(blinds.Clone());
  ORVBlindFX effect(params, &image, nullptr, &target);
  const uint32_t start = timeGetTime();
  effect.Run(target.GetBounds(), TRUE, FALSE);
  ASSERT_TRUE(effect.IsFinished());
  ASSERT_GE(timeGetTime() - start, 10000u);
  // About two of the twelve seconds are still to come; a player starved during the effect would
  // have stopped by now.
  ASSERT_TRUE(player.IsPlaying());

  // The limit of 20 seconds ends the loop if the player never finishes.
  while (player.IsPlaying() && timeGetTime() - start < 20000) {
    Sleep(10);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    controller.Run();
  }
  audio::RecordTo("");
  EXPECT_TRUE(player.IsFinished());
  const std::vector<int16_t> recorded = Samples16(out);
  ASSERT_GE(recorded.size(), expected.size());
  size_t mismatches = 0, first = expected.size();
  for (size_t i = 0; i < expected.size(); ++i)
    if (recorded[i] != expected[i] && mismatches++ == 0) first = i;
  // The samples are interleaved stereo, hence the halving: index 88200 is 1000 ms.
  EXPECT_EQ(mismatches, 0u) << "first at " << first / 2 * 1000 / 44100 << " ms";
}

}  // namespace
}  // namespace media_test
