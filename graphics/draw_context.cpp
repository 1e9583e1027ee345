/*
 * Draws shapes, text, bitmaps, shadows and metafiles through a pair of device contexts, one for
 * the pixels and one for a mask whose white pixels count as opaque; either may be absent. Callers
 * work in page coordinates, and the context's origin is taken off before GDI sees them. Operations
 * that GDI raster codes cannot express lock the pixels, change bytes in the locked buffer and
 * unlock again, and a context holds one lock at a time. A lock comes from the attached surface,
 * straight from bitmap memory, or from scratch copies that are written back on unlock. Pens,
 * brushes and owned fonts must leave a device context before they are deleted, so selection and
 * release go through paired helpers.
 */
#include "graphics/draw_context.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "graphics/dib_rows.h"
#include "graphics/drawing_surface.h"
#include "graphics/palette.h"
#include "platform/user/user.h"
#include "runtime/app.h"

using orv::graphics::AppPalette;
using orv::graphics::DibRow;
using orv::graphics::ReportSystemError;

namespace {

// The right edge lies left of the left edge, which keeps "no clip" distinct from an empty clip
// such as 0, 0, 0, 0, where nothing may be drawn.
constexpr ORVRect kNoClip(0, 0, -1, -1);

// Whole-page pixel work goes a band of rows at a time, so the copies a lock
// or a masked copy makes stay in the processor's caches between passes.
constexpr int32_t kBandRows = 128;
// Taller areas (damaged coordinates) go whole, as one lock that fails.
constexpr int64_t kMostBandedRows = 1 << 16;
// 128 rows fit one band and stay whole, 129 to 65536 rows are split, and 65537 or more go whole
// again. The 64-bit argument lets callers pass exact heights that would not fit 32 bits.
bool Banded(int64_t rows) { return rows > kBandRows && rows <= kMostBandedRows; }

bool IsNoClip(const ORVRect& r) { return r == kNoClip; }

// BitBlt for equal sizes, StretchBlt otherwise; failures reported.
void Blit(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  // StretchBlt is kept for real scaling; each call has its own error code, so a report tells which
  // path was taken.
  if (w == sw && h == sh) {
    if (!BitBlt(dest, x, y, w, h, src, sx, sy, rop)) ReportSystemError(orv::syserr::kBitBlt);
  } else if (!StretchBlt(dest, x, y, w, h, src, sx, sy, sw, sh, rop)) {
    ReportSystemError(orv::syserr::kStretchBlt);
  }
}

// A scratch bitmap compatible with a DC, selected into its own memory DC.
class ScratchBitmap {
 public:
  // The bitmap is made from the given DC and not from the new memory DC, because a fresh memory DC
  // holds a monochrome bitmap and would yield another one. On failure dc stays null, which is what
  // callers test before drawing.
  ScratchBitmap(HDC like, int w, int h) {
    bitmap = CreateCompatibleBitmap(like, w, h);
    if (!bitmap) {
      ReportSystemError(orv::syserr::kBitmap);
      return;
    }
    dc = CreateCompatibleDC(like);
    if (!dc) {
      ReportSystemError(orv::syserr::kMemoryDC);
      return;
    }
    old = SelectObject(dc, bitmap);
  }
  // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected into
  // a DC. Each handle is tested because the constructor may have stopped halfway.
  ~ScratchBitmap() {
    if (dc) {
      if (old) SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
  }
  // A copy would delete the same bitmap and DC a second time.
  ScratchBitmap(const ScratchBitmap&) = delete;
  ScratchBitmap& operator=(const ScratchBitmap&) = delete;
  HDC dc = nullptr;

 private:
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

// Saturates instead of wrapping, so 300 becomes 255 and -5 becomes 0.
uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The leftmost pixel is the top bit of its byte. Column 10 is in byte 1, shifted right by 7 - 2 =
// 5.
bool MaskBit(const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// The locked pixels of one context: buffer, header and the page rectangle
// they stand for.
struct Locked {
  void* bits = nullptr;
  void* mask = nullptr;
  BITMAPINFO* header = nullptr;
  BITMAPINFO* maskHeader = nullptr;
  // Set to the wanted area before locking. LockBits may replace it with a different area, so
  // buffer offsets must be taken from this rectangle afterwards and not from the area that was
  // asked for.
  ORVRect rect;
  // A lock of the mask alone has no pixel header, so its size then comes from the mask header.
  // With neither header both counts are 0 and nothing counts as held.
  int32_t Columns() const { return orv::graphics::DibWidth(header ? header : maskHeader); }
  int32_t Rows() const { return orv::graphics::DibHeight(header ? header : maskHeader); }
  // Row of page y, or null when y lies outside what is locked.
  uint8_t* PixelRow(int32_t y) const {
    // The subtraction is done in 64 bits because page coordinates at opposite ends of the range
    // would overflow 32. With top 100, page row 103 is buffer row 3.
    int64_t row = int64_t(y) - rect.top;
    return row < 0 || row > INT32_MAX ? nullptr : DibRow(header, bits, int32_t(row));
  }
  // Mask rows are 1 bit a pixel whatever the depth of the pixels they go with.
  uint8_t* MaskRow(int32_t y) const {
    // LockBits hands out no separate mask header, so the pixel header then supplies width, height
    // and orientation for the mask too.
    const BITMAPINFO* h = maskHeader ? maskHeader : header;
    if (!h || !mask) return nullptr;
    int32_t height = orv::graphics::DibHeight(h);
    int64_t row = int64_t(y) - rect.top;
    if (row < 0 || row >= height) return nullptr;
    // A positive height means the rows are stored bottom-up: in a 10-row mask, row 0 from the top
    // is memory row 9. The stride is worked out for 1 bit a pixel, since the header may describe
    // 24-bit pixels.
    int64_t memory = h->bmiHeader.biHeight < 0 ? row : height - 1 - row;
    return static_cast<uint8_t*>(mask) + size_t(memory) * size_t(orv::gdi::DibRowBytes(h->bmiHeader.biWidth, 1));
  }
  // The page area the buffer holds.
  ORVRect Held() const {
    // Right and bottom saturate at the largest 32-bit value; wrapped edges would make the
    // rectangle look inverted and therefore empty.
    return ORVRect(rect.left, rect.top, int32_t(std::min<int64_t>(int64_t(rect.left) + Columns(), INT32_MAX)),
                   int32_t(std::min<int64_t>(int64_t(rect.top) + Rows(), INT32_MAX)));
  }
  bool HasColumn(int32_t x) const { return x >= rect.left && int64_t(x) - rect.left < Columns(); }
};

// The common area of a and b, or an empty rectangle.
ORVRect Common(const ORVRect& a, const ORVRect& b) {
  ORVRect r;
  r.Intersect(a, b);
  return r;
}

// Where per-pixel writes may go: the area, limited by the context's clip
// and by what the lock holds.
ORVRect Writable(ORVDrawContext& context, const ORVRect& area, const Locked& lock) {
  // Bytes written to a locked buffer bypass GDI's own clipping, so the clip box has to be applied
  // by hand here. With no clip set, the marker must not be intersected, or nothing would remain.
  ORVRect clip = context.GetClipBox();
  ORVRect r = Common(area, lock.Held());
  return IsNoClip(clip) ? r : Common(r, clip);
}

// One 24-bit tint step toward a colour channel (255 - level, as the tint
// routine does).
inline uint8_t Tint24(int c, int colour, int level) { return Clamp((colour * level) / 256 + (c * (255 - level)) / 256); }

// One 8-bit tint step: the palette colour moved toward the colour.
inline uint8_t Tint8(ORVPalette* p, const RGBQUAD* table, uint8_t index, int tr, int tg, int tb, int level) {
  // The arguments tr, tg and tb are the tint colour already multiplied by level / 256. At level
  // 128 a channel of 200 tinted with 100 gives 100 + 50 = 150; the mixed colour is then turned
  // back into a palette index.
  const RGBQUAD& c = table[index];
  int r = Clamp((c.rgbRed * (256 - level)) / 256 + tr);
  int g = Clamp((c.rgbGreen * (256 - level)) / 256 + tg);
  int b = Clamp((c.rgbBlue * (256 - level)) / 256 + tb);
  return static_cast<uint8_t>(p->InverseLookup(RGB(r, g, b)));
}

// Wide vector units where the processor has them; the bytes are the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define ORV_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORV_BLEND_CLONES
#endif

// A blend of every byte of a run, 16 bytes at a time: with the scalar rule,
// s * level / 256 + d * (256 - level) / 256, each quotient rounded down on
// its own; with the combined rule of processors with vector units,
// (s * level + d * (256 - level)) / 256. Level 1 to 256: every product and
// the combined sum fit 16 bits, and the result a byte.
template <bool kCombined>
ORV_BLEND_CLONES void BlendRunOf(uint8_t* d, const uint8_t* s, size_t n, int level) {
  using Bytes = uint8_t __attribute__((vector_size(16)));
  using Words = uint16_t __attribute__((vector_size(32)));
  // The weights add up to 256. At level 256 the target's weight is 0 and the source replaces it;
  // the largest product, 255 * 256 = 65280, still fits 16 bits.
  const uint16_t from = uint16_t(level), keep = uint16_t(256 - level);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes a, b;
    // Going through memcpy allows runs that start at any byte address, which pixel rows cut at an
    // arbitrary column do.
    std::memcpy(&a, s + i, 16);
    std::memcpy(&b, d + i, 16);
    const Words x = __builtin_convertvector(a, Words), y = __builtin_convertvector(b, Words);
    // The two rules differ in rounding. With both bytes 255 and level 128, the combined rule gives
    // 65280 / 256 = 255, while the separate quotients give 127 + 127 = 254.
    Words mixed = kCombined ? Words((x * from + y * keep) >> 8) : Words(((x * from) >> 8) + ((y * keep) >> 8));
    Bytes out = __builtin_convertvector(mixed, Bytes);
    std::memcpy(d + i, &out, 16);
  }
  // The last bytes, at most 15, follow the same rule as the blocks, so a pixel's result does not
  // depend on where the run was cut.
  for (; i < n; ++i)
    d[i] = kCombined ? uint8_t((s[i] * level + d[i] * (256 - level)) / 256)
                     : uint8_t(((s[i] * from) >> 8) + ((d[i] * keep) >> 8));
}

// Tint24 over a run of whole 24-bit pixels, 16 bytes at a time. Level 0 to
// 255: each part fits 16 bits and their sum a byte, so nothing clamps.
ORV_BLEND_CLONES void TintRun24(uint8_t* d, size_t n, COLORREF colour, int level) {
  using Bytes = uint8_t __attribute__((vector_size(16)));
  using Words = uint16_t __attribute__((vector_size(32)));
  // Blue comes first because 24-bit DIB pixels are stored blue, green, red.
  const int colours[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  // The channel of byte i of a block starting at byte 16 * phase.
  Words add[3];
  // A 16-byte block holds five pixels and one byte more, so each block starts one channel later
  // than the one before. Byte 16 has 16 % 3 = 1 and is green. After three blocks, 48 bytes or 16
  // pixels, the pattern repeats, hence three prepared vectors.
  for (int phase = 0; phase < 3; ++phase)
    for (int i = 0; i < 16; ++i) add[phase][i] = uint16_t((colours[(16 * phase + i) % 3] * level) / 256);
  const uint16_t keep = uint16_t(255 - level);
  size_t i = 0;
  for (int phase = 0; i + 16 <= n; i += 16, phase = phase == 2 ? 0 : phase + 1) {
    Bytes a;
    std::memcpy(&a, d + i, 16);
    Bytes out = __builtin_convertvector(add[phase] + ((__builtin_convertvector(a, Words) * keep) >> 8), Bytes);
    std::memcpy(d + i, &out, 16);
  }
  // The index modulo 3 names the channel as long as the run began on a whole pixel, which callers
  // must ensure.
  for (; i < n; ++i) d[i] = Tint24(d[i], colours[i % 3], level);
}

// The 24-bit tint of every value of each channel (blue, green, red order).
struct Tint24Table {
  uint8_t channel[3][256];
  // A tinted byte depends on nothing but its old value and its channel, so 768 entries cover every
  // pixel. The entries go through the clamping formula, which makes the table usable for levels
  // outside 0 to 255 as well.
  Tint24Table(COLORREF colour, int level) {
    const int colours[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    for (int k = 0; k < 3; ++k)
      for (int v = 0; v < 256; ++v) channel[k][v] = Tint24(v, colours[k], level);
  }
  void Apply(uint8_t* d) const {
    d[0] = channel[0][d[0]];
    d[1] = channel[1][d[1]];
    d[2] = channel[2][d[2]];
  }
};

// 8-bit tints, each a palette search, found once per index.
class Tint8Table {
 public:
  // The colour's share of the mix is the same for every index, so it is worked out once here. The
  // palette and its colour table are borrowed and must stay valid while this object is in use.
  Tint8Table(ORVPalette* p, COLORREF colour, int level)
      : palette(p), table(p->GetColourTable()), level(level), tr((GetRValue(colour) * level) / 256),
        tg((GetGValue(colour) * level) / 256), tb((GetBValue(colour) * level) / 256) {
    // Every value from 0 to 255 is a possible answer, so "not looked up yet" needs a value outside
    // that range; that is why the entries are 16 bits wide and signed.
    known.fill(-1);
  }
  uint8_t operator()(uint8_t index) {
    // The search runs on the first use of an index, so an area of any size costs at most 256
    // searches.
    if (known[index] < 0) known[index] = Tint8(palette, table, index, tr, tg, tb, level);
    return uint8_t(known[index]);
  }

 private:
  ORVPalette* palette;
  const RGBQUAD* table;
  int level, tr, tg, tb;
  std::array<int16_t, 256> known;
};

// For each page column first + k, the column inside a lock, or -1 outside.
std::vector<int32_t> LockColumns(const Locked& lock, int64_t first, int32_t count) {
  // A negative count gives an empty list instead of a huge size.
  std::vector<int32_t> columns(size_t(std::max(count, 0)));
  for (int32_t k = 0; k < count; ++k) {
    // With a lock starting at column 50, first 48 and count 4, the result is -1, -1, 0, 1,
    // provided the lock is at least two columns wide.
    int64_t at = first + k - lock.rect.left;
    columns[size_t(k)] = at >= 0 && at < lock.Columns() ? int32_t(at) : -1;
  }
  return columns;
}

}  // namespace

// ---- set-up and state ---------------------------------------------------------

ORVDrawContext::ORVDrawContext(HDC main, ORVDrawingSurface* surface) : mainDC(main), pixelSurface(surface) {
  // This mode drops surplus rows and columns when shrinking. The default mode combines them
  // bitwise, which would mix palette indices into unrelated colours and thicken or thin masks.
  if (mainDC) SetStretchBltMode(mainDC, COLORONCOLOR);
}

// An open lock is dropped without writing back, and then the objects this context selected are
// taken out of the DCs. The DCs themselves are not deleted here, and a borrowed font is left
// selected.
ORVDrawContext::~ORVDrawContext() {
  UnlockBits(FALSE);
  ReleasePen();
  ReleaseBrush();
  ReleasePalette();
  RemoveClip();
  if (fontOwned) ReleaseFont();
}

// Tools, clip and font already selected are not carried over to the new mask DC, so it should be
// set before them.
void ORVDrawContext::SetMaskDC(HDC dc) {
  maskDC = dc;
  if (maskDC) SetStretchBltMode(maskDC, COLORONCOLOR);
}

// Applies to later calls. A clip already set is held in device coordinates and stays where it is
// on the device, so GetClipBox will report it at a different page position.
void ORVDrawContext::SetOrigin(int32_t x, int32_t y) {
  originX = x;
  originY = y;
}

int32_t ORVDrawContext::GetDeviceCaps(int32_t index) {
  // An attached surface answers for its own depth; other capabilities come from the main DC, or
  // from the mask DC when there is no main one.
  if (index == BITSPIXEL && pixelSurface) return pixelSurface->GetBitsPerPixel();
  return ::GetDeviceCaps(mainDC ? mainDC : maskDC, index);
}

// Narrows the clip: a new rectangle is intersected with the current one, so columns 0 to 100
// followed by 50 to 200 leave 50 to 100. To widen it, call RemoveClip first. Passing the no-clip
// rectangle removes the clip.
void ORVDrawContext::SetClipRect(const ORVRect& rect) {
  bool none = IsNoClip(rect);
  // The marker is recognised before the conversion to device coordinates, since shifting it by the
  // origin would make it look like an ordinary rectangle.
  RECT r = none ? RECT{0, 0, -1, -1} : Device(rect);
  if (clipRegion) {
    if (none) {
      RemoveClip();
      return;
    }
    RECT box{0, 0, 0, 0};
    // The region is built from a single rectangle further down, so its bounding box is the region
    // itself and nothing is lost.
    GetRgnBox(clipRegion, &box);
    ORVRect common;
    common.Intersect(ORVRect(r.left, r.top, r.right, r.bottom), ORVRect(box.left, box.top, box.right, box.bottom));
    r = RECT{common.left, common.top, common.right, common.bottom};
    RemoveClip();
  } else if (none) {
    return;
  } else if (r.right < r.left || r.bottom < r.top) {
    // An inverted rectangle that is not the marker means nothing is visible, so it becomes an
    // empty region.
    r = RECT{0, 0, 0, 0};
  }
  clipRegion = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  if (!clipRegion) {
    ReportSystemError(orv::syserr::kRegion);
    return;
  }
  // SelectClipRgn works on a copy, so the context still owns the region and can read its box
  // later; RemoveClip deletes it.
  if (mainDC) SelectClipRgn(mainDC, clipRegion);
  if (maskDC) SelectClipRgn(maskDC, clipRegion);
}

// Gives the clip in page coordinates by adding the origin back. With an unchanged origin the
// result can be handed to SetClipRect again, which ORVDrawContextState relies on.
ORVRect ORVDrawContext::GetClipBox() {
  if (!clipRegion) return kNoClip;
  RECT box{0, 0, 0, 0};
  GetRgnBox(clipRegion, &box);
  // The sum is made in 64 bits and clamped, because a box near the end of the 32-bit range would
  // wrap once the origin is added.
  return ORVRect(ClampToInt32(int64_t(box.left) + originX), ClampToInt32(int64_t(box.top) + originY),
                 ClampToInt32(int64_t(box.right) + originX), ClampToInt32(int64_t(box.bottom) + originY));
}

// Both DCs are reset to no region before the handle is deleted. Without a clip it does nothing, so
// it can be called freely.
void ORVDrawContext::RemoveClip() {
  if (!clipRegion) return;
  if (mainDC) SelectClipRgn(mainDC, nullptr);
  if (maskDC) SelectClipRgn(maskDC, nullptr);
  DeleteObject(clipRegion);
  clipRegion = nullptr;
}

void ORVDrawContext::SelectPalette(HPALETTE p) {
  if (!p) {
    ReportSystemError(orv::syserr::kPaletteSelection);
    return;
  }
  if (!mainDC) return;
  // The DC's original palette goes back before the next one is selected, so the saved handle stays
  // the one to return to, however many palettes follow.
  if (palette) ::SelectPalette(mainDC, oldPalette, FALSE);
  HPALETTE old = ::SelectPalette(mainDC, p, FALSE);
  // Just the first replacement is remembered; later ones would return the original again or a
  // palette set here. The palette passed in is borrowed and is not deleted by this context.
  if (!palette) oldPalette = old;
  palette = p;
}

void ORVDrawContext::ReleasePalette() {
  if (!palette) return;
  if (mainDC && oldPalette) ::SelectPalette(mainDC, oldPalette, FALSE);
  palette = nullptr;
  oldPalette = nullptr;
}

void ORVDrawContext::RealizePalette() {
  if (mainDC) ::RealizePalette(mainDC);
}

// ---- pens, brushes, fonts, text ------------------------------------------------

namespace {

// Selects a new object into dc, and keeps it with the one it replaced; a
// missing object reports `missing`, a refused one is deleted.
bool SelectKept(HDC dc, HGDIOBJ object, int32_t missing, HGDIOBJ& kept, HGDIOBJ& replaced) {
  // The error code comes from the caller, as a failed creation call arrives here as a null object.
  if (!object) {
    ReportSystemError(missing);
    return false;
  }
  HGDIOBJ old = SelectObject(dc, object);
  if (!old) {
    ReportSystemError(orv::syserr::kSelectObject);
    // The object was made for this call and nobody else holds it, so it is deleted here when the
    // DC refuses it.
    DeleteObject(object);
    return false;
  }
  // Both references are written on success alone. The caller must have released any earlier object
  // first, because its handle and the one it replaced are overwritten here.
  kept = object;
  replaced = old;
  return true;
}

// Puts back what a kept object replaced, and deletes the kept one.
void ReleaseKept(HDC dc, HGDIOBJ& kept, HGDIOBJ& replaced) {
  if (!kept) return;
  // Selecting the earlier object back frees the kept one from the DC, which GDI requires before
  // deletion. Clearing both references makes a second release harmless.
  SelectObject(dc, replaced);
  DeleteObject(kept);  // stock objects refuse deletion
  kept = replaced = nullptr;
}

}  // namespace

// Expects a main DC and a released pen slot; SelectPen and SelectStyledPen see to both.
void ORVDrawContext::SelectMainPen(HGDIOBJ p) { SelectKept(mainDC, p, orv::syserr::kPen, pen, oldMainPen); }

void ORVDrawContext::SelectMaskPenObject(HGDIOBJ p) { SelectKept(maskDC, p, orv::syserr::kPen, maskPen, oldMaskPen); }

void ORVDrawContext::SelectMainBrush(HGDIOBJ b) {
  if (SelectKept(mainDC, b, orv::syserr::kBrush, brush, oldMainBrush)) SetBrushOrgEx(mainDC, originX, originY, nullptr);
}

void ORVDrawContext::SelectMaskBrushObject(HGDIOBJ b) {
  if (SelectKept(maskDC, b, orv::syserr::kBrush, maskBrush, oldMaskBrush))
    SetBrushOrgEx(maskDC, originX, originY, nullptr);
}

void ORVDrawContext::ReleaseMainPen() { ReleaseKept(mainDC, pen, oldMainPen); }

void ORVDrawContext::ReleaseMaskPen() { ReleaseKept(maskDC, maskPen, oldMaskPen); }

void ORVDrawContext::ReleaseMainBrush() { ReleaseKept(mainDC, brush, oldMainBrush); }

void ORVDrawContext::ReleaseMaskBrush() { ReleaseKept(maskDC, maskBrush, oldMaskBrush); }

// The mask is drawn with white whatever the colour, so a line leaves opaque marks exactly where it
// leaves pixels, even when the line itself is black.
void ORVDrawContext::SelectPen(COLORREF colour) {
  ReleasePen();
  if (mainDC) SelectMainPen(CreatePen(PS_SOLID, 1, colour));
  if (maskDC) SelectMaskPenObject(GetStockObject(WHITE_PEN));
}

// Width and style are repeated on the mask pen so that gaps in a dashed line are gaps in the mask
// as well.
void ORVDrawContext::SelectStyledPen(int32_t width, COLORREF colour, int32_t style) {
  ReleasePen();
  if (mainDC) SelectMainPen(CreatePen(style, width, colour));
  if (maskDC) SelectMaskPenObject(CreatePen(style, width, RGB(255, 255, 255)));
}

void ORVDrawContext::SelectBrush(COLORREF colour) {
  ReleaseBrush();
  if (mainDC) SelectMainBrush(CreateSolidBrush(colour));
  if (maskDC) SelectMaskBrushObject(CreateSolidBrush(RGB(255, 255, 255)));
}

// The hollow brush goes into both DCs: shapes drawn with it keep their interior untouched in the
// pixels and unmarked in the mask.
void ORVDrawContext::SelectNullBrush() {
  ReleaseBrush();
  if (mainDC) SelectMainBrush(GetStockObject(NULL_BRUSH));
  if (maskDC) SelectMaskBrushObject(GetStockObject(NULL_BRUSH));
}

// Changes the mask's pen and leaves the main one alone. A white pen adds opaque marks, a black one
// erases them, so a shape can cut a hole in the mask.
void ORVDrawContext::SelectMaskPen(BOOL white, int32_t width, int32_t style) {
  if (!maskDC) return;
  ReleaseMaskPen();
  SelectMaskPenObject(CreatePen(style, width, white ? RGB(255, 255, 255) : RGB(0, 0, 0)));
}

void ORVDrawContext::SelectMaskBrush(BOOL white) {
  if (!maskDC) return;
  ReleaseMaskBrush();
  SelectMaskBrushObject(CreateSolidBrush(white ? RGB(255, 255, 255) : RGB(0, 0, 0)));
}

void ORVDrawContext::ReleasePen() {
  ReleaseMainPen();
  ReleaseMaskPen();
}

void ORVDrawContext::ReleaseBrush() {
  ReleaseMainBrush();
  ReleaseMaskBrush();
}

// The font before it is released first, so after a failed creation the DCs hold the system font.
// The owned flag makes ReleaseFont delete the new font later.
void ORVDrawContext::CreateOwnedFont(const LOGFONT& log) {
  ReleaseFont();
  HFONT f = CreateFontIndirect(&log);
  if (!f) {
    ReportSystemError(orv::syserr::kFont);
    return;
  }
  font = f;
  fontOwned = 1;
  if (mainDC) SelectObject(mainDC, font);
  if (maskDC) SelectObject(maskDC, font);
}

// The font is borrowed: the caller must keep it alive while it is selected here, and ReleaseFont
// will not delete it.
void ORVDrawContext::SelectFont(HFONT f) {
  ReleaseFont();
  font = f;
  fontOwned = 0;
  if (mainDC) SelectObject(mainDC, font);
  if (maskDC) SelectObject(maskDC, font);
}

void ORVDrawContext::ReleaseFont() {
  if (!font) return;
  // The system font takes the old font's place, so the font is no longer in use when it is
  // deleted. The fonts the DCs held before this context are not remembered.
  HGDIOBJ system = GetStockObject(SYSTEM_FONT);
  if (mainDC) SelectObject(mainDC, system);
  if (maskDC) SelectObject(maskDC, system);
  if (fontOwned) DeleteObject(font);
  font = nullptr;
  fontOwned = 0;
}

// Mask text is white, so glyphs are marked opaque whatever their visible colour.
void ORVDrawContext::SetTextColour(COLORREF colour) {
  if (mainDC) SetTextColor(mainDC, colour);
  if (maskDC) SetTextColor(maskDC, RGB(255, 255, 255));
}

void ORVDrawContext::SetBkMode(int32_t mode) {
  if (mainDC) ::SetBkMode(mainDC, mode);
  if (maskDC) ::SetBkMode(maskDC, mode);
}

void ORVDrawContext::SetTextJustification(int32_t extra, int32_t count) {
  if (mainDC) ::SetTextJustification(mainDC, extra, count);
  if (maskDC) ::SetTextJustification(maskDC, extra, count);
}

void ORVDrawContext::OutputText(int32_t x, int32_t y, const char* text, int32_t length) {
  if (mainDC) TextOut(mainDC, DX(x), DY(y), text, length);
  if (maskDC) TextOut(maskDC, DX(x), DY(y), text, length);
}

// Text is measured with the main DC, and so with the font selected there; the mask DC receives the
// same font through the font methods.
BOOL ORVDrawContext::QueryTextMetrics(TEXTMETRIC* metrics) { return GetTextMetrics(mainDC, metrics); }

SIZE ORVDrawContext::GetTextExtent(const char* text, int32_t length) {
  // Starts at zero, so a failed measurement reports an empty size instead of leftover values.
  SIZE size{0, 0};
  GetTextExtentPoint32(mainDC, text, length, &size);
  return size;
}

SIZE ORVDrawContext::GetTextExtentEx(const char* text, int32_t length, int32_t maxWidth, int32_t* fitCount,
                                     int32_t* partialWidths) {
  SIZE size{0, 0};
  GetTextExtentExPoint(mainDC, text, length, maxWidth, fitCount, partialWidths, &size);
  return size;
}

// ---- shapes ------------------------------------------------------------------

void ORVDrawContext::MoveTo(int32_t x, int32_t y) {
  if (mainDC) MoveToEx(mainDC, DX(x), DY(y), nullptr);
  if (maskDC) MoveToEx(maskDC, DX(x), DY(y), nullptr);
}

void ORVDrawContext::LineTo(int32_t x, int32_t y) {
  if (mainDC) ::LineTo(mainDC, DX(x), DY(y));
  if (maskDC) ::LineTo(maskDC, DX(x), DY(y));
}

// GDI draws up to the end point but not the end point itself, so a line from 0 to 10 covers
// columns 0 to 9 with a one-pixel pen.
void ORVDrawContext::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  MoveTo(x0, y0);
  LineTo(x1, y1);
}

void ORVDrawContext::DrawRectangle(const ORVRect& r) {
  RECT d = Device(r);
  if (mainDC) Rectangle(mainDC, d.left, d.top, d.right, d.bottom);
  if (maskDC) Rectangle(maskDC, d.left, d.top, d.right, d.bottom);
}

void ORVDrawContext::DrawRoundRect(const ORVRect& r, int32_t w, int32_t h) {
  RECT d = Device(r);
  if (mainDC) RoundRect(mainDC, d.left, d.top, d.right, d.bottom, w, h);
  if (maskDC) RoundRect(maskDC, d.left, d.top, d.right, d.bottom, w, h);
}

void ORVDrawContext::DrawEllipse(const ORVRect& r) {
  RECT d = Device(r);
  if (mainDC) Ellipse(mainDC, d.left, d.top, d.right, d.bottom);
  if (maskDC) Ellipse(maskDC, d.left, d.top, d.right, d.bottom);
}

namespace {
// Moves points into device coordinates for one call and back afterwards.
class PointShift {
 public:
  // The caller's own array is shifted in place, which saves a copy, and the destructor undoes it.
  // With origin 100 a point at 130 reads 30 during the drawing calls and 130 again afterwards.
  PointShift(POINT* p, int32_t n, int32_t dx, int32_t dy) : points(p), count(p ? n : 0), x(dx), y(dy) { Move(-x, -y); }
  ~PointShift() { Move(x, y); }
  PointShift(const PointShift&) = delete;
  PointShift& operator=(const PointShift&) = delete;

 private:
  // Modular, so that moving back restores every point exactly.
  void Move(int32_t dx, int32_t dy) {
    // Unsigned arithmetic wraps without undefined behaviour, where signed addition could overflow
    // on extreme points.
    for (int32_t i = 0; i < count; ++i) {
      points[i].x = static_cast<LONG>(static_cast<uint32_t>(points[i].x) + static_cast<uint32_t>(dx));
      points[i].y = static_cast<LONG>(static_cast<uint32_t>(points[i].y) + static_cast<uint32_t>(dy));
    }
  }
  POINT* points;
  int32_t count, x, y;
};
}  // namespace

void ORVDrawContext::DrawPolyline(POINT* points, int32_t count) {
  if (!points || count <= 0) return;
  // Both DCs draw from the same shifted points, and the shift is undone when this object leaves
  // scope. The array must therefore be writable and must not be read elsewhere during the call.
  PointShift shift(points, count, originX, originY);
  if (mainDC) Polyline(mainDC, points, count);
  if (maskDC) Polyline(maskDC, points, count);
}

void ORVDrawContext::DrawPolyBezier(POINT* points, int32_t count) {
  if (!points || count <= 0) return;
  // GDI expects one start point and then three points for each curve, so useful counts are 4, 7,
  // 10 and so on.
  PointShift shift(points, count, originX, originY);
  if (mainDC) PolyBezier(mainDC, points, DWORD(count));
  if (maskDC) PolyBezier(maskDC, points, DWORD(count));
}

void ORVDrawContext::DrawPolygon(POINT* points, int32_t count) {
  if (!points || count <= 0) return;
  PointShift shift(points, count, originX, originY);
  if (mainDC) Polygon(mainDC, points, count);
  if (maskDC) Polygon(maskDC, points, count);
}

void ORVDrawContext::FloodFill(int32_t x, int32_t y, COLORREF boundary) {
  if (mainDC) ::FloodFill(mainDC, DX(x), DY(y), boundary);
  if (maskDC) ::FloodFill(maskDC, DX(x), DY(y), boundary);
}

// ---- mask marks ----------------------------------------------------------------

void ORVDrawContext::FillMask(const ORVRect& r, int stockBrush) {
  if (!maskDC) return;
  RECT d = Device(r);
  // FillRect is given its brush directly, so the brush selected into the mask DC stays in place.
  // The right and bottom edges are not filled.
  FillRect(maskDC, &d, static_cast<HBRUSH>(GetStockObject(stockBrush)));
}

void ORVDrawContext::MaskRectOpaque(const ORVRect& r) { FillMask(r, WHITE_BRUSH); }
void ORVDrawContext::MaskRectTransparent(const ORVRect& r) { FillMask(r, BLACK_BRUSH); }

void ORVDrawContext::MaskPixelOpaque(int32_t x, int32_t y) {
  if (maskDC) SetPixel(maskDC, DX(x), DY(y), RGB(255, 255, 255));
}

void ORVDrawContext::MaskPixelTransparent(int32_t x, int32_t y) {
  if (maskDC) SetPixel(maskDC, DX(x), DY(y), RGB(0, 0, 0));
}

// ---- blits ------------------------------------------------------------------

void ORVDrawContext::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, DWORD rop) {
  // The whole rectangle is marked opaque whatever the raster operation does, and also when there
  // is no main DC.
  MaskRectOpaque(ORVRect(x, y, x + width, y + height));
  if (mainDC) ::PatBlt(mainDC, DX(x), DY(y), width, height, rop);
}

void ORVDrawContext::StretchDIBits(const ORVRect& target, const ORVRect& source, const BITMAPINFO* header,
                                   const void* bits, UINT usage, DWORD rop) {
  MaskRectOpaque(target);
  if (!mainDC) return;
  // A result of zero means no scan lines were copied and is reported as a failure.
  if (!::StretchDIBits(mainDC, DX(target.left), DY(target.top), target.Width(), target.Height(), source.left,
                       source.top, source.Width(), source.Height(), bits, header, usage, rop))
    ReportSystemError(orv::syserr::kStretchDIBits);
}

void ORVDrawContext::StretchMaskedDIBits(const ORVRect& target, const ORVRect& source, const BITMAPINFO* header,
                                         const BITMAPINFO* maskHeader, const void* bits, const void* maskBits) {
  int32_t w = target.Width(), h = target.Height();
  int32_t x = DX(target.left), y = DY(target.top);
  if (mainDC) {
    // The image is put together in a scratch bitmap, so the target changes in one step and shows
    // no half-combined state. The scheme is target XOR source, then AND mask, then XOR back onto
    // the target.
    ScratchBitmap scratch(mainDC, w, h);
    if (scratch.dc) {
      if (!BitBlt(scratch.dc, 0, 0, w, h, mainDC, x, y, SRCCOPY)) ReportSystemError(orv::syserr::kBitBlt);
      if (!::StretchDIBits(scratch.dc, 0, 0, w, h, source.left, source.top, source.Width(), source.Height(), bits,
                           header, DIB_RGB_COLORS, SRCINVERT))
        ReportSystemError(orv::syserr::kStretchBlt);
      // With target 0x0F and source 0x3C the XOR holds 0x33. Where the mask is white it survives,
      // and 0x0F XOR 0x33 gives the source, 0x3C. Where the mask is black it turns to 0, and the
      // target keeps 0x0F.
      if (!::StretchDIBits(scratch.dc, 0, 0, w, h, source.left, source.top, source.Width(), source.Height(),
                           maskBits, maskHeader, DIB_RGB_COLORS, SRCAND))
        ReportSystemError(orv::syserr::kStretchBlt);
      if (!BitBlt(mainDC, x, y, w, h, scratch.dc, 0, 0, SRCINVERT)) ReportSystemError(orv::syserr::kBitBlt);
    }
  }
  // The image's mask is ORed in, so places that were opaque before remain opaque.
  if (maskDC && !::StretchDIBits(maskDC, x, y, w, h, source.left, source.top, source.Width(), source.Height(),
                                 maskBits, maskHeader, DIB_RGB_COLORS, SRCPAINT))
    ReportSystemError(orv::syserr::kStretchBlt);
}

// Picks one of three routes: colour reduction when a deep surface goes onto an 8-bit one, a masked
// copy when either mask exists, and a plain blit otherwise.
void ORVDrawContext::CopyTo(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& source,
                            const ORVRect& targetRect) {
  if (!target || source.right == source.left || targetRect.right == targetRect.left) return;
  ORVDrawingSurface* targetSurface = target->pixelSurface;
  if (pixelSurface && targetSurface && pixelSurface->GetBitsPerPixel() > 8 && targetSurface->GetBitsPerPixel() == 8) {
    // A deep image onto an 8-bit one goes through the palette's reducer.
    Locked t, s;
    t.rect = targetRect;
    target->LockBits(&t.bits, &t.mask, &t.header, t.rect);
    s.rect = source;
    LockBits(&s.bits, &s.mask, &s.header, s.rect);
    if (ORVPalette* p = AppPalette(); p && t.bits && s.bits) {
      // The reducer counts from the start of each buffer. The locks may have changed the
      // rectangles, so both areas are shifted by the locked corner: source column 30 in a lock
      // that starts at 20 becomes column 10.
      ORVRect from = source.Offset(-s.rect.left, -s.rect.top);
      ORVRect to = targetRect.Offset(-t.rect.left, -t.rect.top);
      p->GetColourReducer()->Reduce(s.header, t.header, s.bits, t.bits, &from, &to);
    }
    // The target was changed and is written back; the source was just read, so its copy is
    // dropped.
    target->UnlockBits(TRUE);
    UnlockBits(FALSE);
    if (maskDC && target->maskDC &&
        !BitBlt(target->maskDC, target->DX(targetRect.left), target->DY(targetRect.top), targetRect.Width(),
                targetRect.Height(), maskDC, DX(source.left), DY(source.top), SRCCOPY))
      ReportSystemError(orv::syserr::kBitBlt);
    return;
  }
  if (maskDC || extraMask) {
    CopyMasked(target, extraMask, source, targetRect);
    return;
  }
  // Without any mask every copied pixel is solid, so the whole target rectangle is marked.
  target->MaskRectOpaque(targetRect);
  if (!mainDC || !target->mainDC) return;
  Blit(target->mainDC, target->DX(targetRect.left), target->DY(targetRect.top), targetRect.Width(),
       targetRect.Height(), mainDC, DX(source.left), DY(source.top), source.Width(), source.Height(), SRCCOPY);
}

void ORVDrawContext::CopyMasked(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& source,
                                const ORVRect& targetRect) {
  if (!target) return;
  int32_t w = targetRect.Width(), h = targetRect.Height();
  int32_t sw = source.Width(), sh = source.Height();
  int32_t tx = target->DX(targetRect.left), ty = target->DY(targetRect.top);
  int32_t sx = DX(source.left), sy = DY(source.top);
  // The extra mask is read at the same page position as the source, but through its own origin, as
  // the two contexts may start at different page points.
  HDC extraDC = extraMask ? extraMask->maskDC : nullptr;
  int32_t ex = extraMask ? extraMask->DX(source.left) : 0, ey = extraMask ? extraMask->DY(source.top) : 0;
  // Without pixels of its own a context would only punch its mask into the
  // target, so only the masks are combined then.
  if (mainDC && target->mainDC) {
    // Rows combine on their own at equal sizes: band by band through one
    // small scratch bitmap.
    const bool banded = w == sw && h == sh && w > 0 && Banded(h);
    ScratchBitmap scratch(target->mainDC, w, banded ? kBandRows : h);
    // 300 rows run as bands of 128, 128 and 44. Unbanded work passes through the loop once with
    // the full height, and without a scratch DC the loop does not run at all.
    for (int32_t top = 0; scratch.dc && top < (banded ? h : 1); top += banded ? kBandRows : 1) {
      const int32_t rows = banded ? std::min(kBandRows, h - top) : h, sourceRows = banded ? rows : sh;
      if (!BitBlt(scratch.dc, 0, 0, w, rows, target->mainDC, tx, ty + top, SRCCOPY))
        ReportSystemError(orv::syserr::kBitBlt);
      Blit(scratch.dc, 0, 0, w, rows, mainDC, sx, sy + top, sw, sourceRows, SRCINVERT);
      // The scratch DC is new and still has black text on a white background, so a 1-bit mask
      // arrives as black for 0 and white for 1. The AND then keeps the difference where the mask
      // is set. A second mask narrows it further.
      if (maskDC) Blit(scratch.dc, 0, 0, w, rows, maskDC, sx, sy + top, sw, sourceRows, SRCAND);
      if (extraDC) Blit(scratch.dc, 0, 0, w, rows, extraDC, ex, ey + top, sw, sourceRows, SRCAND);
      if (!BitBlt(target->mainDC, tx, ty + top, w, rows, scratch.dc, 0, 0, SRCINVERT))
        ReportSystemError(orv::syserr::kBitBlt);
    }
  }
  if (target->maskDC) {
    if (maskDC) Blit(target->maskDC, tx, ty, w, h, maskDC, sx, sy, sw, sh, SRCPAINT);
    if (extraDC) Blit(target->maskDC, tx, ty, w, h, extraDC, ex, ey, sw, sh, SRCPAINT);
  }
}

namespace {

// The pixels of a translucent copy between two locks of one depth into
// `area` of the target, `e` the extra mask's lock when there is one. The
// column mapping and the lock bounds are worked out once; rows without
// masks at equal sizes blend as one run of bytes.
void BlendPixels(const Locked& s, const Locked& t, const Locked& e, bool hasExtra, const ORVRect& source,
                 const ORVRect& targetRect, const ORVRect& area, int32_t level, int depth, ORVPalette* p) {
  const RGBQUAD* table = p ? p->GetColourTable() : nullptr;
  bool vector = orv::graphics::HasMmx();
  // Each quotient of the scalar rule depends on one byte: two tables.
  int fromSource[256], fromTarget[256];
  // At level 128 a source byte of 200 contributes 100, and a target byte of 50 contributes 25.
  for (int v = 0; v < 256; ++v) {
    fromSource[v] = (v * level) / 256;
    fromTarget[v] = (v * (256 - level)) / 256;
  }
  auto mix = [&](int c, int d) {
    return vector ? Clamp((c * level + d * (256 - level)) / 256) : Clamp(fromSource[c] + fromTarget[d]);
  };
  int64_t sw = int64_t(source.right) - source.left, sh = int64_t(source.bottom) - source.top;
  int64_t tw = int64_t(targetRect.right) - targetRect.left, th = int64_t(targetRect.bottom) - targetRect.top;
  bool equal = sw == tw && sh == th;
  // Columns inside the target lock (and, for equal sizes, the source lock).
  int32_t x0 = std::max(area.left, t.rect.left), x1 = std::min<int64_t>(area.right, int64_t(t.rect.left) + t.Columns());
  // For equal sizes target and source columns differ by a constant. With source left 10 and target
  // left 100 the shift is -90, so a source lock starting at 10 allows target columns from 100 on.
  // Limiting the range here spares the check per pixel.
  if (equal) {
    int64_t shift = int64_t(source.left) - targetRect.left;
    x0 = std::max<int64_t>(x0, int64_t(s.rect.left) - shift);
    x1 = std::min<int64_t>(x1, int64_t(s.rect.left) + s.Columns() - shift);
  }
  if (x0 >= x1) return;
  const int32_t count = x1 - x0;
  // The source column of each target column inside the source lock, and
  // inside the extra mask's lock; -1 where there is none.
  std::vector<int32_t> columns(static_cast<size_t>(count)), extraColumns(hasExtra ? static_cast<size_t>(count) : 0);
  for (int32_t k = 0; k < count; ++k) {
    int64_t i = int64_t(x0) + k - targetRect.left;
    // Scaled copies take one source column for each target column, rounded down: from 50 columns
    // to 100, target column 7 reads source column 3. The product is formed in 64 bits.
    int32_t sx = int32_t(source.left + (equal ? i : i * sw / tw));
    columns[size_t(k)] = !equal && !s.HasColumn(sx) ? -1 : sx - s.rect.left;
    if (hasExtra) {
      int32_t ei = sx - e.rect.left;
      // A column outside the extra mask's lock counts as not visible, the same as a clear mask
      // bit.
      extraColumns[size_t(k)] = columns[size_t(k)] < 0 || ei < 0 || ei >= e.Columns() ? -1 : ei;
    }
  }
  // The run helpers need levels 1 to 256 for their 16-bit arithmetic; other levels go pixel by
  // pixel through mix, which clamps.
  const bool byteRun = depth == 24 && level >= 1 && level <= 256;
  // 8 bits: each pair of source and target indices blends to one index,
  // looked up in the palette once.
  std::vector<int16_t> pairs(depth == 8 ? 65536 : 0, -1);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    int64_t j = int64_t(y) - targetRect.top;
    int32_t sy = int32_t(source.top + (equal ? j : j * sh / th));
    uint8_t* out = t.PixelRow(y);
    const uint8_t* in = s.PixelRow(sy);
    if (!out || !in) continue;
    const uint8_t* own = s.mask ? s.MaskRow(sy) : nullptr;
    const uint8_t* extra = hasExtra ? e.MaskRow(sy) : nullptr;
    // A missing row means two things: with no mask at all, every pixel passes; with a mask whose
    // lock does not reach this row, the whole row is skipped.
    if ((s.mask && !own) || (hasExtra && e.mask && !extra)) continue;
    out += size_t(x0 - t.rect.left) * (depth / 8);
    // Without scaling or masks the source pixels are adjacent, so the first column's offset is
    // enough for the whole row.
    if (byteRun && equal && !own && !extra) {
      if (vector)
        BlendRunOf<true>(out, in + size_t(columns[0]) * 3, size_t(count) * 3, level);
      else
        BlendRunOf<false>(out, in + size_t(columns[0]) * 3, size_t(count) * 3, level);
      continue;
    }
    for (int32_t k = 0; k < count; ++k) {
      int32_t si = columns[size_t(k)];
      if (si < 0 || (own && !MaskBit(own, si))) continue;
      if (extra && (extraColumns[size_t(k)] < 0 || !MaskBit(extra, extraColumns[size_t(k)]))) continue;
      if (depth == 24) {
        uint8_t* d = out + size_t(k) * 3;
        const uint8_t* c = in + size_t(si) * 3;
        d[0] = mix(c[0], d[0]);
        d[1] = mix(c[1], d[1]);
        d[2] = mix(c[2], d[2]);
      } else {
        // Source index 3 over target index 7 gives entry 3 * 256 + 7 = 775. Order matters, because
        // the two sides carry different weights.
        int16_t& known = pairs[size_t(in[si]) << 8 | out[k]];
        if (known < 0) {
          const RGBQUAD& a = table[in[si]];
          const RGBQUAD& b = table[out[k]];
          int r = Clamp(fromSource[a.rgbRed] + fromTarget[b.rgbRed]);
          int g = Clamp(fromSource[a.rgbGreen] + fromTarget[b.rgbGreen]);
          int bl = Clamp(fromSource[a.rgbBlue] + fromTarget[b.rgbBlue]);
          // The narrowing to one byte keeps the stored answer within 0 to 255, so it cannot be
          // mistaken for the -1 that means unknown.
          known = static_cast<int16_t>(static_cast<uint8_t>(p->InverseLookup(RGB(r, g, bl))));
        }
        out[k] = static_cast<uint8_t>(known);
      }
    }
  }
}

}  // namespace

void ORVDrawContext::BlendTo(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& source,
                             const ORVRect& targetRect, int32_t level, int32_t, int32_t, int32_t) {
  // One lock per context: a context cannot be blended onto itself.
  if (!target || target == this || source.right == source.left || targetRect.right == targetRect.left) return;
  // Locking a context's mask first ends the lock it already has. If the extra mask were one of the
  // two blended contexts, its pixel buffer would be gone before the blend; the source's own mask
  // is applied anyway.
  if (extraMask == this || extraMask == target) extraMask = nullptr;
  // Must come before the lock: a scratch lock copies the mask out and writes it back on unlock,
  // which would overwrite marks made in between.
  target->MaskRectOpaque(targetRect);
  const int32_t height = targetRect.Height();
  // Scaled blends stay whole, because each row's source is worked out from the full heights and
  // separate bands would round differently.
  if (source.ExactWidth() != targetRect.ExactWidth() || source.ExactHeight() != targetRect.ExactHeight() ||
      targetRect.ExactWidth() <= 0 || !Banded(targetRect.ExactHeight())) {
    BlendBand(target, extraMask, source, targetRect, level);
    return;
  }
  // Rows blend on their own at equal sizes: band by band.
  for (int32_t top = 0; top < height; top += kBandRows) {
    const int32_t rows = std::min(kBandRows, height - top);
    BlendBand(target, extraMask, ORVRect(source.left, source.top + top, source.right, source.top + top + rows),
              ORVRect(targetRect.left, targetRect.top + top, targetRect.right, targetRect.top + top + rows), level);
  }
}

void ORVDrawContext::BlendBand(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& source,
                               const ORVRect& targetRect, int32_t level) {
  Locked s, t, e;
  // The rectangle goes in as the wanted area and may come back changed, so the original source and
  // targetRect are passed on separately for the mapping.
  s.rect = source;
  LockBits(&s.bits, &s.mask, &s.header, s.rect);
  t.rect = targetRect;
  target->LockBits(&t.bits, &t.mask, &t.header, t.rect);
  if (extraMask) {
    e.rect = source;
    extraMask->LockMaskBits(&e.mask, &e.maskHeader, e.rect);
  }
  int depth = s.header ? s.header->bmiHeader.biBitCount : 0;
  ORVPalette* p = depth == 8 ? AppPalette() : nullptr;
  // Blending needs both buffers at one depth, either 24 bits or 8 bits with a palette, and a
  // positive level. When this fails the pixels stay as they are, yet the locks below are still
  // released.
  bool run = s.bits && t.bits && t.header && level > 0 && t.header->bmiHeader.biBitCount == depth &&
             (depth == 24 || (depth == 8 && p));
  if (run) BlendPixels(s, t, e, extraMask != nullptr, source, targetRect, Writable(*target, targetRect, t), level, depth, p);
  UnlockBits(FALSE);
  target->UnlockBits(TRUE);
  if (extraMask) extraMask->UnlockBits(FALSE);
}

void ORVDrawContext::BlendFillRect(const ORVRect& rect, COLORREF colour, int16_t level) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  // Tables made once for all bands.
  std::optional<Tint24Table> tint24;
  std::optional<Tint8Table> tint8;
  // The vector tint relies on 255 - level not being negative and on sums that fit a byte; other
  // levels use the clamping table instead.
  const bool vectorTint = level >= 0 && level <= 255;
  const int64_t bandRows = Banded(rect.ExactHeight()) ? kBandRows : rect.ExactHeight();
  // The counter is 64 bits wide because adding a band near the largest 32-bit row would overflow
  // before the loop test.
  for (int64_t top = rect.top; top < rect.bottom; top += bandRows) {
    Locked l;
    l.rect = ORVRect(rect.left, int32_t(top), rect.right, int32_t(std::min<int64_t>(top + bandRows, rect.bottom)));
    // Kept before the lock, which may replace l.rect with a larger area; the tint must stay inside
    // the band that was asked for, or rows would be tinted more than once.
    const ORVRect band = l.rect;
    LockBits(&l.bits, &l.mask, &l.header, l.rect);
    int depth = l.header && l.bits ? l.header->bmiHeader.biBitCount : 0;
    ORVRect area = Writable(*this, band, l);
    // Writable keeps the area inside the lock: whole runs of each row.
    int32_t x0 = area.left, count = area.right > area.left ? area.right - area.left : 0;
    ORVPalette* p = depth == 8 ? AppPalette() : nullptr;
    if (depth == 24 && count > 0) {
      if (!vectorTint && !tint24) tint24.emplace(colour, level);
      for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* row = l.PixelRow(y);
        if (!row) continue;
        uint8_t* d = row + size_t(x0 - l.rect.left) * 3;
        if (vectorTint) {
          TintRun24(d, size_t(count) * 3, colour, level);
          continue;
        }
        for (int32_t k = 0; k < count; ++k, d += 3) tint24->Apply(d);
      }
    } else if (p && count > 0) {
      // Built in the first 8-bit band and then reused, so indices already searched are not
      // searched again in later bands.
      if (!tint8) tint8.emplace(p, colour, level);
      for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* row = l.PixelRow(y);
        if (!row) continue;
        uint8_t* d = row + (x0 - l.rect.left);
        for (int32_t k = 0; k < count; ++k) d[k] = (*tint8)(d[k]);
      }
    }
    // Each band is written back before the next is locked, since a new lock discards the one
    // before it.
    UnlockBits(TRUE);
  }
}

