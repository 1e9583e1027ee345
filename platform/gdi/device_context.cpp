/*
 * Backs the HDC handles of the GDI layer: it makes, saves and deletes device contexts, holds the
 * objects and attributes selected into them, and works out where and in which pixel values drawing
 * lands. Calls that act on a DC first resolve its handle with FindDC and give their failure value
 * when it is unknown. From the DC, TargetBitmap gives the pixels, ClipRects the writable area and
 * ColourToValue the pixel value. Attributes live in DCState, which SaveDC copies and RestoreDC
 * puts back; the selected bitmap lies outside it and survives a restore. Display depth and size
 * are shared variables read by GetDeviceCaps.
 */
#include "platform/gdi/device_context.h"

#include <algorithm>
#include <type_traits>

#include "platform/gdi/colour.h"
#include "platform/gdi/display.h"
#include "platform/gdi/printer.h"

namespace orv::gdi {

namespace {
// Holds 8 or 24 and nothing else, because SetDisplayBits turns every other request into 24; tests
// for "indexed" rely on that.
int g_displayBits = 24;
int g_displayWidth = 800;
int g_displayHeight = 600;

// Fills in just the four object handles; the other fields keep their initialisers from DCState.
// Each function that creates a DC assigns this, so the first SelectObject has a real previous
// object to hand back.
DCState DefaultState() {
  DCState s;
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.font = GetStockObject(SYSTEM_FONT);
  s.palette = GetStockObject(DEFAULT_PALETTE);
  return s;
}
}  // namespace

namespace {
// A function-local static is built on first use, so a DC made during another file's static
// initialisation still finds the table ready.
platform::HandleTable<DeviceContext, HDC>& Table() {
  static platform::HandleTable<DeviceContext, HDC> table;
  return table;
}
// DC handles carry a tag bit, so that no DC is ever taken for a drawing
// object of the same table position, or the other way round.
// (the bit just above the largest generation count a table hands out).
constexpr uintptr_t kDCTag = uintptr_t(1) << (platform::kHandleIndexBits + 19);
// Answers null for a handle without the tag, which is how FindDC and RemoveDC turn away a pen or
// bitmap handle passed as a DC.
HDC Untag(HDC dc) {
  uintptr_t v = reinterpret_cast<uintptr_t>(dc);
  return (v & kDCTag) ? reinterpret_cast<HDC>(v & ~kDCTag) : nullptr;
}
}  // namespace

// The table owns the DC and knows it by the bare handle; the tag is set just on the value callers
// see, and Untag takes it off again.
HDC AddDC(std::unique_ptr<DeviceContext> dc) {
  HDC raw = Table().Add(std::move(dc));
  return reinterpret_cast<HDC>(reinterpret_cast<uintptr_t>(raw) | kDCTag);
}
// Drops the table entry alone. Clearing the bitmap's selectedInto mark and releasing a printer job
// are left to DeleteDC, which does both beforehand.
bool RemoveDC(HDC dc) { return Untag(dc) && Table().Remove(Untag(dc)); }
DeviceContext* FindDC(HDC dc) { return Untag(dc) ? Table().Get(Untag(dc)) : nullptr; }

// Null for a window or device DC whose bitmap is gone: these stand for one given surface, so no
// substitute is made and callers must test the result.
Bitmap* TargetBitmap(DeviceContext& dc) {
  if (Bitmap* bm = GetBitmap(dc.bitmap)) return bm;
  if (dc.type != DeviceContext::Type::Memory) return nullptr;
  // Stored in the DC, so later calls and the next SelectObject see the default bitmap and not the
  // stale handle.
  dc.bitmap = DefaultBitmap();
  return GetBitmap(dc.bitmap);
}

// An empty result means nothing may be drawn. The bitmap's bounds are cut by the window clip, then
// by each rectangle of the clip region: a 100x50 bitmap with a window clip of (10,10,200,200)
// leaves (10,10,100,50) as the base.
std::vector<RECT> ClipRects(DeviceContext& dc, const Bitmap& bm) {
  RECT base{0, 0, bm.width, bm.height};
  if (dc.hasWindowClip && !IntersectRects(&base, base, dc.windowClip)) return {};
  std::vector<RECT> out;
  // No clip region means the whole base; a clip region that is set but empty must instead yield no
  // rectangles, hence the separate flag.
  if (!dc.state.hasClip) {
    out.push_back(base);
    return out;
  }
  // Cutting disjoint rectangles with one and the same base keeps them disjoint, so no pixel is
  // drawn twice under XOR-like modes.
  for (const RECT& r : dc.state.clip.Rects()) {
    RECT c;
    if (IntersectRects(&c, r, base)) out.push_back(c);
  }
  return out;
}

// The stale handle stays in the state; the stock pen merely stands in for this call. The same
// holds for the brush and the font below.
Pen& CurrentPen(DeviceContext& dc) {
  if (Pen* p = GetPen(dc.state.pen)) return *p;
  return *StockPen(BLACK_PEN);
}

Brush& CurrentBrush(DeviceContext& dc) {
  if (Brush* b = GetBrush(dc.state.brush)) return *b;
  return *StockBrush(WHITE_BRUSH);
}

Font& CurrentFont(DeviceContext& dc) {
  if (Font* f = GetFont(dc.state.font)) return *f;
  return *StockFont(SYSTEM_FONT);
}

// A stale handle and the stock palette both give null, which callers take to mean that the system
// palette decides the colours.
Palette* SelectedPalette(DeviceContext& dc) {
  Palette* p = GetPalette(dc.state.palette);
  if (!p || p->stock) return nullptr;
  return p;
}

// The pointer is borrowed from the bitmap, the palette or a static table, so use it before any of
// these changes.
const uint32_t* DeviceColourTable(DeviceContext& dc, const Bitmap& bm, int* count) {
  if (!bm.colours.empty()) {
    *count = int(bm.colours.size());
    return bm.colours.data();
  }
  if (bm.bpp == 1) {
    static const uint32_t mono[2] = {0, 0xFFFFFF};
    *count = 2;
    return mono;
  }
  // The count is capped at what the depth can index: a 256-entry palette on a 4-bit bitmap counts
  // 16. An empty palette falls through to the system palette.
  if (Palette* p = SelectedPalette(dc)) {
    if (!p->rgb.empty()) {
      *count = std::min<int>(int(p->rgb.size()), 1 << bm.bpp);
      return p->rgb.data();
    }
  }
  *count = bm.bpp >= 8 ? 256 : 1 << bm.bpp;
  return SystemPalette();
}

uint32_t ColourToValue(DeviceContext& dc, const Bitmap& bm, COLORREF colour) {
  uint32_t flags = colour >> 24;
  uint32_t rgb = RgbOf(colour & 0xFFFFFF);
  if (flags == 1) {
    unsigned index = colour & 0xFFFF;
    Palette* p = SelectedPalette(dc);
    if (!p) p = DefaultPalette();
    // Here pixel values already are indices into the selected palette, so the index is used
    // directly and duplicate colours keep their own entries. With the default palette the entry
    // becomes a colour first and is then matched against the table in use. An index past the end
    // gives 0.
    if (bm.bpp <= 8 && bm.bpp > 1 && bm.colours.empty() && SelectedPalette(dc))
      return index < p->rgb.size() ? index & bm.ValueMask() : 0;
    rgb = index < p->rgb.size() ? p->rgb[index] : 0;
  }
  switch (bm.bpp) {
    case 1:
    case 4:
    case 8: {
      int n = 0;
      const uint32_t* table = DeviceColourTable(dc, bm, &n);
      int i = NearestIndex(table, n, rgb);
      return i < 0 ? 0 : uint32_t(i);
    }
    // Five bits a channel, the low three dropped: 0xFF8040 gives 31, 16 and 8, packed as 0x7E08.
    case 16: return ((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31);
    default: return rgb;
  }
}

// Skips the nearest-colour search for plain black and white, so the result does not depend on what
// the table holds. At 16 bits white is 0x7FFF, as the top bit carries no colour. Flagged colours
// go the ordinary way.
uint32_t MonoColourToValue(DeviceContext& dc, const Bitmap& bm, COLORREF colour) {
  if ((colour >> 24) == 0) {
    if ((colour & 0xFFFFFF) == 0) return 0;
    if ((colour & 0xFFFFFF) == 0xFFFFFF) return bm.bpp == 16 ? 0x7FFF : bm.ValueMask();
  }
  return ColourToValue(dc, bm, colour);
}

// Reads 4- and 8-bit values through the same table ColourToValue searches, so a value written and
// read back names the same entry. Values beyond the table are black.
uint32_t ValueToRgb(DeviceContext& dc, const Bitmap& bm, uint32_t value) {
  if ((bm.bpp == 4 || bm.bpp == 8) && bm.colours.empty()) {
    int n = 0;
    const uint32_t* table = DeviceColourTable(dc, bm, &n);
    return int(value) < n ? table[value] : 0;
  }
  return BitmapValueToRgb(bm, value);
}

// ---- display ---------------------------------------------------------------

void SetDisplayBits(int bits) { g_displayBits = bits == 8 ? 8 : 24; }
int GetDisplayBits() { return g_displayBits; }
// A size with a zero or negative side is ignored as a whole, keeping both old values.
void SetDisplaySize(int width, int height) {
  if (width > 0 && height > 0) {
    g_displayWidth = width;
    g_displayHeight = height;
  }
}

// Takes the depth in force at the time of the call, so SetDisplayBits has to come first.
HBITMAP CreateDisplayBitmap(int width, int height) {
  return NewBitmap(width, height, g_displayBits, false, false, nullptr, 0);
}

namespace {
// The negative stride lets callers step down the picture by adding it, whichever way the rows are
// stored. An 8-bit bitmap without a table points at the live system palette; at 1 or 4 bits
// without one, `colours` is null and the count 0.
void ViewOf(Bitmap& bm, PixelView* view) {
  view->bits = bm.Row(0);
  view->width = bm.width;
  view->height = bm.height;
  view->stride = bm.bottomUp ? -bm.stride : bm.stride;
  view->bitsPerPixel = bm.bpp;
  if (bm.bpp <= 8) {
    view->colours = bm.colours.empty() ? (bm.bpp == 8 ? SystemPalette() : nullptr) : bm.colours.data();
    view->colourCount = bm.colours.empty() ? (bm.bpp == 8 ? 256 : 0) : int(bm.colours.size());
  } else {
    view->colours = nullptr;
    view->colourCount = 0;
  }
}
}  // namespace

bool GetBitmapPixels(HBITMAP bitmap, PixelView* view) {
  Bitmap* bm = GetBitmap(bitmap);
  if (!bm || !view) return false;
  ViewOf(*bm, view);
  return true;
}

// With viewport origin (10,20) and window origin (0,0), area (0,0,50,50) becomes device
// (10,20,60,70), and `origin` is (-10,-20), the logical place of pixel (0,0). On failure `view`
// and `origin` are left untouched.
bool GetDCPixels(HDC hdc, const RECT& area, PixelView* view, POINT* origin) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !view || !origin || !dc->state.offsetOnly || area.right <= area.left || area.bottom <= area.top)
    return false;
  Bitmap* bm = TargetBitmap(*dc);
  if (!bm || !bm->base) return false;
  // In 64 bits, because the difference of two extreme origins, and the area added to it, can
  // exceed 32 bits.
  const int64_t dx = int64_t(dc->state.viewportOrigin.x) - dc->state.windowOrigin.x;
  const int64_t dy = int64_t(dc->state.viewportOrigin.y) - dc->state.windowOrigin.y;
  const int64_t l = area.left + dx, t = area.top + dy, r = area.right + dx, b = area.bottom + dy;
  // One clip rectangle must hold the whole area. An area covered by two neighbouring rectangles
  // together is refused, so callers need another way to draw.
  for (const RECT& c : ClipRects(*dc, *bm)) {
    if (l < c.left || t < c.top || r > c.right || b > c.bottom) continue;
    origin->x = ClampCoord(-dx);
    origin->y = ClampCoord(-dy);
    ViewOf(*bm, view);
    return true;
  }
  return false;
}

