// The AVI video stream on files ffmpeg makes: tracks and timing, frames
// compared with ffmpeg's own decoding, the sound track as PCM, and files
// that are missing or damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "media/avi_video.h"
#include "tests/media/avi_video_files.h"

namespace avi_video_test {
namespace {

using orv::test::kAviFrames;
using orv::test::kAviHeight;
using orv::test::kAviWidth;

// Bracketing the test body with AVIFileInit and AVIFileExit matters for lifetime: the KZAVI
// objects are locals of the tests, so they are destroyed before TearDown runs and the library
// outlives them.
class AviVideoTest : public ::testing::Test {
 protected:
  void SetUp() override { AVIFileInit(); }
  void TearDown() override { AVIFileExit(); }
};

// Pixels of the frame image whose colour is not ffmpeg's (top-down BGR
// rows); -1 when the sizes differ.
int Mismatches(const ORVDib& image, const std::vector<uint8_t>& reference) {
  // A size difference answers -1 and not a count, so the callers' comparison with 0 fails. The
  // check also keeps the indexing of reference below within its width * height * 3 bytes.
  if (image.Width() != kAviWidth || image.Height() != kAviHeight ||
      reference.size() != size_t(kAviWidth) * kAviHeight * 3)
    return -1;
  int mismatches = 0;
  for (int y = 0; y < kAviHeight; ++y)
    for (int x = 0; x < kAviWidth; ++x) {
      int32_t position = 0;
      const uint8_t* p = image.PixelAddress(x, y, &position);
      if (!p) return -1;
      // Just one byte is read before the depth is known: an 8-bit pixel is a single byte, and p[1]
      // or p[2] would belong to its neighbours or lie past the last row.
      uint8_t bgr[3] = {p[0], 0, 0};
      // A palette image holds indices while ffmpeg's reference holds colours, so the index goes
      // through the colour table first. Two palettes in a different order still compare equal if
      // the colours they give are the same.
      if (image.BitCount() == 8) {
        const RGBQUAD& c = image.Colours()[*p];
        bgr[0] = c.rgbBlue, bgr[1] = c.rgbGreen, bgr[2] = c.rgbRed;
      } else {
        bgr[1] = p[1], bgr[2] = p[2];
      }
      // The comparison adds 1 per differing pixel, however many of its components differ. The
      // reference is packed without row padding, so pixel (1, 2) starts at byte (2 * kAviWidth +
      // 1) * 3.
      mismatches += std::memcmp(bgr, &reference[(size_t(y) * kAviWidth + x) * 3], 3) != 0;
    }
  return mismatches;
}

TEST_F(AviVideoTest, OpensEveryKindWithItsTracksAndTiming) {
  for (const AviKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const bool sound = *kind.audio != 0;
    // The palette kinds are recognised by their ffmpeg options, so a new kind in kKinds that uses
    // pal8 is expected to open at 8 bits without a change here.
    const bool eight = std::strstr(kind.video, "pal8") != nullptr;
    KZAVI avi;
    ASSERT_TRUE(avi.Open(File(kind.name).path.c_str(), 24));
    EXPECT_TRUE(avi.HasVideo());
    EXPECT_EQ(avi.HasAudio(), sound ? TRUE : FALSE);
    int32_t frames = 0, microseconds = 0;
    avi.GetTiming(frames, microseconds);
    EXPECT_EQ(frames, kAviFrames);
    // The division drops the fraction: 15 frames a second give 66666 microseconds, 12 give 83333
    // and 30 give 33333.
    EXPECT_EQ(microseconds, 1000000 / kind.rate);
    const BITMAPINFOHEADER* format = avi.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->biWidth, kAviWidth);
    // A DIB header may carry a negative height for rows stored from the top, so the sign is
    // dropped before comparing.
    EXPECT_EQ(std::abs(format->biHeight), kAviHeight);
    // Frame 0 is decoded at once, 8 bits with a full colour table for a
    // palette file, else 24.
    ORVDib* image = avi.GetFrameImage();
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(image->IsEmpty());
    EXPECT_EQ(image->BitCount(), eight ? 8 : 24);
    if (eight) {
      EXPECT_EQ(image->GetHeader()->bmiHeader.biClrUsed, 256u);
    }
    EXPECT_EQ(avi.GetMaskImage(), nullptr);
    // The expected hint is a whole number of samples, cut down where the rates do not divide:
    // 11025 / 12 is 918 and 22050 / 12 is 1837, while 44100 / 15 is exactly 2940.
    if (sound) {
      // The sound reader's hint: one frame's samples (735 for 30 frames a
      // second at 22 050 Hz).
      EXPECT_EQ(avi.GetSamplesPerFrame(), kind.sampleRate / kind.rate);
      // The output format is PCM even for the kind whose track is IMA ADPCM; the channels and the
      // rate stay those of the track.
      const WAVEFORMATEX* out = avi.GetAudioOutputFormat();
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(out->wFormatTag, WAVE_FORMAT_PCM);
      EXPECT_EQ(out->nChannels, kind.channels);
      EXPECT_EQ(out->nSamplesPerSec, DWORD(kind.sampleRate));
      ASSERT_NE(avi.GetSoundFormat(), nullptr);
      ASSERT_NE(avi.GetSoundStreamInfo(), nullptr);
      EXPECT_GT(avi.GetSoundBytes(), 0u);
    } else {
      EXPECT_EQ(avi.GetAudioOutputFormat(), nullptr);
      EXPECT_EQ(avi.GetSoundBytes(), 0u);
    }
  }
  // The literal 735 pins the hint without going through the table, so a wrong rate in kKinds could
  // not make both sides of the comparison agree.
  KZAVI thirty;
  ASSERT_TRUE(thirty.Open(File("kz_raw24_30fps").path.c_str(), 24));
  EXPECT_EQ(thirty.GetSamplesPerFrame(), 735);
}

TEST_F(AviVideoTest, FramesMatchFfmpegsDecodingInAnyOrder) {
  // The order mixes a jump forward (to 7), jumps back (to 2 and to 0), a repeat (11 twice) and a
  // plain step (5 to 6). Frame 6 has to stay last, because the refusals below compare the image
  // with it.
  const int order[] = {7, 2, 11, 11, 0, 5, 6};
  for (const char* name : {"kz_raw24", "kz_pal8", "kz_pal8_u8", "kz_msvideo1", "kz_cinepak_s16"}) {
    SCOPED_TRACE(name);
    const std::string path = File(name).path;
    KZAVI avi;
    ASSERT_TRUE(avi.Open(path.c_str(), 24));
    // References are kept by frame number, so ffmpeg runs once for frame 11 although it is asked
    // for twice. The checks after the loop read entries 0, 5 and 6; a number missing from order
    // would give an empty vector there, and Mismatches would answer -1.
    std::map<int, std::vector<uint8_t>> reference;
    for (int n : order) {
      SCOPED_TRACE(n);
      if (!reference.count(n)) reference[n] = orv::test::ReferenceFrame(path, n);
      // Starting from 0 shows that DecodeFrame itself writes the -1.
      int32_t frameTime = 0;
      ASSERT_TRUE(avi.DecodeFrame(n, frameTime));
      EXPECT_EQ(frameTime, -1);  // the file's rate holds for every frame
      // The platform's decoder is ffmpeg's own: the same picture, whatever
      // the codec lost.
      EXPECT_EQ(Mismatches(*avi.GetFrameImage(), reference[n]), 0);
    }
    EXPECT_NE(reference[0], reference[5]) << "the frames differ, so the right one was compared";
    // Outside the stream: refused, and the image keeps frame 6.
    for (int n : {kAviFrames, kAviFrames + 100, -1}) {
      int32_t frameTime = 0;
      EXPECT_FALSE(avi.DecodeFrame(n, frameTime)) << n;
      EXPECT_EQ(Mismatches(*avi.GetFrameImage(), reference[6]), 0) << n;
    }
  }
}

TEST_F(AviVideoTest, SoundTrackReadsAsFfmpegDecodesIt) {
  for (const char* name : {"kz_cinepak_s16", "kz_pal8_u8", "kz_raw24_ima_44k"}) {
    SCOPED_TRACE(name);
    const std::string path = File(name).path;
    KZAVI avi;
    ASSERT_TRUE(avi.Open(path.c_str(), 24));
    ASSERT_TRUE(avi.HasAudio());
    const WAVEFORMATEX* out = avi.GetAudioOutputFormat();
    ASSERT_NE(out, nullptr);
    // The reference is made at the sample size the stream reports, so an 8-bit track is compared
    // as 8-bit PCM and a 16-bit one as 16-bit. DecodedSound keeps the rate and channels, which is
    // why the byte counts can be compared directly.
    const std::vector<uint8_t> expected = DecodedSound(path, out->wBitsPerSample);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(avi.GetSoundBytes(), expected.size());
    // Reads of an odd number of blocks, so they fall across the track's own.
    const uint32_t chunk = 777u * out->nBlockAlign;
    std::vector<uint8_t> got, buffer(chunk);
    // The loop ends in one of two ways: a refused read at the end of the track, or a read shorter
    // than asked. Adding a whole chunk to offset is right because the loop goes on only after a
    // full read.
    for (uint32_t offset = 0;; offset += chunk) {
      // ReadAudio takes the room in the buffer through bytes and gives back the amount read, so
      // the value is set again before each call.
      uint32_t bytes = chunk;
      if (!avi.ReadAudio(offset, buffer.data(), bytes)) break;
      // A successful read has to bring data; the end of the track is told by a refusal and not by
      // a success of zero bytes.
      ASSERT_GT(bytes, 0u);
      got.insert(got.end(), buffer.begin(), buffer.begin() + bytes);
      if (bytes < chunk) break;
    }
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    // A stretch from the middle, after the end has been read.
    const uint32_t middle = uint32_t(expected.size() / 2 / out->nBlockAlign * out->nBlockAlign);
    // The offset middle was divided and multiplied by nBlockAlign to land on the start of a block:
    // with 4-byte blocks and 30 bytes, 30 / 2 / 4 * 4 is 12. The 100 blocks asked for fit in the
    // buffer, which holds 777.
    uint32_t bytes = 100u * out->nBlockAlign;
    ASSERT_TRUE(avi.ReadAudio(middle, buffer.data(), bytes));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + bytes, expected.begin() + middle));
  }
  KZAVI silent;
  ASSERT_TRUE(silent.Open(File("kz_raw24").path.c_str(), 24));
  std::vector<uint8_t> buffer(64);
  uint32_t bytes = 64;
  EXPECT_FALSE(silent.ReadAudio(0, buffer.data(), bytes));
}

