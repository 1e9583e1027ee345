// BMP files made by ImageMagick load into packed DIBs that draw exactly as
// ImageMagick decodes the same files; hand-built files show the RLE rules,
// the colour table and the refusals; damaged files fail with status 300.
#include "orvfile/bitmap_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <functional>
#include <string>
#include <vector>

#include "orvfile/file_exception.h"
#include "orvfile/file_manager.h"
#include "orvfile/image_file.h"
#include "orvfile/resource_identifier.h"
#include "orvfile/win32_file.h"
#include "platform/gdi/packed_dib.h"
#include "tests/orvfile/bmp_files.h"
#include "tests/support/temp_tree.h"

using namespace orv_test;
using orv::test::ReadFile;
using orv::test::WriteFile;

namespace {

constexpr int kWidth = 37, kHeight = 23;

// The whole packed DIB, read through an image file as clients read it.
std::string ReadPacked(const std::string& path, int32_t* status = nullptr) {
  KZImageFile file{KZString(path.c_str())};
  if (!file.Open(KZFILE_READ)) {
    if (status) {
      KZBitmapLoader probe;
      probe.LoadBitmapFile(path.c_str());
      *status = probe.GetStatus();
    }
    return {};
  }
  int32_t size, time;
  EXPECT_TRUE(file.GetSizeAndTime(size, time));
  std::string bytes(size_t(size), '\0');
  uint32_t got = 0;
  EXPECT_TRUE(file.Seek(0, KZFILE_SEEK_SET));
  EXPECT_TRUE(file.Read(bytes.data(), uint32_t(size), got));
  EXPECT_EQ(got, uint32_t(size));
  file.Close();
  if (status) *status = 0;
  return bytes;
}

// The packed DIB drawn with StretchDIBits onto a 24-bit picture of
// width x height: RGB bytes, top row first.
std::vector<uint8_t> Draw(std::string& packed, int width, int height) {
  orv::gdi::PackedDibView view;
  if (!orv::gdi::ViewPackedDib(packed.data(), packed.size(), &view)) return {};
  BITMAPINFO target = {};
  target.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP section = CreateDIBSection(dc, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, section);
  const BITMAPINFOHEADER& h = view.header->bmiHeader;
  int drawn = StretchDIBits(dc, 0, 0, width, height, 0, 0, h.biWidth, h.biHeight, view.bits, view.header,
                            DIB_RGB_COLORS, SRCCOPY);
  EXPECT_NE(drawn, 0);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = static_cast<uint8_t*>(bits) + y * stride + x * 3;
      uint8_t* q = &rgb[(size_t(y) * width + x) * 3];
      q[0] = p[2], q[1] = p[1], q[2] = p[0];
    }
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
  return rgb;
}

// Pixels that differ, with the first few named.
int CountMismatches(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int width, int scale,
                    std::string* first) {
  int bad = 0;
  int height = int(want.size() / 3 / width);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* w = &want[(size_t(y) * width + x) * 3];
      // At a scale of 3 the centre of each 3 x 3 block is the probe.
      size_t gx = size_t(x) * scale + scale / 2, gy = size_t(y) * scale + scale / 2;
      const uint8_t* g = &got[(gy * width * scale + gx) * 3];
      if (g[0] != w[0] || g[1] != w[1] || g[2] != w[2]) {
        if (++bad <= 3 && first)
          *first += "(" + std::to_string(x) + "," + std::to_string(y) + ") got " + std::to_string(g[0]) + "," +
                    std::to_string(g[1]) + "," + std::to_string(g[2]) + " want " + std::to_string(w[0]) + "," +
                    std::to_string(w[1]) + "," + std::to_string(w[2]) + "; ";
      }
    }
  return bad;
}

// Rewrites a file with a 124-byte header into one with the 40-byte header:
// with its three masks after it (bit fields) or, for the masks of the
// plain format, none.
std::string ShortenHeader(const std::string& v5, bool keepMasks) {
  uint32_t offBits = GetU32(v5, 10);
  std::string masks = v5.substr(54, 12);
  std::string out = v5.substr(0, 54);
  PutU32(out, 14, 40);
  if (keepMasks) {
    out += masks;
  } else {
    PutU32(out, 30, BI_RGB);
  }
  PutU32(out, 10, uint32_t(out.size()));
  out += v5.substr(offBits);
  PutU32(out, 2, uint32_t(out.size()));
  return out;
}

