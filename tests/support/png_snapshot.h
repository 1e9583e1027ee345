// A PNG snapshot of the desktop read back as 0x00RRGGBB pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>

namespace orv::test {

// Owns one cairo image surface, which is why copying is deleted: a second owner would destroy it
// again. A failed load gives an error surface rather than an exception, so test Ok() before At(),
// which checks no bounds.
class PngSnapshot {
 public:
  explicit PngSnapshot(const std::filesystem::path& png) : surface(cairo_image_surface_create_from_png(png.c_str())) {}
  ~PngSnapshot() { cairo_surface_destroy(surface); }
  PngSnapshot(const PngSnapshot&) = delete;
  PngSnapshot& operator=(const PngSnapshot&) = delete;

  bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface); }
  int Height() const { return cairo_image_surface_get_height(surface); }
  uint32_t At(int x, int y) const {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Rows lie stride bytes apart, not width * 4. The mask drops the top byte: 0xFF112233 reads as
    // 0x112233.
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
  }

 private:
  cairo_surface_t* surface;
};

}  // namespace orv::test
