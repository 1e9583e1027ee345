/*
 * Makes an off-screen bitmap, selects it into a memory DC and hands out a drawing context over
 * that DC. The colour class builds its context in the constructor and the 1-bit class on the first
 * GetDrawContext. A failure is reported and leaves a null handle, which the later steps and the
 * destructors test for. Teardown runs backwards: context, then DC, then bitmap.
 */
#include "graphics/memory_bitmap.h"

#include "graphics/dib_rows.h"
#include "graphics/palette.h"
#include "platform/user/user.h"

using orv::graphics::AppPalette;
using orv::graphics::ReportSystemError;

namespace {
constexpr int32_t kErrorBitmap = 9;
constexpr int32_t kErrorDC = 10;

// The bitmap back out of its DC, then both deleted.
void DeleteBitmapDC(HDC dc, HGDIOBJ replaced, HBITMAP bitmap) {
  if (dc) {
    // GDI does not delete a bitmap that is still selected into a DC, so the replaced object goes
    // back in first.
    if (replaced) SelectObject(dc, replaced);
    DeleteDC(dc);
  }
  if (bitmap) DeleteObject(bitmap);
}

}  // namespace

ORVMemoryBitmap::ORVMemoryBitmap(HDC dc, int32_t width, int32_t height) {
  HDC screen = dc ? nullptr : ::GetDC(nullptr);
  HDC like = dc ? dc : screen;
  // The bitmap must be modelled on the given or screen DC: a new memory DC holds a 1-by-1
  // monochrome bitmap, and one compatible with it would be monochrome too.
  bitmap = CreateCompatibleBitmap(like, width, height);
  if (!bitmap) ReportSystemError(kErrorBitmap);
  memoryDC = CreateCompatibleDC(like);
  if (screen) ReleaseDC(nullptr, screen);
  if (!memoryDC) {
    ReportSystemError(kErrorDC);
    return;
  }
  if (bitmap) replaced = SelectObject(memoryDC, bitmap);
  GetDrawContext();
}

ORVMemoryBitmap::~ORVMemoryBitmap() {
  drawContext.reset();
  DeleteBitmapDC(memoryDC, replaced, bitmap);
}

ORVDrawContext* ORVMemoryBitmap::GetDrawContext() {
  if (!drawContext && memoryDC) {
    drawContext = std::make_unique<ORVDrawContext>(memoryDC, nullptr);
    if (ORVPalette* palette = AppPalette()) drawContext->SelectPalette(palette->GetHandle());
  }
  return drawContext.get();
}

ORVMaskBitmap::ORVMaskBitmap(int32_t width, int32_t height) {
  bitmap = CreateBitmap(width, height, 1, 1, nullptr);
  if (!bitmap) ReportSystemError(kErrorBitmap);
  HDC screen = ::GetDC(nullptr);
  memoryDC = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!memoryDC) {
    ReportSystemError(kErrorDC);
    return;
  }
  if (bitmap) replaced = SelectObject(memoryDC, bitmap);
}

ORVMaskBitmap::~ORVMaskBitmap() {
  drawContext.reset();
  DeleteBitmapDC(memoryDC, replaced, bitmap);
}

ORVDrawContext* ORVMaskBitmap::GetDrawContext() {
  if (!drawContext && memoryDC) {
    drawContext = std::make_unique<ORVDrawContext>(nullptr, nullptr);
    drawContext->SetMaskDC(memoryDC);
  }
  return drawContext.get();
}
