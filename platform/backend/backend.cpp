#include "platform/backend/backend.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend/trace.h"
#include "platform/gdi/display.h"

namespace orv::platform {
namespace {

bool g_fullScreen = false;
uintptr_t g_previewHost = 0;

std::unique_ptr<Backend> MakeFromEnvironment() {
  const char* kind = std::getenv("ORV_BACKEND");
  const char* desktop = std::getenv("ORV_DESKTOP");
  DesktopFormat format;
  bool haveFormat = false;
  if (desktop && *desktop) {
    if (!ParseDesktopFormat(desktop, &format)) {
      std::fprintf(stderr, "ORV_DESKTOP \"%s\" is not WIDTHxHEIGHTxBITS with bits 24 or 8\n", desktop);
      ExitProcessWithCode(2);
    }
    haveFormat = true;
  }
  if (kind && std::strcmp(kind, "headless") == 0) return MakeHeadlessBackend(format);
  if (kind && *kind && std::strcmp(kind, "sdl") != 0) {
    std::fprintf(stderr, "ORV_BACKEND \"%s\" is neither sdl nor headless\n", kind);
    ExitProcessWithCode(2);
  }
  std::unique_ptr<Backend> sdl = MakeSdlBackend(haveFormat ? &format : nullptr, g_fullScreen, g_previewHost);
  if (!sdl) {
    std::fprintf(stderr, "no display could be opened (set ORV_BACKEND=headless to run without one)\n");
    ExitProcessWithCode(2);
  }
  return sdl;
}

}  // namespace

Backend& Backend::Get() {
  static Backend* backend = [] {
    Backend* b = MakeFromEnvironment().release();  // lives to the end
    // The drawing layer answers device questions in the desktop's format.
    orv::gdi::SetDisplayBits(b->Format().bits);
    orv::gdi::SetDisplaySize(b->Format().width, b->Format().height);
    return b;
  }();
  return *backend;
}

void Backend::SetPresentation(bool fullScreen, uintptr_t previewHost) {
  g_fullScreen = fullScreen;
  g_previewHost = previewHost;
}

bool ParseDesktopFormat(const std::string& text, DesktopFormat* format) {
  int w, h, b;
  char tail;
  if (std::sscanf(text.c_str(), "%dx%dx%d%c", &w, &h, &b, &tail) != 3) return false;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || (b != 24 && b != 8)) return false;
  format->width = w;
  format->height = h;
  format->bits = b;
  return true;
}

bool WritePng(const std::string& path, const uint8_t* bgr, int width, int height, int stride) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(s);
  uint8_t* dst = cairo_image_surface_get_data(s);
  int dstStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = bgr + static_cast<size_t>(y) * stride;
    uint32_t* to = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
    for (int x = 0; x < width; ++x)
      to[x] = 0xFF000000u | (uint32_t(from[3 * x + 2]) << 16) | (uint32_t(from[3 * x + 1]) << 8) | from[3 * x];
  }
  cairo_surface_mark_dirty(s);
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace orv::platform
