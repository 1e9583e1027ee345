// The AVI file layer against files ffmpeg makes: the records, the frames
// (compared with ffmpeg's own decoding), the sound track's bytes, and
// files it must refuse or survive.
#include "platform/vfw/avifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/mm/wave_format.h"
#include "tests/platform/vfw/avi_files.h"

namespace orv::test {
namespace {

// Checks the AVI reading layer against sources that do not depend on it: ffmpeg's decoding for
// pictures and the original PCM for sound. Kind and File turn a name from this table into a file
// that is made on first use and then shared by the tests, so a test that needs damage works on a
// copy of the bytes. OpenAvi holds the handles of one test and releases them at its end. The last
// tests patch RIFF fields with the small byte helpers and send the result through
// ReadsWithoutCrash, which opens, decodes and reads as a player would.
const AviKind kKinds[] = {
    {"raw24", "-c:v rawvideo -pix_fmt bgr24", 10, "", 0, 0},
    {"raw24_u8", "-c:v rawvideo -pix_fmt bgr24", 10, "pcm_u8", 22050, 1},
    {"pal8", "-c:v rawvideo -pix_fmt pal8", 10, "", 0, 0},
    {"msvideo1_s16", "-c:v msvideo1", 15, "pcm_s16le", 11025, 2},
    {"cinepak_u8", "-c:v cinepak", 12, "pcm_u8", 22050, 1},
};

// A name missing from the table ends the whole run, as there is no kind to return a reference to.
const AviKind& Kind(const std::string& name) {
  for (const AviKind& k : kKinds)
    if (name == k.name) return k;
  std::abort();
}

// The reference stays good for the whole run: MadeAvi keeps the files in a std::map, whose
// elements do not move when others are added.
const AviFile& File(const std::string& name) { return MadeAvi(Kind(name)); }

// The file's video or sound stream, released with the file at the end.
class OpenAvi {
 public:
  // Keeps the result instead of asserting, so that tests can look at a refused file too. The
  // default initialisers run before this body, which makes file null on the way in.
  explicit OpenAvi(const std::string& path) { result = AVIFileOpen(&file, path.c_str(), OF_READ, nullptr); }
  ~OpenAvi() {
    for (PAVISTREAM s : streams) AVIStreamRelease(s);
    if (file) AVIFileRelease(file);
  }
  // Returns null when there is no such stream. A successful call adds one reference and one list
  // entry, so asking twice for the same stream is balanced by two releases in the destructor.
  PAVISTREAM Stream(DWORD type) {
    PAVISTREAM s = nullptr;
    if (AVIFileGetStream(file, &s, type, 0) == AVIERR_OK) streams.push_back(s);
    return s;
  }
  HRESULT result;
  PAVIFILE file = nullptr;
  std::vector<PAVISTREAM> streams;
};

// The largest difference of any byte between a bottom-up packed DIB of
// 24 bits and ffmpeg's top-down rows (-1 when the sizes differ).
int DifferenceFromReference(const void* packed, const std::vector<uint8_t>& reference) {
  const auto* h = static_cast<const BITMAPINFOHEADER*>(packed);
  // The bitmap must be bottom-up: a negative height becomes a huge size_t here, the sizes disagree
  // and the answer is -1. For the test files the size is 64 * 48 * 3 = 9216.
  if (h->biBitCount != 24 || reference.size() != size_t(h->biWidth) * h->biHeight * 3) return -1;
  const auto* bits = reinterpret_cast<const uint8_t*>(h + 1);
  // DIB rows are padded to a multiple of 4 bytes: 64 pixels take 192 and need none, 5 pixels would
  // take 15 and occupy 16. The reference has no padding.
  size_t stride = (size_t(h->biWidth) * 3 + 3) & ~size_t(3);
  int worst = 0;
  for (int y = 0; y < h->biHeight; ++y)
    for (int x = 0; x < h->biWidth * 3; ++x)
      worst = std::max(worst, std::abs(int(bits[size_t(h->biHeight - 1 - y) * stride + x]) -
                                       int(reference[size_t(y) * h->biWidth * 3 + x])));
  return worst;
}

TEST(AviFileTest, RecordsAsTheFileHoldsThem) {
  for (const AviKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    OpenAvi avi(File(kind.name).path);
    ASSERT_EQ(avi.result, AVIERR_OK);
    bool sound = *kind.audio != 0;
    AVIFILEINFO info{};
    ASSERT_EQ(AVIFileInfo(avi.file, &info, sizeof info), AVIERR_OK);
    EXPECT_EQ(info.dwStreams, sound ? 2u : 1u);
    EXPECT_EQ(info.dwWidth, DWORD(kAviWidth));
    EXPECT_EQ(info.dwHeight, DWORD(kAviHeight));
    EXPECT_EQ(info.dwRate, DWORD(kind.rate));
    EXPECT_EQ(info.dwScale, 1u);
    EXPECT_EQ(info.dwLength, DWORD(kAviFrames));
    EXPECT_TRUE(info.dwCaps & AVIFILECAPS_CANREAD);
    EXPECT_TRUE(info.dwFlags & AVIFILEINFO_HASINDEX);

    PAVISTREAM video = avi.Stream(streamtypeVIDEO);
    ASSERT_NE(video, nullptr);
    AVISTREAMINFO vs{};
    ASSERT_EQ(AVIStreamInfo(video, &vs, sizeof vs), AVIERR_OK);
    EXPECT_EQ(vs.fccType, streamtypeVIDEO);
    EXPECT_EQ(vs.dwRate, DWORD(kind.rate));
    EXPECT_EQ(vs.dwScale, 1u);
    EXPECT_EQ(vs.dwLength, DWORD(kAviFrames));
    EXPECT_EQ(AVIStreamLength(video), kAviFrames);
    EXPECT_EQ(AVIStreamStart(video), 0);
    // The usual two calls: a null buffer asks for the size, then the format is fetched into a
    // buffer of that size.
    LONG size = 0;
    ASSERT_EQ(AVIStreamReadFormat(video, 0, nullptr, &size), AVIERR_OK);
    ASSERT_GE(size, LONG(sizeof(BITMAPINFOHEADER)));
    std::vector<uint8_t> format(static_cast<size_t>(size));
    ASSERT_EQ(AVIStreamReadFormat(video, 0, format.data(), &size), AVIERR_OK);
    const auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(format.data());
    EXPECT_EQ(bih->biWidth, kAviWidth);
    // The sign only tells the row order, which depends on how ffmpeg stores the codec's frames, so
    // the size alone is compared.
    EXPECT_EQ(std::abs(bih->biHeight), kAviHeight);
    if (std::string(kind.name) == "pal8") {
      EXPECT_EQ(bih->biBitCount, 8);
      EXPECT_EQ(size, LONG(sizeof(BITMAPINFOHEADER) + 256 * 4));  // with its palette
    }

    PAVISTREAM audio = avi.Stream(streamtypeAUDIO);
    // Compares both ways: a stream must exist when the kind has sound and must be absent when it
    // has none.
    ASSERT_EQ(audio != nullptr, sound);
    if (!sound) continue;
    const WAVEFORMATEX& made = File(kind.name).sound.Format();
    AVISTREAMINFO as{};
    ASSERT_EQ(AVIStreamInfo(audio, &as, sizeof as), AVIERR_OK);
    EXPECT_EQ(as.fccType, streamtypeAUDIO);
    EXPECT_EQ(as.dwSampleSize, made.nBlockAlign);
    // Rate and scale form a fraction that need not be reduced, so the quotient is compared: 44100
    // over 4 and 11025 over 1 are the same rate.
    EXPECT_EQ(uint64_t(as.dwRate) / as.dwScale, made.nSamplesPerSec);
    // The length counts sample blocks, one value for each channel, so it gives bytes only after
    // multiplying by the block size.
    EXPECT_EQ(uint64_t(as.dwLength) * made.nBlockAlign, File(kind.name).sound.data.size());
    // The 16-byte PCM format of the file comes out as a whole WAVEFORMATEX.
    size = 0;
    ASSERT_EQ(AVIStreamReadFormat(audio, 0, nullptr, &size), AVIERR_OK);
    EXPECT_EQ(size, LONG(sizeof(WAVEFORMATEX)));
    WAVEFORMATEX wave{};
    // A filler value, so that the 0 expected below must have been written by the call.
    wave.cbSize = 0x5555;
    ASSERT_EQ(AVIStreamReadFormat(audio, 0, &wave, &size), AVIERR_OK);
    EXPECT_EQ(wave.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.nChannels, kind.channels);
    EXPECT_EQ(wave.nSamplesPerSec, DWORD(kind.sampleRate));
    EXPECT_EQ(wave.nBlockAlign, made.nBlockAlign);
    EXPECT_EQ(wave.nAvgBytesPerSec, made.nAvgBytesPerSec);
    EXPECT_EQ(wave.wBitsPerSample, made.wBitsPerSample);
    EXPECT_EQ(wave.cbSize, 0);
    // A buffer too small takes what fits and says how much there is.
    WORD tag = 0;
    // Size goes in as the room in the buffer and comes back as the room needed. Two bytes hold
    // just wFormatTag, the first member.
    size = sizeof tag;
    EXPECT_EQ(AVIStreamReadFormat(audio, 0, &tag, &size), AVIERR_BUFFERTOOSMALL);
    EXPECT_EQ(tag, WAVE_FORMAT_PCM);
    EXPECT_EQ(size, LONG(sizeof(WAVEFORMATEX)));
  }
}

// Frames in an order that decodes on, repeats, jumps ahead and goes back.
TEST(AviFileTest, FramesMatchFfmpegsDecoding) {
  // A codec may store a frame as changes to the one before, so a jump or a step back needs the
  // frames in between decoded again. An error there would show as a wrong picture, not as a failed
  // call.
  const int order[] = {0, 1, 5, 5, 11, 3, 2, 7, 0};
  for (const AviKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const AviFile& file = File(kind.name);
    OpenAvi avi(file.path);
    ASSERT_EQ(avi.result, AVIERR_OK);
    PAVISTREAM video = avi.Stream(streamtypeVIDEO);
    BITMAPINFOHEADER wanted{};
    wanted.biSize = sizeof wanted;
    wanted.biWidth = kAviWidth;
    wanted.biHeight = kAviHeight;
    wanted.biPlanes = 1;
    wanted.biBitCount = 24;
    PGETFRAME frames = AVIStreamGetFrameOpen(video, &wanted);
    ASSERT_NE(frames, nullptr);
    std::map<int, std::vector<uint8_t>> reference;
    for (int n : order) {
      SCOPED_TRACE(n);
      // Each reference costs a run of ffmpeg, so frames asked for twice reuse the first one.
      if (!reference.count(n)) reference[n] = ReferenceFrame(file.path, n);
      void* dib = AVIStreamGetFrame(frames, n);
      ASSERT_NE(dib, nullptr);
      const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
      EXPECT_EQ(h->biSize, sizeof(BITMAPINFOHEADER));
      EXPECT_EQ(h->biHeight, kAviHeight);  // bottom-up
      EXPECT_EQ(h->biCompression, DWORD(BI_RGB));
      // The same decoder as ffmpeg's, so the same picture, whatever the
      // codec lost.
      EXPECT_EQ(DifferenceFromReference(dib, reference[n]), 0);
    }
    // Frames differ from one another, so the right one was compared.
    EXPECT_NE(reference[0], reference[5]);
    // Frames count from 0, so 11 is the last and 12 is already a miss.
    EXPECT_EQ(AVIStreamGetFrame(frames, kAviFrames), nullptr);
    EXPECT_EQ(AVIStreamGetFrame(frames, -1), nullptr);
    EXPECT_NE(AVIStreamGetFrame(frames, 4), nullptr);  // still usable after a miss
    EXPECT_EQ(AVIStreamGetFrameClose(frames), AVIERR_OK);
  }
}

// The video stream asked for frames in its own header, uncompressed: 8
// bits with 256 colours for an 8-bit stream, else 24 bits, its height's
// sign kept. Every kind opens and gives ffmpeg's picture.
TEST(AviFileTest, FramesInTheStreamsOwnHeader) {
  for (const AviKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const AviFile& file = File(kind.name);
    OpenAvi avi(file.path);
    PAVISTREAM video = avi.Stream(streamtypeVIDEO);
    ASSERT_NE(video, nullptr);
    // Room for the header and a full palette in one block, as the format of an 8-bit stream
    // arrives with its colours behind the header.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[256];
    } wanted{};
    LONG size = sizeof wanted;
    ASSERT_EQ(AVIStreamReadFormat(video, 0, &wanted, &size), AVIERR_OK);
    // The stream's header may name a codec, and a wanted format must not: the compression is
    // replaced and the size of the compressed image cleared.
    wanted.header.biCompression = BI_RGB;
    wanted.header.biSizeImage = 0;
    // Taken before the depth is overwritten, since the palette size and the pixel layout below
    // depend on the stream's own depth.
    bool eight = wanted.header.biBitCount == 8;
    wanted.header.biBitCount = eight ? 8 : 24;
    wanted.header.biClrUsed = eight ? 256 : 0;
    PGETFRAME frames = AVIStreamGetFrameOpen(video, &wanted.header);
    ASSERT_NE(frames, nullptr);
    // Frame 7 is the first one asked for, so the decoder has to get there with no earlier call to
    // build on.
    const auto* h = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, 7));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biBitCount, wanted.header.biBitCount);
    EXPECT_EQ(h->biHeight, wanted.header.biHeight);
    std::vector<uint8_t> reference = ReferenceFrame(file.path, 7);
    ASSERT_EQ(reference.size(), size_t(kAviWidth * kAviHeight * 3));
    const auto* colours = reinterpret_cast<const RGBQUAD*>(h + 1);
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(colours + (eight ? 256 : 0));
    const int bytes = eight ? 1 : 3;
    const size_t stride = (size_t(kAviWidth) * bytes + 3) & ~size_t(3);
    int mismatches = 0;
    for (int y = 0; y < kAviHeight; ++y)
      for (int x = 0; x < kAviWidth; ++x) {
        // Picks the stored row that shows picture row y: y itself in a top-down bitmap, 47 - y in
        // a bottom-up one.
        const uint8_t* p = bits + size_t(h->biHeight < 0 ? y : kAviHeight - 1 - y) * stride + size_t(x) * bytes;
        // The second and third bytes are read for 24-bit pixels only; at the end of an 8-bit
        // bitmap they would lie outside it.
        uint8_t bgr[3] = {p[0], bytes == 3 ? p[1] : uint8_t(0), bytes == 3 ? p[2] : uint8_t(0)};
        if (eight) bgr[0] = colours[*p].rgbBlue, bgr[1] = colours[*p].rgbGreen, bgr[2] = colours[*p].rgbRed;
        mismatches += std::memcmp(bgr, &reference[(size_t(y) * kAviWidth + x) * 3], 3) != 0;
      }
    EXPECT_EQ(mismatches, 0);
    AVIStreamGetFrameClose(frames);
  }
}

