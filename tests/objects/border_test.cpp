// Borders: the tolerant record, every frame type at its width pixel by
// pixel on small rectangles, bevels solid and tinted, the corner masks, the
// inner rectangle and the flags a border gives itself and its parent.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/draw_context.h"
#include "objects/border.h"
#include "objects/object_classes.h"
#include "orvfile/class_registry.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/objects/graphical_fixture.h"
#include "tools/border_records.h"

namespace {

namespace w = orv::writer;
using graphics_test::DibDC;
using graphics_test::TestApp;
using Properties = ORVBorder::ORVBorderProperties;

// The three channel bytes all differ, so a swap of red and blue in a pixel read would fail the
// comparisons.
constexpr uint32_t kMarker = 0x123456;  // 0xRRGGBB of what the border sits on
constexpr COLORREF kOne = RGB(200, 30, 60);
constexpr COLORREF kTwo = RGB(20, 180, 250);

// A COLORREF keeps red in its lowest byte, while the pixels read back here have red on top, so a
// colour must be turned round before it is compared: RGB(200, 30, 60) becomes 0xC81E3C.
uint32_t Rgb(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

// ---- the record

std::unique_ptr<Properties> ReadBack(const w::BorderRecord& r) {
  graphical_test::RegisterClasses();
  w::Container c(0x4000001);
  // The number 5 written here and the one in the code read back below must stay in step.
  w::AddBorderObject(c.Slot(0), 5, r);
  return graphical_test::ReadObjectRecord<Properties>(c, ORVObjectCode(1, 9, 5));
}

// Each border field gets a value that differs from what a cut record gives for it (0, shade 256,
// an empty image code), so a field that was not read cannot pass for one that was.
w::BorderRecord Full() {
  w::BorderRecord r;
  r.graphical.left = 1, r.graphical.top = 2, r.graphical.right = 50, r.graphical.bottom = 60;
  r.type = 101, r.width = 7, r.cornerRadius = 4, r.colour1 = 0x112233, r.colour2 = 0x445566, r.shade = 100;
  r.image = {4, 1, 9};
  return r;
}

TEST(BorderRecordTest, EveryFieldRoundTripsAndAShortRecordGivesTheShortValues) {
  using F = w::BorderField;
  // One cut of the record with the values expected after it. The cut falls either between two
  // fields or inside one; a field that is only partly there counts as absent. One byte of the
  // width, for instance, still gives width 0, and an image code two bytes short gives (0, 0, 0).
  struct Case {
    const char* name;
    size_t keep;
    int32_t type;
    int16_t width, corner;
    uint32_t colour1, colour2;
    int16_t shade;
    ORVObjectCode image;
  } cases[] = {
      {"whole", SIZE_MAX, 101, 7, 4, 0x112233, 0x445566, 100, ORVObjectCode(4, 1, 9)},
      {"after the graphical part", 0, 0, 0, 0, 0, 0, 256, ORVObjectCode(0, 0, 0)},
      {"after the type", w::BorderFieldEnd(F::kType), 101, 0, 0, 0, 0, 256, ORVObjectCode(0, 0, 0)},
      {"inside the width", w::BorderFieldEnd(F::kType) + 1, 101, 0, 0, 0, 0, 256, ORVObjectCode(0, 0, 0)},
      {"after the corner", w::BorderFieldEnd(F::kCorner), 101, 7, 4, 0, 0, 256, ORVObjectCode(0, 0, 0)},
      {"after colour 2", w::BorderFieldEnd(F::kColour2), 101, 7, 4, 0x112233, 0x445566, 256, ORVObjectCode(0, 0, 0)},
      {"inside the image", w::BorderFieldEnd(F::kImage) - 2, 101, 7, 4, 0x112233, 0x445566, 100, ORVObjectCode(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w::BorderRecord r = Full();
    // The count starts after the graphical part, so 0 drops every border field but leaves the
    // rectangle, which is why the rectangle is checked with the same numbers in every case.
    r.keep = c.keep;
    auto p = ReadBack(r);
    ASSERT_NE(p, nullptr);  // a border record is never faulty
    EXPECT_EQ(p->type, c.type);
    EXPECT_EQ(p->width, c.width);
    EXPECT_EQ(p->cornerRadius, c.corner);
    EXPECT_EQ(p->colour1, c.colour1);
    EXPECT_EQ(p->colour2, c.colour2);
    EXPECT_EQ(p->shade, c.shade);
    EXPECT_TRUE(p->image.Equals(c.image));
    EXPECT_EQ(p->rect, ORVRect(1, 2, 50, 60));
  }
  // The constructor's defaults differ from a short record's.
  Properties fresh;
  // A record cut before the width gives 0 rather than this 1, so reading has to overwrite the
  // defaults even where the data has run out.
  EXPECT_EQ(fresh.width, 1);
  EXPECT_EQ(fresh.colour1, 0xFFFFFFu);
}

TEST(BorderRecordTest, ClonesCopyTheFrameAndTheRegistryMakesThePlayersBorder) {
  Properties p;
  p.type = 4, p.width = 3, p.cornerRadius = 2, p.colour1 = 1, p.colour2 = 2, p.shade = 9, p.image = {4, 1, 3};
  std::unique_ptr<ORVObjectProperties> clone(p.Clone());
  auto* q = dynamic_cast<Properties*>(clone.get());
  // The clone comes back as a pointer to the base class; the cast fails if Clone made only a base
  // object and dropped the border's own fields.
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->type, 4);
  EXPECT_EQ(q->width, 3);
  EXPECT_EQ(q->cornerRadius, 2);
  EXPECT_EQ(q->colour1, 1u);
  EXPECT_EQ(q->colour2, 2u);
  EXPECT_EQ(q->shade, 9);
  EXPECT_TRUE(q->image.Equals(ORVObjectCode(4, 1, 3)));
  // The registry can only create classes that were registered, so this has to come before Create.
  orv::RegisterObjectClasses();
  std::unique_ptr<ORVCodedObject> made(ORVClassRegistry::Instance()->Create(ORVObjectCode(1, 9, 0).GetClassId(), 4));
  EXPECT_NE(dynamic_cast<ORVPlayerBorder*>(made.get()), nullptr);
}

// ---- drawing

// A border over a 24-bit picture and its mask, both in page coordinates.
struct Framed {
  // The mask starts out as all ones, which Opaque reads as visible. A cut therefore shows as a 0,
  // and a pixel that drawing never touched stays opaque.
  Framed(int w, int h, const ORVRect& at) : dib(w, h, 24), mask(w, h, 1), context(dib.dc, nullptr) {
    dib.Fill(kMarker);
    mask.Fill(1);
    context.SetMaskDC(mask.dc);
    border.SetRect(at);
  }
  Properties& P() { return *border.GetBorderProperties(); }
  void Draw() { border.DrawBorder(border.GetRect(), &context); }
  uint32_t At(int x, int y) { return dib.Get(x, y); }
  bool Opaque(int x, int y) { return mask.Get(x, y) != 0; }

  TestApp app;
  // The order of the members matters: they are constructed from top to bottom, and the context
  // takes dib.dc in its constructor, so the bitmaps must be declared before it.
  DibDC dib, mask;
  ORVDrawContext context;
  ORVPlayerBorder border{ORVObjectCode(1, 9, 0).GetClassId(), 1};
};

// Right and bottom are exclusive, so the border covers x 1..16 and y 1..14. The ring of one pixel
// left around it catches a frame that paints outside its rectangle.
const ORVRect kSquare(1, 1, 17, 15);  // 16 x 14 inside 18 x 16

// The distance of (x, y) from the edge of r; -1 outside.
int Distance(const ORVRect& r, int x, int y) {
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return -1;
  // The last pixel inside is right - 1 and bottom - 1, hence the extra 1 on those two sides. For
  // kSquare both (1, 1) and (16, 14) have distance 0.
  return std::min({x - r.left, y - r.top, r.right - 1 - x, r.bottom - 1 - y});
}

// The band's colours move in steps of a quarter of the way for width 5: from black to white that
// is 0, 63, 127 and 191, each cut to a whole number, and the fifth ring repeats 191, so colour 2
// itself is not reached. A band of 1 paints nothing at all.
TEST(BorderFrameTest, SquareFramesColourEachDistanceFromTheEdge) {
  const uint32_t one = Rgb(kOne), two = Rgb(kTwo);
  struct Case {
    const char* name;
    int32_t type;
    int16_t width;
    COLORREF colour1, colour2;
    std::vector<uint32_t> byDistance;  // from the edge inwards; the marker further in
  } cases[] = {
      {"line of 3", 1, 3, kOne, kTwo, {one, one, one}},
      {"line of 1", 1, 1, kOne, kTwo, {one}},
      {"line of 0", 1, 0, kOne, kTwo, {}},
      {"triple of 7", 2, 7, kOne, kTwo, {one, one, two, two, two, one, one}},
      {"triple of 4", 2, 4, kOne, kTwo, {one, two, two, one}},
      // Outer and inner pens of width 0 still paint one pixel; the middle
      // one covers the outer.
      {"triple of 2", 2, 2, kOne, kTwo, {two, two, one}},
      {"band of 5", 3, 5, RGB(0, 0, 0), RGB(255, 255, 255), {0x000000, 0x3F3F3F, 0x7F7F7F, 0xBFBFBF, 0xBFBFBF}},
      {"band of 1", 3, 1, kOne, kTwo, {}},
      {"unknown type", 7, 3, kOne, kTwo, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Framed f(18, 16, kSquare);
    f.P().type = c.type, f.P().width = c.width, f.P().colour1 = c.colour1, f.P().colour2 = c.colour2;
    f.Draw();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 18; ++x) {
        const int d = Distance(kSquare, x, y);
        // Pixels outside and pixels deeper than the list both expect the marker. With a line of 3,
        // the pixel (4, 7) has distances 3, 6, 12 and 7 to the four sides; the smallest, 3, is
        // already past the list's three entries.
        const uint32_t want = d >= 0 && size_t(d) < c.byDistance.size() ? c.byDistance[size_t(d)] : kMarker;
        ASSERT_EQ(f.At(x, y), want) << x << "," << y;
        ASSERT_TRUE(f.Opaque(x, y)) << x << "," << y;  // square frames cut nothing
      }
  }
}

TEST(BorderFrameTest, SolidBevelsLightAndShadeTheirSides) {
  const ORVRect r(0, 0, 10, 10);
  for (int32_t type : {100, 101}) {
    SCOPED_TRACE(type);
    Framed f(10, 10, r);
    f.P().type = type, f.P().width = 2, f.P().colour1 = kOne, f.P().colour2 = kTwo;
    f.Draw();
    // Type 101 is type 100 with the two colours exchanged: the same sides are painted, so one set
    // of expected pixels serves both.
    const uint32_t light = Rgb(type == 100 ? kOne : kTwo), dark = Rgb(type == 100 ? kTwo : kOne);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        uint32_t want = kMarker;
        // Width 2 gives two rings, the second one pixel further in. The top right and bottom left
        // corners of both rings, such as (9, 0) and (0, 9), or (8, 1) and (1, 8), belong to the
        // dark sides, so the light and dark conditions never claim the same pixel.
        if ((x == 0 && y <= 8) || (y == 0 && x <= 8) || (x == 1 && y >= 1 && y <= 7) || (y == 1 && x >= 1 && x <= 7))
          want = light;
        if ((x == 9 && y <= 8) || y == 9 || (x == 8 && y >= 1 && y <= 7) || (y == 8 && x >= 1 && x <= 8))
          want = dark;
        ASSERT_EQ(f.At(x, y), want) << x << "," << y;
      }
  }
}

// One 24-bit tint step of a pixel toward a colour, as filled rectangles tint.
uint32_t Tint(uint32_t colour, uint32_t old, int level) {
  // Both products are divided separately and cut to whole numbers, and the weights add up to 255,
  // not 256. Red 200 over 18 at level 128 gives 100 + 8 = 108. Level must lie in 0..255, because
  // 255 - level is converted to an unsigned number.
  auto ch = [&](int shift) {
    const uint32_t c = (colour >> shift) & 0xFF, o = (old >> shift) & 0xFF;
    return (c * uint32_t(level) / 256 + o * uint32_t(255 - level) / 256) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

TEST(BorderFrameTest, ShadedBevelsTintTheirStripsAndTwiceWhereTheyMeet) {
  const ORVRect r(0, 0, 6, 5);  // one pass over B = (0, 0, 5, 4)
  Framed f(6, 5, r);
  f.P().type = 100, f.P().width = 1, f.P().colour1 = kOne, f.P().colour2 = kTwo, f.P().shade = 128;
  f.Draw();
  const uint32_t light = Rgb(kOne), dark = Rgb(kTwo), m = kMarker;
  const uint32_t lit = Tint(light, m, 128), shaded = Tint(dark, m, 128);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      uint32_t want = m;
      // The left strip owns (0, 0) and the top strip begins at x = 1, so that corner is tinted
      // once. The right and bottom strips run the full length of their sides and overlap their
      // neighbours.
      const bool left = x == 0, top = y == 0 && x >= 1, right = x == 5, bottom = y == 4;
      // These three steps must follow the order of drawing, because tinting twice is not
      // symmetric. At (5, 0) red goes from 18 to 108 by the light colour and then to 63 by the
      // dark one; the other way round it would end at 108.
      if (left || top) want = Tint(light, want, 128);
      if (right) want = Tint(dark, want, 128);
      if (bottom) want = Tint(dark, want, 128);
      ASSERT_EQ(f.At(x, y), want) << x << "," << y;
    }
  // The corners away from the light side are tinted twice.
  EXPECT_EQ(f.At(5, 0), Tint(dark, lit, 128));
  EXPECT_EQ(f.At(0, 4), Tint(dark, lit, 128));
  EXPECT_EQ(f.At(5, 4), Tint(dark, shaded, 128));
  EXPECT_EQ(f.At(0, 0), lit);
}

// The first concern is that drawing returns at all: 300 is far more than a 6 x 6 rectangle can
// hold, and a negative width must not start a loop that never meets its end.
TEST(BorderFrameTest, WideBevelsAndNegativeWidthsEnd) {
  for (int16_t width : {-5, 0, 300}) {
    Framed f(6, 6, ORVRect(0, 0, 6, 6));
    f.P().type = 101, f.P().width = width, f.P().colour1 = kOne, f.P().colour2 = kTwo;
    f.Draw();
    // One comparison covers both outcomes: the pixel keeps the marker for -5 and 0 and must have
    // lost it for 300.
    EXPECT_EQ(f.At(2, 2) == kMarker, width <= 0) << width;
  }
}

// ---- corners cut from the target's mask

TEST(BorderMaskTest, RoundedEllipticFramesCutWhatLiesOutsideThem) {
  const ORVRect r(2, 2, 42, 32);  // 40 x 30
  struct Case {
    const char* name;
    int32_t type;
    int16_t width, corner;
    // Whether corners are cut does not follow from whether anything is painted. A rounded line of
    // width 0 cuts, a rounded band of width 1 does not, an ellipse needs no corner radius, and a
    // bevel ignores the one it has.
    bool cuts;
  } cases[] = {
      {"rounded line", 1, 2, 10, true},  {"rounded line of 0", 1, 0, 10, true}, {"rounded triple", 2, 7, 6, true},
      {"rounded band", 3, 5, 8, true},   {"ellipse", 4, 3, 0, true},           {"square line", 1, 2, 0, false},
      {"rounded band of 1", 3, 1, 8, false}, {"rounded bevel", 100, 2, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Framed f(44, 34, r);
    f.P().type = c.type, f.P().width = c.width, f.P().cornerRadius = c.corner;
    f.P().colour1 = kOne, f.P().colour2 = kTwo;
    f.Draw();
    // The last column and row inside the border, 41 and 31, since right and bottom are exclusive.
    const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    EXPECT_EQ(f.Opaque(l, t), !c.cuts);
    EXPECT_EQ(f.Opaque(rr, t), !c.cuts);
    EXPECT_EQ(f.Opaque(l, b), !c.cuts);
    EXPECT_EQ(f.Opaque(rr, b), !c.cuts);
    EXPECT_TRUE(f.Opaque(22, 17));  // the centre
    EXPECT_TRUE(f.Opaque(22, t));   // the middle of the top edge
    EXPECT_TRUE(f.Opaque(0, 0));    // outside the border: untouched
    // The cut is the same in every corner.
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= rr; ++x) {
        // Mirrors x about the middle of the border: column 2 is compared with 2 + 41 - 2 = 41. The
        // next line does the same for rows.
        ASSERT_EQ(f.Opaque(x, y), f.Opaque(l + rr - x, y)) << x << "," << y;
        ASSERT_EQ(f.Opaque(x, y), f.Opaque(x, t + b - y)) << x << "," << y;
      }
  }
}

// Leaving early when the width is 0 would look right on the picture, but the corners would stay
// opaque in the mask.
TEST(BorderMaskTest, AFrameOfWidthZeroDrawsNothingButStillCuts) {
  Framed f(44, 34, ORVRect(2, 2, 42, 32));
  f.P().type = 1, f.P().width = 0, f.P().cornerRadius = 10, f.P().colour1 = kOne;
  f.Draw();
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 44; ++x) ASSERT_EQ(f.At(x, y), kMarker) << x << "," << y;
  EXPECT_FALSE(f.Opaque(2, 2));
}

TEST(BorderMaskTest, ARoundedTripleLinesRadiusShrinksRingByRing) {
  // Width 7, corner 3: rings of radius 3, then 1, then square.
  Framed f(24, 24, ORVRect(0, 0, 24, 24));
  // The rings are 2, 3 and 2 pixels deep, as in the square triple of 7. Taking each depth off the
  // radius gives 3, then 3 - 2 = 1, then less than nothing, which means square.
  f.P().type = 2, f.P().width = 7, f.P().cornerRadius = 3, f.P().colour1 = kOne, f.P().colour2 = kTwo;
  f.Draw();
  EXPECT_EQ(f.At(0, 0), kMarker);      // the outer ring's corner is rounded off
  // The inner ring starts at distance 2 + 3 = 5, so (5, 5) is its very corner; a rounded ring
  // would leave it unpainted.
  EXPECT_EQ(f.At(5, 5), Rgb(kOne));    // the inner ring is square
  EXPECT_EQ(f.At(12, 0), Rgb(kOne));
  EXPECT_EQ(f.At(12, 3), Rgb(kTwo));
  EXPECT_EQ(f.At(12, 6), Rgb(kOne));
  EXPECT_EQ(f.At(12, 7), kMarker);     // null brush: the inside shows through
}

TEST(BorderMaskTest, APictureFrameWithoutItsPictureDrawsNothing) {
  // An empty image code and a code for which this test supplies no picture must behave alike:
  // neither the pixels nor the mask may change.
  for (ORVObjectCode image : {ORVObjectCode(0, 0, 0), ORVObjectCode(4, 1, 77)}) {
    Framed f(20, 20, ORVRect(2, 2, 18, 18));
    f.P().type = 5, f.P().width = 2, f.P().image = image;
    f.Draw();
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        ASSERT_EQ(f.At(x, y), kMarker);
        ASSERT_TRUE(f.Opaque(x, y));
      }
  }
}

// ---- the object

TEST(BorderObjectTest, TheInnerRectangleKeepsInsideTheFrame) {
  // The ellipse's inner rectangle is the one that fits inside the curve: about 14.6% of each side,
  // 14.8 of 101 and 7.5 of 51, rounded up to 15 and 8. The bevel moves in by its width alone,
  // whatever its corner, and types 0, 5 and 9 return the rectangle unchanged despite their width.
  struct Case {
    int32_t type;
    int16_t width, corner;
    ORVRect rect, inner;
  } cases[] = {
      {1, 2, 10, ORVRect(0, 0, 100, 50), ORVRect(5, 5, 95, 45)},
      {4, 0, 0, ORVRect(0, 0, 101, 51), ORVRect(15, 8, 86, 43)},
      {2, 6, 0, ORVRect(0, 0, 100, 50), ORVRect(6, 6, 94, 44)},
      {100, 3, 10, ORVRect(0, 0, 100, 50), ORVRect(3, 3, 97, 47)},
      {101, 1, 0, ORVRect(10, 10, 20, 20), ORVRect(11, 11, 19, 19)},
      {0, 5, 5, ORVRect(0, 0, 100, 50), ORVRect(0, 0, 100, 50)},
      {5, 5, 5, ORVRect(0, 0, 100, 50), ORVRect(0, 0, 100, 50)},
      {9, 5, 5, ORVRect(0, 0, 100, 50), ORVRect(0, 0, 100, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ORVPlayerBorder b(ORVObjectCode(1, 9, 0).GetClassId(), 1);
    b.GetBorderProperties()->type = c.type;
    b.GetBorderProperties()->width = c.width;
    b.GetBorderProperties()->cornerRadius = c.corner;
    b.SetRect(c.rect);
    ORVRect inner;
    b.GetInnerRect(inner);
    EXPECT_EQ(inner, c.inner);
  }
}

TEST(BorderObjectTest, FlagsForItselfAndItsParent) {
  struct Case {
    int32_t type;
    int16_t corner;
    // The types that expect this are those that can cut corners or draw a picture: 1 to 3 only
    // with a corner radius, 4 and 5 regardless of it. A bevel does not ask for it even with a
    // radius of 10.
    bool parentMasked;
  } cases[] = {{1, 10, true}, {1, 0, false}, {2, 3, true}, {3, 4, true}, {4, 0, true},
               {5, 0, true},  {100, 10, false}, {101, 0, false}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.corner);
    graphical_test::TestKind parent(1);
    auto* b = new ORVPlayerBorder(ORVObjectCode(1, 9, 0).GetClassId(), 2);
    b->GetBorderProperties()->type = c.type;
    b->GetBorderProperties()->cornerRadius = c.corner;
    parent.InsertAfter(b, nullptr);
    // Both objects are cleared after the insertion, so the bits checked below can only come from
    // ComputeFlags.
    parent.GetFlags().Reset();
    b->GetFlags().Reset();
    b->ComputeFlags();
    const uint32_t own = b->GetFlags().bits;
    EXPECT_TRUE(own & ORVDrawFlags::kSeeThrough);
    EXPECT_TRUE(own & ORVDrawFlags::kNeedsMask);
    EXPECT_FALSE(own & ORVDrawFlags::kBuffered);
    EXPECT_EQ((own & ORVDrawFlags::kEmptySubtree) != 0, c.type == 0);
    // All the bits of 0x205 must be set together; a parent that has only some of them counts as
    // not masked.
    EXPECT_EQ((parent.GetFlags().bits & 0x205) == 0x205, c.parentMasked);
    EXPECT_EQ(b->IsEmpty(TRUE), c.type == 0 ? TRUE : FALSE);
  }
}

TEST(BorderObjectTest, ACloneDrawsTheSameFrame) {
  Framed a(30, 20, ORVRect(1, 1, 29, 19));
  a.P().type = 3, a.P().width = 6, a.P().cornerRadius = 4, a.P().colour1 = kOne, a.P().colour2 = kTwo;
  std::unique_ptr<ORVObject> copy(a.border.Clone());
  auto* clone = dynamic_cast<ORVPlayerBorder*>(copy.get());
  ASSERT_NE(clone, nullptr);
  // Only the bitmaps and the context of this second frame are used; its own border, a 1 x 1
  // rectangle, is never drawn.
  Framed b(30, 20, ORVRect(0, 0, 1, 1));
  a.Draw();
  // The clone draws at its own rectangle, so the comparison also fails if cloning lost the
  // position.
  clone->DrawBorder(clone->GetRect(), &b.context);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
      ASSERT_EQ(a.Opaque(x, y), b.Opaque(x, y)) << x << "," << y;
    }
}

}  // namespace
