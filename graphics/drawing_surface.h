// Drawing surfaces: a page rectangle with a list of dirty rectangles that
// waits to be repainted, drawn through an ORVDrawContext. An object surface
// passes what it invalidates on to its parent; a bitmap surface keeps its
// image off screen, with an optional 1-bit mask.
#pragma once

#include <cstdint>

#include "library/list.h"
#include "graphics/scratch_image.h"
#include "library/rect.h"
#include "platform/gdi/gdi.h"

class ORVDrawContext;
class ORVSurfaceViewLink;

class ORVDrawingSurface {
 public:
  ORVDrawingSurface() = default;
  virtual ~ORVDrawingSurface();
  ORVDrawingSurface(const ORVDrawingSurface&) = delete;
  ORVDrawingSurface& operator=(const ORVDrawingSurface&) = delete;

  virtual void Invalidate(const ORVRect& rect);
  virtual void InvalidateAll();
  virtual void Flush();
  virtual ORVPoint GetOrigin();
  virtual void MoveTo(int32_t x, int32_t y, BOOL invalidateParent);
  virtual void SetBounds(const ORVRect& rect);
  virtual ORVDrawContext* GetDrawContext() = 0;
  // rect is in page coordinates and comes back as the rectangle locked.
  virtual void LockBits(void** bits, void** maskBits, BITMAPINFO** header, ORVRect& rect) = 0;
  virtual void LockMaskBits(void** maskBits, BITMAPINFO** maskHeader, ORVRect& rect);
  virtual void UnlockBits(BOOL writeBack) = 0;
  virtual int32_t GetBitsPerPixel() = 0;
  virtual void Scroll(const ORVRect& rect, int32_t dx, int32_t dy, ORVRect& repaint) = 0;
  virtual void PaintRect(const ORVRect& rect) = 0;

  const ORVRect& GetBounds() const { return bounds; }
  // The dirty rectangles, oldest first (for tests and the views).
  int32_t GetDirtyCount() const { return dirty.GetCount(); }
  bool GetDirtyRect(int32_t index, ORVRect& out);

 protected:
  void FreeDirtyRects();

  KZDoubleList<ORVRect*, 1> dirty;  // owned rectangles
  ORVRect bounds{0, 0, -1, -1};
};

class ORVObjectSurface : public ORVDrawingSurface {
 public:
  explicit ORVObjectSurface(ORVDrawingSurface* parent) : parent(parent) {}

  void Invalidate(const ORVRect& rect) override;
  void InvalidateAll() override;
  // Copies (level 0) or blends (opacity 255 - level) the source rectangle
  // into the target context, by default the parent's.
  virtual void BlitTo(const ORVRect& source, const ORVRect& target, ORVDrawContext* extraMask,
                      ORVDrawContext* targetContext, int32_t level) = 0;
  virtual void InvalidateParent(const ORVRect& rect);

  ORVDrawingSurface* GetParent() const { return parent; }

 protected:
  ORVDrawingSurface* parent;  // not owned
};

class ORVBitmapObjectSurface : public ORVObjectSurface {
 public:
  ORVBitmapObjectSurface(const ORVRect& rect, BOOL masked, BOOL forceDib, ORVSurfaceViewLink* ownerView,
                         ORVDrawingSurface* parent);
  // No view, no mask, no bitmaps: a derived class chooses and makes them.
  ORVBitmapObjectSurface(const ORVRect& rect, ORVDrawingSurface* parent);
  ~ORVBitmapObjectSurface() override;

  void MoveTo(int32_t x, int32_t y, BOOL invalidateParent) override;
  void SetBounds(const ORVRect& rect) override;
  ORVDrawContext* GetDrawContext() override;
  void LockBits(void** bits, void** maskBits, BITMAPINFO** header, ORVRect& rect) override;
  void LockMaskBits(void** maskBits, BITMAPINFO** maskHeader, ORVRect& rect) override;
  void UnlockBits(BOOL writeBack) override;
  int32_t GetBitsPerPixel() override { return bitsPerPixel; }
  void Scroll(const ORVRect& rect, int32_t dx, int32_t dy, ORVRect& repaint) override;
  void BlitTo(const ORVRect& source, const ORVRect& target, ORVDrawContext* extraMask,
              ORVDrawContext* targetContext, int32_t level) override;
  virtual void ReleaseDrawContext();
  virtual ORVRect GetVisibleRect();

  void CreateDeviceBitmaps();
  void CreateDibSections();

  int32_t UsesDibSections() const { return useDibSections; }
  int32_t IsMasked() const { return masked; }
  ORVSurfaceViewLink* GetOwnerView() const { return ownerView; }

 protected:
  void ReleaseBitmaps();
  void FreeLockScratch();
  void EndLock();
  void LockDevice(void** bits, void** maskBits, BITMAPINFO** header, BITMAPINFO** maskHeader, ORVRect& rect,
                  bool wantPixels);

  HDC mainDC = nullptr;
  HBITMAP mainBitmap = nullptr;
  HGDIOBJ mainOld = nullptr;
  HDC maskDC = nullptr;
  HBITMAP maskBitmap = nullptr;
  HGDIOBJ maskOld = nullptr;
  int32_t useDibSections = 0;
  int32_t masked = 0;
  int32_t bitsPerPixel = 24;
  ORVDrawContext* drawContext = nullptr;
  ORVSurfaceViewLink* ownerView = nullptr;
  void* dibBits = nullptr;
  BITMAPINFO* dibHeader = nullptr;
  void* maskDibBits = nullptr;
  BITMAPINFO* maskDibHeader = nullptr;
  // Device-bitmap mode: the scratch images a lock hands out.
  orv::graphics::ScratchImage lockImage;
  orv::graphics::ScratchImage lockMaskImage;
  bool imageLocked = false, maskLocked = false;
  ORVRect lockedRect{0, 0, -1, -1};  // relative to the bounds
  orv::graphics::DirectImage lockDirect;  // an unmasked bitmap's pixels locked in place
};
