// Pictures with bit-field masks other than 5-5-5 and 8-8-8, drawn through
// the calls that take caller bits: a 5-6-5 file made by ImageMagick and
// hand-built 40-byte headers with their masks after them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/orvfile/bmp_files.h"
#include "tests/platform/gdi/gdi_test_util.h"
#include "tests/support/temp_tree.h"

using namespace orv::gdi::test;

namespace {

// A 40-byte header with three masks after it, and room for them.
struct MaskedInfo {
  BITMAPINFOHEADER h;
  DWORD masks[3];
};

MaskedInfo Masked(int width, int height, int bits, DWORD red, DWORD green, DWORD blue) {
  MaskedInfo m{};
  m.h.biSize = 40;
  m.h.biWidth = width;
  m.h.biHeight = height;
  m.h.biPlanes = 1;
  m.h.biBitCount = WORD(bits);
  m.h.biCompression = BI_BITFIELDS;
  m.masks[0] = red;
  m.masks[1] = green;
  m.masks[2] = blue;
  return m;
}

const BITMAPINFO* Info(const MaskedInfo& m) { return reinterpret_cast<const BITMAPINFO*>(&m); }

}  // namespace

TEST(MaskedDib, FileWithFiveSixFiveMasksDrawsAsImageMagickDecodesIt) {
  TempTree dir;
  std::string made = dir.Path("565.bmp");
  constexpr int kW = 24, kH = 10;
  ASSERT_TRUE(orv_test::Convert("-size " + std::to_string(kW) + "x" + std::to_string(kH) +
                                " -seed 3 plasma: -define bmp:subtype=RGB565 'BMP:" + made + "'"));
  std::string file = orv::test::ReadFile(made);
  ASSERT_GT(file.size(), 14u + 52u);
  // The masks are inside the file's long header.
  ASSERT_GE(orv_test::GetU32(file, 14), 52u);
  ASSERT_EQ(orv_test::GetU32(file, 30), uint32_t(BI_BITFIELDS));
  ASSERT_EQ(orv_test::GetU32(file, 14 + 40), 0xF800u);
  ASSERT_EQ(orv_test::GetU32(file, 14 + 44), 0x07E0u);
  std::vector<uint8_t> want = orv_test::ImageMagickRgb(made);
  ASSERT_EQ(want.size(), size_t(kW) * kH * 3);

  // Aligned copies of the header and the pixels, as a caller holds them.
  uint32_t offBits = orv_test::GetU32(file, 10);
  std::vector<uint32_t> header((offBits - 14 + 3) / 4), bits((file.size() - offBits + 3) / 4);
  std::memcpy(header.data(), file.data() + 14, offBits - 14);
  std::memcpy(bits.data(), file.data() + offBits, file.size() - offBits);
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(header.data());

  Surface s(kW, kH, 24);
  s.Fill(0x808080);
  EXPECT_EQ(StretchDIBits(s.dc, 0, 0, kW, kH, 0, 0, kW, kH, bits.data(), info, DIB_RGB_COLORS, SRCCOPY), kH);
  int worst = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint32_t v = s.Value(x, y);
      const uint8_t* w = &want[(size_t(y) * kW + x) * 3];
      int got[3] = {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - w[c]));
    }
  // Five and six bits widened to eight the same way, give or take rounding.
  EXPECT_LE(worst, 1);
}

TEST(MaskedDib, OtherMasksDrawThroughEveryCallThatTakesBits) {
  // 2x2, top-down: red, green over blue, white.
  const uint16_t p565[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  const uint32_t p101010[4] = {0x3FF00000, 0x000FFC00, 0x000003FF, 0x3FFFFFFF};
  // 4-4-4 with the red mask in the low bits.
  const uint16_t p444[4] = {0x000F, 0x00F0, 0x0F00, 0x0FFF};
  struct Case {
    const char* name;
    MaskedInfo info;
    const void* bits;
  };
  // Rows padded to 4 bytes.
  const uint16_t r565[2][2] = {{p565[0], p565[1]}, {p565[2], p565[3]}};
  const uint16_t r444[2][2] = {{p444[0], p444[1]}, {p444[2], p444[3]}};
  const Case cases[] = {
      {"5-6-5", Masked(2, -2, 16, 0xF800, 0x07E0, 0x001F), r565},
      {"10-10-10", Masked(2, -2, 32, 0x3FF00000, 0x000FFC00, 0x000003FF), p101010},
      {"4-4-4, red low", Masked(2, -2, 16, 0x000F, 0x00F0, 0x0F00), r444},
  };
  const uint32_t want[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int call = 0; call < 3; ++call) {
      SCOPED_TRACE(call);
      Surface s(2, 2, 24);
      s.Fill(0x808080);
      if (call == 0) {
        EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 2, 2, 0, 0, 2, 2, c.bits, Info(c.info), DIB_RGB_COLORS, SRCCOPY), 2);
      } else if (call == 1) {
        EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 0, 2, 2, 0, 0, 0, 2, c.bits, Info(c.info), DIB_RGB_COLORS), 2);
      } else {
        EXPECT_EQ(SetDIBits(s.dc, s.bitmap, 0, 2, c.bits, Info(c.info), DIB_RGB_COLORS), 2);
      }
      for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Value(i % 2, i / 2), want[i]) << "pixel " << i;
    }
  }
}

TEST(MaskedDib, MasksThatCannotBeReadAreRefused) {
  const uint16_t bits[2] = {0xFFFF, 0xFFFF};
  struct Case {
    const char* name;
    MaskedInfo info;
  };
  MaskedInfo shortHeader = Masked(2, -1, 16, 0x7C00, 0x03E0, 0x001F);
  shortHeader.h.biSize = 44;  // no room for the masks
  const Case cases[] = {
      {"red mask in two runs", Masked(2, -1, 16, 0xF00F, 0x07E0, 0x0010)},
      {"8 bits", Masked(2, -1, 8, 0xE0, 0x1C, 0x03)},
      {"header too short for masks", shortHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(2, 1, 24);
    s.Fill(0x808080);
    EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, Info(c.info), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(s.Count(0x808080, RECT{0, 0, 2, 1}), 2);
  }
  // A DIB section's own bits keep the forms the layer reads directly.
  void* sectionBits = nullptr;
  MaskedInfo m = Masked(2, 2, 16, 0xF800, 0x07E0, 0x001F);
  EXPECT_EQ(CreateDIBSection(nullptr, Info(m), DIB_RGB_COLORS, &sectionBits, nullptr, 0), nullptr);
}
