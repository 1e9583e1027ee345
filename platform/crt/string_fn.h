// String functions of the C runtime: comparisons without regard to ASCII
// letter case (independent of the locale), and the split of a path into
// drive, folder, name and extension.
#pragma once

#include <cstddef>

int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Each output may be NULL; each receives at most its _MAX_ size including the
// terminator. The folder keeps its trailing separator ("\" or "/"); the
// extension starts with its dot.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
