// The FLIC decoder: the shared animations decode frame for frame as
// ffmpeg's own decoder gives them, through the ring frame too; small files
// written from the format's tables pin every chunk type, the palette
// packets, the header's checks and timing, and the seek rule; damaged files
// (cut short, lying sizes, huge counts) never write outside the image.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "media/flic.h"
#include "tests/media/flic_fixture.h"

using namespace flic_test;

namespace {

// A file that cannot be read gives empty Bytes, which the callers notice when the decoder refuses
// to open them or when no boundaries are found.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SharedFlic(const char* name) { return std::string(ORV_SHARED_DIR) + "/media/flic/" + name; }

// Every frame ffmpeg decodes from the file, as packed RGB rows from the top.
Bytes FfmpegFrames(const std::string& path) {
  // The trailing dash sends the raw frames to standard output, where the pipe collects them back
  // to back with no header, so frame k starts at k * width * height * 3.
  std::string command = "ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 -";
  FILE* pipe = popen(command.c_str(), "r");
  Bytes out;
  if (!pipe) return out;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
  pclose(pipe);
  return out;
}

// 6-bit palettes: the format says "times 4"; ffmpeg also copies the top
// bits into the low ones. Both name the same colour.
bool SameComponent(uint8_t ours, uint8_t theirs, bool sixBit) {
  // Times 4 turns the 6-bit 63 into 252, while ffmpeg gives 252 | 3 = 255; 33 becomes 132 here and
  // 134 there. The looser match applies to six-bit palettes alone, so a small error in an 8-bit
  // palette is still found.
  return ours == theirs || (sixBit && uint8_t(ours | ours >> 6) == theirs);
}

// Compares our frame image, through its palette, with ffmpeg's frame k;
// answers the first differing pixel's description, or empty.
std::string CompareFrame(const ORVDib& dib, const Bytes& frames, size_t k, bool sixBit) {
  const int32_t w = dib.Width(), h = dib.Height();
  const size_t frameBytes = size_t(w) * size_t(h) * 3;
  // Without this check a short decoding by ffmpeg would be read past its end; with it the answer
  // names the absent frame.
  if (frames.size() < (k + 1) * frameBytes) return "ffmpeg gave no frame " + std::to_string(k);
  const uint8_t* theirs = frames.data() + k * frameBytes;
  const RGBQUAD* table = dib.Colours();
  for (int32_t y = 0; y < h; ++y) {
    int32_t position = 0;
    const uint8_t* row = dib.PixelAddress(0, y, &position);
    for (int32_t x = 0; x < w; ++x) {
      // Colours are compared, not indices, so a wrong palette shows up even where the picture's
      // indices are right.
      const RGBQUAD& c = table[row[x]];
      const uint8_t* t = theirs + (size_t(y) * size_t(w) + size_t(x)) * 3;
      if (!SameComponent(c.rgbRed, t[0], sixBit) || !SameComponent(c.rgbGreen, t[1], sixBit) ||
          !SameComponent(c.rgbBlue, t[2], sixBit))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " of frame " + std::to_string(k);
    }
  }
  return "";
}

struct SharedFile {
  const char* name;
  int32_t frames;
  int32_t width, height;
  int32_t microseconds;
  bool sixBit;  // palettes in COLOR_64 chunks
};

// The counts leave out the ring frame. The first file's time is 4 units of 1/70 s, cut down to
// 57142 microseconds; the other two are whole milliseconds.
const SharedFile kShared[] = {
    {"APACHE.FLI", 64, 320, 200, 4 * 1000000 / 70, true},
    {"test.fli", 61, 320, 240, 66000, false},
    {"COPY.FLC", 54, 400, 280, 171000, false},
};

// The bytes are copied into data and the decoder is opened on that copy. Since data is declared
// before flic, it is built first and destroyed last, so the buffer stays valid for as long as the
// decoder lives.
struct Opened {
  explicit Opened(const Bytes& bytes) : data(bytes) { opened = flic.OpenBuffer(data.data(), uint32_t(data.size())); }
  Bytes data;
  KZFlic flic;
  BOOL opened;
};

// The frame time must be -1 after refused frames too, so the tests that ask for frames outside the
// count check it as well.
BOOL Decode(KZFlic& flic, int32_t n) {
  int32_t frameTime = 0;
  BOOL ok = flic.DecodeFrame(n, frameTime);
  EXPECT_EQ(frameTime, -1);
  return ok;
}

TEST(Flic, SharedFilesDecodeAsFfmpegDoesFrameForFrame) {
  for (const SharedFile& f : kShared) {
    SCOPED_TRACE(f.name);
    const std::string path = SharedFlic(f.name);
    const Bytes theirs = FfmpegFrames(path);
    ASSERT_FALSE(theirs.empty());
    Opened o(ReadFile(path));
    ASSERT_TRUE(o.opened);
    int32_t count = 0, perFrame = 0;
    o.flic.GetTiming(count, perFrame);
    EXPECT_EQ(count, f.frames);
    EXPECT_EQ(perFrame, f.microseconds);
    const BITMAPINFOHEADER* format = o.flic.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->biWidth, f.width);
    EXPECT_EQ(format->biHeight, f.height);  // bottom-up
    EXPECT_EQ(format->biBitCount, 8);
    // ffmpeg decodes the ring frame too: one frame more than the count.
    EXPECT_EQ(theirs.size(), size_t(f.width) * size_t(f.height) * 3 * size_t(f.frames + 1));
    // The reference is taken once and read after each decode, so the test relies on the decoder
    // drawing into the same image object throughout.
    const ORVDib& image = *o.flic.GetFrameImage();
    for (int32_t n = 0; n < f.frames; ++n) {
      ASSERT_TRUE(Decode(o.flic, n)) << n;
      ASSERT_EQ(CompareFrame(image, theirs, size_t(n), f.sixBit), "");
    }
    // Through the ring: frame 0 again is ffmpeg's ring frame, then frame 1
    // comes from the loop target.
    ASSERT_TRUE(Decode(o.flic, 0));
    EXPECT_EQ(CompareFrame(image, theirs, size_t(f.frames), f.sixBit), "");
    // The ring frame turns the last picture back into the first, so the same image has to match
    // both ffmpeg's extra frame, number 54 for COPY.FLC, and its frame 0.
    EXPECT_EQ(CompareFrame(image, theirs, 0, f.sixBit), "");
    ASSERT_TRUE(Decode(o.flic, 1));
    EXPECT_EQ(CompareFrame(image, theirs, 1, f.sixBit), "");
    // A jump forward: most frames hold just the changes from the one before, so those in between
    // have to be applied on the way to the middle.
    ASSERT_TRUE(Decode(o.flic, f.frames / 2));
    EXPECT_EQ(CompareFrame(image, theirs, size_t(f.frames / 2), f.sixBit), "");
  }
}