void ORVDrawContext::ShadowMaskToTarget(ORVDrawContext* target, const ORVRect& objectRect, const ORVRect& shadow) {
  if (!target->maskDC || !maskDC) return;
  // These colours matter where a 1-bit mask is converted to a deeper DC: 0 bits take the text
  // colour and 1 bits the background, so set bits arrive white and the OR adds them as opaque.
  SetTextColor(target->maskDC, RGB(0, 0, 0));
  SetBkColor(target->maskDC, RGB(255, 255, 255));
  if (!BitBlt(target->maskDC, target->DX(shadow.left), target->DY(shadow.top), shadow.Width(), shadow.Height(), maskDC,
              DX(objectRect.left), DY(objectRect.top), SRCPAINT))
    ReportSystemError(orv::syserr::kBitBlt);
}

// Chooses by mask and level. Without masks the shadow is a plain rectangle, filled at level 256
// and tinted otherwise. With masks, level 256 uses two raster operations, and other levels tint
// pixel by pixel through the locked masks.
void ORVDrawContext::DrawShadow(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& clip,
                                const ORVRect& objectRect, int32_t offsetX, int32_t offsetY, COLORREF colour,
                                int32_t level) {
  if (!target || clip.right <= clip.left || clip.bottom <= clip.top) return;
  ORVRect shadow = objectRect.Offset(offsetX, offsetY);
  bool hasMask = maskDC || extraMask;
  if (!hasMask) {
    if (level == 256) {
      ORVDrawContextState state(*target);
      target->SetClipRect(clip);
      target->SelectBrush(colour);
      target->SelectPen(colour);
      target->DrawRectangle(shadow);
    } else {
      ORVRect area;
      // The tint is limited by intersecting the rectangles, so the target's clip is left alone; an
      // empty intersection draws nothing.
      if (area.Intersect(shadow, clip)) target->BlendFillRect(area, colour, static_cast<int16_t>(level));
    }
    return;
  }
  if (level == 256) {
    ORVDrawContextState state(*target);
    target->SetClipRect(clip);
    if (target->mainDC && maskDC) {
      int32_t x = target->DX(shadow.left), y = target->DY(shadow.top), w = shadow.Width(), h = shadow.Height();
      int32_t sx = DX(objectRect.left), sy = DY(objectRect.top);
      // First pass: set mask bits become black and clear bits white, so the AND blacks out the
      // shadow's shape and keeps the pixels around it.
      SetTextColor(target->mainDC, RGB(255, 255, 255));
      SetBkColor(target->mainDC, RGB(0, 0, 0));
      if (!BitBlt(target->mainDC, x, y, w, h, maskDC, sx, sy, SRCAND)) ReportSystemError(orv::syserr::kBitBlt);
      // A black shadow is finished after the first pass. Otherwise set bits now bring the colour
      // and clear bits bring black, so the OR fills the blacked-out shape and leaves its
      // surroundings. The top byte of a COLORREF is not part of the red, green and blue values.
      if ((colour & 0xFFFFFF) != 0) {
        SetTextColor(target->mainDC, RGB(0, 0, 0));
        SetBkColor(target->mainDC, colour);
        if (!BitBlt(target->mainDC, x, y, w, h, maskDC, sx, sy, SRCPAINT)) ReportSystemError(orv::syserr::kBitBlt);
      }
    }
  } else if (target != this && extraMask != target) {
    ORVDrawContextState state(*target);
    target->SetClipRect(clip);
    // The object's own mask is locked below already, and locking the same context again would drop
    // it.
    if (extraMask == this) extraMask = nullptr;
    Locked m, t, e;
    m.rect = objectRect;
    LockMaskBits(&m.mask, &m.maskHeader, m.rect);
    t.rect = shadow;
    target->LockBits(&t.bits, &t.mask, &t.header, t.rect);
    if (extraMask) {
      e.rect = objectRect;
      extraMask->LockMaskBits(&e.mask, &e.maskHeader, e.rect);
    }
    int depth = t.header && t.bits ? t.header->bmiHeader.biBitCount : 0;
    ORVPalette* p = depth == 8 ? AppPalette() : nullptr;
    if ((depth == 24 || p) && (m.mask || !maskDC)) {
      ORVRect area = Writable(*target, shadow, t);
      // The area lies inside the target's lock; the object's mask columns
      // of each of its columns, -1 outside their locks.
      int32_t x0 = area.left, count = area.right > area.left ? area.right - area.left : 0;
      // Shadow columns are moved back to the object to find their mask bit: with an offset of 5,
      // target column 105 tests object column 100. The rows below are shifted the same way.
      std::vector<int32_t> ownColumns = LockColumns(m, int64_t(x0) - offsetX, count);
      std::vector<int32_t> extraColumns = LockColumns(e, int64_t(x0) - offsetX, count);
      std::optional<Tint24Table> tint24;
      std::optional<Tint8Table> tint8;
      // One table is made, and the loop below uses whichever exists. The check above ensures a
      // palette for the 8-bit case.
      if (depth == 24) tint24.emplace(colour, level);
      else tint8.emplace(p, colour, level);
      for (int32_t y = area.top; y < area.bottom && count > 0; ++y) {
        uint8_t* out = t.PixelRow(y);
        int32_t oy = ClampToInt32(int64_t(y) - offsetY);
        const uint8_t* own = m.mask ? m.MaskRow(oy) : nullptr;
        const uint8_t* extra = e.mask ? e.MaskRow(oy) : nullptr;
        if (!out || (m.mask && !own) || (e.mask && !extra)) continue;
        out += size_t(x0 - t.rect.left) * (depth / 8);
        for (int32_t k = 0; k < count; ++k) {
          if (own && (ownColumns[size_t(k)] < 0 || !MaskBit(own, ownColumns[size_t(k)]))) continue;
          if (extra && (extraColumns[size_t(k)] < 0 || !MaskBit(extra, extraColumns[size_t(k)]))) continue;
          if (tint24) tint24->Apply(out + size_t(k) * 3);
          else out[k] = (*tint8)(out[k]);
        }
      }
    }
    UnlockBits(FALSE);
    target->UnlockBits(TRUE);
    if (extraMask) extraMask->UnlockBits(FALSE);
  }
  // Comes after the target is unlocked, because writing back a scratch lock restores the mask as
  // it was when copied and would erase these marks.
  ShadowMaskToTarget(target, objectRect, shadow);
}