// A palette file gives 8-bit frames with its palette when asked for its own
// depth, 24-bit ones when asked for those; a true-colour file gives no
// 8-bit frames.
TEST(AviFileTest, PaletteFramesKeepTheirPalette) {
  const AviFile& file = File("pal8");
  OpenAvi avi(file.path);
  PAVISTREAM video = avi.Stream(streamtypeVIDEO);
  ASSERT_NE(video, nullptr);
  // Null and AVIGETFRAMEF_BESTDISPLAYFMT both leave the format to the layer. The second is a flag
  // value passed in place of a pointer, so it must be recognised before anything is read through
  // it.
  for (LPBITMAPINFOHEADER wanted :
       {LPBITMAPINFOHEADER(nullptr), reinterpret_cast<LPBITMAPINFOHEADER>(AVIGETFRAMEF_BESTDISPLAYFMT)}) {
    PGETFRAME frames = AVIStreamGetFrameOpen(video, wanted);
    ASSERT_NE(frames, nullptr);
    // The later frame comes first, so the second request goes backwards.
    for (int n : {6, 2}) {
      const auto* h = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, n));
      ASSERT_NE(h, nullptr);
      ASSERT_EQ(h->biBitCount, 8);
      EXPECT_EQ(h->biClrUsed, 256u);
      const auto* colours = reinterpret_cast<const RGBQUAD*>(h + 1);
      const uint8_t* indices = reinterpret_cast<const uint8_t*>(colours + 256);
      size_t stride = (size_t(kAviWidth) + 3) & ~size_t(3);
      std::vector<uint8_t> reference = ReferenceFrame(file.path, n);
      ASSERT_EQ(reference.size(), size_t(kAviWidth * kAviHeight * 3));
      int mismatches = 0;
      for (int y = 0; y < kAviHeight; ++y)
        for (int x = 0; x < kAviWidth; ++x) {
          // Colours are compared, not indices: the reference is 24-bit, so each index is looked up
          // in the palette that came with the frame.
          const RGBQUAD& c = colours[indices[size_t(kAviHeight - 1 - y) * stride + x]];
          const uint8_t* r = &reference[(size_t(y) * kAviWidth + x) * 3];
          mismatches += c.rgbBlue != r[0] || c.rgbGreen != r[1] || c.rgbRed != r[2] || c.rgbReserved != 0;
        }
      EXPECT_EQ(mismatches, 0) << "frame " << n;
    }
    AVIStreamGetFrameClose(frames);
  }

  OpenAvi truecolour(File("raw24").path);
  // Width and height stay 0, which the layer takes as the stream's own size (see WantedFormats),
  // so the depth is what gets this refused.
  BITMAPINFOHEADER eight{};
  eight.biSize = sizeof eight;
  eight.biBitCount = 8;
  EXPECT_EQ(AVIStreamGetFrameOpen(truecolour.Stream(streamtypeVIDEO), &eight), nullptr);
  PGETFRAME own = AVIStreamGetFrameOpen(truecolour.Stream(streamtypeVIDEO), nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(own, 0))->biBitCount, 24);
  AVIStreamGetFrameClose(own);
}

