// ORVDib: strides and addressing, the owned and wrapping forms, masks built
// from colour keys, and the packed copy in global memory.
#include "graphics/dib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/packed_dib.h"

namespace {

BITMAPINFOHEADER Header(int32_t width, int32_t height, int bits, uint32_t clrUsed = 0) {
  return BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bits), BI_RGB, 0, 0, 0, clrUsed, 0};
}

// A header with `colours` entries after it in a block of exactly that size,
// so that reading further is caught by the address sanitizer.
struct ExactHeader {
  explicit ExactHeader(const BITMAPINFOHEADER& h, int colours) {
    block = static_cast<BITMAPINFO*>(std::malloc(sizeof h + sizeof(RGBQUAD) * size_t(colours)));
    block->bmiHeader = h;
    for (int i = 0; i < colours; ++i) block->bmiColors[i] = RGBQUAD{BYTE(i + 1), BYTE(i + 2), BYTE(i + 3), 0};
  }
  ~ExactHeader() { std::free(block); }
  BITMAPINFO* block;
};

TEST(Dib, StridesAndImageBytes) {
  struct Case {
    int bits, width, height, stride;
  } cases[] = {{1, 1, 1, 4}, {1, 33, 2, 8}, {2, 17, 1, 8}, {4, 9, 3, 8}, {8, 3, 1, 4},
               {16, 3, 1, 8}, {24, 3, 2, 12}, {24, 5, 1, 16}, {32, 3, -4, 12}};
  for (const Case& c : cases) {
    BITMAPINFOHEADER h = Header(c.width, c.height, c.bits);
    ExactHeader header(h, c.bits <= 8 ? 1 << c.bits : 0);
    ORVDib dib(header.block);
    ASSERT_FALSE(dib.IsEmpty()) << c.bits << " bits, width " << c.width;
    EXPECT_EQ(dib.GetStride(), c.stride) << c.bits << " bits, width " << c.width;
    EXPECT_EQ(dib.GetImageBytes(), c.stride * std::abs(c.height));
    EXPECT_TRUE(dib.Owns());
    // The owned copy is zeroed.
    for (int i = 0; i < dib.GetImageBytes(); ++i) ASSERT_EQ(dib.GetBits()[i], 0);
  }
}

TEST(Dib, HeadersThatAreNoPictureMakeEmptyDibs) {
  for (BITMAPINFOHEADER h : {Header(0, 4, 8), Header(4, 0, 8), Header(-4, 4, 8), Header(4, 4, 3),
                             Header(65536, 1, 8), Header(30000, 30000, 32)}) {
    ExactHeader header(h, h.biBitCount <= 8 ? 1 << h.biBitCount : 0);
    ORVDib dib(header.block);
    EXPECT_TRUE(dib.IsEmpty()) << h.biWidth << "x" << h.biHeight << "x" << h.biBitCount;
    EXPECT_EQ(dib.PixelAddress(0, 0, nullptr), nullptr);
    EXPECT_EQ(dib.CopyToGlobalMemory(), nullptr);
  }
  ORVDib none(static_cast<const BITMAPINFO*>(nullptr));
  EXPECT_TRUE(none.IsEmpty());
}

// Colours are copied only as far as the header says they go.
TEST(Dib, OwnedCopyTakesTheColoursThatExist) {
  ExactHeader three(Header(4, 2, 8, 3), 3);
  ORVDib dib(three.block);
  ASSERT_FALSE(dib.IsEmpty());
  const RGBQUAD* table = dib.Colours();
  EXPECT_EQ(table[2].rgbBlue, 3);
  EXPECT_EQ(table[2].rgbRed, 5);
  for (int i = 3; i < 256; ++i) EXPECT_EQ(table[i].rgbRed | table[i].rgbGreen | table[i].rgbBlue, 0) << i;
  EXPECT_EQ(dib.GetHeader()->bmiHeader.biClrUsed, 0u);  // the whole table follows

  ExactHeader bare(Header(4, 2, 4), 0);
  ORVDib fromBare(bare.block, int64_t{0});  // the caller knows no colours follow
  EXPECT_EQ(fromBare.Colours()[0].rgbBlue, 0);

  ExactHeader lying(Header(4, 2, 1, 300), 2);
  ORVDib fromLying(lying.block);
  EXPECT_EQ(fromLying.Colours()[1].rgbBlue, 2);
}

