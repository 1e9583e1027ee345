/*
 * Creates, looks up, describes and deletes the drawing objects behind HGDIOBJ handles, and reads
 * and writes single bitmap pixels. The creation functions check their arguments, fill a heap
 * object and hand it to one shared table, which returns the handle. Outside the stock setup the
 * table is reached through Objects(), which first makes sure the stock objects exist. Stock
 * objects sit in that same table but carry a flag that makes DeleteObject refuse them. GetObject
 * and GetObjectType go the other way, from a handle to the stored object, and branch on its kind.
 */
#include "platform/gdi/gdi_object.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/dib_geometry.h"

namespace orv::gdi {

// Returns the raw stored value: a table index or bit at low depths, a packed colour at higher
// ones. The coordinates are not checked, so callers must keep x and y inside the bitmap. Row()
// already accounts for bottom-up storage, so y counts from the top here.
uint32_t Bitmap::Get(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (bpp) {
    // The leftmost pixel is the highest bit of its byte. For x = 10 this reads byte 1 and shifts
    // by 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Two pixels share a byte, with the even x in the high four bits.
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
    case 24: return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      // The top byte is dropped, so a 32-bit pixel compares equal to the same colour at 24 bits.
      return v & 0xFFFFFF;
    }
  }
  // A depth without a case reads as 0, and Set ignores writes to it.
  return 0;
}

// Mirrors Get, including its unchecked coordinates. Bits of the value above the pixel's depth are
// discarded. Below 8 bits the byte is read and merged, so neighbouring pixels in it keep their
// values.
void Bitmap::Set(int x, int y, uint32_t v) {
  uint8_t* row = Row(y);
  switch (bpp) {
    case 1: {
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = (v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 15)) : uint8_t((b & 0x0F) | (v & 15) << 4);
      break;
    }
    case 8: row[x] = uint8_t(v); break;
    case 16:
      row[2 * x] = uint8_t(v);
      row[2 * x + 1] = uint8_t(v >> 8);
      break;
    case 24:
      row[3 * x] = uint8_t(v);
      row[3 * x + 1] = uint8_t(v >> 8);
      row[3 * x + 2] = uint8_t(v >> 16);
      break;
    case 32: {
      // Clears the unused top byte, so whatever the caller left there never reaches the pixels.
      uint32_t w = v & 0xFFFFFF;
      std::memcpy(row + 4 * x, &w, 4);
      break;
    }
  }
}

