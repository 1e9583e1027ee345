/*
 * Keeps a table of the program's icons by number, converts an icon file to PNG and draws icons
 * pixel by pixel. An icon is handled as a cursor throughout: the handle comes from the cursor
 * table, and FindCursor leads from it to a CursorImage with its ARGB pixels. RegisterIconResource
 * has to run before LoadIcon can find a program's own icon; for other names LoadIcon turns to
 * LoadCursor.
 */
#include "platform/user/icon.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "platform/crt/write_all.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cairo_library.h"
#include "platform/user/cursor.h"
#include "platform/user/user.h"

namespace orv::platform {
namespace {

std::map<int, HICON>& Resources() {
  static auto* table = new std::map<int, HICON>;
  return *table;
}

// cairo hands over the PNG in pieces. An error returned here makes the whole PNG call fail, which
// is how WriteIconAsPng learns of a failed write.
cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
  return orv::crt::WriteAll(*static_cast<int*>(closure), data, length) ? CAIRO_STATUS_SUCCESS
                                                                        : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool RegisterIconResource(int id, const unsigned char* data, size_t size) {
  CursorImage image;
  // The bytes are copied for decoding, so the caller's array is not needed afterwards.
  if (!data || !DecodeIconFile(std::vector<uint8_t>(data, data + size), &image)) return false;
  Resources()[id] = AddCursor(std::move(image));
  return true;
}

bool WriteIconAsPng(const std::string& iconFile, const std::string& pngFile) {
  HCURSOR icon = LoadCursorFromFile(iconFile.c_str());
  const CursorImage* image = FindCursor(icon);
  if (!image || !cairo::Load()) return false;
  cairo_surface_t* s = cairo::image_surface_create(CAIRO_FORMAT_ARGB32, image->width, image->height);
  bool ok = cairo::surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo::surface_flush(s);
    uint8_t* data = cairo::image_surface_get_data(s);
    int stride = cairo::image_surface_get_stride(s);
    for (int y = 0; y < image->height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < image->width; ++x) {
        // cairo keeps its colours multiplied by alpha.
        uint32_t p = image->argb[static_cast<size_t>(y) * image->width + x];
        // Half-transparent red 0x80FF0000 has a = 128 and r = 255 * 128 / 255 = 128, and is stored
        // as 0x80800000.
        uint32_t a = p >> 24, r = (p >> 16 & 0xFF) * a / 255, g = (p >> 8 & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        row[x] = a << 24 | r << 16 | g << 8 | b;
      }
    }
    cairo::surface_mark_dirty(s);
  }
  std::string tmp = pngFile + ".~tmp";
  // The temporary file lies beside the target, so the rename replaces the picture in one step and
  // readers do not see half of it. O_NOFOLLOW makes the open fail if that name is a symbolic link.
  int fd = ok ? open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644) : -1;
  ok = fd >= 0 && cairo::surface_write_to_png_stream(s, WriteToFd, &fd) == CAIRO_STATUS_SUCCESS;
  // close stands first so that it runs even after a failed write, and its own error counts as a
  // failure too.
  if (fd >= 0) ok = close(fd) == 0 && ok;
  cairo::surface_destroy(s);
  DestroyCursor(icon);
  if (fd >= 0 && (!ok || rename(tmp.c_str(), pngFile.c_str()) != 0)) {
    unlink(tmp.c_str());
    return false;
  }
  return ok;
}

}  // namespace orv::platform

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    auto& table = orv::platform::Resources();
    auto it = table.find(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    if (it != table.end()) return it->second;
  }
  return LoadCursor(instance, name);  // the system icons share the cursor numbers here
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  const orv::platform::CursorImage* image = orv::platform::FindCursor(icon);
  if (!dc || !image || image->argb.empty()) return FALSE;
  // The icon's mask decides: a pixel is drawn or left, as the platform's
  // AND and XOR pictures do.
  for (int row = 0; row < image->height; ++row)
    for (int col = 0; col < image->width; ++col) {
      uint32_t p = image->argb[static_cast<size_t>(row) * image->width + col];
      // SetPixelV does not blend, so alpha is cut at the middle: 0x7F leaves the background and
      // 0x80 paints the full colour.
      if ((p >> 24) < 0x80) continue;
      SetPixelV(dc, x + col, y + row, RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
    }
  return TRUE;
}