// Other depths convert the same picture; formats the layer cannot make are
// refused.
TEST(AviFileTest, WantedFormats) {
  const AviFile& file = File("raw24");
  OpenAvi avi(file.path);
  PAVISTREAM video = avi.Stream(streamtypeVIDEO);
  std::vector<uint8_t> reference = ReferenceFrame(file.path, 3);
  ASSERT_EQ(reference.size(), size_t(kAviWidth * kAviHeight * 3));
  struct Case {
    LONG width, height;
    WORD bits;
    DWORD compression;
    bool opens;
  } cases[] = {
      {kAviWidth, kAviHeight, 32, BI_RGB, true}, {0, 0, 32, BI_RGB, true},     {0, 0, 16, BI_RGB, true},
      {kAviWidth, -kAviHeight, 24, BI_RGB, true}, {kAviWidth * 2, kAviHeight, 24, BI_RGB, false},
      {kAviWidth, -kAviHeight * 2, 24, BI_RGB, false},
      {0, 0, 24, mmioFOURCC('M', 'S', 'V', 'C'), false}, {0, 0, 4, BI_RGB, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
    BITMAPINFOHEADER wanted{};
    wanted.biSize = sizeof wanted;
    wanted.biWidth = c.width;
    wanted.biHeight = c.height;
    wanted.biBitCount = c.bits;
    wanted.biCompression = c.compression;
    PGETFRAME frames = AVIStreamGetFrameOpen(video, &wanted);
    ASSERT_EQ(frames != nullptr, c.opens);
    if (!frames) continue;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, 3));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biBitCount, c.bits);
    EXPECT_EQ(h->biHeight, c.height < 0 ? -kAviHeight : kAviHeight);  // the orientation asked for
    const bool topDown = h->biHeight < 0;
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(h + 1);
    int bytes = c.bits / 8;
    size_t stride = (size_t(kAviWidth) * bytes + 3) & ~size_t(3);
    int worst = 0;
    for (int y = 0; y < kAviHeight; ++y)
      for (int x = 0; x < kAviWidth; ++x) {
        const uint8_t* p = bits + size_t(topDown ? y : kAviHeight - 1 - y) * stride + size_t(x) * bytes;
        int b, g, r;
        if (bytes == 2) {  // 5-5-5
          int w = p[0] | (p[1] << 8);
          // Five bits are shifted back up to eight without filling the low three, so a value loses
          // at most 7: 255 becomes 31 and then 248. That is the tolerance allowed below; the other
          // depths must match exactly.
          b = (w & 31) << 3, g = ((w >> 5) & 31) << 3, r = ((w >> 10) & 31) << 3;
        } else {
          b = p[0], g = p[1], r = p[2];
        }
        const uint8_t* e = &reference[(size_t(y) * kAviWidth + x) * 3];
        worst = std::max({worst, std::abs(b - e[0]), std::abs(g - e[1]), std::abs(r - e[2])});
      }
    EXPECT_LE(worst, bytes == 2 ? 7 : 0);
    AVIStreamGetFrameClose(frames);
  }
}

