// The records of enhanced metafiles. The metafile's own page mapping and
// world transform are kept by the player and set on the DC as one world
// transform that ends in the playback mapping (frame onto the target
// rectangle); clipping is done in device coordinates and never reaches
// outside the clip the DC had when playing began.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gdi/metafile_player.h"

namespace orv::gdi {

namespace {

// Rounds halves upwards (2.5 to 3, -2.5 to -2) and answers 0 for NaN, whose conversion to int
// would be undefined. The limits of about 2^30 either way let callers subtract two results, as the
// blits do for width and height, without overflowing an int.
int Clamp32(double v) {
  if (!(v == v)) return 0;
  return int(std::clamp(std::floor(v + 0.5), -1073741824.0, 1073741823.0));
}

// Pixels per millimetre of the reference device, from the header.
void ReferenceScale(const ENHMETAHEADER& h, double* x, double* y) {
  *x = h.szlDevice.cx > 0 && h.szlMillimeters.cx > 0 ? double(h.szlDevice.cx) / h.szlMillimeters.cx : 96 / 25.4;
  *y = h.szlDevice.cy > 0 && h.szlMillimeters.cy > 0 ? double(h.szlDevice.cy) / h.szlMillimeters.cy : 96 / 25.4;
}

// Maps the metafile's logical units to pixels of its reference device. The metric and English
// modes scale by the size of their unit and negate y, because y grows upwards there. At 4 pixels
// per millimetre, MM_LOMETRIC (0.1 mm) gives sx = 0.4.
Affine PageTransform(const MetaPlayback& p) {
  const EmfMapping& m = p.mapping;
  double px, py;
  ReferenceScale(p.header, &px, &py);
  double sx = 1, sy = 1;
  switch (m.mapMode) {
    case MM_LOMETRIC: sx = px / 10, sy = -py / 10; break;
    case MM_HIMETRIC: sx = px / 100, sy = -py / 100; break;
    case MM_LOENGLISH: sx = px * 0.254, sy = -py * 0.254; break;
    case MM_HIENGLISH: sx = px * 0.0254, sy = -py * 0.0254; break;
    case MM_TWIPS: sx = px * 25.4 / 1440, sy = -py * 25.4 / 1440; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
      // Relies on nonzero window extents; MappingRecord refuses to store a zero one.
      sx = double(m.viewportExt.cx) / m.windowExt.cx;
      sy = double(m.viewportExt.cy) / m.windowExt.cy;
      break;
    default: break;
  }
  double wx = m.windowOrg.x, wy = m.windowOrg.y;
  double vx = m.viewportOrg.x, vy = m.viewportOrg.y;
  // The offsets put the window origin on the viewport origin: with origin 100, scale 2 and
  // viewport origin 10, dx is 10 - 200 = -190, and 100 lands on 10.
  return Affine{sx, 0, 0, sy, vx - wx * sx, vy - wy * sy};
}

// The order matters: world transform first, then the page mapping, then reference pixels onto the
// target rectangle. Any other order would apply the offsets in the wrong units.
Affine Total(const MetaPlayback& p) { return p.mapping.world.Then(PageTransform(p)).Then(p.playback); }

// Keeps one logical unit the same size on both axes, as the isotropic mode
// does, by shortening the larger viewport extent.
void FixIsotropic(EmfMapping& m) {
  if (m.mapMode != MM_ISOTROPIC) return;
  // With a 100x100 window and a 400x200 viewport the scales are 4 and 2, so cx shrinks to 400 * 2
  // / 4 = 200. Comparing absolute values leaves a mirrored axis mirrored.
  double xs = double(m.viewportExt.cx) / m.windowExt.cx, ys = double(m.viewportExt.cy) / m.windowExt.cy;
  double ax = std::fabs(xs), ay = std::fabs(ys);
  if (ax > ay) m.viewportExt.cx = Clamp32(m.viewportExt.cx * ay / ax);
  else if (ay > ax) m.viewportExt.cy = Clamp32(m.viewportExt.cy * ax / ay);
  // Shrinking may round an extent to 0, which would flatten the picture; it stays at one unit,
  // with the sign the scale had.
  if (m.viewportExt.cx == 0) m.viewportExt.cx = xs < 0 ? -1 : 1;
  if (m.viewportExt.cy == 0) m.viewportExt.cy = ys < 0 ? -1 : 1;
}

// Device rectangle covering a logical one under the whole transform.
RECT DeviceBox(const MetaPlayback& p, double l, double t, double r, double b) {
  // All four corners are needed: under a rotation any of them can be the extreme one. Taking
  // minimum and maximum also orders the box when an axis is mirrored.
  Affine a = Total(p);
  PointD c[4] = {a.Apply(l, t), a.Apply(r, t), a.Apply(l, b), a.Apply(r, b)};
  double xs[4] = {c[0].x, c[1].x, c[2].x, c[3].x}, ys[4] = {c[0].y, c[1].y, c[2].y, c[3].y};
  return RECT{Clamp32(*std::min_element(xs, xs + 4)), Clamp32(*std::min_element(ys, ys + 4)),
              Clamp32(*std::max_element(xs, xs + 4)), Clamp32(*std::max_element(ys, ys + 4))};
}

// Runs f with the DC mapping device units one to one; for blits, whose
// target the player places itself.
template <typename F>
void InDeviceUnits(HDC dc, F f) {
  // Dropping the world transform is enough, since BeginEmfMapping has left the DC in MM_TEXT with
  // both origins at zero.
  SaveDC(dc);
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  f();
  // Undoes the SaveDC above, so `f` must leave the number of saved states as it found it.
  // Attributes that `f` changes are lost here too.
  RestoreDC(dc, -1);
}

// Serves both the intersect and the exclude record, which differ in `mode`. The rectangle is
// turned into device pixels first, as clip regions are kept in those; under a rotation its
// bounding box is used.
void ClipRect(MetaPlayback& p, RecordBytes& r, int mode) {
  int l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
  if (!r.ok) return;
  RECT d = DeviceBox(p, l, t, rt, b);
  HRGN region = CreateRectRgn(d.left, d.top, d.right, d.bottom);
  ExtSelectClipRgn(p.dc, region, mode);
  DeleteObject(region);
  KeepInStartClip(p);
}

// A region from RGNDATA at offset, in reference-device units when
// `logical` is false, else in logical units.
HRGN ReadRegion(MetaPlayback& p, RecordBytes& r, size_t offset, uint32_t size, bool logical) {
  // The data opens with a 32-byte header holding the rectangle count at byte 8, followed by 16
  // bytes a rectangle. Null means malformed data; otherwise the caller owns the region and must
  // delete it.
  if (!r.Has(offset, size) || size < 32) return nullptr;
  uint32_t count = r.U32(offset + 8);
  // Multiplied in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits and pass.
  if (uint64_t(count) * 16 > size - 32) return nullptr;
  // Starts empty, so a count of zero gives an empty region and not null; as a clip that hides
  // everything.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = offset + 32 + size_t(i) * 16;
    double l = r.I32(at), t = r.I32(at + 4), rt = r.I32(at + 8), b = r.I32(at + 12);
    RECT d;
    if (logical) {
      d = DeviceBox(p, l, t, rt, b);
    } else {
      // Two corners are enough here, because the playback map has scales and offsets but no
      // rotation. Ordering them covers a target rectangle that mirrors the picture.
      PointD a = p.playback.Apply(l, t), z = p.playback.Apply(rt, b);
      double x0 = a.x, y0 = a.y, x1 = z.x, y1 = z.y;
      d = RECT{Clamp32(std::min(x0, x1)), Clamp32(std::min(y0, y1)), Clamp32(std::max(x0, x1)), Clamp32(std::max(y0, y1))};
    }
    HRGN piece = CreateRectRgn(d.left, d.top, d.right, d.bottom);
    CombineRgn(region, region, piece, RGN_OR);
    DeleteObject(piece);
  }
  return region;
}

// Points of a poly record: 32-bit (8 bytes) or 16-bit (4 bytes) pairs.
bool ReadPoints(RecordBytes& r, size_t offset, uint64_t count, bool small, std::vector<POINT>* out) {
  // Fails on a count of zero as well as on one the record cannot hold, so callers that go on have
  // at least one point.
  uint64_t each = small ? 4 : 8;
  // Dividing the remaining bytes avoids a product that could wrap: 60 bytes with points from byte
  // 28 hold at most 32 / 8 = 4 large points. The min keeps the unsigned subtraction from going
  // below zero when the offset lies past the end.
  if (count == 0 || count > (r.Size() - std::min(r.Size(), offset)) / each) return false;
  out->resize(size_t(count));
  for (size_t i = 0; i < count; ++i) {
    size_t at = offset + i * each;
    (*out)[i] = small ? POINT{r.I16(at), r.I16(at + 2)} : POINT{r.I32(at), r.I32(at + 4)};
  }
  return r.ok;
}

// Expects the 32-bit record type even for small points; DrawingRecord converts it. The point count
// is at byte 24 and the points start at 28.
void PolyRecord(MetaPlayback& p, RecordBytes& r, DWORD type, bool small) {
  uint32_t count = r.U32(24);
  std::vector<POINT> pts;
  if (!r.ok || !ReadPoints(r, 28, count, small, &pts)) return;
  HDC dc = p.dc;
  switch (type) {
    case EMR_POLYBEZIER: PolyBezier(dc, pts.data(), count); break;
    case EMR_POLYGON: Polygon(dc, pts.data(), int(count)); break;
    case EMR_POLYLINE: Polyline(dc, pts.data(), int(count)); break;
    case EMR_POLYBEZIERTO: PolyBezierTo(dc, pts.data(), count); break;
    case EMR_POLYLINETO: PolylineTo(dc, pts.data(), count); break;
  }
}

// Points then one type byte a point.
void PolyDrawRecord(MetaPlayback& p, RecordBytes& r, bool small) {
  uint32_t count = r.U32(24);
  std::vector<POINT> pts;
  // The count is later passed as an int, hence the limit on top of the size check.
  if (!r.ok || count > INT32_MAX || !ReadPoints(r, 28, count, small, &pts)) return;
  // The type bytes follow the points without a gap: three small points end at 28 + 12 = 40.
  size_t typesAt = 28 + size_t(count) * (small ? 4 : 8);
  if (!r.Has(typesAt, count)) return;
  PolyDraw(p.dc, pts.data(), r.Data() + typesAt, int(count));
}

// The per-figure counts start at byte 32 and the points follow them: two figures of 3 and 4 points
// have total 7 and points from byte 40. The caller has checked for 32 bytes, which the subtraction
// below depends on.
void PolyPolyRecord(MetaPlayback& p, RecordBytes& r, bool polygon, bool small) {
  uint32_t polys = r.U32(24), total = r.U32(28);
  if (!r.ok || polys == 0 || uint64_t(polys) * 4 > r.Size() - 32) return;
  std::vector<DWORD> counts(polys);
  // A 64-bit sum cannot wrap round to a matching total.
  uint64_t sum = 0;
  for (uint32_t i = 0; i < polys; ++i) {
    counts[i] = r.U32(32 + size_t(i) * 4);
    sum += counts[i];
  }
  // The counts must add up to the points the record holds.
  if (sum != total) return;
  std::vector<POINT> pts;
  if (!ReadPoints(r, 32 + size_t(polys) * 4, total, small, &pts)) return;
  if (polygon) {
    // PolyPolygon takes signed counts, so a count beyond the int range turns negative here and the
    // record is dropped.
    std::vector<INT> ints(counts.begin(), counts.end());
    for (INT c : ints)
      if (c < 0) return;
    PolyPolygon(p.dc, pts.data(), ints.data(), int(polys));
  } else {
    PolyPolyline(p.dc, pts.data(), counts.data(), polys);
  }
}

// Selects an object of the table, or a stock object (high bit set).
void SelectIndex(MetaPlayback& p, uint32_t index) {
  // The high bit is cleared to get the stock object's number; other indices are looked up in the
  // metafile's own table.
  HGDIOBJ o = (index & ENHMETA_STOCK_OBJECT) ? GetStockObject(int(index & 0x7FFFFFFF)) : p.Object(index);
  // An index that yields no object leaves the current selection in place, so drawing goes on with
  // the previous pen or brush.
  if (!o) return;
  // SelectObject answers null for a palette without selecting it, so palettes need their own call.
  if (GetObjectType(o) == OBJ_PAL) SelectPalette(p.dc, static_cast<HPALETTE>(o), TRUE);
  else SelectObject(p.dc, o);
}

// Slot for a created object: inside the table, never 0 (the metafile's own).
bool NewSlot(MetaPlayback& p, uint32_t index) { return index > 0 && index < p.objects.size(); }

// On null ObjectRecord stores nothing, and the slot keeps what it had.
HBRUSH BrushFrom(UINT style, COLORREF colour, UINT hatch) {
  LOGBRUSH lb{style, colour, hatch};
  if (style == BS_PATTERN) return nullptr;  // needs a bitmap the record cannot carry
  return CreateBrushIndirect(&lb);
}

// The 92 bytes are five 32-bit numbers (20), eight style bytes and 32 UTF-16 units of face name
// (64), which puts the style at byte 32 and the name at 40.
void CreateFontRecord(MetaPlayback& p, RecordBytes& r) {
  uint32_t index = r.U32(8);
  if (!r.Has(12, 92) || !NewSlot(p, index)) return;
  LOGFONTA f{};
  f.lfHeight = r.I32(12);
  f.lfWidth = r.I32(16);
  f.lfEscapement = r.I32(20);
  f.lfOrientation = r.I32(24);
  f.lfWeight = r.I32(28);
  const uint8_t* b = r.Data() + 32;
  ReadFontStyleBytes(b, &f);
  // Face names are UTF-16; the font set matches them by their Latin letters.
  for (int i = 0; i < LF_FACESIZE - 1; ++i) {
    // The loop stops one short of the array, and `f` began zeroed, so the name stays terminated
    // even when all units are used. Units from 0x100 up become '?'.
    uint16_t c = r.U16(40 + size_t(i) * 2);
    if (c == 0) break;
    f.lfFaceName[i] = c < 0x100 ? char(c) : '?';
  }
  p.Store(index, CreateFontIndirect(&f));
}

// String and advance offsets count from the start of the record. A bad string drops the record,
// while bad advances merely fall back to the font's own spacing.
void TextRecord(MetaPlayback& p, RecordBytes& r, bool wide) {
  int x = r.I32(36), y = r.I32(40);
  uint32_t chars = r.U32(44), offString = r.U32(48), options = r.U32(52);
  RECT rect{r.I32(56), r.I32(60), r.I32(64), r.I32(68)};
  uint32_t offDx = r.U32(72);
  if (!r.ok || chars == 0) return;
  uint64_t charBytes = wide ? 2 : 1;
  // Where size_t has 32 bits the cast could cut the length short, so the full 64-bit length is
  // compared with the record size as well.
  if (!r.Has(offString, size_t(uint64_t(chars) * charBytes)) || uint64_t(chars) * charBytes > r.Size()) return;
  std::vector<INT> dx;
  // ETO_PDY stores an x and a y step for each character: three characters then need 24 bytes
  // instead of 12.
  uint64_t perChar = (options & ETO_PDY) ? 2 : 1;
  if (offDx && uint64_t(chars) * perChar * 4 <= r.Size() && r.Has(offDx, size_t(uint64_t(chars) * perChar * 4))) {
    dx.resize(size_t(chars * perChar));
    for (size_t i = 0; i < dx.size(); ++i) dx[i] = r.I32(offDx + i * 4);
  } else {
    // The flag goes together with the missing array, as it announces pairs that would not be
    // there.
    options &= ~UINT(ETO_PDY);
  }
  // The rectangle means something just for filling or clipping, so it is withheld otherwise.
  const RECT* rp = (options & (ETO_OPAQUE | ETO_CLIPPED)) ? &rect : nullptr;
  // Glyph indices of the writer's font name nothing in ours.
  if (options & ETO_GLYPH_INDEX) return;
  if (wide) {
    // Copied unit by unit, as the string may start at an odd offset and cannot be used in place as
    // WCHARs.
    std::vector<WCHAR> text(chars);
    for (uint32_t i = 0; i < chars; ++i) text[i] = WCHAR(r.U16(offString + size_t(i) * 2));
    ExtTextOutW(p.dc, x, y, options, rp, text.data(), chars, dx.empty() ? nullptr : dx.data());
  } else {
    std::string text(reinterpret_cast<const char*>(r.Data() + offString), chars);
    ExtTextOutA(p.dc, x, y, options, rp, text.data(), chars, dx.empty() ? nullptr : dx.data());
  }
}

void BltRecord(MetaPlayback& p, RecordBytes& r, bool stretch) {
  int x = r.I32(24), y = r.I32(28), cx = r.I32(32), cy = r.I32(36);
  DWORD rop = r.U32(40);
  int sx = r.I32(44), sy = r.I32(48);
  UINT usage = r.U32(80);
  uint32_t offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
  // A plain blit has no source size of its own and takes the target's logical size; the stretching
  // record carries one at bytes 100 and 104.
  int scx = cx, scy = cy;
  if (stretch) {
    scx = r.I32(100);
    scy = r.I32(104);
  }
  if (!r.ok) return;
  // Added as doubles, since x + cx can exceed an int. The box already includes the whole
  // transform, so the drawing below runs in device units; otherwise the transform would apply
  // twice.
  RECT d = DeviceBox(p, x, y, double(x) + cx, double(y) + cy);
  if (cbBmi == 0) {
    // No source: a pattern fill.
    InDeviceUnits(p.dc, [&] { PatBlt(p.dc, d.left, d.top, d.right - d.left, d.bottom - d.top, rop); });
    return;
  }
  EmbeddedDib dib;
  if (!ReadEmbeddedDib(r, offBmi, cbBmi, offBits, cbBits, usage, &dib)) return;
  InDeviceUnits(p.dc, [&] {
    DrawEmbeddedDib(p.dc, dib, d.left, d.top, d.right - d.left, d.bottom - d.top, sx, sy, scx, scy, usage, rop);
  });
}

// Like BltRecord but with its fields in another order and a picture that is required: a record
// without a readable one draws nothing.
void StretchDibRecord(MetaPlayback& p, RecordBytes& r) {
  int x = r.I32(24), y = r.I32(28), sx = r.I32(32), sy = r.I32(36), scx = r.I32(40), scy = r.I32(44);
  uint32_t offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
  UINT usage = r.U32(64);
  DWORD rop = r.U32(68);
  int cx = r.I32(72), cy = r.I32(76);
  if (!r.ok) return;
  RECT d = DeviceBox(p, x, y, double(x) + cx, double(y) + cy);
  EmbeddedDib dib;
  if (!ReadEmbeddedDib(r, offBmi, cbBmi, offBits, cbBits, usage, &dib)) return;
  InDeviceUnits(p.dc, [&] {
    DrawEmbeddedDib(p.dc, dib, d.left, d.top, d.right - d.left, d.bottom - d.top, sx, sy, scx, scy, usage, rop);
  });
}

// This record has no target size; the source size in logical units serves as one, so the picture
// scales with the metafile.
void SetDibitsRecord(MetaPlayback& p, RecordBytes& r) {
  int x = r.I32(24), y = r.I32(28), sx = r.I32(32), sy = r.I32(36), scx = r.I32(40), scy = r.I32(44);
  uint32_t offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
  UINT usage = r.U32(64);
  uint32_t start = r.U32(68), scans = r.U32(72);
  if (!r.ok || scx <= 0 || scy <= 0) return;
  EmbeddedDib dib;
  // The record may hold just a band of the picture, `scans` rows from row `start`. With start 100,
  // a source y of 120 is row 20 of the stored rows, which is what the subtraction below yields.
  DibScans given{start, scans};
  if (!ReadEmbeddedDib(r, offBmi, cbBmi, offBits, cbBits, usage, &dib, &given)) return;
  RECT d = DeviceBox(p, x, y, double(x) + scx, double(y) + scy);
  // Source rows counted in the stored scans.
  int firstRow = int(sy - int64_t(start));
  InDeviceUnits(p.dc, [&] {
    DrawEmbeddedDib(p.dc, dib, d.left, d.top, d.right - d.left, d.bottom - d.top, sx, firstRow, scx, scy, usage,
                    SRCCOPY);
  });
}

// A picture that cannot be read leaves the slot as it was, and a later select finds whatever is
// there.
void DibBrushRecord(MetaPlayback& p, RecordBytes& r) {
  uint32_t index = r.U32(8);
  UINT usage = r.U32(12);
  uint32_t offBmi = r.U32(16), cbBmi = r.U32(20), offBits = r.U32(24), cbBits = r.U32(28);
  if (!r.ok || !NewSlot(p, index)) return;
  EmbeddedDib dib;
  if (!ReadEmbeddedDib(r, offBmi, cbBmi, offBits, cbBits, usage, &dib)) return;
  if (HBRUSH b = CreateDibBrush(dib, usage)) p.Store(index, b);
}

// The entry count is the 16-bit value at byte 14, and the four-byte entries start at 16. An empty
// palette is refused.
void PaletteRecord(MetaPlayback& p, RecordBytes& r) {
  uint32_t index = r.U32(8);
  uint16_t count = r.U16(14);
  if (!r.ok || !NewSlot(p, index) || count == 0 || !r.Has(16, size_t(count) * 4)) return;
  p.Store(index, PaletteFromEntries(r.Data() + 16, count));
}

void RegionPaint(MetaPlayback& p, RecordBytes& r, DWORD type) {
  uint32_t size = r.U32(24);
  if (!r.ok) return;
  // The region data follow the fields of each type: a brush index at 28 for a fill; brush, width
  // and height for a frame; nothing extra for the other two.
  size_t at = type == EMR_FILLRGN ? 32 : type == EMR_FRAMERGN ? 40 : 28;
  HBRUSH brush = nullptr;
  if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
    uint32_t index = r.U32(28);
    brush = static_cast<HBRUSH>((index & ENHMETA_STOCK_OBJECT) ? GetStockObject(int(index & 0x7FFFFFFF))
                                                               : p.Object(index));
    // Tested before the region is made, so this return has nothing to delete.
    if (!brush || GetObjectType(brush) != OBJ_BRUSH) return;
  }
  int fw = r.I32(32), fh = r.I32(36);
  // Read as logical units but returned in device pixels, hence the painting in device units below.
  HRGN region = ReadRegion(p, r, at, size, true);
  if (!region) return;
  InDeviceUnits(p.dc, [&] {
    switch (type) {
      case EMR_FILLRGN: FillRgn(p.dc, region, brush); break;
      // A frame of zero or negative thickness is drawn one unit wide.
      case EMR_FRAMERGN: FrameRgn(p.dc, region, brush, std::max(1, fw), std::max(1, fh)); break;
      case EMR_INVERTRGN: InvertRgn(p.dc, region); break;
      case EMR_PAINTRGN: PaintRgn(p.dc, region); break;
    }
  });
  DeleteObject(region);
}

