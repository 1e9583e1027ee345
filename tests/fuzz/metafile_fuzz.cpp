// Fuzzes the metafile player: the bytes as a Windows metafile (after a
// placeable header when there is one) or an enhanced one, played and
// enumerated onto a small colour DC and a 1-bit one. Nothing may read past
// the bytes, loop without end or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/gdi/gdi.h"

namespace {

int CALLBACK EnhancedRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM) {
  // An edited copy, as the drawing context plays them.
  if (record->nSize >= 12 && record->nSize <= 4096) {
    uint32_t copy[1024];
    std::memcpy(copy, record, record->nSize);
    copy[2] ^= 0x00FFFFFF;
    PlayEnhMetaFileRecord(dc, table, reinterpret_cast<ENHMETARECORD*>(copy), UINT(handles));
  }
  return 1;
}

int CALLBACK WindowsRecord(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM) {
  PlayMetaFileRecord(dc, table, record, UINT(objects));
  return 1;
}

struct Target {
  explicit Target(int bits) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[2];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 64;
    info.h.biHeight = -64;
    info.h.biPlanes = 1;
    info.h.biBitCount = WORD(bits);
    info.c[1] = RGBQUAD{255, 255, 255, 0};
    dc = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

}  // namespace

// Fontconfig keeps what it caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Target colour(24), mask(1);
  RECT rect{0, 0, 64, 64};
  if (HENHMETAFILE e = SetEnhMetaFileBits(UINT(size), data)) {
    PlayEnhMetaFile(colour.dc, e, &rect);
    EnumEnhMetaFile(mask.dc, e, EnhancedRecord, nullptr, &rect);
    ENHMETAHEADER h;
    GetEnhMetaFileHeader(e, sizeof h, &h);
    DeleteEnhMetaFile(e);
    return 0;
  }
  size_t skip = size >= 22 && data[0] == 0xD7 && data[1] == 0xCD && data[2] == 0xC6 && data[3] == 0x9A ? 22 : 0;
  if (HMETAFILE m = SetMetaFileBitsEx(UINT(size - skip), data + skip)) {
    for (HDC dc : {colour.dc, mask.dc}) {
      SaveDC(dc);
      SetMapMode(dc, MM_ANISOTROPIC);
      SetViewportExtEx(dc, 64, 64, nullptr);
      PlayMetaFile(dc, m);
      EnumMetaFile(dc, m, WindowsRecord, 0);
      RestoreDC(dc, -1);
    }
    DeleteMetaFile(m);
  }
  return 0;
}
