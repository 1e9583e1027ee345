// Logical palettes, their selection into DCs and realisation into the
// system palette of an 8-bit display.
#include <algorithm>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/display.h"

using namespace orv::gdi;

// Refuses an empty palette and one beyond 1024 entries, the same bounds ResizePalette keeps.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 1024) return nullptr;
  auto p = std::make_unique<Palette>();
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  // Sync follows each change of entries in these functions, because realising and colour matching
  // read rgb and not entries.
  p->Sync();
  return static_cast<HPALETTE>(Objects().Add(std::move(p)));
}

// Records the handle in the DC and touches no display colour; that waits for RealizePalette. The
// last argument is ignored, and a handle that is no palette leaves the old selection in place.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !GetPalette(palette)) return nullptr;
  HPALETTE old = static_cast<HPALETTE>(dc->state.palette);
  dc->state.palette = palette;
  return old;
}

// Returns the number of entries realised: 0 on a display that is not 8-bit, GDI_ERROR for an
// unknown DC.
UINT RealizePalette(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return GDI_ERROR;
  Palette* p = GetPalette(dc->state.palette);
  if (!p) p = DefaultPalette();
  if (GetDisplayBits() != 8) return 0;
  // Entries go to the system palette at their own indices, so 8-bit
  // pictures drawn with this palette show as they are stored; the default
  // palette holds the statics at both ends.
  if (p->stock) {
    ResetSystemPalette();
    return UINT(p->entries.size());
  }
  // A palette of 300 entries sets indices 0 to 255 and returns 256; one of 16 leaves indices 16 to
  // 255 as they were.
  size_t n = std::min<size_t>(p->entries.size(), 256);
  for (size_t i = 0; i < n; ++i) SetSystemPaletteColour(int(i), p->rgb[i]);
  return UINT(n);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  Palette* p = GetPalette(palette);
  if (!p) return 0;
  // Without a buffer the call is a size query, and start and count do not matter.
  if (!entries) return UINT(p->entries.size());
  if (start >= p->entries.size()) return 0;
  // Since start is below the size, the subtraction cannot wrap, and start + count is never formed,
  // so a huge count is harmless: 20 entries, start 16 and count 10 give 4.
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy(p->entries.begin() + start, p->entries.begin() + start + n, entries);
  return n;
}

// Changes the palette object alone; an 8-bit display shows the new colours after the next
// RealizePalette. Stock palettes are refused.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  Palette* p = GetPalette(palette);
  if (!p || p->stock || !entries || start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy(entries, entries + n, p->entries.begin() + start);
  p->Sync();
  return n;
}

BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  Palette* p = GetPalette(palette);
  if (!p || p->stock || !entries || start >= p->entries.size()) return FALSE;
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  // Only entries made PC_RESERVED change, and at once on the display.
  for (UINT i = 0; i < n; ++i) {
    // The flags are left as they are, so a reserved entry stays reserved and can be animated
    // again.
    PALETTEENTRY& e = p->entries[start + i];
    if (!(e.peFlags & PC_RESERVED)) continue;
    e.peRed = entries[i].peRed;
    e.peGreen = entries[i].peGreen;
    e.peBlue = entries[i].peBlue;
    // The colour is packed here as 0xRRGGBB from the entry itself, since rgb is not refreshed
    // until Sync after the loop: red 255, green 128, blue 0 make 0xFF8000.
    if (GetDisplayBits() == 8 && start + i < 256)
      SetSystemPaletteColour(int(start + i), uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
  }
  p->Sync();
  return TRUE;
}

BOOL ResizePalette(HPALETTE palette, UINT count) {
  Palette* p = GetPalette(palette);
  if (!p || p->stock || count == 0 || count > 1024) return FALSE;
  // Shrinking drops the tail. Added entries are black without PC_RESERVED, so AnimatePalette
  // passes over them until SetPaletteEntries sets that flag.
  p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  p->Sync();
  return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  Palette* p = GetPalette(palette);
  if (!p || p->rgb.empty()) return CLR_INVALID;
  // The top byte is masked off, so a palette-index or palette-relative COLORREF is matched by its
  // low 24 bits as a plain colour.
  return UINT(NearestIndex(p->rgb.data(), int(p->rgb.size()), RgbOf(colour & 0xFFFFFF)));
}

COLORREF GetNearestColor(HDC hdc, COLORREF colour) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  Bitmap* bm = TargetBitmap(*dc);
  if (!bm) return CLR_INVALID;
  // A memory DC answers for the display it is compatible with, unless its
  // bitmap has a format of its own.
  if (bm->bpp == 1 && bm->stock) return GetDisplayBits() == 8 ? RefOf(SystemPalette()[NearestIndex(SystemPalette(), 256, RgbOf(colour & 0xFFFFFF))]) : (colour & 0xFFFFFF);
  // The colour goes to the bitmap's pixel value and back, which gives what a pixel of that format
  // would really show.
  return RefOf(ValueToRgb(*dc, *bm, ColourToValue(*dc, *bm, colour)));
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries) {
  if (!FindDC(hdc) || GetDisplayBits() != 8) return 0;
  if (!entries) return 256;
  if (start >= 256) return 0;
  UINT n = std::min<UINT>(count, 256 - start);
  const uint32_t* sys = SystemPalette();
  for (UINT i = 0; i < n; ++i) {
    // The reverse of the packing in AnimatePalette: 0xFF8000 gives red 255, green 128, blue 0. The
    // flags come back as 0.
    uint32_t c = sys[start + i];
    entries[i] = PALETTEENTRY{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
  }
  return n;
}

// The answer is the same for any known DC, whatever the display depth.
UINT GetSystemPaletteUse(HDC hdc) { return FindDC(hdc) ? SYSPAL_STATIC : 0; }