void SelectClipRegion(MetaPlayback& p, RecordBytes& r) {
  uint32_t size = r.U32(8);
  int mode = r.I32(12);
  // The combine modes run from RGN_AND to RGN_COPY without gaps, so the two ends bound the check.
  if (!r.ok || mode < RGN_AND || mode > RGN_COPY) return;
  // A size of zero resets the clip whatever the mode says. A copy is carried out as a reset
  // followed by an intersection, so the new region cannot replace the caller's clip.
  if (size == 0 || mode == RGN_COPY) {
    // Back to the clip playing began with, then within the region.
    SelectClipRgn(p.dc, p.startClip);
    if (size == 0) return;
    mode = RGN_AND;
  }
  HRGN region = ReadRegion(p, r, 16, size, false);
  if (!region) return;
  ExtSelectClipRgn(p.dc, region, mode);
  DeleteObject(region);
  // Needed for the modes that add area, RGN_OR and RGN_XOR, which could otherwise reach beyond the
  // starting clip.
  KeepInStartClip(p);
}

// How a group of records took one: not one of its own, skipped, or played.
enum class Outcome { kNotThis, kSkipped, kPlayed };

// The page mapping, the world transform and saved states.
Outcome MappingRecord(MetaPlayback& p, RecordBytes& r, DWORD type) {
  // Each accepted change goes into `m` first and reaches the DC through ApplyEmfMapping; without
  // that call, drawing would go on under the old transform. Records that are too short are
  // skipped, while most with unusable values count as played and change nothing.
  [[maybe_unused]] HDC dc = p.dc;
  auto need = [&](size_t bytes) { return r.Size() >= bytes; };
  EmfMapping& m = p.mapping;
  switch (type) {
    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX: {
      if (!need(16)) return Outcome::kSkipped;
      int cx = r.I32(8), cy = r.I32(12);
      // Extents matter in the isotropic and anisotropic modes alone, and these are the two highest
      // mode numbers. In the fixed modes the record is ignored.
      if (cx == 0 || cy == 0 || m.mapMode < MM_ISOTROPIC) return Outcome::kPlayed;
      (type == EMR_SETWINDOWEXTEX ? m.windowExt : m.viewportExt) = SIZE{cx, cy};
      // Does nothing outside MM_ISOTROPIC. It runs after the new extent is stored, since it
      // compares both axes of window and viewport.
      FixIsotropic(m);
      ApplyEmfMapping(p);
      return Outcome::kPlayed;
    }
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTORGEX:
      if (!need(16)) return Outcome::kSkipped;
      (type == EMR_SETWINDOWORGEX ? m.windowOrg : m.viewportOrg) = POINT{r.I32(8), r.I32(12)};
      ApplyEmfMapping(p);
      return Outcome::kPlayed;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
      if (!need(24)) return Outcome::kSkipped;
      int xn = r.I32(8), xd = r.I32(12), yn = r.I32(16), yd = r.I32(20);
      if (xd == 0 || yd == 0 || m.mapMode < MM_ISOTROPIC) return Outcome::kPlayed;
      SIZE& e = type == EMR_SCALEWINDOWEXTEX ? m.windowExt : m.viewportExt;
      // Worked out in double and clamped, so large factors cannot overflow: an extent of 200
      // scaled by 3/4 becomes 150.
      SIZE n{Clamp32(double(e.cx) * xn / xd), Clamp32(double(e.cy) * yn / yd)};
      // A small factor can round an extent to 0, which PageTransform would divide by or scale
      // with; the old extents then stay.
      if (n.cx == 0 || n.cy == 0) return Outcome::kPlayed;
      e = n;
      FixIsotropic(m);
      ApplyEmfMapping(p);
      return Outcome::kPlayed;
    }
    case EMR_SETMAPMODE: {
      if (!need(12)) return Outcome::kSkipped;
      int mode = r.I32(8);
      if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return Outcome::kPlayed;
      m.mapMode = mode;
      if (mode == MM_ISOTROPIC) FixIsotropic(m);
      ApplyEmfMapping(p);
      return Outcome::kPlayed;
    }
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
      if (!need(type == EMR_SETWORLDTRANSFORM ? 32 : 36)) return Outcome::kSkipped;
      // The six floats stand in the order of Affine's members, which follows XFORM.
      Affine x{r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)};
      // An infinite or NaN element would stay in the world transform through every later
      // multiplication.
      if (!IsFinite(x)) return Outcome::kPlayed;
      if (type == EMR_SETWORLDTRANSFORM) {
        m.world = x;
      } else {
        switch (r.U32(32)) {
          case MWT_IDENTITY: m.world = Affine{}; break;
          // A left multiply applies the new matrix before the current one, a right multiply after
          // it.
          case MWT_LEFTMULTIPLY: m.world = x.Then(m.world); break;
          case MWT_RIGHTMULTIPLY: m.world = m.world.Then(x); break;
          case 4: m.world = x; break;  // set
          default: return Outcome::kPlayed;
        }
      }
      ApplyEmfMapping(p);
      return Outcome::kPlayed;
    }
    case EMR_SAVEDC:
      // Bounds the memory that a long run of save records could take up.
      if (p.depth >= kMaxMetafileSaves) return Outcome::kSkipped;
      SaveDC(dc);
      // The DC's saved state lacks the metafile's own mapping, so a copy goes on a parallel stack.
      // Both stacks must grow and shrink together.
      p.savedMappings.push_back(m);
      ++p.depth;
      return Outcome::kPlayed;
    case EMR_RESTOREDC: {
      if (!need(12)) return Outcome::kSkipped;
      int relative = r.I32(8);
      // Only levels the metafile saved itself; never the caller's.
      if (relative >= 0 || -int64_t(relative) > int64_t(p.savedMappings.size())) return Outcome::kSkipped;
      RestoreDC(dc, relative);
      // With three saved mappings and relative -2, `keep` is 1: the second mapping comes back and
      // one stays, matching what RestoreDC does to the DC.
      size_t keep = p.savedMappings.size() - size_t(-int64_t(relative));
      m = p.savedMappings[keep];
      p.savedMappings.resize(keep);
      p.depth += relative;
      ApplyEmfMapping(p);
      return Outcome::kPlayed;
    }
  }
  return Outcome::kNotThis;
}