// A bottom-up file made top-down: the height negated, the rows reversed.
std::string MakeTopDown(const std::string& file) {
  uint32_t offBits = GetU32(file, 10);
  int32_t width = int32_t(GetU32(file, 18)), height = int32_t(GetU32(file, 22));
  uint16_t bits = uint8_t(file[28]) | uint8_t(file[29]) << 8;
  size_t rowBytes = (size_t(width) * bits + 31) / 32 * 4;
  std::string out = file.substr(0, offBits);
  PutU32(out, 22, uint32_t(-height));
  for (int r = height - 1; r >= 0; --r) out += file.substr(offBits + r * rowBytes, rowBytes);
  return out;
}

struct RealCase {
  const char* name;
  const char* arguments;     // convert's options and output format
  int bitCount;              // as the file stores it
  int compression;
  std::function<std::string(const std::string&)> edit;  // the file as loaded, from the made one
  bool referenceFromMade;    // compare with ImageMagick's decoding of the made file, not the edited one
};

TEST(BitmapLoader, FilesMadeByImageMagickDrawAsItDecodesThem) {
  TempTree dir;
  std::string source = dir.Path("source.png");
  ASSERT_TRUE(Convert("-size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -seed 7 plasma: '" +
                      source + "'"));
  const RealCase cases[] = {
      {"1 bit", "-type Bilevel BMP3", 1, BI_RGB, nullptr, false},
      {"4 bits", "-colors 16 -type Palette BMP3", 4, BI_RGB, nullptr, false},
      {"8 bits", "-colors 200 -type Palette -compress None BMP3", 8, BI_RGB, nullptr, false},
      {"RLE8", "-colors 200 -type Palette -compress RLE BMP3", 8, BI_RLE8, nullptr, false},
      {"16 bits, masks after a 40-byte header", "-define bmp:subtype=RGB555 BMP", 16, BI_BITFIELDS,
       [](const std::string& f) { return ShortenHeader(f, true); }, false},
      {"16 bits, plain", "-define bmp:subtype=RGB555 BMP", 16, BI_RGB,
       [](const std::string& f) { return ShortenHeader(f, false); }, true},
      // convert's own 16-bit BMP3 names bit fields but stores no masks: the
      // pixels start right after the header.
      {"16 bits, bit fields without masks", "-define bmp:subtype=RGB555 BMP3", 16, BI_BITFIELDS, nullptr, false},
      {"24 bits", "-type TrueColor BMP3", 24, BI_RGB, nullptr, false},
      {"32 bits", "-alpha on -define bmp3:alpha=true BMP3", 32, BI_RGB, nullptr, false},
      {"core header, 8 bits", "-colors 200 -type Palette BMP2", 8, BI_RGB, nullptr, false},
      {"core header, 1 bit", "-monochrome BMP2", 1, BI_RGB, nullptr, false},
      {"top-down, 24 bits", "-type TrueColor BMP3", 24, BI_RGB, MakeTopDown, true},
      {"top-down, 4 bits", "-colors 16 -type Palette BMP3", 4, BI_RGB, MakeTopDown, true},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string arguments = c.arguments;
    size_t space = arguments.rfind(' ');
    std::string format = space == std::string::npos ? arguments : arguments.substr(space + 1);
    std::string options = space == std::string::npos ? "" : arguments.substr(0, space);
    std::string made = dir.Path("made.bmp"), loaded = dir.Path("case.bmp");
    ASSERT_TRUE(Convert("'" + source + "' " + options + " '" + format + ":" + made + "'"));
    std::string bytes = ReadFile(made);
    if (c.edit) bytes = c.edit(bytes);
    WriteFile(loaded, bytes);
    bool core = GetU32(bytes, 14) == 12;
    ASSERT_EQ(core ? uint8_t(bytes[24]) : uint8_t(bytes[28]), c.bitCount);
    if (!core) {
      ASSERT_EQ(GetU32(bytes, 30), uint32_t(c.compression));
    }

    std::vector<uint8_t> want = ImageMagickRgb(c.referenceFromMade ? made : loaded);
    if (std::string(c.name) == "16 bits, bit fields without masks") {
      // ImageMagick takes this file's first pixels for masks; the picture
      // it was made from, written with its masks, is the reference.
      std::string full = dir.Path("full.bmp");
      ASSERT_TRUE(Convert("'" + source + "' -define bmp:subtype=RGB555 'BMP:" + full + "'"));
      want = ImageMagickRgb(full);
    }
    ASSERT_EQ(want.size(), size_t(kWidth) * kHeight * 3);

    std::string packed = ReadPacked(loaded);
    ASSERT_FALSE(packed.empty());
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(packed.data());
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, kWidth);
    EXPECT_EQ(h->biHeight, kHeight);  // always bottom-up
    EXPECT_EQ(h->biClrUsed, 0u);
    EXPECT_EQ(h->biCompression, uint32_t(c.bitCount == 16 && c.compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB));
    std::string first;
    EXPECT_EQ(CountMismatches(Draw(packed, kWidth, kHeight), want, kWidth, 1, &first), 0) << first;
    first.clear();
    EXPECT_EQ(CountMismatches(Draw(packed, kWidth * 3, kHeight * 3), want, kWidth, 3, &first), 0)
        << "stretched: " << first;
  }
}

