// The surfaces bound to one graphical object: what they are made of, what
// their repaint draws (the object, or a partner's pixels), how composite
// ones blit and invalidate through the object, and how far they reach.
#include "tests/graphics/null_app.h"
#include "tests/objects/drawing_fixture.h"

namespace drawing_test {
namespace {

// The category fills the low 16 bits and the kind is shifted into the high 16, so one number
// carries both.
constexpr uint32_t kTestClass = uint32_t(kTestCategory) | uint32_t(kTestKind) << 16;

// Fills what it is asked to draw with one colour, or draws nothing.
class FillGraphic : public TestGraphic {
 public:
  // The rectangle is set here, so an object can be handed to a surface as soon as it is built.
  // With fills false it still takes part in a repaint but leaves no pixel, which lets a test tell
  // a cleared mask from a drawn one.
  explicit FillGraphic(const ORVRect& r, COLORREF colour = RGB(0, 0, 255), bool fills = true)
      : TestGraphic(kTestClass, 1), colour(colour), fills(fills) {
    SetRect(r);
  }
  void DrawContents(const ORVRect& clip, ORVDrawContext* context) override {
    // Counted before the early returns, so a repaint that draws nothing is still seen by the
    // tests.
    ++contentDraws;
    if (!fills) return;
    ORVRect area;
    // Draws just the overlap of the clip and the object's rectangle, so pixels outside the area
    // being repainted keep their old values.
    if (!area.Intersect(clip, GetRect())) return;
    // Pen and brush share the colour so that the rectangle's outline matches its inside.
    context->SelectPen(colour);
    context->SelectBrush(colour);
    context->DrawRectangle(area);
  }
  COLORREF colour;
  bool fills;
  int contentDraws = 0;
};

// A run view that asks for masks (or DIBs) on every object surface.
class AskingView : public ORVRunView {
 public:
  // The two answers are fixed for the view's lifetime, and the child window overrides do nothing,
  // so no real window is involved.
  AskingView(bool masks, bool dibs) : ORVRunView(5), masks(masks), dibs(dibs) {}
  BOOL WantsMaskSurfaces() override { return masks ? TRUE : FALSE; }
  BOOL WantsDibSurfaces() override { return dibs ? TRUE : FALSE; }
  BOOL CreateChildWindow(const ORVRect&, HWND*, ChildWindowCallback*) override { return FALSE; }
  void DestroyChildWindow(HWND) override {}
  bool masks, dibs;
};

// Takes x and y in the coordinates of the object's rectangle and subtracts the context's origin to
// reach the bitmap's pixel: with an origin of (10, 10), (16, 13) reads pixel (6, 3). The channels
// are taken out of the COLORREF and repacked by Rgb, so they compare with expected values built
// the same way.
uint32_t At(ORVDrawContext* c, int32_t x, int32_t y) {
  const ORVPoint o = c->GetOrigin();
  COLORREF v = GetPixel(c->GetMainDC(), x - o.x, y - o.y);
  return Rgb(GetRValue(v), GetGValue(v), GetBValue(v));
}
// Uses the same shift by the origin as At, but reads the mask; a non-zero colour counts as opaque.
bool MaskAt(ORVDrawContext* c, int32_t x, int32_t y) {
  const ORVPoint o = c->GetOrigin();
  return (GetPixel(c->GetMaskDC(), x - o.x, y - o.y) & 0xFFFFFF) != 0;
}

// Each row changes one or two inputs. A mask is expected when the caller or the view asks for one.
// A DIB is expected when either asks, or when the requested depth differs from the display's:
// depth 8 needs none on an 8-bit display but does on a 24-bit one.
TEST(ObjectSurfaceTest, MaskDibAndDepthFollowTheRequestTheViewAndTheScreen) {
  orv::test::NullApp app;
  struct Case {
    int display;
    bool needsMask, forceDib;
    int32_t depth;
    bool viewMasks, viewDibs;
    // expected
    bool masked, dib;
    // Expected depth after rounding: 4 and 8 give 8, while 16, 24 and 32 give 24.
    int32_t bits;
  } cases[] = {
      {24, false, false, 24, false, false, false, false, 24},
      {24, true, false, 24, false, false, true, false, 24},
      {24, false, true, 24, false, false, false, true, 24},
      {24, false, false, 16, false, false, false, true, 24},
      {24, false, false, 32, false, false, false, true, 24},
      {24, false, false, 8, false, false, false, true, 8},
      {24, false, false, 4, false, false, false, true, 8},
      {8, false, false, 8, false, false, false, false, 8},
      {8, false, false, 24, false, false, false, true, 24},
      {8, false, true, 8, false, false, false, true, 8},
      {24, false, false, 24, true, false, true, false, 24},
      {24, false, false, 24, false, true, false, true, 24},
  };
  const ORVRect rect(10, 20, 50, 45);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "display " << c.display << " mask " << c.needsMask << " dib " << c.forceDib
                                    << " depth " << c.depth << " view " << c.viewMasks << c.viewDibs);
    // Set before the surface is built, because the expected results depend on how the requested
    // depth compares with the display's.
    DisplayDepth display(c.display);
    FillGraphic object(rect);
    AskingView view(c.viewMasks, c.viewDibs);
    ORVBitmapGraphicalObjectSurface surface(&object, c.needsMask, c.forceDib, &view, c.depth, TRUE, nullptr);
    EXPECT_EQ(surface.GetBounds(), rect);
    EXPECT_EQ(surface.IsMasked() != 0, c.masked);
    EXPECT_EQ(surface.UsesDibSections() != 0, c.dib);
    EXPECT_EQ(surface.GetBitsPerPixel(), c.bits);
    EXPECT_EQ(surface.GetObject(), &object);
    // A new surface waits to be painted whole.
    ORVRect dirty;
    ASSERT_TRUE(surface.GetDirtyRect(0, dirty));
    EXPECT_EQ(dirty, rect);
  }
}

