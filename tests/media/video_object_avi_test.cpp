// AVI files made by ffmpeg on the video object's own path: frames drawn at
// the times of the virtual clock as ffmpeg decodes them, the sound track on
// the wave channel driving the clock, a muted file on elapsed time, and a
// sound track that ends first carrying the play past its end.
#include "media/video_wave_source.h"
#include "tests/media/video_object_fixture.h"
#include "tests/platform/vfw/avi_files.h"

namespace video_object_test {
namespace {

class VideoAviTest : public VideoObjectTest {
 protected:
  // 160 x 120 at 10 frames a second for `seconds`, raw BGR, with a sine of
  // `soundSeconds` (none when 0) at 22050 Hz.
  std::string Avi(const std::string& name, double seconds, double soundSeconds) {
    const std::string path = files.Path(name);
    std::string args = "-f lavfi -i testsrc=size=160x120:rate=10:duration=" + std::to_string(seconds);
    if (soundSeconds > 0)
      args += " -f lavfi -i sine=frequency=440:sample_rate=22050:duration=" + std::to_string(soundSeconds) +
              " -c:a pcm_s16le -ac 1";
    args += " -c:v rawvideo -pix_fmt bgr24 " + path;
    EXPECT_TRUE(orv::test::Ffmpeg(args));
    return path;
  }
  // Probe points of frame k compared with ffmpeg's decoding.
  int Mismatches(const std::string& path, int k, const ORVRect& at) {
    const Bytes theirs = orv::test::ReferenceFrame(path, k);
    if (theirs.size() != size_t(160 * 120 * 3)) return -1;
    int bad = 0;
    for (int y = 3; y < 120; y += 13)
      for (int x = 5; x < 160; x += 17)
        if (Pixel(at.left + x, at.top + y) != RgbAt(theirs, 160, x, y)) ++bad;
    return bad;
  }
};

TEST_F(VideoAviTest, FramesFollowTheSoundTrackAsFfmpegDecodesThem) {
  const std::string path = Avi("sound.avi", 2, 2);
  const ORVRect r(40, 30, 200, 150);
  ORVPlayerVideo* video = AddVideo(10, r, Props::kFrameClock, path, orv::restype::kAvi);
  EnterWithSurfaces();
  ASSERT_TRUE(video->IsOpened());
  ASSERT_NE(video->GetSoundTrack(), nullptr);
  EXPECT_EQ(video->GetFrameDuration(), 100000u);
  EXPECT_EQ(video->GetFrameCount(), 20u);
  Verb(video, orv::action::kPlay);
  const uint32_t started = timeGetTime();
  for (int k : {1, 4, 9, 15}) {
    RunUntil(started + uint32_t(k) * 100 + 50);
    // The clock is the wave channel's position.
    const int32_t position = manager->GetWavePosition(video->GetSoundTrack());
    ASSERT_GE(position, 0);
    EXPECT_EQ(video->GetCurrentFrame(), uint32_t(position) / 100) << "at " << position << " ms";
    EXPECT_EQ(Mismatches(path, int(video->GetCurrentFrame()), r), 0) << "frame " << video->GetCurrentFrame();
  }
  RunUntil(started + 2300);
  EXPECT_FALSE(video->IsPlaying());
  EXPECT_EQ(video->GetCurrentFrame(), 19u);
  EXPECT_EQ(SyncCodes(video), (std::vector<uint32_t>{orv::action::kSyncStarted, orv::action::kSyncStopped}));
}

TEST_F(VideoAviTest, AMutedFilePlaysOnElapsedTime) {
  const std::string path = Avi("muted.avi", 1, 1);
  const ORVRect r(0, 0, 160, 120);
  ORVPlayerVideo* video = AddVideo(10, r, Props::kFrameClock, path, orv::restype::kAvi);
  video->GetVideoProperties()->mute = 1;
  EnterWithSurfaces();
  ASSERT_TRUE(video->IsOpened());
  EXPECT_EQ(video->GetSoundTrack(), nullptr);
  Verb(video, orv::action::kPlay);
  const uint32_t started = timeGetTime();
  RunUntil(started + 650);
  EXPECT_EQ(video->GetCurrentFrame(), 6u);
  EXPECT_EQ(Mismatches(path, 6, r), 0);
  RunUntil(started + 1100);
  EXPECT_FALSE(video->IsPlaying());
}

TEST_F(VideoAviTest, ASoundTrackThatEndsFirstEndsThePlay) {
  const std::string path = Avi("short_sound.avi", 2, 0.5);
  ORVPlayerVideo* video = AddVideo(10, ORVRect(0, 0, 160, 120), Props::kFrameClock, path, orv::restype::kAvi);
  EnterWithSurfaces();
  ASSERT_NE(video->GetSoundTrack(), nullptr);
  Verb(video, orv::action::kPlay);
  const uint32_t started = timeGetTime();
  RunUntil(started + 1200);
  EXPECT_FALSE(video->IsPlaying());
  const auto sync = BroadcastsFrom(video);
  ASSERT_EQ(sync.size(), 2u);
  EXPECT_LT(sync[1].at - started, 800u);
  EXPECT_EQ(video->GetCurrentFrame(), 19u);
}

}  // namespace
}  // namespace video_object_test