TEST(AviFileTest, SoundTrackBytesAreTheFilesOwn) {
  for (const char* name : {"raw24_u8", "msvideo1_s16", "cinepak_u8"}) {
    SCOPED_TRACE(name);
    const AviFile& file = File(name);
    const std::vector<uint8_t>& pcm = file.sound.data;
    // One byte for 8-bit mono and four for 16-bit stereo. Positions and counts below are in these
    // units, buffer sizes in bytes.
    const LONG align = file.sound.Format().nBlockAlign;
    const LONG samples = LONG(pcm.size()) / align;
    OpenAvi avi(file.path);
    PAVISTREAM audio = avi.Stream(streamtypeAUDIO);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(AVIStreamLength(audio), samples);

    // The whole track in one read.
    std::vector<uint8_t> all(pcm.size());
    // Neither -1 is a possible answer, so both values must have been written by the call.
    LONG bytes = -1, read = -1;
    ASSERT_EQ(AVIStreamRead(audio, 0, samples, all.data(), LONG(all.size()), &bytes, &read), AVIERR_OK);
    EXPECT_EQ(read, samples);
    EXPECT_EQ(bytes, LONG(pcm.size()));
    EXPECT_TRUE(all == pcm);

    // Pieces out of order, across the file's chunks, and near the end.
    struct Piece {
      // The fifth piece asks for 50 samples where 10 are left and must come back shorter; the
      // others fit even the shortest track, 0.6 seconds at 11025, about 6615 samples.
      LONG start, count;
    } pieces[] = {{samples / 2, 3000}, {17, 1}, {samples - 100, 100}, {1000, 5000}, {samples - 10, 50}, {0, 7}};
    for (const Piece& p : pieces) {
      SCOPED_TRACE(p.start);
      std::vector<uint8_t> got(size_t(p.count) * align);
      ASSERT_EQ(AVIStreamRead(audio, p.start, p.count, got.data(), LONG(got.size()), &bytes, &read), AVIERR_OK);
      LONG expected = std::min(p.count, samples - p.start);
      ASSERT_EQ(read, expected);
      ASSERT_EQ(bytes, expected * align);
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + bytes, pcm.begin() + size_t(p.start) * align));
    }

    // The size asked for, a buffer that takes fewer samples, none past the
    // end, and a buffer smaller than one sample.
    EXPECT_EQ(AVIStreamRead(audio, 10, 40, nullptr, 0, &bytes, &read), AVIERR_OK);
    EXPECT_EQ(bytes, 40 * align);
    EXPECT_EQ(read, 40);
    // Room for ten samples and one byte less than an eleventh, 43 bytes at 4 a sample. The read
    // must stop at a whole sample and leave the rest alone.
    std::vector<uint8_t> small(size_t(10 * align + align - 1));
    ASSERT_EQ(AVIStreamRead(audio, 20, 40, small.data(), LONG(small.size()), &bytes, &read), AVIERR_OK);
    EXPECT_EQ(read, 10);
    EXPECT_TRUE(std::equal(small.begin(), small.begin() + bytes, pcm.begin() + 20 * align));
    // Starting exactly at the end is an empty read that succeeds, while a negative start is an
    // error.
    EXPECT_EQ(AVIStreamRead(audio, samples, 10, all.data(), LONG(all.size()), &bytes, &read), AVIERR_OK);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(bytes, 0);
    // With one-byte samples there is no smaller buffer except an empty one, so this case needs
    // wider samples.
    if (align > 1) {
      EXPECT_EQ(AVIStreamRead(audio, 0, 1, all.data(), align - 1, &bytes, &read), AVIERR_BUFFERTOOSMALL);
    }
    EXPECT_EQ(AVIStreamRead(audio, -1, 1, all.data(), LONG(all.size()), &bytes, &read), AVIERR_BADPARAM);
  }
}

