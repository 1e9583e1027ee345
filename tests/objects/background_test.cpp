// Backgrounds: the record as the writer stores it, solid fills, line
// gradients at 24 bits in every direction, the dithered 8-bit and the
// carried 16-bit pixel gradients, clips, emptiness and flags.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/drawing_surface.h"
#include "graphics/palette.h"
#include "objects/background.h"
#include "objects/image.h"
#include "objects/object_classes.h"
#include "orvfile/class_registry.h"
#include "platform/crt/rand.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/objects/graphical_fixture.h"
#include "tools/background_records.h"

namespace {

namespace w = orv::writer;
using graphics_test::DibDC;
using graphics_test::TestApp;
using Properties = ORVBackground::ORVBackgroundProperties;

constexpr uint32_t kMarker = 0x123456;  // pixels no fill may touch (0xRRGGBB)

// 0xRRGGBB of a COLORREF.
uint32_t Rgb(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

// Colour 1 + step x (colour 2 - colour 1) / divisor per channel, truncated
// toward zero.
uint32_t Step(COLORREF c1, COLORREF c2, int64_t step, int64_t divisor) {
  // The product is formed in 64 bits before the division, so a small step is not lost and a large
  // one does not overflow. Green 200 to 0 at step 1 of 6 gives 200 - 33 = 167, where rounding down
  // would give 166. The cast to a byte wraps rather than clamps, so the step has to stay between 0
  // and the divisor.
  auto ch = [&](int a, int b) { return uint32_t(uint8_t(a + (step * (b - a)) / divisor)); };
  return ch(GetRValue(c1), GetRValue(c2)) << 16 | ch(GetGValue(c1), GetGValue(c2)) << 8 |
         ch(GetBValue(c1), GetBValue(c2));
}

// ---- the record

std::unique_ptr<Properties> ReadBack(const w::BackgroundRecord& r) {
  w::Container c(0x4000001);
  // The 5 given to the writer has to match the last number of the object code below, or the record
  // would not be found. The tests take a null result as a faulty record.
  w::AddBackgroundObject(c.Slot(0), 5, r);
  return graphical_test::ReadObjectRecord<Properties>(c, ORVObjectCode(1, 0, 5));
}

// Each row sets colours and a direction that differ from the defaults (white, white, 2), so a
// field filled in against the type's rule shows up. Type 7 keeps its own number but leaves the
// fill fields at their defaults.
TEST(BackgroundRecordTest, TheTypeSaysWhichFieldsFollow) {
  graphical_test::RegisterClasses();
  struct Case {
    uint8_t type;
    uint32_t colour1, colour2;
    uint8_t direction;
    // Expected: the type's fields, defaults for the others.
    uint32_t wantColour1, wantColour2;
    int32_t wantDirection;
  } cases[] = {
      {0, 0x112233, 0x445566, 1, 0xFFFFFF, 0xFFFFFF, 2},
      {1, 0x112233, 0x445566, 1, 0x112233, 0xFFFFFF, 2},
      {2, 0x112233, 0x445566, 3, 0x112233, 0x445566, 3},
      {7, 0x112233, 0x445566, 3, 0xFFFFFF, 0xFFFFFF, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    w::BackgroundRecord r;
    // Four different edges, so two swapped ones cannot pass unnoticed.
    r.graphical.left = 1, r.graphical.top = 2, r.graphical.right = 30, r.graphical.bottom = 40;
    r.type = c.type, r.colour1 = c.colour1, r.colour2 = c.colour2, r.direction = c.direction;
    auto p = ReadBack(r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, c.type);
    EXPECT_EQ(p->colour1, c.wantColour1);
    EXPECT_EQ(p->colour2, c.wantColour2);
    EXPECT_EQ(p->direction, c.wantDirection);
    EXPECT_EQ(p->rect, ORVRect(1, 2, 30, 40));
  }
}

TEST(BackgroundRecordTest, ARecordEndingInsideAFieldIsFaulty) {
  graphical_test::RegisterClasses();
  // Type 2 holds 1 + 4 + 4 + 1 bytes; type 1 holds 1 + 4.
  struct Case {
    uint8_t type;
    // Bytes left of the background's own fields. For type 2, 3 cuts through colour 1, while 5 and
    // 9 end neatly between two fields and are still faulty because a later field is missing.
    size_t keep;
    bool faulty;
  } cases[] = {{2, 0, true}, {2, 1, true}, {2, 3, true}, {2, 5, true}, {2, 9, true}, {2, 10, false},
               {1, 1, true}, {1, 4, true}, {1, 5, false}, {0, 0, true}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " kept " << c.keep);
    w::BackgroundRecord r;
    r.type = c.type;
    r.keep = c.keep;
    EXPECT_EQ(ReadBack(r) == nullptr, c.faulty);
  }
}

TEST(BackgroundRecordTest, CopiesAndClonesKeepTheFill) {
  Properties p;
  p.type = 2, p.colour1 = 0x010203, p.colour2 = 0x040506, p.direction = 1;
  p.rect = ORVRect(3, 4, 5, 6);
  // Clone returns a base pointer that the caller owns. The cast below proves that the copy kept
  // the background's own type and was not cut down to the base properties.
  std::unique_ptr<ORVObjectProperties> clone(p.Clone());
  auto* q = dynamic_cast<Properties*>(clone.get());
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->type, 2);
  EXPECT_EQ(q->colour1, 0x010203u);
  EXPECT_EQ(q->colour2, 0x040506u);
  EXPECT_EQ(q->direction, 1);
  EXPECT_EQ(q->rect, ORVRect(3, 4, 5, 6));
  // Another kind's record changes nothing.
  ORVGraphicalObject::ORVGraphicalObjectProperties other;
  q->CopyFrom(other);
  EXPECT_EQ(q->type, 2);
}

TEST(BackgroundRecordTest, TheRegistryMakesThePlayersBackground) {
  orv::RegisterObjectClasses();
  // Registration has to come before this lookup. A cast of a null pointer is null again, so the
  // check below fails for a missing class as well as for a wrong one.
  std::unique_ptr<ORVCodedObject> made(ORVClassRegistry::Instance()->Create(ORVObjectCode(1, 0, 0).GetClassId(), 4));
  EXPECT_NE(dynamic_cast<ORVPlayerBackground*>(made.get()), nullptr);
}

// ---- line gradients at 24 bits

// A 24-bit picture with the marker colour everywhere and a context over it.
struct Canvas24 {
  // The context is built on dib.dc, so dib must stay declared before it. There is no drawing
  // surface behind the context, hence no pixels to lock, and fills through it take the route that
  // draws lines.
  Canvas24(int w, int h) : dib(w, h, 24), context(dib.dc, nullptr) { dib.Fill(kMarker); }
  DibDC dib;
  ORVDrawContext context;
};

// The margins of 2, 1, 2 and 2 pixels leave room on every side for a line that runs too far to be
// seen.
const ORVRect kObject(2, 1, 12, 7);  // 10 x 6 inside a 14 x 9 picture
// Red rises by 240, green falls by 200 and blue rises by 101, which covers both signs and
// divisions that leave a remainder.
constexpr COLORREF kFrom = RGB(10, 200, 40);
constexpr COLORREF kTo = RGB(250, 0, 141);

// The step whose line paints (x, y) of the object, by the direction's table.
int64_t LineStep(int32_t direction, int64_t x, int64_t y, int64_t width) {
  // Direction 2 has no entry, because which of two neighbouring lines paints a pixel there depends
  // on how the device rounds a slanted line. It has a test of its own below.
  switch (direction) {
    case 0: return y;
    case 1: return x;
    // Counted from the top right: with width 10, pixel (9, 0) is step 1 and pixel (0, 5) is step
    // 15.
    case 3: return width - x + y;
    default: return -1;
  }
}

TEST(BackgroundLineGradientTest, EveryPixelTakesItsLinesColour) {
  TestApp app;
  const int64_t W = kObject.Width(), H = kObject.Height(), twice = 2 * std::max(W, H);
  for (int32_t direction : {0, 1, 3}) {
    SCOPED_TRACE(direction);
    Canvas24 c(14, 9);
    ORVBackground::DrawFill(&c.context, ORVBackground::kGradient, kObject, kObject, kFrom, kTo, direction);
    // Rows divide by H - 1 = 5, so the sixth row gets the whole difference; columns divide by W =
    // 10. The diagonal divides by twice the longer side, 20, and its steps run from 1 to 15, so
    // neither end colour appears in it: red goes from 22 to 190.
    const int64_t divisor = direction == 0 ? H - 1 : direction == 1 ? W : twice;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 14; ++x) {
        const bool inside = x >= kObject.left && x < kObject.right && y >= kObject.top && y < kObject.bottom;
        const uint32_t want =
            inside ? Step(kFrom, kTo, LineStep(direction, x - kObject.left, y - kObject.top, W), divisor) : kMarker;
        ASSERT_EQ(c.dib.Get(x, y), want) << x << "," << y;
      }
  }
}