// The backing bitmap is referred to by handle and not owned; the clip, in device coordinates, is
// copied.
HDC CreateWindowDC(HWND window, HBITMAP backing, const RECT* clip) {
  if (!GetBitmap(backing)) return nullptr;
  auto dc = std::make_unique<DeviceContext>();
  dc->type = DeviceContext::Type::Window;
  dc->bitmap = backing;
  dc->window = window;
  if (clip) {
    dc->hasWindowClip = true;
    dc->windowClip = *clip;
  }
  dc->state = DefaultState();
  return AddDC(std::move(dc));
}

HDC CreateDeviceDC(HBITMAP surface, int dpiX, int dpiY) {
  // Positive resolutions are a precondition of GetDeviceCaps, which divides by them for the size
  // in millimetres.
  if (!GetBitmap(surface) || dpiX <= 0 || dpiY <= 0 || dpiX > 10000 || dpiY > 10000) return nullptr;
  auto dc = std::make_unique<DeviceContext>();
  dc->type = DeviceContext::Type::Device;
  dc->bitmap = surface;
  dc->dpiX = dpiX;
  dc->dpiY = dpiY;
  dc->state = DefaultState();
  return AddDC(std::move(dc));
}

// Leaves DCs of other types alone, the counterpart of DeleteDC refusing window DCs.
void ReleaseWindowDC(HDC dc) {
  DeviceContext* d = FindDC(dc);
  if (d && d->type == DeviceContext::Type::Window) RemoveDC(dc);
}