// Sound alone: no picture to show, a hint of a fifteenth of a second.
TEST_F(AviVideoTest, AFileOfSoundAloneHasNoPicture) {
  const std::string path = SoundOnlyFile(22050);
  KZAVI avi;
  ASSERT_TRUE(avi.Open(path.c_str(), 24));
  EXPECT_FALSE(avi.HasVideo());
  EXPECT_TRUE(avi.HasAudio());
  EXPECT_EQ(avi.GetFormat(), nullptr);
  EXPECT_EQ(avi.GetFrameImage(), nullptr);
  int32_t frameTime = 0;
  EXPECT_FALSE(avi.DecodeFrame(0, frameTime));
  EXPECT_EQ(avi.GetSamplesPerFrame(), 22050 / 15);
  const std::vector<uint8_t> expected = DecodedSound(path, 16);
  EXPECT_EQ(avi.GetSoundBytes(), expected.size());
  // The buffer is 100 bytes larger than the track, so this one read runs past the end. It must
  // still succeed and lower bytes to what was there; the resize then leaves exactly the sound for
  // the comparison.
  std::vector<uint8_t> got(expected.size() + 100);
  uint32_t bytes = uint32_t(got.size());
  ASSERT_TRUE(avi.ReadAudio(0, got.data(), bytes));
  got.resize(bytes);
  EXPECT_TRUE(got == expected);
  std::remove(path.c_str());
}

