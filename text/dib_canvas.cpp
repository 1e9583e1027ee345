/*
 * Builds an in-memory bitmap with directly reachable pixels, plus a memory DC and draw context for
 * painting into it. The constructor fills the header and colour table, creates the section,
 * selects it into the DC and wraps that DC; the destructor undoes this in reverse. A failed
 * creation is reported through the application and construction carries on, so the section, its
 * bits or the DC may be null afterwards.
 */
#include "text/dib_canvas.h"

#include <algorithm>
#include <cstring>

#include "graphics/draw_context.h"
#include "graphics/palette.h"
#include "platform/user/user.h"
#include "runtime/app.h"

namespace {

ORVPalette* ApplicationPalette() { return gORVApp ? gORVApp->GetPalette() : nullptr; }

void Report(int32_t code) {
  if (gORVApp) gORVApp->ReportSystemError(code);
}

}  // namespace

ORVDIBCanvas::ORVDIBCanvas(int32_t width, int32_t height, int32_t bitsPerPixel, bool topDown, ORVPalette* palette) {
  HDC screen = ::GetDC(nullptr);
  // 8 bits give 256 entries and 1 bit gives 2; 24 bits give none.
  int32_t colours = bitsPerPixel >= 1 && bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
  // Entries nobody fills stay black rather than whatever the heap held.
  size_t size = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * size_t(std::max(colours, 1));
  info = reinterpret_cast<BITMAPINFO*>(new uint8_t[size]());
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = topDown ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitsPerPixel);
  h.biCompression = BI_RGB;
  if (bitsPerPixel == 8) {
    ORVPalette* p = palette ? palette : ApplicationPalette();
    if (p) {
      // Clamped to the 256 entries allocated for 8 bits, so a larger palette cannot overrun the
      // table.
      if (RGBQUAD* table = p->GetColourTable())
        std::memcpy(info->bmiColors, table, sizeof(RGBQUAD) * size_t(std::clamp(p->GetCount(), 0, 256)));
    }
  } else if (bitsPerPixel == 1) {
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  }
  section = CreateDIBSection(screen, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) {
    bits = nullptr;
    Report(orv::syserr::kBitmap);
  }
  memoryDC = CreateCompatibleDC(screen);
  if (!memoryDC) Report(orv::syserr::kMemoryDC);
  if (memoryDC && section) oldBitmap = SelectObject(memoryDC, section);
  GetDrawContext();
  ::ReleaseDC(nullptr, screen);
}

ORVDIBCanvas::~ORVDIBCanvas() {
  delete drawContext;
  if (memoryDC) {
    // A bitmap still selected into a DC cannot be deleted, so the original goes back first.
    if (oldBitmap) SelectObject(memoryDC, oldBitmap);
    DeleteDC(memoryDC);
  }
  if (section) DeleteObject(section);
  delete[] reinterpret_cast<uint8_t*>(info);
}

ORVDrawContext* ORVDIBCanvas::GetDrawContext() {
  if (!drawContext) {
    drawContext = new ORVDrawContext(memoryDC, nullptr);
    if (ORVPalette* p = ApplicationPalette()) {
      if (HPALETTE handle = p->GetHandle()) drawContext->SelectPalette(handle);
    }
  }
  return drawContext;
}