TEST(BackgroundLineGradientTest, TheEdgesReachOrStopShortOfColourTwo) {
  TestApp app;
  Canvas24 down(14, 9), across(14, 9);
  ORVBackground::DrawFill(&down.context, 2, kObject, kObject, kFrom, kTo, 0);
  ORVBackground::DrawFill(&across.context, 2, kObject, kObject, kFrom, kTo, 1);
  // Top to bottom ends exactly at colour 2; left to right one step short.
  EXPECT_EQ(down.dib.Get(5, kObject.top), Rgb(kFrom));
  EXPECT_EQ(down.dib.Get(5, kObject.bottom - 1), Rgb(kTo));
  EXPECT_EQ(across.dib.Get(kObject.left, 3), Rgb(kFrom));
  // The tenth column is step 9 of 10: red 10 + 216 = 226, green 200 - 180 = 20, blue 40 + 90 =
  // 130.
  EXPECT_EQ(across.dib.Get(kObject.right - 1, 3), Step(kFrom, kTo, 9, 10));
  EXPECT_NE(across.dib.Get(kObject.right - 1, 3), Rgb(kTo));
}

TEST(BackgroundLineGradientTest, TheAntiDiagonalStepsAlongTheLeftEdgeAndAcross) {
  TestApp app;
  Canvas24 c(14, 9);
  ORVBackground::DrawFill(&c.context, 2, kObject, kObject, kFrom, kTo, 2);
  const int64_t twice = 2 * 10;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 14; ++x) {
      const bool inside = x >= kObject.left && x < kObject.right && y >= kObject.top && y < kObject.bottom;
      if (!inside) {
        ASSERT_EQ(c.dib.Get(x, y), kMarker) << x << "," << y;
        continue;
      }
      const int64_t X = x - kObject.left, Y = y - kObject.top;
      // Line i runs from (0, i) to (i, -1): the first column is step Y,
      // elsewhere the step is X + Y or the next.
      const uint32_t got = c.dib.Get(x, y);
      if (X == 0)
        EXPECT_EQ(got, Step(kFrom, kTo, Y, twice)) << x << "," << y;
      else
        EXPECT_TRUE(got == Step(kFrom, kTo, X + Y, twice) || got == Step(kFrom, kTo, X + Y + 1, twice))
            << x << "," << y;
    }
}