TEST_F(AviVideoTest, ReopeningAndClosingLeaveNothingBehind) {
  KZAVI avi;
  ASSERT_TRUE(avi.Open(File("kz_cinepak_s16").path.c_str(), 24));
  // This second Open comes without a Close. The first file had sound and no 8-bit picture, the
  // second is the reverse, so the two checks below would show a track or an image left from the
  // first.
  ASSERT_TRUE(avi.Open(File("kz_pal8").path.c_str(), 24));
  EXPECT_FALSE(avi.HasAudio());
  EXPECT_EQ(avi.GetFrameImage()->BitCount(), 8);
  // An Open that fails must also let go of the file that was open before it: the stream ends up
  // closed, not still on kz_pal8.
  ASSERT_FALSE(avi.Open(orv::test::VideoPath("kz_none.avi").c_str(), 24));
  EXPECT_FALSE(avi.HasVideo());
  EXPECT_EQ(avi.GetFormat(), nullptr);
  ASSERT_TRUE(avi.Open(File("kz_cinepak_s16").path.c_str(), 24));
  avi.Close();
  EXPECT_FALSE(avi.HasVideo());
  EXPECT_FALSE(avi.HasAudio());
  EXPECT_EQ(avi.GetFormat(), nullptr);
  EXPECT_EQ(avi.GetFrameImage(), nullptr);
  int32_t frameTime = 0;
  EXPECT_FALSE(avi.DecodeFrame(1, frameTime));
  std::vector<uint8_t> buffer(64);
  uint32_t bytes = 64;
  EXPECT_FALSE(avi.ReadAudio(0, buffer.data(), bytes));
  // The count starts at -1 so that the 0 of a closed stream is seen to be written. The frame time
  // stays above zero even then.
  int32_t frames = -1, microseconds = 0;
  avi.GetTiming(frames, microseconds);
  EXPECT_EQ(frames, 0);
  EXPECT_GT(microseconds, 0);
}