HWND WindowFromWindowDC(HDC dc) {
  DeviceContext* d = FindDC(dc);
  return d && d->type == DeviceContext::Type::Window ? d->window : nullptr;
}

void GetSystemPaletteColours(uint32_t colours[256]) {
  const uint32_t* p = SystemPalette();
  std::copy(p, p + 256, colours);
}

}  // namespace orv::gdi

using namespace orv::gdi;

// The argument is ignored, so null is as good as any DC. Drawing goes to the default bitmap until
// the caller selects one.
HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<DeviceContext>();
  dc->type = DeviceContext::Type::Memory;
  dc->bitmap = DefaultBitmap();
  dc->state = DefaultState();
  return AddDC(std::move(dc));
}

BOOL DeleteDC(HDC dc) {
  DeviceContext* d = FindDC(dc);
  if (!d || d->type == DeviceContext::Type::Window) return FALSE;
  // Without this the bitmap would keep naming a DC that is about to vanish.
  if (Bitmap* bm = GetBitmap(d->bitmap))
    if (bm->selectedInto == dc) bm->selectedInto = nullptr;
  // Must run before RemoveDC, while the handle still finds the DC.
  if (d->printer) ReleasePrinterDC(dc);
  return RemoveDC(dc) ? TRUE : FALSE;
}

