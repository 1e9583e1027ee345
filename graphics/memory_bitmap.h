// Scratch bitmaps with a memory DC and a drawing context: a colour one for
// masked copies and text, and a 1-bit one in which effects, borders and
// buttons draw the shapes that limit a copy. Their pixels are undefined
// until drawn; every user first copies or draws into them.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/draw_context.h"
#include "platform/gdi/gdi.h"

class ORVMemoryBitmap {
 public:
  // A bitmap compatible with `dc` (the screen's when null; error 9) and a
  // memory DC compatible with it (error 10); the context is made at once.
  ORVMemoryBitmap(HDC dc, int32_t width, int32_t height);
  ~ORVMemoryBitmap();
  ORVMemoryBitmap(const ORVMemoryBitmap&) = delete;
  ORVMemoryBitmap& operator=(const ORVMemoryBitmap&) = delete;

  // A context over the memory DC, with the application palette selected
  // when there is one; null when the DC could not be made.
  ORVDrawContext* GetDrawContext();
  HDC GetDC() const { return memoryDC; }
  HBITMAP GetBitmap() const { return bitmap; }

 private:
  std::unique_ptr<ORVDrawContext> drawContext;
  HBITMAP bitmap = nullptr;
  HDC memoryDC = nullptr;
  HGDIOBJ replaced = nullptr;
};

class ORVMaskBitmap {
 public:
  // A 1-plane 1-bit bitmap (error 9) in a memory DC compatible with the
  // screen (error 10).
  ORVMaskBitmap(int32_t width, int32_t height);
  ~ORVMaskBitmap();
  ORVMaskBitmap(const ORVMaskBitmap&) = delete;
  ORVMaskBitmap& operator=(const ORVMaskBitmap&) = delete;

  // On first use, a context with no main DC whose mask DC is this bitmap's:
  // shapes drawn white are opaque. Null when the DC could not be made.
  ORVDrawContext* GetDrawContext();
  HDC GetDC() const { return memoryDC; }
  HBITMAP GetBitmap() const { return bitmap; }

 private:
  HBITMAP bitmap = nullptr;
  HDC memoryDC = nullptr;
  HGDIOBJ replaced = nullptr;
  std::unique_ptr<ORVDrawContext> drawContext;
};
