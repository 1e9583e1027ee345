/*
 * Checks the GDI layer's blits, format conversions, stretching, clipping, regions, palettes and
 * bitmaps by drawing on small surfaces and comparing pixel values. Most tests fill a source and a
 * destination Surface with known values, set the colours, brush, clip or stretch mode on a DC,
 * make one call and read the destination back. Expected values come from hand-made tables or from
 * a formula applied pixel by pixel. Surfaces of 8 bits usually share a grey ramp as colour table,
 * so that an index and its grey level are the same number and bitwise results can be read directly
 * as indices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

// Entry i is the grey with i in all three channels, for example 0x80 gives 0x808080. With this
// table on both sides, colour matching leaves indices unchanged.
std::vector<uint32_t> GreyRamp() {
  std::vector<uint32_t> t(256);
  for (uint32_t i = 0; i < 256; ++i) t[i] = i << 16 | i << 8 | i;
  return t;
}

struct RopCase {
  const char* name;
  DWORD rop;
};

// Bits 16 to 23 of a code hold its truth table as one byte, for example 0xCC in SRCCOPY. The tests
// take their expected values from that byte, so a new row needs only a name and a code.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY},       {"SRCPAINT", SRCPAINT},     {"SRCAND", SRCAND},       {"SRCINVERT", SRCINVERT},
    {"SRCERASE", SRCERASE},     {"NOTSRCCOPY", NOTSRCCOPY}, {"NOTSRCERASE", NOTSRCERASE}, {"MERGECOPY", MERGECOPY},
    {"MERGEPAINT", MERGEPAINT}, {"PATCOPY", PATCOPY},       {"PATPAINT", PATPAINT},   {"PATINVERT", PATINVERT},
    {"DSTINVERT", DSTINVERT},   {"BLACKNESS", BLACKNESS},   {"WHITENESS", WHITENESS}, {"DSna", 0x00220326},
    {"PSDPxax", 0x00B8074A},    {"DPSoon", 0x00010289}};

// With pattern 0xF0, source 0xCC and destination 0xAA in every byte, a
// ternary operation gives its own index byte.
TEST(Rop3, EveryCodeFollowsItsTruthTableAtEightBits) {
  auto ramp = GreyRamp();
  for (const RopCase& c : kRops) {
    SCOPED_TRACE(c.name);
    Surface src(4, 2, 8, ramp.data(), 256), dst(4, 2, 8, ramp.data(), 256);
    src.Fill(0xCC);
    dst.Fill(0xAA);
    // The ramp turns this grey into index 0xF0, which gives the pattern operand its bits.
    HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    HGDIOBJ old = SelectObject(dst.dc, brush);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, c.rop));
    // For DSna, 0xAA & ~0xCC is 0x22, which is the byte in bits 16 to 23 of 0x00220326.
    EXPECT_EQ(dst.Value(2, 1), (c.rop >> 16) & 0xFF);
    // GDI objects must not be deleted while selected, so the old brush goes back first.
    SelectObject(dst.dc, old);
    DeleteObject(brush);
  }
}

TEST(Rop3, EveryCodeFollowsItsTruthTableAtTwentyFourBits) {
  for (const RopCase& c : kRops) {
    SCOPED_TRACE(c.name);
    Surface src(3, 3, 24), dst(3, 3, 24);
    src.Fill(0xCCCCCC);
    dst.Fill(0xAAAAAA);
    HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    HGDIOBJ old = SelectObject(dst.dc, brush);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 3, 3, src.dc, 0, 0, c.rop));
    uint32_t b = (c.rop >> 16) & 0xFF;
    // All operands are grey, so each of the three channels must give the same byte.
    EXPECT_EQ(dst.Value(1, 1), b << 16 | b << 8 | b);
    SelectObject(dst.dc, old);
    DeleteObject(brush);
  }
}

// On monochrome bitmaps: every combination of pattern, source and
// destination bit.
TEST(Rop3, EveryCodeOnMonochromeBitPatterns) {
  for (const RopCase& c : kRops) {
    SCOPED_TRACE(c.name);
    for (int p = 0; p < 2; ++p) {
      Surface src(4, 1, 1), dst(4, 1, 1);
      for (int x = 0; x < 4; ++x) {
        src.SetValue(x, 0, (x >> 1) & 1);  // S: 0 0 1 1
        dst.SetValue(x, 0, x & 1);         // D: 0 1 0 1
      }
      // Stock brushes belong to the system, so this one is selected out again but not deleted.
      HGDIOBJ old = SelectObject(dst.dc, GetStockObject(p ? WHITE_BRUSH : BLACK_BRUSH));
      EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, c.rop));
      for (int x = 0; x < 4; ++x) {
        int s = (x >> 1) & 1, d = x & 1;
        // Pattern, source and destination form a three-bit number that selects one bit of the
        // truth table. SRCAND has the byte 0x88, so P0 S1 D1 selects bit 3, which is 1, while P0
        // S1 D0 selects bit 2, which is 0.
        uint32_t want = (c.rop >> (16 + (p << 2 | s << 1 | d))) & 1;
        EXPECT_EQ(dst.Value(x, 0), want) << "P" << p << " S" << s << " D" << d;
      }
      SelectObject(dst.dc, old);
    }
  }
  EXPECT_FALSE(PatBlt(nullptr, 0, 0, 1, 1, PATCOPY));
}

// An operation that reads the source must fail when there is none, either as a null DC or through
// PatBlt, which has no source argument. WHITENESS ignores the source, so a null DC is accepted
// there.
TEST(Rop3, SourceOperationsNeedASource) {
  Surface dst(4, 4, 24);
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, nullptr, 0, 0, WHITENESS));
  EXPECT_EQ(dst.Value(3, 3), 0xFFFFFFu);
}

// Monochrome to colour: 0 bits take the destination's text colour, 1 bits
// its background colour; black and white become all-zero and all-one.
TEST(Convert, MonochromeToColour) {
  // The filler colour takes up the unused entries, so each colour in the cases has just one exact
  // match: black at 0, red at 5, blue at 7 and white at 255.
  std::vector<uint32_t> pal(256, 0x123456);
  pal[0] = 0;
  pal[255] = 0xFFFFFF;
  pal[5] = 0xFF0000;
  pal[7] = 0x0000FF;
  struct Case {
    const char* name;
    int bpp;
    COLORREF text, bk;
    // These are destination pixel values, so they are indices in the 8-bit cases and 0xRRGGBB in
    // the others.
    uint32_t zero, one;
  } cases[] = {
      {"24 default", 24, RGB(0, 0, 0), RGB(255, 255, 255), 0x000000, 0xFFFFFF},
      {"24 coloured", 24, RGB(255, 0, 0), RGB(0, 0, 255), 0xFF0000, 0x0000FF},
      {"8 default", 8, RGB(0, 0, 0), RGB(255, 255, 255), 0x00, 0xFF},
      {"8 coloured", 8, RGB(255, 0, 0), RGB(0, 0, 255), 5, 7},
      {"8 reversed", 8, RGB(255, 255, 255), RGB(0, 0, 0), 0xFF, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface mono(2, 1, 1);
    mono.SetValue(0, 0, 0);
    mono.SetValue(1, 0, 1);
    Surface dst(2, 1, c.bpp, c.bpp == 8 ? pal.data() : nullptr, c.bpp == 8 ? 256 : 0);
    // The two colours are set on the destination DC. The monochrome source's own colours play no
    // part in this direction.
    SetTextColor(dst.dc, c.text);
    SetBkColor(dst.dc, c.bk);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.Value(0, 0), c.zero);
    EXPECT_EQ(dst.Value(1, 0), c.one);
  }
}

// The masked copy: XOR the picture, AND the mask, XOR again leaves the
// picture where the mask is 0 and the background where it is 1.
TEST(Convert, ThreePassMaskedCopyAtBothDepths) {
  // With the ramp, black is index 0x00 and white is 0xFF, so the mask's two values become all-zero
  // and all-one operands at 8 bits as well. The AND step depends on that.
  std::vector<uint32_t> pal = GreyRamp();
  for (int bpp : {24, 8}) {
    SCOPED_TRACE(bpp);
    const uint32_t* t = bpp == 8 ? pal.data() : nullptr;
    int n = bpp == 8 ? 256 : 0;
    uint32_t picture = bpp == 8 ? 0x40 : 0x336699, background = bpp == 8 ? 0x90 : 0xC0C0C0;
    Surface img(4, 1, bpp, t, n), dst(4, 1, bpp, t, n), mask(4, 1, 1);
    img.Fill(picture);
    dst.Fill(background);
    mask.SetValue(0, 0, 0);
    mask.SetValue(1, 0, 1);
    mask.SetValue(2, 0, 0);
    mask.SetValue(3, 0, 1);
    // At 24 bits the first XOR gives 0xC0C0C0 ^ 0x336699 = 0xF3A659. Mask 0 clears it, and the
    // last XOR then writes the picture. Mask 1 keeps it, and the last XOR turns it back into
    // 0xC0C0C0.
    BitBlt(dst.dc, 0, 0, 4, 1, img.dc, 0, 0, SRCINVERT);
    BitBlt(dst.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND);
    BitBlt(dst.dc, 0, 0, 4, 1, img.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.Value(0, 0), picture);
    EXPECT_EQ(dst.Value(1, 0), background);
    EXPECT_EQ(dst.Value(3, 0), background);
    EXPECT_EQ(dst.Value(2, 0), picture);
  }
}

// Wide monochrome sources go through the table expansion; unaligned source
// and destination offsets at every depth give the pixel-by-pixel result.
TEST(Convert, WideMonochromeSourcesAtEveryDepth) {
  auto ramp = GreyRamp();
  // f is the reference formula for the code beside it. Its result is masked to the pixel's width
  // later, because ~s also sets the high bits.
  struct Op {
    DWORD rop;
    uint32_t (*f)(uint32_t d, uint32_t s);
  } ops[] = {{SRCCOPY, [](uint32_t, uint32_t s) { return s; }},
             {SRCAND, [](uint32_t d, uint32_t s) { return d & s; }},
             {SRCINVERT, [](uint32_t d, uint32_t s) { return d ^ s; }},
             {SRCPAINT, [](uint32_t d, uint32_t s) { return d | s; }},
             {0x00220326, [](uint32_t d, uint32_t s) { return d & ~s; }}};
  for (int bpp : {8, 24, 32}) {
    for (const Op& op : ops) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, rop " << std::hex << op.rop);
      Surface mask(160, 2, 1), dst(150, 2, bpp, bpp == 8 ? ramp.data() : nullptr, bpp == 8 ? 256 : 0);
      uint32_t ones = bpp == 8 ? 0xFF : 0xFFFFFF;
      // The pattern repeats every 5 pixels, so it doesn't line up with bytes or words and
      // neighbouring mask bytes differ.
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 160; ++x) mask.SetValue(x, y, ((x * 7 + y * 3) % 5) < 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 150; ++x) dst.SetValue(x, y, (uint32_t(x * 2654435761u) >> 7) & ones);
      // The old pixels are saved because four of the five operations combine with them, and
      // because pixels outside the blit must keep them.
      std::vector<uint32_t> before;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 150; ++x) before.push_back(dst.Value(x, y));
      // Source bit 3 goes to destination pixel 5, so neither side starts on a byte boundary of the
      // mask. The width of 130 is four 32-bit words and a tail of 2.
      ASSERT_TRUE(BitBlt(dst.dc, 5, 0, 130, 2, mask.dc, 3, 0, op.rop));
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 150; ++x) {
          uint32_t d = before[size_t(y * 150 + x)];
          uint32_t want = d;
          // Column 5 takes mask bit 3 and column 134 takes mask bit 132. The columns on either
          // side expect their old value, which catches writes beyond the span.
          if (x >= 5 && x < 135) want = op.f(d, mask.Value(x - 5 + 3, y) ? ones : 0) & ones;
          ASSERT_EQ(dst.Value(x, y), want) << x << "," << y;
        }
    }
  }
}

// Colour to monochrome: the source's background colour becomes 1.
TEST(Convert, ColourToMonochrome) {
  // A source pixel becomes 1 only on an exact match with the background colour. 0xFEFFFF is one
  // step away from white and must give 0, so a nearest-colour or brightness rule would not pass.
  auto ramp = GreyRamp();
  struct Case {
    const char* name;
    int bpp;
    COLORREF bk;
    uint32_t pixels[3];
    uint32_t want[3];
  } cases[] = {
      {"24 white bk", 24, RGB(255, 255, 255), {0xFFFFFF, 0xFEFFFF, 0x000000}, {1, 0, 0}},
      {"24 black bk", 24, RGB(0, 0, 0), {0xFFFFFF, 0x102030, 0x000000}, {0, 0, 1}},
      {"8 grey bk", 8, RGB(0x80, 0x80, 0x80), {0x80, 0x81, 0x00}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface src(3, 1, c.bpp, c.bpp == 8 ? ramp.data() : nullptr, c.bpp == 8 ? 256 : 0), mono(3, 1, 1);
    for (int x = 0; x < 3; ++x) src.SetValue(x, 0, c.pixels[x]);
    // Here the colour is set on the source DC, the opposite side from the monochrome-to-colour
    // case.
    SetBkColor(src.dc, c.bk);
    EXPECT_TRUE(BitBlt(mono.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(mono.Value(x, 0), c.want[x]) << x;
  }
}

TEST(Convert, BetweenEightAndTwentyFourBits) {
  std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  Surface idx(5, 1, 8, pal.data(), 5), rgb(5, 1, 24);
  for (int x = 0; x < 5; ++x) idx.SetValue(x, 0, uint32_t(x));
  BitBlt(rgb.dc, 0, 0, 5, 1, idx.dc, 0, 0, SRCCOPY);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(rgb.Value(x, 0), pal[size_t(x)]);
  // Back to indices by nearest colour.
  rgb.SetValue(1, 0, 0xF01010);
  // Both changed pixels are near misses, so the way back needs a nearest-colour search: 0xF01010
  // must find red at index 1 and 0x20E020 green at index 2.
  rgb.SetValue(2, 0, 0x20E020);
  Surface back(5, 1, 8, pal.data(), 5);
  BitBlt(back.dc, 0, 0, 5, 1, rgb.dc, 0, 0, SRCCOPY);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(back.Value(x, 0), uint32_t(x));
  // Between indexed bitmaps with different tables the colours are kept.
  std::vector<uint32_t> other = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x000000};
  // The table is in reverse order, so black moves from index 0 to 4 and white from 4 to 0. Copying
  // raw indices would leave 0 and 4 in place.
  Surface remap(5, 1, 8, other.data(), 5);
  BitBlt(remap.dc, 0, 0, 5, 1, idx.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(remap.Value(0, 0), 4u);
  EXPECT_EQ(remap.Value(1, 0), 3u);
  EXPECT_EQ(remap.Value(4, 0), 0u);
}

// Destination pixel i of n takes source pixel i * sourceExtent / n; a sign
// that differs mirrors.
TEST(Stretch, NearestNeighbourMappingAndMirroring) {
  auto ramp = GreyRamp();
  // dx and dw give the destination's start and extent, sx and sw the source's. Shrinking 8 to 3
  // picks source pixels 0, 8/3 = 2 and 16/3 = 5, whose values are 1, 3 and 6. A start of 4 with
  // extent -4 covers pixels 0 to 3, and two negative extents cancel out.
  struct Case {
    const char* name;
    int dx, dw, sx, sw;
    std::vector<uint32_t> want;
  } cases[] = {
      {"double", 0, 8, 0, 4, {1, 1, 2, 2, 3, 3, 4, 4}},
      {"same", 0, 4, 0, 4, {1, 2, 3, 4, 9, 9, 9, 9}},
      {"shrink 8 to 3", 0, 3, 0, 8, {1, 3, 6, 9, 9, 9, 9, 9}},
      {"mirror by destination", 4, -4, 0, 4, {4, 3, 2, 1, 9, 9, 9, 9}},
      {"mirror by source", 0, 4, 4, -4, {4, 3, 2, 1, 9, 9, 9, 9}},
      {"both negative", 4, -4, 4, -4, {1, 2, 3, 4, 9, 9, 9, 9}},
      {"mirrored double", 8, -8, 0, 4, {4, 4, 3, 3, 2, 2, 1, 1}},
      {"source past the edge", 0, 4, 6, 4, {7, 8, 9, 9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface src(8, 1, 8, ramp.data(), 256), dst(8, 1, 8, ramp.data(), 256);
    for (int x = 0; x < 8; ++x) src.SetValue(x, 0, uint32_t(x + 1));
    // The source holds 1 to 8, so a 9 marks a destination pixel that was not written, including
    // those whose source lies past the edge.
    dst.Fill(9);
    // This mode drops surplus pixels instead of combining them, as the shrinking case requires.
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    // A negative extent spans [x + extent, x).
    EXPECT_TRUE(StretchBlt(dst.dc, c.dx, 0, c.dw, 1, src.dc, c.sx, 0, c.sw, 1, SRCCOPY));
    std::vector<uint32_t> got;
    for (int i = 0; i < 8; ++i) got.push_back(dst.Value(i, 0));
    EXPECT_EQ(got, c.want);
  }
}

// The horizontal mapping rule applied to rows: halving 4 rows picks rows 0 and 2, which hold 10
// and 30. No stretch mode is set here, so the DC's starting mode must drop rows too. Rows outside
// the blit are expected to be 0 without a Fill, which relies on a new Surface starting at 0.
TEST(Stretch, VerticalMirrorAndShrinkOfRows) {
  auto ramp = GreyRamp();
  Surface src(1, 4, 8, ramp.data(), 256);
  for (int y = 0; y < 4; ++y) src.SetValue(0, y, uint32_t(10 * (y + 1)));
  struct Case {
    const char* name;
    int y, h, sh;
    std::vector<uint32_t> want;
  } cases[] = {{"flip", 4, -4, 4, {40, 30, 20, 10, 0, 0, 0, 0}},
               {"flip and double", 8, -8, 4, {40, 40, 30, 30, 20, 20, 10, 10}},
               {"halve", 0, 2, 4, {10, 30, 0, 0, 0, 0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface dst(1, 8, 8, ramp.data(), 256);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, c.y, 1, c.h, src.dc, 0, 0, 1, c.sh, SRCCOPY));
    std::vector<uint32_t> got;
    for (int y = 0; y < 8; ++y) got.push_back(dst.Value(0, y));
    EXPECT_EQ(got, c.want);
  }
}

// Pictures and masks share the mapping, whether stretched from a DC or
// from DIB bits, at any depth.
TEST(Stretch, PicturesAndMasksAlign) {
  // Picture and mask get the same pattern at different depths, so a difference after stretching
  // comes from the mapping and not from the content.
  Surface pic(7, 5, 24), mask(7, 5, 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      bool on = (x * 3 + y * 5) % 4 == 0;
      pic.SetValue(x, y, on ? 0xFFFFFF : 0x000000);
      mask.SetValue(x, y, on ? 1 : 0);
    }
  // The three widths cover enlarging, shrinking and mirrored enlarging of the 7 columns.
  for (int w : {17, 3, -11}) {
    SCOPED_TRACE(w);
    Surface a(20, 13, 24), b(20, 13, 1), c(20, 13, 24);
    // A negative extent covers the pixels left of its start, so starting at 11 with width -11
    // fills columns 0 to 10.
    int x = w < 0 ? -w : 0;
    StretchBlt(a.dc, x, 0, w, 13, pic.dc, 0, 0, 7, 5, SRCCOPY);
    StretchBlt(b.dc, x, 0, w, 13, mask.dc, 0, 0, 7, 5, SRCCOPY);
    // The colour table must follow the header directly, because the whole is passed as a
    // BITMAPINFO. The height of -5 declares the mask's rows as top-down, and the two table entries
    // make bit 0 black and bit 1 white.
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[2];
    } info{{sizeof(BITMAPINFOHEADER), 7, -5, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    StretchDIBits(c.dc, x, 0, w, 13, 0, 0, 7, 5, mask.bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                  SRCCOPY);
    for (int yy = 0; yy < 13; ++yy)
      for (int xx = 0; xx < std::abs(w); ++xx) {
        ASSERT_EQ(a.Value(xx, yy) != 0, b.Value(xx, yy) != 0) << xx << "," << yy;
        ASSERT_EQ(a.Value(xx, yy), c.Value(xx, yy)) << xx << "," << yy;
      }
  }
}

// Bottom-up bits: the source rectangle counts rows from the picture's top.
TEST(Stretch, DIBSourceRectangleIsTopDown) {
  // Each row holds one 8-bit pixel and three bytes of padding, since DIB rows are padded to 32
  // bits.
  uint8_t bits[4][4] = {{40}, {30}, {20}, {10}};  // bottom row first
  std::vector<uint32_t> ramp = GreyRamp();
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[256];
  } info{};
  info.h = {sizeof(BITMAPINFOHEADER), 1, 4, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  for (int i = 0; i < 256; ++i) info.c[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  Surface dst(1, 4, 8, ramp.data(), 256);
  dst.Fill(0);
  // The source starts at row 1 and is 2 high, which selects 20 and 30 counted from the top.
  // Counting stored rows instead would give 30 and 20.
  EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 2, 0, 1, 1, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                          SRCCOPY),
            2);
  EXPECT_EQ(dst.Value(0, 0), 20u);
  EXPECT_EQ(dst.Value(0, 1), 30u);
  EXPECT_EQ(dst.Value(0, 2), 0u);
  // The whole picture through SetDIBitsToDevice keeps its orientation.
  EXPECT_EQ(SetDIBitsToDevice(dst.dc, 0, 0, 1, 4, 0, 0, 0, 4, bits, reinterpret_cast<BITMAPINFO*>(&info),
                              DIB_RGB_COLORS),
            4);
  EXPECT_EQ(dst.Value(0, 0), 10u);
  EXPECT_EQ(dst.Value(0, 3), 40u);
  // Bad headers are refused.
  info.h.biBitCount = 7;
  EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 1, 0, 0, 1, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                          SRCCOPY),
            0);
  info.h.biBitCount = 8;
  // The depth is valid again at this point, so the negative width alone must cause the refusal.
  info.h.biWidth = -3;
  EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 1, 0, 0, 1, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                          SRCCOPY),
            0);
}

// RGBQUAD stores blue first, so {0, 0, 255, 0} is red. At 4 bits the high half of a byte is the
// left pixel: 0x12 gives entry 1, then entry 2. At 16 bits without masks each channel has 5 bits,
// so 0x7C00 is full red and must widen to 0xFF.
TEST(Stretch, SourceFormatsFourSixteenAndThirtyTwoBits) {
  Surface dst(2, 1, 24);
  uint8_t four[4] = {0x12, 0, 0, 0};
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[16];
  } i4{};
  i4.h = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 4, BI_RGB, 0, 0, 0, 16, 0};
  i4.c[1] = RGBQUAD{0, 0, 255, 0};
  i4.c[2] = RGBQUAD{0, 255, 0, 0};
  StretchDIBits(dst.dc, 0, 0, 2, 1, 0, 0, 2, 1, four, reinterpret_cast<BITMAPINFO*>(&i4), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(dst.Value(0, 0), 0xFF0000u);
  EXPECT_EQ(dst.Value(1, 0), 0x00FF00u);
  uint16_t sixteen[2] = {0x7C00, 0x001F};
  BITMAPINFOHEADER h16{sizeof(BITMAPINFOHEADER), 2, 1, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  StretchDIBits(dst.dc, 0, 0, 2, 1, 0, 0, 2, 1, sixteen, reinterpret_cast<BITMAPINFO*>(&h16), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(dst.Value(0, 0), 0xFF0000u);
  EXPECT_EQ(dst.Value(1, 0), 0x0000FFu);
  // The top byte isn't part of the colour, so 0xFF445566 must read back as 0x445566.
  uint32_t thirtyTwo[2] = {0x00112233, 0xFF445566};
  BITMAPINFOHEADER h32{sizeof(BITMAPINFOHEADER), 2, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  StretchDIBits(dst.dc, 0, 0, 2, 1, 0, 0, 2, 1, thirtyTwo, reinterpret_cast<BITMAPINFO*>(&h32), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(dst.Value(0, 0), 0x112233u);
  EXPECT_EQ(dst.Value(1, 0), 0x445566u);
}

TEST(Clip, RectanglesRegionsAndSavedStates) {
  Surface s(20, 20, 24);
  // Clears the surface and then whitens it through the clip, so the number of white pixels is the
  // clip's area. Fill has to reach pixels outside the clip, or white from an earlier call would be
  // counted.
  auto paint = [&] {
    s.Fill(0);
    PatBlt(s.dc, 0, 0, 20, 20, WHITENESS);
  };
  IntersectClipRect(s.dc, 5, 5, 15, 15);
  paint();
  // Right and bottom edges are exclusive, so 5 to 15 is 10 pixels each way: (5,5) is inside and
  // (15,15) is not.
  EXPECT_EQ(s.Count(0xFFFFFF, R(0, 0, 20, 20)), 100);
  EXPECT_EQ(s.Value(5, 5), 0xFFFFFFu);
  EXPECT_EQ(s.Value(15, 15), 0u);

  int saved = SaveDC(s.dc);
  EXPECT_EQ(saved, 1);
  ExcludeClipRect(s.dc, 8, 8, 12, 12);
  paint();
  // The 4 x 4 hole takes away 16 pixels. The clip's bounding box stays 5 to 15, because the hole
  // doesn't touch the edges.
  EXPECT_EQ(s.Count(0xFFFFFF, R(0, 0, 20, 20)), 100 - 16);
  EXPECT_EQ(s.Value(9, 9), 0u);
  RECT box;
  EXPECT_EQ(GetClipBox(s.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 15);
  // -1 restores the latest saved state and removes it from the stack, so asking for level 1
  // afterwards must fail.
  EXPECT_TRUE(RestoreDC(s.dc, -1));
  paint();
  EXPECT_EQ(s.Value(9, 9), 0xFFFFFFu);
  EXPECT_FALSE(RestoreDC(s.dc, 1));

  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(16, 16, 20, 20);
  CombineRgn(a, a, b, RGN_OR);
  SelectClipRgn(s.dc, a);
  paint();
  // The two 4 x 4 corner squares hold 16 pixels each.
  EXPECT_EQ(s.Count(0xFFFFFF, R(0, 0, 20, 20)), 32);
  // The DC keeps its own copy of the region.
  DeleteObject(a);
  paint();
  EXPECT_EQ(s.Count(0xFFFFFF, R(0, 0, 20, 20)), 32);
  // A null region removes the clip, and all 400 pixels are painted again.
  SelectClipRgn(s.dc, nullptr);
  paint();
  EXPECT_EQ(s.Count(0xFFFFFF, R(0, 0, 20, 20)), 400);
  DeleteObject(b);

  // The viewport origin moves drawing; the clip stays in device units.
  SetViewportOrgEx(s.dc, 10, 10, nullptr);
  s.Fill(0);
  RECT r{0, 0, 2, 2};
  FillRect(s.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(s.Value(10, 10), 0xFFFFFFu);
  EXPECT_EQ(s.Value(0, 0), 0u);
  SetViewportOrgEx(s.dc, 0, 0, nullptr);
}

// Full-width copies between bitmaps of one layout, in every orientation.
TEST(Clip, WholeRowCopiesKeepRowOrder) {
  // Bit 0 makes the source bottom-up and bit 1 the destination, which gives the four combinations.
  for (int orient = 0; orient < 4; ++orient) {
    SCOPED_TRACE(orient);
    bool srcUp = orient & 1, dstUp = orient & 2;
    // The heights differ, so a row offset taken from the wrong bitmap's height shows up as shifted
    // rows.
    Surface src(8, 6, 24, nullptr, 0, srcUp), dst(8, 5, 24, nullptr, 0, dstUp);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) src.SetValue(x, srcUp ? 5 - y : y, uint32_t(y * 16 + x));  // value by picture row
    dst.Fill(0xABCDEF);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 1, 8, 3, src.dc, 0, 2, SRCCOPY));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) {
        uint32_t got = dst.Value(x, dstUp ? 4 - y : y);
        // Source row 2 lands on destination row 1, so picture row y shows source row y + 1. Row 1
        // therefore holds 32 + x, and rows 0 and 4 keep the filler.
        uint32_t want = (y >= 1 && y < 4) ? uint32_t((y + 1) * 16 + x) : 0xABCDEF;
        ASSERT_EQ(got, want) << x << "," << y;
      }
  }
}

TEST(Clip, BlitsNeverWriteOutsideTheirBitmap) {
  Surface src(10, 10, 24), dst(10, 10, 24);
  src.Fill(0xFFFFFF);
  dst.Fill(0);
  // Destination pixels 0 to 4 take source pixels 5 to 9. Pixels from 5 on would need source pixel
  // 10 or more, so just 5 x 5 pixels change.
  EXPECT_TRUE(BitBlt(dst.dc, -5, -5, 100, 100, src.dc, 0, 0, SRCCOPY));
  // Destination pixels whose source is outside the source stay.
  EXPECT_EQ(dst.Count(0xFFFFFF, R(0, 0, 10, 10)), 25);
  // The visible pixels lie in the middle of the huge extent: pixel 0 is position 1000000 of
  // 2000000 and takes source pixel 5.
  EXPECT_TRUE(StretchBlt(dst.dc, -1000000, -1000000, 2000000, 2000000, src.dc, 0, 0, 10, 10, SRCCOPY));
  EXPECT_EQ(dst.Count(0xFFFFFF, R(0, 0, 10, 10)), 100);
  // The source rectangle lies wholly outside its bitmap, so the call succeeds and changes nothing.
  EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 10, 10, src.dc, 50, 50, SRCINVERT));
  EXPECT_EQ(dst.Count(0xFFFFFF, R(0, 0, 10, 10)), 100);
  // Overlapping copy within one bitmap moves the area whole.
  for (int x = 0; x < 10; ++x) dst.SetValue(x, 0, uint32_t(x));
  // The copy moves right by 2 within one row. Going left to right without a buffer would read
  // pixels already overwritten and repeat 0 and 1 along the row.
  BitBlt(dst.dc, 2, 0, 8, 1, dst.dc, 0, 0, SRCCOPY);
  for (int x = 2; x < 10; ++x) EXPECT_EQ(dst.Value(x, 0), uint32_t(x - 2));
}

TEST(Regions, CombineAndHitTests) {
  struct Case {
    int mode;
    bool in[4];  // (2,2) only in A, (6,6) in both, (9,9) only in B, (15,15) in neither
    int complexity;
  } cases[] = {{RGN_AND, {false, true, false, false}, SIMPLEREGION},
               {RGN_OR, {true, true, true, false}, COMPLEXREGION},
               {RGN_XOR, {true, false, true, false}, COMPLEXREGION},
               {RGN_DIFF, {true, false, false, false}, COMPLEXREGION},
               {RGN_COPY, {true, true, false, false}, SIMPLEREGION}};
  POINT probes[] = {{2, 2}, {6, 6}, {9, 9}, {15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The result goes into an existing region, so d is created empty beforehand.
    HRGN a = CreateRectRgn(0, 0, 8, 8), b = CreateRectRgn(4, 4, 12, 12), d = CreateRectRgn(0, 0, 0, 0);
    // The return value describes the shape: the overlap is a single rectangle, while A without B
    // is an L that needs several.
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.complexity);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PtInRegion(d, probes[i].x, probes[i].y) != 0, c.in[i]) << i;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
  // The ellipse fills the box from (0,0) to (20,10), so its centre is inside while the corner
  // pixels (0,0) and (19,9) are not.
  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_FALSE(PtInRegion(e, 19, 9));
  EXPECT_EQ(OffsetRgn(e, 100, 0), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(e, 110, 5));
  RECT box;
  GetRgnBox(e, &box);
  EXPECT_EQ(box.left, 100);
  EXPECT_EQ(box.right, 120);
  POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
  // The slanted side runs where x + y is 20, so (3,3) is inside and (15,15) is beyond it.
  HRGN p = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(p, 3, 3));
  EXPECT_FALSE(PtInRegion(p, 15, 15));
  HRGN r = CreateRectRgnIndirect(&box);
  EXPECT_TRUE(PtInRegion(r, 100, 0));
  EXPECT_FALSE(PtInRegion(r, 120, 0));
  DeleteObject(e);
  DeleteObject(p);
  DeleteObject(r);
  // r still holds the old handle value after the deletion. Calls on it must report failure.
  EXPECT_EQ(CombineRgn(r, r, r, RGN_OR), ERROR);
  EXPECT_FALSE(PtInRegion(r, 100, 0));
}

TEST(Palettes, NearestIndexEntriesAndColours) {
  // Lays out a LOGPALETTE with four entries, as the real type declares only one. Only entry 1 has
  // PC_RESERVED, which the animation check below relies on.
  struct {
    WORD version, count;
    PALETTEENTRY e[4];
  } lp{0x300, 4, {{0, 0, 0, 0}, {100, 0, 0, PC_RESERVED}, {200, 0, 0, 0}, {255, 255, 255, 0}}};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  // Red 150 is 50 away from both entry 1 (100) and entry 2 (200).
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(150, 0, 0)), 1u);  // tie: lowest index
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 10, 0)), 2u);
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 4u);
  PALETTEENTRY e[4];
  // Ten entries are asked for from index 2, but only two remain, so the count is cut.
  EXPECT_EQ(GetPaletteEntries(pal, 2, 10, e), 2u);
  EXPECT_EQ(e[0].peRed, 200);
  PALETTEENTRY anim[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  EXPECT_TRUE(AnimatePalette(pal, 1, 2, anim));
  GetPaletteEntries(pal, 1, 2, e);
  EXPECT_EQ(e[0].peRed, 1);    // reserved entry animated
  EXPECT_EQ(e[1].peRed, 200);  // others stay
  // Setting entries, unlike animating them, doesn't need the reserved flag: entry 3 lacks it and
  // still changes.
  EXPECT_EQ(SetPaletteEntries(pal, 3, 1, anim), 1u);
  GetPaletteEntries(pal, 3, 1, e);
  EXPECT_EQ(e[0].peBlue, 3);

  std::vector<uint32_t> t = {0x000000, 0x800000, 0xFFFFFF};
  Surface eight(2, 2, 8, t.data(), 3), rgb(2, 2, 24);
  // An indexed surface answers with the closest colour in its table, here 0x800000, while a 24-bit
  // surface can show the colour as it is.
  EXPECT_EQ(GetNearestColor(eight.dc, RGB(150, 10, 10)), RGB(128, 0, 0));
  EXPECT_EQ(GetNearestColor(rgb.dc, RGB(150, 10, 10)), RGB(150, 10, 10));
  // PALETTEINDEX names an entry of the selected palette.
  SelectPalette(rgb.dc, pal, FALSE);
  SetPixel(rgb.dc, 0, 0, PALETTEINDEX(2));
  EXPECT_EQ(rgb.Value(0, 0), 200u << 16);
  // The default palette goes back in so that pal is no longer selected when it is deleted.
  SelectPalette(rgb.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
  EXPECT_EQ(GetNearestPaletteIndex(pal, 0), CLR_INVALID);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST(Bitmaps, FormatsObjectsAndDIBBits) {
  // A fresh memory DC holds a monochrome bitmap, so compatible bitmaps of
  // it are monochrome; a window DC's are in the display format.
  orv::gdi::SetDisplayBits(24);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(mem, 16, 4);
  BITMAP bm{};
  ASSERT_EQ(GetObject(mono, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // 16 pixels of one bit take 2 bytes, which already meets the 16-bit row alignment of such
  // bitmaps.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  HBITMAP store = orv::gdi::CreateDisplayBitmap(8, 8);
  HDC win = orv::gdi::CreateWindowDC(nullptr, store, nullptr);
  HBITMAP colour = CreateCompatibleBitmap(win, 8, 8);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  // A compatible bitmap doesn't expose its pixel memory, unlike the DIB section further down.
  EXPECT_EQ(bm.bmBits, nullptr);
  // A bitmap is selected into one memory DC at a time.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_NE(SelectObject(mem, colour), nullptr);
  EXPECT_EQ(SelectObject(other, colour), nullptr);
  EXPECT_EQ(SelectObject(win, colour), nullptr);  // never into a window DC
  DeleteDC(other);
  // Deleting the memory DC also ends its hold on colour, which is itself deleted at the end of the
  // test.
  DeleteDC(mem);
  orv::gdi::ReleaseWindowDC(win);
  DeleteObject(store);
  DeleteObject(mono);

  // A bottom-up DIB section keeps its last row first in memory.
  Surface up(4, 3, 24, nullptr, 0, true);
  SetPixel(up.dc, 1, 0, RGB(1, 2, 3));
  const uint8_t* bits = static_cast<const uint8_t*>(up.bits);
  // Picture row 0 is stored row 2 of 3, and pixel 1 starts at byte 3. Bytes run blue, green, red,
  // so the blue value 3 comes first.
  EXPECT_EQ(bits[2 * up.stride + 3], 3);  // B of (1, 0) in the third stored row
  DIBSECTION ds{};
  ASSERT_EQ(GetObject(up.bitmap, sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, up.bits);
  EXPECT_EQ(ds.dsBmih.biHeight, 3);

  // GetDIBits and SetDIBits round trip through 24-bit rows.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[256];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biBitCount = 24;
  // The negative height asks for top-down rows, so rows[0] is the picture's top row even though
  // the bitmap itself is bottom-up.
  info.h.biHeight = -3;
  uint8_t rows[3][12] = {};
  EXPECT_EQ(GetDIBits(up.dc, up.bitmap, 0, 3, rows, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 3);
  EXPECT_EQ(rows[0][3], 3);
  EXPECT_EQ(rows[0][5], 1);
  // Byte 0 of the last row is the blue of pixel (0,2), which is read back below as RGB(0, 0,
  // 0xAA).
  rows[2][0] = 0xAA;
  HBITMAP copy = CreateCompatibleBitmap(win, 4, 3);
  EXPECT_EQ(copy, nullptr);  // the window DC is gone: fails quietly
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(4, 3, 1, 24, nullptr);
  ASSERT_NE(target, nullptr);
  // The target is not selected into a DC while its bits are set, as GDI asks. It is selected only
  // afterwards, for GetPixel.
  EXPECT_EQ(SetDIBits(dc, target, 0, 3, rows, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 3);
  SelectObject(dc, target);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0, 0, 0xAA));
  DeleteDC(dc);
  DeleteObject(target);
  DeleteObject(colour);
  // This size needs about 30 billion bytes, more than 32 bits can count, so creation must fail
  // instead of wrapping to a small allocation.
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 24, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr);
}

}  // namespace