// Colours, modes and clipping.
Outcome AttributeRecord(MetaPlayback& p, RecordBytes& r, DWORD type) {
  // Most values go to the setters unchecked: SetBkMode, SetROP2, SetPolyFillMode and
  // SetStretchBltMode refuse unknown modes themselves, and the record still counts as played.
  [[maybe_unused]] HDC dc = p.dc;
  auto need = [&](size_t bytes) { return r.Size() >= bytes; };
  switch (type) {
    case EMR_SETBRUSHORGEX:
      if (!need(16)) return Outcome::kSkipped;
      SetBrushOrgEx(dc, r.I32(8), r.I32(12), nullptr);
      return Outcome::kPlayed;
    case EMR_SETPIXELV:
      if (!need(20)) return Outcome::kSkipped;
      SetPixelV(dc, r.I32(8), r.I32(12), r.U32(16));
      return Outcome::kPlayed;
    case EMR_SETBKMODE:
      if (!need(12)) return Outcome::kSkipped;
      SetBkMode(dc, r.I32(8));
      return Outcome::kPlayed;
    case EMR_SETPOLYFILLMODE:
      if (!need(12)) return Outcome::kSkipped;
      SetPolyFillMode(dc, r.I32(8));
      return Outcome::kPlayed;
    case EMR_SETROP2:
      if (!need(12)) return Outcome::kSkipped;
      SetROP2(dc, r.I32(8));
      return Outcome::kPlayed;
    case EMR_SETSTRETCHBLTMODE:
      if (!need(12)) return Outcome::kSkipped;
      SetStretchBltMode(dc, r.I32(8));
      return Outcome::kPlayed;
    case EMR_SETTEXTALIGN:
      if (!need(12)) return Outcome::kSkipped;
      SetTextAlign(dc, r.U32(8));
      return Outcome::kPlayed;
    case EMR_SETTEXTCOLOR:
      if (!need(12)) return Outcome::kSkipped;
      SetTextColor(dc, r.U32(8));
      return Outcome::kPlayed;
    case EMR_SETBKCOLOR:
      if (!need(12)) return Outcome::kSkipped;
      SetBkColor(dc, r.U32(8));
      return Outcome::kPlayed;
    case EMR_SETARCDIRECTION:
      if (!need(12)) return Outcome::kSkipped;
      SetArcDirection(dc, r.I32(8));
      return Outcome::kPlayed;
    case EMR_SETMITERLIMIT: {
      if (!need(12)) return Outcome::kSkipped;
      // The integer 10 read as a float is a tiny number far below 1, which is how the test below
      // tells the two forms apart.
      float f = r.F32(8);
      // Written as a float by some tools and as an integer by others.
      if (!std::isfinite(f) || f < 1) f = float(r.U32(8));
      SetMiterLimit(dc, f, nullptr);
      return Outcome::kPlayed;
    }

    case EMR_OFFSETCLIPRGN: {
      if (!need(16)) return Outcome::kSkipped;
      Affine a = Total(p);
      // The shift is a distance, so the transform's offsets are left out: (10,0) with m11 = 2
      // moves the clip 20 pixels.
      double dx = r.I32(8) * a.m11 + r.I32(12) * a.m21, dy = r.I32(8) * a.m12 + r.I32(12) * a.m22;
      HRGN clip = CreateRectRgn(0, 0, 0, 0);
      // 1 means that a clip region exists; without one there is nothing to move.
      if (GetClipRgn(dc, clip) == 1) {
        OffsetRgn(clip, Clamp32(dx), Clamp32(dy));
        SelectClipRgn(dc, clip);
        KeepInStartClip(p);
      }
      DeleteObject(clip);
      return Outcome::kPlayed;
    }
    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT:
      if (!need(24)) return Outcome::kSkipped;
      ClipRect(p, r, type == EMR_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
      return Outcome::kPlayed;
    case EMR_EXTSELECTCLIPRGN:
      if (!need(16)) return Outcome::kSkipped;
      SelectClipRegion(p, r);
      return Outcome::kPlayed;
    case EMR_SELECTCLIPPATH:
      if (!need(12)) return Outcome::kSkipped;
      SelectClipPath(dc, r.I32(8));
      // Clip paths are combined by the DC itself, so the limit to the starting clip is applied
      // afterwards.
      KeepInStartClip(p);
      return Outcome::kPlayed;
  }
  return Outcome::kNotThis;
}

// Pens, brushes, fonts and palettes: made, picked and deleted.
Outcome ObjectRecord(MetaPlayback& p, RecordBytes& r, DWORD type) {
  // Created objects go into the slot the record names. NewSlot is checked before anything is
  // created, so an object never lacks a place to be stored.
  [[maybe_unused]] HDC dc = p.dc;
  auto need = [&](size_t bytes) { return r.Size() >= bytes; };
  switch (type) {
    case EMR_SELECTOBJECT:
      if (!need(12)) return Outcome::kSkipped;
      SelectIndex(p, r.U32(8));
      return Outcome::kPlayed;
    case EMR_SELECTPALETTE:
      if (!need(12)) return Outcome::kSkipped;
      SelectIndex(p, r.U32(8));
      return Outcome::kPlayed;
    case EMR_DELETEOBJECT:
      if (!need(12)) return Outcome::kSkipped;
      p.Delete(r.U32(8));
      return Outcome::kPlayed;
    case EMR_CREATEPEN: {
      if (!need(28)) return Outcome::kSkipped;
      uint32_t index = r.U32(8);
      if (!NewSlot(p, index)) return Outcome::kSkipped;
      // The width is stored as a point; its x at byte 16 is the width and its y goes unused.
      p.Store(index, CreatePen(int(r.U32(12)), r.I32(16), r.U32(24)));
      return Outcome::kPlayed;
    }
    case EMR_EXTCREATEPEN: {
      if (!need(52)) return Outcome::kSkipped;
      uint32_t index = r.U32(8);
      if (!NewSlot(p, index)) return Outcome::kSkipped;
      DWORD style = r.U32(28), width = r.U32(32);
      LOGBRUSH lb{r.U32(36), r.U32(40), r.U32(44)};
      // Pattern brushes need a bitmap that is not read here, so such pens fall back to the plain
      // colour.
      if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
      // User dash patterns are drawn solid.
      if ((style & PS_STYLE_MASK) == PS_USERSTYLE || (style & PS_STYLE_MASK) == PS_ALTERNATE)
        style = (style & ~DWORD(PS_STYLE_MASK)) | PS_SOLID;
      HPEN pen = ExtCreatePen(style, width, &lb, 0, nullptr);
      // If the full description is refused, a simple pen with the same line style and colour is
      // tried, its width capped at 0x7FFF.
      if (!pen) pen = CreatePen(int(style & PS_STYLE_MASK), int(std::min<DWORD>(width, 0x7FFF)), lb.lbColor);
      p.Store(index, pen);
      return Outcome::kPlayed;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      if (!need(24)) return Outcome::kSkipped;
      uint32_t index = r.U32(8);
      if (!NewSlot(p, index)) return Outcome::kSkipped;
      if (HBRUSH b = BrushFrom(r.U32(12), r.U32(16), r.U32(20))) p.Store(index, b);
      return Outcome::kPlayed;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH:
      if (!need(32)) return Outcome::kSkipped;
      DibBrushRecord(p, r);
      return Outcome::kPlayed;
    case EMR_EXTCREATEFONTINDIRECTW:
      // 12 bytes of header and index plus the 92 that CreateFontRecord reads.
      if (!need(104)) return Outcome::kSkipped;
      CreateFontRecord(p, r);
      return Outcome::kPlayed;
    case EMR_CREATEPALETTE:
      if (!need(16)) return Outcome::kSkipped;
      PaletteRecord(p, r);
      return Outcome::kPlayed;
    case EMR_SETPALETTEENTRIES: {
      if (!need(20)) return Outcome::kSkipped;
      HGDIOBJ pal = p.Object(r.U32(8));
      uint32_t start = r.U32(12), count = r.U32(16);
      // The cap on the count bounds the allocation, and Has makes sure that the copy below stays
      // inside the record.
      if (!pal || GetObjectType(pal) != OBJ_PAL || count > 256 || !r.Has(20, size_t(count) * 4)) return Outcome::kSkipped;
      std::vector<PALETTEENTRY> entries(count);
      std::memcpy(entries.data(), r.Data() + 20, size_t(count) * 4);
      SetPaletteEntries(static_cast<HPALETTE>(pal), start, count, entries.data());
      return Outcome::kPlayed;
    }
    case EMR_RESIZEPALETTE: {
      if (!need(16)) return Outcome::kSkipped;
      HGDIOBJ pal = p.Object(r.U32(8));
      if (!pal || GetObjectType(pal) != OBJ_PAL || r.U32(12) > 1024) return Outcome::kSkipped;
      ResizePalette(static_cast<HPALETTE>(pal), r.U32(12));
      return Outcome::kPlayed;
    }
    case EMR_REALIZEPALETTE:
      RealizePalette(dc);
      return Outcome::kPlayed;
  }
  return Outcome::kNotThis;
}

// Lines, shapes, paths, regions and text.
Outcome DrawingRecord(MetaPlayback& p, RecordBytes& r, DWORD type) {
  // The arcs, shapes and lines take their coordinates as stored, because the DC's world transform
  // maps them. Region painting is the exception and maps its own.
  [[maybe_unused]] HDC dc = p.dc;
  auto need = [&](size_t bytes) { return r.Size() >= bytes; };
  switch (type) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
      if (!need(28)) return Outcome::kSkipped;
      PolyRecord(p, r, type, false);
      return Outcome::kPlayed;
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
      if (!need(28)) return Outcome::kSkipped;
      // The 16-bit types stand in the same order as the 32-bit ones, so one constant distance
      // turns each into its counterpart and PolyRecord needs a single switch.
      PolyRecord(p, r, type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER), true);
      return Outcome::kPlayed;
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16:
      if (!need(32)) return Outcome::kSkipped;
      PolyPolyRecord(p, r, type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16,
                     type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16);
      return Outcome::kPlayed;

    case EMR_POLYDRAW:
    case EMR_POLYDRAW16:
      if (!need(28)) return Outcome::kSkipped;
      PolyDrawRecord(p, r, type == EMR_POLYDRAW16);
      return Outcome::kPlayed;
    case EMR_MOVETOEX:
      if (!need(16)) return Outcome::kSkipped;
      MoveToEx(dc, r.I32(8), r.I32(12), nullptr);
      return Outcome::kPlayed;
    case EMR_LINETO:
      if (!need(16)) return Outcome::kSkipped;
      LineTo(dc, r.I32(8), r.I32(12));
      return Outcome::kPlayed;
    case EMR_ANGLEARC: {
      if (!need(28)) return Outcome::kSkipped;
      float start = r.F32(20), sweep = r.F32(24);
      // Angles that are infinite or NaN have no position on the circle, so the record is skipped.
      if (!std::isfinite(start) || !std::isfinite(sweep)) return Outcome::kSkipped;
      AngleArc(dc, r.I32(8), r.I32(12), r.U32(16), start, sweep);
      return Outcome::kPlayed;
    }
    case EMR_ELLIPSE:
    case EMR_RECTANGLE: {
      if (!need(24)) return Outcome::kSkipped;
      int l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
      if (type == EMR_ELLIPSE) Ellipse(dc, l, t, rt, b);
      else Rectangle(dc, l, t, rt, b);
      return Outcome::kPlayed;
    }
    case EMR_ROUNDRECT:
      if (!need(32)) return Outcome::kSkipped;
      RoundRect(dc, r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28));
      return Outcome::kPlayed;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
      if (!need(40)) return Outcome::kSkipped;
      int l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
      int xs = r.I32(24), ys = r.I32(28), xe = r.I32(32), ye = r.I32(36);
      switch (type) {
        case EMR_ARC: Arc(dc, l, t, rt, b, xs, ys, xe, ye); break;
        case EMR_CHORD: Chord(dc, l, t, rt, b, xs, ys, xe, ye); break;
        case EMR_PIE: Pie(dc, l, t, rt, b, xs, ys, xe, ye); break;
        default: ArcTo(dc, l, t, rt, b, xs, ys, xe, ye); break;
      }
      return Outcome::kPlayed;
    }
    case EMR_EXTFLOODFILL:
      if (!need(24)) return Outcome::kSkipped;
      ExtFloodFill(dc, r.I32(8), r.I32(12), r.U32(16), r.U32(20));
      return Outcome::kPlayed;

    // The path records carry no data, so no length is checked. They act on the path kept in the
    // DC, and their order in the metafile is what builds and then uses it.
    case EMR_BEGINPATH: BeginPath(dc); return Outcome::kPlayed;
    case EMR_ENDPATH: EndPath(dc); return Outcome::kPlayed;
    case EMR_CLOSEFIGURE: CloseFigure(dc); return Outcome::kPlayed;
    case EMR_ABORTPATH: AbortPath(dc); return Outcome::kPlayed;
    case EMR_FLATTENPATH: FlattenPath(dc); return Outcome::kPlayed;
    case EMR_WIDENPATH: WidenPath(dc); return Outcome::kPlayed;
    case EMR_FILLPATH: FillPath(dc); return Outcome::kPlayed;
    case EMR_STROKEPATH: StrokePath(dc); return Outcome::kPlayed;
    case EMR_STROKEANDFILLPATH: StrokeAndFillPath(dc); return Outcome::kPlayed;

    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN:
      // These lengths equal the offsets at which RegionPaint looks for the region data; change
      // both together.
      if (!need(type == EMR_FILLRGN ? 32 : type == EMR_FRAMERGN ? 40 : 28)) return Outcome::kSkipped;
      RegionPaint(p, r, type);
      return Outcome::kPlayed;

    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
      // The fixed part ends after the offset of the advances at byte 72.
      if (!need(76)) return Outcome::kSkipped;
      TextRecord(p, r, type == EMR_EXTTEXTOUTW);
      return Outcome::kPlayed;
  }
  return Outcome::kNotThis;
}

