// The drawing objects behind HGDIOBJ handles. Every kind lives in one table,
// since SelectObject and DeleteObject take any of them.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"
#include "platform/handle_table.h"

namespace orv::gdi {

enum class Kind { Bitmap, Brush, Pen, Font, Palette, Region };

struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;
};

// Pixels in memory. Rows are 4-byte aligned; a bottom-up bitmap (a DIB
// section with a positive height) keeps its last row first in memory.
// Colours in tables and 24/32-bit pixel values are 0x00RRGGBB.
struct Bitmap : GdiObject {
  Bitmap() : GdiObject(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bpp = 0;
  int stride = 0;
  bool bottomUp = false;
  bool dibSection = false;
  std::vector<uint8_t> storage;
  uint8_t* base = nullptr;
  std::vector<uint32_t> colours;  // own colour table (DIB sections up to 8 bits)
  BITMAPINFOHEADER header{};      // DIB sections: the header they were made from
  HDC selectedInto = nullptr;

  uint8_t* Row(int y) const { return bottomUp ? base + size_t(height - 1 - y) * stride : base + size_t(y) * stride; }
  uint32_t Get(int x, int y) const;
  void Set(int x, int y, uint32_t value);
  uint32_t ValueMask() const { return bpp >= 32 ? 0xFFFFFFFFu : bpp == 24 ? 0xFFFFFFu : (1u << bpp) - 1; }
};

struct Brush : GdiObject {
  Brush() : GdiObject(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  // Pattern brushes: 8x8 or larger 1-bit or colour pattern, as 0x00RRGGBB.
  int patternWidth = 0;
  int patternHeight = 0;
  bool patternMono = false;
  std::vector<uint32_t> pattern;
};

struct Pen : GdiObject {
  Pen() : GdiObject(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;  // logical units
  COLORREF colour = 0;
  bool cosmetic = false;   // one pixel whatever the map
  bool geometric = false;  // ExtCreatePen's own caps and joins apply
  int endCap = PS_ENDCAP_ROUND;
  int join = PS_JOIN_ROUND;
};

struct FontInstance;
struct Font : GdiObject {
  Font() : GdiObject(Kind::Font) {}
  LOGFONT log{};
  std::shared_ptr<FontInstance> instance;  // resolved on first use
  // The instance last used under a scaling map, at that device size.
  std::shared_ptr<FontInstance> mapped;
  LONG mappedHeight = 0;
  LONG mappedWidth = 0;
};

struct Palette : GdiObject {
  Palette() : GdiObject(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
  std::vector<uint32_t> rgb;  // the entries as 0x00RRGGBB
  void Sync() {
    rgb.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
      rgb[i] = uint32_t(entries[i].peRed) << 16 | uint32_t(entries[i].peGreen) << 8 | entries[i].peBlue;
  }
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(Kind::Region) {}
  Region region;
};

platform::HandleTable<GdiObject, HGDIOBJ>& Objects();

template <typename T>
T* GetObj(const void* handle, Kind kind) {
  GdiObject* o = Objects().Get(handle);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
inline Bitmap* GetBitmap(const void* h) { return GetObj<Bitmap>(h, Kind::Bitmap); }
inline Brush* GetBrush(const void* h) { return GetObj<Brush>(h, Kind::Brush); }
inline Pen* GetPen(const void* h) { return GetObj<Pen>(h, Kind::Pen); }
inline Font* GetFont(const void* h) { return GetObj<Font>(h, Kind::Font); }
inline Palette* GetPalette(const void* h) { return GetObj<Palette>(h, Kind::Palette); }
inline RegionObject* GetRegion(const void* h) { return GetObj<RegionObject>(h, Kind::Region); }

// The 1x1 monochrome bitmap every new memory DC holds.
HBITMAP DefaultBitmap();

// Largest bitmap the layer makes (bytes of pixels); larger requests fail.
constexpr size_t kMaxBitmapBytes = size_t(512) << 20;

// A bitmap with the given format, cleared to zero; null when the format or
// the size is not supported.
HBITMAP NewBitmap(int width, int height, int bpp, bool dibSection, bool bottomUp,
                  const uint32_t* colours, int colourCount);

// The object or stock object a DC falls back on when a selected one is gone.
Pen* StockPen(int which);
Brush* StockBrush(int which);
Font* StockFont(int which);
Palette* DefaultPalette();

}  // namespace orv::gdi