namespace {

struct StockSet {
  // Indexed directly by the stock object constants. Index 9 has no stock object and stays null.
  HGDIOBJ handles[18] = {};
  HBITMAP defaultBitmap = nullptr;
};

// The flag is set before the table takes ownership, so a stock object is never reachable in a
// deletable state.
HGDIOBJ AddStock(platform::HandleTable<GdiObject, HGDIOBJ>& table, std::unique_ptr<GdiObject> o) {
  o->stock = true;
  return table.Add(std::move(o));
}

std::unique_ptr<GdiObject> MakeBrush(UINT style, COLORREF c) {
  auto b = std::make_unique<Brush>();
  b->style = style;
  b->colour = c;
  return b;
}

// Width is left at the default of 1, and the cosmetic flag keeps the line one pixel wide under any
// mapping.
std::unique_ptr<GdiObject> MakePen(int style, COLORREF c) {
  auto p = std::make_unique<Pen>();
  p->style = style;
  p->colour = c;
  p->cosmetic = true;
  return p;
}

std::unique_ptr<GdiObject> MakeFont(int height, int weight, const char* face, int pitch) {
  auto f = std::make_unique<Font>();
  f->log.lfHeight = height;
  f->log.lfWeight = weight;
  f->log.lfCharSet = ANSI_CHARSET;
  f->log.lfPitchAndFamily = BYTE(pitch);
  // The copy stops one short of the field and the record starts zeroed, so the name always ends in
  // a null.
  std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

StockSet& Stock();

platform::HandleTable<GdiObject, HGDIOBJ>& Table() {
  static platform::HandleTable<GdiObject, HGDIOBJ> table;
  return table;
}

// Builds the whole set once, on first call. It must use Table() and not Objects(): Objects() calls
// back into this function, which would re-enter the static's initialisation while it is still
// running.
StockSet& Stock() {
  static StockSet set = [] {
    StockSet s;
    auto& t = Table();
    s.handles[WHITE_BRUSH] = AddStock(t, MakeBrush(BS_SOLID, RGB(255, 255, 255)));
    s.handles[LTGRAY_BRUSH] = AddStock(t, MakeBrush(BS_SOLID, RGB(192, 192, 192)));
    s.handles[GRAY_BRUSH] = AddStock(t, MakeBrush(BS_SOLID, RGB(128, 128, 128)));
    s.handles[DKGRAY_BRUSH] = AddStock(t, MakeBrush(BS_SOLID, RGB(64, 64, 64)));
    s.handles[BLACK_BRUSH] = AddStock(t, MakeBrush(BS_SOLID, RGB(0, 0, 0)));
    s.handles[NULL_BRUSH] = AddStock(t, MakeBrush(BS_NULL, 0));
    s.handles[WHITE_PEN] = AddStock(t, MakePen(PS_SOLID, RGB(255, 255, 255)));
    s.handles[BLACK_PEN] = AddStock(t, MakePen(PS_SOLID, RGB(0, 0, 0)));
    s.handles[NULL_PEN] = AddStock(t, MakePen(PS_NULL, 0));
    s.handles[OEM_FIXED_FONT] = AddStock(t, MakeFont(-13, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN));
    s.handles[ANSI_FIXED_FONT] = AddStock(t, MakeFont(-13, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN));
    s.handles[ANSI_VAR_FONT] = AddStock(t, MakeFont(-11, FW_NORMAL, "Arial", VARIABLE_PITCH | FF_SWISS));
    s.handles[SYSTEM_FONT] = AddStock(t, MakeFont(16, FW_BOLD, "Arial", VARIABLE_PITCH | FF_SWISS));
    s.handles[DEVICE_DEFAULT_FONT] = AddStock(t, MakeFont(16, FW_BOLD, "Arial", VARIABLE_PITCH | FF_SWISS));
    auto pal = std::make_unique<Palette>();
    pal->entries = StaticColourEntries();
    // The rgb list is derived from the entries, so it has to be rebuilt after they are assigned.
    pal->Sync();
    s.handles[DEFAULT_PALETTE] = AddStock(t, std::move(pal));
    s.handles[SYSTEM_FIXED_FONT] = AddStock(t, MakeFont(-13, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN));
    s.handles[DEFAULT_GUI_FONT] = AddStock(t, MakeFont(-11, FW_NORMAL, "Arial", VARIABLE_PITCH | FF_SWISS));
    auto bm = std::make_unique<Bitmap>();
    bm->width = bm->height = 1;
    bm->bpp = 1;
    // One pixel needs a single bit, but rows are 4-byte aligned, so the row takes 4 bytes.
    bm->stride = 4;
    bm->storage.assign(4, 0);
    bm->base = bm->storage.data();
    s.defaultBitmap = static_cast<HBITMAP>(AddStock(t, std::move(bm)));
    return s;
  }();
  return set;
}

}  // namespace

platform::HandleTable<GdiObject, HGDIOBJ>& Objects() {
  Stock();
  return Table();
}

HBITMAP DefaultBitmap() { return Stock().defaultBitmap; }
// These accessors do not check the index; pass a stock constant of the matching kind. A constant
// of another kind gives null, because the typed lookup compares the kind.
Pen* StockPen(int which) { return GetPen(Stock().handles[which]); }
Brush* StockBrush(int which) { return GetBrush(Stock().handles[which]); }
Font* StockFont(int which) { return GetFont(Stock().handles[which]); }
Palette* DefaultPalette() { return GetPalette(Stock().handles[DEFAULT_PALETTE]); }

HBITMAP NewBitmap(int width, int height, int bpp, bool dibSection, bool bottomUp,
                  const uint32_t* colours, int colourCount) {
  size_t bytes = 0;
  // The size test comes first, so DibImageBytes only sees positive dimensions. It also supplies
  // the byte count and applies the size limit.
  if (width <= 0 || height <= 0 || !DibImageBytes(width, height, bpp, &bytes, kMaxBitmapBytes)) return nullptr;
  size_t stride = size_t(DibRowBytes(width, bpp));
  auto bm = std::make_unique<Bitmap>();
  bm->width = width;
  bm->height = height;
  bm->bpp = bpp;
  bm->stride = int(stride);
  bm->bottomUp = bottomUp;
  bm->dibSection = dibSection;
  bm->storage.assign(bytes, 0);
  // Points into the object's own vector, so storage must not be resized afterwards without setting
  // base again. Moving the unique_ptr into the table leaves the object, and so this pointer, in
  // place.
  bm->base = bm->storage.data();
  // The table is copied, so the caller's array need not outlive the call. The header field stays
  // zeroed here.
  if (colours && colourCount > 0) bm->colours.assign(colours, colours + colourCount);
  return static_cast<HBITMAP>(Objects().Add(std::move(bm)));
}

}  // namespace orv::gdi