// ImageMagick's own BMP writer puts out the 124-byte header.
TEST(BitmapLoader, LongerHeadersAreRefused) {
  TempTree dir;
  std::string path = dir.Path("v5.bmp");
  ASSERT_TRUE(Convert("-size 8x8 xc:red 'BMP:" + path + "'"));
  ASSERT_EQ(GetU32(ReadFile(path), 14), 124u);
  KZBitmapLoader loader;
  EXPECT_EQ(loader.LoadBitmapFile(path.c_str()), 0);
  EXPECT_EQ(loader.GetStatus(), KZBITMAP_BAD_FILE);
  EXPECT_EQ(loader.GetDib(), nullptr);
}

TEST(BitmapLoader, NamesAndMissingFiles) {
  TempTree dir;
  HandBmp bmp;
  bmp.table = GreyTable(256);
  bmp.pixels = std::string(4, '\x05');
  for (const char* name : {"a.bmp", "B.BmP", "noext", "c.gif", "d.bmp.txt"}) WriteFile(dir.Path(name), bmp.Bytes());
  struct Case {
    std::string path;
    int32_t answer, status;
    bool loaded;
  } cases[] = {
      {dir.Path("a.bmp"), 1, KZBITMAP_LOADED, true},
      {dir.Path("B.BmP"), 1, KZBITMAP_LOADED, true},
      {dir.Path("noext"), 0, KZBITMAP_NO_EXTENSION, false},
      {".bmp", 0, KZBITMAP_NO_EXTENSION, false},  // the dot opens the name
      {dir.Path("dot.d/noext"), 0, KZBITMAP_NO_EXTENSION, false},
      {dir.Path("c.gif"), 0, KZBITMAP_LOADED, false},  // other types load nothing
      {dir.Path("d.bmp.txt"), 0, KZBITMAP_LOADED, false},
      {dir.Path("missing.bmp"), 0, KZBITMAP_CANNOT_OPEN, false},
  };
  for (const Case& c : cases) {
    KZBitmapLoader loader;
    EXPECT_EQ(loader.LoadBitmapFile(c.path.c_str()), c.answer) << c.path;
    EXPECT_EQ(loader.GetStatus(), c.status) << c.path;
    EXPECT_EQ(loader.GetDib() != nullptr, c.loaded) << c.path;
    KZImageFile file{KZString(c.path.c_str())};
    EXPECT_EQ(file.Open(KZFILE_READ), c.loaded ? 1 : 0) << c.path;
    if (c.loaded) file.Close();
  }
  // A second load frees the first picture.
  size_t before = orv::platform::GlobalBlockCount();
  {
    KZBitmapLoader loader;
    loader.LoadBitmapFile(dir.Path("a.bmp").c_str());
    loader.LoadBitmapFile(dir.Path("a.bmp").c_str());
    EXPECT_EQ(orv::platform::GlobalBlockCount(), before + 1);
    loader.LoadBitmapFile(dir.Path("missing.bmp").c_str());
    EXPECT_EQ(orv::platform::GlobalBlockCount(), before);
  }
}