TEST(BackgroundLineGradientTest, AClipPaintsTheUnclippedPixelsInsideIt) {
  TestApp app;
  const ORVRect clip(5, 2, 9, 6);
  for (int32_t direction : {0, 1, 2, 3}) {
    SCOPED_TRACE(direction);
    Canvas24 whole(14, 9), part(14, 9);
    ORVBackground::DrawFill(&whole.context, 2, kObject, kObject, kFrom, kTo, direction);
    // The object stays whole and only the clip shrinks. Colours have to be worked out from the
    // object's edges; taken from the clip, a partial repaint would not join up with the pixels
    // already on screen.
    ORVBackground::DrawFill(&part.context, 2, kObject, clip, kFrom, kTo, direction);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 14; ++x) {
        const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        ASSERT_EQ(part.dib.Get(x, y), inClip ? whole.dib.Get(x, y) : kMarker) << x << "," << y;
      }
  }
}

TEST(BackgroundLineGradientTest, DegenerateShapesAndUnknownValuesPaintNothingOrColourOne) {
  TestApp app;
  // One row high: colour 1 (the top-to-bottom divisor would be 0).
  {
    Canvas24 c(14, 9);
    const ORVRect row(2, 3, 12, 4);
    ORVBackground::DrawFill(&c.context, 2, row, row, kFrom, kTo, 0);
    for (int x = 2; x < 12; ++x) EXPECT_EQ(c.dib.Get(x, 3), Rgb(kFrom));
  }
  // Direction 4, type 3: nothing.
  for (auto [type, direction] : {std::pair{2, 4}, std::pair{2, -1}, std::pair{3, 0}}) {
    Canvas24 c(14, 9);
    ORVBackground::DrawFill(&c.context, type, kObject, kObject, kFrom, kTo, direction);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 14; ++x) ASSERT_EQ(c.dib.Get(x, y), kMarker);
  }
}

TEST(BackgroundLineGradientTest, AHugeDamagedRectangleDrawsOnlyItsVisibleSteps) {
  TestApp app;
  // A rectangle of about 2^32 pixels a side, seen through a 4 x 4 clip.
  const ORVRect huge(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2);
  for (int32_t direction : {0, 1, 2, 3}) {
    Canvas24 c(8, 8);
    ORVBackground::DrawFill(&c.context, 2, huge, ORVRect(2, 2, 6, 6), kFrom, kTo, direction);
    // Rows and columns are painted; the diagonals' lines are longer than
    // the device takes, which is no matter: the point is that it ends.
    if (direction < 2) {
      EXPECT_NE(c.dib.Get(3, 3), kMarker) << direction;
    }
    // This pixel is outside the clip, so it has to survive in all four directions, diagonals
    // included.
    EXPECT_EQ(c.dib.Get(1, 1), kMarker) << direction;
  }
}