// Answers the object replaced, for the caller to select back later. Palettes are refused here and
// go through SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* d = FindDC(dc);
  GdiObject* o = Objects().Get(object);
  if (!d || !o) return nullptr;
  HGDIOBJ previous = nullptr;
  switch (o->kind) {
    case Kind::Bitmap: {
      if (d->type != DeviceContext::Type::Memory) return nullptr;
      // A mark left by a DC that no longer exists does not count, so the bitmap can be taken over.
      // Stock bitmaps are never marked and may sit in several DCs.
      Bitmap* bm = static_cast<Bitmap*>(o);
      // A bitmap is drawn through one memory DC at a time.
      if (bm->selectedInto && bm->selectedInto != dc && FindDC(bm->selectedInto) && !bm->stock) return nullptr;
      previous = d->bitmap;
      // The old mark goes before the new one is set; in the other order, selecting the same bitmap
      // again would leave it unmarked.
      if (Bitmap* old = GetBitmap(previous))
        if (old->selectedInto == dc) old->selectedInto = nullptr;
      if (!bm->stock) bm->selectedInto = dc;
      d->bitmap = static_cast<HBITMAP>(object);
      return previous;
    }
    case Kind::Pen: previous = d->state.pen; d->state.pen = object; return previous;
    case Kind::Brush: previous = d->state.brush; d->state.brush = object; return previous;
    case Kind::Font: previous = d->state.font; d->state.font = object; return previous;
    // What comes back is the result code of SelectClipRgn in the guise of a handle, so it must not
    // be selected or deleted.
    case Kind::Region:
      return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(dc, static_cast<HRGN>(object))));
    case Kind::Palette: return nullptr;
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  DeviceContext* d = FindDC(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN: return d->state.pen;
    case OBJ_BRUSH: return d->state.brush;
    case OBJ_FONT: return d->state.font;
    case OBJ_PAL: return d->state.palette;
    case OBJ_BITMAP: return d->bitmap;
  }
  return nullptr;
}