using namespace orv::gdi;

HGDIOBJ GetStockObject(int object) {
  if (object < 0 || object >= 18) return nullptr;
  return Stock().handles[object];
}

DWORD GetObjectType(HGDIOBJ object) {
  if (GdiObject* o = Objects().Get(object)) {
    switch (o->kind) {
      case Kind::Bitmap: return OBJ_BITMAP;
      case Kind::Brush: return OBJ_BRUSH;
      case Kind::Pen: return OBJ_PEN;
      case Kind::Font: return OBJ_FONT;
      case Kind::Palette: return OBJ_PAL;
      case Kind::Region: return OBJ_REGION;
    }
  }
  // Device contexts are not in the object table, so a handle that misses there is tried as a DC
  // before giving up with 0.
  if (DeviceContext* dc = FindDC(static_cast<HDC>(object)))
    return dc->type == DeviceContext::Type::Memory ? OBJ_MEMDC : OBJ_DC;
  return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = Objects().Get(object);
  // Unknown handles and stock objects both fail, and nothing is changed.
  if (!o || o->stock) return FALSE;
  if (o->kind == Kind::Bitmap) {
    // A DC holding the bitmap goes back to its default one, so it never
    // draws into freed memory.
    Bitmap* bm = static_cast<Bitmap*>(o);
    if (DeviceContext* dc = FindDC(bm->selectedInto)) dc->bitmap = DefaultBitmap();
  }
  return Objects().Remove(object) ? TRUE : FALSE;
}

namespace {

// What GetObject answers for a record of fixed size: the size alone without
// a buffer, 0 when the buffer is too small.
template <typename Record>
int CopyOut(const Record& record, int size, LPVOID buffer) {
  if (!buffer) return sizeof record;
  // The cast keeps the comparison signed. Without it a negative size would turn into a huge
  // unsigned one and pass the test.
  if (size < int(sizeof record)) return 0;
  std::memcpy(buffer, &record, sizeof record);
  return sizeof record;
}

}  // namespace

