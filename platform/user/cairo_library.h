// Cairo writes the layer's PNG files; it is opened at the first picture
// written rather than when a program is loaded.
#pragma once

#include <cairo.h>

#include <string>

namespace orv::platform::cairo {

// Every cairo function the layer calls, by its name without the prefix.
#define ORV_CAIRO_FUNCTIONS(X) \
  X(image_surface_create)      \
  X(image_surface_get_data)    \
  X(image_surface_get_stride)  \
  X(surface_destroy)           \
  X(surface_flush)             \
  X(surface_mark_dirty)        \
  X(surface_status)            \
  X(surface_write_to_png)      \
  X(surface_write_to_png_stream)

#define ORV_CAIRO_DECLARE(name) extern decltype(&::cairo_##name) name;
ORV_CAIRO_FUNCTIONS(ORV_CAIRO_DECLARE)
#undef ORV_CAIRO_DECLARE

// Opens the library once and finds every function; false when it cannot.
bool Load();

}  // namespace orv::platform::cairo