TEST(BackgroundLineGradientTest, RowsPaintWhatTheLinesPaint) {
  TestApp app;
  // Sizes wide, tall, square and thin; clips inside, across and beyond the
  // object; the context's origin moved.
  struct Case {
    ORVRect object, clip;
    // The last case needs this: its object starts at (40, 30), outside the 24 x 20 picture, unless
    // the origin moves it into view.
    ORVPoint origin;
  } cases[] = {
      {ORVRect(2, 1, 12, 7), ORVRect(2, 1, 12, 7), ORVPoint(0, 0)},
      {ORVRect(0, 0, 7, 19), ORVRect(0, 0, 7, 19), ORVPoint(0, 0)},
      {ORVRect(1, 1, 21, 21), ORVRect(4, 3, 15, 20), ORVPoint(0, 0)},
      {ORVRect(0, 3, 24, 4), ORVRect(0, 0, 24, 20), ORVPoint(0, 0)},
      {ORVRect(5, 0, 6, 20), ORVRect(0, 0, 24, 20), ORVPoint(0, 0)},
      {ORVRect(-6, -4, 30, 26), ORVRect(-6, -4, 30, 26), ORVPoint(0, 0)},
      {ORVRect(40, 30, 60, 45), ORVRect(40, 30, 60, 45), ORVPoint(38, 27)},
  };
  const COLORREF from = RGB(0, 255, 17), to = RGB(255, 3, 200);
  for (const Case& c : cases) {
    for (int32_t direction : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << c.object.left << "," << c.object.top << " " << c.object.Width() << "x"
                                      << c.object.Height() << " direction " << direction);
      Canvas24 lines(24, 20), rows(24, 20);
      // One-bit masks that start at 0, so each bit set afterwards was set by the gradient under
      // test. They have to be attached before drawing.
      DibDC lineMask(24, 20, 1), rowMask(24, 20, 1);
      lineMask.Fill(0);
      rowMask.Fill(0);
      lines.context.SetMaskDC(lineMask.dc);
      rows.context.SetMaskDC(rowMask.dc);
      lines.context.SetOrigin(c.origin.x, c.origin.y);
      rows.context.SetOrigin(c.origin.x, c.origin.y);
      // Both routines are called directly instead of through DrawFill, so that each runs on the
      // same kind of 24-bit picture and neither is chosen by depth.
      ORVBackground::DrawLineGradient(&lines.context, c.object, c.clip, from, to, direction);
      ORVBackground::DrawRowGradient(&rows.context, c.object, c.clip, from, to, direction);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
          ASSERT_EQ(rows.dib.Get(x, y), lines.dib.Get(x, y)) << x << "," << y;
          // Comparing the mask too catches a routine that paints the right colours but records a
          // different covered area.
          ASSERT_EQ(rowMask.Get(x, y), lineMask.Get(x, y)) << "mask " << x << "," << y;
        }
    }
  }
}

// ---- solid fills

TEST(BackgroundSolidTest, AnExactColourPaintsTheClipAndADitheredOneTheObject) {
  TestApp app;
  app.palette = std::make_unique<ORVPalette>();
  app.palette->SetDefault();
  const ORVRect clip(4, 2, 7, 5);
  // 24 bits: exact.
  {
    Canvas24 c(14, 9);
    ORVBackground::DrawFill(&c.context, 1, kObject, clip, kFrom, kTo, 0);
    EXPECT_EQ(c.dib.Get(5, 3), Rgb(kFrom));
    EXPECT_EQ(c.dib.Get(kObject.left, kObject.top), kMarker);
  }
  // 8 bits: a colour outside the palette is the device's nearest entry, so
  // the whole object is painted; one in the palette only the clip.
  RGBQUAD* table = app.palette->GetColourTable();
  // Taken from the table itself, so this colour is certain to have an exact entry.
  const COLORREF inPalette = RGB(table[40].rgbRed, table[40].rgbGreen, table[40].rgbBlue);
  for (COLORREF colour : {inPalette, RGB(3, 200, 97)}) {
    DibDC dib(14, 9, 8, table, 256);
    dib.Fill(0);
    ORVDrawContext context(dib.dc, nullptr);
    // Whether the colour is exact is asked of the device rather than assumed, so the expectation
    // below follows the palette that is really selected.
    const bool exact = GetNearestColor(dib.dc, colour) == colour;
    ORVBackground::DrawFill(&context, 1, kObject, clip, colour, 0, 0);
    const uint32_t index = uint32_t(app.palette->NearestIndex(colour));
    EXPECT_EQ(dib.Get(5, 3), index);
    // The object's corner (2, 1) lies outside the clip, which starts at (4, 2). It keeps the
    // initial 0 when the colour is exact and takes the fill's index when it is not.
    EXPECT_EQ(dib.Get(kObject.left, kObject.top), exact ? 0u : index);
    EXPECT_EQ(dib.Get(0, 0), 0u);
  }
}

// ---- the 16-bit gradient

