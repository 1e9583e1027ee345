// Images drawn onto a real DC, pixel by pixel: every draw mode of a DIB
// resource and of an internal picture, transparency by colour and by index,
// hit testing, use counts, refusal of damaged DIB resources, palette
// matching, and the sizes of metafile images.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "graphics/draw_context.h"
#include "graphics/image.h"
#include "graphics/metafile_image.h"
#include "tests/graphics/picture_fixture.h"

using namespace picture_test;
using graphics_test::DibDC;

namespace {

constexpr int32_t kDibType = 2;
constexpr int32_t kImageType = 12;
// Differs from every colour in the test pictures, so a pixel of this colour was left undrawn or
// see-through.
constexpr uint32_t kBackground = 0x777777;

// 10 x 10, every pixel its own colour.
w::Picture Colours() {
  // Green holds x * 20 and blue y * 20, at most 180, so neither spills into the next byte and a
  // wrong pixel tells where it came from: (3, 5) is 0x803C64.
  w::Picture p{10, 10, 24, {}, {}};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) p.pixels.push_back(uint32_t(0x800000 | (x * 20) << 8 | y * 20));
  return p;
}

// 10 x 10 at 8 bits: index 1 on the diagonal, 2 elsewhere.
w::Picture Indexed() {
  // The diagonal's index 1 is magenta, a colour no other palette entry has, so a key by index and
  // a key by colour must hide the same ten pixels.
  w::Picture p{10, 10, 8, {0x000000, 0xFF00FF, 0x2040A0}, {}};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) p.pixels.push_back(x == y ? 1 : 2);
  return p;
}

// Gives the colour a 24-bit page should show, looking up the palette for pictures of 8 bits or
// fewer, so that both kinds compare with DibDC::Get.
uint32_t Colour(const w::Picture& p, int x, int y) {
  uint32_t v = p.At(x, y);
  return p.bits <= 8 ? p.palette[v] : v;
}

// The modes used here are 0 for own size, 1 for stretched, 2 for tiled and 3 for centred. A
// transparency other than 0 also needs its key, transparentColour or paletteIndex, which the
// caller sets afterwards.
ORVImageDrawParams Params(int32_t mode, int32_t keepAspect = 0, int32_t transparency = 0) {
  ORVImageDrawParams p;
  p.drawMode = mode;
  p.keepAspect = keepAspect;
  p.transparency = transparency;
  return p;
}

// Draws the image into target on a 40 x 30 page, clipped to clip.
void DrawOnPage(ORVGfxImage& image, DibDC& page, const ORVRect& target, const ORVRect& clip) {
  // Repainting the background first keeps the pixels of an earlier case from passing for this
  // one's.
  page.Fill(kBackground);
  ORVDrawContext context(page.dc, nullptr);
  // Draw is expected to succeed even when it shows nothing, as with an unknown mode, an empty clip
  // or an image whose Acquire failed.
  EXPECT_TRUE(image.Draw(context, target, clip));
  // GDI may batch its calls, and the page is read straight from the DIB section's memory, so the
  // batch must be flushed before the pixels are compared.
  GdiFlush();
}

// Compares every page pixel with what `expected` says (-1: the background).
::testing::AssertionResult PageIs(DibDC& page, const std::function<int64_t(int, int)>& expected) {
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      // 64 bits wide so that -1 stays apart from any 32-bit pixel value.
      int64_t e = expected(x, y);
      uint32_t want = e < 0 ? kBackground : uint32_t(e);
      if (page.Get(x, y) != want)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << page.Get(x, y)
                                             << " not " << want;
    }
  return ::testing::AssertionSuccess();
}