// Blits of embedded pictures.
Outcome PictureRecord(MetaPlayback& p, RecordBytes& r, DWORD type) {
  // The lengths checked here cover each record's fixed fields; the embedded pictures are checked
  // when they are read.
  [[maybe_unused]] HDC dc = p.dc;
  auto need = [&](size_t bytes) { return r.Size() >= bytes; };
  switch (type) {
    case EMR_BITBLT:
      if (!need(100)) return Outcome::kSkipped;
      BltRecord(p, r, false);
      return Outcome::kPlayed;
    case EMR_STRETCHBLT:
      if (!need(108)) return Outcome::kSkipped;
      BltRecord(p, r, true);
      return Outcome::kPlayed;
    case EMR_STRETCHDIBITS:
      if (!need(80)) return Outcome::kSkipped;
      StretchDibRecord(p, r);
      return Outcome::kPlayed;
    case EMR_SETDIBITSTODEVICE:
      if (!need(76)) return Outcome::kSkipped;
      SetDibitsRecord(p, r);
      return Outcome::kPlayed;
  }
  return Outcome::kNotThis;
}

}  // namespace

// Rebuilt from all parts each time instead of being adjusted, so rounding does not build up. A
// result that is not finite leaves the DC with the last usable transform. The DC must be in
// GM_ADVANCED, which BeginEmfMapping sets.
void ApplyEmfMapping(MetaPlayback& p) {
  Affine a = Total(p);
  if (!IsFinite(a)) return;
  XFORM x = ToXform(a);
  SetWorldTransform(p.dc, &x);
}

