/*
 * Surfaces here gather the areas that need repainting, and some of them hold a picture, with an
 * optional 1-bit mask, in off-screen bitmaps. Invalidate merges rectangles into a dirty list, and
 * Flush hands them to PaintRect and empties the list; object surfaces also pass each rectangle to
 * their parent. The bitmaps are either DIB sections, locked in place, or device bitmaps, which may
 * be locked through scratch copies that UnlockBits writes back. Drawing goes through a context
 * built on first request. That context, its DCs and the lock state are torn down together, before
 * the bitmaps can be deleted.
 */
#include "graphics/drawing_surface.h"

#include <cstring>
#include <vector>

#include "graphics/dib_rows.h"
#include "graphics/draw_context.h"
#include "graphics/palette.h"
#include "graphics/surface_links.h"
#include "runtime/app.h"

using orv::graphics::ReportSystemError;

namespace {

// A rectangle whose right or bottom lies before its left or top covers the
// one pixel at its corner.
ORVRect SaneBounds(const ORVRect& r) {
  // For example, (10, 10, 5, 20) becomes (10, 10, 11, 11). A rectangle of zero width or height
  // passes unchanged, so later code can still meet an empty size.
  if (r.right < r.left || r.bottom < r.top) return ORVRect(r.left, r.top, r.left + 1, r.top + 1);
  return r;
}

int32_t ScreenBits() {
  ORVWindowDC screen(nullptr);
  return GetDeviceCaps(screen, BITSPIXEL);
}

}  // namespace

// ---- ORVDrawingSurface -------------------------------------------------------

ORVDrawingSurface::~ORVDrawingSurface() { FreeDirtyRects(); }

void ORVDrawingSurface::FreeDirtyRects() {
  // The list holds bare pointers that this surface owns, so they are gathered first, dropped from
  // the list once the cursor is released, and deleted last. The list never refers to a deleted
  // rectangle.
  std::vector<ORVRect*> all;
  {
    KZListCursorGuard guard(dirty);
    if (guard.Acquire()) {
      ORVRect* r = nullptr;
      for (bool more = dirty.FirstAt(r, guard.Index()); more; more = dirty.NextAt(r, guard.Index())) all.push_back(r);
    }
  }
  dirty.RemoveAll();
  for (ORVRect* r : all) delete r;
}

// Walks from the first entry, so each call costs time in proportion to index. When it returns
// false, out is left untouched.
bool ORVDrawingSurface::GetDirtyRect(int32_t index, ORVRect& out) {
  KZListCursorGuard guard(dirty);
  if (!guard.Acquire()) return false;
  ORVRect* r = nullptr;
  int32_t i = 0;
  for (bool more = dirty.FirstAt(r, guard.Index()); more; more = dirty.NextAt(r, guard.Index()), ++i) {
    if (i == index) {
      out = *r;
      return true;
    }
  }
  return false;
}

void ORVDrawingSurface::Invalidate(const ORVRect& rect) {
  {
    KZListCursorGuard guard(dirty);
    if (guard.Acquire()) {
      // Newest first: the first rectangle it meets grows to hold both.
      ORVRect* r = nullptr;
      for (bool more = dirty.LastAt(r, guard.Index()); more; more = dirty.PrevAt(r, guard.Index())) {
        ORVRect common;
        if (common.Intersect(*r, rect)) {
          // With (0, 0, 10, 10) listed, invalidating (5, 5, 20, 20) leaves one entry, (0, 0, 20,
          // 20). The grown rectangle is not tested against the remaining entries, so listed
          // rectangles may overlap.
          r->Union(*r, rect);
          return;
        }
      }
    }
  }
  dirty.InsertAfter(new ORVRect(rect), nullptr);
}

void ORVDrawingSurface::InvalidateAll() { Invalidate(bounds); }

void ORVDrawingSurface::Flush() {
  // The rectangles listed when the flush starts are painted; whatever a
  // repaint invalidates meanwhile is dropped with them.
  std::vector<ORVRect*> listed;
  {
    KZListCursorGuard guard(dirty);
    if (guard.Acquire()) {
      ORVRect* r = nullptr;
      for (bool more = dirty.FirstAt(r, guard.Index()); more; more = dirty.NextAt(r, guard.Index()))
        listed.push_back(r);
    }
  }
  for (ORVRect* r : listed) {
    ORVRect common;
    // The intersection only decides whether to paint; PaintRect gets the full rectangle, not the
    // part inside bounds. It gets a copy because an Invalidate during the repaint can grow the
    // listed one in place.
    if (common.Intersect(*r, bounds)) PaintRect(ORVRect(*r));
  }
  FreeDirtyRects();
}

