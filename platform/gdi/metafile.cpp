// Metafile handles, playing and enumeration. A metafile keeps its own copy
// of the bytes; playing walks the records, checking each size against the
// bytes left, and stops at the end record or at the first record that does
// not fit.
#include "platform/gdi/metafile.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/device_context.h"
#include "platform/gdi/metafile_player.h"
#include "platform/handle_table.h"

namespace orv::gdi {
namespace {

struct MetaFileData {
  bool enhanced = false;
  std::vector<uint8_t> bytes;
  ENHMETAHEADER header{};  // enhanced only
  WORD objectCount = 0;    // Windows only: slots of the object table
};

platform::HandleTable<MetaFileData, void*>& MetaFiles() {
  static platform::HandleTable<MetaFileData, void*> table;
  return table;
}

MetaFileData* Find(const void* handle, bool enhanced) {
  MetaFileData* m = MetaFiles().Get(handle);
  return m && m->enhanced == enhanced ? m : nullptr;
}

thread_local std::vector<MetaPlayback*> running;

uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The size in bytes of the Windows-metafile record at offset, or 0 when it
// is shorter than its own header or runs past the bytes.
size_t WmfRecordSize(const std::vector<uint8_t>& bytes, size_t offset) {
  if (bytes.size() - offset < 6) return 0;
  uint64_t size = uint64_t(Read32(&bytes[offset])) * 2;
  if (size < 6 || size > bytes.size() - offset) return 0;
  return size_t(size);
}

size_t EmfRecordSize(const std::vector<uint8_t>& bytes, size_t offset) {
  if (bytes.size() - offset < 8) return 0;
  uint32_t size = Read32(&bytes[offset + 4]);
  if (size < 8 || size % 4 != 0 || size > bytes.size() - offset) return 0;
  return size;
}

struct Running {
  explicit Running(MetaPlayback* p) { running.push_back(p); }
  ~Running() { running.pop_back(); }
};

}  // namespace

void MetaPlayback::Store(size_t index, HGDIOBJ object) {
  if (index >= objects.size()) {
    DeleteObject(object);
    return;
  }
  if (objects[index]) DeleteObject(objects[index]);
  objects[index] = object;
}

bool MetaPlayback::Delete(size_t index) {
  HGDIOBJ o = Object(index);
  if (!o) return false;
  if (GetCurrentObject(dc, OBJ_PEN) == o) SelectObject(dc, GetStockObject(BLACK_PEN));
  if (GetCurrentObject(dc, OBJ_BRUSH) == o) SelectObject(dc, GetStockObject(WHITE_BRUSH));
  if (GetCurrentObject(dc, OBJ_FONT) == o) SelectObject(dc, GetStockObject(SYSTEM_FONT));
  if (GetCurrentObject(dc, OBJ_PAL) == o) SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
  DeleteObject(o);
  objects[index] = nullptr;
  return true;
}

HPALETTE PaletteFromEntries(const uint8_t* entries, uint16_t count) {
  std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + size_t(count) * sizeof(PALETTEENTRY));
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = count;
  std::memcpy(lp->palPalEntry, entries, size_t(count) * 4);
  return CreatePalette(lp);
}

size_t MetaPlayback::FreeSlot() const {
  for (size_t i = 0; i < objects.size(); ++i)
    if (!objects[i]) return i;
  return objects.size();
}

void KeepInStartClip(MetaPlayback& p) {
  if (p.startClip) ExtSelectClipRgn(p.dc, p.startClip, RGN_AND);
}

MetaPlayback* FindPlayback(const HANDLETABLE* table) {
  for (auto it = running.rbegin(); it != running.rend(); ++it)
    if ((*it)->Table() == table) return *it;
  return nullptr;
}

