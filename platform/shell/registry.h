// The registry calls the launch manager makes, under HKEY_CLASSES_ROOT only,
// over a small store of the layer's own. The store answers the desktop's
// opener for ".htm" (class "htmlfile", whose open command runs the opener:
// ORV_OPENER when set, else xdg-open from PATH). A lookup never adds a key:
// RegCreateKey of a key the store lacks answers a handle to an empty key.
#pragma once

#include <string>

#include "platform/shell/file_io.h"
#include "platform/types.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define ERROR_BADKEY 1010L
#define ERROR_MORE_DATA 234L

LONG RegCreateKey(HKEY parent, LPCSTR subKey, HKEY* result);
LONG RegOpenKey(HKEY parent, LPCSTR subKey, HKEY* result);
LONG RegCloseKey(HKEY key);
// The default value of `subKey` below `key` (null or "" for the key itself),
// as a string with its terminator; *size is the buffer's size in, the bytes
// of the value out.
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size);

namespace orv::platform {

// The program the desktop opens documents and addresses with: ORV_OPENER
// when set and not empty, else xdg-open found on PATH; "" when none is.
std::string DesktopOpener();

}  // namespace orv::platform
