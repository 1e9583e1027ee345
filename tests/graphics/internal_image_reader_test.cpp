// The internal picture reader over streams from the writer, read through the
// real resource manager: every run kind and index width decodes to the
// pixels the writer was given, frames paint over each other, the mask
// follows each frame, and damaged streams are refused or decoded only as far
// as their bytes go, never beyond the frame image.
#include <gtest/gtest.h>

#include "graphics/internal_image_reader.h"
#include "tests/graphics/picture_fixture.h"

using namespace picture_test;

namespace {

constexpr int32_t kImageType = 12;

// A one-stream world: the stream in slot 1.
struct Stream {
  explicit Stream(const w::Bytes& bytes) : world(Slots({{1, bytes}})), resource(world.Internal(1, kImageType)) {}
  PictureWorld world;
  int32_t resource;
};

// The picture as decoded into the frame image, rows from the top.
std::vector<uint32_t> Decoded(const ORVInternalImageReader& reader) {
  std::vector<uint32_t> out;
  const ORVDib* dib = reader.GetFrameImage();
  for (int32_t y = 0; y < dib->Height(); ++y)
    for (int32_t x = 0; x < dib->Width(); ++x) out.push_back(PixelOf(*dib, x, y));
  return out;
}

w::InternalImage Image(int32_t width, int32_t height, uint16_t bits, std::vector<w::SubChunk> chunks) {
  w::InternalImage image;
  image.width = width;
  image.height = height;
  image.bits = bits;
  image.frames.push_back(w::Frame{40000, std::move(chunks)});
  return image;
}

w::ImageRect Rect(int l, int t, int r, int b) { return w::ImageRect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }

w::Bytes Join(std::initializer_list<w::Bytes> parts) {
  w::Bytes all;
  for (const w::Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct DecodeCase {
  const char* name;
  w::InternalImage image;
  std::vector<uint32_t> expected;  // rows from the top
};

TEST(InternalImageReader, DecodesEveryRunKindAndIndexWidth) {
  // A 4 x 3 picture at each depth, in both row orders.
  w::Picture p8{4, 3, 8, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
  w::Picture p4{4, 3, 4, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
  w::Picture p16{4, 3, 16, {}, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 1, 2, 3, 4, 0x7C00, 0x7C00, 0x7C00, 0x7C00}};
  w::Picture p24{4, 3, 24, {}, {0xFF0000, 0xFF0000, 0xFF0000, 0x010203, 0x00FF00, 0x0000FF, 0x00FF00, 0x0000FF,
                                0x123456, 0x123456, 0x654321, 0x654321}};
  w::Picture p32{4, 3, 32, {}, {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 1, 1, 1, 1, 2, 3, 4, 5}};
  const std::vector<uint32_t> zeros(12, 0);
  auto with = [](std::vector<uint32_t> base, std::initializer_list<std::pair<int, uint32_t>> set) {
    for (auto [i, v] : set) base[size_t(i)] = v;
    return base;
  };
  DecodeCase cases[] = {
      {"raw 8", w::SingleFrameImage(p8, false), p8.pixels},
      {"raw 8 top-down", w::SingleFrameImage(p8, false, true), p8.pixels},
      {"raw 4", w::SingleFrameImage(p4, false), p4.pixels},
      {"runs 8", w::SingleFrameImage(p8, true), p8.pixels},
      {"runs 8 top-down", w::SingleFrameImage(p8, true, true), p8.pixels},
      {"runs 16", w::SingleFrameImage(p16, true), p16.pixels},
      {"runs 24", w::SingleFrameImage(p24, true), p24.pixels},
      {"runs 32", w::SingleFrameImage(p32, true), p32.pixels},
      // A raw rectangle inside the picture leaves the rest as it was.
      {"raw part", Image(4, 3, 8, {w::RawRect(p8, Rect(1, 1, 3, 3))}), with(zeros, {{5, 6}, {6, 7}, {9, 10}, {10, 11}})},
      // Kind 2: 1-bit indices; kind 3: 2-bit; a run longer than the row
      // goes on at the start of the rectangle's next row.
      {"kind 2 across rows", Image(4, 3, 8, {w::RunRect(Rect(1, 0, 4, 2), w::PaletteRun({7, 9}, {0, 1, 1, 0, 1}, 8))}),
       with(zeros, {{1, 7}, {2, 9}, {3, 9}, {5, 7}, {6, 9}})},
      {"kind 3", Image(4, 3, 8, {w::RunRect(Rect(0, 0, 4, 1), w::PaletteRun({10, 20, 30}, {2, 1, 0, 2}, 8))}),
       with(zeros, {{0, 30}, {1, 20}, {2, 10}, {3, 30}})},
      // Five 3-bit indices use 15 bits: the 16th is skipped and the next run
      // starts on the next byte.
      {"kind 5 then repeat",
       Image(4, 3, 8,
             {w::RunRect(Rect(0, 0, 4, 2), Join({w::PaletteRun({1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}, 8), w::RepeatRun(3, 66, 8)}))}),
       with(zeros, {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 66}, {6, 66}, {7, 66}})},
      {"kind 1 of 16 bits",
       Image(4, 3, 16, {w::RunRect(Rect(0, 2, 4, 3), w::RepeatRun(4, 0x1234, 16))}),
       with(zeros, {{8, 0x1234}, {9, 0x1234}, {10, 0x1234}, {11, 0x1234}})},
      // 24 bits: any kind but 1 is followed by its pixels.
      {"24-bit kind 2 is literal",
       Image(4, 3, 24, {w::RunRect(Rect(0, 0, 2, 1), w::Literal24Run({0x112233, 0x445566}, 2))}),
       with(zeros, {{0, 0x112233}, {1, 0x445566}})},
  };
  for (DecodeCase& c : cases) {
    Stream s(w::EncodeInternalImage(c.image));
    ORVInternalImageReader reader(s.resource, -1);
    ASSERT_TRUE(reader.Load(FALSE)) << c.name;
    ASSERT_TRUE(reader.SeekFrame(0)) << c.name;
    EXPECT_EQ(Decoded(reader), c.expected) << c.name;
    EXPECT_EQ(reader.GetFrameTime(), c.image.frames[0].time) << c.name;
    EXPECT_EQ(reader.GetMask(), nullptr) << c.name;
  }
}

TEST(InternalImageReader, FramesPaintOverEachOther) {
  w::Picture full{3, 2, 8, {}, {1, 1, 1, 1, 1, 1}};
  w::InternalImage image = w::SingleFrameImage(full, true);
  image.frames.push_back(w::Frame{0, {w::RunRect(Rect(1, 1, 3, 2), w::RepeatRun(2, 9, 8))}});
  image.frames.push_back(w::Frame{0, {w::RunRect(Rect(0, 0, 1, 1), w::RepeatRun(1, 5, 8))}});
  Stream s(w::EncodeInternalImage(image));
  ORVInternalImageReader reader(s.resource, -1);
  ASSERT_TRUE(reader.Load(FALSE));
  int32_t count = 0, perFrame = 0;
  reader.GetFrameInfo(count, perFrame);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(perFrame, 100000);
  // Frame 2 straight away paints only its own rectangle.
  ASSERT_TRUE(reader.SeekFrame(2));
  EXPECT_EQ(Decoded(reader), (std::vector<uint32_t>{5, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(reader.SeekFrame(0));
  ASSERT_TRUE(reader.SeekFrame(1));
  EXPECT_EQ(Decoded(reader), (std::vector<uint32_t>{1, 1, 1, 1, 9, 9}));
  EXPECT_EQ(reader.GetCurrentFrame(), 1);
  // The current frame is not decoded again: a pixel changed by hand stays.
  int32_t position = 0;
  *reader.GetFrameImage()->PixelAddress(0, 0, &position) = 77;
  EXPECT_TRUE(reader.SeekFrame(1));
  EXPECT_EQ(PixelOf(*reader.GetFrameImage(), 0, 0), 77u);
  EXPECT_FALSE(reader.SeekFrame(3));
  EXPECT_FALSE(reader.SeekFrame(-1));
  EXPECT_EQ(reader.GetCurrentFrame(), 1);
}

TEST(InternalImageReader, MaskMarksExactlyTheKeyPixels) {
  // An index key on an 8-bit picture and a colour key on a 24-bit one.
  w::Picture p8{3, 2, 8, {0x000000, 0xFF00FF, 0x00FF00}, {0, 1, 2, 1, 1, 0}};
  w::Picture p24{3, 2, 24, {}, {0xFF00FF, 0x000001, 0xFF00FF, 0xFF00FE, 0xFF00FF, 0}};
  struct Case {
    const char* name;
    w::InternalImage image;
    int32_t key;
    std::vector<uint32_t> frame0, frame1;  // mask bits, rows from the top
  } cases[] = {
      {"index", w::SingleFrameImage(p8, true), 0x1000000 + 1, {1, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1}},
      {"colour", w::SingleFrameImage(p24, true), 0xFF00FF, {0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1}},
  };
  cases[0].image.frames.push_back(w::Frame{0, {w::RunRect(Rect(0, 0, 1, 1), w::RepeatRun(1, 1, 8))}});
  cases[1].image.frames.push_back(w::Frame{0, {w::RunRect(Rect(0, 0, 1, 1), w::RepeatRun(1, 0xFF00FF, 24))}});
  for (Case& c : cases) {
    Stream s(w::EncodeInternalImage(c.image));
    ORVInternalImageReader reader(s.resource, c.key);
    ASSERT_TRUE(reader.Load(FALSE)) << c.name;
    ASSERT_NE(reader.GetMask(), nullptr) << c.name;
    for (int f = 0; f < 2; ++f) {
      ASSERT_TRUE(reader.SeekFrame(f)) << c.name;
      std::vector<uint32_t> bits;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) bits.push_back(PixelOf(*reader.GetMask(), x, y));
      EXPECT_EQ(bits, f == 0 ? c.frame0 : c.frame1) << c.name << " frame " << f;
    }
  }
}

// A stream whose header is damaged: Load answers FALSE and nothing is kept.
TEST(InternalImageReader, RefusesStreamsThatDoNotHold) {
  w::Picture p{4, 3, 8, {1, 2, 3}, std::vector<uint32_t>(12, 1)};
  const w::InternalImage good = w::SingleFrameImage(p, false);
  w::InternalImageLayout layout;
  const w::Bytes stream = w::EncodeInternalImage(good, {}, &layout);
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    w::Bytes b = stream;
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
  };
  auto faulty = [&](auto change) {
    w::InternalImageFaults f;
    change(f);
    return w::EncodeInternalImage(good, f);
  };
  struct Case {
    const char* name;
    w::Bytes bytes;
  } cases[] = {
      {"header length 47", faulty([](auto& f) { f.headerLength = 47; })},
      {"header length past the data", faulty([](auto& f) { f.headerLength = 5000; })},
      {"index length 0", faulty([](auto& f) { f.indexLength = 0; })},
      {"index past the data", faulty([](auto& f) { f.indexLength = 0x7FFFFFF0; })},
      {"not ORVI", patched(0, {'R', 'I', 'F', 'F'})},
      {"not HDR", patched(8, {'H', 'D', 'R', 'X'})},
      {"not INDX", patched(16 + layout.headerLength, {'I', 'D', 'X', '1'})},
      {"header size 12", patched(24, {12})},
      {"2 bits", patched(24 + 14, {2})},
      {"compressed", patched(24 + 16, {1})},
      {"width 0", patched(24 + 4, {0, 0, 0, 0})},
      {"huge picture", patched(24 + 4, {0xFF, 0x3F, 0, 0})},  // 16383 x 16383 bytes is beyond the cap
      {"more colours than the depth", patched(24 + 32, {0, 2})},  // 512 colours at 8 bits
      {"colours past the header", patched(24 + 32, {4})},
      {"cut in the header", w::Bytes(stream.begin(), stream.begin() + 60)},
      {"cut in the index", w::Bytes(stream.begin(), stream.begin() + long(layout.indexOffset) + 4)},
  };
  cases[11].bytes[24 + 8] = 0xFF;  // and as high
  cases[11].bytes[24 + 9] = 0x3F;
  for (const Case& c : cases) {
    Stream s(c.bytes);
    if (!s.resource) continue;  // the manager already refused the slot
    ORVInternalImageReader reader(s.resource, 0);
    EXPECT_FALSE(reader.Load(TRUE)) << c.name;
    EXPECT_EQ(reader.GetHeader(), nullptr) << c.name;
    EXPECT_EQ(reader.GetFrameImage(), nullptr) << c.name;
    EXPECT_EQ(reader.GetMask(), nullptr) << c.name;
    EXPECT_FALSE(reader.SeekFrame(0)) << c.name;
  }
}

TEST(InternalImageReader, TheHeaderAreaHoldsAFullColourTable) {
  w::Picture p{2, 2, 8, std::vector<uint32_t>(256, 0x102030), {255, 0, 0, 255}};
  p.palette[255] = 0xABCDEF;
  w::Bytes stream = w::EncodeInternalImage(w::SingleFrameImage(p, true));
  Stream s(stream);
  ORVInternalImageReader reader(s.resource, -1);
  ASSERT_TRUE(reader.Load(FALSE));
  EXPECT_EQ(reader.GetColourTable()[255].rgbRed, 0xAB);
  ASSERT_TRUE(reader.SeekFrame(0));
  EXPECT_EQ(Decoded(reader), p.pixels);
  // A short table is padded with black for the frame image.
  w::Picture few{1, 1, 8, {0xFFFFFF}, {0}};
  Stream t(w::EncodeInternalImage(w::SingleFrameImage(few, false)));
  ORVInternalImageReader short_(t.resource, -1);
  ASSERT_TRUE(short_.Load(FALSE));
  EXPECT_EQ(short_.GetFrameImage()->Colours()[0].rgbGreen, 0xFF);
  EXPECT_EQ(short_.GetFrameImage()->Colours()[1].rgbGreen, 0);
}

// Damaged frames: nothing is written outside the frame image and nothing is
// read beyond the frame's bytes.
TEST(InternalImageReader, DamagedFramesStayInsideTheirBytesAndThePicture) {
  w::Picture p{4, 2, 8, {}, {1, 2, 3, 4, 5, 6, 7, 8}};
  const w::InternalImage good = w::SingleFrameImage(p, false);
  auto frames = [&](std::vector<w::SubChunk> chunks) {
    w::InternalImage image = good;
    image.frames[0].chunks = std::move(chunks);
    return image;
  };
  std::vector<uint32_t> zeros(8, 0);
  struct Case {
    const char* name;
    w::InternalImage image;
    bool seeks;
    std::vector<uint32_t> expected;
  } cases[] = {
      // Rectangles reaching out of the picture are clipped to it.
      {"raw clipped", frames({w::SubChunk{"BMP ", Join({{0xFE, 0xFF, 0xFF, 0xFF, 2, 0, 3, 0}, w::Bytes(12, 9)})}}), true,
       {9, 9, 0, 0, 9, 9, 0, 0}},
      {"runs clipped",
       frames({w::RunRect(Rect(3, 1, 6, 3), w::RepeatRun(6, 4, 8))}), true, {0, 0, 0, 0, 0, 0, 0, 4}},
      {"huge rectangle", frames({w::RunRect(Rect(-32768, -32768, 32767, 32767), w::RepeatRun(65535, 3, 8))}), true,
       zeros},
      // An index past the run's values ends the rectangle.
      {"index past the values",
       frames({w::RunRect(Rect(0, 0, 4, 1), Join({w::PaletteRun({1, 2, 3}, {0, 1, 3, 0}, 8), w::RepeatRun(4, 9, 8)}))}),
       true, {1, 2, 0, 0, 0, 0, 0, 0}},
      // Runs cut short by the chunk's end decode their whole pixels only.
      {"literal cut", frames({w::SubChunk{"BMPC", Join({{0, 0, 0, 0, 4, 0, 1, 0}, {4, 0, 0, 7, 7}})}}), true,
       {7, 7, 0, 0, 0, 0, 0, 0}},
      // A chunk length past the frame is bounded by the frame.
      {"chunk past the frame", frames({w::SubChunk{"BMPX", {}}, w::RawRect(p, Rect(0, 0, 4, 2))}), true, p.pixels},
      {"unknown chunks skipped", frames({w::SubChunk{"JUNK", w::Bytes(5, 1)}, w::RawRect(p, Rect(0, 0, 4, 2))}), true,
       p.pixels},
      {"empty rectangle", frames({w::RunRect(Rect(2, 0, 2, 2), w::RepeatRun(4, 9, 8))}), true, zeros},
  };
  // A sub-chunk whose length runs past the frame: its length word is raised.
  for (Case& c : cases) {
    w::Bytes bytes = w::EncodeInternalImage(c.image);
    if (std::string(c.name) == "chunk past the frame") {
      w::InternalImageLayout layout;
      bytes = w::EncodeInternalImage(c.image, {}, &layout);
      // The first sub-chunk's length claims more than the frame holds: the
      // raw rectangle after it is never reached.
      size_t lengthAt = layout.frameOffsets[0] + 24 + 4;
      bytes[lengthAt] = 0xFF;
      bytes[lengthAt + 1] = 0xFF;
      c.expected = zeros;
    }
    Stream s(bytes);
    ORVInternalImageReader reader(s.resource, -1);
    ASSERT_TRUE(reader.Load(FALSE)) << c.name;
    EXPECT_EQ(bool(reader.SeekFrame(0)), c.seeks) << c.name;
    EXPECT_EQ(Decoded(reader), c.expected) << c.name;
  }
}

TEST(InternalImageReader, LyingIndexEntriesAreRefusedAndBit31Ignored) {
  w::Picture p{2, 1, 8, {}, {3, 4}};
  w::InternalImage image = w::SingleFrameImage(p, false);
  w::InternalImageLayout layout;
  w::Bytes good = w::EncodeInternalImage(image, {}, &layout);
  uint32_t frameBytes = uint32_t(good.size() - layout.framesBase);
  struct Case {
    const char* name;
    std::vector<uint32_t> index;  // empty: the real one
    uint32_t frameCount;          // 0: the real one
    bool seeks;
  } cases[] = {
      {"bit 31 of both entries", {0x80000000u, 0x80000000u | frameBytes}, 0, true},
      {"end before start", {frameBytes, 0}, 0, false},
      {"end past the stream", {0, 0x7FFFFFF0}, 0, false},
      {"only one entry", {0}, 0, false},
      {"more frames than entries", {}, 5, true},
      {"not a frame", {8, frameBytes}, 0, true},
  };
  for (const Case& c : cases) {
    w::InternalImageFaults faults;
    if (!c.index.empty()) faults.index = c.index;
    if (c.frameCount) faults.frameCount = c.frameCount;
    Stream s(w::EncodeInternalImage(image, faults));
    ORVInternalImageReader reader(s.resource, -1);
    ASSERT_TRUE(reader.Load(FALSE)) << c.name;
    EXPECT_EQ(bool(reader.SeekFrame(0)), c.seeks) << c.name;
    std::vector<uint32_t> expected = std::string(c.name) == "not a frame" || !c.seeks ? std::vector<uint32_t>{0, 0}
                                                                                      : p.pixels;
    EXPECT_EQ(Decoded(reader), expected) << c.name;
  }
  // Frame 1 of "more frames than entries" has no end in the index.
  w::InternalImageFaults five;
  five.frameCount = 5;
  Stream s(w::EncodeInternalImage(image, five));
  ORVInternalImageReader reader(s.resource, -1);
  ASSERT_TRUE(reader.Load(FALSE));
  EXPECT_FALSE(reader.SeekFrame(1));
}

TEST(InternalImageReader, ResetAllowsAnotherLoad) {
  w::Picture p{2, 1, 24, {}, {0x010203, 0x040506}};
  Stream s(w::EncodeInternalImage(w::SingleFrameImage(p, true)));
  ORVInternalImageReader reader(s.resource, int32_t(RGB(1, 2, 3)));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(reader.Load(TRUE)) << round;
    // No frame is current yet: -1 is out of range, not the current frame.
    EXPECT_FALSE(reader.SeekFrame(-1)) << round;
    ASSERT_TRUE(reader.SeekFrame(0)) << round;
    EXPECT_EQ(Decoded(reader), p.pixels) << round;
    EXPECT_EQ(PixelOf(*reader.GetMask(), 0, 0), 0u) << round;
    reader.Reset();
    EXPECT_EQ(reader.GetFrameImage(), nullptr);
    EXPECT_EQ(reader.GetCurrentFrame(), -1);
    EXPECT_FALSE(reader.SeekFrame(-1)) << round;
  }
  // No resource manager, no picture.
  ORVInternalImageReader orphan(0, -1);
  EXPECT_FALSE(orphan.Load(TRUE));
}

}  // namespace
