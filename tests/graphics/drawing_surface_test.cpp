/*
 * Exercises drawing surfaces in two halves: the list of invalid rectangles, which Invalidate
 * merges and Flush paints and empties, and the bitmaps behind the object surfaces, reached through
 * locks and draw contexts. A new object surface queues its whole bounds, here and in its parent,
 * so tests that count rectangles flush first. Locks of DIB sections answer the surface's own
 * memory, while locks of device bitmaps answer a copy that is written back on request. An unlock
 * follows each lock, even one that answered null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/drawing_surface.h"
#include "graphics_fixture.h"

using namespace graphics_test;

namespace {

// Reads by index until the surface reports no further entry, so the list keeps its contents and
// its order, oldest first.
std::vector<ORVRect> Dirty(ORVDrawingSurface& s) {
  std::vector<ORVRect> out;
  ORVRect r;
  for (int32_t i = 0; s.GetDirtyRect(i, r); ++i) out.push_back(r);
  return out;
}

// The byte of the pixel at page (x, y) of a locked DIB-section surface.
uint8_t* PixelOf(ORVBitmapObjectSurface& s, int x, int y) {
  ORVRect r = s.GetBounds();
  auto [bits, mask, header] = LockBitsOf(s, r);
  uint8_t* row = orv::graphics::DibRow(header, bits, y - r.top);
  int bpp = header ? header->bmiHeader.biBitCount : 0;
  // The pointer computed above is used after this unlock, which only works because a DIB section
  // keeps its memory. The offset starts at the rectangle the lock answered: with left = 10, page
  // column 12 at 24 bits is 6 bytes into the row.
  s.UnlockBits(FALSE);
  return row ? row + (x - r.left) * (bpp / 8) : nullptr;
}

// Turns the stored blue, green, red bytes into 0xRRGGBB. The value for missing pixels has its top
// byte set, so it cannot equal a real colour.
uint32_t Colour24(ORVBitmapObjectSurface& s, int x, int y) {
  uint8_t* p = PixelOf(s, x, y);
  return p ? uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0] : 0xFFFFFFFF;
}

}  // namespace

TEST(DrawingSurface, InvalidationMergesIntoTheNewestOverlap) {
  TestApp app;
  FaceSurface s(24);
  const ORVRect A(0, 0, 10, 10), B(5, 5, 15, 15), C(14, 0, 20, 6);
  s.Invalidate(A);
  s.Invalidate(B);
  // The list keeps the bounding box, including the corners that neither rectangle covers.
  EXPECT_EQ(Dirty(s), std::vector<ORVRect>({ORVRect(0, 0, 15, 15)}));
  s.Invalidate(C);  // overlaps only the union
  EXPECT_EQ(Dirty(s), std::vector<ORVRect>({ORVRect(0, 0, 20, 15)}));

  FaceSurface t(24);
  const ORVRect D(0, 0, 4, 4), E(10, 0, 14, 4), F(3, 1, 11, 2);
  t.Invalidate(D);
  t.Invalidate(E);
  t.Invalidate(F);  // overlaps both: only the most recent grows
  // F and E join to (3, 0, 14, 4), which now overlaps D in column 3. The grown entry is not merged
  // again, so listed rectangles may overlap.
  EXPECT_EQ(Dirty(t), std::vector<ORVRect>({D, ORVRect(3, 0, 14, 4)}));
  t.Invalidate(ORVRect(7, 7, 7, 9));  // empty: listed, never merged
  EXPECT_EQ(t.GetDirtyCount(), 3);
  t.Invalidate(ORVRect(4, 0, 5, 4));  // next to D, inside the grown E: merged there
  EXPECT_EQ(Dirty(t)[0], D);
  EXPECT_EQ(t.GetDirtyCount(), 3);
}

TEST(DrawingSurface, FlushPaintsListedRectanglesWhole) {
  TestApp app;
  FaceSurface s(24);
  s.SetBounds(ORVRect(0, 0, 100, 100));
  s.Invalidate(ORVRect(90, 90, 120, 130));    // partly outside: painted whole
  s.Invalidate(ORVRect(200, 0, 210, 10));     // wholly outside: dropped
  s.Invalidate(ORVRect(10, 10, 10, 20));      // empty: dropped
  s.Invalidate(ORVRect(0, 0, 5, 5));
  s.Flush();
  // The bounds only decide whether a rectangle is painted; they do not trim it. What remains is
  // painted in the order it was invalidated.
  EXPECT_EQ(s.painted, std::vector<ORVRect>({ORVRect(90, 90, 120, 130), ORVRect(0, 0, 5, 5)}));
  EXPECT_EQ(s.GetDirtyCount(), 0);
}

TEST(DrawingSurface, RectanglesInvalidatedWhileFlushingAreDropped) {
  TestApp app;
  RecordingSurface s(ORVRect(0, 0, 50, 50), FALSE, TRUE, nullptr, nullptr);
  // Gets rid of the full-size rectangle queued on construction, so that only the two below are
  // counted.
  s.Flush();
  s.painted.clear();
  s.Invalidate(ORVRect(0, 0, 10, 10));
  s.Invalidate(ORVRect(20, 20, 30, 30));
  // Each paint queues a new rectangle that still lies inside the bounds. Flush must neither paint
  // it nor leave it in the list, so the count stays at two.
  s.onPaint = [&](const ORVRect& r) { s.Invalidate(r.Offset(1, 1)); };
  s.Flush();
  EXPECT_EQ(s.painted.size(), 2u);
  EXPECT_EQ(s.GetDirtyCount(), 0);
}

TEST(DrawingSurface, ObjectSurfacesPassInvalidationsToTheirParent) {
  TestApp app;
  FaceSurface parent(24);
  RecordingSurface child(ORVRect(10, 10, 20, 20), FALSE, FALSE, nullptr, &parent);
  EXPECT_EQ(Dirty(parent), std::vector<ORVRect>({ORVRect(10, 10, 20, 20)}));  // new bitmaps queue it all
  // Parent and child keep separate lists, and an invalidation of the child enters both, so both
  // have to be flushed.
  parent.Flush();
  child.Flush();
  child.Invalidate(ORVRect(12, 12, 14, 14));
  EXPECT_EQ(Dirty(parent), std::vector<ORVRect>({ORVRect(12, 12, 14, 14)}));
  parent.Flush();
  child.Flush();
  // Goes to the parent's list alone; the child has nothing to repaint itself.
  child.InvalidateParent(ORVRect(1, 1, 2, 2));
  EXPECT_EQ(child.GetDirtyCount(), 0);
  EXPECT_EQ(parent.GetDirtyCount(), 1);
  parent.Flush();
  // The size stays 10 by 10. With TRUE the parent has to repaint both the uncovered old place and
  // the new one, which do not overlap and so remain two entries; with FALSE it is told nothing.
  child.MoveTo(30, 40, TRUE);
  EXPECT_TRUE(SameRect(child.GetBounds(), ORVRect(30, 40, 40, 50)));
  EXPECT_EQ(Dirty(parent), std::vector<ORVRect>({ORVRect(10, 10, 20, 20), ORVRect(30, 40, 40, 50)}));
  parent.Flush();
  child.MoveTo(0, 0, FALSE);
  EXPECT_EQ(parent.GetDirtyCount(), 0);
}

TEST(BitmapSurface, BoundsOfInvertedRectanglesCoverOnePixel) {
  TestApp app;
  struct Case {
    ORVRect asked, got;
  };
  // One inverted axis is enough to reduce both: (5, 7, 2, 20) has a usable height of 13 but still
  // becomes one pixel at (5, 7).
  const Case cases[] = {
      {ORVRect(0, 0, -1, -1), ORVRect(0, 0, 1, 1)},
      {ORVRect(5, 7, 2, 20), ORVRect(5, 7, 6, 8)},
      {ORVRect(5, 7, 9, 3), ORVRect(5, 7, 6, 8)},
      {ORVRect(1, 2, 3, 4), ORVRect(1, 2, 3, 4)},
  };
  for (const Case& k : cases) {
    RecordingSurface s(k.asked, TRUE, TRUE, nullptr, nullptr);
    EXPECT_TRUE(SameRect(s.GetBounds(), k.got));
    RecordingSurface d(k.asked, TRUE, FALSE, nullptr, nullptr);
    EXPECT_TRUE(SameRect(d.GetBounds(), k.got));
  }
}

TEST(BitmapSurface, DepthAndKindFollowTheView) {
  TestApp app;
  app.palette = std::make_unique<ORVPalette>();
  app.palette->SetDefault();
  struct Case {
    int viewBits;
    BOOL forceDib;
    int wantBits;
    int wantDib;
  };
  // Only the unforced 24-bit view gets a device bitmap. Other depths get DIB sections, where 32 is
  // lowered to 24 and 4 is raised to 8.
  const Case cases[] = {{24, FALSE, 24, 0}, {24, TRUE, 24, 1}, {8, FALSE, 8, 1}, {32, FALSE, 24, 1}, {4, FALSE, 8, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.viewBits * 10 + k.forceDib);
    TestView view(k.viewBits);
    RecordingSurface s(ORVRect(0, 0, 8, 4), TRUE, k.forceDib, &view, &view.face);
    EXPECT_EQ(s.GetBitsPerPixel(), k.wantBits);
    EXPECT_EQ(s.UsesDibSections(), k.wantDib);
    ORVDrawContext* c = s.GetDrawContext();
    // The context has to report the depth of the surface's bitmap, not that of the view: 24 for a
    // 32-bit view.
    EXPECT_EQ(c->GetDeviceCaps(BITSPIXEL), k.wantBits);
    // New bitmaps are black, the mask transparent.
    ORVRect r(0, 0, 8, 4);
    auto [bits, mask, header] = LockBitsOf(*c, r);
    ASSERT_NE(bits, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(header->bmiHeader.biBitCount, k.wantBits);
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 0);
    EXPECT_EQ(static_cast<uint8_t*>(mask)[0], 0);
    c->UnlockBits(FALSE);
    s.ReleaseDrawContext();
  }
  EXPECT_TRUE(app.errors.empty());
}

TEST(BitmapSurface, LocksOfDibSectionsAnswerTheWholeSurface) {
  TestApp app;
  RecordingSurface s(ORVRect(10, 20, 30, 40), TRUE, TRUE, nullptr, nullptr);
  ORVDrawContext* c = s.GetDrawContext();
  // The rectangle is both input and output. A DIB lock widens it to the whole surface, so pixel
  // addresses must be worked out from the answered rectangle, not from the one asked for.
  ORVRect r(12, 22, 14, 24);
  LockBitsOf(*c, r);
  EXPECT_TRUE(SameRect(r, ORVRect(10, 20, 30, 40)));
  c->UnlockBits(FALSE);
  // Per-pixel work still lands on the pixels it was asked for.
  c->BlendFillRect(ORVRect(12, 22, 14, 24), RGB(255, 0, 0), 256);
  EXPECT_EQ(Colour24(s, 12, 22), 0xFF0000u);
  EXPECT_EQ(Colour24(s, 13, 23), 0xFF0000u);
  EXPECT_EQ(Colour24(s, 14, 22), 0u);
  EXPECT_EQ(Colour24(s, 11, 22), 0u);
  void* m = nullptr;
  BITMAPINFO* mh = nullptr;
  // This rectangle lies entirely outside the bounds, and the mask lock still answers the whole
  // surface.
  ORVRect mr(0, 0, 5, 5);
  s.LockMaskBits(&m, &mh, mr);
  EXPECT_NE(m, nullptr);
  EXPECT_EQ(mh->bmiHeader.biBitCount, 1);
  EXPECT_TRUE(SameRect(mr, s.GetBounds()));
  s.UnlockBits(FALSE);
  s.ReleaseDrawContext();
}

TEST(BitmapSurface, DeviceLocksKeepToTheBounds) {
  TestApp app;
  RecordingSurface s(ORVRect(10, 20, 30, 40), TRUE, FALSE, nullptr, nullptr);
  ASSERT_FALSE(s.UsesDibSections());
  ORVDrawContext* c = s.GetDrawContext();
  c->SelectPen(RGB(0, 255, 0));
  c->SelectBrush(RGB(0, 255, 0));
  c->DrawRectangle(ORVRect(25, 35, 40, 50));
  // Reaches past the bounds, so the lock cuts it to (25, 35, 30, 40) and copies only that part:
  // five columns, as the header's width shows.
  ORVRect r(25, 35, 50, 60);
  auto [bits, mask, header] = LockBitsOf(s, r);
  EXPECT_TRUE(SameRect(r, ORVRect(25, 35, 30, 40)));
  ASSERT_NE(bits, nullptr);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(header->bmiHeader.biWidth, 5);
  uint8_t* p = static_cast<uint8_t*>(bits);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(static_cast<uint8_t*>(mask)[0] & 0x80, 0x80);
  // This is the blue byte of page (25, 35). GetPixel below takes bitmap coordinates, so with
  // bounds starting at (10, 20) the same pixel is (15, 15).
  p[0] = 7;  // written back on unlock
  s.UnlockBits(TRUE);
  EXPECT_EQ(GetPixel(c->GetMainDC(), 15, 15), RGB(0, 255, 7));
  ORVRect outside(100, 100, 120, 120);
  // Nothing of this rectangle is on the surface, so there is no copy. Unlocking with TRUE must
  // then cope with having nothing to write back.
  s.LockBits(&bits, &mask, &header, outside);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(header, nullptr);
  s.UnlockBits(TRUE);
  s.ReleaseDrawContext();
  EXPECT_TRUE(app.errors.empty());
}

TEST(BitmapSurface, SetBoundsRecreatesOnlyOnChange) {
  TestApp app;
  RecordingSurface s(ORVRect(0, 0, 4, 4), FALSE, TRUE, nullptr, nullptr);
  s.Flush();
  // Equal bounds keep the bitmap and queue nothing.
  s.SetBounds(ORVRect(0, 0, 4, 4));
  EXPECT_EQ(s.GetDirtyCount(), 0);
  s.GetDrawContext()->BlendFillRect(ORVRect(0, 0, 4, 4), RGB(255, 255, 255), 256);
  // Changed bounds mean a new bitmap: the white pixels are gone, all of it is queued, and the
  // context's origin moves to (2, 2).
  s.SetBounds(ORVRect(2, 2, 10, 8));
  EXPECT_EQ(Dirty(s), std::vector<ORVRect>({ORVRect(2, 2, 10, 8)}));
  EXPECT_EQ(Colour24(s, 3, 3), 0u);  // a new, black bitmap
  ORVDrawContext* c = s.GetDrawContext();
  EXPECT_EQ(c->GetOrigin().x, 2);
  ORVRect repaint;
  // The whole scrolled rectangle comes back for repainting, not just the one column that a move by
  // 1 uncovers.
  s.Scroll(ORVRect(2, 2, 6, 6), 1, 0, repaint);
  EXPECT_TRUE(SameRect(repaint, ORVRect(2, 2, 6, 6)));
  EXPECT_TRUE(SameRect(s.GetVisibleRect(), s.GetBounds()));
  s.ReleaseDrawContext();
}

TEST(BitmapSurface, BlitCopiesAtLevelZeroAndBlendsOtherwise) {
  TestApp app;
  for (int level : {0, 55}) {
    SCOPED_TRACE(level);
    RecordingSurface target(ORVRect(0, 0, 8, 8), FALSE, TRUE, nullptr, nullptr);
    RecordingSurface s(ORVRect(2, 2, 6, 6), FALSE, TRUE, nullptr, &target);
    s.GetDrawContext()->BlendFillRect(ORVRect(2, 2, 6, 6), RGB(200, 100, 0), 256);
    s.ReleaseDrawContext();
    target.GetDrawContext()->BlendFillRect(ORVRect(0, 0, 8, 8), RGB(0, 0, 250), 256);
    // No target is named, so the picture lands on the parent. The level here is a transparency: 55
    // means opacity 200, which turns red 200 into 156 and leaves 54 of the blue 250 below.
    s.BlitTo(ORVRect(2, 2, 6, 6), ORVRect(2, 2, 6, 6), nullptr, nullptr, level);
    int o = 255 - level;  // opacity
    // Level 0 has to be a true copy, because a blend at opacity 255 would already darken 200 to
    // 199.
    auto mix = [&](int a, int b) { return level ? (a * o) / 256 + (b * (256 - o)) / 256 : a; };
    EXPECT_EQ(Colour24(target, 3, 3), uint32_t(mix(200, 0)) << 16 | uint32_t(mix(100, 0)) << 8 | uint32_t(mix(0, 250)));
    EXPECT_EQ(Colour24(target, 1, 1), 250u);
    target.ReleaseDrawContext();
  }
}

TEST(BitmapSurface, EightBitPixelsGoThroughTheApplicationPalette) {
  TestApp app;
  // The index in this table is what the pixel bytes are compared with: 0 black, 1 white, 2 grey, 3
  // red.
  RGBQUAD t[4] = {Quad(0, 0, 0), Quad(255, 255, 255), Quad(128, 128, 128), Quad(255, 0, 0)};
  TestView view(8);
  RecordingSurface a(ORVRect(0, 0, 4, 1), FALSE, FALSE, &view, nullptr);
  RecordingSurface b(ORVRect(0, 0, 4, 1), FALSE, FALSE, &view, nullptr);
  ASSERT_EQ(a.GetBitsPerPixel(), 8);
  // Without an application palette an 8-bit tint does nothing.
  a.GetDrawContext()->BlendFillRect(ORVRect(0, 0, 4, 1), RGB(255, 255, 255), 256);
  EXPECT_EQ(*PixelOf(a, 0, 0), 0);
  // Installed after both surfaces were made, and the next tint already uses it, so the palette is
  // looked up when drawing.
  app.palette = std::make_unique<ORVPalette>(t, 4);
  a.GetDrawContext()->BlendFillRect(ORVRect(0, 0, 4, 1), RGB(255, 255, 255), 256);
  EXPECT_EQ(*PixelOf(a, 1, 0), 1);
  b.GetDrawContext()->BlendFillRect(ORVRect(2, 0, 3, 1), RGB(255, 0, 0), 256);
  EXPECT_EQ(*PixelOf(b, 2, 0), 3);
  // White over black at half opacity: (255 * 128) / 256 = 127 -> grey.
  a.GetDrawContext()->BlendTo(b.GetDrawContext(), nullptr, ORVRect(0, 0, 4, 1), ORVRect(0, 0, 4, 1), 128, 0, 0, 0);
  EXPECT_EQ(*PixelOf(b, 0, 0), 2);
  // White over red at half opacity is (254, 127, 127), which has no entry of its own, so the
  // expected index comes from the palette's own nearest-colour search.
  EXPECT_EQ(*PixelOf(b, 2, 0), app.palette->InverseLookup(RGB(127 + 127, 127, 127)));
  // A shadow tint of 8-bit pixels.
  b.GetDrawContext()->BlendFillRect(ORVRect(0, 0, 4, 1), RGB(0, 0, 0), 256);
  RecordingSurface shape(ORVRect(0, 0, 4, 1), TRUE, TRUE, nullptr, nullptr);
  shape.GetDrawContext()->MaskPixelOpaque(1, 0);
  // The single mask bit in column 1 moves to column 2. White at level 255 over black gives 254,
  // for which the nearest entry is white.
  shape.GetDrawContext()->DrawShadow(b.GetDrawContext(), nullptr, ORVRect(0, 0, 4, 1), ORVRect(0, 0, 4, 1), 1, 0,
                                     RGB(255, 255, 255), 255);
  EXPECT_EQ(*PixelOf(b, 2, 0), 1);
  EXPECT_EQ(*PixelOf(b, 1, 0), 0);
  EXPECT_EQ(*PixelOf(b, 3, 0), 0);
  a.ReleaseDrawContext();
  b.ReleaseDrawContext();
  shape.ReleaseDrawContext();
}

TEST(BitmapSurface, DeepImagesAreReducedOntoEightBitOnes) {
  TestApp app;
  app.palette = std::make_unique<ORVPalette>();
  app.palette->SetDefault();
  TestView deep(24), shallow(8);
  RecordingSurface src(ORVRect(0, 0, 4, 4), TRUE, FALSE, &deep, nullptr);
  RecordingSurface dst(ORVRect(0, 0, 4, 4), TRUE, FALSE, &shallow, nullptr);
  ASSERT_EQ(src.GetBitsPerPixel(), 24);
  ASSERT_EQ(dst.GetBitsPerPixel(), 8);
  ORVDrawContext* s = src.GetDrawContext();
  s->SelectPen(RGB(255, 0, 0));
  s->SelectBrush(RGB(255, 0, 0));
  s->DrawRectangle(ORVRect(0, 0, 4, 4));
  s->CopyTo(dst.GetDrawContext(), nullptr, ORVRect(0, 0, 2, 2), ORVRect(0, 0, 3, 3));  // sizes differ: nothing
  EXPECT_EQ(*PixelOf(dst, 0, 0), 0);
  // Reducing to 8 bits needs equal sizes, and here both are 2 by 2, so target pixels 1 and 2 on
  // both axes receive the palette index for red.
  s->CopyTo(dst.GetDrawContext(), nullptr, ORVRect(0, 0, 2, 2), ORVRect(1, 1, 3, 3));
  EXPECT_EQ(*PixelOf(dst, 1, 1), 249);
  EXPECT_EQ(*PixelOf(dst, 2, 2), 249);
  EXPECT_EQ(*PixelOf(dst, 3, 3), 0);
  EXPECT_EQ(*PixelOf(dst, 0, 0), 0);
  void* m = nullptr;
  BITMAPINFO* mh = nullptr;
  ORVRect mr = dst.GetBounds();
  dst.LockMaskBits(&m, &mh, mr);
  ASSERT_NE(m, nullptr);
  // Looks at mask row 1, one row length into the bits. 0x60 is columns 1 and 2, the part covered
  // by the copy.
  EXPECT_EQ(static_cast<uint8_t*>(m)[orv::gdi::DibRowBytes(4, 1)] & 0x60, 0x60);  // the source mask copied
  dst.UnlockBits(FALSE);
  src.ReleaseDrawContext();
  dst.ReleaseDrawContext();
}

TEST(BitmapSurface, OversizedSurfacesFailQuietly) {
  TestApp app;
  for (BOOL dib : {FALSE, TRUE}) {
    SCOPED_TRACE(dib);
    // Cleared for each kind of bitmap, so the second pass cannot succeed on a code left by the
    // first.
    app.errors.clear();
    // At 24 bits this would need 90,000 bytes a row, or 2.7 billion in all. The object still
    // exists after the failure, so its context and locks have to work without a bitmap.
    RecordingSurface s(ORVRect(0, 0, 30000, 30000), TRUE, dib, nullptr, nullptr);
    EXPECT_NE(std::find(app.errors.begin(), app.errors.end(), 9), app.errors.end());
    ORVDrawContext* c = s.GetDrawContext();
    c->BlendFillRect(ORVRect(0, 0, 10, 10), RGB(1, 2, 3), 256);
    c->DrawRectangle(ORVRect(0, 0, 10, 10));
    void* bits = nullptr;
    void* mask = nullptr;
    BITMAPINFO* header = nullptr;
    ORVRect r(0, 0, 10, 10);
    if (dib) {
      s.LockBits(&bits, &mask, &header, r);
      EXPECT_EQ(bits, nullptr);
      EXPECT_EQ(header, nullptr);
      s.UnlockBits(TRUE);
    }
    s.ReleaseDrawContext();
  }
}

// Rectangles from records may lie anywhere: nothing overflows or crashes.
TEST(BitmapSurface, ExtremeCoordinatesAreHarmless) {
  TestApp app;
  // Both values lie 647 or 648 steps from the ends of the 32-bit range. The first rectangle below
  // is 4,294,966,000 wide, too much for an int32_t, while big + 600 still just fits.
  const int32_t big = 2147483000, small = -2147483000;
  const ORVRect rects[] = {ORVRect(small, small, big, big), ORVRect(big, big, big + 600, big + 600),
                           ORVRect(small, 0, small + 5, 5), ORVRect(0, 0, 5, 5)};
  for (const ORVRect& bounds : rects) {
    for (BOOL dib : {FALSE, TRUE}) {
      // Declared before the surface that points to it, so it is destroyed after it.
      FaceSurface parent(24);
      RecordingSurface s(bounds, TRUE, dib, nullptr, &parent);
      ORVDrawContext* c = s.GetDrawContext();
      for (const ORVRect& r : rects) {
        c->SetClipRect(r);
        c->SelectPen(RGB(1, 2, 3));
        c->SelectBrush(RGB(1, 2, 3));
        c->DrawRectangle(r);
        c->DrawEllipse(r);
        POINT pts[3] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}};
        c->DrawPolygon(pts, 3);
        // The points are shifted by the origin for drawing and shifted back. They must return
        // exactly, even where the shifted value leaves the 32-bit range.
        EXPECT_EQ(pts[1].x, r.right);
        c->BlendFillRect(r, RGB(9, 9, 9), 100);
        c->MaskRectOpaque(r);
        c->PatBlt(r.left, r.top, 3, 3, PATCOPY);
        c->GetClipBox();
        // Clips only narrow, so without this each rectangle would be tested inside what the
        // previous ones left over.
        c->RemoveClip();
        s.Invalidate(r);
      }
      RecordingSurface other(ORVRect(0, 0, 5, 5), TRUE, TRUE, nullptr, nullptr);
      for (const ORVRect& r : rects) {
        c->CopyTo(other.GetDrawContext(), nullptr, r, ORVRect(0, 0, 5, 5));
        c->BlendTo(other.GetDrawContext(), nullptr, r, r, 100, 0, 0, 0);
        c->DrawShadow(other.GetDrawContext(), nullptr, r, r, 3, 3, RGB(0, 0, 0), 128);
        c->DrawShadow(other.GetDrawContext(), nullptr, r, r, 3, 3, RGB(0, 0, 0), 256);
        c->CopyMaskTo(other.GetDrawContext(), r, r, SRCPAINT);
      }
      // Beyond big only 647 units are left, so the right edge of a wider surface does not fit
      // after this move.
      s.MoveTo(big, small, TRUE);
      s.Flush();
      parent.Flush();
      s.ReleaseDrawContext();
      other.ReleaseDrawContext();
    }
  }
}
