// The compression manager: ADPCM decoded as sox decodes it, PCM converted
// exactly, sizes that hold what a conversion makes, refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/vfw/acm.h"
#include "tests/platform/audio/sound_files.h"

namespace orv::test {
namespace {

// Drives the stream calls from open to close and checks the bytes, counts and error codes that
// come back. Convert is the one-shot path: it opens a stream, asks how large the result can be,
// allocates that much, converts, and trims the buffer to what was made. The decoding and PCM tests
// compare its result with a sox reference or with values worked out by hand. Streams are opened
// and closed within each test, so none is shared.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
  WORD align = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// Converts all of `in` in one call; the made bytes, or empty on failure.
std::vector<uint8_t> Convert(const WAVEFORMATEX* from, const WAVEFORMATEX& to, const std::vector<uint8_t>& in,
                             DWORD* used = nullptr) {
  HACMSTREAM s = nullptr;
  // A refused format pair gives an empty vector, so callers check the size before they read
  // samples from the result.
  if (acmStreamOpen(&s, nullptr, from, &to, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) return {};
  DWORD size = 0;
  // The checks here are EXPECT, not ASSERT: gtest's ASSERT macros need a void function, and going
  // on lets the stream still be closed.
  EXPECT_EQ(acmStreamSize(s, static_cast<DWORD>(in.size()), &size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
  std::vector<uint8_t> out(size);
  ACMSTREAMHEADER h{};
  h.cbStruct = sizeof h;
  // The header only points into `in` and `out`, so neither may be resized until it is unprepared.
  h.pbSrc = const_cast<uint8_t*>(in.data());
  h.cbSrcLength = static_cast<DWORD>(in.size());
  h.pbDst = out.data();
  h.cbDstLength = size;
  EXPECT_EQ(acmStreamPrepareHeader(s, &h, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(acmStreamConvert(s, &h, ACM_STREAMCONVERTF_BLOCKALIGN), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE);
  EXPECT_LE(h.cbDstLengthUsed, size);
  EXPECT_EQ(acmStreamUnprepareHeader(s, &h, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(acmStreamClose(s, 0), MMSYSERR_NOERROR);
  if (used) *used = h.cbSrcLengthUsed;
  // The size asked for beforehand is an upper bound; without the trim, unused zero bytes at the
  // end would break the exact comparisons.
  out.resize(h.cbDstLengthUsed);
  return out;
}

// `name` also becomes the gtest suffix, so it must be unique and hold only letters, digits or
// underscores; `encoding` goes into sox's -e option.
struct AdpcmCase {
  const char* name;
  const char* encoding;
  WORD channels;
};

class AcmDecodes : public testing::TestWithParam<AdpcmCase> {};

TEST_P(AcmDecodes, AdpcmAsSoxDoesWithinRounding) {
  const AdpcmCase& c = GetParam();
  WaveFile wave, ref;
  // In stereo each channel gets its own tone, so swapped channels would not pass for a match.
  ASSERT_TRUE(MakeWithReference(c.name,
                                "-n -r 22050 -c " + std::to_string(c.channels) + " -b 16 -e " + c.encoding +
                                    " %s synth 0.3 sine 500 sine 700",
                                "-b 16 -e signed-integer", &wave, &ref));
  WAVEFORMATEX to = Pcm(c.channels, 22050, 16);
  DWORD used = 0;
  std::vector<uint8_t> out = Convert(&wave.Format(), to, wave.data, &used);
  ASSERT_FALSE(out.empty());
  // A partial block at the end must be left unread: 2500 bytes in blocks of 1024 would give 2048
  // used, as 2500 % 1024 is 452.
  EXPECT_EQ(used, wave.data.size() - wave.data.size() % wave.Format().nBlockAlign);
  std::vector<int16_t> expected = ref.Samples();
  // Must hold before the loop below, which indexes `got` by the length of `expected`; each sample
  // takes two bytes.
  ASSERT_EQ(out.size(), expected.size() * 2);
  const int16_t* got = reinterpret_cast<const int16_t*>(out.data());
  int worst = 0;
  for (size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs(got[i] - expected[i]));
  EXPECT_LE(worst, 128);

  // Blocks are converted whole: a destination of two blocks' samples takes
  // two blocks.
  HACMSTREAM s;
  ASSERT_EQ(acmStreamOpen(&s, nullptr, &wave.Format(), &to, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
  DWORD block = wave.Format().nBlockAlign, blockOut = 0, back = 0;
  ASSERT_EQ(acmStreamSize(s, block, &blockOut, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
  // Asks the reverse question: how much source fills two blocks' worth of output.
  ASSERT_EQ(acmStreamSize(s, blockOut * 2, &back, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOERROR);
  EXPECT_EQ(back, block * 2);
  // The spare half block must stay unused. Four blocks are offered and room is given for two and a
  // half, so the destination sets the limit, not the source.
  std::vector<uint8_t> two(blockOut * 2 + blockOut / 2);
  ACMSTREAMHEADER h{};
  h.cbStruct = sizeof h;
  h.pbSrc = wave.data.data();
  h.cbSrcLength = block * 4;
  h.pbDst = two.data();
  h.cbDstLength = static_cast<DWORD>(two.size());
  ASSERT_EQ(acmStreamConvert(s, &h, ACM_STREAMCONVERTF_BLOCKALIGN), MMSYSERR_NOERROR);
  EXPECT_EQ(h.cbSrcLengthUsed, block * 2);
  EXPECT_EQ(h.cbDstLengthUsed, blockOut * 2);
  EXPECT_EQ(acmStreamClose(s, 0), MMSYSERR_NOERROR);
}

INSTANTIATE_TEST_SUITE_P(Formats, AcmDecodes,
                         testing::Values(AdpcmCase{"ImaMono", "ima-adpcm", 1}, AdpcmCase{"ImaStereo", "ima-adpcm", 2},
                                         AdpcmCase{"MsMono", "ms-adpcm", 1}, AdpcmCase{"MsStereo", "ms-adpcm", 2}),
                         [](const testing::TestParamInfo<AdpcmCase>& i) { return std::string(i.param.name); });

TEST(Acm, ConvertsPcmBitsAndChannelsExactly) {
  // 16-bit stereo frames to 8-bit stereo, and 8-bit mono to 16-bit stereo.
  WAVEFORMATEX s16 = Pcm(2, 11025, 16), u8 = Pcm(2, 11025, 8), m8 = Pcm(1, 11025, 8);
  std::vector<int16_t> frames = {0, 256, -32768, 32767, 1000, -1000};
  std::vector<uint8_t> in(reinterpret_cast<uint8_t*>(frames.data()),
                          reinterpret_cast<uint8_t*>(frames.data()) + frames.size() * 2);
  std::vector<uint8_t> eight = Convert(&s16, u8, in);
  // Each sample is its high byte plus 128, rounded down: 1000 gives 3 + 128 = 131, and -1000 gives
  // -4 + 128 = 124, where cutting toward zero would give 125.
  std::vector<uint8_t> expected8 = {128, 129, 0, 255, 131, 124};
  EXPECT_EQ(eight, expected8);
  std::vector<uint8_t> mono = {0, 128, 255};
  std::vector<uint8_t> sixteen = Convert(&m8, s16, mono);
  // Three mono frames become three stereo frames of 4 bytes; this guards the six samples read
  // next.
  ASSERT_EQ(sixteen.size(), 12u);
  const int16_t* v = reinterpret_cast<const int16_t*>(sixteen.data());
  std::vector<int16_t> got(v, v + 6);
  // Each byte becomes (v - 128) * 256, written to both channels: 0 gives -32768, 128 gives 0, and
  // 255 gives 32512 rather than 32767.
  std::vector<int16_t> expected16 = {-32768, -32768, 0, 0, 32512, 32512};
  EXPECT_EQ(got, expected16);
  // Stereo to mono is the mean of the two.
  WAVEFORMATEX m16 = Pcm(1, 11025, 16);
  std::vector<int16_t> pair = {1000, 3000, -2000, 2000};
  std::vector<uint8_t> pairBytes(reinterpret_cast<uint8_t*>(pair.data()), reinterpret_cast<uint8_t*>(pair.data()) + 8);
  std::vector<uint8_t> one = Convert(&s16, m16, pairBytes);
  ASSERT_EQ(one.size(), 4u);
  const int16_t* m = reinterpret_cast<const int16_t*>(one.data());
  // (1000 + 3000) / 2 is 2000, and -2000 and 2000 cancel to 0.
  EXPECT_EQ(m[0], 2000);
  EXPECT_EQ(m[1], 0);
}

TEST(Acm, RefusesWhatItCannotConvert) {
  WAVEFORMATEX s16 = Pcm(2, 22050, 16);
  WAVEFORMATEX other = Pcm(2, 44100, 16);
  WAVEFORMATEX gsm{WAVE_FORMAT_GSM610, 1, 8000, 1625, 65, 0, 0};
  WAVEFORMATEX zeroBlocks{WAVE_FORMAT_ADPCM, 1, 22050, 11155, 0, 4, 0};
  // In IMA ADPCM each channel's header takes 4 bytes, so two channels use up all 8 bytes of the
  // block.
  WAVEFORMATEX tinyBlocks{WAVE_FORMAT_IMA_ADPCM, 2, 22050, 11155, 8, 4, 0};  // no room past the headers
  WAVEFORMATEX noChannels{WAVE_FORMAT_IMA_ADPCM, 0, 22050, 11155, 512, 4, 0};
  // Rate and channels match s16, so compression is the only thing left to refuse.
  WAVEFORMATEX toAdpcm{WAVE_FORMAT_IMA_ADPCM, 2, 22050, 22311, 1024, 4, 0};
  struct Case {
    const char* name;
    const WAVEFORMATEX *from, *to;
  };
  const Case cases[] = {{"rate change", &s16, &other},       {"codec not decoded here", &gsm, &s16},
                        {"no block alignment", &zeroBlocks, &s16}, {"blocks without samples", &tinyBlocks, &s16},
                        {"no channels", &noChannels, &s16},  {"to a compressed format", &s16, &toAdpcm}};
  for (const Case& c : cases) {
    // Starts as a non-null value so that the check for null proves a failed open clears the
    // handle.
    HACMSTREAM s = reinterpret_cast<HACMSTREAM>(1);
    EXPECT_EQ(acmStreamOpen(&s, nullptr, c.from, c.to, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE) << c.name;
    EXPECT_EQ(s, nullptr) << c.name;
    // A query takes no handle pointer and must give the same answer as a real open.
    EXPECT_EQ(acmStreamOpen(nullptr, nullptr, c.from, c.to, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), ACMERR_NOTPOSSIBLE)
        << c.name;
  }
  HACMSTREAM s;
  // The next line shows this same format pair accepted, so the error here comes from the flag
  // alone.
  EXPECT_EQ(acmStreamOpen(&s, nullptr, &s16, &s16, nullptr, 0, 0, ACM_STREAMOPENF_ASYNC), MMSYSERR_INVALFLAG);
  EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &s16, &s16, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), MMSYSERR_NOERROR);
  DWORD size;
  EXPECT_EQ(acmStreamSize(nullptr, 100, &size, 0), MMSYSERR_INVALHANDLE);
  ACMSTREAMHEADER h{};
  h.cbStruct = sizeof h;
  EXPECT_EQ(acmStreamConvert(nullptr, &h, 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(acmStreamClose(nullptr, 0), MMSYSERR_INVALHANDLE);
}

}  // namespace
}  // namespace orv::test
