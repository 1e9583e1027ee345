// Dynamic libraries by full path (the search and browser-container
// libraries beside the player). A file that is not a loadable library of
// this system fails as a missing one does.
#pragma once

#include <vector>

#include "platform/types.h"

HMODULE LoadLibrary(LPCSTR path);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

namespace orv::platform {
// The libraries loaded now, oldest first: where in-process servers are
// looked for.
std::vector<HMODULE> LoadedLibraries();
}  // namespace orv::platform