void BeginPlayback(MetaPlayback& p, HDC dc, size_t objectCount) {
  p.dc = dc;
  // Never an empty table: its address names the playback.
  p.objects.assign(std::max<size_t>(objectCount, 1), nullptr);
  p.savedPen = GetCurrentObject(dc, OBJ_PEN);
  p.savedBrush = GetCurrentObject(dc, OBJ_BRUSH);
  p.savedFont = GetCurrentObject(dc, OBJ_FONT);
  p.savedPalette = static_cast<HPALETTE>(GetCurrentObject(dc, OBJ_PAL));
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(dc, clip) == 1) {
    p.startClip = clip;
  } else {
    DeleteObject(clip);
    p.startClip = nullptr;
  }
  p.depth = 0;
}

void EndPlayback(MetaPlayback& p) {
  // Unbalanced SaveDC records of the metafile are undone.
  if (p.depth > 0) RestoreDC(p.dc, -p.depth);
  p.depth = 0;
  SelectObject(p.dc, p.savedPen);
  SelectObject(p.dc, p.savedBrush);
  SelectObject(p.dc, p.savedFont);
  if (p.savedPalette) SelectPalette(p.dc, p.savedPalette, FALSE);
  for (HGDIOBJ& o : p.objects) {
    if (o) DeleteObject(o);
    o = nullptr;
  }
  if (p.startClip) DeleteObject(p.startClip);
  p.startClip = nullptr;
}

}  // namespace orv::gdi

using namespace orv::gdi;

// ---- Windows metafiles -------------------------------------------------------------

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  if (!data || size < sizeof(METAHEADER)) return nullptr;
  WORD type = Read16(data), headerWords = Read16(data + 2);
  // Type 1 lives in memory, 2 on disk; the header is always 9 words.
  if ((type != 1 && type != 2) || headerWords != 9) return nullptr;
  auto m = std::make_unique<MetaFileData>();
  m->bytes.assign(data, data + size);
  m->objectCount = Read16(data + 10);
  return static_cast<HMETAFILE>(MetaFiles().Add(std::move(m)));
}

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data) {
  MetaFileData* m = Find(metafile, false);
  if (!m) return 0;
  if (!data) return UINT(m->bytes.size());
  if (size < m->bytes.size()) return 0;
  std::memcpy(data, m->bytes.data(), m->bytes.size());
  return UINT(m->bytes.size());
}

BOOL DeleteMetaFile(HMETAFILE metafile) { return Find(metafile, false) && MetaFiles().Remove(metafile); }

namespace {

// Walks the records after the header; each is played or handed to proc.
BOOL WalkWmf(HDC dc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data) {
  MetaFileData* m = Find(metafile, false);
  if (!m || !FindDC(dc)) return FALSE;
  // The callback gets writable records: it works on this copy, so the
  // metafile stays as it was for the next play.
  std::vector<uint8_t> bytes = m->bytes;
  MetaPlayback p;
  BeginPlayback(p, dc, m->objectCount);
  Running guard(&p);
  BOOL result = TRUE;
  size_t offset = size_t(Read16(&bytes[2])) * 2;
  while (offset < bytes.size()) {
    size_t size = WmfRecordSize(bytes, offset);
    if (size == 0) {
      result = FALSE;
      break;
    }
    if (Read16(&bytes[offset + 4]) == META_EOF) break;
    if (proc) {
      if (!proc(dc, p.Table(), reinterpret_cast<METARECORD*>(&bytes[offset]), int(p.objects.size()), data)) {
        result = FALSE;
        break;
      }
    } else {
      PlayWmfRecord(p, RecordBytes(&bytes[offset], size));
    }
    offset += size;
  }
  EndPlayback(p);
  return result;
}

}  // namespace

BOOL PlayMetaFile(HDC dc, HMETAFILE metafile) { return WalkWmf(dc, metafile, nullptr, 0); }

BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  return WalkWmf(dc, metafile, proc, data);
}

BOOL PlayMetaFileRecord(HDC dc, LPHANDLETABLE table, LPMETARECORD record, UINT objects) {
  MetaPlayback* p = FindPlayback(table);
  if (!p || !record || p->dc != dc || objects > p->objects.size()) return FALSE;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
  uint64_t size = uint64_t(Read32(bytes)) * 2;
  if (size < 6) return FALSE;
  return PlayWmfRecord(*p, RecordBytes(bytes, size_t(size))) ? TRUE : FALSE;
}

