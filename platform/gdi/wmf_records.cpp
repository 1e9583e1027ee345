// The records of Windows metafiles. Parameters are 16-bit words, most of
// them stored in the reverse order of the call's arguments; coordinates are
// logical units of the DC, whose own mapping (window and viewport) places
// the picture.
#include <algorithm>

#include "platform/gdi/metafile_player.h"

namespace orv::gdi {

namespace {

// Parameter word i (after the 6-byte record header).
constexpr size_t P(size_t i) { return 6 + 2 * i; }

// Reads count pairs of 16-bit x and y, four bytes each, starting at byte offset. An empty list is
// a failure.
bool ReadPoints16(RecordBytes& r, size_t offset, uint64_t count, std::vector<POINT>* out) {
  // Has(offset, 0) comes first so that the subtraction cannot wrap. Dividing the room left,
  // instead of multiplying count, avoids overflow: 30 bytes with offset 8 have room for 5 points.
  // The test also bounds the allocation below.
  if (count == 0 || !r.Has(offset, 0) || count > (r.Size() - offset) / 4) return false;
  out->resize(size_t(count));
  for (size_t i = 0; i < count; ++i) (*out)[i] = POINT{r.I16(offset + i * 4), r.I16(offset + i * 4 + 2)};
  return r.ok;
}

// Logical rectangle to a device region, for clip changes.
HRGN DeviceRegion(HDC dc, int l, int t, int r, int b) {
  POINT c[2] = {{l, t}, {r, b}};
  LPtoDP(dc, c, 2);
  // A map with y up, or a negative extent, swaps the mapped corners, so they are put in order
  // again.
  return CreateRectRgn(std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), std::max(c[0].x, c[1].x),
                       std::max(c[0].y, c[1].y));
}

// Creates an object into the lowest free slot; a full table drops it.
void Create(MetaPlayback& p, HGDIOBJ object) {
  // A null object takes no slot. Callers that must keep later indices in step pass a substitute
  // instead.
  if (!object) return;
  p.Store(p.FreeSlot(), object);
}

void CreateFont16(MetaPlayback& p, RecordBytes& r) {
  LOGFONTA f{};
  // Signed, since a negative height is meaningful in a LOGFONT: it asks for character height
  // instead of cell height.
  f.lfHeight = r.I16(P(0));
  f.lfWidth = r.I16(P(1));
  f.lfEscapement = r.I16(P(2));
  f.lfOrientation = r.I16(P(3));
  f.lfWeight = r.I16(P(4));
  if (!r.Has(P(5), 8)) return;
  const uint8_t* b = r.Data() + P(5);
  // Eight single bytes of style follow the five words; the face name starts right after them.
  ReadFontStyleBytes(b, &f);
  size_t faceAt = P(5) + 8;
  // Stops at a zero byte, at the end of the record or after LF_FACESIZE - 1 characters. The
  // structure was zeroed, so the name stays terminated in each case.
  for (int i = 0; i < LF_FACESIZE - 1 && r.Has(faceAt + size_t(i), 1); ++i) {
    char c = char(r.Data()[faceAt + size_t(i)]);
    if (!c) break;
    f.lfFaceName[i] = c;
  }
  if (r.ok) Create(p, CreateFontIndirect(&f));
}

// A region record: a header and scans of x pairs, each scan [count, top,
// bottom, count/2 pairs, count].
void CreateRegion16(MetaPlayback& p, RecordBytes& r) {
  int scans = r.I16(P(5));
  if (!r.ok || scans < 0) return;
  // Starts empty and grows by one rectangle per pair. With no scans the empty region is still
  // stored.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // The scans begin after eleven fixed words, the same number ObjectRecord demands before calling
  // here.
  size_t at = P(11);
  for (int s = 0; s < scans; ++s) {
    uint16_t count = r.U16(at);
    int top = r.I16(at + 2), bottom = r.I16(at + 4);
    // count is the number of x values, two to a pair. A scan takes 6 bytes of header, count * 2 of
    // values and 2 for the closing count: 16 bytes for a count of 4. Refusing odd counts also
    // keeps the 16-bit index below from wrapping at 65535.
    if (!r.ok || count % 2 != 0 || !r.Has(at + 6, size_t(count) * 2 + 2)) {
      // The partial region is not in the table yet, so it has to be freed here.
      DeleteObject(region);
      return;
    }
    for (uint16_t i = 0; i < count; i += 2) {
      int left = r.I16(at + 6 + size_t(i) * 2), right = r.I16(at + 8 + size_t(i) * 2);
      HRGN piece = CreateRectRgn(left, top, right, bottom);
      CombineRgn(region, region, piece, RGN_OR);
      // CombineRgn has merged the rectangle into region, so the piece is no longer needed.
      DeleteObject(piece);
    }
    at += 6 + size_t(count) * 2 + 2;
  }
  Create(p, region);
}

void Text(MetaPlayback& p, RecordBytes& r) {
  uint16_t count = r.U16(P(0));
  // The string is padded to a whole number of words: 5 characters take 6 bytes, 4 take 4. The
  // position follows the padding, y before x, which accounts for the 4 extra bytes checked below.
  size_t padded = (size_t(count) + 1) & ~size_t(1);
  if (!r.ok || count == 0 || !r.Has(P(1), padded + 4)) return;
  int y = r.I16(P(1) + padded), x = r.I16(P(1) + padded + 2);
  TextOut(p.dc, x, y, reinterpret_cast<const char*>(r.Data() + P(1)), count);
}

void ExtText(MetaPlayback& p, RecordBytes& r) {
  int y = r.I16(P(0)), x = r.I16(P(1));
  uint16_t count = r.U16(P(2)), options = r.U16(P(3));
  if (!r.ok) return;
  size_t at = P(4);
  RECT rect{};
  const RECT* rp = nullptr;
  // The rectangle is present only with one of these options, and it moves the start of the string
  // by 8 bytes. Unlike most parameters it is stored left, top, right, bottom.
  if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
    rect = RECT{r.I16(at), r.I16(at + 2), r.I16(at + 4), r.I16(at + 6)};
    if (!r.ok) return;
    rp = &rect;
    at += 8;
  }
  size_t padded = (size_t(count) + 1) & ~size_t(1);
  // Only the characters themselves are required; the padding byte may be absent when nothing
  // follows.
  if (!r.Has(at, count)) return;
  std::vector<INT> dx;
  // The spacing array is optional and no flag announces it, so it is used just when the record has
  // room for one word per character.
  if (count && r.Has(at + padded, size_t(count) * 2)) {
    dx.resize(count);
    for (size_t i = 0; i < count; ++i) dx[i] = r.I16(at + padded + i * 2);
  }
  // Glyph indices of the writer's font name nothing in ours.
  if (options & ETO_GLYPH_INDEX) return;
  // ETO_PDY would make ExtTextOutA expect pairs of x and y advances, while dx holds one value per
  // character, so the flag is taken out.
  ExtTextOutA(p.dc, x, y, options & ~UINT(ETO_PDY), rp,
              reinterpret_cast<const char*>(r.Data() + at), count, dx.empty() ? nullptr : dx.data());
}

