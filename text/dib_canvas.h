// An off-screen canvas: a DIB section selected into a memory context, with
// a drawing context on it. Text is drawn here when its pixels are needed
// apart from the screen (the mask of a smoothed text, for one).
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

class ORVDrawContext;
class ORVPalette;

class ORVDIBCanvas {
 public:
  // palette: the colour table of an 8-bit canvas; null takes the
  // application's.
  ORVDIBCanvas(int32_t width, int32_t height, int32_t bitsPerPixel, bool topDown, ORVPalette* palette = nullptr);
  ~ORVDIBCanvas();
  ORVDIBCanvas(const ORVDIBCanvas&) = delete;
  ORVDIBCanvas& operator=(const ORVDIBCanvas&) = delete;

  // Made on first use, with the application palette selected.
  ORVDrawContext* GetDrawContext();
  HDC GetDC() const { return memoryDC; }
  HBITMAP GetBitmap() const { return section; }
  const BITMAPINFO* GetBitmapInfo() const { return info; }
  // Null when the section could not be made.
  void* GetBits() const { return bits; }

 private:
  ORVDrawContext* drawContext = nullptr;
  HBITMAP section = nullptr;
  HDC memoryDC = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  BITMAPINFO* info = nullptr;
  void* bits = nullptr;
};