// A video stream's samples are its chunks: a raw frame's rows as stored
// (ffmpeg stores them top-down, and its format says so).
TEST(AviFileTest, VideoChunksReadAsStored) {
  const AviFile& file = File("raw24");
  OpenAvi avi(file.path);
  PAVISTREAM video = avi.Stream(streamtypeVIDEO);
  ASSERT_NE(video, nullptr);
  const LONG frameBytes = kAviWidth * kAviHeight * 3;
  LONG bytes = 0, read = 0;
  // The size query adds up the chunks asked for: 2 * 9216 = 18432 bytes.
  ASSERT_EQ(AVIStreamRead(video, 3, 2, nullptr, 0, &bytes, &read), AVIERR_OK);
  EXPECT_EQ(bytes, 2 * frameBytes);
  EXPECT_EQ(read, 2);
  // Ten bytes more than one frame, so the second frame cannot fit.
  std::vector<uint8_t> chunk(size_t(frameBytes) + 10);
  // A chunk is the smallest unit of a video stream: one byte short gives an error, not part of a
  // frame.
  EXPECT_EQ(AVIStreamRead(video, 3, 1, chunk.data(), frameBytes - 1, &bytes, &read), AVIERR_BUFFERTOOSMALL);
  // Two asked for, one fits.
  ASSERT_EQ(AVIStreamRead(video, 3, 2, chunk.data(), LONG(chunk.size()), &bytes, &read), AVIERR_OK);
  ASSERT_EQ(read, 1);
  ASSERT_EQ(bytes, frameBytes);
  BITMAPINFOHEADER format{};
  LONG size = sizeof format;
  AVIStreamReadFormat(video, 0, &format, &size);
  ASSERT_EQ(format.biHeight, -kAviHeight);
  std::vector<uint8_t> reference = ReferenceFrame(file.path, 3);
  ASSERT_EQ(reference.size(), size_t(frameBytes));
  // 192 bytes is already a multiple of 4, so stored rows carry no padding and can be compared
  // directly, row y with row y, as both sides are top-down.
  const size_t row = size_t(kAviWidth) * 3;
  int mismatches = 0;
  for (int y = 0; y < kAviHeight; ++y)
    mismatches += std::memcmp(&chunk[size_t(y) * row], &reference[size_t(y) * row], row) != 0;
  EXPECT_EQ(mismatches, 0);
}

// A file of sound alone: no video stream, the track read as for a video's.
TEST(AviFileTest, SoundOnlyFile) {
  std::string wav = VideoPath("alone.wav"), path = VideoPath("alone.avi");
  // Half a second at 8000 samples a second gives the 4000 samples expected below.
  ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=frequency=300:sample_rate=8000 -t 0.5 -c:a pcm_s16le " + wav));
  ASSERT_TRUE(Ffmpeg("-i " + wav + " -c:a copy " + path));
  WaveFile sound;
  ASSERT_TRUE(ReadWave(wav, &sound));
  OpenAvi avi(path);
  ASSERT_EQ(avi.result, AVIERR_OK);
  AVIFILEINFO info{};
  ASSERT_EQ(AVIFileInfo(avi.file, &info, sizeof info), AVIERR_OK);
  EXPECT_EQ(info.dwStreams, 1u);
  EXPECT_EQ(avi.Stream(streamtypeVIDEO), nullptr);
  PAVISTREAM audio = avi.Stream(streamtypeAUDIO);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(AVIStreamGetFrameOpen(audio, nullptr), nullptr);  // no frames in a sound track
  ASSERT_EQ(AVIStreamLength(audio), 4000);
  std::vector<uint8_t> all(sound.data.size());
  LONG bytes = 0, read = 0;
  ASSERT_EQ(AVIStreamRead(audio, 0, 4000, all.data(), LONG(all.size()), &bytes, &read), AVIERR_OK);
  EXPECT_EQ(read, 4000);
  EXPECT_TRUE(all == sound.data);
  std::remove(wav.c_str());
  std::remove(path.c_str());
}

