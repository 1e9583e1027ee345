// Translucent objects over a solid background, at 24 and at 8 bits, and the
// levels the object's own blit computes from its opacity and an extra level.
#include "tests/objects/drawing_fixture.h"

namespace drawing_test {
namespace {

const ORVRect kBack(0, 0, 200, 150), kFront(40, 30, 100, 80);
constexpr uint32_t kBackColour = Rgb(40, 200, 80), kFrontColour = Rgb(200, 40, 120);
// (255 - 128) x 255 / 256
constexpr uint32_t kHalfLevel = 126;

// A background picture and a translucent picture over it.
PageWriter TranslucentPage(uint32_t depth, const std::vector<uint32_t>& palette, const w::Picture& back,
                           const w::Picture& front) {
  PageWriter page(200, 150, depth, palette);
  page.Object(1, Placed(kBack, 11), 11, &back);
  w::GraphicalRecord r = Placed(kFront, 12);
  r.opacity = 128;
  page.Object(2, r, 12, &front);
  return page;
}

TEST_F(DrawingTest, HalfOpacityBlendsOverTheBackgroundAt24Bits) {
  DisplayDepth display(24);
  w::Picture back = Solid(8, 8, kBackColour), front = Solid(8, 8, kFrontColour);
  ASSERT_NE(Show(TranslucentPage(24, {}, back, front), "blend24"), nullptr);
  TestGraphic* object = Object(2);
  ASSERT_NE(object, nullptr);
  // One composite surface of its own, in DIB sections.
  EXPECT_TRUE(object->HasOwnBuffer());
  EXPECT_EQ(object->GetConversionSurface(), nullptr);
  auto* own = dynamic_cast<ORVBitmapGraphicalObjectSurface*>(object->GetCurrentSurface());
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->IsComposite());
  EXPECT_TRUE(own->UsesDibSections());
  EXPECT_TRUE(object->IsTransparent());

  const uint32_t blended = Blend(kFrontColour, kBackColour, kHalfLevel);
  EXPECT_EQ(blended, Rgb(200 * 126 / 256 + 40 * 130 / 256, 40 * 126 / 256 + 200 * 130 / 256,
                         120 * 126 / 256 + 80 * 130 / 256));
  struct Probe {
    int32_t x, y;
    uint32_t colour;
  } probes[] = {{40, 30, blended}, {99, 79, blended}, {70, 55, blended}, {39, 30, kBackColour},
                {100, 79, kBackColour}, {70, 80, kBackColour}, {5, 5, kBackColour}};
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  // The same after a repaint of the whole page.
  Repaint();
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(DrawingTest, HalfOpacityBlendsThroughThePaletteAt8Bits) {
  // The palette holds the two colours, the blend of them and the colours
  // around it: the blend lands on its own entry.
  const uint32_t blended = Blend(kFrontColour, kBackColour, kHalfLevel);
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, kBackColour, kFrontColour, blended,
                                         Rgb(255, 0, 0), Rgb(0, 0, 255)};
  DisplayDepth display(8);
  // Pictures in the application's palette draw at 8 bits as they are.
  w::Picture back = Solid(8, 8, 2, 8, palette), front = Solid(8, 8, 3, 8, palette);
  ASSERT_NE(Show(TranslucentPage(8, palette, back, front), "blend8"), nullptr);
  ASSERT_EQ(App().View(1)->GetScreenBuffer()->GetBitsPerPixel(), 8);
  TestGraphic* object = Object(2);
  ASSERT_NE(object, nullptr);
  EXPECT_FALSE(object->GetFlags().Has(ORVDrawFlags::kDepthPair));
  ASSERT_NE(object->GetCurrentSurface(), nullptr);
  EXPECT_EQ(object->GetCurrentSurface()->GetBitsPerPixel(), 8);
  for (auto [x, y] : {std::pair{40, 30}, {99, 79}, {70, 55}}) EXPECT_EQ(Pixel(x, y), blended) << x << "," << y;
  for (auto [x, y] : {std::pair{39, 30}, {100, 79}, {5, 5}}) EXPECT_EQ(Pixel(x, y), kBackColour) << x << "," << y;
}

// A translucent child (laid out over its parent's rectangle) blends over
// its parent's picture; the parent, which copies the page behind it first
// and casts a shadow, shows the blend and its shadow where they belong.
TEST_F(DrawingTest, ATranslucentChildBlendsOverItsShadowedParent) {
  DisplayDepth display(24);
  constexpr uint32_t kChildColour = Rgb(250, 250, 10), kShadowColour = Rgb(10, 10, 10);
  PageWriter page;
  w::Picture back = Solid(8, 8, kBackColour), front = Solid(8, 8, kFrontColour), child = Solid(8, 8, kChildColour);
  page.Object(1, Placed(kBack, 11), 11, &back);
  w::GraphicalRecord p = Placed(kFront, 12);
  p.draggable = 1;
  p.shadowX = 5, p.shadowY = 4;
  p.shadowColour = 0x0A0A0A;
  w::Folder& parent = page.Object(2, p, 12, &front);
  w::GraphicalRecord c = Placed(kFront, 13);
  c.opacity = 128;
  page.Object(parent, 3, c, 13, &child);
  ASSERT_NE(Show(page, "blend-in-parent"), nullptr);
  TestGraphic* object = Object(2);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->GetFlags().Has(ORVDrawFlags::kCopiesBackdrop));
  EXPECT_TRUE(object->HasOwnBuffer());
  const uint32_t blended = Blend(kChildColour, kFrontColour, kHalfLevel);
  struct Probe {
    int32_t x, y;
    uint32_t colour;
  } probes[] = {{40, 30, blended},        {99, 79, blended},        {70, 55, blended},
                {102, 60, kShadowColour}, {60, 82, kShadowColour}, {104, 83, kShadowColour},
                {105, 60, kBackColour},   {42, 82, kBackColour},   {39, 30, kBackColour}};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "shown" : "repainted");
    for (const Probe& q : probes) EXPECT_EQ(Pixel(q.x, q.y), q.colour) << q.x << "," << q.y;
    Repaint();
  }
}