// The packed layout: header, the whole table, rows of 32-bit multiples.
TEST(BitmapLoader, PackedLayout) {
  TempTree dir;
  // 33 one-bit pixels take 5 bytes, padded to 8.
  std::string one = dir.Path("one.bmp");
  ASSERT_TRUE(Convert("-size 33x5 pattern:checkerboard -type Bilevel 'BMP3:" + one + "'"));
  std::string packed = ReadPacked(one);
  EXPECT_EQ(packed.size(), 40u + 2 * 4 + 8 * 5);
  EXPECT_EQ(packed.substr(48), ReadFile(one).substr(GetU32(ReadFile(one), 10)));

  // biClrUsed 3 at 4 bits: 16 entries, the first 3 from the file.
  std::string three = dir.Path("three.bmp");
  ASSERT_TRUE(Convert("-size 9x4 xc:red -fill blue -draw 'point 1,1' -fill lime -draw 'point 2,2' -type Palette "
                      "'BMP3:" + three + "'"));
  std::string file = ReadFile(three);
  ASSERT_EQ(uint8_t(file[28]), 4);
  PutU32(file, 46, 3);
  WriteFile(three, file);
  packed = ReadPacked(three);
  ASSERT_EQ(packed.size(), 40u + 16 * 4 + 8 * 4);
  EXPECT_EQ(packed.substr(40, 12), file.substr(54, 12));
  EXPECT_EQ(packed.substr(52, 52), std::string(52, '\0'));
  EXPECT_EQ(GetU32(packed, 32), 0u);  // biClrUsed

  // The core header's 256 triples become quads.
  std::string core = dir.Path("core.bmp");
  ASSERT_TRUE(Convert("-size 16x16 -seed 2 plasma: -colors 256 -type Palette 'BMP2:" + core + "'"));
  file = ReadFile(core);
  ASSERT_EQ(GetU32(file, 14), 12u);
  ASSERT_EQ(uint8_t(file[24]), 8);
  packed = ReadPacked(core);
  ASSERT_EQ(packed.size(), 40u + 256 * 4 + 16 * 16);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(packed.substr(40 + 4 * i, 3), file.substr(26 + 3 * i, 3)) << i;
    EXPECT_EQ(packed[43 + 4 * i], '\0') << i;
  }

  // 24 bits: no table at all.
  std::string deep = dir.Path("deep.bmp");
  ASSERT_TRUE(Convert("-size 5x3 xc:orange -type TrueColor 'BMP3:" + deep + "'"));
  EXPECT_EQ(ReadPacked(deep).size(), 40u + 16 * 3);
}

// One 8-by-3 picture per case, as its rows of indices from the top.
struct RleCase {
  const char* name;
  uint16_t bitCount;
  std::string data;
  std::vector<std::string> rows;  // index digits in hex, top row first
};