ORVPoint ORVDrawingSurface::GetOrigin() { return ORVPoint(bounds.left, bounds.top); }

namespace {
// The rectangle moved to (x, y), its size kept.
ORVRect MovedTo(const ORVRect& r, int32_t x, int32_t y) {
  // The sum is taken in 64 bits because x plus the width can pass the 32-bit range; it is then
  // clamped. (10, 10, 30, 40) moved to (100, 5) gives (100, 5, 120, 35).
  return ORVRect(x, y, ClampToInt32(int64_t(x) + r.right - r.left), ClampToInt32(int64_t(y) + r.bottom - r.top));
}
}  // namespace

void ORVDrawingSurface::MoveTo(int32_t x, int32_t y, BOOL) { bounds = MovedTo(bounds, x, y); }

void ORVDrawingSurface::SetBounds(const ORVRect& rect) { bounds = rect; }

void ORVDrawingSurface::LockMaskBits(void** maskBits, BITMAPINFO** maskHeader, ORVRect&) {
  if (maskBits) *maskBits = nullptr;
  if (maskHeader) *maskHeader = nullptr;
}

// ---- ORVObjectSurface ----------------------------------------------------------

void ORVObjectSurface::Invalidate(const ORVRect& rect) {
  ORVDrawingSurface::Invalidate(rect);
  if (parent) parent->Invalidate(rect);
}

void ORVObjectSurface::InvalidateAll() {
  // The qualified call records the area in this surface's own list alone. A plain Invalidate would
  // also reach the parent, which the next line would then tell a second time.
  ORVDrawingSurface::Invalidate(bounds);
  if (parent) parent->Invalidate(bounds);
}

void ORVObjectSurface::InvalidateParent(const ORVRect& rect) {
  if (parent) parent->Invalidate(rect);
}

// ---- ORVBitmapObjectSurface ------------------------------------------------------

ORVBitmapObjectSurface::ORVBitmapObjectSurface(const ORVRect& rect, BOOL isMasked, BOOL forceDib,
                                               ORVSurfaceViewLink* view, ORVDrawingSurface* parentSurface)
    : ORVObjectSurface(parentSurface), masked(isMasked ? 1 : 0), ownerView(view) {
  bounds = SaneBounds(rect);
  useDibSections = forceDib || (ownerView && ownerView->WantsDibSurfaces());
  int32_t screenBits = ScreenBits();
  ORVDrawingSurface* face = ownerView ? ownerView->GetSurfaceFace() : nullptr;
  bitsPerPixel = face ? face->GetBitsPerPixel() : screenBits;
  // A bitmap compatible with the screen takes the screen's depth, so any other depth needs a DIB
  // section.
  if (bitsPerPixel != screenBits) useDibSections = 1;
  if (useDibSections) {
    // DIB sections are made in two depths only: 16 or 32 bits become 24, and 4 bits become 8.
    bitsPerPixel = bitsPerPixel > 8 ? 24 : 8;
    CreateDibSections();
  } else {
    CreateDeviceBitmaps();
  }
}

ORVBitmapObjectSurface::ORVBitmapObjectSurface(const ORVRect& rect, ORVDrawingSurface* parentSurface)
    : ORVObjectSurface(parentSurface) {
  bounds = SaneBounds(rect);
  bitsPerPixel = ScreenBits();
}

ORVBitmapObjectSurface::~ORVBitmapObjectSurface() { ReleaseBitmaps(); }

void ORVBitmapObjectSurface::ReleaseBitmaps() {
  FreeLockScratch();
  // A bitmap cannot be deleted while it is selected into a DC, so the context and DCs go first.
  // The pixel pointers need no freeing of their own: that memory belongs to the DIB sections and
  // goes with them.
  ReleaseDrawContext();
  if (mainBitmap) DeleteObject(mainBitmap);
  if (maskBitmap) DeleteObject(maskBitmap);
  mainBitmap = maskBitmap = nullptr;
  orv::graphics::FreeDibHeader(dibHeader);
  orv::graphics::FreeDibHeader(maskDibHeader);
  dibHeader = maskDibHeader = nullptr;
  dibBits = maskDibBits = nullptr;
}

