// Icons: the program's own icons by resource id (the layer's resource
// table, filled at start-up as the dialog templates are), icons read from
// icon files, and an icon file written as a PNG picture for the desktop's
// menus, which do not read .ico files everywhere.
#pragma once

#include <cstddef>
#include <string>

namespace orv::platform {

// Adds (or replaces) icon resource `id` from the bytes of an icon file;
// false when they are not one. LoadIcon (instance, MAKEINTRESOURCE (id))
// answers it.
bool RegisterIconResource(int id, const unsigned char* data, size_t size);

// Writes the first picture of an icon file as a PNG with its
// transparency, through a temporary file renamed into place; false (and
// nothing written) when the icon cannot be read or the file written.
bool WriteIconAsPng(const std::string& iconFile, const std::string& pngFile);

}  // namespace orv::platform