// The caller's raster code decides how the masks combine: SRCPAINT adds opaque areas, while
// SRCCOPY replaces what was there.
void ORVDrawContext::CopyMaskTo(ORVDrawContext* target, const ORVRect& source, const ORVRect& targetRect, DWORD rop) {
  if (!target || !maskDC || !target->maskDC) return;
  Blit(target->maskDC, target->DX(targetRect.left), target->DY(targetRect.top), targetRect.Width(), targetRect.Height(),
       maskDC, DX(source.left), DY(source.top), source.Width(), source.Height(), rop);
}

// ---- metafiles -----------------------------------------------------------------

void ORVDrawContext::SaveBothDCs() {
  // Every call needs a matching RestoreBothDCs, which goes back to the most recent saved state of
  // each DC. It undoes whatever a metafile selected or set.
  if (mainDC) SaveDC(mainDC);
  if (maskDC) SaveDC(maskDC);
}

void ORVDrawContext::RestoreBothDCs() {
  if (mainDC && !RestoreDC(mainDC, -1)) ReportSystemError(orv::syserr::kRestoreDC);
  if (maskDC && !RestoreDC(maskDC, -1)) ReportSystemError(orv::syserr::kRestoreDC);
}

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Record fields of a copy, read and written byte-wise: Windows-metafile
// records sit on 2-byte boundaries only.
uint32_t Field32(const uint8_t* record, size_t at) {
  uint32_t v;
  std::memcpy(&v, record + at, 4);
  return v;
}
void SetField32(uint8_t* record, size_t at, uint32_t v) { std::memcpy(record + at, &v, 4); }
void SetField16(uint8_t* record, size_t at, uint16_t v) { std::memcpy(record + at, &v, 2); }

}  // namespace