TEST(Flic, SeeksBackwardsOnBothSidesOfThreeQuarters) {
  // COPY.FLC: 54 frames, three quarters is 40.
  const std::string path = SharedFlic("COPY.FLC");
  const Bytes theirs = FfmpegFrames(path);
  Opened o(ReadFile(path));
  ASSERT_TRUE(o.opened);
  // The starts 10 and 39 lie below the bound, 40 and 53 on or above it. One decoder runs through
  // them all, so each round begins at the frame 3 the last one left, and both ways back must give
  // the same picture.
  for (int32_t from : {10, 39, 40, 53}) {
    SCOPED_TRACE(from);
    ASSERT_TRUE(Decode(o.flic, from));
    ASSERT_TRUE(Decode(o.flic, 3));
    EXPECT_EQ(o.flic.GetCurrentFrame(), 3);
    EXPECT_EQ(CompareFrame(*o.flic.GetFrameImage(), theirs, 3, false), "");
  }
}

// 100 frames: frame 1 clears the picture and marks column 0, frame k marks
// column k; the ring frame clears and marks column 0 as frame 1 does, and
// leaves a pixel on line 1 that only playing through the ring can show.
Flic CountingFlic(bool withRing) {
  Flic f;
  f.width = 120;
  f.height = 2;
  // The count is set by hand so that the ring frame, when added, is not counted as frame 101.
  f.count = 100;
  Frame first = Solid(0, f.width, f.height);
  Frame mark = Pixel(0, 0, 1);
  first.insert(first.end(), mark.begin(), mark.end());
  f.frames.push_back(first);
  // Column k gets the value k + 1, so 0 can only mean unmarked. After decoding index n, columns 0
  // to n are marked and the rest are clear: at index 90, column 90 holds 91.
  for (uint16_t k = 1; k < 100; ++k) f.frames.push_back(Pixel(k, 0, uint8_t(k + 1)));
  if (withRing) {
    Frame ring = first;
    Frame trace = Pixel(7, 1, 99);
    ring.insert(ring.end(), trace.begin(), trace.end());
    f.frames.push_back(ring);
  }
  return f;
}

