// Sound objects in the real player, headless: a wave in the publication
// plays when its page starts, the recorded output is the sound as sox
// decodes it, and its stop notice fires an event that hides a picture.
#include "tests/media/wave_fixture.h"
#include "tests/objects/e2e_fixture.h"
#include "tools/sound_records.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kSoundSlot = 40;
constexpr int32_t kHideObject = 13;

// Where the first sound is in a recording, or its size.
size_t FirstSound(const std::vector<int16_t>& samples) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0) return i;
  return samples.size();
}

TEST(SoundE2E, AWaveOnItsPagePlaysAndItsStopHidesAPicture) {
  TempTree tree;
  const std::string wave = tree.Path("tone.wav");
  // Starting at its peak, so the recording shows where it begins.
  ASSERT_TRUE(media_test::Sox("-n -r 44100 -c 2 -b 16 " + wave + " synth 1.5 sine 440 0 25"));
  ASSERT_TRUE(media_test::Sox(wave + " " + tree.Path("decoded.wav")));
  const std::vector<int16_t> expected = media_test::Samples16(tree.Path("decoded.wav"));

  Show show;
  PictureFrame(show, show.Page(), 20, At(100, 100, 300, 200), show.Picture(Solid(200, 100, kRed)));
  w::AddInternalResourceData(show.Container(), kSoundSlot, media_test::ReadAll(wave));
  w::SoundRecord record;
  record.flags = w::kSoundPlaysWhenShown | w::kSoundStopsWave;
  record.mapIndices = {0};
  w::ObjectFolders sound = w::AddWaveObject(show.Page(), 10, record, kSoundSlot);
  // On its own stop notice the picture hides.
  w::Folder& event = w::AddEvent(*sound.events, {0});
  w::ActionCommon hide;
  hide.target = w::Code8{1, 1, 20};
  hide.code = kHideObject;
  hide.view = w::Code8{0, 3, 1};
  hide.page = w::Code8{0, 4, 1};
  w::AddAction(event, w::kPlainActionType, hide, true);
  w::AddSyncTrigger(*sound.map, 701, w::Code8{2, 0, 10});

  const std::string recording = tree.Path("out.wav");
  Played p = Play("wave-object", show.Container(), {1000, 2200}, {{"ORV_AUDIO_OUT", recording}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  auto playing = p.Snap(SnapName(1000));
  auto ended = p.Snap(SnapName(2200));
  ASSERT_TRUE(playing->Ok());
  ASSERT_TRUE(ended->Ok());
  EXPECT_EQ(playing->At(kPageX + 200, kPageY + 150), kRed);
  // Hidden when the sound stopped: the page shows there.
  EXPECT_EQ(ended->At(kPageX + 200, kPageY + 150), ended->At(kPageX + 10, kPageY + 10));
  EXPECT_NE(ended->At(kPageX + 200, kPageY + 150), kRed);

  const std::vector<int16_t> recorded = media_test::Samples16(recording);
  const size_t first = FirstSound(recorded);
  ASSERT_GE(recorded.size(), first + expected.size());
  // The page starts at once: the sound begins within its first 100 ms.
  EXPECT_LT(first, size_t(44100 / 10 * 2));
  size_t mismatches = 0;
  for (size_t i = 0; i < expected.size(); ++i) mismatches += recorded[first + i] != expected[i];
  EXPECT_EQ(mismatches, 0u);
  for (size_t i = first + expected.size(); i < recorded.size(); ++i)
    if (recorded[i] != 0) {
      ADD_FAILURE() << "sound after the end";
      break;
    }
}

}  // namespace
}  // namespace objects_e2e