// A pixel surface of a given depth over a picture the test reads: 16 bits
// hand out 24-bit pixels, as the 16-bit lock does; 8 bits the palette's.
class PixelSurface : public ORVDrawingSurface {
 public:
  // bits, dib, mask and context are initialised in the order they are declared, and context needs
  // dib.dc. Passing this as the surface is what lets a fill reach LockBits, unlike the plain
  // 24-bit canvas above.
  PixelSurface(int w, int h, int answeredBits = 16, const RGBQUAD* colours = nullptr)
      : bits(answeredBits), dib(w, h, answeredBits == 8 ? 8 : 24, colours, colours ? 256 : 0), mask(w, h, 1),
        context(dib.dc, this) {
    bounds = ORVRect(0, 0, w, h);
    // At 8 bits index 7 does the marker's work: a pixel still holding it counts as untouched.
    dib.Fill(answeredBits == 8 ? 7 : kMarker);
    mask.Fill(0);
    context.SetMaskDC(mask.dc);
  }
  ORVDrawContext* GetDrawContext() override { return &context; }
  // The incoming rectangle is ignored and the whole picture is answered, so a fill has to limit
  // itself to its object and clip. No mask bits are handed out; the mask can still be reached
  // through the context's mask DC.
  void LockBits(void** pixels, void** maskBits, BITMAPINFO** header, ORVRect& rect) override {
    if (maskBits) *maskBits = nullptr;
    if (failLock) {
      // Nothing locked: an empty rectangle and no pixels.
      *pixels = nullptr;
      *header = nullptr;
      rect = ORVRect(0, 0, 0, 0);
      return;
    }
    *pixels = dib.bits_;
    *header = dib.header;
    rect = bounds;
  }
  // Counts only releases that write back. One shows that a fill went through the pixels, zero that
  // it drew with lines.
  void UnlockBits(BOOL writeBack) override { unlockedWithWriteBack += writeBack ? 1 : 0; }
  int32_t GetBitsPerPixel() override { return bits; }
  void Scroll(const ORVRect& r, int32_t, int32_t, ORVRect& repaint) override { repaint = r; }
  void PaintRect(const ORVRect&) override {}

  int32_t bits;
  DibDC dib, mask;
  ORVDrawContext context;
  bool failLock = false;
  int unlockedWithWriteBack = 0;
};
using HighColourSurface = PixelSurface;

TEST(BackgroundHighColourTest, TruncatedChannelsCarryTheirRemainderAlongTheRow) {
  TestApp app;
  HighColourSurface s(6, 3);
  // Red 0 to 20 over four pixels: terms 0, 5, 10, 15 store 0, 0, 8, 16.
  ORVBackground::DrawFill(&s.context, 2, ORVRect(1, 1, 5, 2), ORVRect(1, 1, 5, 2), RGB(0, 0, 0), RGB(20, 0, 0), 1);
  const uint32_t want[] = {0, 0, 8 << 16, 16 << 16};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.dib.Get(1 + x, 1), want[x]) << x;
  EXPECT_EQ(s.dib.Get(0, 1), kMarker);
  EXPECT_EQ(s.dib.Get(5, 1), kMarker);
  EXPECT_EQ(s.dib.Get(1, 0), kMarker);
  EXPECT_EQ(s.unlockedWithWriteBack, 1);
}

TEST(BackgroundHighColourTest, TheTermsOfEveryDirection) {
  TestApp app;
  // Blue 0 to 248 over 4 x 3; each stored value is the term plus the
  // carried error with its low 3 bits cleared, computed here by hand.
  const ORVRect r(0, 0, 4, 3);
  const int d = 248, h = d / 2;
  for (int32_t direction : {0, 1, 2, 3}) {
    SCOPED_TRACE(direction);
    HighColourSurface s(4, 3);
    ORVBackground::DrawFill(&s.context, 2, r, r, RGB(0, 0, 0), RGB(0, 0, 248), direction);
    for (int Y = 0; Y < 3; ++Y) {
      int error = 0;
      for (int X = 0; X < 4; ++X) {
        // Here rows divide by the full height, not by the height less one as the lines do, so the
        // last row reaches 165 and not 248. The diagonals give each axis half the range and
        // truncate the two parts separately: pixel (1, 1) in direction 2 is 31 + 41 = 72.
        const int term = direction == 0   ? Y * d / 3
                         : direction == 1 ? X * d / 4
                         : direction == 2 ? X * h / 4 + Y * h / 3
                                          : (4 - X) * h / 4 + Y * h / 3;
        // With the top-to-bottom term 82 of row 1, the sums are 82, 84, 86 and 88, stored as 80,
        // 80, 80 and 88. The ceiling of 255 is not reached here, as the largest term is 206 and
        // the carry at most 7.
        const int v = std::min(255, term + error);
        EXPECT_EQ(s.dib.Get(X, Y), uint32_t(v & 0xF8)) << X << "," << Y;
        error = v - (v & 0xF8);
      }
    }
  }
}

TEST(BackgroundHighColourTest, AClipRestartsTheCarriedErrorAtItsLeftEdge) {
  TestApp app;
  // Red 0 to 28 over four pixels: terms 0, 7, 14, 21. Whole: 0, 0, 16, 24;
  // from column 2 on its own the carried 7 is lost: 8, 24.
  const ORVRect r(0, 0, 4, 1);
  HighColourSurface whole(4, 1), part(4, 1);
  ORVBackground::DrawFill(&whole.context, 2, r, r, RGB(0, 0, 0), RGB(28, 0, 0), 1);
  part.context.SetClipRect(ORVRect(2, 0, 4, 1));
  ORVBackground::DrawFill(&part.context, 2, r, ORVRect(2, 0, 4, 1), RGB(0, 0, 0), RGB(28, 0, 0), 1);
  EXPECT_EQ(whole.dib.Get(2, 0), 16u << 16);
  EXPECT_EQ(whole.dib.Get(3, 0), 24u << 16);
  EXPECT_EQ(part.dib.Get(2, 0), 8u << 16);
  // Both pictures agree again here: the whole one has 21 + 5 = 26, this one 21 + 6 = 27, and both
  // are stored as 24.
  EXPECT_EQ(part.dib.Get(3, 0), 24u << 16);
  EXPECT_EQ(part.dib.Get(1, 0), kMarker);
}

