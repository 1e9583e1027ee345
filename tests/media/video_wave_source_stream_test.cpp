// The sound track of an AVI video as the wave channel's source: its plan,
// format and size in the PCM it delivers, what it lends, the wave player
// playing it as ffmpeg decodes it, and its going away while it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/avi_video.h"
#include "media/sound_manager.h"
#include "media/video_wave_source.h"
#include "tests/media/avi_video_files.h"
#include "tests/media/sound_manager_fixture.h"
#include "tests/media/wave_player_fixture.h"

namespace avi_video_test {
namespace {

using orv::action::kWaveStarted;
using orv::action::kWaveStopped;

// PCM as the output carries it: 16-bit stereo, 8 bits widened, mono doubled.
std::vector<int16_t> AsOutput(const std::vector<uint8_t>& pcm, const WAVEFORMATEX& format) {
  std::vector<int16_t> samples;
  if (format.wBitsPerSample == 8)
    for (uint8_t b : pcm) samples.push_back(int16_t((b - 128) * 256));
  else
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) samples.push_back(int16_t(pcm[i] | pcm[i + 1] << 8));
  if (format.nChannels == 2) return samples;
  std::vector<int16_t> stereo;
  for (int16_t s : samples) stereo.insert(stereo.end(), {s, s});
  return stereo;
}

class VideoWaveSourceTest : public media_test::WavePlayerTest {
 protected:
  void SetUp() override {
    media_test::WavePlayerTest::SetUp();
    AVIFileInit();
  }
  void TearDown() override { AVIFileExit(); }
};

// The plan: the stream header's initial frames, or a second of frames,
// each a frame's sound and one block; format and size are the PCM the
// stream delivers, for a compressed track too.
TEST_F(VideoWaveSourceTest, PlanFormatAndSizeAreThoseOfTheDeliveredPcm) {
  for (const char* name : {"kz_cinepak_s16", "kz_pal8_u8", "kz_raw24_ima_44k"}) {
    SCOPED_TRACE(name);
    const AviKind& kind = Kind(name);
    KZAVI avi;
    ASSERT_TRUE(avi.Open(File(name).path.c_str(), 24));
    ORVVideoWaveSource source(&avi);
    ASSERT_TRUE(source.Open());
    const WAVEFORMATEX* format = source.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format->nChannels, kind.channels);
    EXPECT_EQ(format->wBitsPerSample, std::string(kind.audio) == "pcm_u8" ? 8 : 16);
    EXPECT_EQ(format->nBlockAlign, format->nChannels * format->wBitsPerSample / 8);
    EXPECT_EQ(source.GetDataSize(), DecodedSound(File(name).path, format->wBitsPerSample).size());
    int32_t count = 0, bytes = 0;
    source.GetBufferPlan(count, bytes);
    const DWORD initial = avi.GetSoundStreamInfo()->dwInitialFrames;
    EXPECT_EQ(count, initial ? int32_t(initial) : kind.rate);
    EXPECT_EQ(bytes, int32_t(format->nAvgBytesPerSec) / kind.rate + format->nBlockAlign);
  }
}

TEST_F(VideoWaveSourceTest, LendsAtMostWhatIsAskedOneBufferAtATime) {
  const std::string path = File("kz_cinepak_s16").path;
  const std::vector<uint8_t> pcm = DecodedSound(path, 16);
  KZAVI avi;
  ASSERT_TRUE(avi.Open(path.c_str(), 24));
  ORVVideoWaveSource source(&avi);
  const uint8_t* data = nullptr;
  uint32_t length = 100;
  EXPECT_EQ(source.Lock(0, data, length), -1) << "not open";
  ASSERT_TRUE(source.Open());
  int32_t count = 0, bytes = 0;
  source.GetBufferPlan(count, bytes);
  ASSERT_GT(count, 2);

  struct Case {
    uint32_t offset, asked, lent;
  };
  const uint32_t size = source.GetDataSize();
  // A buffer lends whole samples.
  const uint32_t whole = uint32_t(bytes) / source.GetFormat()->nBlockAlign * source.GetFormat()->nBlockAlign;
  const Case cases[] = {
      {0, 100, 100},                                  // less than a buffer: what was asked
      {4000, uint32_t(bytes) * 3, whole},  // more: one buffer's whole samples
      {size - 40, 400, 40},                          // across the end: what there is
  };
  std::vector<int32_t> handles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    length = c.asked;
    const int32_t handle = source.Lock(c.offset, data, length);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(std::count(handles.begin(), handles.end(), handle), 0) << "a buffer of its own";
    handles.push_back(handle);
    ASSERT_EQ(length, c.lent);
    EXPECT_TRUE(std::equal(data, data + length, pcm.begin() + c.offset));
  }
  length = 100;
  EXPECT_EQ(source.Lock(size, data, length), -1) << "past the end";
  // Every buffer lent: none left until one comes back.
  while (int32_t(handles.size()) < count) {
    length = 100;
    handles.push_back(source.Lock(0, data, length));
    ASSERT_NE(handles.back(), -1);
  }
  length = 100;
  EXPECT_EQ(source.Lock(0, data, length), -1);
  source.Unlock(handles[1]);
  length = 100;
  EXPECT_EQ(source.Lock(200, data, length), handles[1]);
  EXPECT_TRUE(std::equal(data, data + length, pcm.begin() + 200));
  source.Close();
  length = 100;
  EXPECT_EQ(source.Lock(0, data, length), -1) << "closed";
}

