// AVI sound tracks made by ffmpeg, PCM, IMA and MS ADPCM, read as PCM and
// streamed through the wave player: what is read and what the output
// records match ffmpeg's own decoding of the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/avi_audio.h"
#include "media/wave_source.h"
#include "platform/vfw/avifile.h"
#include "tests/media/wave_player_fixture.h"
#include "tests/platform/vfw/avi_files.h"

namespace media_test {
namespace {

// A sound track kind: ffmpeg's codec, channels, bits of the PCM it decodes to.
struct Track {
  const char* name;
  const char* codec;
  int channels;
  int bits;
};
const Track kTracks[] = {
    {"pcm16-stereo", "pcm_s16le", 2, 16},
    {"pcm8-mono", "pcm_u8", 1, 8},
    {"ima-mono", "adpcm_ima_wav", 1, 16},
    {"ima-stereo", "adpcm_ima_wav", 2, 16},
    {"ms-stereo", "adpcm_ms", 2, 16},
};

// The AVI's first sound track, opened through the AVI file layer.
struct AviTrack {
  explicit AviTrack(const std::string& path) {
    AVIFileInit();
    if (AVIFileOpen(&file, path.c_str(), OF_READ, nullptr) != AVIERR_OK) return;
    if (AVIFileGetStream(file, &stream, streamtypeAUDIO, 0) != AVIERR_OK) return;
    LONG size = 0;
    if (AVIStreamReadFormat(stream, 0, nullptr, &size) != AVIERR_OK || size < 18) return;
    format.resize(size_t(size));
    if (AVIStreamReadFormat(stream, 0, format.data(), &size) != AVIERR_OK) format.clear();
  }
  ~AviTrack() {
    if (stream) AVIStreamRelease(stream);
    if (file) AVIFileRelease(file);
    AVIFileExit();
  }
  const WAVEFORMATEX* Format() const {
    return format.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(format.data());
  }
  PAVIFILE file = nullptr;
  PAVISTREAM stream = nullptr;
  std::vector<uint8_t> format;
};

// The track as the video's wave source lends it: one frame's worth a buffer.
class TrackSource : public ORVWaveSource {
 public:
  TrackSource(KZAVIAudio& audio, uint32_t samples, int32_t framesPerSecond)
      : audio(audio), samples(samples), fps(framesPerSecond) {}
  BOOL Open() override { return TRUE; }
  void Close() override {}
  void GetBufferPlan(int32_t& count, int32_t& bytes) override {
    count = fps;
    bytes = int32_t(Format().nAvgBytesPerSec) / fps + Format().nBlockAlign;
  }
  const WAVEFORMATEX* GetFormat() override { return &audio.GetOutputFormat(); }
  uint32_t GetDataSize() override { return samples * Format().nBlockAlign; }
  int32_t Lock(uint32_t offset, const uint8_t*& data, uint32_t& length) override {
    const int32_t align = Format().nBlockAlign;
    const int32_t slot = int32_t(next++ % kSlots);
    buffers[slot].resize(length);
    int32_t bytes = int32_t(length);
    if (!audio.Read(int32_t(offset) / align, int32_t(length) / align, buffers[slot].data(), bytes)) return -1;
    data = buffers[slot].data();
    length = uint32_t(bytes);
    return slot;
  }
  void Unlock(int32_t) override {}
  ORVWaveSource* Clone() override { return nullptr; }

