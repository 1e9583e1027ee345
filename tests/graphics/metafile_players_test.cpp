// The drawing context's metafile players: the picture mapped onto the
// rectangle, pens and brushes of the transparent colour left out, and the
// mask pass that leaves the drawn shape white.
#include <gtest/gtest.h>

#include <functional>

#include "graphics/draw_context.h"
#include "graphics_fixture.h"
#include "tests/platform/gdi/metafile_builder.h"

using namespace graphics_test;
using orv::gdi::test::EmfBuilder;
using orv::gdi::test::Put32;
using orv::gdi::test::Ref;
using orv::gdi::test::WmfBuilder;

namespace {

// Read-back values are 0xRRGGBB, while RGB and Ref build colours with red in the low byte. A brush
// of Ref(255, 0, 0) therefore reads back as 0xFF0000, and the two forms must not be compared
// directly.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// A white 24-bit surface and an all-zero 1-bit mask behind one context, so a changed pixel or a
// set mask bit can only come from the metafile just played. The surfaces are declared before the
// context because members are built in that order and destroyed in reverse: the context needs a
// live DC when it is made and goes away before both surfaces.
struct Masked {
  Masked(int w, int h) : pixels(w, h, 24), mask(w, h, 1), context(pixels.dc, nullptr) {
    pixels.Fill(kWhite);
    mask.Fill(0);
    context.SetMaskDC(mask.dc);
  }
  // Right and bottom are excluded, as in GDI rectangles, so (10, 10, 40, 40) covers 30 x 30 = 900
  // pixels.
  int Count(DibDC& d, uint32_t v, const ORVRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += d.Get(x, y) == v;
    return n;
  }
  DibDC pixels;
  DibDC mask;
  ORVDrawContext context;
};

// ASSERT_NE returns from this helper only, not from the calling test, so after a refused metafile
// the caller's pixel checks still run on untouched surfaces. The handle belongs to the helper and
// is deleted once the player returns.
void PlayWmf(ORVDrawContext& c, const std::vector<uint8_t>& bytes, const ORVRect& rect) {
  HMETAFILE m = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
  ASSERT_NE(m, nullptr);
  c.PlayWindowsMetaFile(m, rect);
  DeleteMetaFile(m);
}

void PlayEmf(ORVDrawContext& c, const std::vector<uint8_t>& bytes, const ORVRect& rect) {
  HENHMETAFILE m = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
  ASSERT_NE(m, nullptr);
  c.PlayEnhancedMetaFile(m, rect);
  DeleteEnhMetaFile(m);
}

// A Windows metafile of a 100 x 100 window.
WmfBuilder Window100() {
  WmfBuilder b;
  // Only the window is set, with no map mode or viewport, so the place and scale on the device
  // must come from the player. Both extents are equal, so the order of x and y in the record makes
  // no difference.
  b.Words(META_SETWINDOWORG, {0, 0}).Words(META_SETWINDOWEXT, {100, 100});
  return b;
}

}  // namespace