// The visible rectangle keeps the object's top left corner and limits its size to twice the
// parent's. For the 100 x 80 page that is 200 x 160, so the object starting at (-50, -20) ends at
// (150, 140), while the 50 x 40 one fits and is unchanged.
TEST(ObjectSurfaceTest, TheVisibleRectangleReachesTwiceTheParentsAtMost) {
  orv::test::NullApp app;
  DisplayDepth display(24);
  PlainSurface page(ORVRect(0, 0, 100, 80), FALSE, FALSE);
  FillGraphic large(ORVRect(0, 0, 1000, 900));
  FillGraphic shifted(ORVRect(-50, -20, 950, 880));
  FillGraphic small(ORVRect(10, 10, 60, 50));
  struct Case {
    FillGraphic* object;
    ORVRect visible;
  } cases[] = {
      {&large, ORVRect(0, 0, 200, 160)},
      {&shifted, ORVRect(-50, -20, 150, 140)},
      {&small, ORVRect(10, 10, 60, 50)},
  };
  for (const Case& c : cases) {
    ORVBitmapGraphicalObjectSurface surface(c.object, FALSE, FALSE, nullptr, 24, TRUE, &page);
    EXPECT_EQ(surface.GetVisibleRect(), c.visible);
  }
  // Through a parent surface that is itself limited.
  ORVBitmapGraphicalObjectSurface middle(&large, FALSE, FALSE, nullptr, 24, TRUE, &page);
  FillGraphic inner(ORVRect(0, 0, 2000, 2000));
  ORVBitmapGraphicalObjectSurface innermost(&inner, FALSE, FALSE, nullptr, 24, TRUE, &middle);
  // The limit doubles the middle surface's visible 200 x 160, giving 400 x 320. Doubling its full
  // bounds of 1000 x 900 would have allowed 2000 x 1800.
  EXPECT_EQ(innermost.GetVisibleRect(), ORVRect(0, 0, 400, 320));
  // Without a parent, the bounds.
  ORVBitmapGraphicalObjectSurface alone(&large, FALSE, FALSE, nullptr, 24, TRUE, nullptr);
  EXPECT_EQ(alone.GetVisibleRect(), ORVRect(0, 0, 1000, 900));
}