int GetObject(HANDLE object, int size, LPVOID buffer) {
  GdiObject* o = Objects().Get(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Bitmap: {
      Bitmap* bm = static_cast<Bitmap*>(o);
      BITMAP b{};
      b.bmType = 0;
      b.bmWidth = bm->width;
      b.bmHeight = bm->height;
      // Other bitmaps report rows rounded to 2 bytes, although storage uses 4. A 1-bit bitmap 17
      // pixels wide gives (17 + 15) / 16 * 2 = 4, and one 16 wide gives 2 while its stride is 4.
      b.bmWidthBytes = bm->dibSection ? bm->stride : ((bm->width * bm->bpp + 15) / 16) * 2;
      b.bmPlanes = 1;
      b.bmBitsPixel = WORD(bm->bpp);
      // This is the lowest address of the pixels, which in a bottom-up section is the bottom row.
      b.bmBits = bm->dibSection ? bm->base : nullptr;
      if (!buffer) return bm->dibSection ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
      // A DIB section asked for with a smaller buffer falls through and fills just the BITMAP
      // part, if that fits.
      if (bm->dibSection && size >= int(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = b;
        ds.dsBmih = bm->header;
        std::memcpy(buffer, &ds, sizeof ds);
        return sizeof ds;
      }
      return CopyOut(b, size, buffer);
    }
    case Kind::Pen: {
      Pen* p = static_cast<Pen*>(o);
      return CopyOut(LOGPEN{UINT(p->style), POINT{p->width, 0}, p->colour}, size, buffer);
    }
    case Kind::Brush: {
      Brush* b = static_cast<Brush*>(o);
      return CopyOut(LOGBRUSH{b->style, b->colour, UINT_PTR(b->hatch)}, size, buffer);
    }
    case Kind::Font: {
      Font* f = static_cast<Font*>(o);
      if (!buffer) return sizeof(LOGFONT);
      // Unlike the fixed-size records, a font may be copied in part: a short buffer gets the
      // leading bytes and their count is returned.
      int n = std::min<int>(size, sizeof(LOGFONT));
      if (n <= 0) return 0;
      std::memcpy(buffer, &f->log, size_t(n));
      return n;
    }
    case Kind::Palette: {
      Palette* p = static_cast<Palette*>(o);
      // A palette answers with its number of entries, not the entries themselves.
      return CopyOut(WORD(p->entries.size()), size, buffer);
    }
    case Kind::Region: return 0;
  }
  return 0;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  int s = style & PS_STYLE_MASK;
  if (s > PS_INSIDEFRAME) return nullptr;
  auto p = std::make_unique<Pen>();
  p->style = s;
  // Zero or negative widths become a one-pixel cosmetic pen. A width of 1 is stored the same but
  // is not cosmetic, so it counts in logical units.
  p->width = width < 1 ? 1 : width;
  p->cosmetic = width < 1;
  // Styled lines are only drawn thin, as the platform does.
  if (p->width > 1 && s >= PS_DASH && s <= PS_DASHDOTDOT) p->style = PS_SOLID;
  p->colour = colour;
  return static_cast<HPEN>(Objects().Add(std::move(p)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  return CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto b = std::make_unique<Brush>();
  b->style = BS_SOLID;
  b->colour = colour;
  return static_cast<HBRUSH>(Objects().Add(std::move(b)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto b = std::make_unique<Brush>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->colour = colour;
  return static_cast<HBRUSH>(Objects().Add(std::move(b)));
}

// Copies the pixels out, at most 64 by 64 from the top left corner, so the brush does not depend
// on the bitmap afterwards.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  Bitmap* bm = GetBitmap(bitmap);
  if (!bm) return nullptr;
  auto b = std::make_unique<Brush>();
  b->style = BS_PATTERN;
  b->patternWidth = std::min(bm->width, 64);
  b->patternHeight = std::min(bm->height, 64);
  b->patternMono = bm->bpp == 1;
  b->pattern.resize(size_t(b->patternWidth) * b->patternHeight);
  for (int y = 0; y < b->patternHeight; ++y)
    for (int x = 0; x < b->patternWidth; ++x) {
      uint32_t v = bm->Get(x, y);
      // A 1-bit source keeps its raw 0 or 1, flagged by patternMono; other depths are converted to
      // colours now, while the bitmap's colour table is at hand.
      b->pattern[size_t(y) * b->patternWidth + x] = b->patternMono ? v : BitmapValueToRgb(*bm, v);
    }
  return static_cast<HBRUSH>(Objects().Add(std::move(b)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
      auto b = std::make_unique<Brush>();
      b->style = BS_NULL;
      return static_cast<HBRUSH>(Objects().Add(std::move(b)));
    }
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    // For this style lbHatch carries the bitmap handle instead of a hatch number.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
  }
  return nullptr;
}

BOOL GdiFlush() { return TRUE; }

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush) return nullptr;
  int s = int(style & PS_STYLE_MASK);
  DWORD type = style & PS_TYPE_MASK, cap = style & PS_ENDCAP_MASK, join = style & PS_JOIN_MASK;
  if (s > PS_ALTERNATE || (type != PS_COSMETIC && type != PS_GEOMETRIC)) return nullptr;
  if (cap > PS_ENDCAP_FLAT || join > PS_JOIN_MITER) return nullptr;
  // A cosmetic pen is one pixel wide; user styles need their dash lengths.
  if (type == PS_COSMETIC && width != 1) return nullptr;
  // User styles need 1 to 16 lengths and an array; every other style must come with a count of 0.
  if (s == PS_USERSTYLE && (styleCount == 0 || styleCount > 16 || !styles)) return nullptr;
  if (s != PS_USERSTYLE && styleCount != 0) return nullptr;
  auto p = std::make_unique<Pen>();
  // Own dash lists and alternate dots are drawn as dots.
  p->style = s == PS_USERSTYLE || s == PS_ALTERNATE ? PS_DOT : s;
  // Comes after the style mapping so that a null brush wins over it. PS_NULL also lies outside the
  // dash range tested below, so a wide null pen stays invisible.
  if (brush->lbStyle == BS_NULL) p->style = PS_NULL;
  // The upper clamp keeps a large DWORD from turning negative as an int. Only geometric pens can
  // get here with width 0, and they become cosmetic on the next line.
  p->width = width < 1 ? 1 : int(std::min<DWORD>(width, 0x7FFFFFFF));
  p->cosmetic = type == PS_COSMETIC || width == 0;
  p->geometric = type == PS_GEOMETRIC;
  p->endCap = int(cap);
  p->join = int(join);
  // Wide lines are drawn solid, whatever their style.
  if (p->width > 1 && p->style >= PS_DASH && p->style <= PS_DASHDOTDOT) p->style = PS_SOLID;
  p->colour = brush->lbColor;
  return static_cast<HPEN>(Objects().Add(std::move(p)));
}