TEST(AviFileTest, HandlesFailQuietlyOnceReleased) {
  const AviFile& file = File("raw24_u8");
  PAVIFILE avi = nullptr;
  ASSERT_EQ(AVIFileOpen(&avi, file.path.c_str(), OF_READ | OF_SHARE_DENY_WRITE, nullptr), AVIERR_OK);
  PAVISTREAM audio = nullptr, again = nullptr, video = nullptr, none = nullptr;
  ASSERT_EQ(AVIFileGetStream(avi, &audio, streamtypeAUDIO, 0), AVIERR_OK);
  ASSERT_EQ(AVIFileGetStream(avi, &again, streamtypeAUDIO, 0), AVIERR_OK);
  EXPECT_EQ(again, audio);  // one stream, two references
  // The index counts within the type, so 1 asks for a second sound stream.
  EXPECT_EQ(AVIFileGetStream(avi, &none, streamtypeAUDIO, 1), AVIERR_NODATA);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(AVIFileGetStream(avi, &none, streamtypeMIDI, 0), AVIERR_NODATA);
  ASSERT_EQ(AVIFileGetStream(avi, &video, 0, 0), AVIERR_OK);  // any type: the first stream
  AVISTREAMINFO info{};
  AVIStreamInfo(video, &info, sizeof info);
  EXPECT_EQ(info.fccType, streamtypeVIDEO);

  // The streams outlive the file's last reference.
  EXPECT_EQ(AVIFileRelease(avi), 0u);
  AVIFILEINFO fileInfo{};
  EXPECT_EQ(AVIFileInfo(avi, &fileInfo, sizeof fileInfo), AVIERR_BADHANDLE);
  // Releasing a dead handle gives the same 0 as the last real release, so the count alone does not
  // tell them apart.
  EXPECT_EQ(AVIFileRelease(avi), 0u);
  PGETFRAME frames = AVIStreamGetFrameOpen(video, nullptr);
  ASSERT_NE(frames, nullptr);
  uint8_t sample = 0;
  LONG bytes = 0;
  // The count of samples read is optional and may be null. Samples are one byte here, so sample 5
  // is byte 5 of the source.
  EXPECT_EQ(AVIStreamRead(audio, 5, 1, &sample, 1, &bytes, nullptr), AVIERR_OK);
  EXPECT_EQ(sample, file.sound.data[5]);

  // Two successful gets above, so the first release leaves one reference and the second ends the
  // stream.
  EXPECT_EQ(AVIStreamRelease(audio), 1u);
  EXPECT_EQ(AVIStreamRelease(audio), 0u);
  EXPECT_EQ(AVIStreamRead(audio, 5, 1, &sample, 1, &bytes, nullptr), AVIERR_BADHANDLE);
  // The length is a plain number with no room for an error code, so a dead handle gives -1.
  EXPECT_EQ(AVIStreamLength(audio), -1);
  EXPECT_EQ(AVIStreamRelease(audio), 0u);
  // The decompressor outlives its stream.
  EXPECT_EQ(AVIStreamRelease(video), 0u);
  EXPECT_NE(AVIStreamGetFrame(frames, 2), nullptr);
  EXPECT_EQ(AVIStreamGetFrameClose(frames), AVIERR_OK);
  EXPECT_EQ(AVIStreamGetFrame(frames, 2), nullptr);
  EXPECT_EQ(AVIStreamGetFrameClose(frames), AVIERR_BADHANDLE);
  EXPECT_EQ(AVIStreamGetFrameOpen(nullptr, nullptr), nullptr);
}