// Called once for each record. Records that set colours or pick tools are edited in a copy and
// then played, and the rest are played as they are. Returning 1 keeps the enumeration going.
int CALLBACK ORVDrawContext::EnhancedRecordProc(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles,
                                                LPARAM data) {
  const ORVDrawContext* c = reinterpret_cast<const ORVDrawContext*>(data);
  DWORD type = record->iType;
  size_t size = record->nSize;
  // Sizes of the edited records, their fields included.
  size_t needed = type == EMR_SETBKCOLOR           ? sizeof(EMRSETBKCOLOR)
                  : type == EMR_SELECTOBJECT       ? sizeof(EMRSELECTOBJECT)
                  : type == EMR_CREATEPEN          ? sizeof(EMRCREATEPEN)
                  : type == EMR_CREATEBRUSHINDIRECT ? sizeof(EMRCREATEBRUSHINDIRECT)
                  : type == EMR_EXTCREATEPEN       ? 44
                                                   : 0;
  // A record too short for the fields edited below is played unchanged, which keeps the reads and
  // writes inside the copy.
  if (needed == 0 || size < needed) {
    PlayEnhMetaFileRecord(dc, table, record, UINT(handles));
    return 1;
  }
  // The copy is the record's own bytes, already checked against the metafile.
  std::vector<uint32_t> copy((size + 3) / 4);
  // The buffer is made of 32-bit words so the copy is aligned like a real record; a size of 44
  // bytes takes 11 words. The metafile itself is not altered.
  std::memcpy(copy.data(), record, size);
  uint8_t* r = reinterpret_cast<uint8_t*>(copy.data());
  bool filter = c->metafileFilterOn != 0, mask = c->intoMask != 0;
  switch (type) {
    case EMR_SETBKCOLOR:
      // White background makes filled text boxes and pattern gaps count as opaque in the mask.
      if (mask) SetField32(r, 8, kWhite);
      break;
    case EMR_SELECTOBJECT: {
      uint32_t index = Field32(r, 8);
      if (mask && (index & ENHMETA_STOCK_OBJECT)) {
        uint32_t stock = index & ~uint32_t(ENHMETA_STOCK_OBJECT);
        // The stock brushes from white to black are numbered 0 to 4, so this catches the solid
        // ones. The hollow brush and the null pen are left alone, as they must go on drawing
        // nothing.
        if (stock <= BLACK_BRUSH) SetField32(r, 8, ENHMETA_STOCK_OBJECT | WHITE_BRUSH);
        else if (stock == WHITE_PEN || stock == BLACK_PEN) SetField32(r, 8, ENHMETA_STOCK_OBJECT | WHITE_PEN);
      }
      break;
    }
    case EMR_CREATEPEN:  // style at 12, colour at 24
    case EMR_EXTCREATEPEN:  // style at 28, colour at 40
    case EMR_CREATEBRUSHINDIRECT: {  // style at 12, colour at 16
      size_t styleAt = type == EMR_EXTCREATEPEN ? 28 : 12;
      size_t colourAt = type == EMR_CREATEPEN ? 24 : type == EMR_EXTCREATEPEN ? 40 : 16;
      // The comparison has to come before the mask turns the colour white, or the transparent
      // colour could no longer be recognised.
      if (filter && Field32(r, colourAt) == c->transparentColour) {
        // A tool in the transparent colour is made to draw nothing, in the pixels and in the mask
        // alike. For pens, the style bits outside the line style are kept.
        if (type == EMR_CREATEBRUSHINDIRECT) SetField32(r, styleAt, BS_NULL);
        else SetField32(r, styleAt, (Field32(r, styleAt) & ~uint32_t(PS_STYLE_MASK)) | PS_NULL);
      }
      if (mask) SetField32(r, colourAt, kWhite);
      break;
    }
  }
  PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(r), UINT(handles));
  return 1;
}

