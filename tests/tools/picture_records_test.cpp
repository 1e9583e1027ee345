// The writer's pictures, pinned by hand from the picture layouts: the packed
// DIB (bottom-up rows padded to 4 bytes), the internal picture stream (tags,
// lengths, an index counted from behind itself) with its runs, and the two
// resource object records.
#include <gtest/gtest.h>

#include "tools/picture_records.h"

using namespace orv::writer;

namespace {

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Tag(const char* t) { return Bytes(t, t + 4); }
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes InfoHeader(int32_t w, int32_t h, uint16_t bits, uint32_t image, uint32_t used) {
  return Join({U32(40), U32(uint32_t(w)), U32(uint32_t(h)), {1, 0, uint8_t(bits), 0}, U32(0), U32(image),
               U32(2835), U32(2835), U32(used), U32(0)});
}

TEST(PictureRecords, PackedDibIsBottomUpWithPaddedRows) {
  Picture p{3, 2, 1, {0x000000, 0xFF8040}, {1, 0, 1, 0, 1, 1}};
  Bytes expected = Join({InfoHeader(3, 2, 1, 8, 0), {0, 0, 0, 0, 0x40, 0x80, 0xFF, 0},
                         {0x60, 0, 0, 0},    // bottom row 0,1,1
                         {0xA0, 0, 0, 0}});  // top row 1,0,1
  EXPECT_EQ(PackedDib(p), expected);
}

TEST(PictureRecords, PixelsPackAsADibStoresThem) {
  EXPECT_EQ(PackPixels({1, 2, 3}, 4), (Bytes{0x12, 0x30}));
  EXPECT_EQ(PackPixels({0x7C1F}, 16), (Bytes{0x1F, 0x7C}));
  EXPECT_EQ(PackPixels({0x112233}, 24), (Bytes{0x33, 0x22, 0x11}));
  EXPECT_EQ(PackPixels({0xFF112233}, 32), (Bytes{0x33, 0x22, 0x11, 0}));
}

// 8 bits, 2 x 2 top-down, 2 colours, one frame with one raw rectangle.
TEST(PictureRecords, InternalImageStream) {
  Picture p{2, 2, 8, {0xFF0000, 0x0000FF}, {0, 1, 1, 0}};
  InternalImage image = SingleFrameImage(p, false, true);
  image.microsecondsPerFrame = 1000;
  InternalImageLayout layout;
  Bytes s = EncodeInternalImage(image, {}, &layout);
  Bytes frame = Join({Tag("FRAM"), U32(36), Tag("FHDR"), U32(8), U32(1), U32(0), Tag("BMP "), U32(12),
                      {0, 0, 0, 0, 2, 0, 2, 0}, {0, 1, 1, 0}});
  Bytes expected = Join({Tag("ORVI"), U32(124), Tag("HDR "), U32(56), U32(1), U32(1000), InfoHeader(2, -2, 8, 0, 2),
                         {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}, Tag("INDX"), U32(8), U32(0), U32(44), frame});
  EXPECT_EQ(s, expected);
  EXPECT_EQ(s.size(), 132u);
  EXPECT_EQ(layout.headerLength, 56u);
  EXPECT_EQ(layout.framesBase, 88u);
  EXPECT_EQ(layout.frameOffsets, std::vector<size_t>{88});
}

TEST(PictureRecords, Runs) {
  // Count 5, three values, 2-bit indices 0 1 2 2 1: 00 01 10 10 | 01 (pad).
  EXPECT_EQ(PaletteRun({10, 20, 30}, {0, 1, 2, 2, 1}, 8), (Bytes{5, 0, 3, 10, 20, 30, 0x1A, 0x40}));
  EXPECT_EQ(RepeatRun(300, 0x1234, 16), (Bytes{0x2C, 0x01, 1, 0x34, 0x12}));
  EXPECT_EQ(LiteralRun({7, 8}, 8), (Bytes{2, 0, 0, 7, 8}));
  EXPECT_EQ(Literal24Run({0x010203}, 5), (Bytes{1, 0, 5, 3, 2, 1}));
  // A repeat, then a two-colour stretch as 1-bit indices 0101.
  EXPECT_EQ(EncodeRuns({5, 5, 5, 5, 1, 2, 1, 2}, 8), (Bytes{4, 0, 1, 5, 4, 0, 2, 1, 2, 0x50}));
  // Many colours stay literal; 24-bit frames know repeats and literals only.
  EXPECT_EQ(EncodeRuns({1, 2, 3}, 8), (Bytes{3, 0, 0, 1, 2, 3}));
  EXPECT_EQ(EncodeRuns({9, 9, 1, 2, 1, 2}, 24),
            (Bytes{2, 0, 1, 9, 0, 0, 4, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 2, 0, 0}));
}

TEST(PictureRecords, ResourceObjects) {
  Folder owner;
  AddInternalResourceObject(owner, 7, 3, kInternalImageType);
  AddExternalResourceObject(owner, 8, "a.bmp", 1, kBitmapType, 9);
  Bytes internal = Join({{0x11, 0, 0, 0, 4, 0, 1, 0, 7, 0, 0, 0}, {5, 0, 0, 0x80, 3, 0, 0, 0, 12}});
  Bytes identifier = Join({{12, 0, 0, 0x80}, U32(5), {'a', '.', 'b', 'm', 'p', 1, 0, 2}});
  Bytes external = Join({{0x24, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0}, {4, 0, 0, 0x80}, U32(9),
                         {0x10, 0, 0, 0x40}, identifier});
  EXPECT_EQ(owner.Content(), Join({internal, external}));
}

}  // namespace