// Right and bottom edges are outside, as in GDI rectangles, so adjacent tiles share no pixel.
bool Inside(int x, int y, const ORVRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// One expectation serves both image classes: source says which picture pixel must appear at a page
// pixel, and an empty result means the background.
struct ModeCase {
  const char* name;
  ORVImageDrawParams params;
  ORVRect target, clip;
  // The picture pixel shown at a page pixel, or none.
  std::function<std::optional<std::pair<int, int>>(int, int)> source;
};

std::vector<ModeCase> ModeCases() {
  using P = std::optional<std::pair<int, int>>;
  // Own size cuts the picture to the target instead of shrinking it, so a 5 x 5 target shows its
  // top-left quarter. Fitting 10 x 10 into 20 x 10 allows a scale of 1 and splits the 10 spare
  // columns, so the picture starts at x = 5. Tiles count from the target's corner, not the page's,
  // hence (x - 7) % 10. Centring in 14 x 12 halves the spare 4 and 2 to the offsets 2 and 1.
  return {
      {"own size in a 5x5 target", Params(0), {3, 3, 8, 8}, {0, 0, 40, 30},
       [](int x, int y) { return Inside(x, y, {3, 3, 8, 8}) ? P({x - 3, y - 3}) : P(); }},
      {"stretched twice", Params(1), {0, 0, 20, 20}, {0, 0, 40, 30},
       [](int x, int y) { return Inside(x, y, {0, 0, 20, 20}) ? P({x / 2, y / 2}) : P(); }},
      {"fitted and centred", Params(1, 1), {0, 0, 20, 10}, {0, 0, 40, 30},
       [](int x, int y) { return Inside(x, y, {5, 0, 15, 10}) ? P({x - 5, y}) : P(); }},
      // 3 tiles in 25 x 10, the last clipped.
      {"tiled", Params(2), {0, 0, 25, 10}, {0, 0, 25, 10},
       [](int x, int y) { return Inside(x, y, {0, 0, 25, 10}) ? P({x % 10, y}) : P(); }},
      {"tiled from an offset target", Params(2), {7, 4, 27, 24}, {7, 4, 27, 24},
       [](int x, int y) { return Inside(x, y, {7, 4, 27, 24}) ? P({(x - 7) % 10, (y - 4) % 10}) : P(); }},
      // Smaller than the picture: the difference is negative, the picture
      // sits one pixel up and left, clipped.
      {"centred in 8x8", Params(3), {2, 2, 10, 10}, {2, 2, 10, 10},
       [](int x, int y) { return Inside(x, y, {2, 2, 10, 10}) ? P({x - 1, y - 1}) : P(); }},
      {"centred in 14x12", Params(3), {0, 0, 14, 12}, {0, 0, 40, 30},
       [](int x, int y) { return Inside(x, y, {2, 1, 12, 11}) ? P({x - 2, y - 1}) : P(); }},
      {"unknown mode", Params(7), {0, 0, 20, 20}, {0, 0, 40, 30}, [](int, int) { return P(); }},
  };
}

class Images : public ::testing::Test {
 protected:
  // Slots 1 and 2 hold the coloured and the indexed picture as DIBs, 3 and 4 the same two as
  // internal images. The tests pass these numbers to world.Internal together with the matching
  // type.
  Images()
      : world(Slots({{1, w::PackedDib(Colours())},
                     {2, w::PackedDib(Indexed())},
                     {3, w::EncodeInternalImage(w::SingleFrameImage(Colours(), true))},
                     {4, w::EncodeInternalImage(w::SingleFrameImage(Indexed(), true, true))}})) {}
  PictureWorld world;
  DibDC page{40, 30, 24};
};

// Both classes must give the same page for the same parameters, so a change to the drawing of one
// that the other does not share shows up here.
TEST_F(Images, EveryDrawModeOfDibAndInternalPictures) {
  const w::Picture picture = Colours();
  for (const ModeCase& c : ModeCases()) {
    ORVDIBResourceImage dib(world.Internal(1, kDibType), c.params);
    ORVInternalImage internal(world.Internal(3, kImageType), c.params);
    for (ORVGfxImage* image : {static_cast<ORVGfxImage*>(&dib), static_cast<ORVGfxImage*>(&internal)}) {
      ASSERT_TRUE(image->Acquire()) << c.name;
      DrawOnPage(*image, page, c.target, c.clip);
      EXPECT_TRUE(PageIs(page, [&](int x, int y) -> int64_t {
        auto s = c.source(x, y);
        return s ? int64_t(Colour(picture, s->first, s->second)) : -1;
      })) << c.name << (image == &dib ? " (DIB)" : " (internal)");
      image->Release();
    }
  }
}

// An empty clip shows nothing: the tiled mode must not walk the tiles of a
// huge target one by one only to have each clipped away.
TEST_F(Images, TilesUnderAnEmptyClipAreNotWalked) {
  ORVDIBResourceImage image(world.Internal(1, kDibType), Params(2));
  ASSERT_TRUE(image.Acquire());
  const auto start = std::chrono::steady_clock::now();
  // Tiles 10 pixels wide would need about 107 million steps to cross this target, far more than
  // fits in the one second allowed below.
  DrawOnPage(image, page, {0, 0, 0x40000000, 10}, {5, 5, 5, 5});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(PageIs(page, [](int, int) -> int64_t { return -1; }));
  image.Release();
}

// A centred 10 x 10 picture in 11 x 11 fills all of it (offset 0, stretched).
TEST_F(Images, CentredWithAnOddDifferenceStretchesByOne) {
  ORVDIBResourceImage image(world.Internal(1, kDibType), Params(3));
  ASSERT_TRUE(image.Acquire());
  DrawOnPage(image, page, {0, 0, 11, 11}, {0, 0, 40, 30});
  const w::Picture picture = Colours();
  // Between the corners only coverage is checked, because one source row and column must appear
  // twice and the test leaves open which. The two corner pixels show that the picture was
  // stretched, not cut.
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      ASSERT_EQ(page.Get(x, y) != kBackground, Inside(x, y, {0, 0, 11, 11})) << x << "," << y;
  EXPECT_EQ(page.Get(0, 0), Colour(picture, 0, 0));
  EXPECT_EQ(page.Get(10, 10), Colour(picture, 9, 9));
}

TEST_F(Images, KeysMakeTheirPixelsSeeThrough) {
  const w::Picture colours = Colours(), indexed = Indexed();
  ORVImageDrawParams byColour = Params(0, 0, ORVImageDrawParams::kColourKey);
  // RGB builds a COLORREF with red in the low byte, while the pictures keep red in the high one.
  // Green and blue of 60 occur together only at x = y = 3, so a single pixel disappears.
  byColour.transparentColour = int32_t(RGB(0x80, 3 * 20, 3 * 20));  // pixel (3, 3)
  ORVImageDrawParams byIndex = Params(0, 0, ORVImageDrawParams::kIndexKey);
  byIndex.paletteIndex = 1;
  // A colour key on an 8-bit picture is matched through its palette: magenta is entry 1, which
  // again hides the diagonal.
  ORVImageDrawParams indexAsColour = Params(0, 0, ORVImageDrawParams::kColourKey);
  indexAsColour.transparentColour = int32_t(RGB(0xFF, 0, 0xFF));
  struct Case {
    const char* name;
    uint32_t slot;
    int32_t type;
    ORVImageDrawParams params;
    const w::Picture* picture;
    std::function<bool(int, int)> seeThrough;
  } cases[] = {
      {"DIB by colour", 1, kDibType, byColour, &colours, [](int x, int y) { return x == 3 && y == 3; }},
      {"DIB by index", 2, kDibType, byIndex, &indexed, [](int x, int y) { return x == y; }},
      {"DIB by index colour", 2, kDibType, indexAsColour, &indexed, [](int x, int y) { return x == y; }},
      {"internal by colour", 3, kImageType, byColour, &colours, [](int x, int y) { return x == 3 && y == 3; }},
      {"internal by index", 4, kImageType, byIndex, &indexed, [](int x, int y) { return x == y; }},
  };
  for (const Case& c : cases) {
    // Stretching has to scale the mask along with the colours, so each key is tried at own size
    // and at twice the size.
    for (int32_t mode : {0, 1}) {
      ORVImageDrawParams params = c.params;
      params.drawMode = mode;
      std::unique_ptr<ORVDIBImage> image;
      if (c.type == kDibType) image = std::make_unique<ORVDIBResourceImage>(world.Internal(c.slot, c.type), params);
      else image = std::make_unique<ORVInternalImage>(world.Internal(c.slot, c.type), params);
      ASSERT_TRUE(image->Acquire()) << c.name;
      ASSERT_NE(image->GetMaskDib(), nullptr) << c.name;
      // Own size at (5, 5); stretched twice from the origin.
      int scale = mode + 1, offset = mode == 0 ? 5 : 0;
      ORVRect target(offset, offset, offset + 10 * scale, offset + 10 * scale);
      DrawOnPage(*image, page, target, {0, 0, 40, 30});
      EXPECT_TRUE(PageIs(page, [&](int x, int y) -> int64_t {
        // Outside the target these coordinates may be negative or too large. The Inside test on
        // the next line returns before they are used.
        int px = (x - offset) / scale, py = (y - offset) / scale;
        if (!Inside(x, y, target) || c.seeThrough(px, py)) return -1;
        return int64_t(Colour(*c.picture, px, py));
      })) << c.name << " mode " << mode;
    }
  }
}

TEST_F(Images, HitTestsMapPointsOntoThePicture) {
  // The key pixel is (2, 2): index 1 lies on the diagonal.
  ORVImageDrawParams keyed = Params(1, 0, ORVImageDrawParams::kIndexKey);
  keyed.paletteIndex = 1;
  ORVDIBResourceImage stretched(world.Internal(2, kDibType), keyed);
  ASSERT_TRUE(stretched.Acquire());
  ORVRect target(0, 0, 20, 20);
  // Points are scaled by 10 / 20: (5, 5) becomes (2, 2), a see-through diagonal pixel, while (7,
  // 5) becomes (3, 2) and hits.
  EXPECT_FALSE(stretched.HitTest(5, 5, target));  // picture pixel (2, 2)
  EXPECT_TRUE(stretched.HitTest(7, 5, target));   // (3, 2)
  EXPECT_FALSE(stretched.HitTest(20, 5, target));  // past the picture
  EXPECT_FALSE(stretched.HitTest(-2, 5, target));
  // With no width there is no scale from the target to the picture, so the answer must be a miss.
  EXPECT_FALSE(stretched.HitTest(5, 5, ORVRect(0, 0, 0, 20)));  // a target with no width
  stretched.Release();

  // The points fall on picture pixel (2, 2), on (3, 2) or beside the picture. Fitted into 40 x 20
  // it is 20 x 20 from x = 10, so (15, 5) maps to (10 - 5) / 2... = (2, 2). Tiled, 22 % 10 gives
  // column 2 and misses, and (31, 2) hits although the target ends at 25. Centred, the offset (2,
  // 1) turns (4, 3) into (2, 2). An unknown mode reports a hit.
  struct Case {
    const char* name;
    int32_t mode, keepAspect;
    ORVRect target;
    std::vector<std::pair<std::pair<int, int>, bool>> points;
  } cases[] = {
      {"own size", 0, 0, {10, 10, 30, 30}, {{{12, 12}, false}, {{13, 12}, true}, {{20, 12}, false}, {{9, 12}, false}}},
      {"fitted", 1, 1, {0, 0, 40, 20}, {{{10 + 5, 5}, false}, {{10 + 7, 5}, true}, {{5, 5}, false}}},
      {"tiled", 2, 0, {0, 0, 25, 10}, {{{12, 2}, false}, {{22, 2}, false}, {{23, 2}, true}, {{31, 2}, true}}},
      {"centred", 3, 0, {0, 0, 14, 12}, {{{4, 3}, false}, {{5, 3}, true}, {{1, 3}, false}}},
      {"unknown mode", 9, 0, {0, 0, 14, 12}, {{{4, 3}, true}}},
  };
  for (const Case& c : cases) {
    ORVImageDrawParams p = keyed;
    p.drawMode = c.mode;
    p.keepAspect = c.keepAspect;
    ORVDIBResourceImage image(world.Internal(2, kDibType), p);
    ASSERT_TRUE(image.Acquire());
    for (auto [point, hits] : c.points)
      EXPECT_EQ(bool(image.HitTest(point.first, point.second, c.target)), hits)
          << c.name << " " << point.first << "," << point.second;
  }
  // Without a mask every pixel of the picture hits.
  ORVDIBResourceImage plain(world.Internal(2, kDibType), Params(0));
  ASSERT_TRUE(plain.Acquire());
  EXPECT_TRUE(plain.HitTest(2, 2, ORVRect(0, 0, 10, 10)));
  // Column 10 is inside the target but past the 10 columns of the picture, which is not stretched
  // in mode 0.
  EXPECT_FALSE(plain.HitTest(10, 2, ORVRect(0, 0, 20, 10)));
}

TEST_F(Images, UsesAreCountedAndTheResourceStaysLockedWhileUsed) {
  int32_t resource = world.Internal(1, kDibType);
  ORVResource* r = world.app.manager.FindResource(resource);
  ASSERT_NE(r, nullptr);
  {
    ORVDIBResourceImage image(resource, Params(1));
    int32_t w = 0, h = 0, bits = 0;
    image.GetSize(w, h, bits);
    EXPECT_EQ(w, 0);
    ASSERT_TRUE(image.Acquire());
    ASSERT_TRUE(image.Acquire());
    // The first Acquire takes the resource's lock and the second only raises the use count, so the
    // lock count stays at 1 until the last Release.
    EXPECT_EQ(r->lockCount, 1);
    EXPECT_EQ(image.GetUseCount(), 2);
    image.GetSize(w, h, bits);
    EXPECT_EQ((std::vector<int32_t>{w, h, bits}), (std::vector<int32_t>{10, 10, 24}));
    EXPECT_EQ(image.GetDrawParams().source, ORVRect(0, 0, 10, 10));
    // -1 stands for no transparent colour, as these parameters set no key.
    EXPECT_EQ(image.GetTransparentColour(), -1);
    image.Release();
    EXPECT_NE(image.GetDib(), nullptr);
    image.Release();
    EXPECT_EQ(image.GetDib(), nullptr);
    EXPECT_EQ(r->lockCount, 0);
    // One Release too many must leave the count at 0. A negative count would upset the next
    // Acquire.
    image.Release();
    EXPECT_EQ(image.GetUseCount(), 0);
    // Left acquired on purpose: the end of the scope then shows that the destructor gives the lock
    // back.
    ASSERT_TRUE(image.Acquire());
  }
  // The image's last user gone, its lock went with it.
  EXPECT_EQ(r->lockCount, 0);
}

TEST_F(Images, DamagedDibResourcesAreRefused) {
  w::Bytes good = w::PackedDib(Colours());
  // Overwrites bytes of a copy in place, so the patch must fit inside the data. The offsets are
  // those of BITMAPINFOHEADER, low byte first: 4 is the width, 8 the height, 14 the bits per
  // pixel. Writing {0, 0, 1} at 32 claims 65536 colours, a table of 262144 bytes.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    w::Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
  };
  struct Case {
    const char* name;
    w::Bytes bytes;
    int32_t type;
  } cases[] = {
      {"not a picture resource", good, 1},
      {"header size 12", patched(0, {12}), kDibType},
      {"higher than its rows", patched(8, {11}), kDibType},
      {"width 0", patched(4, {0}), kDibType},
      {"3 bits", patched(14, {3}), kDibType},
      {"RLE", patched(16, {1}), kDibType},
      {"two planes", patched(12, {2}), kDibType},
      {"huge", patched(4, {0xFF, 0xFF, 0, 0}), kDibType},
      {"cut", w::Bytes(good.begin(), good.end() - 1), kDibType},
      {"shorter than a header", w::Bytes(good.begin(), good.begin() + 20), kDibType},
      {"colours past the data", patched(32, {0, 0, 1}), kDibType},
  };
  for (const Case& c : cases) {
    // A world of its own per case puts the damaged bytes in slot 1 and leaves the fixture's good
    // pictures alone.
    PictureWorld one(Slots({{1, c.bytes}}));
    int32_t resource = one.Internal(1, c.type);
    // The resource itself is still handed out, so the refusal has to come from Acquire.
    ASSERT_NE(resource, 0) << c.name;
    ORVDIBResourceImage image(resource, Params(1, 0, ORVImageDrawParams::kColourKey));
    EXPECT_FALSE(image.Acquire()) << c.name;
    EXPECT_EQ(image.GetDib(), nullptr) << c.name;
    EXPECT_EQ(image.GetUseCount(), 0) << c.name;
    // Whatever lock Acquire took to examine the bytes must be returned when it refuses them, or
    // the resource would stay locked with no user to release it.
    EXPECT_EQ(one.app.manager.FindResource(resource)->lockCount, 0) << c.name;
    // Drawing what is not there draws nothing.
    DrawOnPage(image, page, {0, 0, 20, 20}, {0, 0, 40, 30});
    EXPECT_TRUE(PageIs(page, [](int, int) { return -1; })) << c.name;
  }
  // An internal picture that cannot be read is not acquired either.
  PictureWorld bad(Slots({{1, w::Bytes(200, 7)}}));
  ORVInternalImage internal(bad.Internal(1, kImageType), Params(1));
  EXPECT_FALSE(internal.Acquire());
  EXPECT_EQ(internal.GetDib(), nullptr);
}