TEST(Dib, AttachPackedFindsThePixels) {
  struct Case {
    int bits;
    uint32_t clrUsed, compression;
    size_t offset;
  } cases[] = {{8, 3, BI_RGB, 40 + 12},          {8, 0, BI_RGB, 40 + 1024}, {4, 0, BI_RGB, 40 + 64},
               {24, 0, BI_RGB, 40},              {24, 2, BI_RGB, 40 + 8},   {16, 0, BI_BITFIELDS, 40 + 12},
               {32, 0, BI_BITFIELDS, 40 + 12}};
  for (const Case& c : cases) {
    std::vector<uint8_t> block(2048 + 64);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    *h = Header(2, 2, c.bits, c.clrUsed);
    h->biCompression = c.compression;
    ORVDib dib(ORVDib::Packed, reinterpret_cast<BITMAPINFO*>(block.data()));
    EXPECT_EQ(dib.GetBits(), block.data() + c.offset) << c.bits << " bits, " << c.clrUsed << " colours";
    EXPECT_FALSE(dib.Owns());
  }
}

TEST(Dib, PixelAddress) {
  // 9 x 3 at 4 bits: stride 8.
  ExactHeader bottomUp(Header(9, 3, 4), 16), topDown(Header(9, -3, 4), 16);
  ORVDib up(bottomUp.block), down(topDown.block);
  int32_t position = -1;
  EXPECT_EQ(up.PixelAddress(0, 0, &position), up.GetBits() + 16);  // the last row in memory
  EXPECT_EQ(down.PixelAddress(0, 0, &position), down.GetBits());   // the first
  EXPECT_EQ(position, 1);
  EXPECT_EQ(down.PixelAddress(3, 1, &position), down.GetBits() + 8 + 1);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(up.PixelAddress(8, 2, &position), up.GetBits() + 4);
  struct Position {
    int bits, x, position;
  } positions[] = {{1, 0, 7}, {1, 9, 6}, {1, 15, 0}, {2, 0, 3}, {2, 5, 2}, {4, 0, 1}, {4, 3, 0}, {8, 5, 0}, {24, 2, 0}};
  for (const Position& p : positions) {
    ExactHeader h(Header(16, 1, p.bits), p.bits <= 8 ? 1 << p.bits : 0);
    ORVDib dib(h.block);
    uint8_t* at = dib.PixelAddress(p.x, 0, &position);
    EXPECT_EQ(at, dib.GetBits() + p.x * p.bits / 8) << p.bits << " bits, x " << p.x;
    EXPECT_EQ(position, p.position) << p.bits << " bits, x " << p.x;
  }
  for (auto [x, y] : {std::pair{9, 0}, {0, 3}, {-1, 0}, {0, -1}, {INT32_MIN, 0}})
    EXPECT_EQ(down.PixelAddress(x, y, &position), nullptr) << x << "," << y;
  ORVDib empty;
  EXPECT_EQ(empty.PixelAddress(0, 0, &position), nullptr);
}

// Row r of a 1-bit mask as '0' and '1', leftmost pixel first.
std::string MaskRow(const ORVDib& mask, int y) {
  std::string s;
  for (int x = 0; x < mask.Width(); ++x) {
    int32_t position;
    const uint8_t* p = mask.PixelAddress(x, y, &position);
    s += (*p >> position) & 1 ? '1' : '0';
  }
  return s;
}

TEST(Dib, BuildMaskByIndexAndColour) {
  // 8 bits: the key colour stands at indices 2 and 5.
  ExactHeader eight(Header(6, 1, 8), 256);
  eight.block->bmiColors[2] = eight.block->bmiColors[5] = RGBQUAD{30, 20, 10, 0};
  ORVDib image(eight.block);
  for (int x = 0; x < 6; ++x) *image.PixelAddress(x, 0, nullptr) = uint8_t(x);
  ORVDib mask(ORVDib::MaskOf, image.GetHeader());
  mask.BuildMask(image, RGB(10, 20, 30));
  EXPECT_EQ(MaskRow(mask, 0), "110110");
  mask.BuildMask(image, ORV_KEY_INDEX | 5);
  EXPECT_EQ(MaskRow(mask, 0), "111110");

  // 4 bits: high nibble first.
  ExactHeader four(Header(5, 1, 4), 16);
  ORVDib nibbles(four.block);
  nibbles.GetBits()[0] = 0x30;
  nibbles.GetBits()[1] = 0x03;
  nibbles.GetBits()[2] = 0x33;
  ORVDib fourMask(ORVDib::MaskOf, nibbles.GetHeader());
  fourMask.BuildMask(nibbles, ORV_KEY_INDEX | 3);
  EXPECT_EQ(MaskRow(fourMask, 0), "01100");

  // 1 bit, by colour: index 1 is white.
  ExactHeader one(Header(10, 1, 1), 2);
  one.block->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  ORVDib bits(one.block);
  bits.GetBits()[0] = 0xA5;
  bits.GetBits()[1] = 0x40;
  ORVDib oneMask(ORVDib::MaskOf, bits.GetHeader());
  oneMask.BuildMask(bits, RGB(255, 255, 255));
  EXPECT_EQ(MaskRow(oneMask, 0), "0101101010");
}