TEST(MetafilePlayers, WindowsMetafileIsMappedOntoTheRectangle) {
  TestApp app;
  Masked c(120, 80);
  c.context.SetOrigin(5, 5);
  // Windows metafile objects take the lowest free slot as they are created: the brush is 0 and the
  // pen is 1. The null pen matters, since the default black pen would otherwise cover the corner
  // pixel that is expected to be red.
  std::vector<uint8_t> bytes =
      Window100().Brush(BS_SOLID, Ref(255, 0, 0)).Select(0).Pen(PS_NULL, 0, 0).Select(1).Rect(0, 0, 50, 50).Finish();
  // Page (15, 25)-(115, 75) is device (10, 20)-(110, 70): 1 x 0.5 pixels a unit.
  PlayWmf(c.context, bytes, ORVRect(15, 25, 115, 75));
  // The 50-unit square covers x 10 to 60 and, at half scale, y 20 to 45. (58, 43) is just inside
  // the far corner, while (62, 22), (12, 47) and (9, 22) lie just right of, below and left of it.
  EXPECT_EQ(c.pixels.Get(10, 20), kRed);
  EXPECT_EQ(c.pixels.Get(58, 43), kRed);
  EXPECT_EQ(c.pixels.Get(62, 22), kWhite);
  EXPECT_EQ(c.pixels.Get(12, 47), kWhite);
  EXPECT_EQ(c.pixels.Get(9, 22), kWhite);
  EXPECT_EQ(c.mask.Get(12, 22), 1u);
  EXPECT_EQ(c.mask.Get(62, 22), 0u);
  EXPECT_EQ(c.mask.Get(12, 47), 0u);
  // Both DCs are as they were.
  EXPECT_EQ(GetMapMode(c.pixels.dc), MM_TEXT);
  EXPECT_EQ(GetMapMode(c.mask.dc), MM_TEXT);
  POINT origin{};
  // The context's own origin of (5, 5) must not stay behind in the DC's viewport.
  GetViewportOrgEx(c.pixels.dc, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_TRUE(app.errors.empty());
}

// A pen of the transparent colour draws nothing on the main context, nor
// in the mask; the brush beside it still draws.
TEST(MetafilePlayers, PenOfTheTransparentColourDrawsNothing) {
  TestApp app;
  std::vector<uint8_t> bytes = Window100()
                                   .Pen(PS_SOLID, 1, Ref(255, 0, 0))
                                   .Select(0)
                                   .Brush(BS_SOLID, Ref(0, 0, 255))
                                   .Select(1)
                                   .Rect(10, 10, 90, 90)
                                   .Finish();
  // The plain round is the control: it proves that the outline appears when no colour is filtered,
  // so a count of zero in the other round means something.
  for (bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "plain");
    Masked c(100, 100);
    if (filtered) c.context.SetTransparentColour(RGB(255, 0, 0));
    PlayWmf(c.context, bytes, ORVRect(0, 0, 100, 100));
    int outline = c.Count(c.pixels, kRed, ORVRect(0, 0, 100, 100));
    if (filtered) {
      EXPECT_EQ(outline, 0);
      // Where the outline was; without a pen the fill stops a pixel short.
      EXPECT_EQ(c.pixels.Get(89, 50), kWhite);
      EXPECT_EQ(c.mask.Get(89, 50), 0u);
    } else {
      // The outline of an 80 x 80 square one pixel wide is 4 x 80 - 4 = 316 pixels; the limit
      // leaves a little slack.
      EXPECT_GT(outline, 300);
      EXPECT_EQ(c.mask.Get(89, 50), 1u);
    }
    EXPECT_EQ(c.pixels.Get(50, 50), kBlue);
    EXPECT_EQ(c.mask.Get(50, 50), 1u);
    EXPECT_EQ(c.mask.Get(95, 95), 0u);
  }
}

TEST(MetafilePlayers, BrushOfTheTransparentColourFillsNothing) {
  TestApp app;
  std::vector<uint8_t> wmf = Window100().Brush(BS_SOLID, Ref(255, 0, 0)).Select(0).Rect(10, 10, 90, 90).Finish();
  // Enhanced metafile records name their object's handle themselves, and handle 0 is reserved, so
  // this brush is 1 where the Windows one is 0.
  std::vector<uint8_t> emf = EmfBuilder(100, 100).Brush(1, BS_SOLID, Ref(255, 0, 0)).Select(1).Rect(10, 10, 90, 90).Finish();
  for (int enhanced = 0; enhanced < 2; ++enhanced) {
    SCOPED_TRACE(enhanced ? "enhanced" : "windows");
    Masked c(100, 100);
    c.context.SetTransparentColour(RGB(255, 0, 0));
    if (enhanced) PlayEmf(c.context, emf, ORVRect(0, 0, 100, 100));
    else PlayWmf(c.context, wmf, ORVRect(0, 0, 100, 100));
    EXPECT_EQ(c.pixels.Get(50, 50), kWhite);
    // The mask must skip the brush as well, or pixels that were never painted would count as
    // opaque.
    EXPECT_EQ(c.mask.Get(50, 50), 0u);
    EXPECT_EQ(c.pixels.Get(10, 50), 0u);  // the black default pen still draws the outline
  }
}