void ORVDrawContext::PlayEnhancedMetaFile(HENHMETAFILE metafile, const ORVRect& rect) {
  RECT target = Device(rect);
  SaveBothDCs();
  if (mainDC) {
    intoMask = 0;
    // The main DC needs the slower record-by-record route just for filtering. The mask below takes
    // it every time, since its colours must be turned white.
    if (metafileFilterOn) EnumEnhMetaFile(mainDC, metafile, EnhancedRecordProc, this, &target);
    else PlayEnhMetaFile(mainDC, metafile, &target);
  }
  if (maskDC) {
    // The callback receives this context and reads the flag to know which of the two DCs it is
    // playing into.
    intoMask = 1;
    EnumEnhMetaFile(maskDC, metafile, EnhancedRecordProc, this, &target);
    intoMask = 0;
  }
  RestoreBothDCs();
}

int CALLBACK ORVDrawContext::WindowsRecordProc(HDC dc, HANDLETABLE* table, METARECORD* record, int objects,
                                               LPARAM data) {
  const ORVDrawContext* c = reinterpret_cast<const ORVDrawContext*>(data);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
  // A stored size of 8 means 16 bytes. The record's function code follows the size, at byte 4.
  uint64_t size = uint64_t(Field32(bytes, 0)) * 2;  // the size counts 16-bit words
  uint16_t function;
  std::memcpy(&function, bytes + 4, 2);
  // Sizes of the edited records, their fields included.
  size_t needed = function == META_SETBKCOLOR            ? 10
                  : function == META_CREATEPENINDIRECT   ? 16
                  : function == META_CREATEBRUSHINDIRECT ? 14
                                                         : 0;
  // Other records and short ones are played untouched; the sizes above ensure that each edited
  // field lies inside the copy.
  if (needed == 0 || size < needed) {
    PlayMetaFileRecord(dc, table, record, UINT(objects));
    return 1;
  }
  // The enumeration checked the size against the metafile's bytes.
  std::vector<uint8_t> copy(bytes, bytes + size);
  uint8_t* r = copy.data();
  bool filter = c->metafileFilterOn != 0, mask = c->intoMask != 0;
  switch (function) {
    case META_SETBKCOLOR:
      if (mask) SetField32(r, 6, kWhite);
      break;
    case META_CREATEPENINDIRECT:  // style at 6, colour at 12
    case META_CREATEBRUSHINDIRECT: {  // style at 6, colour at 8
      size_t colourAt = function == META_CREATEPENINDIRECT ? 12 : 8;
      // As in the enhanced version, the transparent colour is tested before it is overwritten with
      // white.
      if (filter && Field32(r, colourAt) == c->transparentColour)
        SetField16(r, 6, function == META_CREATEPENINDIRECT ? PS_NULL : BS_NULL);
      if (mask) SetField32(r, colourAt, kWhite);
      break;
    }
  }
  PlayMetaFileRecord(dc, table, reinterpret_cast<METARECORD*>(r), UINT(objects));
  return 1;
}