// The own blit's level: (255 - transparency) x (255 - extra) / 256, a copy
// when the object is opaque and no extra level is given.
TEST_F(DrawingTest, TheOwnBlitLevelFollowsOpacityAndExtraLevel) {
  DisplayDepth display(24);
  struct Case {
    int16_t opacity;
    int32_t extra;
    int32_t level;  // -1: copied
  } cases[] = {{256, 0, -1}, {128, 0, 126}, {256, 255, 0}, {256, 128, 126}, {128, 128, 63}, {0, 0, 0},
               {255, 0, 253}, {300, 0, -1}, {-20, 0, 0}, {128, 300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opacity << "/" << c.extra);
    TestGraphic object(uint32_t(kTestCategory) | uint32_t(kTestKind) << 16, 1);
    object.properties.opacity = c.opacity;
    object.SetRect(ORVRect(0, 0, 4, 4));
    object.GetFlags().Reset();
    object.ComputeFlags();
    PlainSurface target(ORVRect(0, 0, 4, 4), TRUE, TRUE);
    ORVBitmapGraphicalObjectSurface own(&object, FALSE, TRUE, nullptr, 24, TRUE, &target);
    ORVDrawContext* o = own.GetDrawContext();
    o->SelectPen(RGB(200, 40, 120));
    o->SelectBrush(RGB(200, 40, 120));
    o->DrawRectangle(ORVRect(0, 0, 4, 4));
    ORVDrawContext* t = target.GetDrawContext();
    t->SelectPen(RGB(40, 200, 80));
    t->SelectBrush(RGB(40, 200, 80));
    t->DrawRectangle(ORVRect(0, 0, 4, 4));
    t->MaskRectTransparent(ORVRect(0, 0, 4, 4));
    object.BlitBuffer(ORVRect(0, 0, 4, 4), ORVRect(0, 0, 4, 4), &own, t, nullptr, c.extra);
    const uint32_t expected = c.level < 0 ? kFrontColour : Blend(kFrontColour, kBackColour, uint32_t(c.level));
    COLORREF got = GetPixel(t->GetMainDC(), 2, 2);
    EXPECT_EQ(Rgb(GetRValue(got), GetGValue(got), GetBValue(got)), expected);
    // Blended or copied, the target's mask is opaque there.
    EXPECT_EQ(GetPixel(t->GetMaskDC(), 2, 2) & 0xFFFFFF, 0xFFFFFFu);
  }
}

}  // namespace
}  // namespace drawing_test