// Must run before the first record. It changes the DC's mapping for good, so restoring it is up to
// the caller.
void BeginEmfMapping(MetaPlayback& p, const RECT& rect) {
  HDC dc = p.dc;
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  // The target is given in the caller's logical units, so it has to be converted before the calls
  // below replace that mapping.
  LPtoDP(dc, corners, 2);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // World transforms work in the advanced mode alone, so it is set before the first of them.
  SetGraphicsMode(dc, GM_ADVANCED);
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  // The frame (0.01 mm) in pixels of the reference device; the bounds when
  // the frame is empty.
  const ENHMETAHEADER& h = p.header;
  double px, py;
  ReferenceScale(h, &px, &py);
  // At 4 pixels per millimetre a frame edge of 10000 lies at 10000 * 4 / 100 = 400 pixels.
  double l = h.rclFrame.left * px / 100, t = h.rclFrame.top * py / 100;
  double r = h.rclFrame.right * px / 100, b = h.rclFrame.bottom * py / 100;
  // The bounds include their last pixel, hence the + 1: 0 to 99 is 100 pixels wide.
  if (r <= l || b <= t) {
    l = h.rclBounds.left, t = h.rclBounds.top, r = double(h.rclBounds.right) + 1, b = double(h.rclBounds.bottom) + 1;
  }
  // Guards the divisions below against bounds that are empty or reversed as well.
  if (r <= l) r = l + 1;
  if (b <= t) b = t + 1;
  double sx = (double(corners[1].x) - corners[0].x) / (r - l);
  double sy = (double(corners[1].y) - corners[0].y) / (b - t);
  // The offset brings the frame's corner onto the target's: with l = 40, sx = 0.5 and a target at
  // 10, dx is 10 - 20 = -10, and 40 maps to 10. A target given right to left makes sx negative and
  // mirrors the picture.
  p.playback = Affine{sx, 0, 0, sy, corners[0].x - l * sx, corners[0].y - t * sy};
  p.mapping = EmfMapping{};
  p.savedMappings.clear();
  ApplyEmfMapping(p);
}

// True for a record that was played or has nothing to draw, false for one that was skipped. `r` is
// a copy, so a failed read marks this record and not the caller's view.
bool PlayEmfRecord(MetaPlayback& p, RecordBytes r) {
  DWORD type = r.U32(0);
  // Type and size take the first 8 bytes, so anything shorter is not a record.
  if (!r.ok || r.Size() < 8) return false;
  // Records that change nothing drawn here.
  switch (type) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
    case EMR_SETMAPPERFLAGS:
    case EMR_SETICMMODE:
    case EMR_SETLAYOUT:
    case EMR_SETCOLORADJUSTMENT:
    case EMR_SETMETARGN:
      return true;
  }
  // No type appears in two groups, so their order does not affect the result; the first group to
  // claim the record ends the search.
  for (auto group : {MappingRecord, AttributeRecord, ObjectRecord, DrawingRecord, PictureRecord}) {
    Outcome o = group(p, r, type);
    if (o != Outcome::kNotThis) return o == Outcome::kPlayed;
  }
  // Anything else (escapes, colour spaces, OpenGL, masked and rotated
  // blits, PolyTextOut) is skipped.
  return false;
}

}  // namespace orv::gdi