// The level answered counts from 1 and can be passed to RestoreDC as it is; 0 is failure.
int SaveDC(HDC dc) {
  DeviceContext* d = FindDC(dc);
  if (!d) return 0;
  d->saved.push_back(d->state);
  return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  DeviceContext* d = FindDC(dc);
  if (!d) return FALSE;
  int depth = int(d->saved.size());
  // Negative values count back from the newest: with three saved states, -1 is level 3 and -2 is
  // level 2. Positive values name a level outright.
  int level = saved < 0 ? depth + 1 + saved : saved;
  if (level < 1 || level > depth) return FALSE;
  // Copied before the resize, which destroys this state along with every newer one.
  d->state = d->saved[size_t(level - 1)];
  d->saved.resize(size_t(level - 1));
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  DeviceContext* d = FindDC(dc);
  if (!d) return 0;
  // An index not listed for a device DC leaves this switch and gets the display's answer below, as
  // PLANES does.
  if (d->type == DeviceContext::Type::Device) {
    Bitmap* bm = GetBitmap(d->bitmap);
    int w = bm ? bm->width : 0, h = bm ? bm->height : 0;
    switch (index) {
      case TECHNOLOGY: return DT_RASPRINTER;
      case HORZRES:
      case PHYSICALWIDTH: return w;
      case VERTRES:
      case PHYSICALHEIGHT: return h;
      case PHYSICALOFFSETX:
      case PHYSICALOFFSETY: return 0;
      // An inch is 25.4 mm, kept whole as 254/10: 2550 pixels at 300 dpi are 647700 / 3000 = 215
      // mm.
      case HORZSIZE: return int(int64_t(w) * 254 / (10 * d->dpiX));
      case VERTSIZE: return int(int64_t(h) * 254 / (10 * d->dpiY));
      case BITSPIXEL: return bm ? bm->bpp : 0;
      case LOGPIXELSX: return d->dpiX;
      case LOGPIXELSY: return d->dpiY;
      case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
      case SIZEPALETTE:
      case NUMRESERVED: return 0;
    }
  }
  bool indexed = GetDisplayBits() == 8;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // The same sum at 96 dpi: 800 * 254 / 960 = 211 mm.
    case HORZSIZE: return g_displayWidth * 254 / 960;
    case VERTSIZE: return g_displayHeight * 254 / 960;
    case HORZRES: return g_displayWidth;
    case VERTRES: return g_displayHeight;
    case BITSPIXEL: return GetDisplayBits();
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return indexed ? 20 : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (indexed ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return indexed ? 256 : 0;
    case NUMRESERVED: return indexed ? 20 : 0;
    case COLORRES: return indexed ? 18 : 24;
  }
  return 0;
}