// Whatever is wrong with the file, Open either refuses it and leaves the
// stream closed, or what it opened decodes and reads without harm.
TEST_F(AviVideoTest, MissingAndDamagedFilesFailCleanly) {
  const std::string good = File("kz_cinepak_s16").path;
  const std::vector<uint8_t> bytes = orv::test::ReadBytes(good);
  // The size makes the cuts and overwrites below fit: at 2001 bytes the scrambled stretch runs
  // from 667 to 1267, and the cut 200 bytes before the end still lies behind the headers' first
  // 100.
  ASSERT_GT(bytes.size(), 2000u);
  struct Case {
    std::string name;
    std::vector<uint8_t> content;
    // With false, either outcome of Open is accepted, and the checks then depend on which one it
    // was.
    bool mustRefuse;
  };
  std::vector<Case> cases = {
      {"empty", {}, true},
      {"riff header only", {bytes.begin(), bytes.begin() + 12}, true},
      {"cut in the headers", {bytes.begin(), bytes.begin() + 100}, true},
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, true},
      {"cut in the frames", {bytes.begin(), bytes.begin() + bytes.size() / 2}, false},
      {"cut before the index", {bytes.begin(), bytes.end() - 200}, false},
  };
  std::vector<uint8_t> scrambled = bytes;
  for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 600; ++i) scrambled[i] = uint8_t(i * 37);
  cases.push_back({"frames overwritten", scrambled, false});
  // Setting the last byte of a little-endian word to 0x7F makes it huge yet still positive as a
  // signed number: 0x00000140 becomes 0x7F000140. Words reading LIST or strl are spared, so those
  // tags can still be found and the false sizes behind them are reached.
  std::vector<uint8_t> lying = bytes;
  // Every 32-bit word of the headers made huge.
  for (size_t i = 16; i < 600 && i + 4 <= lying.size(); i += 4)
    if (std::memcmp(&lying[i], "LIST", 4) && std::memcmp(&lying[i], "strl", 4)) lying[i + 3] = 0x7F;
  cases.push_back({"lying headers", lying, false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = orv::test::VideoPath("kz_damaged.avi");
    orv::test::WriteBytes(path, c.content);
    KZAVI avi;
    const BOOL opened = avi.Open(path.c_str(), 24);
    if (c.mustRefuse) {
      EXPECT_FALSE(opened);
    }
    if (!opened) {
      EXPECT_FALSE(avi.HasVideo());
      EXPECT_FALSE(avi.HasAudio());
      EXPECT_EQ(avi.GetFormat(), nullptr);
      EXPECT_EQ(avi.GetFrameImage(), nullptr);
      continue;
    }
    int32_t frames = 0, microseconds = 0;
    avi.GetTiming(frames, microseconds);
    EXPECT_GT(microseconds, 0);
    // The cap of 64 keeps a false frame count from running the loop for ages. The 2 added reach
    // past the end when the count is 64 or less: with 10 frames, 10 and 11 are asked for too. The
    // results are ignored, since damaged frames may fail.
    for (int32_t n = 0; n < std::min(frames, 64) + 2; ++n) {
      int32_t frameTime = 0;
      avi.DecodeFrame(n, frameTime);
    }
    std::vector<uint8_t> buffer(4096);
    // At most 49 reads of 4096 bytes are made, so a false track length cannot keep the loop going
    // either.
    for (uint32_t offset = 0; offset < 200000; offset += 4096) {
      uint32_t got = uint32_t(buffer.size());
      if (!avi.ReadAudio(offset, buffer.data(), got)) break;
    }
    std::remove(path.c_str());
  }
  KZAVI avi;
  EXPECT_FALSE(avi.Open(nullptr, 24));
  EXPECT_FALSE(avi.Open(orv::test::VideoPath("kz_missing.avi").c_str(), 24));
  EXPECT_FALSE(avi.Open(testing::TempDir().c_str(), 24)) << "a folder";
}

}  // namespace
}  // namespace avi_video_test
