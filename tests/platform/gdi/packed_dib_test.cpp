// The packed DIB's layout, and the check that a block holds what its header
// says before anyone addresses its rows.
#include "platform/gdi/packed_dib.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fields are set by position: one plane, BI_RGB, and zero for the image size and colour
// counts. A test then changes just the fields it is about.
BITMAPINFOHEADER Header(int32_t width, int32_t height, int bits) {
  return BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bits), BI_RGB, 0, 0, 0, 0, 0};
}

// Rows are rounded up to whole 4-byte units: 33 pixels at 1 bit take 8 bytes, so five rows take
// 40, after a table of two 4-byte colours. A negative height counts by its magnitude, so -2 rows
// of 4 bytes make 8. With bit fields the table is three 4-byte masks, 12 bytes.
TEST(PackedDib, Layouts) {
  struct Case {
    int64_t width, height, bits;
    bool fields;
    bool ok;
    size_t table, row, total;
  } cases[] = {
      {33, 5, 1, false, true, 8, 8, 40 + 8 + 40},
      {9, 2, 4, false, true, 64, 8, 40 + 64 + 16},
      {3, -2, 8, false, true, 1024, 4, 40 + 1024 + 8},
      {5, 1, 24, false, true, 0, 16, 56},
      {3, 1, 16, true, true, 12, 8, 60},
      {3, 1, 24, true, false, 0, 0, 0},  // bit fields only at 16 and 32 bits
      {0, 1, 8, false, false, 0, 0, 0},
      {-3, 1, 8, false, false, 0, 0, 0},
      {3, 0, 8, false, false, 0, 0, 0},
      {3, 1, 2, false, false, 0, 0, 0},
      {65536, 1, 8, false, false, 0, 0, 0},
      {20000, 20000, 32, false, false, 0, 0, 0},  // beyond the size cap
  };
  for (const Case& c : cases) {
    orv::gdi::PackedDibLayout layout;
    bool ok = orv::gdi::MeasurePackedDib(c.width, c.height, c.bits, c.fields, &layout);
    EXPECT_EQ(ok, c.ok) << c.width << "x" << c.height << "x" << c.bits;
    // Sizes are compared only when the call succeeded and was meant to; a wrong result has already
    // been reported above.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(layout.tableBytes, c.table);
    EXPECT_EQ(layout.rowBytes, c.row);
    EXPECT_EQ(layout.totalBytes, c.total);
    EXPECT_EQ(layout.bitsOffset, 40 + c.table);
  }
}

TEST(PackedDib, NewAndCopiedBlocks) {
  RGBQUAD colours[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  BITMAPINFOHEADER h = Header(4, -2, 1);  // 1 bit: the third colour is dropped
  // A count beyond the two colours of a 1-bit picture and an arbitrary image size go in. Both must
  // read 0 in the new block, and the height of -2 must become 2.
  h.biClrUsed = 3;
  h.biSizeImage = 999;
  HGLOBAL block = orv::gdi::NewPackedDib(h, colours, 3);
  ASSERT_NE(block, nullptr);
  // GlobalFlags also returns the lock count in its low bits, so the share flag is masked out
  // before comparing.
  EXPECT_EQ(GlobalFlags(block) & GMEM_DDESHARE, UINT(GMEM_DDESHARE));
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  orv::gdi::PackedDibView view;
  ASSERT_TRUE(orv::gdi::ViewPackedDib(p, GlobalSize(block), &view));
  EXPECT_EQ(view.header->bmiHeader.biHeight, 2);
  EXPECT_EQ(view.header->bmiHeader.biClrUsed, 0u);
  EXPECT_EQ(view.header->bmiHeader.biSizeImage, 0u);
  // RGBQUAD stores blue, green, red, so the red of {4, 5, 6} is 6.
  EXPECT_EQ(view.header->bmiColors[1].rgbRed, 6);
  // The bits follow the 40-byte header and two 4-byte colours, at 48. Four 1-bit pixels still fill
  // a 4-byte row, which puts row 1 at 52.
  EXPECT_EQ(view.bits, p + 48);
  EXPECT_EQ(orv::gdi::PackedDibRow(view, 1), p + 52);
  EXPECT_EQ(orv::gdi::PackedDibRow(view, 2), nullptr);
  EXPECT_EQ(orv::gdi::PackedDibRow(view, -1), nullptr);
  // A block shorter than its header says, or a header of another kind, is
  // no packed DIB.
  EXPECT_FALSE(orv::gdi::ViewPackedDib(p, GlobalSize(block) - 1, &view));
  // The view points into the locked block, so this edits the block's own header. The writes below
  // go on through the same view after refused calls, so they need its header pointer to be still
  // good.
  view.header->bmiHeader.biClrUsed = 2;
  EXPECT_FALSE(orv::gdi::ViewPackedDib(p, GlobalSize(block), &view));
  view.header->bmiHeader.biClrUsed = 0;
  view.header->bmiHeader.biHeight = -2;
  EXPECT_FALSE(orv::gdi::ViewPackedDib(p, GlobalSize(block), &view));
  EXPECT_FALSE(orv::gdi::ViewPackedDib(p, 39, &view));
  GlobalUnlock(block);
  GlobalFree(block);

  // A top-down picture is copied out bottom-up; bit fields keep their masks.
  uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  BITMAPINFOHEADER fields = Header(2, -3, 16);
  fields.biCompression = BI_BITFIELDS;
  // Two 16-bit pixels fill 4 bytes with no padding, and the first byte of each row holds its
  // number from the top. Stored bottom-up, row 3 comes first and row 1 starts at byte 8.
  std::vector<uint8_t> rows = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  // The masks travel through the colour parameter, which works because a mask and an RGBQUAD are
  // both 4 bytes.
  HGLOBAL copy = orv::gdi::CopyToPackedDib(fields, reinterpret_cast<RGBQUAD*>(masks), 3, rows.data());
  ASSERT_NE(copy, nullptr);
  p = static_cast<uint8_t*>(GlobalLock(copy));
  ASSERT_TRUE(orv::gdi::ViewPackedDib(p, GlobalSize(copy), &view));
  EXPECT_EQ(view.header->bmiHeader.biCompression, uint32_t(BI_BITFIELDS));
  EXPECT_EQ(reinterpret_cast<uint32_t*>(p + 40)[0], 0xF800u);
  EXPECT_EQ(view.bits[0], 3);
  EXPECT_EQ(view.bits[8], 1);
  GlobalUnlock(copy);
  GlobalFree(copy);
  EXPECT_EQ(orv::gdi::CopyToPackedDib(fields, nullptr, 0, nullptr), nullptr);
}

}  // namespace
