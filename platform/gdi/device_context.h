// Device contexts: memory DCs over a selected bitmap, window DCs over a
// window's backing store, and their drawing state.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi_object.h"
#include "platform/gdi/region.h"

namespace orv::gdi {

struct PointD {
  double x;
  double y;
};

// An affine map in the row-vector form of XFORM:
// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  PointD Apply(double x, double y) const { return PointD{x * m11 + y * m21 + dx, x * m12 + y * m22 + dy}; }
  // This map, then `next`.
  Affine Then(const Affine& next) const;
  bool Invert(Affine* out) const;
};

// Figures of a path or a shape in device units; a closed figure joins its
// last point to its first.
struct Figure {
  std::vector<PointD> points;
  bool closed = false;
};

struct Path {
  std::vector<Figure> figures;
  bool open = false;      // between BeginPath and EndPath
  bool complete = false;  // ended, waiting for a stroke, fill or clip
  bool newFigure = true;  // the next point starts a figure
};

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
  SIZE viewportExtent{1, 1};
  SIZE windowExtent{1, 1};
  int graphicsMode = GM_COMPATIBLE;
  XFORM world{1, 0, 0, 1, 0, 0};
  int arcDirection = AD_COUNTERCLOCKWISE;
  float miterLimit = 10.0f;
  // Logical to device, kept in step with the fields above by Remap().
  Affine toDevice;
  bool offsetOnly = true;   // only the two origins apply: whole-pixel shifts
  bool axisAligned = true;  // no rotation or shear: rectangles stay rectangles
  Path path;
  // SetTextJustification: `breakExtra` pixels over the next `breakCount`
  // break characters; drawing has given theirs to `breakUsed` of them.
  int breakExtra = 0;
  int breakCount = 0;
  int breakUsed = 0;
  int charExtra = 0;
  bool hasClip = false;
  Region clip;  // device coordinates
};

struct PrinterJob;

struct DeviceContext {
  enum class Type { Memory, Window, Device };
  Type type = Type::Memory;
  HBITMAP bitmap = nullptr;
  HWND window = nullptr;
  bool hasWindowClip = false;
  RECT windowClip{0, 0, 0, 0};
  int dpiX = 96;  // Device DCs: the resolution they stand for
  int dpiY = 96;
  // Printer DCs (Device DCs made by CreatePrinterDC): their page and document.
  std::shared_ptr<PrinterJob> printer;
  DCState state;
  std::vector<DCState> saved;

  // Logical to device coordinates, rounded to whole pixels.
  POINT DP(int x, int y) const;
  PointD DPd(double x, double y) const;
  // The device box of a logical rectangle, normalised (the box around the
  // mapped corners when a world transform rotates it).
  RECT DRect(int l, int t, int r, int b) const;
  // Device to logical, rounded; false when the map cannot be inverted.
  bool LP(POINT* p) const;
  // How many device pixels one logical unit spans (for pen widths and font
  // heights): along x, along y, and the mean of both.
  double ScaleX() const;
  double ScaleY() const;
  double Scale() const;
  // Recomputes the logical-to-device map after a change of map mode,
  // extents, origins or world transform.
  void Remap();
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
