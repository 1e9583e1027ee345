// The inside of metafile playback: the state of one play or enumeration, the
// bounded reads every record goes through, and the record interpreters.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi.h"

namespace orv::gdi {

// A record's bytes. Reads past the end answer 0 and clear ok, so a record
// checks its fields once after reading them.
class RecordBytes {
 public:
  RecordBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Size() const { return size_; }
  const uint8_t* Data() const { return data_; }
  // n bytes at offset lie inside the record (no wrap).
  bool Has(size_t offset, size_t n) const { return offset <= size_ && n <= size_ - offset; }
  uint16_t U16(size_t offset) { return uint16_t(Read(offset, 2)); }
  int16_t I16(size_t offset) { return int16_t(Read(offset, 2)); }
  uint32_t U32(size_t offset) { return uint32_t(Read(offset, 4)); }
  int32_t I32(size_t offset) { return int32_t(Read(offset, 4)); }
  float F32(size_t offset) {
    uint32_t v = U32(offset);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  bool ok = true;

 private:
  uint64_t Read(size_t offset, size_t n) {
    if (!Has(offset, n)) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t(data_[offset + i]) << (8 * i);
    return v;
  }
  const uint8_t* data_;
  size_t size_;
};

// A packed DIB taken out of a record, checked and copied to aligned memory:
// header (40 bytes), masks or colour table, then the pixels.
struct EmbeddedDib {
  std::vector<uint32_t> storage;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(storage.data()); }
  const void* Bits() const { return reinterpret_cast<const uint8_t*>(storage.data()) + bitsOffset; }
  size_t bitsOffset = 0;
  int width = 0;
  int height = 0;  // as the header says: negative for top-down rows
};

// Reads the DIB whose header (with colours) lies at [infoOffset,
// infoOffset + infoSize) and whose pixels at [bitsOffset, bitsOffset +
// bitsSize) of the record. False when anything lies: a header size other
// than 12 or 40 and up (masks need 40 and them after it, or 52 and up), a
// depth or compression the layer does not draw, more colours than the
// depth holds, or less data than the sizes need.
// With scans, the bits hold only `count` rows from row `start` (counted as
// the picture stores them) and the picture read is those rows.
struct DibScans {
  uint32_t start = 0, count = 0;
};
bool ReadEmbeddedDib(RecordBytes& record, size_t infoOffset, size_t infoSize, size_t bitsOffset, size_t bitsSize,
                     UINT usage, EmbeddedDib* out, const DibScans* scans = nullptr);
// A packed DIB (header, colours, pixels in one run) of `size` bytes at offset.
bool ReadPackedDib(RecordBytes& record, size_t offset, size_t size, UINT usage, EmbeddedDib* out,
                   const DibScans* scans = nullptr);
// A pattern brush from a DIB; null when the bitmap cannot be made.
HBRUSH CreateDibBrush(const EmbeddedDib& dib, UINT usage);
// StretchDIBits with the source rectangle as records give it: y counted
// from the bottom row of a bottom-up picture.
void DrawEmbeddedDib(HDC dc, const EmbeddedDib& dib, int x, int y, int width, int height, int sx, int sy,
                     int sourceWidth, int sourceHeight, UINT usage, DWORD rop);

// The layer's transform (device_context.h) as XFORM, and whether all of
// it is finite.
XFORM ToXform(const Affine& a);
bool IsFinite(const Affine& a);

// The page mapping an enhanced metafile sets up, kept by the player and
// folded into the DC's world transform together with the playback mapping.
struct EmfMapping {
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0}, viewportOrg{0, 0};
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  Affine world;
};

// Levels a metafile may save on top of the DC's own: each copies the
// DC's whole state, clip and path included, so a file of nothing but
// saves would otherwise take memory without bound.
constexpr int kMaxMetafileSaves = 1024;

// One play or enumeration of a metafile. The HANDLETABLE handed to
// callbacks is `objects`, so a record played through it finds its
// playback again.
struct MetaPlayback {
  HDC dc = nullptr;
  bool enhanced = false;
  std::vector<HGDIOBJ> objects;
  HGDIOBJ savedPen = nullptr, savedBrush = nullptr, savedFont = nullptr;
  HPALETTE savedPalette = nullptr;
  int depth = 0;  // levels saved since playing began and not yet restored
  // Enhanced metafiles only.
  ENHMETAHEADER header{};
  Affine playback;  // reference device to the DC's device coordinates
  EmfMapping mapping;
  std::vector<EmfMapping> savedMappings;
  HRGN startClip = nullptr;  // the DC's clip when playing began (null: none)

  HANDLETABLE* Table() { return reinterpret_cast<HANDLETABLE*>(objects.data()); }
  // Puts a new object in slot `index`, deleting what was there.
  void Store(size_t index, HGDIOBJ object);
  // The lowest free slot (Windows metafiles), or objects.size() when full.
  size_t FreeSlot() const;
  HGDIOBJ Object(size_t index) const { return index < objects.size() ? objects[index] : nullptr; }
  // Deletes the object in slot `index`; one still selected is replaced by
  // the DC's default first. False when the slot is empty.
  bool Delete(size_t index);
};

// A palette of `count` entries (4 bytes each, as records store them).
HPALETTE PaletteFromEntries(const uint8_t* entries, uint16_t count);

// Opens and closes a playback on the DC: remembers and afterwards selects
// back the DC's objects, deletes what the metafile made, and leaves the
// DC's save level as it was.
void BeginPlayback(MetaPlayback& playback, HDC dc, size_t objectCount);
void EndPlayback(MetaPlayback& playback);
// The clip after a record changed it: whatever the metafile asks, within
// the clip the DC had when playing began, so a picture never draws outside
// the place it was given.
void KeepInStartClip(MetaPlayback& playback);
// The playback whose table this is, among those running on this thread.
MetaPlayback* FindPlayback(const HANDLETABLE* table);

// Records, checked against their own size; false when skipped.
bool PlayWmfRecord(MetaPlayback& playback, RecordBytes record);
bool PlayEmfRecord(MetaPlayback& playback, RecordBytes record);
// Sets up the DC for an enhanced metafile whose frame goes onto rect
// (logical units of the DC).
void BeginEmfMapping(MetaPlayback& playback, const RECT& rect);
void ApplyEmfMapping(MetaPlayback& playback);

// The eight style bytes of a stored font, in the order both formats keep
// them: italic, underline, strike-out, character set, the three precisions
// and quality, pitch and family.
inline void ReadFontStyleBytes(const uint8_t* b, LOGFONTA* f) {
  f->lfItalic = b[0];
  f->lfUnderline = b[1];
  f->lfStrikeOut = b[2];
  f->lfCharSet = b[3];
  f->lfOutPrecision = b[4];
  f->lfClipPrecision = b[5];
  f->lfQuality = b[6];
  f->lfPitchAndFamily = b[7];
}

}  // namespace orv::gdi