// The DIB blits: the packed DIB follows the fixed words. A record of
// (function >> 8) + 3 words has no picture: a reserved word stands before
// the target and the ROP fills with the pattern.
void DibBlit(MetaPlayback& p, RecordBytes& r, WORD function) {
  HDC dc = p.dc;
  bool stretch = function == META_DIBSTRETCHBLT;
  // The high byte of the function gives the parameter words, and the 3 added are the header. For
  // META_DIBBITBLT, 0x0940, that makes 9 + 3 = 12 words, or 24 bytes.
  bool noPicture = r.Size() == (size_t(function >> 8) + 3) * 2;
  DWORD rop = r.U32(P(0));
  // The ROP takes two words. The stretching form has the source height and width after it, which
  // puts the source origin at word 4 instead of 2.
  size_t at = stretch ? 4 : 2;  // words before the source origin
  int sw = 0, sh = 0;
  if (stretch) sh = r.I16(P(2)), sw = r.I16(P(3));
  int sy = r.I16(P(at)), sx = r.I16(P(at + 1));
  // Steps over the source origin, and over the reserved word too when there is no picture.
  at += noPicture ? 3 : 2;
  int h = r.I16(P(at)), w = r.I16(P(at + 1)), y = r.I16(P(at + 2)), x = r.I16(P(at + 3));
  // The plain blit stores no source size, so the target size serves for both and nothing is
  // scaled.
  if (!stretch) sw = w, sh = h;
  if (!r.ok) return;
  if (noPicture) {
    PatBlt(dc, x, y, w, h, rop);
    return;
  }
  size_t fixed = P(at + 4);
  EmbeddedDib dib;
  // The min keeps the length at zero, instead of wrapping, if the fixed part reached past the end.
  if (!ReadPackedDib(r, fixed, r.Size() - std::min(r.Size(), fixed), DIB_RGB_COLORS, &dib)) return;
  DrawEmbeddedDib(dc, dib, x, y, w, h, sx, sy, sw, sh, DIB_RGB_COLORS, rop);
}