void ORVBitmapObjectSurface::CreateDeviceBitmaps() {
  ReleaseBitmaps();
  int32_t w = bounds.Width(), h = bounds.Height();
  {
    ORVWindowDC screen(nullptr);
    // Made from the screen DC because a new memory DC holds a 1-bit bitmap, and a bitmap
    // compatible with that would be monochrome.
    mainBitmap = CreateCompatibleBitmap(screen, w, h);
    if (!mainBitmap) ReportSystemError(orv::syserr::kBitmap);
    if (masked) {
      maskBitmap = CreateBitmap(w, h, 1, 1, nullptr);
      if (!maskBitmap) ReportSystemError(orv::syserr::kBitmap);
    }
    HDC fill = CreateCompatibleDC(screen);
    if (!fill) {
      ReportSystemError(orv::syserr::kMemoryDC);
    } else {
      for (HBITMAP bm : {mainBitmap, maskBitmap}) {
        if (!bm) continue;
        HGDIOBJ old = SelectObject(fill, bm);
        // A new device bitmap has undefined contents. Black also means "nothing drawn" in the
        // mask, where drawing marks white.
        PatBlt(fill, 0, 0, w, h, BLACKNESS);
        SelectObject(fill, old);
      }
      DeleteDC(fill);
    }
  }
  InvalidateAll();
}

void ORVBitmapObjectSurface::CreateDibSections() {
  ReleaseBitmaps();
  int32_t w = bounds.Width(), h = bounds.Height();
  if (w > 0 && h > 0) {
    ORVWindowDC screen(nullptr);
    dibHeader = orv::graphics::NewDibHeader(w, h, bitsPerPixel);
    mainBitmap = CreateDIBSection(screen, dibHeader, DIB_RGB_COLORS, &dibBits, nullptr, 0);
    if (!mainBitmap) {
      ReportSystemError(orv::syserr::kBitmap);
      dibBits = nullptr;
    } else {
      // DIB rows are padded to four bytes, so the size comes from the row length: 5 pixels at 24
      // bits take 15 bytes, stored as 16.
      std::memset(dibBits, 0, size_t(orv::gdi::DibRowBytes(w, bitsPerPixel)) * size_t(h));
    }
    if (masked) {
      maskDibHeader = orv::graphics::NewMaskHeader(w, h);
      maskBitmap = CreateDIBSection(screen, maskDibHeader, DIB_RGB_COLORS, &maskDibBits, nullptr, 0);
      if (!maskBitmap) {
        ReportSystemError(orv::syserr::kBitmap);
        maskDibBits = nullptr;
      } else {
        std::memset(maskDibBits, 0, size_t(orv::gdi::DibRowBytes(w, 1)) * size_t(h));
      }
    }
  }
  InvalidateAll();
}

// The surface keeps ownership of the context. The pointer is good only until ReleaseDrawContext,
// which BlitTo and any rebuilding of the bitmaps also call.
ORVDrawContext* ORVBitmapObjectSurface::GetDrawContext() {
  if (!drawContext) {
    ORVWindowDC screen(nullptr);
    mainDC = CreateCompatibleDC(screen);
    if (!mainDC) ReportSystemError(orv::syserr::kMemoryDC);
    if (mainDC && mainBitmap) mainOld = SelectObject(mainDC, mainBitmap);
    drawContext = new ORVDrawContext(mainDC, this);
    drawContext->SetOrigin(bounds.left, bounds.top);
    if (masked) {
      maskDC = CreateCompatibleDC(screen);
      if (!maskDC) ReportSystemError(orv::syserr::kMemoryDC);
      if (maskDC && maskBitmap) maskOld = SelectObject(maskDC, maskBitmap);
      drawContext->SetMaskDC(maskDC);
    }
  }
  // Done on every call, not just when the context is built, so a kept context gets the
  // application's current palette.
  if (ORVPalette* p = gORVApp ? gORVApp->GetPalette() : nullptr) {
    if (HPALETTE h = p->GetHandle()) drawContext->SelectPalette(h);
  }
  return drawContext;
}