// For a composite surface the expected area is the union of the rectangle and its copy moved by
// the shadow offset. With (-4, 6), (12, 14, 30, 30) moves to (8, 20, 26, 36) and the union is (8,
// 14, 30, 36). Without compositing the rectangle passes through unchanged.
TEST(ObjectSurfaceTest, CompositeSurfacesInvalidateTheirParentWithTheShadow) {
  orv::test::NullApp app;
  DisplayDepth display(24);
  struct Case {
    int32_t dx, dy;
    bool composite;
    ORVRect onParent;
  } cases[] = {
      {4, 6, true, ORVRect(12, 14, 34, 36)},
      {-4, 6, true, ORVRect(8, 14, 30, 36)},
      {4, -6, true, ORVRect(12, 8, 34, 30)},
      {4, 6, false, ORVRect(12, 14, 30, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " composite " << c.composite);
    PlainSurface page(ORVRect(0, 0, 100, 80), FALSE, FALSE);
    FillGraphic object(ORVRect(10, 10, 40, 40));
    object.properties.shadowOffset = ORVPoint(c.dx, c.dy);
    ORVBitmapGraphicalObjectSurface surface(&object, FALSE, TRUE, nullptr, 24, c.composite, &page);
    // Clears what is already dirty on the page, so that the single rectangle counted below comes
    // from InvalidateParent.
    page.Flush();
    surface.InvalidateParent(ORVRect(12, 14, 30, 30));
    ASSERT_EQ(page.GetDirtyCount(), 1);
    ORVRect dirty;
    ASSERT_TRUE(page.GetDirtyRect(0, dirty));
    EXPECT_EQ(dirty, c.onParent);
  }
}

TEST(ObjectSurfaceTest, ARepaintClearsTheMaskAndDrawsTheObject) {
  orv::test::NullApp app;
  DisplayDepth display(24);
  const ORVRect rect(10, 10, 40, 30), part(15, 12, 25, 20);
  for (bool fills : {false, true}) {
    SCOPED_TRACE(fills);
    FillGraphic object(rect, RGB(0, 0, 255), fills);
    ORVBitmapGraphicalObjectSurface surface(&object, TRUE, TRUE, nullptr, 24, FALSE, nullptr);
    ORVDrawContext* c = surface.GetDrawContext();
    // The whole mask starts opaque, so a clear pixel afterwards can only come from the repaint.
    // When the object draws nothing, the repainted part must end up clear.
    c->MaskRectOpaque(rect);
    surface.PaintRect(part);
    EXPECT_EQ(object.contentDraws, 1);
    // Inside the repainted part the mask says what the object drew.
    EXPECT_EQ(MaskAt(c, 16, 13), fills);
    // The last pixel inside the part, whose right and bottom edges, 25 and 20, are exclusive.
    EXPECT_EQ(MaskAt(c, 24, 19), fills);
    EXPECT_TRUE(MaskAt(c, 12, 25));
    EXPECT_EQ(At(c, 16, 13), fills ? Rgb(0, 0, 255) : 0u);
    // Outside the part the mask is opaque but the colour is still 0: making the mask opaque leaves
    // the colour bitmap alone.
    EXPECT_EQ(At(c, 12, 25), 0u);
  }
}

// The drawing surface has the shown one as its parent and is also its partner: invalidation
// travels from drawing to shown, and pixels come back the same way when shown is flushed.
TEST(ObjectSurfaceTest, ASurfaceWithAPartnerShowsThePartnersPixels) {
  orv::test::NullApp app;
  DisplayDepth display(24);
  const ORVRect rect(10, 10, 40, 30);
  FillGraphic object(rect, RGB(250, 10, 20));
  PlainSurface page(ORVRect(0, 0, 100, 80), FALSE, FALSE);
  ORVBitmapGraphicalObjectSurface shown(&object, TRUE, FALSE, nullptr, 24, TRUE, &page);
  ORVBitmapGraphicalObjectSurface drawing(&object, TRUE, TRUE, nullptr, 24, FALSE, &shown);
  shown.SetPartner(&drawing);
  // Reset so that the count below covers the flush alone. A count of one means the object was
  // drawn once for both surfaces.
  object.contentDraws = 0;
  shown.Flush();
  // The partner was repainted from the object first, then copied.
  EXPECT_EQ(object.contentDraws, 1);
  EXPECT_EQ(drawing.GetDirtyCount(), 0);
  ORVDrawContext* c = shown.GetDrawContext();
  EXPECT_EQ(At(c, 20, 20), Rgb(250, 10, 20));
  EXPECT_TRUE(MaskAt(c, 20, 20));
  // Invalidated on the partner, repainted on the shown surface.
  drawing.Invalidate(ORVRect(12, 12, 20, 20));
  // Changed after the first flush, so the new colour marks what is redrawn: (15, 15) lies in the
  // invalidated rectangle and turns green, while (30, 25) lies outside and keeps the first colour.
  object.colour = RGB(0, 200, 0);
  shown.Flush();
  EXPECT_EQ(At(c, 15, 15), Rgb(0, 200, 0));
  EXPECT_EQ(At(c, 30, 25), Rgb(250, 10, 20));
}

// The level runs from 0, where the source shows most, to 255, where the composite case leaves the
// page as it was.
TEST(ObjectSurfaceTest, CompositeBlitsGoThroughTheObjectOthersThroughTheBitmap) {
  orv::test::NullApp app;
  DisplayDepth display(24);
  const ORVRect rect(0, 0, 8, 8);
  constexpr uint32_t kFront = Rgb(200, 40, 120), kBack = Rgb(40, 200, 80);
  struct Case {
    bool composite;
    int32_t level;
    uint32_t expected;
  } cases[] = {
      // The object is at opacity 128: its blit blends at 126 whatever else.
      {true, 0, Blend(kFront, kBack, 126)},
      {true, 255, kBack},
      // A plain bitmap copies at level 0 and blends at 255 - level.
      {false, 0, kFront},
      {false, 55, Blend(kFront, kBack, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.composite << " " << c.level);
    FillGraphic object(rect, RGB(200, 40, 120));
    object.properties.opacity = 128;
    object.GetFlags().Reset();
    // The opacity was set after the object was built, so its flags are reset and computed again
    // before the surface uses it.
    object.ComputeFlags();
    PlainSurface page(rect, FALSE, TRUE);
    ORVDrawContext* target = page.GetDrawContext();
    // The page gets a known colour first, since the blends are worked out against kBack.
    target->SelectPen(RGB(40, 200, 80));
    target->SelectBrush(RGB(40, 200, 80));
    target->DrawRectangle(rect);
    ORVBitmapGraphicalObjectSurface surface(&object, FALSE, TRUE, nullptr, 24, c.composite, &page);
    // A new surface is still waiting to be painted; the flush puts the object's pixels in its
    // bitmap before the blit reads them.
    surface.Flush();
    surface.BlitTo(rect, rect, nullptr, nullptr, c.level);
    EXPECT_EQ(At(page.GetDrawContext(), 4, 4), c.expected);
  }
}

}  // namespace
}  // namespace drawing_test
