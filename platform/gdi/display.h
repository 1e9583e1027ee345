// What the window system needs of the software GDI: device-format bitmaps
// as window backing stores, DCs that draw into them, and the display format.
#pragma once

#include "platform/types.h"

namespace orv::gdi {

// A locked view of a bitmap's pixels: rows top-down, `stride` bytes apart;
// 24 bits are B,G,R bytes; 8 bits are indices into `colours` (0x00RRGGBB).
// (A bottom-up DIB section answers its top row and a negative stride.)
struct PixelView {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int bitsPerPixel = 0;
  const uint32_t* colours = nullptr;
  int colourCount = 0;
};

// The desktop's depth (24 or 8); set once by the backend before any window.
void SetDisplayBits(int bits);
int GetDisplayBits();
// The desktop's size, answered by GetDeviceCaps(HORZRES/VERTRES); 800x600
// until the backend sets it.
void SetDisplaySize(int width, int height);

// A bitmap in the display format, cleared to black; null on failure.
HBITMAP CreateDisplayBitmap(int width, int height);
bool GetBitmapPixels(HBITMAP bitmap, PixelView* view);
// The pixels of the DC's bitmap when all of the logical rectangle `area`
// may be written there in place: whole-pixel offsets only, and the area
// wholly inside the bitmap and where the DC may draw. `origin` is then the
// logical position of the bitmap's top-left pixel.
bool GetDCPixels(HDC dc, const RECT& area, PixelView* view, POINT* origin);

// A DC that draws into `backing` (a window's store), clipped to `clip`
// when given; released with ReleaseWindowDC, never DeleteDC.
HDC CreateWindowDC(HWND window, HBITMAP backing, const RECT* clip);
void ReleaseWindowDC(HDC dc);
HWND WindowFromWindowDC(HDC dc);

// A DC over a bitmap that stands for a device of its own resolution (a
// printed page): GetDeviceCaps answers the bitmap's size and depth and the
// given dots per inch; deleted with DeleteDC. Null on a bad bitmap or dpi.
HDC CreateDeviceDC(HBITMAP surface, int dpiX, int dpiY);

// On an 8-bit display: the colours realised into the system palette
// (256 entries, 0x00RRGGBB), for the backend to present the desktop.
void GetSystemPaletteColours(uint32_t colours[256]);

}  // namespace orv::gdi