TEST(AviFileTest, RefusesWhatIsNotAnAviFile) {
  std::string wave = VideoPath("sound.wav"), text = VideoPath("notes.txt"), folder = VideoPath("folder.avi"),
              zero = VideoPath("zero.avi"), riff = VideoPath("riff_only.avi");
  ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=sample_rate=8000 -t 0.2 -c:a pcm_u8 " + wave));
  WriteBytes(text, std::vector<uint8_t>(300, 'a'));
  std::filesystem::create_directories(folder);
  // Creating a symlink fails when the name exists, so a leftover from an earlier run has to go
  // first.
  std::filesystem::remove(zero);
  // Looks like a file by its name but leads to a device without end. It must be refused on
  // opening, as the folder is, and not by reading its content.
  std::filesystem::create_symlink("/dev/zero", zero);
  // A RIFF AVI header and nothing after it.
  WriteBytes(riff, {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '});
  struct Case {
    std::string path;
    UINT mode;
    HRESULT result;
  } cases[] = {
      {wave, OF_READ, AVIERR_BADFORMAT},
      {text, OF_READ, AVIERR_BADFORMAT},
      {riff, OF_READ, AVIERR_BADFORMAT},
      {folder, OF_READ, AVIERR_FILEOPEN},
      {zero, OF_READ, AVIERR_FILEOPEN},
      {VideoPath("missing.avi"), OF_READ, AVIERR_FILEOPEN},
      {File("raw24").path, OF_WRITE, AVIERR_READONLY},
      {File("raw24").path, OF_CREATE, AVIERR_READONLY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A value that is not null, so the null expected below must be set by the failing call.
    PAVIFILE file = reinterpret_cast<PAVIFILE>(1);
    EXPECT_EQ(AVIFileOpen(&file, c.path.c_str(), c.mode, nullptr), c.result);
    EXPECT_EQ(file, nullptr);
  }
  EXPECT_EQ(AVIFileOpen(nullptr, wave.c_str(), OF_READ, nullptr), AVIERR_BADPARAM);
  // Removes the link itself and not what it points to. The shared raw24 file is left out, as other
  // tests still use it.
  for (const std::string& p : {wave, text, folder, zero, riff}) std::filesystem::remove_all(p);
}

uint32_t Le32At(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to unsigned before the shift: as a plain int, a byte of 0x80 or more
  // would not fit after moving up by 24. The caller makes sure four bytes exist at this place.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
void PutLe32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(v >> (8 * i));
}
// Looks for the four bytes at any offset and does not walk the chunks, so it gives the first place
// they occur. A start after one match finds the next, which is how the second stream's list is
// reached.
size_t Find(const std::vector<uint8_t>& b, const char* tag, size_t from = 0) {
  for (size_t i = from; i + 4 <= b.size(); ++i)
    if (std::memcmp(&b[i], tag, 4) == 0) return i;
  return std::string::npos;
}

// Opens a damaged file and, when it opens, reads every frame and the whole
// sound track; the answers may be failures, never a crash or a hang.
bool ReadsWithoutCrash(const std::string& path, bool* opened) {
  OpenAvi avi(path);
  *opened = avi.result == AVIERR_OK;
  // A refused file counts as handled well only if the handle was left null.
  if (!*opened) return avi.file == nullptr;
  AVIFILEINFO info{};
  AVIFileInfo(avi.file, &info, sizeof info);
  if (PAVISTREAM video = avi.Stream(streamtypeVIDEO)) {
    if (PGETFRAME frames = AVIStreamGetFrameOpen(video, nullptr)) {
      // Goes forward, to the last frame, back, and far past the end; results are ignored, because
      // a damaged file may rightly give null.
      for (int n : {0, 1, 5, kAviFrames - 1, 2, 1000}) AVIStreamGetFrame(frames, n);
      AVIStreamGetFrameClose(frames);
    }
  }
  if (PAVISTREAM audio = avi.Stream(streamtypeAUDIO)) {
    std::vector<uint8_t> buffer(1 << 16);
    LONG bytes, read;
    // 1 << 14 samples of 4 bytes are exactly the 1 << 16 bytes of the buffer. The last start lies
    // far past any track made here.
    for (LONG start : {0, 4000, 100, 1 << 20}) AVIStreamRead(audio, start, 1 << 14, buffer.data(), 1 << 16, &bytes, &read);
    LONG size = 0;
    AVIStreamReadFormat(audio, 0, nullptr, &size);
  }
  return true;
}

// The file rebuilt with the video chunk of frame `dropped` left empty, as
// capture programs write a frame they dropped; its index rebuilt to match.
std::vector<uint8_t> WithDroppedFrame(const std::vector<uint8_t>& in, int dropped) {
  size_t movi = Find(in, "movi");
  if (movi == std::string::npos || movi < 8) return {};
  // A list's size stands just before its type and counts from the type on, so the list ends at
  // movi plus that size.
  size_t end = movi + Le32At(in, movi - 4);
  std::vector<uint8_t> out(in.begin(), in.begin() + movi + 4), index;
  int frame = 0;
  for (size_t at = movi + 4; at + 8 <= end && at + 8 <= in.size();) {
    uint32_t size = Le32At(in, at + 4);
    // The last two letters of a chunk's name tell its kind: db and dc are video, and anything else
    // is copied unchanged.
    bool video = in[at + 2] == 'd' && (in[at + 3] == 'b' || in[at + 3] == 'c');
    // The counter moves only on video chunks, since && stops before it for others. With dropped at
    // 4 the fifth video chunk gets size 0.
    uint32_t kept = video && frame++ == dropped ? 0 : size;
    std::vector<uint8_t> entry(16);
    std::memcpy(entry.data(), &in[at], 4);
    PutLe32(&entry, 4, 0x10);
    // Offsets count from the movi tag, so the first chunk is at 4. This has to be taken before the
    // chunk is added to the output.
    PutLe32(&entry, 8, uint32_t(out.size() - movi));
    PutLe32(&entry, 12, kept);
    index.insert(index.end(), entry.begin(), entry.end());
    out.insert(out.end(), in.begin() + at, in.begin() + at + 4);
    out.resize(out.size() + 4);
    PutLe32(&out, out.size() - 4, kept);
    // Data is padded to an even length without the size saying so; an empty chunk has neither data
    // nor padding.
    out.insert(out.end(), in.begin() + at + 8, in.begin() + at + 8 + kept + (kept & 1));
    // Steps by the size in the source, not the size kept, or the walk would land inside the
    // dropped frame's data.
    at += 8 + size + (size & 1);
  }
  PutLe32(&out, movi - 4, uint32_t(out.size() - movi));
  out.insert(out.end(), {'i', 'd', 'x', '1', 0, 0, 0, 0});
  PutLe32(&out, out.size() - 4, uint32_t(index.size()));
  out.insert(out.end(), index.begin(), index.end());
  // The sizes can be filled in only once the output is complete. The RIFF size leaves out the 8
  // bytes of its own tag and size.
  PutLe32(&out, 4, uint32_t(out.size() - 8));
  return out;
}

// A dropped frame shows the frame before it, in order and when asked for
// directly.
TEST(AviFileTest, DroppedFramesRepeatTheFrameBefore) {
  // Raw frames do not depend on each other, so ffmpeg's decoding of the untouched file is still
  // right for all frames but the dropped one.
  const AviFile& file = File("raw24");
  std::string path = VideoPath("dropped.avi");
  std::vector<uint8_t> bytes = WithDroppedFrame(ReadBytes(file.path), 4);
  ASSERT_FALSE(bytes.empty());
  WriteBytes(path, bytes);
  std::map<int, std::vector<uint8_t>> reference;
  for (int n : {3, 5, 8}) reference[n] = ReferenceFrame(file.path, n);
  struct Step {
    // Frame 4 is asked for right after 3 and again after 8. The second time the layer must go back
    // to 3 by itself and not show the last picture it made.
    int asked, shown;
  } steps[] = {{3, 3}, {4, 3}, {5, 5}, {8, 8}, {4, 3}, {5, 5}, {0, 0}};
  OpenAvi avi(path);
  ASSERT_EQ(avi.result, AVIERR_OK);
  PGETFRAME frames = AVIStreamGetFrameOpen(avi.Stream(streamtypeVIDEO), nullptr);
  ASSERT_NE(frames, nullptr);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.asked);
    if (!reference.count(s.shown)) reference[s.shown] = ReferenceFrame(file.path, s.shown);
    void* dib = AVIStreamGetFrame(frames, s.asked);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DifferenceFromReference(dib, reference[s.shown]), 0);
  }
  AVIStreamGetFrameClose(frames);
  std::remove(path.c_str());
}

