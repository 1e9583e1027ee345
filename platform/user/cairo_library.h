// Cairo writes the layer's PNG files and printed documents; it is opened at
// the first picture or document written rather than when a program is
// loaded.
#pragma once

#include <cairo-pdf.h>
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
  X(surface_write_to_png_stream)  \
  X(surface_finish)               \
  X(pdf_surface_create_for_stream) \
  X(create)                       \
  X(destroy)                      \
  X(scale)                        \
  X(set_source_surface)           \
  X(get_source)                   \
  X(pattern_set_filter)           \
  X(paint)                        \
  X(show_page)

#define ORV_CAIRO_DECLARE(name) extern decltype(&::cairo_##name) name;
ORV_CAIRO_FUNCTIONS(ORV_CAIRO_DECLARE)
#undef ORV_CAIRO_DECLARE

// Opens the library once and finds every function; false when it cannot.
bool Load();

}  // namespace orv::platform::cairo