void StretchDib(MetaPlayback& p, RecordBytes& r) {
  DWORD rop = r.U32(P(0));
  // Unlike DibBlit, this record says itself how the colour table is to be read, and the same value
  // goes to both reading and drawing.
  UINT usage = r.U16(P(2));
  int sh = r.I16(P(3)), sw = r.I16(P(4)), sy = r.I16(P(5)), sx = r.I16(P(6));
  int h = r.I16(P(7)), w = r.I16(P(8)), y = r.I16(P(9)), x = r.I16(P(10));
  if (!r.ok) return;
  EmbeddedDib dib;
  if (!ReadPackedDib(r, P(11), r.Size() - std::min(r.Size(), P(11)), usage, &dib)) return;
  DrawEmbeddedDib(p.dc, dib, x, y, w, h, sx, sy, sw, sh, usage, rop);
}

void SetDibToDevice(MetaPlayback& p, RecordBytes& r) {
  UINT usage = r.U16(P(0));
  uint16_t scans = r.U16(P(1)), start = r.U16(P(2));
  int sy = r.I16(P(3)), sx = r.I16(P(4)), h = r.I16(P(5)), w = r.I16(P(6)), y = r.I16(P(7)), x = r.I16(P(8));
  // An empty or negative size draws nothing.
  if (!r.ok || w <= 0 || h <= 0) return;
  EmbeddedDib dib;
  // The record may hold only a band of the picture, so the first scan and the number of scans are
  // handed to the reader.
  DibScans given{start, scans};
  if (!ReadPackedDib(r, P(9), r.Size() - std::min(r.Size(), P(9)), usage, &dib, &given)) return;
  // The source row is made relative to the first scan given: row 10 with start 4 becomes 6. Source
  // and target sizes are equal, so nothing is stretched.
  DrawEmbeddedDib(p.dc, dib, x, y, w, h, sx, sy - start, w, h, usage, SRCCOPY);
}

// The packed DIB starts after the two fixed words, style and usage.
void DibPatternBrush(MetaPlayback& p, RecordBytes& r) {
  UINT style = r.U16(P(0)), usage = r.U16(P(1));
  if (!r.ok) return;
  EmbeddedDib dib;
  // Style BS_PATTERN carries a bitmap of the old form; only DIBs are read.
  (void)style;
  if (!ReadPackedDib(r, P(2), r.Size() - std::min(r.Size(), P(2)), usage, &dib)) return;
  Create(p, CreateDibBrush(dib, usage));
}

void Palette16(MetaPlayback& p, RecordBytes& r) {
  uint16_t count = r.U16(P(1));
  // Entries are four bytes each, so 256 of them need 1024 bytes from word 2 on. The word at P(0)
  // is not used.
  if (!r.ok || count == 0 || !r.Has(P(2), size_t(count) * 4)) return;
  Create(p, PaletteFromEntries(r.Data() + P(2), count));
}

// Gives null both for an index with no object and for an object of another type, so callers can
// cast the result to the handle type they asked for.
HGDIOBJ Typed(MetaPlayback& p, uint16_t index, DWORD type) {
  HGDIOBJ o = p.Object(index);
  return o && GetObjectType(o) == type ? o : nullptr;
}