void ORVDrawContext::PlayWindowsMetaFile(HMETAFILE metafile, const ORVRect& rect) {
  SaveBothDCs();
  // The metafile's own window origin and extent map its picture onto rect.
  for (HDC dc : {mainDC, maskDC}) {
    if (!dc) continue;
    // The mapping mode comes first, because GDI ignores viewport extents in the default text mode.
    // Saving both DCs above lets the end of the method undo all three settings.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, rect.Width(), rect.Height(), nullptr);
    SetViewportOrgEx(dc, DX(rect.left), DY(rect.top), nullptr);
  }
  if (mainDC) {
    intoMask = 0;
    if (metafileFilterOn) EnumMetaFile(mainDC, metafile, WindowsRecordProc, LPARAM(this));
    else PlayMetaFile(mainDC, metafile);
  }
  if (maskDC) {
    intoMask = 1;
    EnumMetaFile(maskDC, metafile, WindowsRecordProc, LPARAM(this));
    intoMask = 0;
  }
  RestoreBothDCs();
}

void ORVDrawContext::SetTransparentColour(COLORREF colour) {
  // From here on both metafile players hide tools of this colour.
  metafileFilterOn = 1;
  transparentColour = colour;
}

// ---- pixel access ----------------------------------------------------------------

void ORVDrawContext::EndScratchLock() {
  // Right less than left marks "no scratch lock", which is what UnlockBits looks for.
  lockedRect = RECT{0, 0, -1, -1};
  mainLocked = maskLocked = false;
}

