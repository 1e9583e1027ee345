// Device contexts: memory DCs over a selected bitmap, window DCs over a
// window's backing store, and their drawing state.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi_object.h"
#include "platform/gdi/region.h"

namespace orv::gdi {

struct DCState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ palette = nullptr;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int mapMode = MM_TEXT;
  POINT position{0, 0};
  POINT brushOrigin{0, 0};
  POINT viewportOrigin{0, 0};
  POINT windowOrigin{0, 0};
  int breakExtra = 0;
  int breakCount = 0;
  int charExtra = 0;
  bool hasClip = false;
  Region clip;  // device coordinates
};

struct DeviceContext {
  enum class Type { Memory, Window, Device };
  Type type = Type::Memory;
  HBITMAP bitmap = nullptr;
  HWND window = nullptr;
  bool hasWindowClip = false;
  RECT windowClip{0, 0, 0, 0};
  int dpiX = 96;  // Device DCs: the resolution they stand for
  int dpiY = 96;
  DCState state;
  std::vector<DCState> saved;

  // Logical to device coordinates.
  int DX(int x) const { return ClampCoord(int64_t(x) - state.windowOrigin.x + state.viewportOrigin.x); }
  int DY(int y) const { return ClampCoord(int64_t(y) - state.windowOrigin.y + state.viewportOrigin.y); }
  int OffsetX() const { return state.viewportOrigin.x - state.windowOrigin.x; }
  int OffsetY() const { return state.viewportOrigin.y - state.windowOrigin.y; }
};

DeviceContext* FindDC(HDC dc);
HDC AddDC(std::unique_ptr<DeviceContext> dc);
bool RemoveDC(HDC dc);

// The DC's bitmap; its default one when the selected bitmap is gone.
Bitmap* TargetBitmap(DeviceContext& dc);

// Where drawing may touch the DC's bitmap: disjoint device rectangles,
// inside the bitmap, the window clip and the clip region.
std::vector<RECT> ClipRects(DeviceContext& dc, const Bitmap& bm);

// Objects in use, falling back on the defaults when a handle went stale.
Pen& CurrentPen(DeviceContext& dc);
Brush& CurrentBrush(DeviceContext& dc);
Font& CurrentFont(DeviceContext& dc);
Palette* SelectedPalette(DeviceContext& dc);  // null for the default palette

// Colours of the DC's pixels at up to 8 bits: the bitmap's own table, else
// the selected palette, else the system palette.
const uint32_t* DeviceColourTable(DeviceContext& dc, const Bitmap& bm, int* count);

// A COLORREF as a pixel value of the DC's bitmap (nearest colour where the
// format has a table; PALETTEINDEX names an entry of the selected palette).
uint32_t ColourToValue(DeviceContext& dc, const Bitmap& bm, COLORREF colour);
// As above, but pure black and white become the all-zero and all-one
// patterns of the format: what a monochrome source expands to.
uint32_t MonoColourToValue(DeviceContext& dc, const Bitmap& bm, COLORREF colour);
// A pixel value of the DC's bitmap as 0x00RRGGBB.
uint32_t ValueToRgb(DeviceContext& dc, const Bitmap& bm, uint32_t value);

}  // namespace orv::gdi