void ORVBitmapObjectSurface::ReleaseDrawContext() {
  // The context goes while the DCs it was given still exist. Putting the original bitmaps back
  // then frees ours from the DCs.
  delete drawContext;
  drawContext = nullptr;
  EndLock();
  if (mainDC) {
    if (mainOld) SelectObject(mainDC, mainOld);
    DeleteDC(mainDC);
  }
  if (maskDC) {
    if (maskOld) SelectObject(maskDC, maskOld);
    DeleteDC(maskDC);
  }
  mainDC = maskDC = nullptr;
  mainOld = maskOld = nullptr;
}

ORVRect ORVBitmapObjectSurface::GetVisibleRect() { return bounds; }

void ORVBitmapObjectSurface::MoveTo(int32_t x, int32_t y, BOOL invalidateParent) {
  // The parent must repaint both the place left and the place taken, hence one call on each side
  // of the change. The pixels are kept; only the origin that maps page coordinates to them moves.
  if (parent && invalidateParent) parent->Invalidate(bounds);
  if (drawContext) drawContext->SetOrigin(x, y);
  bounds = MovedTo(bounds, x, y);
  if (parent && invalidateParent) parent->Invalidate(bounds);
}

void ORVBitmapObjectSurface::SetBounds(const ORVRect& rect) {
  // Any real change, even of position alone, builds new black bitmaps and loses the picture and
  // the current context. MoveTo keeps them.
  if (rect == bounds) return;
  bounds = SaneBounds(rect);
  if (useDibSections)
    CreateDibSections();
  else
    CreateDeviceBitmaps();
  if (drawContext) drawContext->SetOrigin(bounds.left, bounds.top);
}

void ORVBitmapObjectSurface::EndLock() {
  // Right before left marks "nothing to write back", which UnlockBits tests for.
  lockedRect = ORVRect(0, 0, -1, -1);
  imageLocked = maskLocked = false;
}

void ORVBitmapObjectSurface::FreeLockScratch() {
  EndLock();
  lockImage.Free();
  lockMaskImage.Free();
}

void ORVBitmapObjectSurface::LockDevice(void** bits, void** maskBits, BITMAPINFO** header, BITMAPINFO** maskHeader,
                                        ORVRect& rect, bool wantPixels) {
  // GDI may batch drawing calls; they must finish before the pixels are read from memory.
  GdiFlush();
  EndLock();
  ORVRect area;
  area.Intersect(rect, bounds);
  // The caller gets the clipped area back. With bounds (100, 50, 300, 250), a request for (90, 60,
  // 150, 100) becomes (100, 60, 150, 100), which lies at (0, 10) in the bitmap. If nothing is
  // left, the pointers stay null as the callers set them.
  rect = area;
  if (area.Width() <= 0 || area.Height() <= 0) return;
  int32_t w = area.Width(), h = area.Height();
  int32_t x = ClampToInt32(int64_t(area.left) - bounds.left);
  int32_t y = ClampToInt32(int64_t(area.top) - bounds.top);
  if (wantPixels && !masked && mainDC &&
      lockDirect.Open(mainDC, RECT{x, y, x + w, y + h}, bitsPerPixel >= 9 ? 24 : 8)) {
    // The layer holds the bitmap in memory: its pixels in place, as a DIB
    // section's are.
    if (bits) *bits = lockDirect.bits;
    if (header) *header = lockDirect.header;
    const int64_t left = int64_t(bounds.left) + lockDirect.origin.x, top = int64_t(bounds.top) + lockDirect.origin.y;
    // Here rect becomes the whole image's rectangle in page coordinates, as the buffer starts at
    // the image's corner. lockedRect stays empty, so UnlockBits copies nothing; writes have
    // already landed.
    rect = ORVRect(ClampToInt32(left), ClampToInt32(top),
                   ClampToInt32(left + orv::graphics::DibWidth(lockDirect.header)),
                   ClampToInt32(top + orv::graphics::DibHeight(lockDirect.header)));
    return;
  }
  ORVWindowDC screen(nullptr);
  if (wantPixels) {
    int32_t depth = bitsPerPixel >= 9 ? 24 : 8;
    // A 16-bit surface locked 5 pixels wide gets an image 6 wide, though only 5 columns are copied
    // in. Take the row length from the header, not from rect: 20 bytes here instead of 16.
    int32_t width = (bitsPerPixel == 16 && w % 4 == 1) ? w + 1 : w;
    ORVPalette* p = depth == 8 && gORVApp ? gORVApp->GetPalette() : nullptr;
    if (lockImage.Prepare(screen, width, h, depth, p ? p->GetHandle() : nullptr)) {
      lockImage.CopyFrom(mainDC, x, y, w, h);
      imageLocked = true;
      if (bits) *bits = lockImage.bits;
      if (header) *header = lockImage.header;
    }
  }
  if (masked && lockMaskImage.Prepare(screen, w, h, 1, nullptr)) {
    lockMaskImage.CopyFrom(maskDC, x, y, w, h);
    maskLocked = true;
    if (maskBits) *maskBits = lockMaskImage.bits;
    if (maskHeader) *maskHeader = lockMaskImage.header;
  }
  // Kept relative to the bitmap, unlike rect, because UnlockBits passes it to calls on the DCs.
  lockedRect = ORVRect(x, y, ClampToInt32(int64_t(x) + w), ClampToInt32(int64_t(y) + h));
}