void ORVDrawContext::LockScratch(void** bits, void** maskBits, BITMAPINFO** header, BITMAPINFO** maskHeader,
                                 const ORVRect& rect, bool wantPixels) {
  // GDI may batch drawing calls, so they are completed before pixels are read.
  GdiFlush();
  EndScratchLock();
  // The out pointers are not touched here; LockBits and LockMaskBits have already set them to
  // null.
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // Stored in device coordinates, so the pixels go back to the place they came from even if the
  // origin changes during the lock.
  lockedRect = Device(rect);
  int32_t w = rect.Width(), h = rect.Height();
  if (wantPixels && mainDC) {
    // Buffers come in two depths: anything deeper than 8 bits is handled as 24, the rest as 8 with
    // the application palette if there is one.
    int32_t depth = ::GetDeviceCaps(mainDC, BITSPIXEL) > 8 ? 24 : 8;
    ORVPalette* p = depth == 8 && gORVApp ? gORVApp->GetPalette() : nullptr;
    if (scratchMain.Prepare(mainDC, w, h, depth, p ? p->GetHandle() : nullptr)) {
      scratchMain.CopyFrom(mainDC, lockedRect.left, lockedRect.top, w, h);
      mainLocked = true;
      if (bits) *bits = scratchMain.bits;
      if (header) *header = scratchMain.header;
    }
  }
  // The mask is prepared independently of the pixels, so either can succeed alone; the two flags
  // record which parts UnlockBits has to write back.
  if (maskDC && scratchMask.Prepare(maskDC, w, h, 1, nullptr)) {
    scratchMask.CopyFrom(maskDC, lockedRect.left, lockedRect.top, w, h);
    maskLocked = true;
    if (maskBits) *maskBits = scratchMask.bits;
    if (maskHeader) *maskHeader = scratchMask.header;
  }
}