TEST_F(Images, EightBitPicturesMatchAnEqualAppPalette) {
  w::Picture indexed = Indexed();
  // Entries past the picture's three stay black. The loop below splits 0xRRGGBB into RGBQUAD's
  // order of blue, green, red.
  std::vector<RGBQUAD> table(256, RGBQUAD{0, 0, 0, 0});
  for (size_t i = 0; i < indexed.palette.size(); ++i)
    table[i] = RGBQUAD{uint8_t(indexed.palette[i]), uint8_t(indexed.palette[i] >> 8), uint8_t(indexed.palette[i] >> 16), 0};
  ORVDIBResourceImage eight(world.Internal(2, kDibType), Params(1));
  ORVDIBResourceImage full(world.Internal(1, kDibType), Params(1));
  ASSERT_TRUE(eight.Acquire());
  ASSERT_TRUE(full.Acquire());
  EXPECT_TRUE(eight.MatchesAppPalette());  // no palette
  world.app.palette = std::make_unique<ORVPalette>(table.data(), 256);
  EXPECT_TRUE(eight.MatchesAppPalette());
  EXPECT_TRUE(full.MatchesAppPalette());
  // Entry 2 is one the picture uses. A change of its red from 0x20 to 0x21 is enough to end the
  // match, while the 24-bit picture has no colour table to differ.
  table[2].rgbRed ^= 1;
  world.app.palette = std::make_unique<ORVPalette>(table.data(), 256);
  EXPECT_FALSE(eight.MatchesAppPalette());
  EXPECT_TRUE(full.MatchesAppPalette());
  world.app.palette.reset();
}