TEST(AviFileTest, DamagedFilesAreRefusedOrReadWithoutCrash) {
  const std::vector<uint8_t> good = ReadBytes(File("msvideo1_s16").path);
  ASSERT_GT(good.size(), 4000u);
  size_t movi = Find(good, "movi"), strf = Find(good, "strf"), idx1 = Find(good, "idx1");
  ASSERT_NE(movi, std::string::npos);
  ASSERT_NE(idx1, std::string::npos);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // A lie in a field the reader can do without must not stop it, an impossible format must, and
    // where either answer is sound only surviving counts.
    int opens;  // 1 opens, 0 refused, -1 either
  };
  std::vector<Case> cases;
  cases.push_back({"cut in the headers", std::vector<uint8_t>(good.begin(), good.begin() + 200), 0});
  cases.push_back({"cut in the data", std::vector<uint8_t>(good.begin(), good.begin() + movi + 3000), -1});
  cases.push_back({"cut before the index", std::vector<uint8_t>(good.begin(), good.begin() + idx1), -1});
  std::vector<uint8_t> b = good;
  PutLe32(&b, 4, 0x7FFFFFF0);  // RIFF size
  cases.push_back({"lying RIFF size", b, 1});
  b = good;
  PutLe32(&b, movi - 4, 0xFFFFFFF0);  // movi list size
  cases.push_back({"lying movi size", b, -1});
  b = good;
  for (size_t at = movi + 4; at + 8 < idx1; at += 8 + Le32At(b, at + 4) + (Le32At(b, at + 4) & 1)) {
    PutLe32(&b, at + 4, 0x40000000);  // the first chunk claims a gigabyte
    break;
  }
  cases.push_back({"lying chunk size", b, -1});
  b = good;
  PutLe32(&b, idx1 + 4, 0xFFFFFFF0);
  cases.push_back({"lying index size", b, -1});
  b = good;
  // Index entries are 16 bytes with the offset at byte 8. Each is changed, so no frame can be
  // found through the index.
  for (size_t at = idx1 + 8; at + 16 <= b.size(); at += 16) PutLe32(&b, at + 8, 0x7FFF0000 + uint32_t(at));
  cases.push_back({"index offsets past the end", b, -1});
  b = good;
  PutLe32(&b, strf + 4, 0xFFFF);
  cases.push_back({"lying format size", b, 0});
  b = good;
  // The first strf is the video stream's. Its data starts 8 bytes in with a BITMAPINFOHEADER,
  // where width is at 4 and height at 8.
  PutLe32(&b, strf + 8 + 4, 100000);  // width
  cases.push_back({"huge width", b, 0});
  b = good;
  PutLe32(&b, strf + 8 + 4, 8000);
  PutLe32(&b, strf + 8 + 8, 8000);  // within each side's cap, not the area's
  cases.push_back({"huge area", b, 0});
  b = good;
  // This height has no positive counterpart in 32 bits, so turning a top-down height positive
  // would overflow.
  PutLe32(&b, strf + 8 + 8, 0x80000000u);
  cases.push_back({"most negative height", b, 0});
  b = good;
  // The headers and the index stay whole, so the file must still open; the damage is left for the
  // decoder to meet.
  for (size_t at = movi + 200; at < idx1; at += 97) b[at] ^= 0x5A;
  cases.push_back({"scrambled frame data", b, 1});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = VideoPath("damaged.avi");
    WriteBytes(path, c.bytes);
    bool opened = false;
    EXPECT_TRUE(ReadsWithoutCrash(path, &opened));
    if (c.opens >= 0) {
      EXPECT_EQ(opened, c.opens == 1);
    }
    std::remove(path.c_str());
  }
}

// Every word of the headers (main, both streams' headers and formats) set
// to a lying value in turn.
TEST(AviFileTest, LyingHeaderWordsNeverCrash) {
  const std::vector<uint8_t> good = ReadBytes(File("msvideo1_s16").path);
  size_t avih = Find(good, "avih");
  // The search starts again after the first match, which gives the list of the second stream, the
  // sound.
  size_t second = Find(good, "strl", Find(good, "strl") + 4);
  ASSERT_NE(second, std::string::npos);
  std::string path = VideoPath("lying.avi");
  int opened = 0, runs = 0;
  for (size_t at : {avih, second}) {
    // 35 words from each of the two starts, each with four values, make 280 files.
    for (size_t word = at + 4; word < at + 4 + 140 && word + 4 <= good.size(); word += 4) {
      // Zero for divisors and sizes, all ones for -1 or the largest count, the most negative
      // number, and 0x10001, which puts 1 in both halves where two 16-bit fields share a word.
      for (uint32_t value : {0u, 0xFFFFFFFFu, 0x80000000u, 0x10001u}) {
        std::vector<uint8_t> b = good;
        PutLe32(&b, word, value);
        WriteBytes(path, b);
        bool open = false;
        EXPECT_TRUE(ReadsWithoutCrash(path, &open)) << word << " " << value;
        opened += open;
        ++runs;
      }
    }
  }
  std::remove(path.c_str());
  // Some files must open and some must not; otherwise the lies would have missed the header checks
  // or never got past them to the reading code.
  EXPECT_GT(opened, 0);
  EXPECT_LT(opened, runs);
}

}  // namespace
}  // namespace orv::test