TEST(BitmapLoader, RunLengthExpansion) {
  using S = std::string;
  const RleCase cases[] = {
      {"runs and end of line", 8, S("\x03\x01\x05\x02\x00\x00\x08\x03\x00\x00\x02\x04\x00\x01", 14),
       {"44000000", "33333333", "11122222"}},
      // Delta: 2 right, 1 up; the skipped pixels stay 0.
      {"delta leaves skipped pixels at 0", 8, S("\x02\x01\x00\x02\x02\x01\x02\x07\x00\x01", 10),
       {"00000000", "00007700", "11000000"}},
      // Literals of odd length are padded to 16 bits.
      {"odd literal", 8, S("\x00\x03\x01\x02\x03\x00\x01\x09\x00\x00\x00\x04\x05\x06\x07\x08", 16),
       {"00000000", "56780000", "12390000"}},
      // Runs past the width are clipped, not wrapped to the next line.
      {"runs past the width are clipped", 8, S("\x0C\x06\x00\x00\x02\x01", 6), {"00000000", "11000000", "66666666"}},
      {"end of picture", 8, S("\x08\x01\x00\x01\x08\x02", 6), {"00000000", "00000000", "11111111"}},
      // Data cut inside an escape: expansion stops there.
      {"cut inside a delta", 8, S("\x02\x01\x00\x02\x03", 5), {"00000000", "00000000", "11000000"}},
      {"cut inside a literal", 8, S("\x00\x05\x01\x02", 4), {"00000000", "00000000", "12000000"}},
      {"delta beyond the picture", 8, S("\x00\x02\xFF\xFF\x04\x09", 6), {"00000000", "00000000", "00000000"}},
      // RLE4: runs alternate nibbles high first; literals count pixels.
      {"RLE4 runs", 4, S("\x05\x12\x00\x00\x08\xAB\x00\x00\x03\x0F\x00\x01", 12), {"0F000000", "ABABABAB", "12121000"}},
      {"RLE4 odd literal", 4, S("\x00\x05\x12\x34\x50\x00\x00\x01", 8), {"00000000", "00000000", "12345000"}},
      {"RLE4 delta and clipping", 4, S("\x00\x02\x06\x00\x05\x77\x00\x00\x0A\x12\x00\x01", 12),
       {"00000000", "12121212", "00000077"}},
  };
  TempTree dir;
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    HandBmp bmp;
    bmp.width = 8;
    bmp.height = 3;
    bmp.bitCount = c.bitCount;
    bmp.compression = c.bitCount == 8 ? BI_RLE8 : BI_RLE4;
    bmp.table = GreyTable(1 << c.bitCount);
    bmp.pixels = c.data;
    std::string path = dir.Path("rle.bmp");
    WriteFile(path, bmp.Bytes());
    std::string packed = ReadPacked(path);
    size_t tableBytes = size_t(4) << c.bitCount, rowBytes = 4 + (c.bitCount == 8 ? 4 : 0);
    ASSERT_EQ(packed.size(), 40 + tableBytes + rowBytes * 3);
    EXPECT_EQ(GetU32(packed, 16), uint32_t(BI_RGB));
    EXPECT_EQ(GetU32(packed, 20), 0u);  // no stale compressed size
    for (int y = 0; y < 3; ++y) {
      const char* row = packed.data() + 40 + tableBytes + (2 - y) * rowBytes;
      std::string got;
      for (int x = 0; x < 8; ++x) {
        int v = c.bitCount == 8 ? uint8_t(row[x]) : (uint8_t(row[x / 2]) >> (x % 2 ? 0 : 4)) & 0xF;
        got += "0123456789ABCDEF"[v & 0xF];
      }
      EXPECT_EQ(got, c.rows[y]) << "row " << y;
    }
  }
}