void ClipRect(MetaPlayback& p, RecordBytes& r, int mode) {
  // Stored bottom, right, top, left, the reverse of the order the call takes.
  int b = r.I16(P(0)), rt = r.I16(P(1)), t = r.I16(P(2)), l = r.I16(P(3));
  if (!r.ok) return;
  // Clip regions are in device units, so the rectangle goes through the current mapping now; later
  // mapping records do not move it.
  HRGN region = DeviceRegion(p.dc, l, t, rt, b);
  ExtSelectClipRgn(p.dc, region, mode);
  DeleteObject(region);
  // Each record that sets or moves the clip is followed by this call, and a new one of that kind
  // needs it too.
  KeepInStartClip(p);
}

// How a group of records took one: not one of its own, skipped, or played.
enum class Outcome { kNotThis, kSkipped, kPlayed };

// Saved states, colours, modes, the window and the viewport.
Outcome StateRecord(MetaPlayback& p, RecordBytes& r, WORD function) {
  [[maybe_unused]] HDC dc = p.dc;
  // Every fixed word a record needs lies inside it.
  auto need = [&](size_t words) { return r.Size() >= P(words); };
  switch (function) {
    case META_SAVEDC:
      // Limits how deep a metafile can nest its saves. The depth counts only saves made by
      // records, which the check in META_RESTOREDC relies on.
      if (p.depth >= kMaxMetafileSaves) return Outcome::kSkipped;
      SaveDC(dc);
      ++p.depth;
      return Outcome::kPlayed;
    case META_RESTOREDC: {
      if (!need(1)) return Outcome::kSkipped;
      int relative = r.I16(P(0));
      // Only the levels the metafile saved itself; never the caller's.
      if (relative >= 0 || -relative > p.depth) return Outcome::kSkipped;
      RestoreDC(dc, relative);
      // relative is negative, so this lowers the count: depth 3 with -2 leaves 1.
      p.depth += relative;
      return Outcome::kPlayed;
    }

    case META_SETBKCOLOR:
      if (!need(2)) return Outcome::kSkipped;
      // A colour fills two words, hence need(2) for a single argument.
      SetBkColor(dc, r.U32(P(0)));
      return Outcome::kPlayed;
    case META_SETTEXTCOLOR:
      if (!need(2)) return Outcome::kSkipped;
      SetTextColor(dc, r.U32(P(0)));
      return Outcome::kPlayed;
    case META_SETBKMODE:
      if (!need(1)) return Outcome::kSkipped;
      SetBkMode(dc, r.U16(P(0)));
      return Outcome::kPlayed;
    case META_SETMAPMODE:
      if (!need(1)) return Outcome::kSkipped;
      // SetMapMode ignores a value outside its range; the record counts as played all the same.
      SetMapMode(dc, r.U16(P(0)));
      return Outcome::kPlayed;
    case META_SETROP2:
      if (!need(1)) return Outcome::kSkipped;
      SetROP2(dc, r.U16(P(0)));
      return Outcome::kPlayed;
    case META_SETPOLYFILLMODE:
      if (!need(1)) return Outcome::kSkipped;
      SetPolyFillMode(dc, r.U16(P(0)));
      return Outcome::kPlayed;
    case META_SETSTRETCHBLTMODE:
      if (!need(1)) return Outcome::kSkipped;
      SetStretchBltMode(dc, r.U16(P(0)));
      return Outcome::kPlayed;
    case META_SETTEXTALIGN:
      if (!need(1)) return Outcome::kSkipped;
      SetTextAlign(dc, r.U16(P(0)));
      return Outcome::kPlayed;
    case META_SETTEXTCHAREXTRA:
      if (!need(1)) return Outcome::kSkipped;
      SetTextCharacterExtra(dc, r.I16(P(0)));
      return Outcome::kPlayed;
    case META_SETTEXTJUSTIFICATION:
      if (!need(2)) return Outcome::kSkipped;
      // Words are reversed: the extra space is at P(1) and the break count at P(0).
      SetTextJustification(dc, r.I16(P(1)), r.I16(P(0)));
      return Outcome::kPlayed;

    case META_SETWINDOWORG:
      if (!need(2)) return Outcome::kSkipped;
      SetWindowOrgEx(dc, r.I16(P(1)), r.I16(P(0)), nullptr);
      return Outcome::kPlayed;
    case META_SETWINDOWEXT:
      if (!need(2)) return Outcome::kSkipped;
      SetWindowExtEx(dc, r.I16(P(1)), r.I16(P(0)), nullptr);
      return Outcome::kPlayed;
    case META_SETVIEWPORTORG:
      if (!need(2)) return Outcome::kSkipped;
      SetViewportOrgEx(dc, r.I16(P(1)), r.I16(P(0)), nullptr);
      return Outcome::kPlayed;
    case META_SETVIEWPORTEXT:
      if (!need(2)) return Outcome::kSkipped;
      SetViewportExtEx(dc, r.I16(P(1)), r.I16(P(0)), nullptr);
      return Outcome::kPlayed;
    case META_OFFSETWINDOWORG:
      if (!need(2)) return Outcome::kSkipped;
      OffsetWindowOrgEx(dc, r.I16(P(1)), r.I16(P(0)), nullptr);
      return Outcome::kPlayed;
    case META_OFFSETVIEWPORTORG:
      if (!need(2)) return Outcome::kSkipped;
      OffsetViewportOrgEx(dc, r.I16(P(1)), r.I16(P(0)), nullptr);
      return Outcome::kPlayed;
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: {
      if (!need(4)) return Outcome::kSkipped;
      // The denominator comes before the numerator on each axis, y first. Words 2, 1, 2, 1 halves
      // both extents, so 100 becomes 50.
      int yd = r.I16(P(0)), yn = r.I16(P(1)), xd = r.I16(P(2)), xn = r.I16(P(3));
      // ScaleExtent would refuse a zero denominator as well; testing here lets the record be
      // reported as skipped.
      if (xd == 0 || yd == 0) return Outcome::kSkipped;
      if (function == META_SCALEWINDOWEXT) ScaleWindowExtEx(dc, xn, xd, yn, yd, nullptr);
      else ScaleViewportExtEx(dc, xn, xd, yn, yd, nullptr);
      return Outcome::kPlayed;
    }
  }
  // Tells PlayWmfRecord to offer the record to the next group.
  return Outcome::kNotThis;
}