TEST(Dib, BuildMaskOfTrueColourPictures) {
  struct Case {
    int bits;
    std::vector<uint8_t> pixels;  // three pixels
    COLORREF key;
    const char* row;
  } cases[] = {
      // 5-5-5 channels expand to at most 248: 255, 0, 255 matches nothing.
      {16, {0x1F, 0x7C, 0x1F, 0x7C, 0x00, 0x00}, RGB(255, 0, 255), "111"},
      {16, {0x1F, 0x7C, 0x00, 0x7C, 0x1F, 0x7C}, RGB(248, 0, 248), "010"},
      {16, {0x00, 0x00, 0xE0, 0x03, 0x00, 0x00}, RGB(0, 248, 0), "101"},
      {24, {1, 2, 3, 3, 2, 1, 1, 2, 3}, RGB(3, 2, 1), "010"},
      {32, {1, 2, 3, 99, 3, 2, 1, 0, 3, 2, 1, 7}, RGB(1, 2, 3), "100"},
      {24, {3, 2, 1, 3, 2, 1, 3, 2, 1}, ORV_KEY_INDEX | 3, "111"},  // no index in a true-colour picture
  };
  for (const Case& c : cases) {
    ExactHeader h(Header(3, 1, c.bits), 0);
    ORVDib image(h.block);
    std::memcpy(image.GetBits(), c.pixels.data(), c.pixels.size());
    ORVDib mask(ORVDib::MaskOf, image.GetHeader());
    mask.BuildMask(image, c.key);
    EXPECT_EQ(MaskRow(mask, 0), c.row) << c.bits << " bits, key " << std::hex << c.key;
  }
  // Depths without a rule leave the mask as it was.
  ExactHeader two(Header(4, 1, 2), 4);
  ORVDib image(two.block);
  ORVDib mask(ORVDib::MaskOf, image.GetHeader());
  mask.GetBits()[0] = 0x50;
  mask.BuildMask(image, ORV_KEY_INDEX | 0);
  EXPECT_EQ(mask.GetBits()[0], 0x50);
}

TEST(Dib, MasksKeepOrientationAndRowsFollowTheirOwnStrides) {
  // A top-down 24-bit picture 40 wide: its mask rows are 8 bytes.
  ExactHeader h(Header(40, -3, 24), 0);
  h.block->bmiHeader.biClrUsed = 77;  // nothing of it reaches the mask
  ORVDib image(h.block);
  *image.PixelAddress(39, 2, nullptr) = 9;  // blue 9 at the last pixel
  ORVDib mask(ORVDib::MaskOf, image.GetHeader());
  ASSERT_FALSE(mask.IsEmpty());
  const BITMAPINFOHEADER& m = mask.GetHeader()->bmiHeader;
  EXPECT_EQ(m.biHeight, -3);
  EXPECT_EQ(m.biBitCount, 1);
  EXPECT_EQ(m.biClrUsed, 0u);
  EXPECT_EQ(mask.GetStride(), 8);
  EXPECT_EQ(mask.Colours()[1].rgbRed, 255);
  EXPECT_EQ(mask.Colours()[0].rgbRed, 0);
  mask.BuildMask(image, RGB(0, 0, 0));
  EXPECT_EQ(MaskRow(mask, 0), std::string(40, '0'));
  EXPECT_EQ(MaskRow(mask, 2), std::string(39, '0') + "1");

  std::vector<uint8_t> outside(8 * 3, 0xFF);
  ORVDib over(ORVDib::MaskOf, image.GetHeader(), outside.data());
  EXPECT_EQ(over.GetBits(), outside.data());
  EXPECT_EQ(over.GetHeader()->bmiHeader.biBitCount, 1);
  EXPECT_EQ(MaskRow(over, 1), std::string(40, '1'));
  ORVDib nothing(ORVDib::MaskOf, image.GetHeader(), nullptr);
  EXPECT_TRUE(nothing.IsEmpty());
}