// The wave player streams the track to the output: the recording is
// ffmpeg's decoding of it, sample for sample, whole or from a start time.
TEST_F(VideoWaveSourceTest, PlaysThroughTheWavePlayerAsFfmpegDecodesIt) {
  for (const char* name : {"kz_msvideo1_s16_44k", "kz_raw24_u8_44k", "kz_raw24_ima_44k"}) {
    for (int32_t startMs : {0, 300}) {
      SCOPED_TRACE(std::string(name) + " from " + std::to_string(startMs));
      const std::string path = File(name).path;
      KZAVI avi;
      ASSERT_TRUE(avi.Open(path.c_str(), 24));
      ORVVideoWaveSource source(&avi);
      ORVWavePlayer player(&controller);
      ASSERT_TRUE(player.Play(&source, 0, startMs, -1));
      const WAVEFORMATEX format = *source.GetFormat();
      const std::vector<uint8_t> pcm = DecodedSound(path, format.wBitsPerSample);
      const size_t start = size_t(int64_t(startMs) * format.nAvgBytesPerSec / 1000 / format.nBlockAlign *
                                  format.nBlockAlign);
      ASSERT_LT(start, pcm.size());
      const std::vector<int16_t> recorded = Record(player);
      EXPECT_TRUE(player.IsFinished());
      media_test::ExpectSamples(recorded, AsOutput({pcm.begin() + ptrdiff_t(start), pcm.end()}, format), 0);
      player.Close();
    }
  }
}

class VideoWaveSourceManagerTest : public sound_test::SoundManagerTest {
 protected:
  void SetUp() override {
    sound_test::SoundManagerTest::SetUp();
    AVIFileInit();
  }
  void TearDown() override {
    AVIFileExit();
    sound_test::SoundManagerTest::TearDown();
  }
};

// A source deleted while the channel plays it: the channel lets it go
// first, without a stop notice, and plays on with the next sound.
TEST_F(VideoWaveSourceManagerTest, ASourceGoingAwayIsReleasedByTheChannelFirst) {
  sound_test::Listener owner(1);
  KZAVI avi;
  ASSERT_TRUE(avi.Open(File("kz_msvideo1_s16_44k").path.c_str(), 24));
  auto source = std::make_unique<ORVVideoWaveSource>(&avi);
  const int32_t length = manager->PlayWaveSource(source.get(), &owner, 0, 0, -1);
  EXPECT_GT(length, 500);
  RunFor(200);
  EXPECT_GE(manager->GetWavePosition(source.get()), 0);
  ORVVideoWaveSource* gone = source.get();
  source.reset();
  EXPECT_FALSE(manager->GetWavePlayer()->IsOpen());
  EXPECT_EQ(manager->GetWavePosition(gone), -1);
  RunFor(1000);
  EXPECT_EQ(sound_test::VerbsOf(1), (std::vector<uint32_t>{kWaveStarted}));

  // The next play of the channel is unharmed.
  ORVVideoWaveSource next(&avi);
  EXPECT_GT(manager->PlayWaveSource(&next, &owner, 0, 0, -1), 500);
  RunFor(2000);
  EXPECT_EQ(manager->GetWavePosition(&next), -2) << "finished on its own";
  EXPECT_EQ(sound_test::VerbsOf(1), (std::vector<uint32_t>{kWaveStarted, kWaveStarted, kWaveStopped}));
}

}  // namespace
}  // namespace avi_video_test