// Lines, shapes and text.
Outcome DrawingRecord(MetaPlayback& p, RecordBytes& r, WORD function) {
  [[maybe_unused]] HDC dc = p.dc;
  // Every fixed word a record needs lies inside it.
  auto need = [&](size_t words) { return r.Size() >= P(words); };
  switch (function) {
    case META_MOVETO:
      if (!need(2)) return Outcome::kSkipped;
      MoveToEx(dc, r.I16(P(1)), r.I16(P(0)), nullptr);
      return Outcome::kPlayed;
    case META_LINETO:
      if (!need(2)) return Outcome::kSkipped;
      LineTo(dc, r.I16(P(1)), r.I16(P(0)));
      return Outcome::kPlayed;
    case META_RECTANGLE:
    case META_ELLIPSE: {
      if (!need(4)) return Outcome::kSkipped;
      int b = r.I16(P(0)), rt = r.I16(P(1)), t = r.I16(P(2)), l = r.I16(P(3));
      if (function == META_RECTANGLE) Rectangle(dc, l, t, rt, b);
      else Ellipse(dc, l, t, rt, b);
      return Outcome::kPlayed;
    }
    case META_ROUNDRECT:
      if (!need(6)) return Outcome::kSkipped;
      // All six words are reversed: the corner height and width come first, left comes last.
      RoundRect(dc, r.I16(P(5)), r.I16(P(4)), r.I16(P(3)), r.I16(P(2)), r.I16(P(1)), r.I16(P(0)));
      return Outcome::kPlayed;
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
      if (!need(8)) return Outcome::kSkipped;
      // The end point of the arc is stored before its start point, and the bounding box follows in
      // reverse.
      int ye = r.I16(P(0)), xe = r.I16(P(1)), ys = r.I16(P(2)), xs = r.I16(P(3));
      int b = r.I16(P(4)), rt = r.I16(P(5)), t = r.I16(P(6)), l = r.I16(P(7));
      if (function == META_ARC) Arc(dc, l, t, rt, b, xs, ys, xe, ye);
      else if (function == META_PIE) Pie(dc, l, t, rt, b, xs, ys, xe, ye);
      else Chord(dc, l, t, rt, b, xs, ys, xe, ye);
      return Outcome::kPlayed;
    }
    case META_POLYGON:
    case META_POLYLINE: {
      if (!need(1)) return Outcome::kSkipped;
      std::vector<POINT> pts;
      // The count comes first and the points start right after it; unlike the reversed arguments,
      // each point is x before y.
      if (!ReadPoints16(r, P(1), r.U16(P(0)), &pts)) return Outcome::kSkipped;
      if (function == META_POLYGON) Polygon(dc, pts.data(), int(pts.size()));
      else Polyline(dc, pts.data(), int(pts.size()));
      return Outcome::kPlayed;
    }
    case META_POLYPOLYGON: {
      if (!need(1)) return Outcome::kSkipped;
      uint16_t polys = r.U16(P(0));
      // The table of counts must lie inside the record before a vector of that size is made.
      if (polys == 0 || !r.Has(P(1), size_t(polys) * 2)) return Outcome::kSkipped;
      std::vector<INT> counts(polys);
      uint64_t total = 0;
      // Summed in 64 bits: 65535 polygons of 65535 points exceed 32-bit int. ReadPoints16 then
      // checks the total against the bytes there are before it allocates.
      for (size_t i = 0; i < polys; ++i) total += counts[i] = r.U16(P(1 + i));
      std::vector<POINT> pts;
      if (!ReadPoints16(r, P(1 + size_t(polys)), total, &pts)) return Outcome::kSkipped;
      PolyPolygon(dc, pts.data(), counts.data(), polys);
      return Outcome::kPlayed;
    }
    case META_SETPIXEL:
      if (!need(4)) return Outcome::kSkipped;
      // The colour takes words 0 and 1, so y is at 2 and x at 3.
      SetPixelV(dc, r.I16(P(3)), r.I16(P(2)), r.U32(P(0)));
      return Outcome::kPlayed;
    case META_FLOODFILL:
      if (!need(4)) return Outcome::kSkipped;
      FloodFill(dc, r.I16(P(3)), r.I16(P(2)), r.U32(P(0)));
      return Outcome::kPlayed;
    case META_EXTFLOODFILL:
      if (!need(5)) return Outcome::kSkipped;
      // The fill type stands first here, which moves the colour and the position one word on from
      // META_FLOODFILL.
      ExtFloodFill(dc, r.I16(P(4)), r.I16(P(3)), r.U32(P(1)), r.U16(P(0)));
      return Outcome::kPlayed;
    case META_PATBLT:
      if (!need(6)) return Outcome::kSkipped;
      PatBlt(dc, r.I16(P(5)), r.I16(P(4)), r.I16(P(3)), r.I16(P(2)), r.U32(P(0)));
      return Outcome::kPlayed;

    case META_TEXTOUT:
      if (!need(1)) return Outcome::kSkipped;
      Text(p, r);
      // Played means that the record was handed on; Text may still draw nothing, for instance for
      // a count of 0.
      return Outcome::kPlayed;
    case META_EXTTEXTOUT:
      if (!need(4)) return Outcome::kSkipped;
      ExtText(p, r);
      return Outcome::kPlayed;
  }
  return Outcome::kNotThis;
}