// Into the mask every pen and brush the records make or pick is white, so
// dark shapes are opaque there too; a null brush stays null.
TEST(MetafilePlayers, MaskPassLeavesTheDrawnShapeWhite) {
  TestApp app;
  {
    Masked c(100, 100);
    // Pen, brush and background are all black, so a mask pass that kept the records' colours would
    // write only zeros and lose the shape.
    std::vector<uint8_t> bytes = Window100()
                                     .Words(META_SETBKCOLOR, {0, 0})
                                     .Pen(PS_SOLID, 3, 0)
                                     .Select(0)
                                     .Brush(BS_SOLID, 0)
                                     .Select(1)
                                     .Rect(10, 10, 40, 40)
                                     .Finish();
    PlayWmf(c.context, bytes, ORVRect(0, 0, 100, 100));
    EXPECT_EQ(c.pixels.Get(25, 25), 0u);
    EXPECT_EQ(c.Count(c.mask, 1, ORVRect(10, 10, 40, 40)), 30 * 30);
    // The count starts at x = 45, clear of the square's edge at 40, because a pen 3 wide straddles
    // the edge and can reach past it.
    EXPECT_EQ(c.Count(c.mask, 1, ORVRect(45, 0, 100, 100)), 0);
  }
  {
    Masked c(100, 100);
    // Stock objects have no creation record, so their colour can only be replaced when they are
    // selected. The pen made near the end covers the other route, through a creation record.
    std::vector<uint8_t> bytes = EmfBuilder(100, 100)
                                     .Select(ENHMETA_STOCK_OBJECT | BLACK_BRUSH)
                                     .Select(ENHMETA_STOCK_OBJECT | BLACK_PEN)
                                     .Rect(10, 10, 40, 40)
                                     .Select(ENHMETA_STOCK_OBJECT | GRAY_BRUSH)
                                     .Select(ENHMETA_STOCK_OBJECT | NULL_PEN)
                                     .Rect(50, 10, 80, 40)
                                     .Select(ENHMETA_STOCK_OBJECT | NULL_BRUSH)
                                     .Rect(10, 50, 40, 80)
                                     .Pen(1, PS_SOLID, 1, 0)
                                     .Select(1)
                                     .Record(EMR_MOVETOEX, {50, 60})
                                     .Record(EMR_LINETO, {90, 60})
                                     .Finish();
    PlayEmf(c.context, bytes, ORVRect(0, 0, 100, 100));
    EXPECT_EQ(c.pixels.Get(25, 25), 0u);
    EXPECT_EQ(c.pixels.Get(10, 25), 0u);
    EXPECT_EQ(c.Count(c.mask, 1, ORVRect(10, 10, 40, 40)), 30 * 30);  // black brush and pen: white
    EXPECT_EQ(c.mask.Get(65, 25), 1u);                                // grey brush: white
    EXPECT_EQ(c.mask.Get(25, 65), 0u);                                // null brush: nothing
    EXPECT_EQ(c.mask.Get(10, 65), 0u);                                // null pen: nothing
    EXPECT_EQ(c.mask.Get(70, 60), 1u);                                // a black pen the records made
    EXPECT_EQ(c.mask.Get(70, 61), 0u);
  }
}

