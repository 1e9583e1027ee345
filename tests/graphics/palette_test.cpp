/*
 * Checks colour matching, the palette's derived forms, reading from a file, and the reduction of
 * 24-bit pixels to palette indices. The palette tests build small tables whose distances can be
 * worked out by hand, then compare the exact search with the coarser inverse table. The reducer
 * tests take the reducer from a palette and run it between two bitmaps held in memory, looking at
 * single destination bytes. File reads run in sequence over one open container, so each palette
 * takes the next record.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/orvfile/fixture.h"
#include "graphics/palette.h"
#include "graphics_fixture.h"

using graphics_test::Quad;
using orv::writer::Container;
using orv::writer::Folder;
using orv::writer::Record;
using orv_test::Opened;
using orv_test::OpenTop;

namespace {

std::vector<RGBQUAD> Far(int n) {
  // Entries far from the colours the tests ask for.
  return std::vector<RGBQUAD>(size_t(n), Quad(0, 255, 255));
}

}  // namespace

TEST(Palette, NearestIndexPicksTheLastOfEqualDistances) {
  std::vector<RGBQUAD> t = Far(10);
  t[3] = Quad(10, 0, 0);
  t[7] = Quad(30, 0, 0);
  ORVPalette p(t.data(), 10);
  // Red 20 lies 10 away from both entry 3 (red 10) and entry 7 (red 30), so the higher index wins.
  // Red 11 is 1 away from entry 3 and 19 from entry 7, which leaves no tie.
  EXPECT_EQ(p.NearestIndex(RGB(20, 0, 0)), 7);
  EXPECT_EQ(p.NearestIndex(RGB(11, 0, 0)), 3);
  EXPECT_EQ(p.NearestIndex(RGB(0, 250, 250)), 9);  // all far entries are equal
}

TEST(Palette, IndexKeysAndTheInverseTable) {
  std::vector<RGBQUAD> t = Far(8);
  t[1] = Quad(255, 255, 255);
  t[2] = Quad(248, 248, 248);
  t[4] = Quad(0, 0, 0);
  t[5] = Quad(8, 0, 0);
  ORVPalette p(t.data(), 8);
  // Bit 24 names an index; the inverse table ignores it.
  EXPECT_EQ(p.NearestIndex(0x1000005), 5);
  // The index is handed back without a check against the count: this palette has only 8 entries.
  EXPECT_EQ(p.NearestIndex(0x1000000 | 200), 200);
  EXPECT_EQ(p.InverseLookup(0x1000005), p.InverseLookup(RGB(5, 0, 0)));
  // The inverse table keeps 5 bits per channel, 32768 cells in all, so red 5 falls into cell 0 (5
  // >> 3) and gets the match for black. An exact search would choose entry 5, since red 8 is only
  // 3 away and black is 5. Red 9 falls into cell 1, which matches entry 5.
  EXPECT_EQ(p.InverseLookup(RGB(5, 0, 0)), 4);  // the cell of (0, 0, 0)
  EXPECT_EQ(p.InverseLookup(RGB(9, 0, 0)), 5);
  // The last cell is built for pure white, not for (248, 248, 248).
  EXPECT_EQ(p.NearestIndex(RGB(248, 248, 248)), 2);
  EXPECT_EQ(p.InverseLookup(RGB(255, 255, 255)), 1);
  // 250 >> 3 is 31 in each channel, the same last cell as pure white, although entry 2 is the
  // nearer colour.
  EXPECT_EQ(p.InverseLookup(RGB(250, 250, 250)), 1);
  EXPECT_EQ(p.GetInverseTable()[32767], 1);
}

TEST(Palette, DefaultTable) {
  ORVPalette p;
  // A palette constructed without colours has no table until SetDefault or Read gives it one.
  EXPECT_EQ(p.GetColourTable(), nullptr);
  p.SetDefault();
  ASSERT_EQ(p.GetCount(), 256);
  const RGBQUAD* t = p.GetColourTable();
  ASSERT_NE(t, nullptr);
  struct Entry {
    int index, r, g, b;
  };
  const Entry want[] = {
      {0, 0, 0, 0},         {1, 128, 0, 0},      {7, 192, 192, 192},  {8, 192, 220, 192},  {9, 164, 200, 240},
      {10, 16, 16, 16},     {30, 192, 0, 0},     {55, 0, 192, 0},     {104, 240, 240, 255}, {186, 255, 152, 255},
      {187, 64, 136, 248},  {209, 92, 132, 217}, {242, 255, 255, 128}, {245, 240, 128, 0},  {246, 255, 251, 240},
      {247, 160, 160, 164}, {248, 128, 128, 128}, {249, 255, 0, 0},   {252, 0, 0, 255},     {255, 255, 255, 255},
  };
  for (const Entry& e : want) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(t[e.index].rgbRed, e.r);
    EXPECT_EQ(t[e.index].rgbGreen, e.g);
    EXPECT_EQ(t[e.index].rgbBlue, e.b);
    EXPECT_EQ(t[e.index].rgbReserved, 0);
  }
  EXPECT_EQ(p.InverseLookup(RGB(255, 255, 255)), 255);
  EXPECT_EQ(p.InverseLookup(RGB(0, 0, 0)), 0);
}

TEST(Palette, FormsAreBuiltFromEachOther) {
  RGBQUAD t[3] = {Quad(1, 2, 3), Quad(40, 50, 60), Quad(255, 0, 128)};
  ORVPalette p(t, 3);
  LOGPALETTE* log = p.GetLogPalette();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->palVersion, 0x300);
  EXPECT_EQ(log->palNumEntries, 3);
  EXPECT_EQ(log->palPalEntry[2].peRed, 255);
  EXPECT_EQ(log->palPalEntry[2].peBlue, 128);
  EXPECT_EQ(log->palPalEntry[2].peFlags, 0);
  HPALETTE h = p.GetHandle();
  ASSERT_NE(h, nullptr);
  // The handle is made once and kept; a second call must not create another GDI object. The
  // reducer is kept in the same way.
  EXPECT_EQ(p.GetHandle(), h);
  PALETTEENTRY e[3];
  ASSERT_EQ(GetPaletteEntries(h, 0, 3, e), 3u);
  EXPECT_EQ(e[1].peGreen, 50);
  EXPECT_EQ(p.GetColourReducer(), p.GetColourReducer());

  // One entry over the limit of 256 makes the whole palette invalid instead of being cut to fit,
  // unlike an oversized count in a file record.
  RGBQUAD many[257] = {};
  ORVPalette tooMany(many, 257);
  EXPECT_FALSE(tooMany.IsValid());
  EXPECT_EQ(tooMany.GetColourTable(), nullptr);
  EXPECT_EQ(tooMany.GetLogPalette(), nullptr);
  EXPECT_EQ(tooMany.GetHandle(), nullptr);
  EXPECT_EQ(tooMany.NearestIndex(RGB(1, 2, 3)), -1);
}

TEST(Palette, ShortTablesAreReadableAtEveryIndex) {
  RGBQUAD t[2] = {Quad(0, 0, 0), Quad(255, 255, 255)};
  ORVPalette p(t, 2);
  const RGBQUAD* table = p.GetColourTable();
  // Indices past the count read as zero, never past the table.
  EXPECT_EQ(table[255].rgbRed, 0);
  EXPECT_EQ(table[2].rgbGreen, 0);
  // A step of 97 samples 338 cells spread over the table. Each must name one of the two real
  // entries, not one of the zeroed ones behind them, which are just as black as entry 0.
  for (int k = 0; k < 32768; k += 97) EXPECT_LT(p.GetInverseTable()[k], 2);
  // A count of zero is valid but has no colours, so the search reports -1 as it does for an
  // invalid palette.
  ORVPalette none(t, 0);
  EXPECT_TRUE(none.IsValid());
  EXPECT_FALSE(none.HasColours());
  EXPECT_EQ(none.NearestIndex(RGB(4, 4, 4)), -1);
}

TEST(Palette, ReadsItsRecord) {
  Container c;
  Folder& top = c.Slot(0);
  Record three;
  // A record is a 32-bit count followed by four bytes per entry in the order blue, green, red,
  // reserved. The first entry, 1 2 3 9, therefore has blue 1 and red 3.
  three.I32(3).U8(1).U8(2).U8(3).U8(9).U8(10).U8(20).U8(30).U8(0).U8(255).U8(254).U8(253).U8(0);
  top.Unnamed().Data(three);
  Record big;
  big.I32(300);
  for (int i = 0; i < 300; ++i) big.U8(uint8_t(i)).U8(0).U8(0).U8(0);
  top.Unnamed().Data(big);
  top.Unnamed().Data(orv::writer::Bytes{});  // ends before the count
  top.Unnamed().Data(Record().I32(-5));
  top.Unnamed().Data(Record().I32(2).U8(1).U8(2).U8(3).U8(4).U8(5));  // the second entry is cut
  Opened o(c.Serialise());
  // Opening the top folder puts the file at depth 1. Each Read below enters the next record and
  // must return to that depth, so the reads have to follow the order in which the records were
  // written.
  OpenTop(o.file, 0);

  ORVPalette a;
  a.Read(o.file);
  EXPECT_EQ(o.file.Depth(), 1);
  ASSERT_TRUE(a.IsValid());
  ASSERT_EQ(a.GetCount(), 3);
  EXPECT_EQ(a.GetColourTable()[0].rgbBlue, 1);
  EXPECT_EQ(a.GetColourTable()[0].rgbRed, 3);
  EXPECT_EQ(a.GetColourTable()[0].rgbReserved, 9);  // stored unchanged
  EXPECT_EQ(a.GetColourTable()[2].rgbGreen, 254);

  ORVPalette b;
  b.Read(o.file);
  EXPECT_EQ(o.file.Depth(), 1);
  // The count of 300 is cut to 256. The 44 entries left unread must not disturb the next read,
  // which the unchanged depth and the following palettes show.
  EXPECT_EQ(b.GetCount(), 256);
  EXPECT_EQ(b.GetColourTable()[255].rgbBlue, 255);

  ORVPalette empty;
  empty.Read(o.file);
  // A missing count reads as zero colours, and so does a negative one. Only data that ends within
  // the promised entries throws.
  EXPECT_TRUE(empty.IsValid());
  EXPECT_EQ(empty.GetCount(), 0);

  ORVPalette negative;
  negative.Read(o.file);
  EXPECT_TRUE(negative.IsValid());
  EXPECT_EQ(negative.GetCount(), 0);

  ORVPalette cut;
  EXPECT_THROW(cut.Read(o.file), ORVFileIncompleteReadException);
  EXPECT_EQ(o.file.Depth(), 1);  // the folder is closed on the way out
}

// ---- the reducer ---------------------------------------------------------------

namespace {

struct Dib {
  Dib(int w, int h, int bits) {
    header = bits == 8 ? orv::graphics::NewDibHeader(w, h, 8) : orv::graphics::NewDibHeader(w, h, bits);
    // Rows are padded as DIB rows are, so tests step by DibRowBytes and not by the width: 6 pixels
    // at 24 bits take 20 bytes, not 18.
    bytes.assign(size_t(orv::gdi::DibRowBytes(w, bits)) * size_t(h), 0);
  }
  ~Dib() { orv::graphics::FreeDibHeader(header); }
  // The header is freed in the destructor, so a copy would free it a second time.
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  BITMAPINFO* header;
  std::vector<uint8_t> bytes;
};

}  // namespace

TEST(ColourReducer, CarriesHalfTheErrorAlongTheRow) {
  RGBQUAD t[2] = {Quad(0, 0, 0), Quad(255, 255, 255)};
  ORVPalette p(t, 2);
  Dib src(4, 2, 24), dst(4, 2, 8);
  std::fill(src.bytes.begin(), src.bytes.end(), uint8_t(100));
  // Null rectangles stand for the whole bitmap on both sides.
  ASSERT_EQ(p.GetColourReducer()->Reduce(src.header, dst.header, src.bytes.data(), dst.bytes.data(), nullptr, nullptr), 1);
  // 100 -> black (error +50); 150 -> white (-52); 48 -> black (+24); 124 -> black.
  // Each row starts afresh.
  const int stride = int(orv::gdi::DibRowBytes(4, 8));
  // If the error ran on into the next row, 124 would hand over 62, and 100 + 62 = 162 would turn
  // the first pixel of row 1 white.
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(dst.bytes[y * stride + 0], 0);
    EXPECT_EQ(dst.bytes[y * stride + 1], 1);
    EXPECT_EQ(dst.bytes[y * stride + 2], 0);
    EXPECT_EQ(dst.bytes[y * stride + 3], 0);
  }
  EXPECT_EQ(dst.header->bmiColors[1].rgbRed, 255);  // the reducer's colours
}

TEST(ColourReducer, RectanglesAndRefusals) {
  ORVPalette p;
  p.SetDefault();
  ORVColourReducer* r = p.GetColourReducer();
  Dib src(6, 3, 24), dst(6, 3, 8);
  for (size_t i = 0; i < src.bytes.size(); i += 3) {
    src.bytes[i] = 0;
    src.bytes[i + 1] = 0;
    src.bytes[i + 2] = 255;  // pure red
  }
  // The value 7 marks bytes that were not written: a refused call must leave the destination as it
  // was.
  std::fill(dst.bytes.begin(), dst.bytes.end(), uint8_t(7));
  // The two rectangles differ in width, 5 against 6, and the reducer refuses this instead of
  // scaling.
  ORVRect five(0, 0, 5, 1), six(0, 0, 6, 1);
  EXPECT_EQ(r->Reduce(src.header, dst.header, src.bytes.data(), dst.bytes.data(), &five, &six), 0);
  EXPECT_EQ(r->Reduce(nullptr, dst.header, src.bytes.data(), dst.bytes.data(), &six, &six), 0);
  // The right edge of 8 lies beyond the width of 6; the rectangle is refused, not clipped.
  ORVRect outside(2, 1, 8, 2);
  EXPECT_EQ(r->Reduce(src.header, dst.header, src.bytes.data(), dst.bytes.data(), &outside, &outside), 0);
  for (uint8_t b : dst.bytes) EXPECT_EQ(b, 7);

  ORVRect from(1, 0, 3, 1), to(4, 2, 6, 3);
  ASSERT_EQ(r->Reduce(src.header, dst.header, src.bytes.data(), dst.bytes.data(), &from, &to), 1);
  const int stride = int(orv::gdi::DibRowBytes(6, 8));
  // Index 249 is pure red in the default table. The match is exact, so no error is carried and the
  // second pixel gets the same index.
  EXPECT_EQ(dst.bytes[2 * stride + 4], 249);
  EXPECT_EQ(dst.bytes[2 * stride + 5], 249);
  EXPECT_EQ(dst.bytes[2 * stride + 3], 7);
  EXPECT_EQ(dst.bytes[0], 7);
}

TEST(ColourReducer, MirrorsRowsBetweenOrientations) {
  RGBQUAD t[2] = {Quad(0, 0, 0), Quad(255, 255, 255)};
  ORVPalette p(t, 2);
  Dib src(1, 2, 24), dst(1, 2, 8);
  src.header->bmiHeader.biHeight = 2;  // bottom-up: memory row 0 is the bottom
  std::fill(src.bytes.begin(), src.bytes.begin() + 3, uint8_t(255));  // memory row 0 white
  ASSERT_EQ(p.GetColourReducer()->Reduce(src.header, dst.header, src.bytes.data(), dst.bytes.data(), nullptr, nullptr), 1);
  const int d = int(orv::gdi::DibRowBytes(1, 8));
  // The destination is top-down, so the white bottom row, first in the source's memory, must come
  // out as memory row 1.
  EXPECT_EQ(dst.bytes[0], 0);
  EXPECT_EQ(dst.bytes[d], 1);
}
