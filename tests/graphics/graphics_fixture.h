// Doubles and bitmaps for the drawing tests: an application that holds a
// palette and records system errors, memory DCs over DIB sections whose
// pixels the tests read, and a view with a surface face of chosen depth.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/dib_rows.h"
#include "graphics/draw_context.h"
#include "graphics/drawing_surface.h"
#include "graphics/palette.h"
#include "graphics/surface_links.h"
#include "runtime/app.h"
#include "tests/graphics/null_app.h"

namespace graphics_test {

// Every service absent but a palette and a record of system errors.
class TestApp : public orv::test::NullApp {
 public:
  void ReportSystemError(int32_t code) override { errors.push_back(code); }
  ORVPalette* GetPalette() override { return palette.get(); }

  std::unique_ptr<ORVPalette> palette;
  std::vector<int32_t> errors;
};

// A memory DC over a top-down DIB section (24 or 8 bits, or a 1-bit mask
// with the colours black, white) whose bytes the test reads and writes.
class DibDC {
 public:
  DibDC(int w, int h, int bits, const RGBQUAD* colours = nullptr, int colourCount = 0) : width(w), height(h), bpp(bits) {
    header = bits == 1 ? orv::graphics::NewMaskHeader(w, h) : orv::graphics::NewDibHeader(w, h, bits);
    if (bits == 8 && colours) std::memcpy(header->bmiColors, colours, sizeof(RGBQUAD) * size_t(colourCount));
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, header, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old = SelectObject(dc, bitmap);
    stride = int(orv::gdi::DibRowBytes(w, bits));
  }
  ~DibDC() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    orv::graphics::FreeDibHeader(header);
  }
  DibDC(const DibDC&) = delete;
  DibDC& operator=(const DibDC&) = delete;

  uint8_t* Row(int y) { return static_cast<uint8_t*>(bits_) + size_t(y) * stride; }
  // 24 bits: 0x00RRGGBB; 8 bits: the index; 1 bit: 0 or 1.
  uint32_t Get(int x, int y) {
    uint8_t* r = Row(y);
    if (bpp == 24) return uint32_t(r[x * 3 + 2]) << 16 | uint32_t(r[x * 3 + 1]) << 8 | r[x * 3];
    if (bpp == 8) return r[x];
    return (r[x >> 3] >> (7 - (x & 7))) & 1;
  }
  void Set(int x, int y, uint32_t v) {
    uint8_t* r = Row(y);
    if (bpp == 24) {
      r[x * 3] = uint8_t(v);
      r[x * 3 + 1] = uint8_t(v >> 8);
      r[x * 3 + 2] = uint8_t(v >> 16);
    } else if (bpp == 8) {
      r[x] = uint8_t(v);
    } else if (v) {
      r[x >> 3] |= uint8_t(0x80 >> (x & 7));
    } else {
      r[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    }
  }
  void Fill(uint32_t v) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(x, y, v);
  }
  int width, height, bpp, stride;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  BITMAPINFO* header;
  void* bits_ = nullptr;
};

// A surface that stands for a view's window: only its depth matters, and it
// locks nothing, as a window does not.
class FaceSurface : public ORVDrawingSurface {
 public:
  explicit FaceSurface(int32_t bits) : depth(bits) {}
  ORVDrawContext* GetDrawContext() override { return context; }
  void LockBits(void** bits, void** mask, BITMAPINFO** header, ORVRect&) override {
    *bits = nullptr;
    if (mask) *mask = nullptr;
    *header = nullptr;
  }
  void UnlockBits(BOOL) override {}
  int32_t GetBitsPerPixel() override { return depth; }
  void Scroll(const ORVRect& r, int32_t, int32_t, ORVRect& repaint) override { repaint = r; }
  void PaintRect(const ORVRect& r) override { painted.push_back(r); }
  int32_t depth;
  ORVDrawContext* context = nullptr;
  std::vector<ORVRect> painted;
};

class TestView : public ORVSurfaceViewLink {
 public:
  explicit TestView(int32_t bits) : face(bits) {}
  ORVDrawingSurface* GetSurfaceFace() override { return &face; }
  BOOL WantsDibSurfaces() override { return FALSE; }
  ORVPageContentLink* GetPageContent() override { return page; }
  FaceSurface face;
  ORVPageContentLink* page = nullptr;
};

// A bitmap surface that records the rectangles it is asked to paint.
class RecordingSurface : public ORVBitmapObjectSurface {
 public:
  RecordingSurface(const ORVRect& r, BOOL masked, BOOL forceDib, ORVSurfaceViewLink* view, ORVDrawingSurface* parent)
      : ORVBitmapObjectSurface(r, masked, forceDib, view, parent) {}
  void PaintRect(const ORVRect& r) override {
    painted.push_back(r);
    if (onPaint) onPaint(r);
  }
  std::vector<ORVRect> painted;
  std::function<void(const ORVRect&)> onPaint;
};

inline RGBQUAD Quad(int r, int g, int b) { return RGBQUAD{uint8_t(b), uint8_t(g), uint8_t(r), 0}; }

inline ::testing::AssertionResult SameRect(const ORVRect& a, const ORVRect& b) {
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom
                                       << ") != (" << b.left << "," << b.top << "," << b.right << "," << b.bottom << ")";
}

// What LockBits hands out, for `auto [bits, mask, header] = LockBitsOf(c, r)`;
// r is clipped in place as the call leaves it.
struct LockedBits {
  void* bits = nullptr;
  void* mask = nullptr;
  BITMAPINFO* header = nullptr;
};

template <class Lockable>
LockedBits LockBitsOf(Lockable& target, ORVRect& rect) {
  LockedBits locked;
  target.LockBits(&locked.bits, &locked.mask, &locked.header, rect);
  return locked;
}

// An effect's new image that records what it asks its parent to repaint.
class InvalidationProbe : public ORVBitmapObjectSurface {
 public:
  explicit InvalidationProbe(const ORVRect& r) : ORVBitmapObjectSurface(r, FALSE, TRUE, nullptr, nullptr) {}
  void InvalidateParent(const ORVRect& r) override { invalidated.push_back(r); }
  void PaintRect(const ORVRect&) override {}
  std::vector<ORVRect> invalidated;
};

}  // namespace graphics_test