// Blits of embedded pictures.
Outcome PictureRecord(MetaPlayback& p, RecordBytes& r, WORD function) {
  [[maybe_unused]] HDC dc = p.dc;
  // Every fixed word a record needs lies inside it.
  auto need = [&](size_t words) { return r.Size() >= P(words); };
  switch (function) {
    case META_DIBBITBLT:
      // Eight words cover the form with a picture; the one without has nine. The stretching record
      // adds two to each.
      if (!need(8)) return Outcome::kSkipped;
      DibBlit(p, r, function);
      return Outcome::kPlayed;
    case META_DIBSTRETCHBLT:
      if (!need(10)) return Outcome::kSkipped;
      DibBlit(p, r, function);
      return Outcome::kPlayed;
    case META_STRETCHDIB:
      if (!need(11)) return Outcome::kSkipped;
      StretchDib(p, r);
      return Outcome::kPlayed;
    case META_SETDIBTODEV:
      if (!need(9)) return Outcome::kSkipped;
      SetDibToDevice(p, r);
      return Outcome::kPlayed;
  }
  return Outcome::kNotThis;
}

// Pens, brushes, fonts, palettes and regions: made, picked and deleted.
Outcome ObjectRecord(MetaPlayback& p, RecordBytes& r, WORD function) {
  [[maybe_unused]] HDC dc = p.dc;
  // Every fixed word a record needs lies inside it.
  auto need = [&](size_t words) { return r.Size() >= P(words); };
  switch (function) {
    case META_SELECTOBJECT: {
      if (!need(1)) return Outcome::kSkipped;
      HGDIOBJ o = p.Object(r.U16(P(0)));
      if (!o) return Outcome::kSkipped;
      // A region selected is the clip.
      if (GetObjectType(o) == OBJ_REGION) {
        SelectClipRgn(dc, static_cast<HRGN>(o));
        KeepInStartClip(p);
      } else if (GetObjectType(o) != OBJ_PAL) {
        SelectObject(dc, o);
      }
      return Outcome::kPlayed;
    }
    case META_SELECTPALETTE: {
      if (!need(1)) return Outcome::kSkipped;
      HGDIOBJ o = Typed(p, r.U16(P(0)), OBJ_PAL);
      if (!o) return Outcome::kSkipped;
      SelectPalette(dc, static_cast<HPALETTE>(o), TRUE);
      return Outcome::kPlayed;
    }
    case META_REALIZEPALETTE:
      RealizePalette(dc);
      return Outcome::kPlayed;
    case META_DELETEOBJECT: {
      if (!need(1)) return Outcome::kSkipped;
      return p.Delete(r.U16(P(0))) ? Outcome::kPlayed : Outcome::kSkipped;
    }
    case META_CREATEPENINDIRECT: {
      if (!need(5)) return Outcome::kSkipped;
      // A pen that cannot be made still takes its slot, so later indices
      // name the objects they were written for.
      HPEN pen = CreatePen(r.U16(P(0)), r.I16(P(1)), r.U32(P(3)));
      // The substitute is a solid pen one unit wide in the same colour. The colour is at words 3
      // and 4; word 2 is not read.
      Create(p, pen ? pen : CreatePen(PS_SOLID, 1, r.U32(P(3))));
      return Outcome::kPlayed;
    }
    case META_CREATEBRUSHINDIRECT: {
      if (!need(4)) return Outcome::kSkipped;
      // The style is one word, the colour two and the hatch one, which makes the four words
      // demanded above.
      LOGBRUSH lb{r.U16(P(0)), r.U32(P(1)), r.U16(P(3))};
      // A pattern needs a bitmap this record cannot carry.
      HBRUSH b = lb.lbStyle == BS_PATTERN ? nullptr : CreateBrushIndirect(&lb);
      // Likewise a brush that cannot be made.
      Create(p, b ? static_cast<HGDIOBJ>(b) : static_cast<HGDIOBJ>(CreateSolidBrush(lb.lbColor)));
      return Outcome::kPlayed;
    }
    case META_CREATEFONTINDIRECT:
      if (!need(9)) return Outcome::kSkipped;
      CreateFont16(p, r);
      return Outcome::kPlayed;
    case META_CREATEPALETTE:
      if (!need(2)) return Outcome::kSkipped;
      Palette16(p, r);
      return Outcome::kPlayed;
    case META_DIBCREATEPATTERNBRUSH:
      if (!need(2)) return Outcome::kSkipped;
      DibPatternBrush(p, r);
      return Outcome::kPlayed;
    case META_CREATEREGION:
      if (!need(11)) return Outcome::kSkipped;
      CreateRegion16(p, r);
      return Outcome::kPlayed;
    case META_CREATEPATTERNBRUSH:
      // The old bitmap form; kept as a slot so indices stay right.
      Create(p, CreateSolidBrush(RGB(0, 0, 0)));
      // Reported as skipped because the pattern is lost, though the black brush has taken the
      // slot.
      return Outcome::kSkipped;
  }
  return Outcome::kNotThis;
}