uint8_t At(const ORVDib& dib, int32_t x, int32_t y) {
  int32_t position = 0;
  return *dib.PixelAddress(x, y, &position);
}

TEST(Flic, GoingBackFromTheLastQuarterPlaysOnThroughTheRing) {
  Opened o(Encode(CountingFlic(true)));
  ASSERT_TRUE(o.opened);
  const ORVDib& image = *o.flic.GetFrameImage();
  ASSERT_TRUE(Decode(o.flic, 90));
  EXPECT_EQ(At(image, 90, 0), 91);
  // Index 90 is past three quarters of 100, so going to 2 plays on to the end, through the ring
  // frame, then frames 1 and 2. Column 3 is clear again because the ring frame wiped the marks.
  ASSERT_TRUE(Decode(o.flic, 2));
  EXPECT_EQ(At(image, 7, 1), 99) << "the ring frame was decoded";
  EXPECT_EQ(At(image, 2, 0), 3);
  EXPECT_EQ(At(image, 3, 0), 0);
  EXPECT_EQ(o.flic.GetCurrentFrame(), 2);

  Opened early(Encode(CountingFlic(true)));
  ASSERT_TRUE(Decode(early.flic, 50));
  ASSERT_TRUE(Decode(early.flic, 2));
  EXPECT_EQ(At(*early.flic.GetFrameImage(), 7, 1), 0) << "restarted at frame 1";
  EXPECT_EQ(Rows(*early.flic.GetFrameImage())[0], Rows(image)[0]);
}

TEST(Flic, WithoutARingFrameLoopingStartsAgainAtFrameOne) {
  Opened o(Encode(CountingFlic(false)));
  ASSERT_TRUE(o.opened);
  ASSERT_TRUE(Decode(o.flic, 99));
  // The file claims 100 frames and holds no more, so after the last one the first has to be
  // decoded anew. Column 50 being clear proves that its wipe was applied.
  ASSERT_TRUE(Decode(o.flic, 1));
  const ORVDib& image = *o.flic.GetFrameImage();
  EXPECT_EQ(At(image, 1, 0), 2);
  EXPECT_EQ(At(image, 50, 0), 0);
  EXPECT_EQ(o.flic.GetCurrentFrame(), 1);
}

TEST(Flic, FramesOutsideTheCountFailAndKeepTheImage) {
  Opened o(Encode(CountingFlic(true)));
  ASSERT_TRUE(Decode(o.flic, 5));
  const Bytes before = Image(*o.flic.GetFrameImage());
  // Index 100 is the ring frame, which is present in the file and still cannot be asked for by
  // number.
  for (int32_t n : {100, 101, -1, 65535}) {
    EXPECT_FALSE(Decode(o.flic, n)) << n;
    EXPECT_EQ(o.flic.GetCurrentFrame(), 5);
    EXPECT_EQ(Image(*o.flic.GetFrameImage()), before);
  }
}

struct HeaderCase {
  const char* name;
  Flic flic;
  bool opens;
  int32_t microseconds;
};

// Two frames are written but one is counted, so the second serves as the ring frame.
Flic OneFrame(bool flc, uint32_t speed) {
  Flic f;
  f.flc = flc;
  f.speed = speed;
  f.frames = {Solid(1, f.width, f.height), Solid(1, f.width, f.height)};
  f.count = 1;
  return f;
}