// ---- metafiles: sizes from their headers, or the rectangle given

w::Bytes U16s(std::initializer_list<uint16_t> words) {
  // Metafile words are stored low byte first, whatever the order of the machine that runs the
  // test.
  w::Bytes b;
  for (uint16_t v : words) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  return b;
}

// A Windows metafile: header, a window extent, a black brush selected, a
// rectangle, the end record.
w::Bytes WindowsMetafile(bool placeable) {
  // A record starts with its own length in words, and its arguments come in reverse order: the
  // window extent is height 100 then width 200, the rectangle bottom, right, top, left.
  w::Bytes records = U16s({5, 0, 0x020C, 100, 200,             // SetWindowExt 200 x 100
                           7, 0, 0x02FC, 0, 0, 0, 0,           // CreateBrushIndirect solid black
                           4, 0, 0x012D, 0,                    // SelectObject 0
                           7, 0, 0x041B, 50, 100, 0, 0,        // Rectangle 0,0,100,50
                           3, 0, 0});
  // The size counts words and includes the 18-byte header but not the placeable one: (18 + 52) / 2
  // = 35. It must follow any change to the records.
  uint32_t words = uint32_t(18 + records.size()) / 2;
  w::Bytes b;
  if (placeable) {
    w::Bytes head = U16s({0xCDD7, 0x9AC6, 0, 10, 20, 210, 120, 1440, 0, 0});
    uint16_t sum = 0;
    // The placeable header ends with the exclusive or of its ten preceding words, so it is
    // computed after they are final.
    for (size_t i = 0; i < head.size(); i += 2) sum ^= uint16_t(head[i] | head[i + 1] << 8);
    b = head;
    w::Bytes s = U16s({sum});
    b.insert(b.end(), s.begin(), s.end());
  }
  w::Bytes header = U16s({1, 9, 0x300, uint16_t(words), uint16_t(words >> 16), 1, 7, 0, 0});
  b.insert(b.end(), header.begin(), header.end());
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

w::Bytes U32s(std::initializer_list<uint32_t> words) {
  w::Bytes b;
  for (uint32_t v : words)
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  return b;
}

// An enhanced metafile: the 108-byte header with bounds (5, 6)-(45, 36), the
// end record.
w::Bytes EnhancedMetafile() {
  // 27 values of 4 bytes make the 108 bytes stated in the second one. The total of 128 adds the
  // 20-byte end record and must change with it.
  w::Bytes b = U32s({1, 108, 5, 6, 45, 36, 0, 0, 1000, 800, 0x464D4520, 0x10000, 128, 2, 1, 0, 0, 0, 1024, 768, 320,
                     240, 0, 0, 0, 0, 0});
  w::Bytes end = U32s({14, 20, 0, 16, 20});
  b.insert(b.end(), end.begin(), end.end());
  return b;
}

TEST(MetafileImages, SizesComeFromTheHeadersOrTheRectangle) {
  w::Bytes emf = EnhancedMetafile();
  w::Bytes wmf = WindowsMetafile(false);
  // A size comes from the placeable bounds, 210 - 10 by 120 - 20, or from the enhanced bounds, 45
  // - 5 by 36 - 6. Otherwise it is that of the rectangle passed in, 30 x 20, also when no metafile
  // could be made. Setting byte 6 to 0xFF claims 255 words, 510 bytes where there are 70.
  struct Case {
    const char* name;
    w::Bytes bytes;
    bool enhanced;
    bool made;
    int32_t width, height;
  } cases[] = {
      {"placeable", WindowsMetafile(true), false, true, 200, 100},
      {"plain: the rectangle's size", WindowsMetafile(false), false, true, 30, 20},
      {"enhanced: its bounds", emf, true, true, 40, 30},
      {"too short", w::Bytes(wmf.begin(), wmf.begin() + 40), false, false, 30, 20},
      {"enhanced too short", w::Bytes(emf.begin(), emf.begin() + 100), true, false, 30, 20},
      {"words past the data", [] { w::Bytes b = WindowsMetafile(false); b[6] = 0xFF; return b; }(), false, false, 30, 20},
  };
  for (const Case& c : cases) {
    PictureWorld world(Slots({{1, c.bytes}}));
    int32_t resource = world.Internal(1, c.enhanced ? 4 : 3);
    ORVMetaFileImage image(resource, Params(1, 0), c.enhanced, ORVRect(10, 10, 40, 30));
    EXPECT_EQ(image.HasMetafile(), c.made) << c.name;
    // A metafile image counts one use from its construction, without Acquire and even if its data
    // was refused.
    EXPECT_EQ(image.GetUseCount(), 1) << c.name;
    int32_t w = 0, h = 0, bits = 0;
    image.GetSize(w, h, bits);
    EXPECT_EQ((std::vector<int32_t>{w, h, bits}), (std::vector<int32_t>{c.width, c.height, -1})) << c.name;
    // The constructor keeps no lock on the resource, unlike a DIB image in use.
    EXPECT_EQ(world.app.manager.FindResource(resource)->lockCount, 0) << c.name;
    DibDC page(40, 30, 24);
    page.Fill(kBackground);
    ORVDrawContext context(page.dc, nullptr);
    // Here Draw reports failure when there is no metafile, whereas the DIB images succeed and draw
    // nothing.
    EXPECT_EQ(bool(image.Draw(context, ORVRect(0, 0, 40, 30), ORVRect(0, 0, 40, 30))), c.made) << c.name;
  }
}

// The plain metafile's 200 x 100 window onto a 40 x 20 target: its black
// rectangle covers the left half.
TEST(MetafileImages, PlaysIntoTheTarget) {
  // The window shrinks by 5 in both directions, so the 100 x 50 rectangle lands on (0, 0)-(20,
  // 10). The first two points checked lie inside it, (30, 5) to its right and (5, 25) below the
  // target.
  PictureWorld world(Slots({{1, WindowsMetafile(false)}}));
  ORVMetaFileImage image(world.Internal(1, 3), Params(1, 0), false, ORVRect(0, 0, 40, 20));
  DibDC page(40, 30, 24);
  page.Fill(kBackground);
  {
    ORVDrawContext context(page.dc, nullptr);
    ASSERT_TRUE(image.Draw(context, ORVRect(0, 0, 40, 20), ORVRect(0, 0, 40, 30)));
  }
  GdiFlush();
  EXPECT_EQ(page.Get(5, 5), 0u);
  EXPECT_EQ(page.Get(15, 8), 0u);
  EXPECT_EQ(page.Get(30, 5), kBackground);
  EXPECT_EQ(page.Get(5, 25), kBackground);
}

}  // namespace
