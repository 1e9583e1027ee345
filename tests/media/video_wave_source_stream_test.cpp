// The sound track of an AVI video as the wave channel's source: its plan,
// format and size in the PCM it delivers, what it lends, the wave player
// playing it as ffmpeg decodes it, and its going away while it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// The output's 16-bit stereo from ffmpeg's 16-bit decoding of a track
// (8-bit samples widened by ffmpeg as the output widens them); a mono
// track's sample goes to both sides.
std::vector<int16_t> AsStereo(const std::vector<uint8_t>& pcm16, int channels) {
  const size_t frames = pcm16.size() / 2 / size_t(channels);
  std::vector<int16_t> stereo(frames * 2);
  for (size_t i = 0; i < stereo.size(); ++i) {
    const size_t at = (i / 2 * size_t(channels) + (channels == 2 ? i % 2 : 0)) * 2;
    stereo[i] = int16_t(pcm16[at] | pcm16[at + 1] << 8);
  }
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

// The sound stream header's initial-frames count, as a file could give
// it: the ring has that many buffers, never more than 128.
TEST_F(VideoWaveSourceTest, TheInitialFramesCountSizesTheRing) {
  const std::vector<uint8_t> bytes = orv::test::ReadBytes(File("kz_cinepak_s16").path);
  size_t header = 0;
  for (size_t at = 0; at + 12 <= bytes.size() && !header; ++at)
    if (!std::memcmp(&bytes[at], "strh", 4) && !std::memcmp(&bytes[at + 8], "auds", 4)) header = at + 8;
  ASSERT_NE(header, 0u);
  struct Case {
    uint32_t initial;
    int32_t count;
  };
  for (const Case& c : {Case{0, 12}, Case{3, 3}, Case{0x7FFFFFFF, 128}}) {
    SCOPED_TRACE(c.initial);
    std::vector<uint8_t> patched = bytes;
    for (int i = 0; i < 4; ++i) patched[header + 16 + size_t(i)] = uint8_t(c.initial >> (8 * i));
    const std::string path = orv::test::VideoPath("kz_initial.avi");
    orv::test::WriteBytes(path, patched);
    KZAVI avi;
    ASSERT_TRUE(avi.Open(path.c_str(), 24));
    ORVVideoWaveSource source(&avi);
    ASSERT_TRUE(source.Open());
    int32_t count = 0, size = 0;
    source.GetBufferPlan(count, size);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(size, 88200 / 12 + 4);
    std::remove(path.c_str());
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
      const std::vector<int16_t> whole = AsStereo(DecodedSound(path, 16), format.nChannels);
      // The player starts at a whole sample.
      const size_t start = size_t(int64_t(startMs) * format.nSamplesPerSec / 1000) * 2;
      ASSERT_LT(start, whole.size());
      const std::vector<int16_t> recorded = Record(player);
      EXPECT_TRUE(player.IsFinished());
      media_test::ExpectSamples(recorded, {whole.begin() + ptrdiff_t(start), whole.end()}, 0);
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