// Clipping and region painting.
Outcome ClipRecord(MetaPlayback& p, RecordBytes& r, WORD function) {
  [[maybe_unused]] HDC dc = p.dc;
  // Every fixed word a record needs lies inside it.
  auto need = [&](size_t words) { return r.Size() >= P(words); };
  switch (function) {
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT:
      if (!need(4)) return Outcome::kSkipped;
      // Intersecting and excluding differ only in how the rectangle is combined with the present
      // clip.
      ClipRect(p, r, function == META_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
      return Outcome::kPlayed;
    case META_SELECTCLIPREGION: {
      if (!need(1)) return Outcome::kSkipped;
      HGDIOBJ o = Typed(p, r.U16(P(0)), OBJ_REGION);
      // An index that names no region brings back the clip that was in force at the start.
      SelectClipRgn(dc, o ? static_cast<HRGN>(o) : p.startClip);
      KeepInStartClip(p);
      return Outcome::kPlayed;
    }
    case META_OFFSETCLIPRGN:
      if (!need(2)) return Outcome::kSkipped;
      OffsetClipRgn(dc, r.I16(P(1)), r.I16(P(0)));
      KeepInStartClip(p);
      return Outcome::kPlayed;
    case META_FILLREGION:
    case META_FRAMEREGION:
    case META_PAINTREGION:
    case META_INVERTREGION: {
      // Only the region index is common to all four. Painting and inverting need no more, filling
      // adds a brush, and framing adds two sizes, so the length is tested again as each part is
      // needed.
      if (!need(1)) return Outcome::kSkipped;
      HRGN region = static_cast<HRGN>(Typed(p, r.U16(P(0)), OBJ_REGION));
      if (!region) return Outcome::kSkipped;
      if (function == META_FILLREGION || function == META_FRAMEREGION) {
        if (!need(2)) return Outcome::kSkipped;
        HBRUSH brush = static_cast<HBRUSH>(Typed(p, r.U16(P(1)), OBJ_BRUSH));
        if (!brush) return Outcome::kSkipped;
        if (function == META_FILLREGION) {
          FillRgn(dc, region, brush);
        } else {
          if (!need(4)) return Outcome::kSkipped;
          // The frame height is at P(2) and the width at P(3). Both are raised to at least 1, so 0
          // or -3 gives a frame one unit thick.
          FrameRgn(dc, region, brush, std::max<int>(1, r.I16(P(3))), std::max<int>(1, r.I16(P(2))));
        }
      } else if (function == META_PAINTREGION) {
        PaintRgn(dc, region);
      } else {
        InvertRgn(dc, region);
      }
      return Outcome::kPlayed;
    }
  }
  return Outcome::kNotThis;
}

}  // namespace

// Returns true when the record was played or can be ignored without loss, and false when it was
// skipped or is unknown.
bool PlayWmfRecord(MetaPlayback& p, RecordBytes r) {
  // The header is a four-byte size and then the function word, so the function is at byte 4 and
  // the parameters start at byte 6.
  WORD function = r.U16(4);
  if (!r.ok) return false;
  // Records that change nothing drawn here; escapes are never carried out.
  switch (function) {
    case META_EOF:
    case META_ESCAPE:
    case META_SETRELABS:
    case META_SETMAPPERFLAGS:
    case META_SETLAYOUT:
      return true;
  }
  // No function appears in two groups, so their order does not affect the result. A new record
  // type must go into just one, as the first group to claim it ends the search.
  for (auto group : {StateRecord, DrawingRecord, PictureRecord, ObjectRecord, ClipRecord}) {
    Outcome o = group(p, r, function);
    // A group that knows the record but skips it also ends the search, and the caller gets false.
    if (o != Outcome::kNotThis) return o == Outcome::kPlayed;
  }
  // Anything else (old bitmap forms, palette changes and animation) is
  // skipped.
  return false;
}

}  // namespace orv::gdi
