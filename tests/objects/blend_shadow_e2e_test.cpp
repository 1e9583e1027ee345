// Translucent objects and drop shadows over a solid background, in the real
// player at 24 and at 8 bits: every pixel the colour the blend and tint
// arithmetic gives.
#include "tests/objects/e2e_fixture.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kBackground = 0x3060A0;
constexpr uint32_t kSource = 0xF0C040;
constexpr uint32_t kOpaque = 0x20A040;
constexpr uint32_t kShadow = 0x402010;

// Opacity 128 with no extra level: (255 - (256 - 128)) x 255 / 256.
constexpr uint32_t kLevel = (255 - (256 - 128)) * 255 / 256;
static_assert(kLevel == 126);

// The 8-bit tint moves by 256 - level where the 24-bit one moves by
// 255 - level.
uint32_t Tint8(uint32_t oldRgb, uint32_t colourRgb, uint32_t level) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    uint32_t c = (colourRgb >> shift) & 0xFF, o = (oldRgb >> shift) & 0xFF;
    out |= (o * (256 - level) / 256 + c * level / 256) << shift;
  }
  return out;
}

struct Depth {
  int bits;
  uint32_t TintOf(uint32_t old, uint32_t colour, uint32_t level) const {
    return bits == 8 ? Tint8(old, colour, level) : Tint(old, colour, level);
  }
};

TEST(ObjectsBlendShadowE2E, TranslucentObjectsAndShadowsTakeTheColoursOfTheArithmetic) {
  for (Depth d : {Depth{24}, Depth{8}}) {
    SCOPED_TRACE(d.bits);
    const uint32_t blended = Blend(kSource, kBackground, kLevel);
    const uint32_t tinted128 = d.TintOf(kBackground, kShadow, 128);
    const uint32_t tinted64 = d.TintOf(kBackground, kShadow, 64);
    const uint32_t blendedOnShadow = Blend(kSource, tinted64, kLevel);

    w::PublicationRecord pub;
    if (d.bits == 8) {
      // Every colour the page can take is in the publication's palette, so
      // the nearest entry is the colour itself.
      pub.colourDepth = 8;
      pub.palette = std::vector<uint32_t>{0x000000, 0xFFFFFF, 0x808080, kBackground, kSource,  kOpaque,
                                          kShadow,  blended,  tinted128, tinted64,    blendedOnShadow};
    }
    Show show(0x808080, 640, 480, 640, 480, pub);
    PictureFrame(show, show.Page(), 10, At(0, 0, 640, 480), show.Picture(Solid(640, 480, kBackground)));

    // Translucent, no shadow.
    w::GraphicalRecord translucent = At(100, 100, 200, 200);
    translucent.opacity = 128;
    PictureFrame(show, show.Page(), 20, translucent, show.Picture(Solid(100, 100, kSource)));

    // Opaque with a shadow to the right and below: two strips beside it.
    w::GraphicalRecord shadowed = At(300, 100, 400, 200);
    shadowed.shadowX = 12;
    shadowed.shadowY = 8;
    shadowed.shadowColour = ColourRef(kShadow);
    shadowed.shadowLevel = 128;
    PictureFrame(show, show.Page(), 30, shadowed, show.Picture(Solid(100, 100, kOpaque)));

    // Translucent with a shadow to the left and below, seen through it.
    w::GraphicalRecord both = At(100, 300, 200, 400);
    both.opacity = 128;
    both.shadowX = -10;
    both.shadowY = 6;
    both.shadowColour = ColourRef(kShadow);
    both.shadowLevel = 64;
    PictureFrame(show, show.Page(), 40, both, show.Picture(Solid(100, 100, kSource)));

    Played p = Play("blend-" + std::to_string(d.bits), show.Container(), {1000},
                    {{"ORV_DESKTOP", "800x600x" + std::to_string(d.bits)}});
    ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
    auto snap = p.Snap(SnapName(1000));
    ASSERT_TRUE(snap->Ok());

    struct Point {
      int32_t x, y;
      uint32_t rgb;
      const char* what;
    } points[] = {
        {20, 20, kBackground, "background"},
        {150, 150, blended, "translucent middle"},
        {100, 100, blended, "translucent top-left"},
        {199, 199, blended, "translucent bottom-right"},
        {200, 150, kBackground, "right of the translucent object"},
        {350, 150, kOpaque, "shadowed object"},
        {405, 150, tinted128, "vertical strip"},
        {411, 207, tinted128, "strips' corner, tinted once"},
        {350, 204, tinted128, "horizontal strip"},
        {312, 204, tinted128, "horizontal strip's left end"},
        {311, 204, kBackground, "left of the shadow"},
        {405, 107, kBackground, "above the shadow"},
        {412, 150, kBackground, "right of the shadow"},
        {350, 208, kBackground, "below the shadow"},
        {95, 350, tinted64, "left shadow beside the translucent object"},
        {150, 403, tinted64, "shadow below the translucent object"},
        {150, 350, blendedOnShadow, "shadow seen through the object"},
        {195, 350, blended, "object beyond its shadow"},
        {95, 303, kBackground, "above the left shadow"},
        {89, 350, kBackground, "left of the left shadow"},
    };
    for (const Point& pt : points)
      EXPECT_EQ(snap->At(kPageX + pt.x, kPageY + pt.y), pt.rgb) << pt.what << " at " << pt.x << "," << pt.y;
  }
}

}  // namespace
}  // namespace objects_e2e