TEST(BackgroundHighColourTest, NoPixelsOrAnUnknownDirectionStillMarkTheMask) {
  TestApp app;
  const ORVRect r(1, 1, 4, 3);
  for (bool failLock : {false, true}) {
    HighColourSurface s(5, 4);
    s.failLock = failLock;
    // The pass with a working lock uses the unknown direction 4 and the pass with a failing lock
    // the valid direction 1, so each reason for writing no pixels is tested by itself.
    ORVBackground::DrawFill(&s.context, 2, r, r, RGB(0, 0, 0), RGB(200, 0, 0), failLock ? 1 : 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        EXPECT_EQ(s.dib.Get(x, y), kMarker);
        EXPECT_EQ(s.mask.Get(x, y), inside ? 1u : 0u) << x << "," << y;
      }
  }
}

TEST(BackgroundHighColourTest, ALockedAreaSmallerThanTheObjectBoundsTheWrites) {
  TestApp app;
  // The object reaches past the pixels on every side; only those are written.
  HighColourSurface s(4, 3);
  // Rows 50 to 52 of a 110-row object fall on the picture. A loop over the whole object would
  // write outside the bitmap's memory. The fill has no red and the marker does, so a painted pixel
  // cannot be mistaken for an untouched one.
  ORVBackground::DrawFill(&s.context, 2, ORVRect(-50, -50, 60, 60), ORVRect(-50, -50, 60, 60), RGB(0, 0, 0),
                          RGB(0, 0, 255), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_NE(s.dib.Get(x, y), kMarker);
}

// ---- the 8-bit gradient

struct Palette8 {
  Palette8() {
    // The dithered fill depends on the app having a palette; the last test of this group shows
    // what happens without one.
    app.palette = std::make_unique<ORVPalette>();
    app.palette->SetDefault();
  }
  TestApp app;
};

TEST(BackgroundPaletteTest, DitheredPixelsFollowTheNoiseAndTheCarriedError) {
  Palette8 p;
  ORVPalette* palette = p.app.palette.get();
  const RGBQUAD* table = palette->GetColourTable();
  const ORVRect r(1, 1, 7, 4);  // 6 x 3
  const COLORREF c1 = RGB(20, 90, 200), c2 = RGB(230, 30, 60);
  PixelSurface s(8, 5, 8, table);
  DibDC& dib = s.dib;
  orv::crt::srand(1);
  ORVBackground::DrawFill(&s.context, 2, r, r, c1, c2, 1);
  // The value that follows the fill's draws. If the replay below takes the same number, 6 x 3 =
  // 18, its next value is this one too, which is how the count of draws is checked.
  const int after = orv::crt::rand();

  // The same arithmetic, worked here pixel by pixel from the same generator.
  orv::crt::srand(1);
  const int d[3] = {GetRValue(c2) - GetRValue(c1), GetGValue(c2) - GetGValue(c1), GetBValue(c2) - GetBValue(c1)};
  const int start[3] = {GetRValue(c1), GetGValue(c1), GetBValue(c1)};
  for (int Y = 0; Y < 3; ++Y) {
    int e[3] = {0, 0, 0};
    for (int X = 0; X < 6; ++X) {
      // From -4 to 3, drawn once a pixel and shared by the three channels. Drawing per channel, or
      // visiting pixels in another order, would pair the numbers with the wrong pixels.
      const int noise = orv::crt::rand() % 8 - 4;
      int v[3];
      // At X = 1 the terms are 20 + 35 = 55, 90 - 10 = 80 and 200 - 23 = 177 before error and
      // noise. Both can push a channel past either end, hence the clamp.
      for (int k = 0; k < 3; ++k) v[k] = std::clamp(start[k] + X * d[k] / 6 + e[k] + noise, 0, 255);
      const int index = palette->InverseLookup(RGB(v[0], v[1], v[2]));
      ASSERT_EQ(dib.Get(1 + X, 1 + Y), uint32_t(index)) << X << "," << Y;
      // The error is the clamped value less the entry really stored, so what the clamp cut off is
      // not carried on. It also depends on the entry chosen, so another lookup could change the
      // rest of the row.
      e[0] = v[0] - table[index].rgbRed;
      e[1] = v[1] - table[index].rgbGreen;
      e[2] = v[2] - table[index].rgbBlue;
    }
  }
  // One draw of the generator a pixel, and nothing outside the object.
  EXPECT_EQ(orv::crt::rand(), after);
  EXPECT_EQ(dib.Get(0, 0), 7u);
  EXPECT_EQ(dib.Get(7, 4), 7u);
}

TEST(BackgroundPaletteTest, EveryDirectionDithersFromTheObjectsCornerInsideAClip) {
  Palette8 p;
  ORVPalette* palette = p.app.palette.get();
  const RGBQUAD* table = palette->GetColourTable();
  // 7 x 5 object; the clip leaves out its first two columns and first row,
  // so terms count from the object's corner but errors restart at column 3.
  const ORVRect r(1, 1, 8, 6), clip(3, 2, 10, 6);
  const int W = 7, H = 5;
  // Red falls, green rises, and blue differs by 1, so its term truncates to 0 at every pixel and
  // only noise and error move it.
  const COLORREF c1 = RGB(250, 10, 128), c2 = RGB(5, 240, 129);
  const int start[3] = {GetRValue(c1), GetGValue(c1), GetBValue(c1)};
  const int d[3] = {GetRValue(c2) - start[0], GetGValue(c2) - start[1], GetBValue(c2) - start[2]};
  for (int32_t direction : {0, 1, 2, 3}) {
    SCOPED_TRACE(direction);
    PixelSurface s(10, 7, 8, table);
    s.context.SetClipRect(clip);
    orv::crt::srand(7);
    ORVBackground::DrawFill(&s.context, 2, r, clip, c1, c2, direction);
    orv::crt::srand(7);
    // Starting at row 1 and column 2 also means that clipped pixels draw no random number: the
    // fill takes 4 x 5 = 20, not 35.
    for (int Y = 1; Y < H; ++Y) {
      int e[3] = {0, 0, 0};
      for (int X = 2; X < W; ++X) {
        const int noise = orv::crt::rand() % 8 - 4;
        int v[3];
        for (int k = 0; k < 3; ++k) {
          // Halved before it is multiplied, with truncation toward zero: -245 becomes -122, 230
          // becomes 115 and 1 becomes 0.
          const int h = d[k] / 2;
          const int term = direction == 0   ? Y * d[k] / H
                           : direction == 1 ? X * d[k] / W
                           : direction == 2 ? X * h / W + Y * h / H
                                            : (W - X) * h / W + Y * h / H;
          v[k] = std::clamp(start[k] + term + e[k] + noise, 0, 255);
        }
        const int index = palette->InverseLookup(RGB(v[0], v[1], v[2]));
        ASSERT_EQ(s.dib.Get(1 + X, 1 + Y), uint32_t(index)) << X << "," << Y;
        e[0] = v[0] - table[index].rgbRed;
        e[1] = v[1] - table[index].rgbGreen;
        e[2] = v[2] - table[index].rgbBlue;
      }
    }
    // Outside the object or the clip nothing is written.
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 10; ++x)
        if (!(x >= 3 && x < 8 && y >= 2 && y < 6)) {
          EXPECT_EQ(s.dib.Get(x, y), 7u) << x << "," << y;
        }
  }
}

