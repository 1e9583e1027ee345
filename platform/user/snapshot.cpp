// Snapshots of the desktop as PNG files (the headless script's `snap`).

#include "platform/user/cairo_library.h"
#include "platform/user/window_manager.h"

namespace orv::platform {

bool WindowManager::Snapshot(const std::string& path) {
  if (!cairo::Load()) return false;
  DesktopFormat f = Backend::Get().Format();
  // Cairo's RGB24 is the composer's 0x00RRGGBB, one 32-bit word a pixel.
  cairo_surface_t* s = cairo::image_surface_create(CAIRO_FORMAT_RGB24, f.width, f.height);
  if (cairo::surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo::surface_destroy(s);
    return false;
  }
  cairo::surface_flush(s);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo::image_surface_get_data(s));
  int pitch = cairo::image_surface_get_stride(s) / 4;
  Compose(0, RECT{0, 0, f.width, f.height}, pixels, pitch);
  cairo::surface_mark_dirty(s);
  bool ok = cairo::surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo::surface_destroy(s);
  return ok;
}

}  // namespace orv::platform