TEST(BitmapLoader, DamagedFilesFailWithStatus300) {
  TempTree dir;
  std::string real = dir.Path("real.bmp");
  ASSERT_TRUE(Convert("-size 21x9 -seed 4 plasma: -colors 100 -type Palette -compress None 'BMP3:" + real + "'"));
  std::string good = ReadFile(real);
  std::string rle = dir.Path("rle.bmp");
  ASSERT_TRUE(Convert("-size 21x9 -seed 4 plasma: -colors 100 -type Palette -compress RLE 'BMP3:" + rle + "'"));
  std::string goodRle = ReadFile(rle);
  ASSERT_EQ(GetU32(goodRle, 30), uint32_t(BI_RLE8));
  auto with = [](std::string s, size_t at, uint32_t v, int bytes = 4) {
    if (bytes == 2)
      PutU16(s, at, uint16_t(v));
    else
      PutU32(s, at, v);
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not BM", "XY" + good.substr(2)},
      {"cut in the file header", good.substr(0, 10)},
      {"cut in the info header", good.substr(0, 30)},
      {"cut in the colour table", good.substr(0, 54 + 100)},
      {"cut in the pixels", good.substr(0, good.size() - 1)},
      {"pixels offset past the end", with(good, 10, uint32_t(good.size()))},
      {"pixels offset far past the end", with(good, 10, 0xFFFFFFF0u)},
      {"header size 64", with(good, 14, 64)},
      {"header size 124", with(good, 14, 124)},
      {"header size 0", with(good, 14, 0)},
      {"width 0", with(good, 18, 0)},
      {"negative width", with(good, 18, uint32_t(-21))},
      {"height 0", with(good, 22, 0)},
      {"huge sides", with(with(good, 18, 0x10000), 22, 0x10000)},
      {"huge picture within the sides", with(with(with(good, 18, 60000), 22, 60000), 28, 32, 2)},
      {"2 bits", with(good, 28, 2, 2)},
      {"7 bits", with(good, 28, 7, 2)},
      {"0 bits", with(good, 28, 0, 2)},
      {"RLE8 at 4 bits", with(goodRle, 28, 4, 2)},
      {"RLE4 at 8 bits", with(goodRle, 30, BI_RLE4)},
      {"JPEG compression", with(good, 30, 4)},
      {"bit fields at 8 bits", with(good, 30, BI_BITFIELDS)},
      {"compressed size past the end", with(goodRle, 34, uint32_t(goodRle.size()))},
      {"compressed size huge", with(goodRle, 34, 0xFFFFFFFFu)},
      {"top-down RLE", with(goodRle, 22, uint32_t(-9))},
      {"RLE without a size, pixels offset past the end", with(with(goodRle, 34, 0), 10, uint32_t(goodRle.size() + 5))},
  };
  for (const Case& c : cases) {
    std::string path = dir.Path("bad.bmp");
    WriteFile(path, c.bytes);
    KZBitmapLoader loader;
    EXPECT_EQ(loader.LoadBitmapFile(path.c_str()), 0) << c.name;
    EXPECT_EQ(loader.GetStatus(), KZBITMAP_BAD_FILE) << c.name;
    EXPECT_EQ(loader.GetDib(), nullptr) << c.name;
  }
  // A lying colour count is held to what the depth addresses; the picture
  // still loads from its pixel offset.
  std::string many = dir.Path("many.bmp");
  WriteFile(many, with(good, 46, 300));
  std::string packed = ReadPacked(many);
  ASSERT_EQ(packed.size(), 40u + 256 * 4 + 24 * 9);
  EXPECT_EQ(packed.substr(40 + 256 * 4), good.substr(GetU32(good, 10)));
  // Bad RLE data within a sound header draws what it can.
  std::string junk = dir.Path("junk.bmp");
  std::string noise = goodRle.substr(0, GetU32(goodRle, 10));
  for (int i = 0; i < 400; ++i) noise += char((i * 37 + 11) % 251);
  WriteFile(junk, with(noise, 34, 400));
  EXPECT_EQ(ReadPacked(junk).size(), 40u + 256 * 4 + 24 * 9);
}