 private:
  const WAVEFORMATEX& Format() const { return audio.GetOutputFormat(); }
  static constexpr uint32_t kSlots = 64;
  KZAVIAudio& audio;
  uint32_t samples;
  int32_t fps;
  uint32_t next = 0;
  std::vector<uint8_t> buffers[kSlots];
};

class AviAudioTest : public WavePlayerTest {
 protected:
  // A 15-frame-a-second picture and 1.3 s of a 441 Hz sine at the output's rate.
  std::string MakeAvi(const Track& t) {
    const std::string path = files.Path(std::string(t.name) + ".avi");
    EXPECT_TRUE(orv::test::Ffmpeg("-f lavfi -i testsrc=size=32x24:rate=15:duration=1.5 -f lavfi -i "
                                  "sine=frequency=441:sample_rate=44100:duration=1.3 -ac " +
                                  std::to_string(t.channels) + " -c:v rawvideo -pix_fmt bgr24 -c:a " + t.codec + " " +
                                  path));
    return path;
  }
  // ffmpeg's decoding of the track as raw PCM of its own width.
  Bytes Decoded(const std::string& avi, const Track& t) {
    const std::string raw = avi + ".raw";
    const std::string to = t.bits == 16 ? "-f s16le -acodec pcm_s16le" : "-f u8 -acodec pcm_u8";
    EXPECT_TRUE(orv::test::Ffmpeg("-i " + avi + " -map 0:a " + to + " " + raw));
    return ReadAll(raw);
  }
};

// PCM as the output carries it: 16-bit stereo, 8 bits widened, mono doubled.
std::vector<int16_t> AsOutput(const Bytes& pcm, const Track& t) {
  std::vector<int16_t> samples;
  if (t.bits == 8)
    for (uint8_t b : pcm) samples.push_back(int16_t((b - 128) * 256));
  else
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) samples.push_back(int16_t(pcm[i] | pcm[i + 1] << 8));
  if (t.channels == 2) return samples;
  std::vector<int16_t> stereo;
  for (int16_t s : samples) stereo.insert(stereo.end(), {s, s});
  return stereo;
}

TEST_F(AviAudioTest, TracksReadAsFfmpegDecodesThem) {
  for (const Track& t : kTracks) {
    SCOPED_TRACE(t.name);
    const std::string avi = MakeAvi(t);
    AviTrack track(avi);
    ASSERT_NE(track.Format(), nullptr);
    KZAVIAudio audio(track.Format(), track.stream, 44100 / 15);
    const WAVEFORMATEX& out = audio.GetOutputFormat();
    EXPECT_EQ(out.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(out.nChannels, t.channels);
    EXPECT_EQ(out.nSamplesPerSec, 44100u);
    EXPECT_EQ(out.wBitsPerSample, t.bits);
    if (track.Format()->wFormatTag == WAVE_FORMAT_PCM) {
      EXPECT_EQ(audio.GetGranule(), 1);
    } else {
      // The samples a block holds, as the format's extra bytes say.
      ASSERT_GE(track.format.size(), 20u);
      EXPECT_EQ(audio.GetGranule(), track.format[18] | track.format[19] << 8);
    }
    // Reads of an odd size, so that they fall across the blocks.
    const Bytes expected = Decoded(avi, t);
    const int32_t align = out.nBlockAlign;
    Bytes got;
    std::vector<uint8_t> chunk(size_t(1001 * align));
    for (int32_t first = 0;; first += 1001) {
      int32_t bytes = int32_t(chunk.size());
      if (!audio.Read(first, 1001, chunk.data(), bytes)) break;
      ASSERT_GT(bytes, 0);
      got.insert(got.end(), chunk.begin(), chunk.begin() + bytes);
      if (bytes < int32_t(chunk.size())) break;
    }
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the same decoder, the same samples";
  }
}

TEST_F(AviAudioTest, ReadsBackwardsShortAtTheEndAndRefusedPastIt) {
  const Track& t = kTracks[2];
  const std::string avi = MakeAvi(t);
  const Bytes expected = Decoded(avi, t);
  AviTrack track(avi);
  KZAVIAudio audio(track.Format(), track.stream, 100);
  const int32_t total = int32_t(expected.size() / 2);
  std::vector<uint8_t> buffer(4000);
  auto readAt = [&](int32_t first, int32_t count, int32_t room) {
    int32_t bytes = room;
    const BOOL ok = audio.Read(first, count, buffer.data(), bytes);
    return std::make_pair(ok, ok ? Bytes(buffer.begin(), buffer.begin() + bytes) : Bytes());
  };
  auto slice = [&](int32_t first, int32_t count) {
    return Bytes(expected.begin() + first * 2, expected.begin() + (first + count) * 2);
  };
  // A late stretch, then an early one: the buffer is filled afresh.
  EXPECT_EQ(readAt(total - 1500, 1000, 4000).second, slice(total - 1500, 1000));
  EXPECT_EQ(readAt(10, 1000, 4000).second, slice(10, 1000));
  // Across the end: what there is.
  EXPECT_EQ(readAt(total - 300, 1000, 4000).second, slice(total - 300, 300));
  // Past the end, a buffer too small, a negative start: refused.
  EXPECT_FALSE(readAt(total, 10, 4000).first);
  EXPECT_FALSE(readAt(0, 1000, 1999).first);
  EXPECT_FALSE(readAt(-1, 10, 4000).first);
}

TEST_F(AviAudioTest, AFormatItCannotUseMakesTheTrackUnreadable) {
  const std::string avi = MakeAvi(kTracks[0]);
  AviTrack track(avi);
  ASSERT_NE(track.Format(), nullptr);
  struct Case {
    const char* name;
    void (*damage)(WAVEFORMATEX&);
  };
  const Case cases[] = {
      {"no channels", [](WAVEFORMATEX& f) { f.nChannels = 0; }},
      {"no rate", [](WAVEFORMATEX& f) { f.nSamplesPerSec = 0; }},
      {"no block alignment", [](WAVEFORMATEX& f) { f.nBlockAlign = 0; }},
      {"24-bit PCM", [](WAVEFORMATEX& f) { f.wBitsPerSample = 24, f.nBlockAlign = 6, f.nAvgBytesPerSec = 264600; }},
      {"a codec nobody decodes", [](WAVEFORMATEX& f) { f.wFormatTag = 0x7777, f.cbSize = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WAVEFORMATEX damaged = *track.Format();
    c.damage(damaged);
    KZAVIAudio audio(&damaged, track.stream, 100);
    EXPECT_EQ(audio.GetGranule(), -1);
    std::vector<uint8_t> buffer(400);
    int32_t bytes = 400;
    EXPECT_FALSE(audio.Read(0, 10, buffer.data(), bytes));
  }
}

TEST_F(AviAudioTest, TracksStreamThroughTheWavePlayer) {
  for (const Track& t : kTracks) {
    SCOPED_TRACE(t.name);
    const std::string avi = MakeAvi(t);
    AviTrack track(avi);
    KZAVIAudio audio(track.Format(), track.stream, 44100 / 15);
    const Bytes pcm = Decoded(avi, t);
    TrackSource source(audio, uint32_t(pcm.size() / audio.GetOutputFormat().nBlockAlign), 15);
    ORVWavePlayer player(&controller);
    ASSERT_TRUE(player.Play(&source, 0, 0, -1));
    const std::vector<int16_t> recorded = Record(player);
    EXPECT_TRUE(player.IsFinished());
    ExpectSamples(recorded, AsOutput(pcm, t), 0);
  }
}

}  // namespace
}  // namespace media_test