// ---- enhanced metafiles ----------------------------------------------------------

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (!data || size < 88) return nullptr;
  ENHMETAHEADER h{};
  uint32_t headerSize = Read32(data + 4);
  if (Read32(data) != EMR_HEADER || headerSize < 88 || headerSize > size || headerSize % 4 != 0) return nullptr;
  std::memcpy(&h, data, std::min<size_t>(headerSize, sizeof h));
  if (h.dSignature != ENHMETA_SIGNATURE) return nullptr;
  // The byte count of the header is what the records fill; a file cut short
  // keeps what it has, and trailing bytes are not records.
  size_t n = h.nBytes >= headerSize && h.nBytes < size ? h.nBytes : size;
  auto m = std::make_unique<MetaFileData>();
  m->enhanced = true;
  m->bytes.assign(data, data + n);
  m->header = h;
  return static_cast<HENHMETAFILE>(MetaFiles().Add(std::move(m)));
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE data) {
  MetaFileData* m = Find(metafile, true);
  if (!m) return 0;
  if (!data) return UINT(m->bytes.size());
  if (size < m->bytes.size()) return 0;
  std::memcpy(data, m->bytes.data(), m->bytes.size());
  return UINT(m->bytes.size());
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, LPENHMETAHEADER header) {
  MetaFileData* m = Find(metafile, true);
  if (!m) return 0;
  UINT full = UINT(std::min<size_t>(m->header.nSize, sizeof(ENHMETAHEADER)));
  if (!header) return full;
  UINT n = std::min(size, UINT(sizeof(ENHMETAHEADER)));
  std::memcpy(header, &m->header, n);
  return n;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) { return Find(metafile, true) && MetaFiles().Remove(metafile); }

namespace {

BOOL WalkEmf(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, LPVOID data, const RECT* rect) {
  MetaFileData* m = Find(metafile, true);
  if (!m || !FindDC(dc) || !rect) return FALSE;
  // Copied like the Windows one: a callback may play from the bytes while
  // another playback of the same handle deletes nothing under it.
  std::vector<uint8_t> bytes = m->bytes;
  MetaPlayback p;
  p.enhanced = true;
  p.header = m->header;
  BeginPlayback(p, dc, m->header.nHandles);
  // The DC's own state comes back whole when playing ends.
  SaveDC(dc);
  ++p.depth;
  BeginEmfMapping(p, *rect);
  Running guard(&p);
  BOOL result = TRUE;
  size_t offset = 0;
  while (offset < bytes.size()) {
    size_t size = EmfRecordSize(bytes, offset);
    if (size == 0) {
      result = FALSE;
      break;
    }
    const ENHMETARECORD* record = reinterpret_cast<const ENHMETARECORD*>(&bytes[offset]);
    if (proc) {
      if (!proc(dc, p.Table(), record, int(p.objects.size()), LPARAM(data))) {
        result = FALSE;
        break;
      }
    } else {
      PlayEmfRecord(p, RecordBytes(&bytes[offset], size));
    }
    if (record->iType == EMR_EOF) break;
    offset += size;
  }
  EndPlayback(p);
  return result;
}

}  // namespace

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect) { return WalkEmf(dc, metafile, nullptr, nullptr, rect); }

BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, LPVOID data, const RECT* rect) {
  if (!proc) return FALSE;
  return WalkEmf(dc, metafile, proc, data, rect);
}

BOOL PlayEnhMetaFileRecord(HDC dc, LPHANDLETABLE table, const ENHMETARECORD* record, UINT handles) {
  MetaPlayback* p = FindPlayback(table);
  if (!p || !p->enhanced || !record || p->dc != dc || handles > p->objects.size()) return FALSE;
  uint32_t size = record->nSize;
  if (size < 8 || size % 4 != 0) return FALSE;
  return PlayEmfRecord(*p, RecordBytes(reinterpret_cast<const uint8_t*>(record), size)) ? TRUE : FALSE;
}
