// Drop shadows: the two strips beside an object drawn straight into the
// page, and the exact shape of a keyed object drawn through its own masked
// surface, solid and blended, on either side.
#include "tests/objects/drawing_fixture.h"

namespace drawing_test {
namespace {

const ORVRect kBack(0, 0, 200, 150), kObject(40, 30, 100, 80);
constexpr uint32_t kBackColour = Rgb(40, 200, 80), kObjectColour = Rgb(200, 40, 120);
constexpr uint32_t kShadowColour = Rgb(20, 20, 140);
constexpr uint32_t kKey = Rgb(255, 0, 255);

struct ShadowCase {
  int32_t dx, dy;
  int16_t level;
};
const ShadowCase kCases[] = {{4, 6, 256}, {4, 6, 128}, {-4, 6, 256}, {-4, 6, 128}, {4, -6, 256}, {0, 5, 128}};

uint32_t ShadowOver(uint32_t behind, int16_t level) {
  return level == 256 ? kShadowColour : Tint(kShadowColour, behind, uint32_t(level));
}

w::GraphicalRecord Shadowed(const ShadowCase& c) {
  w::GraphicalRecord r = Placed(kObject, 12);
  r.shadowX = c.dx, r.shadowY = c.dy;
  r.shadowColour = 0x00FFFFFF & ((kShadowColour & 0xFF) << 16 | (kShadowColour & 0xFF00) | kShadowColour >> 16);
  r.shadowLevel = c.level;
  return r;
}

// Is (x, y) in [l, r) x [t, b)?
bool In(int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b) { return x >= l && x < r && y >= t && y < b; }

TEST_F(DrawingTest, AnOpaqueObjectsShadowIsTwoStripsAtItsOffset) {
  DisplayDepth display(24);
  for (const ShadowCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " level " << c.level);
    app.reset();
    PageWriter page;
    w::Picture back = Solid(8, 8, kBackColour), front = Solid(8, 8, kObjectColour);
    page.Object(1, Placed(kBack, 11), 11, &back);
    page.Object(2, Shadowed(c), 12, &front);
    ASSERT_NE(Show(page, "strips"), nullptr);
    TestGraphic* object = Object(2);
    ASSERT_NE(object, nullptr);
    // Opaque, so no surface of its own: the strips are painted beside it.
    EXPECT_FALSE(object->HasOwnBuffer());
    EXPECT_EQ(object->GetScreenRect(), object->ExtendByShadow(kObject));
    const int32_t sl = kObject.left + c.dx, st = kObject.top + c.dy, sr = kObject.right + c.dx,
                  sb = kObject.bottom + c.dy;
    // Every pixel of the page around the object: the shadow rectangle
    // outside the object is shadow, tinted once; the rest is untouched.
    int wrong = 0;
    for (int32_t y = 20; y < 95 && wrong < 5; ++y)
      for (int32_t x = 30; x < 110 && wrong < 5; ++x) {
        uint32_t expected = In(x, y, kObject.left, kObject.top, kObject.right, kObject.bottom) ? kObjectColour
                            : In(x, y, sl, st, sr, sb)                                        ? ShadowOver(kBackColour, c.level)
                                                                                              : kBackColour;
        if (Pixel(x, y) != expected) {
          ++wrong;
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << Pixel(x, y) << " not " << expected;
        }
      }
  }
}

TEST_F(DrawingTest, TheStripsOfAnOffsetLargerThanTheObjectLeaveNoGap) {
  DisplayDepth display(24);
  PageWriter page;
  w::Picture back = Solid(8, 8, kBackColour), front = Solid(8, 8, kObjectColour);
  page.Object(1, Placed(kBack, 11), 11, &back);
  ShadowCase far{70, 60, 256};
  page.Object(2, Shadowed(far), 12, &front);
  ASSERT_NE(Show(page, "far"), nullptr);
  // The shadow rectangle lies apart from the object: the gap between them
  // keeps the background.
  EXPECT_EQ(Pixel(105, 100), kBackColour);
  EXPECT_EQ(Pixel(100, 139), kBackColour);
  EXPECT_EQ(Pixel(105, 50), kBackColour);
  EXPECT_EQ(Pixel(110, 90), kShadowColour);
  EXPECT_EQ(Pixel(169, 139), kShadowColour);
  EXPECT_EQ(Pixel(170, 140), kBackColour);
}

// Left half the object's colour, right half the key colour.
w::Picture HalfKeyed() {
  w::Picture p{20, 10, 24, {}, {}};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) p.pixels.push_back(x < 10 ? kObjectColour : kKey);
  return p;
}

TEST_F(DrawingTest, AKeyedObjectCastsTheShadowOfItsShape) {
  DisplayDepth display(24);
  for (const ShadowCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " level " << c.level);
    app.reset();
    PageWriter page;
    w::Picture back = Solid(8, 8, kBackColour), keyed = HalfKeyed();
    page.Object(1, Placed(kBack, 11), 11, &back);
    w::GraphicalRecord r = Shadowed(c);
    r.transparency = 1;
    r.transparentColour = 0xFF00FF;
    page.Object(2, r, 12, &keyed);
    ASSERT_NE(Show(page, "shaped"), nullptr);
    TestGraphic* object = Object(2);
    ASSERT_NE(object, nullptr);
    // Keyed and shadowed: a masked surface of its own.
    ASSERT_TRUE(object->HasOwnBuffer());
    auto* own = dynamic_cast<ORVBitmapGraphicalObjectSurface*>(object->GetCurrentSurface());
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->IsMasked());
    // The opaque half is [40, 70) x [30, 80); its shadow that half moved.
    const int32_t half = 70;
    int wrong = 0;
    for (int32_t y = 20; y < 95 && wrong < 5; ++y)
      for (int32_t x = 30; x < 110 && wrong < 5; ++x) {
        uint32_t expected = In(x, y, kObject.left, kObject.top, half, kObject.bottom) ? kObjectColour
                            : In(x, y, kObject.left + c.dx, kObject.top + c.dy, half + c.dx, kObject.bottom + c.dy)
                                ? ShadowOver(kBackColour, c.level)
                                : kBackColour;
        if (Pixel(x, y) != expected) {
          ++wrong;
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << Pixel(x, y) << " not " << expected;
        }
      }
  }
}

}  // namespace
}  // namespace drawing_test