void ORVBitmapObjectSurface::LockBits(void** bits, void** maskBits, BITMAPINFO** header, ORVRect& rect) {
  if (bits) *bits = nullptr;
  if (maskBits) *maskBits = nullptr;
  if (header) *header = nullptr;
  if (useDibSections) {
    if (bits) *bits = dibBits;
    if (maskBits) *maskBits = maskDibBits;
    if (header) *header = dibBits ? dibHeader : nullptr;
    // The buffer is the whole bitmap whatever was asked for, so the caller must index from the
    // returned rect.
    rect = bounds;
    return;
  }
  LockDevice(bits, maskBits, header, nullptr, rect, true);
}

void ORVBitmapObjectSurface::LockMaskBits(void** maskBits, BITMAPINFO** maskHeader, ORVRect& rect) {
  if (maskBits) *maskBits = nullptr;
  if (maskHeader) *maskHeader = nullptr;
  if (useDibSections) {
    if (maskBits) *maskBits = maskDibBits;
    if (maskHeader) *maskHeader = maskDibBits ? maskDibHeader : nullptr;
    rect = bounds;
    return;
  }
  if (!masked) return;
  LockDevice(nullptr, maskBits, nullptr, maskHeader, rect, false);
}

void ORVBitmapObjectSurface::UnlockBits(BOOL writeBack) {
  // Writes to a DIB section change the bitmap directly, so there is nothing to copy, and a false
  // writeBack does not undo them.
  if (useDibSections) return;
  if (writeBack && lockedRect.right >= lockedRect.left) {
    int32_t w = lockedRect.Width(), h = lockedRect.Height();
    if (imageLocked && mainDC) lockImage.CopyTo(mainDC, lockedRect.left, lockedRect.top, w, h);
    if (maskLocked && maskDC) lockMaskImage.CopyTo(maskDC, lockedRect.left, lockedRect.top, w, h);
  }
  EndLock();
}

// No pixels are moved; the whole rectangle is handed back for repainting.
void ORVBitmapObjectSurface::Scroll(const ORVRect& rect, int32_t, int32_t, ORVRect& repaint) { repaint = rect; }

void ORVBitmapObjectSurface::BlitTo(const ORVRect& source, const ORVRect& target, ORVDrawContext* extraMask,
                                    ORVDrawContext* targetContext, int32_t level) {
  if (!targetContext && parent) targetContext = parent->GetDrawContext();
  if (!targetContext) return;
  ORVDrawContext* own = GetDrawContext();
  {
    // The block ends before ReleaseDrawContext because the saved state is put back into the
    // context, which must still exist then.
    ORVDrawContextState state(*own);
    if (level == 0)
      own->CopyTo(targetContext, extraMask, source, target);
    else
      own->BlendTo(targetContext, extraMask, source, target, 255 - level, 0, 0, 0);
  }
  ReleaseDrawContext();
}