// A packed picture that stores fewer colours than its depth addresses: the
// entries it lacks are black, never the pixel bytes that follow the table.
TEST(Dib, PackedPictureWithAShortColourTable) {
  // 8 bits, one stored colour, four pixels; the block ends with the pixels.
  const size_t bytes = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) + 4;
  auto* block = static_cast<uint8_t*>(std::malloc(bytes));
  *reinterpret_cast<BITMAPINFOHEADER*>(block) = Header(4, 1, 8, 1);
  const RGBQUAD only{10, 20, 30, 0};
  std::memcpy(block + 40, &only, sizeof only);
  // Read as colour 1 these bytes would be red 0, green 255, blue 1.
  const uint8_t pixels[4] = {1, 0xFF, 0x00, 0x00};
  std::memcpy(block + 44, pixels, 4);
  ORVDib dib(ORVDib::Packed, reinterpret_cast<BITMAPINFO*>(block));
  ASSERT_FALSE(dib.IsEmpty());
  ORVDib mask(ORVDib::MaskOf, dib.GetHeader());
  mask.BuildMask(dib, RGB(0, 255, 1));
  EXPECT_EQ(MaskRow(mask, 0), "1111");
  mask.BuildMask(dib, RGB(0, 0, 0));  // the missing colours are black
  EXPECT_EQ(MaskRow(mask, 0), "0011");
  mask.BuildMask(dib, RGB(30, 20, 10));
  EXPECT_EQ(MaskRow(mask, 0), "1100");

  HGLOBAL copy = dib.CopyToGlobalMemory();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(GlobalSize(copy), 40u + 1024 + 4);
  const auto* packed = static_cast<const uint8_t*>(GlobalLock(copy));
  EXPECT_EQ(std::memcmp(packed + 40, &only, 4), 0);
  for (size_t i = 44; i < 40 + 1024; ++i) ASSERT_EQ(packed[i], 0) << "table byte " << i - 40;
  EXPECT_EQ(std::memcmp(packed + 40 + 1024, pixels, 4), 0);
  GlobalUnlock(copy);
  GlobalFree(copy);
  std::free(block);
}

TEST(Dib, MakeBottomUpAndThePackedCopy) {
  ExactHeader h(Header(2, -3, 8), 256);
  ORVDib dib(h.block);
  for (int y = 0; y < 3; ++y) *dib.PixelAddress(0, y, nullptr) = uint8_t(10 + y);
  HGLOBAL copy = dib.CopyToGlobalMemory();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GlobalFlags(copy) & GMEM_DDESHARE, UINT(GMEM_DDESHARE));
  auto* packed = static_cast<uint8_t*>(GlobalLock(copy));
  ASSERT_EQ(GlobalSize(copy), 40u + 1024 + 4 * 3);
  const auto* ph = reinterpret_cast<const BITMAPINFOHEADER*>(packed);
  EXPECT_EQ(ph->biHeight, 3);  // bottom-up
  EXPECT_EQ(ph->biClrUsed, 0u);
  EXPECT_EQ(packed[40 + 4 * 7 + 2], 10);  // colour 7's red survives (the test table: i + 3)
  EXPECT_EQ(packed[40 + 1024 + 0], 12);   // the bottom row first
  EXPECT_EQ(packed[40 + 1024 + 8], 10);
  ORVDib again(ORVDib::Packed, reinterpret_cast<BITMAPINFO*>(packed));
  EXPECT_EQ(*again.PixelAddress(0, 0, nullptr), 10);
  GlobalUnlock(copy);
  GlobalFree(copy);

  // Odd height: the middle row stays.
  dib.MakeBottomUp();
  EXPECT_EQ(dib.GetHeader()->bmiHeader.biHeight, 3);
  EXPECT_EQ(dib.GetBits()[0], 12);
  EXPECT_EQ(dib.GetBits()[4], 11);
  EXPECT_EQ(dib.GetBits()[8], 10);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(*dib.PixelAddress(0, y, nullptr), 10 + y);
  dib.MakeBottomUp();  // a bottom-up DIB is left alone
  EXPECT_EQ(dib.GetBits()[0], 12);

  // CopyPixels takes this DIB's bytes, never more than the other has.
  ORVDib same(h.block);
  same.CopyPixels(dib);
  EXPECT_EQ(std::memcmp(same.GetBits(), dib.GetBits(), 12), 0);
  ExactHeader small(Header(1, 1, 8), 256);
  ORVDib tiny(small.block);
  same.CopyPixels(tiny);
  EXPECT_EQ(same.GetBits()[0], 0);
  EXPECT_EQ(same.GetBits()[4], 11);

  // A wrapper over separate pixels.
  uint8_t pixels[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
  ExactHeader wrapHeader(Header(3, 3, 8), 256);
  ORVDib wrapper(wrapHeader.block, pixels);
  EXPECT_FALSE(wrapper.Owns());
  EXPECT_EQ(*wrapper.PixelAddress(2, 0, nullptr), 9);
}

}  // namespace