// Pens made by the extended record are edited the same way: a metafile's
// outline is opaque in the mask and left out when of the transparent colour.
TEST(MetafilePlayers, ExtendedPensAreEditedLikePlainOnes) {
  TestApp app;
  auto line = [](uint32_t colour) {
    std::vector<uint8_t> p;
    // The values are the handle, four zeros for an absent pattern bitmap, then the pen: style,
    // width 3, brush style, colour, hatch and dash count. The list is 64-bit because it mixes
    // signed constants with an unsigned colour, which a narrower signed type would reject as
    // narrowing.
    for (int64_t v : std::initializer_list<int64_t>{1, 0, 0, 0, 0, PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 3, BS_SOLID, colour, 0, 0})
      Put32(p, uint32_t(v));
    return EmfBuilder(100, 100)
        .Bytes(EMR_EXTCREATEPEN, p)
        .Select(1)
        .Record(EMR_MOVETOEX, {10, 50})
        .Record(EMR_LINETO, {90, 50})
        .Finish();
  };
  {
    Masked c(100, 100);
    PlayEmf(c.context, line(0), ORVRect(0, 0, 100, 100));
    EXPECT_EQ(c.pixels.Get(50, 50), 0u);
    EXPECT_EQ(c.mask.Get(50, 50), 1u);
  }
  {
    Masked c(100, 100);
    c.context.SetTransparentColour(RGB(255, 0, 0));
    PlayEmf(c.context, line(Ref(255, 0, 0)), ORVRect(0, 0, 100, 100));
    EXPECT_EQ(c.Count(c.pixels, kRed, ORVRect(0, 0, 100, 100)), 0);
    EXPECT_EQ(c.mask.Get(50, 50), 0u);
  }
}

TEST(MetafilePlayers, EnhancedMetafileFillsItsRectangleOnBothPasses) {
  TestApp app;
  // The rectangle runs one unit past the 50 x 50 picture because a fill without a pen stops short
  // of its right and bottom edges.
  std::vector<uint8_t> bytes = EmfBuilder(50, 50)
                                   .Brush(1, BS_SOLID, Ref(0, 0, 255))
                                   .Select(1)
                                   .Select(ENHMETA_STOCK_OBJECT | NULL_PEN)
                                   .Rect(0, 0, 51, 51)
                                   .Finish();
  for (bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "enumerated" : "played");
    Masked c(120, 120);
    c.context.SetOrigin(-10, -10);
    // No record uses this colour, so the filter has nothing to leave out and both rounds must give
    // the same picture.
    if (filtered) c.context.SetTransparentColour(RGB(1, 2, 3));
    // Page (0, 0)-(100, 100) is device (10, 10)-(110, 110).
    PlayEmf(c.context, bytes, ORVRect(0, 0, 100, 100));
    EXPECT_EQ(c.pixels.Get(10, 10), kBlue);
    EXPECT_EQ(c.pixels.Get(108, 108), kBlue);
    EXPECT_EQ(c.pixels.Get(9, 50), kWhite);
    EXPECT_EQ(c.pixels.Get(50, 111), kWhite);
    // Equal counts show that the mask pass used the same scale as the colour pass; a different
    // mapping would mark more or fewer pixels.
    EXPECT_EQ(c.Count(c.mask, 1, ORVRect(0, 0, 120, 120)), c.Count(c.pixels, kBlue, ORVRect(0, 0, 120, 120)));
  }
}

TEST(MetafilePlayers, MaskOnlyContextChangesOnlyItsMask) {
  TestApp app;
  DibDC mask(60, 60, 1);
  mask.Fill(0);
  ORVDrawContext c(nullptr, nullptr);
  c.SetMaskDC(mask.dc);
  std::vector<uint8_t> bytes = Window100().Brush(BS_SOLID, Ref(255, 0, 0)).Select(0).Rect(0, 0, 50, 50).Finish();
  // 100 units onto 60 pixels is 0.6 a unit, so the 50-unit square ends at pixel 30: (10, 10) is
  // inside and (40, 40) outside. The latter has to be checked before the second metafile, which
  // paints over it.
  PlayWmf(c, bytes, ORVRect(0, 0, 60, 60));
  EXPECT_EQ(mask.Get(10, 10), 1u);
  EXPECT_EQ(mask.Get(40, 40), 0u);
  std::vector<uint8_t> emf = EmfBuilder(60, 60).Select(ENHMETA_STOCK_OBJECT | BLACK_BRUSH).Rect(40, 40, 60, 60).Finish();
  PlayEmf(c, emf, ORVRect(0, 0, 60, 60));
  EXPECT_EQ(mask.Get(50, 50), 1u);
  // Having no main DC is a valid setup and must not be reported as an error.
  EXPECT_TRUE(app.errors.empty());
}