TEST(Flic, FileHeaderChecksAndTiming) {
  // Changes one field of a copy, so a table row differs from a file that opens in that field
  // alone.
  auto with = [](Flic f, auto change) {
    change(f);
    return f;
  };
  // Speeds are worked out in wide arithmetic: 65535 * 1000000 does not fit in 32 bits, yet divided
  // by 70 it gives 936214285, which does. A result that still does not fit, as for the FLC speed
  // 0xFFFFFFFF, is held at INT32_MAX. Speed 0 falls back to 71428, which is 5 / 70 s, for both
  // formats.
  HeaderCase cases[] = {
      {"FLI speed 5", OneFrame(false, 5), true, 71428},
      {"FLI speed 65535", OneFrame(false, 65535), true, int32_t(65535ll * 1000000 / 70)},
      {"FLC speed 40 ms", OneFrame(true, 40), true, 40000},
      {"FLI speed 0 plays at the default", OneFrame(false, 0), true, 71428},
      {"FLC speed 0 plays at the default", OneFrame(true, 0), true, 71428},
      {"FLC speed past 32 bits", OneFrame(true, 0xFFFFFFFF), true, INT32_MAX},
      {"FLC depth 16", with(OneFrame(true, 40), [](Flic& f) { f.depth = 16; }), false, 0},
      {"FLI depth 4", with(OneFrame(false, 5), [](Flic& f) { f.depth = 4; }), false, 0},
      {"FLC flags 0", with(OneFrame(true, 40), [](Flic& f) { f.flags = 0; }), false, 0},
      {"FLI flags are not checked", with(OneFrame(false, 5), [](Flic& f) { f.flags = 0; }), true, 71428},
      {"width 0", with(OneFrame(false, 5), [](Flic& f) { f.width = 0; }), false, 0},
      {"height 0", with(OneFrame(false, 5), [](Flic& f) { f.height = 0; }), false, 0},
      {"65535 x 65535", with(OneFrame(false, 5), [](Flic& f) { f.width = f.height = 65535; }), false, 0},
      {"no frames", with(OneFrame(false, 5), [](Flic& f) { f.count = 0; }), false, 0},
  };
  for (HeaderCase& c : cases) {
    Opened o(Encode(c.flic));
    EXPECT_EQ(o.opened, c.opens ? TRUE : FALSE) << c.name;
    if (!c.opens) {
      EXPECT_EQ(o.flic.GetFrameImage(), nullptr) << c.name;
      EXPECT_EQ(o.flic.GetFormat(), nullptr) << c.name;
      continue;
    }
    int32_t count = 0, perFrame = 0;
    o.flic.GetTiming(count, perFrame);
    EXPECT_EQ(perFrame, c.microseconds) << c.name;
    EXPECT_EQ(count, 1) << c.name;
  }
  // The value 0xAF13 is next to the two accepted marks, 0xAF11 for FLI and 0xAF12 for FLC, so a
  // check for a range would be caught as well.
  Bytes magic = Encode(OneFrame(false, 5));
  Set16(magic, 4, 0xAF13);
  EXPECT_FALSE(KZFlic().OpenBuffer(magic.data(), uint32_t(magic.size())));
  EXPECT_FALSE(KZFlic().OpenBuffer(magic.data(), 127));
  EXPECT_FALSE(KZFlic().OpenBuffer(nullptr, 1000));
}

struct ChunkCase {
  const char* name;
  uint16_t width, height;
  Frame frame;  // decoded over a picture of index 9
  std::vector<Bytes> rows;  // from the top
};