namespace {

// Puts a new value in a DC attribute and answers the old one; `fail` for an
// unknown DC or a value `valid` refuses.
template <typename Type, typename Valid>
Type SwapAttribute(HDC dc, Type DCState::*field, std::type_identity_t<Type> value, std::type_identity_t<Type> fail,
                   Valid valid) {
  DeviceContext* d = FindDC(dc);
  if (!d || !valid(value)) return fail;
  Type old = d->state.*field;
  d->state.*field = value;
  return old;
}
// type_identity_t keeps `fail` out of deduction: Type comes from the member pointer alone, and
// literals such as 0 or GDI_ERROR convert to it.
template <typename Type>
Type ReadAttribute(HDC dc, Type DCState::*field, std::type_identity_t<Type> fail) {
  DeviceContext* d = FindDC(dc);
  return d ? d->state.*field : fail;
}
constexpr auto kAnyValue = [](auto) { return true; };

}  // namespace

// The colour is stored as given, flag byte included; it becomes a pixel value in ColourToValue,
// against the bitmap and palette of that moment.
COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return SwapAttribute(dc, &DCState::textColour, colour, CLR_INVALID, kAnyValue);
}
COLORREF GetTextColor(HDC dc) { return ReadAttribute(dc, &DCState::textColour, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return SwapAttribute(dc, &DCState::bkColour, colour, CLR_INVALID, kAnyValue);
}
COLORREF GetBkColor(HDC dc) { return ReadAttribute(dc, &DCState::bkColour, CLR_INVALID); }
UINT SetTextAlign(HDC dc, UINT align) {
  return SwapAttribute(dc, &DCState::textAlign, align, GDI_ERROR, kAnyValue);
}
UINT GetTextAlign(HDC dc) { return ReadAttribute(dc, &DCState::textAlign, GDI_ERROR); }

// Valid modes start at 1 here and in the three setters below, so 0 can stand for failure without
// being mistaken for an old value.
int SetBkMode(HDC dc, int mode) {
  return SwapAttribute(dc, &DCState::bkMode, mode, 0, [](int m) { return m == TRANSPARENT || m == OPAQUE; });
}
int GetBkMode(HDC dc) { return ReadAttribute(dc, &DCState::bkMode, 0); }
int SetROP2(HDC dc, int mode) {
  return SwapAttribute(dc, &DCState::rop2, mode, 0, [](int m) { return m >= R2_BLACK && m <= R2_WHITE; });
}
int GetROP2(HDC dc) { return ReadAttribute(dc, &DCState::rop2, 0); }
int SetStretchBltMode(HDC dc, int mode) {
  return SwapAttribute(dc, &DCState::stretchMode, mode, 0, [](int m) { return m >= BLACKONWHITE && m <= HALFTONE; });
}
int GetStretchBltMode(HDC dc) { return ReadAttribute(dc, &DCState::stretchMode, 0); }
int SetPolyFillMode(HDC dc, int mode) {
  return SwapAttribute(dc, &DCState::polyFillMode, mode, 0, [](int m) { return m == ALTERNATE || m == WINDING; });
}
int GetPolyFillMode(HDC dc) { return ReadAttribute(dc, &DCState::polyFillMode, 0); }

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  DeviceContext* d = FindDC(dc);
  if (!d) return FALSE;
  if (previous) *previous = d->state.brushOrigin;
  d->state.brushOrigin = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT position) {
  DeviceContext* d = FindDC(dc);
  if (!d || !position) return FALSE;
  *position = d->state.position;
  return TRUE;
}