TEST(ImageFile, SeekReadAndUnsupportedOperations) {
  TempTree dir;
  HandBmp bmp;
  bmp.width = 3;
  bmp.height = 2;
  bmp.table = GreyTable(256);
  bmp.pixels = std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
  std::string path = dir.Path("p.bmp");
  WriteFile(path, bmp.Bytes());
  KZImageFile file{KZString(path.c_str())};
  uint32_t got = 99;
  char buffer[16];
  try {
    file.Read(buffer, 4, got);
    ADD_FAILURE() << "read while closed";
  } catch (ORVFileAssertException& e) {
    EXPECT_STREQ(e.file, "orvfile\\KZImageFile");
    EXPECT_EQ(e.line, 128);
  }
  ASSERT_EQ(file.Open(KZFILE_READ), 1);
  const int32_t packed = 40 + 1024 + 8;
  struct Seek {
    int32_t offset, mode, answer, position;
  } seeks[] = {
      {packed - 1, 0, 1, packed - 1}, {packed, 0, 0, packed - 1}, {-1, 0, 0, packed - 1},
      {0, 0, 1, 0},                   {10, 1, 1, 10},             {-11, 1, 0, 10},
      {packed - 10, 1, 0, 10},        {packed - 11, 1, 1, packed - 1}, {0, 7, 0, packed - 1},
  };
  for (const Seek& s : seeks) {
    EXPECT_EQ(file.Seek(s.offset, s.mode), s.answer) << s.offset << " mode " << s.mode;
    EXPECT_EQ(file.Tell(), s.position) << s.offset << " mode " << s.mode;
  }
  // The last bytes: a read stops at the end, and nothing is read past it.
  ASSERT_TRUE(file.Seek(packed - 4, 0));
  EXPECT_TRUE(file.Read(buffer, 16, got));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, 4), std::string("\x04\x05\x06\x00", 4));
  EXPECT_FALSE(file.Read(buffer, 16, got));
  EXPECT_EQ(got, 0u);
  struct Throw {
    std::function<void()> call;
    int line;
  } throws[] = {
      {[&] { file.Seek(0, 2); }, 163},
      {[&] {
         uint32_t written;
         file.Write(buffer, 1, written);
       },
       144},
  };
  for (const Throw& t : throws) {
    try {
      t.call();
      ADD_FAILURE() << "no exception, line " << t.line;
    } catch (ORVFileAssertException& e) {
      EXPECT_STREQ(e.file, "orvfile\\KZImageFile");
      EXPECT_EQ(e.line, t.line);
    }
  }
  // Opens nest; the picture goes with the last close.
  size_t blocks = orv::platform::GlobalBlockCount();
  EXPECT_EQ(file.Open(0), 1);
  file.Close();
  EXPECT_TRUE(file.Seek(0, 0));
  file.Close();
  EXPECT_EQ(orv::platform::GlobalBlockCount(), blocks - 1);
  EXPECT_THROW(file.Read(buffer, 1, got), ORVFileAssertException);
  EXPECT_EQ(file.GetTransparentKey(), -1);
}

TEST(ImageFile, SizeTimeAndSameness) {
  TempTree dir;
  HandBmp bmp;
  bmp.width = 4;
  bmp.height = 1;
  bmp.bitCount = 24;
  bmp.pixels = std::string(12, '\x7F');
  std::string path = dir.Path("s.bmp");
  WriteFile(path, bmp.Bytes());
  auto setTime = [&](time_t t) {
    struct utimbuf times = {t, t};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
  };
  setTime(1000000);
  KZImageFile first{KZString(path.c_str())};
  int32_t size = 0, time = 0;
  ASSERT_TRUE(first.GetSizeAndTime(size, time));  // decodes once to learn the size
  EXPECT_EQ(size, 40 + 12);
  EXPECT_EQ(time, 1000000);
  EXPECT_FALSE(first.IsOpen());
  EXPECT_TRUE(first.Exists());

  // A different size with the same time is the same file; a new time is not.
  bmp.width = 8;
  bmp.pixels = std::string(24, '\x7F');
  WriteFile(path, bmp.Bytes());
  setTime(1000000);
  KZImageFile again{KZString(path.c_str())};
  EXPECT_TRUE(first.IsSameFile(again));
  setTime(2000000);
  KZImageFile later{KZString(path.c_str())};
  EXPECT_FALSE(first.IsSameFile(later));
  KZWin32File plain{KZString(path.c_str())};
  EXPECT_FALSE(later.IsSameFile(plain));  // only image files compare

  KZImageFile gone{KZString(dir.Path("gone.bmp").c_str())};
  EXPECT_FALSE(gone.Exists());
  EXPECT_FALSE(gone.GetSizeAndTime(size, time));
  // A file that is there but does not decode has no size to report.
  WriteFile(dir.Path("bad.bmp"), "BMnot a picture");
  KZImageFile bad{KZString(dir.Path("bad.bmp").c_str())};
  EXPECT_TRUE(bad.Exists());
  EXPECT_FALSE(bad.GetSizeAndTime(size, time));
}

TEST(ImageFile, FileManagerOpensRasterImagesAsImageFiles) {
  ORVFileManager manager;
  for (int32_t type : {1, 2, 3}) {
    ORVExternalResourceIdentifier id;
    id.fileName = "/tmp/x.bmp";
    id.resourceType = type;
    KZFile* file = manager.OpenFile(id);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dynamic_cast<KZImageFile*>(file) != nullptr, type == 2) << type;
    EXPECT_EQ(dynamic_cast<KZWin32File*>(file) != nullptr, type != 2) << type;
    delete file;
  }
}

}  // namespace