// Taking int spares the table a cast for each value; the vector's constructor narrows them to
// bytes.
Bytes Row(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

TEST(Flic, EveryChunkTypeDecodesLineByLine) {
  // The sign of a count means opposite things in the two older types. In BYTE_RUN, 3, 7 repeats 7
  // three times and 0xFE (-2) copies two bytes; in DELTA_FLI, 2 copies two bytes and 0xFE repeats
  // one byte twice. DELTA_FLC works in words: 0xFFFF skips one line, and 33, 0x80 puts 33 in the
  // last pixel before the packets. The leading byte of a BYTE_RUN line is 0 here, so lines must be
  // ended by the width, not by a packet count.
  ChunkCase cases[] = {
      {"BYTE_RUN repeat and copy",
       5, 2,
       {{type::kByteRun, {0, 3, 7, 0xFE, 1, 2, /**/ 0, 0xFB, 1, 2, 3, 4, 5}}},
       {Row({7, 7, 7, 1, 2}), Row({1, 2, 3, 4, 5})}},
      {"BYTE_RUN run past the line is clipped",
       3, 2,
       {{type::kByteRun, {0, 5, 4, /**/ 0, 0xFD, 6, 6, 6}}},
       {Row({4, 4, 4}), Row({6, 6, 6})}},
      {"BYTE_RUN count -128 copies 128",
       130, 1,
       {{type::kByteRun, [] {
          // The count byte 0x80 is -128, whose negative does not fit in a signed byte; the decoder
          // has to widen it before negating. After the 128 copied bytes, the packet 2, 200 fills
          // the line to 130.
          Bytes b{0, 0x80};
          for (int i = 0; i < 128; ++i) b.push_back(uint8_t(i));
          b.insert(b.end(), {2, 200});
          return b;
        }()}},
       {[] {
          Bytes r;
          for (int i = 0; i < 128; ++i) r.push_back(uint8_t(i));
          r.insert(r.end(), {200, 200});
          return r;
        }()}},
      {"DELTA_FLI line skip, column skip, copy and repeat",
       6, 3,
       {{type::kDeltaFli, {1, 0, 2, 0, /* line 1 */ 2, 1, 2, 5, 6, 1, 0xFE, 3, /* line 2 */ 1, 4, 0xFF, 8}}},
       {Row({9, 9, 9, 9, 9, 9}), Row({9, 5, 6, 9, 3, 3}), Row({9, 9, 9, 9, 8, 9})}},
      {"DELTA_FLI past the right and the bottom is clipped",
       4, 2,
       {{type::kDeltaFli, {1, 0, 5, 0, 2, 3, 3, 1, 2, 3, 200, 0xFE, 7}}},
       {Row({9, 9, 9, 9}), Row({9, 9, 9, 1})}},
      {"DELTA_FLC skip word, word runs",
       6, 4,
       {{type::kDeltaFlc, {2, 0, /* skip 1 */ 0xFF, 0xFF, /* 2 packets */ 2, 0, 1, 1, 4, 5, 0, 0xFE, 7, 8,
                           /* skip 1 */ 0xFF, 0xFF, 1, 0, 0, 0xFD, 1, 2}}},
       {Row({9, 9, 9, 9, 9, 9}), Row({9, 4, 5, 7, 8, 7}), Row({9, 9, 9, 9, 9, 9}), Row({1, 2, 1, 2, 1, 2})}},
      {"DELTA_FLC last pixel of an odd line",
       5, 1,
       {{type::kDeltaFlc, {1, 0, 33, 0x80, 1, 0, 0, 1, 4, 5}}},
       {Row({4, 5, 9, 9, 33})}},
      {"DELTA_FLC word pairs past an odd width are clipped",
       3, 2,
       {{type::kDeltaFlc, {2, 0, 1, 0, 0, 0xFE, 6, 7, /* skip 5 past the bottom */ 0xFB, 0xFF, 1, 0, 0, 1, 1, 1}}},
       {Row({6, 7, 6}), Row({9, 9, 9})}},
      {"BLACK", 3, 2, {{type::kBlack, {}}}, {Row({0, 0, 0}), Row({0, 0, 0})}},
      {"FLI_COPY", 3, 2, {{type::kFliCopy, {1, 2, 3, 4, 5, 6}}}, {Row({1, 2, 3}), Row({4, 5, 6})}},
      {"FLI_COPY cut short", 3, 2, {{type::kFliCopy, {1, 2, 3, 4}}}, {Row({1, 2, 3}), Row({4, 9, 9})}},
      {"unknown and stamp chunks are skipped", 2, 1, {{type::kStamp, {1, 2, 3}}, {99, {5, 5}}}, {Row({9, 9})}},
  };
  for (ChunkCase& c : cases) {
    Flic f;
    f.width = c.width;
    f.height = c.height;
    // Index 9 is the background, so a 9 in the expected rows means the chunk left that pixel
    // alone. The count covers both frames, which makes the case's frame index 1.
    f.frames = {Solid(9, c.width, c.height), c.frame};
    Opened o(Encode(f));
    ASSERT_TRUE(o.opened) << c.name;
    ASSERT_TRUE(Decode(o.flic, 1)) << c.name;
    EXPECT_EQ(Rows(*o.flic.GetFrameImage()), c.rows) << c.name;
  }
}

Bytes Triples(int count, uint8_t value) { return Bytes(size_t(count) * 3, value); }

TEST(Flic, PalettePacketsChangeOnlyTheEntriesTheyName) {
  struct PaletteCase {
    const char* name;
    uint16_t type;
    std::vector<ColourPacket> packets;
    std::vector<std::pair<int, int>> changed;  // [first, last] ranges
    uint8_t value;  // every changed component
  } cases[] = {
      {"two packets", type::kColour256, {{0, 16, Triples(16, 200)}, {10, 4, Triples(4, 200)}}, {{0, 15}, {26, 29}}, 200},
      {"COLOR_64 times 4", type::kColour64, {{3, 1, Triples(1, 63)}}, {{3, 3}}, 252},
      {"count 0 is 256", type::kColour256, {{0, 0, Triples(256, 17)}}, {{0, 255}}, 17},
      {"past entry 255 is dropped", type::kColour256, {{250, 20, Triples(20, 50)}, {255, 200, Triples(200, 60)}},
       {{250, 255}}, 50},
  };
  for (PaletteCase& c : cases) {
    Flic f;
    // The first frame has no palette chunk, so the table starts out zero and entries outside the
    // named ranges must still be 0. Skips add up from the end of the packet before: 16 entries
    // from 0, then a skip of 10, lead to entry 26. With skip 250 and 20 colours, six are kept and
    // 14 dropped, and the next packet's 60 must not appear at all.
    f.frames = {Solid(0, f.width, f.height), {{c.type, Colours(c.packets)}}};
    Opened o(Encode(f));
    ASSERT_TRUE(o.opened) << c.name;
    ASSERT_TRUE(Decode(o.flic, 1)) << c.name;
    const RGBQUAD* table = o.flic.GetFrameImage()->Colours();
    for (int i = 0; i < 256; ++i) {
      bool changed = false;
      for (auto [first, last] : c.changed) changed = changed || (i >= first && i <= last);
      const uint8_t want = changed ? c.value : 0;
      EXPECT_EQ(table[i].rgbRed, want) << c.name << " entry " << i;
      EXPECT_EQ(table[i].rgbBlue, want) << c.name << " entry " << i;
      EXPECT_EQ(table[i].rgbReserved, 0) << c.name << " entry " << i;
    }
  }
}

// Copies to a block of exactly the bytes given, so reading one past the
// end is caught by the sanitizers.
void DecodeAll(const uint8_t* bytes, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
  std::copy(bytes, bytes + size, copy.get());
  KZFlic flic;
  // Refusing the file is a good outcome here. If it opens, single frames may fail, and what counts
  // is that nothing is read or written out of bounds.
  if (!flic.OpenBuffer(copy.get(), uint32_t(size))) return;
  int32_t count = 0, perFrame = 0, frameTime = 0;
  flic.GetTiming(count, perFrame);
  ASSERT_GT(perFrame, 0);
  for (int32_t n = 0; n < count; ++n) flic.DecodeFrame(n, frameTime);
  // Going back from the end takes the decoder through its looping path, and the last call then
  // plays the whole file forward again.
  flic.DecodeFrame(0, frameTime);
  flic.DecodeFrame(count - 1, frameTime);
}

// The offsets where each frame and each chunk of a file begins.
std::vector<size_t> Boundaries(const Bytes& d, size_t first) {
  std::vector<size_t> out{128};
  for (size_t pos = first; pos + 16 <= d.size();) {
    // Sizes are little-endian. The top byte is widened before its shift, since shifting it as an
    // int could reach the sign bit.
    size_t size = d[pos] | d[pos + 1] << 8 | d[pos + 2] << 16 | size_t(d[pos + 3]) << 24;
    out.push_back(pos);
    for (size_t c = pos + 16; c + 6 <= pos + size && c + 6 <= d.size();) {
      out.push_back(c);
      // Both the chunk's start and the end of its 6-byte header are kept, so cuts fall before the
      // header and between header and payload.
      out.push_back(c + 6);
      size_t chunk = d[c] | d[c + 1] << 8 | d[c + 2] << 16 | size_t(d[c + 3]) << 24;
      // A size smaller than the header cannot be a true one, and a size of 0 would keep the walk
      // on the same spot for ever; the frame size is tested likewise below.
      if (chunk < 6) break;
      c += chunk;
    }
    if (size < 16) break;
    pos += size;
  }
  return out;
}

TEST(Flic, FilesCutAtEveryFrameAndChunkNeverCrash) {
  for (const char* name : {"COPY.FLC", "test.fli"}) {
    const Bytes d = ReadFile(SharedFlic(name));
    // The FLC header holds the offset of its first frame at byte 80, where Encode writes it too.
    const size_t first = d[80] | d[81] << 8 | d[82] << 16 | size_t(d[83]) << 24;
    std::vector<size_t> cuts = Boundaries(d, first);
    // Guards against a walk that stops early, which would leave the test passing on a handful of
    // cuts.
    ASSERT_GT(cuts.size(), 100u) << name;
    for (size_t cut : cuts) {
      // The file ends on the boundary, or one or three bytes into what follows, which at a frame
      // or chunk start is inside its 4-byte size.
      for (size_t at : {cut, cut + 1, cut + 3}) {
        if (at <= d.size()) DecodeAll(d.data(), at);
      }
    }
  }
  // A frame cut short fails and leaves the image; the frames before it play.
  const Bytes d = ReadFile(SharedFlic("test.fli"));
  const std::vector<size_t> cuts = Boundaries(d, 128);
  // The cut lies 20 bytes behind the middle boundary, far enough into the file for some frames to
  // play and before the last of them.
  Opened o(Bytes(d.begin(), d.begin() + ptrdiff_t(cuts[cuts.size() / 2] + 20)));
  ASSERT_TRUE(o.opened);
  int32_t reached = 0;
  while (reached < 61 && Decode(o.flic, reached)) ++reached;
  EXPECT_GT(reached, 1);
  EXPECT_LT(reached, 61);
  const Bytes before = Image(*o.flic.GetFrameImage());
  // The number reached is that of the first frame refused. Asking again must fail again and leave
  // the picture of the last good frame.
  EXPECT_FALSE(Decode(o.flic, reached));
  EXPECT_EQ(Image(*o.flic.GetFrameImage()), before);
}

TEST(Flic, LyingSizesAndHugeCountsStayInsideTheImage) {
  auto frameWith = [](Bytes payload, uint16_t chunkType) {
    Flic f;
    f.width = 7;
    f.height = 3;
    f.frames = {Solid(9, 7, 3), {{chunkType, std::move(payload)}}};
    return Encode(f);
  };
  const Bytes huge(40, 0xFF);
  struct DamageCase {
    const char* name;
    Bytes file;
    // All these cases expect success: the sizes of chunk and frame are true and just the payload
    // is wild, so the drawing is clipped and the frame counts as decoded.
    bool frameDecodes;
  } cases[] = {
      {"huge BYTE_RUN counts", frameWith(huge, type::kByteRun), true},
      {"huge DELTA_FLI skips and counts", frameWith(huge, type::kDeltaFli), true},
      {"huge DELTA_FLC line count", frameWith(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0, 0x7F, 1, 2}, type::kDeltaFlc), true},
      {"DELTA_FLC packet count with top bits 01", frameWith(Bytes{1, 0, 0xFF, 0x7F, 0, 2, 1, 2, 3, 4}, type::kDeltaFlc), true},
      {"huge palette packet count", frameWith(Bytes{0xFF, 0xFF, 0, 0, 1, 2, 3}, type::kColour256), true},
      {"empty payloads", frameWith(Bytes{}, type::kDeltaFlc), true},
  };
  for (DamageCase& c : cases) {
    Opened o(c.file);
    ASSERT_TRUE(o.opened) << c.name;
    EXPECT_EQ(Decode(o.flic, 1), c.frameDecodes ? TRUE : FALSE) << c.name;
    EXPECT_EQ(o.flic.GetFrameImage()->Width(), 7);
  }

  // Sizes that lie about their frame or chunk: the frame fails whole.
  Flic f;
  // The second frame would turn the picture from 9 to 0, so a frame that is refused after being
  // partly applied shows up in the image.
  f.frames = {Solid(9, f.width, f.height), {{type::kBlack, {}}}};
  const Bytes good = Encode(f);
  // This is where the second frame begins: the first has a 16-byte header, a 6-byte chunk header
  // and 4 lines of 3 bytes, 34 in all, so frame2 is 162. Its size is at +0, its mark at +4, its
  // chunk count at +6 and its first chunk at +16.
  const size_t frame2 = 128 + EncodeFrame(f.frames[0]).size();
  struct LieCase {
    const char* name;
    size_t at;
    uint32_t value;
    // The frame mark is two bytes wide; writing it as 32 bits would overwrite the chunk count
    // behind it and test two things at once.
    bool word;
  } lies[] = {
      {"chunk larger than its frame", frame2 + 16, 1000, false},
      {"chunk size below its header", frame2 + 16, 5, false},
      {"frame larger than the file", frame2, 100000, false},
      {"frame size below its header", frame2, 15, false},
      {"frame magic", frame2 + 4, 0xF1FB, true},
  };
  for (LieCase& l : lies) {
    Bytes bad = good;
    if (l.word) Set16(bad, l.at, l.value);
    else Set32(bad, l.at, l.value);
    Opened o(bad);
    // Opening still succeeds, because the damage is in the second frame and comes to light when
    // that frame is decoded.
    ASSERT_TRUE(o.opened) << l.name;
    const Bytes before = Image(*o.flic.GetFrameImage());
    EXPECT_FALSE(Decode(o.flic, 1)) << l.name;
    EXPECT_EQ(Image(*o.flic.GetFrameImage()), before) << l.name;
  }
  // A huge chunk count walks only the chunks the frame holds.
  Bytes many = good;
  // The count claims 65535 chunks, but the frame's size of 22 bytes has room for one. The walk
  // stops at the frame's end, the BLACK chunk is applied and the frame succeeds.
  Set16(many, frame2 + 6, 0xFFFF);
  Opened o(many);
  ASSERT_TRUE(o.opened);
  EXPECT_TRUE(Decode(o.flic, 1));
  EXPECT_EQ(Rows(*o.flic.GetFrameImage())[0], Bytes(8, 0));
}

TEST(Flic, CloseFreesAndOpenAgainStartsOver) {
  Opened o(Encode(CountingFlic(true)));
  ASSERT_TRUE(Decode(o.flic, 30));
  o.flic.Close();
  EXPECT_EQ(o.flic.GetFrameImage(), nullptr);
  EXPECT_EQ(o.flic.GetFormat(), nullptr);
  EXPECT_FALSE(Decode(o.flic, 0));
  // The same decoder object is opened again after Close. Frame 0 is already in the image without a
  // call to DecodeFrame: column 0 is marked, and column 1, marked in the earlier run up to frame
  // 30, is clear.
  ASSERT_TRUE(o.flic.OpenBuffer(o.data.data(), uint32_t(o.data.size())));
  EXPECT_EQ(o.flic.GetCurrentFrame(), 0);
  EXPECT_EQ(At(*o.flic.GetFrameImage(), 1, 0), 0);
  EXPECT_EQ(At(*o.flic.GetFrameImage(), 0, 0), 1);
}

}  // namespace