TEST(BackgroundPaletteTest, RedrawsDifferAt8BitsAndNotAt24) {
  Palette8 p;
  const ORVRect r(0, 0, 16, 8);
  const COLORREF c1 = RGB(40, 40, 40), c2 = RGB(220, 220, 220);
  auto draw8 = [&] {
    PixelSurface s(16, 8, 8, p.app.palette->GetColourTable());
    ORVBackground::DrawFill(&s.context, 2, r, r, c1, c2, 2);
    std::vector<uint32_t> out;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) out.push_back(s.dib.Get(x, y));
    return out;
  };
  auto draw24 = [&] {
    Canvas24 c(16, 8);
    ORVBackground::DrawFill(&c.context, 2, r, r, c1, c2, 2);
    std::vector<uint32_t> out;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) out.push_back(c.dib.Get(x, y));
    return out;
  };
  // The generator is not seeded between the two calls, so the second picture gets later numbers.
  // Seeding inside draw8 would make them equal and break this check.
  EXPECT_NE(draw8(), draw8());
  EXPECT_EQ(draw24(), draw24());
}

TEST(BackgroundPaletteTest, WithoutAPaletteTheLinesAreDrawn) {
  TestApp app;  // no palette
  ORVPalette fallback;
  fallback.SetDefault();
  // The surface gets a colour table, but the app's palette stays unset, and that is the condition
  // under test.
  PixelSurface s(8, 4, 8, fallback.GetColourTable());
  ORVBackground::DrawFill(&s.context, 2, ORVRect(0, 0, 8, 4), ORVRect(0, 0, 8, 4), RGB(0, 0, 0), RGB(255, 255, 255), 0);
  EXPECT_EQ(s.dib.Get(0, 0), uint32_t(fallback.NearestIndex(RGB(0, 0, 0))));
  // The last row is exactly white because lines divide by the height less one, 3. The dithered
  // fill would divide by 4 and add noise.
  EXPECT_EQ(s.dib.Get(0, 3), uint32_t(fallback.NearestIndex(RGB(255, 255, 255))));
  EXPECT_EQ(s.unlockedWithWriteBack, 0);  // drawn, not locked
}