// Tries the surface, then the bitmap's own memory, then scratch copies. The buffers belong to the
// context or its surface and may be used until the next lock or unlock. The rectangle is updated
// to the area actually held, and null bits mean there are no pixels to work on.
void ORVDrawContext::LockBits(void** bits, void** maskBits, BITMAPINFO** header, ORVRect& rect) {
  if (bits) *bits = nullptr;
  if (maskBits) *maskBits = nullptr;
  if (header) *header = nullptr;
  // Any earlier lock is dropped and its scratch changes are not written back, so callers must
  // unlock with TRUE before locking again.
  UnlockBits(FALSE);
  if (pixelSurface) {
    ORVRect asked = rect;
    void* b = nullptr;
    void* m = nullptr;
    BITMAPINFO* h = nullptr;
    pixelSurface->LockBits(&b, &m, &h, rect);
    // Set even when the surface returned nothing, so that UnlockBits passes the matching unlock to
    // the surface.
    surfaceLock = true;
    // A surface without pixel memory of its own (a window) is copied out
    // and back like a plain device context.
    if (b || !(rect == asked) || !mainDC || asked.Width() <= 0 || asked.Height() <= 0) {
      if (bits) *bits = b;
      if (maskBits) *maskBits = m;
      if (header) *header = h;
      return;
    }
    // The surface's lock is ended before falling back, and the rectangle is reset to what was
    // asked.
    pixelSurface->UnlockBits(FALSE);
    surfaceLock = false;
    rect = asked;
  }
  // Pixels the layer holds in memory are handed out in place: no copies.
  if (mainDC && !maskDC && rect.Width() > 0 && rect.Height() > 0) {
    // Pending GDI drawing must reach the bitmap before its memory is read or written directly.
    GdiFlush();
    const int32_t depth = ::GetDeviceCaps(mainDC, BITSPIXEL) > 8 ? 24 : 8;
    if (direct.Open(mainDC, Device(rect), depth)) {
      directLock = true;
      if (bits) *bits = direct.bits;
      if (header) *header = direct.header;
      // The buffer covers the whole bitmap, so the rectangle becomes the bitmap's area in page
      // coordinates. A bitmap at device 0 with origin 200 and width 640 is reported as columns 200
      // to 840, whatever smaller area was requested.
      const int64_t left = int64_t(direct.origin.x) + originX, top = int64_t(direct.origin.y) + originY;
      rect = ORVRect(Device32(left), Device32(top), Device32(left + orv::graphics::DibWidth(direct.header)),
                     Device32(top + orv::graphics::DibHeight(direct.header)));
      return;
    }
  }
  LockScratch(bits, maskBits, header, nullptr, rect, true);
}

// Locks the mask without the pixels, from the surface if it can supply one and otherwise as a
// scratch copy. It ends any lock this context already holds, so pixels and mask cannot be locked
// by separate calls.
void ORVDrawContext::LockMaskBits(void** maskBits, BITMAPINFO** maskHeader, ORVRect& rect) {
  if (maskBits) *maskBits = nullptr;
  if (maskHeader) *maskHeader = nullptr;
  UnlockBits(FALSE);
  if (pixelSurface) {
    ORVRect asked = rect;
    void* m = nullptr;
    BITMAPINFO* h = nullptr;
    pixelSurface->LockMaskBits(&m, &h, rect);
    surfaceLock = true;
    if (m || !(rect == asked) || !maskDC || asked.Width() <= 0 || asked.Height() <= 0) {
      if (maskBits) *maskBits = m;
      if (maskHeader) *maskHeader = h;
      return;
    }
    pixelSurface->UnlockBits(FALSE);
    surfaceLock = false;
    rect = asked;
  }
  LockScratch(nullptr, maskBits, nullptr, maskHeader, rect, false);
}

void ORVDrawContext::UnlockBits(BOOL writeBack) {
  // Changes made in place are already in the bitmap, so the write-back argument has no effect here
  // and FALSE does not undo them.
  if (directLock) {
    directLock = false;
    return;
  }
  if (surfaceLock) {
    surfaceLock = false;
    if (pixelSurface) pixelSurface->UnlockBits(writeBack);
    return;
  }
  // With no lock open the call does nothing, which lets the lock methods and the destructor call
  // it unconditionally.
  if (lockedRect.right < lockedRect.left) return;
  if (writeBack) {
    int32_t w = lockedRect.right - lockedRect.left, h = lockedRect.bottom - lockedRect.top;
    // Just the parts that were really copied out go back; the stored rectangle is needed for that,
    // so it is cleared afterwards.
    if (mainDC && mainLocked) scratchMain.CopyTo(mainDC, lockedRect.left, lockedRect.top, w, h);
    if (maskDC && maskLocked) scratchMask.CopyTo(maskDC, lockedRect.left, lockedRect.top, w, h);
  }
  EndScratchLock();
}

// ---- scoped helpers --------------------------------------------------------------

ORVDrawContextState::ORVDrawContextState(ORVDrawContext& c) : context(c) {
  // Saves the origin and the clip box, nothing else: pens, brushes, fonts and palette selected
  // while this object lives stay selected.
  ORVPoint o = context.GetOrigin();
  savedX = o.x;
  savedY = o.y;
  savedClip = context.GetClipBox();
}

// The order matters. The saved clip is in page coordinates, so the origin it was read under
// returns first. SetClipRect can only narrow, so the current clip is removed before the saved one
// is set; if there was none, the marker leaves the context unclipped.
ORVDrawContextState::~ORVDrawContextState() {
  context.SetOrigin(savedX, savedY);
  context.RemoveClip();
  context.SetClipRect(savedClip);
}

// For a null window GetDC gives the DC of the whole screen.
ORVWindowDC::ORVWindowDC(HWND w) : dc(GetDC(w)), window(w) {}

// A DC from GetDC must be released with the window it came from, so the handle is kept; a failed
// GetDC leaves nothing to release.
ORVWindowDC::~ORVWindowDC() {
  if (dc) ReleaseDC(window, dc);
}
