/*
 * Draws through ORVDrawContext into small in-memory bitmaps and compares single pixels and mask
 * bits with values worked out from integer formulas. Canvas joins a 24-bit bitmap, an optional
 * one-bit mask and a context; MaskOnly has no pixel DC, and the last tests use fixture surfaces,
 * whose pixels are reached through locks. A TestApp is built first in each test, since the tests
 * read its error list and set its hasMmx flag. Calls take page coordinates while Get takes bitmap
 * coordinates, so an expected position is the page position minus the origin.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/draw_context.h"
#include "graphics_fixture.h"

using namespace graphics_test;

namespace {

// What GetClipBox answers when no clip is set. All four edges count, because a clip that is merely
// empty must stay distinct from having none.
const ORVRect kNone(0, 0, -1, -1);

// Packs red into the high byte, the order that Fill, Set and Get use here. The RGB macro puts red
// in the low byte, so the two are not interchangeable: Rgb(255, 0, 0) is 0xFF0000 but RGB(255, 0,
// 0) is 0x0000FF.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Each product is truncated on its own, so a blend of equal colours can lose a step: s = d = 255
// at level 128 gives 127 + 127 = 254. Dividing the sum instead would give 255 and break the
// expectations built on this.
int Scalar(int s, int d, int level) { return (s * level) / 256 + (d * (256 - level)) / 256; }

// A colour context over a 24-bit bitmap, with a mask when asked.
struct Canvas {
  Canvas(int w, int h, bool masked = false) : pixels(w, h, 24), mask(w, h, 1), context(pixels.dc, nullptr) {
    pixels.Fill(0);
    mask.Fill(0);
    // Without this call the mask bitmap still exists but the context has not been given it, so its
    // bits say nothing about the drawing.
    if (masked) context.SetMaskDC(mask.dc);
  }
  DibDC pixels;
  DibDC mask;
  // Declared last so that it is built after the bitmaps whose DCs it is given and destroyed before
  // them.
  ORVDrawContext context;
};

// A context with only a mask.
struct MaskOnly {
  MaskOnly(int w, int h) : mask(w, h, 1), context(nullptr, nullptr) {
    mask.Fill(0);
    context.SetMaskDC(mask.dc);
  }
  DibDC mask;
  ORVDrawContext context;
};

}  // namespace

TEST(DrawContext, ClipIsOneRectangleInPageCoordinates) {
  TestApp app;
  Canvas c(10, 10);
  c.context.SetOrigin(100, 200);
  EXPECT_TRUE(SameRect(c.context.GetClipBox(), kNone));
  // The right and bottom edges are exclusive. With the origin at (100, 200) this clip covers
  // pixels 2 to 5 on both axes, so (5, 5) is painted below and (6, 3) is not.
  c.context.SetClipRect(ORVRect(102, 202, 106, 206));
  EXPECT_TRUE(SameRect(c.context.GetClipBox(), ORVRect(102, 202, 106, 206)));
  c.context.SelectPen(RGB(255, 0, 0));
  c.context.SelectBrush(RGB(255, 0, 0));
  c.context.DrawRectangle(ORVRect(100, 200, 110, 210));
  EXPECT_EQ(c.pixels.Get(2, 2), Rgb(255, 0, 0));
  EXPECT_EQ(c.pixels.Get(5, 5), Rgb(255, 0, 0));
  EXPECT_EQ(c.pixels.Get(1, 3), 0u);
  EXPECT_EQ(c.pixels.Get(6, 3), 0u);

  // Outside the current clip: everything is clipped.
  c.context.SetClipRect(ORVRect(100, 200, 101, 201));
  // SetClipRect narrows the current clip instead of replacing it: columns 100..101 and 102..106
  // share nothing, so the box has no width and the green rectangle leaves (3, 3) red.
  ORVRect box = c.context.GetClipBox();
  EXPECT_EQ(box.Width(), 0);
  c.context.SelectBrush(RGB(0, 255, 0));
  c.context.DrawRectangle(ORVRect(100, 200, 110, 210));
  EXPECT_EQ(c.pixels.Get(3, 3), Rgb(255, 0, 0));

  // Passing the no-clip rectangle lifts the clip. An ordinary larger rectangle would not do, as it
  // would only be intersected with the empty clip.
  c.context.SetClipRect(kNone);
  EXPECT_TRUE(SameRect(c.context.GetClipBox(), kNone));
  c.context.DrawRectangle(ORVRect(100, 200, 110, 210));
  EXPECT_EQ(c.pixels.Get(8, 8), Rgb(0, 255, 0));

  // A rectangle ending at -1 is a real rectangle, not the no-clip mark.
  c.context.SetOrigin(0, 0);
  c.context.SetClipRect(ORVRect(0, 0, 5, 5));
  // The intersection with (0, 0, 5, 5) is empty. Recognising the no-clip mark by its right and
  // bottom edges alone would lift the clip here.
  c.context.SetClipRect(ORVRect(-5, -5, -1, -1));
  EXPECT_EQ(c.context.GetClipBox().Width(), 0);
  EXPECT_FALSE(SameRect(c.context.GetClipBox(), kNone));
  c.context.RemoveClip();
  EXPECT_TRUE(app.errors.empty());
}

TEST(DrawContext, StateRestoresOriginAndClip) {
  TestApp app;
  Canvas c(10, 10);
  c.context.SetOrigin(5, 7);
  {
    // The state object saves on construction and restores when its scope ends, so the braces
    // around it decide when the checks may run.
    ORVDrawContextState s(c.context);
    c.context.SetOrigin(0, 0);
    c.context.SetClipRect(ORVRect(1, 1, 2, 2));
  }
  EXPECT_EQ(c.context.GetOrigin().x, 5);
  EXPECT_EQ(c.context.GetOrigin().y, 7);
  // No clip existed when the state was saved, so restoring has to remove the (1, 1, 2, 2) clip
  // altogether.
  EXPECT_TRUE(SameRect(c.context.GetClipBox(), kNone));

  c.context.SetClipRect(ORVRect(6, 8, 9, 12));
  {
    ORVDrawContextState outer(c.context);
    c.context.SetClipRect(ORVRect(7, 9, 20, 20));
    // (6, 8, 9, 12) and (7, 9, 20, 20) meet in (7, 9, 9, 12).
    EXPECT_TRUE(SameRect(c.context.GetClipBox(), ORVRect(7, 9, 9, 12)));
    {
      ORVDrawContextState inner(c.context);
      c.context.SetOrigin(-3, -3);
      c.context.SetClipRect(ORVRect(100, 100, 200, 200));  // outside: empty
    }
    // A restore has to put the saved clip in place of the current one; intersecting it with the
    // empty inner clip would leave nothing.
    EXPECT_TRUE(SameRect(c.context.GetClipBox(), ORVRect(7, 9, 9, 12)));
  }
  EXPECT_TRUE(SameRect(c.context.GetClipBox(), ORVRect(6, 8, 9, 12)));
}

TEST(DrawContext, ShapesAndTextAreRepeatedInTheMask) {
  TestApp app;
  Canvas c(40, 20, true);
  c.pixels.Fill(Rgb(255, 255, 255));
  c.context.SetOrigin(10, 10);
  c.context.SetTextColour(RGB(0, 0, 0));
  c.context.SetBkMode(TRANSPARENT);
  LOGFONT lf{};
  // A negative height asks GDI for a character height rather than a cell height.
  lf.lfHeight = -14;
  std::strcpy(lf.lfFaceName, "Arial");
  c.context.CreateOwnedFont(lf);
  // Which pixels a glyph covers depends on the font, so the loop does not name any. It requires
  // that every pixel that is no longer white has its mask bit set, and that no other bit is.
  c.context.OutputText(12, 12, "HW", 2);
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      bool dark = c.pixels.Get(x, y) != Rgb(255, 255, 255);
      EXPECT_EQ(dark, c.mask.Get(x, y) == 1) << x << "," << y;
      inked += dark;
    }
  // Two untouched bitmaps would also agree everywhere, so some ink has to be present for the
  // comparison to mean anything.
  EXPECT_GT(inked, 10);
  c.context.ReleaseFont();

  c.mask.Fill(0);
  c.context.SelectPen(RGB(0, 0, 255));
  c.context.SelectBrush(RGB(0, 0, 255));
  c.context.DrawEllipse(ORVRect(10, 10, 30, 30));
  EXPECT_EQ(c.pixels.Get(10, 10), Rgb(0, 0, 255));  // centre
  EXPECT_EQ(c.mask.Get(10, 10), 1u);
  EXPECT_EQ(c.mask.Get(0, 0), 0u);  // corner outside the ellipse
  // In bitmap coordinates the corners are (30, 0), (39, 0) and (30, 9), and the slanted edge runs
  // where x + y = 39. So (31, 2), with sum 33, is inside and (38, 8), with sum 46, is outside.
  POINT tri[3] = {{40, 10}, {49, 10}, {40, 19}};
  c.context.DrawPolygon(tri, 3);
  EXPECT_EQ(tri[1].x, 49);  // moved back after the call
  EXPECT_EQ(c.mask.Get(31, 2), 1u);
  EXPECT_EQ(c.mask.Get(38, 8), 0u);
  // All four control points share y = 28, so the curve is a straight line along bitmap row 18,
  // from column 0 to 30.
  POINT curve[4] = {{10, 28}, {20, 28}, {30, 28}, {40, 28}};
  c.context.DrawPolyBezier(curve, 4);
  EXPECT_EQ(c.mask.Get(20, 18), 1u);
  EXPECT_EQ(curve[0].x, 10);
  // A fill inside an outline, on both: the mask's outline is white, so its
  // fill stops at the same boundary colour only when that colour is white.
  Canvas f(12, 12, true);
  f.context.SelectPen(RGB(255, 255, 255));
  // The null brush leaves the inside of the outline untouched, so there is still something for
  // FloodFill to fill.
  f.context.SelectNullBrush();
  f.context.DrawRectangle(ORVRect(2, 2, 10, 10));
  f.context.SelectBrush(RGB(0, 255, 0));
  f.context.FloodFill(5, 5, RGB(255, 255, 255));
  EXPECT_EQ(f.pixels.Get(5, 5), Rgb(0, 255, 0));
  EXPECT_EQ(f.pixels.Get(0, 0), 0u);
  EXPECT_EQ(f.mask.Get(5, 5), 1u);
  EXPECT_EQ(f.mask.Get(0, 0), 0u);
  // Even black output counts as drawn: the pixels become 0 while the mask bits become 1. The block
  // covers bitmap columns 35 and 36 in rows 0 and 1.
  c.context.PatBlt(45, 10, 2, 2, BLACKNESS);
  EXPECT_EQ(c.pixels.Get(35, 0), 0u);
  EXPECT_EQ(c.mask.Get(36, 1), 1u);
  c.context.MaskRectTransparent(ORVRect(45, 10, 47, 12));
  EXPECT_EQ(c.mask.Get(36, 1), 0u);
  c.context.MaskPixelOpaque(45, 11);
  EXPECT_EQ(c.mask.Get(35, 1), 1u);
  EXPECT_TRUE(app.errors.empty());
}

TEST(DrawContext, MaskOnlyContextChangesOnlyItsMask) {
  TestApp app;
  MaskOnly m(16, 16);
  ORVDrawContext& c = m.context;
  // With the origin at (4, 4), page (4, 4) is mask bit (0, 0).
  c.SetOrigin(4, 4);
  c.SelectPen(RGB(9, 9, 9));
  c.SelectBrush(RGB(9, 9, 9));
  c.DrawRectangle(ORVRect(4, 4, 8, 8));
  EXPECT_EQ(m.mask.Get(1, 1), 1u);
  c.SelectStyledPen(2, RGB(1, 2, 3), PS_SOLID);
  c.DrawLine(4, 18, 19, 18);
  EXPECT_EQ(m.mask.Get(8, 14), 1u);
  // FALSE selects the transparent mask colour, so the next rectangle erases bits that the first
  // one set. Brush and pen are both switched because the rectangle's border is drawn with the pen.
  c.SelectMaskBrush(FALSE);
  c.SelectMaskPen(FALSE, 1, PS_SOLID);
  c.DrawRectangle(ORVRect(4, 4, 6, 6));
  EXPECT_EQ(m.mask.Get(0, 0), 0u);
  c.SetTextColour(RGB(1, 1, 1));
  c.OutputText(4, 4, "x", 1);
  // Covers mask bits 10 to 12 on both axes. They are set although the mask brush was last made
  // transparent.
  c.PatBlt(14, 14, 3, 3, PATCOPY);
  EXPECT_EQ(m.mask.Get(11, 11), 1u);
  c.BlendFillRect(ORVRect(4, 4, 10, 10), RGB(255, 0, 0), 128);
  ORVRect r(4, 4, 8, 8);
  auto [bits, mask, header] = LockBitsOf(c, r);
  // A lock can answer a mask without pixels, so a caller has to test each pointer by itself. The
  // unlock still follows.
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(header, nullptr);
  EXPECT_NE(mask, nullptr);
  c.UnlockBits(TRUE);
  Canvas target(8, 8, true);
  c.CopyTo(&target.context, nullptr, ORVRect(4, 4, 8, 8), ORVRect(0, 0, 4, 4));
  EXPECT_EQ(target.pixels.Get(1, 1), 0u);  // no pixels of its own to copy
  EXPECT_EQ(target.mask.Get(1, 1), 1u);
  EXPECT_TRUE(app.errors.empty());
}

TEST(DrawContext, BlendArithmeticOnTrueColour) {
  TestApp app;
  struct Case {
    int level;
    int mmx;
    int s, d;
  };
  const Case cases[] = {
      {255, 0, 200, 10}, {255, 0, 255, 255}, {128, 0, 200, 10}, {128, 0, 255, 255},
      {1, 0, 200, 10},   {128, 1, 255, 255}, {200, 1, 99, 3},
  };
  // hasMmx selects the rounding: with it the two products are added before one division, without
  // it each is divided first. For s = 99, d = 3 at level 200 the sum gives 19968 / 256 = 78, while
  // separate divisions give 77 + 0 = 77.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level * 10 + k.mmx);
    app.hasMmx = k.mmx;
    Canvas src(4, 2), dst(4, 2);
    // The channels get different values, so a blend that mixes up the byte order does not pass.
    src.pixels.Fill(Rgb(k.s, k.s / 2, k.s / 3));
    dst.pixels.Fill(Rgb(k.d, k.d, 255 - k.d));
    src.context.BlendTo(&dst.context, nullptr, ORVRect(0, 0, 4, 2), ORVRect(0, 0, 4, 2), k.level, 0, 0, 0);
    auto mix = [&](int s, int d) { return k.mmx ? (s * k.level + d * (256 - k.level)) / 256 : Scalar(s, d, k.level); };
    EXPECT_EQ(dst.pixels.Get(3, 1), Rgb(mix(k.s, k.d), mix(k.s / 2, k.d), mix(k.s / 3, 255 - k.d)));
  }
  // 255 is not a plain copy.
  EXPECT_EQ(Scalar(200, 10, 255), 199 + 0);
}

// Wide rows blend as whole runs of bytes: every byte of every pixel, with
// the copy shifted inside both bitmaps and clipped, at the ends of the
// level range.
TEST(DrawContext, WideBlendsFollowTheScalarRuleInEveryByte) {
  TestApp app;
  // A row holds 37 * 3 = 111 bytes, which is no multiple of 8, so code that works in runs also has
  // a remainder to finish.
  const int width = 37, height = 3;
  // Moves by 37 per column, 101 per row and 59 per channel, modulo 256, so a read from a
  // neighbouring byte or row gives another value.
  auto value = [](int x, int y, int k) { return (x * 37 + y * 101 + k * 59) % 256; };
  for (int level : {1, 77, 128, 255, 256}) {
    SCOPED_TRACE(level);
    Canvas src(width, height), dst(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        src.pixels.Set(x, y, Rgb(value(x, y, 0), value(x, y, 1), value(x, y, 2)));
        dst.pixels.Set(x, y, Rgb(value(x, y, 3), value(x, y, 4), value(x, y, 5)));
      }
    // The blend asks for target columns 0 to 34, but 31 to 34 lie outside the clip and must keep
    // their old bytes.
    dst.context.SetClipRect(ORVRect(0, 0, 31, height));
    // Source and target are both 35 columns wide, so nothing is stretched and target column x
    // takes source column x + 2.
    src.context.BlendTo(&dst.context, nullptr, ORVRect(2, 0, 37, 3), ORVRect(0, 0, 35, 3), level, 0, 0, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t want = Rgb(value(x, y, 3), value(x, y, 4), value(x, y, 5));
        if (x < 31)
          want = Rgb(Scalar(value(x + 2, y, 0), value(x, y, 3), level), Scalar(value(x + 2, y, 1), value(x, y, 4), level),
                     Scalar(value(x + 2, y, 2), value(x, y, 5), level));
        ASSERT_EQ(dst.pixels.Get(x, y), want) << x << "," << y;
      }
  }
}

TEST(DrawContext, BlendAtLevelZeroStillMarksTheTargetMask) {
  TestApp app;
  Canvas src(4, 4), dst(4, 4, true);
  src.pixels.Fill(Rgb(255, 255, 255));
  dst.pixels.Fill(Rgb(1, 2, 3));
  // Opacity 0 leaves the colours alone, yet the area counts as drawn: bits 1 and 2 on both axes
  // are set, and 3 is the exclusive edge.
  src.context.BlendTo(&dst.context, nullptr, ORVRect(0, 0, 4, 4), ORVRect(1, 1, 3, 3), 0, 0, 0, 0);
  EXPECT_EQ(dst.pixels.Get(1, 1), Rgb(1, 2, 3));
  EXPECT_EQ(dst.mask.Get(1, 1), 1u);
  EXPECT_EQ(dst.mask.Get(2, 2), 1u);
  EXPECT_EQ(dst.mask.Get(0, 0), 0u);
  EXPECT_EQ(dst.mask.Get(3, 3), 0u);
}

TEST(DrawContext, BlendIsGatedByBothMasks) {
  TestApp app;
  Canvas src(4, 1, true), dst(4, 1);
  MaskOnly extra(4, 1);
  src.pixels.Fill(Rgb(255, 255, 255));
  // Both masks must allow a pixel. Only columns 0 and 3 have a 1 in both rows, and they receive
  // 255 * 255 / 256 = 254.
  const int own[4] = {1, 0, 1, 1}, more[4] = {1, 1, 0, 1};
  for (int x = 0; x < 4; ++x) {
    src.mask.Set(x, 0, own[x]);
    extra.mask.Set(x, 0, more[x]);
  }
  src.context.BlendTo(&dst.context, &extra.context, ORVRect(0, 0, 4, 1), ORVRect(0, 0, 4, 1), 255, 0, 0, 0);
  const int v = Scalar(255, 0, 255);
  EXPECT_EQ(dst.pixels.Get(0, 0), Rgb(v, v, v));
  EXPECT_EQ(dst.pixels.Get(1, 0), 0u);
  EXPECT_EQ(dst.pixels.Get(2, 0), 0u);
  EXPECT_EQ(dst.pixels.Get(3, 0), Rgb(v, v, v));
}

TEST(DrawContext, StretchedBlendVisitsEveryTargetPixelOnce) {
  TestApp app;
  struct Case {
    int sw, tw;
    std::vector<int> from;  // source column of each target column
  };
  // The source column is x * sw / tw, truncated. For 3 onto 5 that is 0, 0.6, 1.2, 1.8 and 2.4,
  // hence 0, 0, 1, 1, 2.
  const Case cases[] = {{2, 4, {0, 0, 1, 1}}, {4, 2, {0, 2}}, {3, 5, {0, 0, 1, 1, 2}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sw * 10 + k.tw);
    Canvas src(k.sw, 2), dst(k.tw, 4);
    for (int x = 0; x < k.sw; ++x)
      for (int y = 0; y < 2; ++y) src.pixels.Set(x, y, Rgb(40 * (x + 1), 100 * y, 0));
    // Half opacity over black exposes a pixel blended twice: 40 becomes 20 the first time, and a
    // second pass would make it 20 + 10 = 30.
    src.context.BlendTo(&dst.context, nullptr, ORVRect(0, 0, k.sw, 2), ORVRect(0, 0, k.tw, 4), 128, 0, 0, 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < k.tw; ++x)
        EXPECT_EQ(dst.pixels.Get(x, y), Rgb(Scalar(40 * (k.from[x] + 1), 0, 128), Scalar(100 * (y / 2), 0, 128), 0))
            << x << "," << y;
  }
}

TEST(DrawContext, PlainAndMaskedCopies) {
  TestApp app;
  const uint32_t S = Rgb(200, 10, 10), T = Rgb(5, 5, 90);
  {
    Canvas src(4, 4), dst(8, 8, true);
    src.pixels.Fill(S);
    dst.pixels.Fill(T);
    src.context.CopyTo(&dst.context, nullptr, ORVRect(0, 0, 2, 2), ORVRect(2, 2, 6, 6));  // stretched 2x
    EXPECT_EQ(dst.pixels.Get(2, 2), S);
    EXPECT_EQ(dst.pixels.Get(5, 5), S);
    EXPECT_EQ(dst.pixels.Get(6, 6), T);
    // The source has no mask, so the whole target rectangle is marked as covered.
    EXPECT_EQ(dst.mask.Get(5, 2), 1u);
    EXPECT_EQ(dst.mask.Get(1, 1), 0u);
  }
  struct Case {
    bool own, extra;
  };
  // The four columns run through every combination of the two mask bits.
  const int ownBits[4] = {1, 1, 0, 0}, extraBits[4] = {1, 0, 1, 0};
  for (const Case k : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(int(k.own) * 2 + int(k.extra));
    Canvas src(4, 1, k.own), dst(4, 1, true);
    MaskOnly extra(4, 1);
    src.pixels.Fill(S);
    dst.pixels.Fill(T);
    for (int x = 0; x < 4; ++x) {
      // The bits are written even when the mask is not attached, which shows that such a mask has
      // no influence.
      src.mask.Set(x, 0, ownBits[x]);
      extra.mask.Set(x, 0, extraBits[x]);
    }
    src.context.CopyTo(&dst.context, k.extra ? &extra.context : nullptr, ORVRect(0, 0, 4, 1), ORVRect(0, 0, 4, 1));
    for (int x = 0; x < 4; ++x) {
      bool shown = (!k.own || ownBits[x]) && (!k.extra || extraBits[x]);
      EXPECT_EQ(dst.pixels.Get(x, 0), shown ? S : T) << x;
      // Pixels need both masks, but the target mask collects either one. With both present, column
      // 1 has own 1 and extra 0: it keeps colour T and still ends up marked.
      bool covered = (k.own && ownBits[x]) || (k.extra && extraBits[x]);
      EXPECT_EQ(dst.mask.Get(x, 0), covered ? 1u : 0u) << x;
    }
  }
  EXPECT_TRUE(app.errors.empty());
}

TEST(DrawContext, TintOfTrueColourPixels) {
  TestApp app;
  struct Case {
    int level, old, colour, want;
  };
  // The old colour is weighted with 255 - level, unlike the 256 - level of BlendTo. So 100 tinted
  // with 255 at level 128 gives 127 + 49 = 176, and level 300 gives 298, which is cut to 255.
  const Case cases[] = {
      {0, 255, 0, 254},   // 255 - level: level 0 darkens by one step
      {256, 17, 200, 200},
      {128, 100, 255, (255 * 128) / 256 + (100 * 127) / 256},
      {300, 0, 255, 255},  // out of range: kept to a byte
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    Canvas c(3, 3, true);
    c.pixels.Fill(Rgb(k.old, k.old, k.old));
    c.context.SetOrigin(10, 10);
    c.context.BlendFillRect(ORVRect(11, 11, 12, 12), RGB(k.colour, k.colour, k.colour), int16_t(k.level));
    EXPECT_EQ(c.pixels.Get(1, 1), Rgb(k.want, k.want, k.want));
    EXPECT_EQ(c.pixels.Get(0, 1), Rgb(k.old, k.old, k.old));
    EXPECT_EQ(c.mask.Get(1, 1), 0u);  // the mask is not touched
  }
}

TEST(DrawContext, ShadowsWithoutAMask) {
  TestApp app;
  Canvas src(8, 8);
  {
    Canvas dst(10, 10);
    // The shape (1, 1, 5, 5) moved by (2, 2) is (3, 3, 7, 7), and the clip (0, 0, 6, 6) leaves
    // pixels 3 to 5 of it.
    src.context.DrawShadow(&dst.context, nullptr, ORVRect(0, 0, 6, 6), ORVRect(1, 1, 5, 5), 2, 2, RGB(255, 0, 0), 256);
    EXPECT_EQ(dst.pixels.Get(3, 3), Rgb(255, 0, 0));
    EXPECT_EQ(dst.pixels.Get(5, 5), Rgb(255, 0, 0));
    EXPECT_EQ(dst.pixels.Get(6, 6), 0u);  // clipped
    EXPECT_EQ(dst.pixels.Get(2, 2), 0u);
    // The clip used for the shadow must not remain on the target afterwards.
    EXPECT_TRUE(SameRect(dst.context.GetClipBox(), kNone));
  }
  {
    Canvas dst(10, 10);
    src.context.DrawShadow(&dst.context, nullptr, ORVRect(0, 0, 6, 6), ORVRect(1, 1, 5, 5), 2, 2, RGB(255, 0, 0), 128);
    EXPECT_EQ(dst.pixels.Get(4, 4), Rgb((255 * 128) / 256, 0, 0));
    EXPECT_EQ(dst.pixels.Get(6, 6), 0u);
    EXPECT_EQ(dst.pixels.Get(2, 4), 0u);
  }
  {
    Canvas dst(10, 10);
    src.context.DrawShadow(&dst.context, nullptr, ORVRect(0, 0, 0, 6), ORVRect(1, 1, 5, 5), 2, 2, RGB(255, 0, 0), 256);
    EXPECT_EQ(dst.pixels.Get(4, 4), 0u);  // a clip without width draws nothing
  }
}

TEST(DrawContext, ShadowsTakeTheExactShapeOfTheMask) {
  TestApp app;
  const uint32_t W = Rgb(255, 255, 255);
  for (int level : {256, 128}) {
    for (COLORREF colour : {RGB(0, 0, 255), RGB(0, 0, 0)}) {
      SCOPED_TRACE(level + int(colour));
      Canvas src(4, 4, true), dst(6, 6, true);
      // The shadow is moved by (1, 0), so these two bits should appear at (2, 1) and (3, 2), in
      // the target's pixels and in its mask.
      src.mask.Set(1, 1, 1);
      src.mask.Set(2, 2, 1);
      dst.pixels.Fill(W);
      src.context.DrawShadow(&dst.context, nullptr, ORVRect(0, 0, 6, 6), ORVRect(0, 0, 4, 4), 1, 0, colour, level);
      int b = GetBValue(colour);
      uint32_t want = level == 256 ? Rgb(0, 0, b) : Rgb(Scalar(0, 255, 128) - 0, 0, 0);
      if (level != 256) {
        // White under a level 128 tint keeps 255 * 127 / 256 = 126. For the blue shadow the blue
        // channel adds 127 and reaches 253.
        int off = (0 * level) / 256 + (255 * (255 - level)) / 256;
        int on = (b * level) / 256 + (255 * (255 - level)) / 256;
        want = Rgb(off, off, on);
      }
      EXPECT_EQ(dst.pixels.Get(2, 1), want);
      EXPECT_EQ(dst.pixels.Get(3, 2), want);
      EXPECT_EQ(dst.pixels.Get(1, 1), W);
      EXPECT_EQ(dst.pixels.Get(2, 2), W);
      EXPECT_EQ(dst.mask.Get(2, 1), 1u);
      EXPECT_EQ(dst.mask.Get(3, 2), 1u);
      EXPECT_EQ(dst.mask.Get(1, 1), 0u);
    }
  }
}

TEST(DrawContext, ShadowTintHonoursTheExtraMask) {
  TestApp app;
  Canvas src(4, 4, true), dst(6, 6);
  MaskOnly extra(4, 4);
  src.mask.Set(1, 1, 1);
  src.mask.Set(2, 2, 1);
  // Only (2, 2) is set in both masks, so after the move by (1, 1) only (3, 3) is tinted, to 126.
  extra.mask.Set(2, 2, 1);
  dst.pixels.Fill(Rgb(255, 255, 255));
  src.context.DrawShadow(&dst.context, &extra.context, ORVRect(0, 0, 6, 6), ORVRect(0, 0, 4, 4), 1, 1, RGB(0, 0, 0), 128);
  const int v = (255 * 127) / 256;
  EXPECT_EQ(dst.pixels.Get(3, 3), Rgb(v, v, v));
  EXPECT_EQ(dst.pixels.Get(2, 2), Rgb(255, 255, 255));  // hidden by the extra mask
  // The tint keeps to the clip.
  dst.pixels.Fill(Rgb(255, 255, 255));
  // Without the extra mask both bits cast a shadow, at (2, 2) and (3, 3). The clip ends before
  // column 3 and keeps only the first.
  src.context.DrawShadow(&dst.context, nullptr, ORVRect(0, 0, 3, 6), ORVRect(0, 0, 4, 4), 1, 1, RGB(0, 0, 0), 128);
  EXPECT_EQ(dst.pixels.Get(2, 2), Rgb(v, v, v));
  EXPECT_EQ(dst.pixels.Get(3, 3), Rgb(255, 255, 255));
}

TEST(DrawContext, MaskedDibIsDrawnWhereItsMaskIsSet) {
  TestApp app;
  Canvas dst(4, 4, true);
  dst.pixels.Fill(Rgb(255, 255, 255));
  BITMAPINFO* image = orv::graphics::NewDibHeader(2, 2, 24);
  BITMAPINFO* mask = orv::graphics::NewMaskHeader(2, 2);
  uint8_t pixels[16] = {0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};  // red, rows of 8 bytes
  // One bit per pixel with the leftmost in the top bit, each row padded to four bytes.
  uint8_t maskBits[8] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};                         // (0,0) and (1,1)
  // Doubling the size turns each source pixel, and its mask bit, into a block of 2 by 2.
  dst.context.StretchMaskedDIBits(ORVRect(0, 0, 4, 4), ORVRect(0, 0, 2, 2), image, mask, pixels, maskBits);
  const uint32_t R = Rgb(255, 0, 0), W = Rgb(255, 255, 255);
  const uint32_t want[4][4] = {{R, R, W, W}, {R, R, W, W}, {W, W, R, R}, {W, W, R, R}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(dst.pixels.Get(x, y), want[y][x]) << x << "," << y;
      EXPECT_EQ(dst.mask.Get(x, y), want[y][x] == R ? 1u : 0u) << x << "," << y;
    }
  // The plain form covers its whole target in the mask.
  Canvas plain(4, 4, true);
  plain.context.StretchDIBits(ORVRect(1, 1, 3, 3), ORVRect(0, 0, 2, 2), image, pixels, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(plain.pixels.Get(1, 1), R);
  EXPECT_EQ(plain.pixels.Get(2, 2), R);
  EXPECT_EQ(plain.pixels.Get(3, 2), 0u);
  EXPECT_EQ(plain.pixels.Get(0, 0), 0u);
  EXPECT_EQ(plain.mask.Get(2, 1), 1u);
  EXPECT_EQ(plain.mask.Get(3, 3), 0u);
  // The test owns both headers. The image header is used by both draws, so it can only be freed
  // after the second.
  orv::graphics::FreeDibHeader(image);
  orv::graphics::FreeDibHeader(mask);
}

TEST(DrawContext, LocksWithoutPixelMemoryCopyOutAndBack) {
  TestApp app;
  DibDC window(6, 6, 24);
  window.Fill(Rgb(0, 0, 0));
  FaceSurface face(24);  // answers no pixels, as a window does
  ORVDrawContext c(window.dc, &face);
  c.SetOrigin(100, 100);
  EXPECT_EQ(c.GetDeviceCaps(BITSPIXEL), 24);
  c.SetClipRect(ORVRect(100, 100, 104, 106));
  // With no pixel memory to write to, the tint works on a copy that is written back to the window.
  // The area is pixels 2 to 5, and the clip stops it before column 4.
  c.BlendFillRect(ORVRect(102, 102, 106, 106), RGB(200, 200, 200), 256);
  EXPECT_EQ(window.Get(2, 2), Rgb(200, 200, 200));
  EXPECT_EQ(window.Get(3, 5), Rgb(200, 200, 200));
  EXPECT_EQ(window.Get(4, 4), 0u);  // the write-back keeps to the clip
  EXPECT_EQ(window.Get(1, 1), 0u);
  ORVRect empty(103, 103, 103, 110);
  auto [bits, mask, header] = LockBitsOf(c, empty);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(header, nullptr);
  c.UnlockBits(TRUE);
  EXPECT_TRUE(app.errors.empty());
}

TEST(DrawContext, FailedCallsAreReported) {
  TestApp app;
  Canvas c(4, 4);
  // A failed call adds one code to the application's error list. The copy to a null target below
  // counts as nothing to do, so the list stays at one entry.
  c.context.SelectPalette(nullptr);
  ASSERT_EQ(app.errors.size(), 1u);
  EXPECT_EQ(app.errors[0], 6);
  DibDC other(4, 4, 24);
  c.context.CopyTo(nullptr, nullptr, ORVRect(0, 0, 2, 2), ORVRect(0, 0, 2, 2));  // no target: nothing
  EXPECT_EQ(app.errors.size(), 1u);
}

TEST(DrawContext, ExtremeRectanglesTouchOnlyWhatIsLocked) {
  TestApp app;
  RecordingSurface a(ORVRect(0, 0, 4, 4), FALSE, TRUE, nullptr, nullptr), b(ORVRect(0, 0, 4, 4), TRUE, TRUE, nullptr, nullptr);
  ORVDrawContext* ca = a.GetDrawContext();
  ORVDrawContext* cb = b.GetDrawContext();
  // The width of 2,000,000,000 just fits in 32 bits, but scaling products or an added offset would
  // not.
  const ORVRect huge(-1000000000, -1000000000, 1000000000, 1000000000);
  ca->BlendFillRect(huge, RGB(255, 255, 255), 256);
  ca->BlendTo(cb, nullptr, huge, huge, 200, 0, 0, 0);
  ca->BlendTo(cb, nullptr, ORVRect(0, 0, 4, 4), huge, 200, 0, 0, 0);
  // The offset moves the shadow far off the surface, so it does not disturb the byte checked
  // below.
  ca->DrawShadow(cb, nullptr, huge, ORVRect(0, 0, 4, 4), 1000000000, 0, RGB(1, 1, 1), 100);
  ORVRect r(0, 0, 4, 4);
  auto [bits, mask, header] = LockBitsOf(*cb, r);
  ASSERT_NE(bits, nullptr);
  // Equal sizes map pixel to pixel; the stretch maps target (0, 0) to the
  // source's middle.
  const int once = (255 * 200) / 256;
  // Two blends of white at level 200 reach this byte: the first gives 199, the second 199 + 199 *
  // 56 / 256 = 199 + 43 = 242.
  EXPECT_EQ(static_cast<uint8_t*>(bits)[0], once + (once * 56) / 256);
  cb->UnlockBits(FALSE);
  a.ReleaseDrawContext();
  b.ReleaseDrawContext();
}

TEST(DrawContext, MaskRowsOfDeepSurfacesAreOneBitRows) {
  TestApp app;
  // TRUE uses DIB sections and FALSE device bitmaps, whose bits are reached through different
  // kinds of lock.
  for (BOOL dib : {TRUE, FALSE}) {
    SCOPED_TRACE(dib);
    RecordingSurface a(ORVRect(0, 0, 5, 4), TRUE, dib, nullptr, nullptr), b(ORVRect(0, 0, 5, 4), FALSE, dib, nullptr, nullptr);
    ORVDrawContext* ca = a.GetDrawContext();
    ORVDrawContext* cb = b.GetDrawContext();
    ca->BlendFillRect(ORVRect(0, 0, 5, 4), RGB(255, 255, 255), 256);
    // A 5-pixel mask row takes 4 bytes, while a 24-bit pixel row takes 16. Bits in rows 2 and 3
    // only come out in place if the mask is stepped by its own row size.
    ca->MaskPixelOpaque(1, 2);
    ca->MaskPixelOpaque(4, 3);
    ca->BlendTo(cb, nullptr, ORVRect(0, 0, 5, 4), ORVRect(0, 0, 5, 4), 255, 0, 0, 0);
    const COLORREF on = RGB(254, 254, 254);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(GetPixel(cb->GetMainDC(), x, y), (x == 1 && y == 2) || (x == 4 && y == 3) ? on : RGB(0, 0, 0))
            << x << "," << y;
    a.ReleaseDrawContext();
    b.ReleaseDrawContext();
  }
}