// ---- the object

// A picture on the background, empty or not.
class ImageChild : public ORVImage {
 public:
  // The type goes into the class id, so one class can stand for either kind of picture used below,
  // 3 or 6. The empty flag is the answer to IsEmpty whatever its argument.
  ImageChild(uint16_t type, bool empty) : ORVImage(ORVObjectCode(1, type, 0).GetClassId(), 9), empty(empty) {}
  ORVImageProperties* GetImageProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override { return nullptr; }
  BOOL IsEmpty(BOOL) override { return empty ? TRUE : FALSE; }
  ORVImageProperties properties;
  bool empty;
};

// Any other kind on the background.
class OtherChild : public ORVGraphicalObject {
 public:
  explicit OtherChild(uint16_t type) : ORVGraphicalObject(ORVObjectCode(1, type, 0).GetClassId(), 9) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override { return nullptr; }
  BOOL IsEmpty(BOOL) override { return FALSE; }
  ORVGraphicalObjectProperties properties;
};

TEST(BackgroundObjectTest, EmptinessFollowsTheType) {
  for (int32_t type : {0, 1, 2, 3}) {
    ORVPlayerBackground b(ORVObjectCode(1, 0, 0).GetClassId(), 1);
    b.GetBackgroundProperties()->type = type;
    // Type 3 counts as not empty although DrawFill paints nothing for it: emptiness asks only
    // whether the type is 0. With no children both forms of the question agree.
    EXPECT_EQ(b.IsEmpty(TRUE), type == 0 ? TRUE : FALSE) << type;
    EXPECT_EQ(b.IsEmpty(FALSE), type == 0 ? TRUE : FALSE) << type;
    // Cleared first, so that a flag found afterwards can only come from this call.
    b.GetFlags().Reset();
    b.ComputeFlags();
    EXPECT_EQ(b.GetFlags().Has(ORVDrawFlags::kEmptySubtree), type == 0) << type;
  }
  // A type-0 background with a picture on it is empty only on its own.
  ORVPlayerBackground b(ORVObjectCode(1, 0, 0).GetClassId(), 1);
  b.InsertAfter(new ImageChild(3, false), nullptr);
  EXPECT_EQ(b.IsEmpty(FALSE), TRUE);
  EXPECT_EQ(b.IsEmpty(TRUE), FALSE);
}

TEST(BackgroundObjectTest, ASolidFillWithoutAPictureOnItKeepsNoBuffer) {
  struct Case {
    int32_t type;
    int childType;  // 0: none
    bool childEmpty;
    // A buffer is expected except for a solid fill without a non-empty picture on it. Children of
    // type 3 and 6 count as pictures, one of type 7 does not; a gradient is buffered even with no
    // child.
    bool buffered;
  } cases[] = {{1, 0, false, false}, {1, 3, false, true}, {1, 6, false, true}, {1, 3, true, false},
               {1, 7, false, false}, {2, 0, false, true}, {0, 3, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.childType << (c.childEmpty ? " empty" : ""));
    ORVPlayerBackground b(ORVObjectCode(1, 0, 0).GetClassId(), 1);
    b.GetBackgroundProperties()->type = c.type;
    if (c.childType == 7) b.InsertAfter(new OtherChild(7), nullptr);
    else if (c.childType) b.InsertAfter(new ImageChild(uint16_t(c.childType), c.childEmpty), nullptr);
    b.GetFlags().Reset();
    b.ComputeFlags();
    EXPECT_EQ(b.GetFlags().Has(ORVDrawFlags::kBuffered), c.buffered);
  }
}

TEST(BackgroundObjectTest, ACloneDrawsTheSameFill) {
  TestApp app;
  ORVPlayerBackground b(ORVObjectCode(1, 0, 0).GetClassId(), 1);
  Properties* p = b.GetBackgroundProperties();
  p->type = 2, p->colour1 = kFrom, p->colour2 = kTo, p->direction = 3;
  b.SetRect(kObject);
  std::unique_ptr<ORVObject> copy(b.Clone());
  auto* clone = dynamic_cast<ORVPlayerBackground*>(copy.get());
  ASSERT_NE(clone, nullptr);
  Canvas24 a(14, 9), c(14, 9);
  b.DrawContents(kObject, &a.context);
  clone->DrawContents(kObject, &c.context);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 14; ++x) ASSERT_EQ(a.dib.Get(x, y), c.dib.Get(x, y)) << x << "," << y;
  // Ties the comparison to a known colour, since two untouched pictures would also be equal. The
  // top right pixel is step 10 - 9 + 0 = 1 of 20: red 22, green 190, blue 45.
  EXPECT_EQ(a.dib.Get(kObject.right - 1, kObject.top), Step(kFrom, kTo, 1, 20));
}

}  // namespace
