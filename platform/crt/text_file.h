// Buffered file streams of the C runtime over Windows paths (mapped by
// MapPath). Text mode, the default (mode without "b", or with "t"),
// translates as the platform does: a line feed is written as carriage
// return and line feed; on reading, CR LF becomes LF and a Ctrl-Z ends the
// file. Only regular files open; a FIFO or device fails at once.
#pragma once

#include <cstdio>

namespace orv::crt {

// Modes "r", "w", "a", each optionally with "+", "t" or "b"; NULL (errno
// set) when the file does not open.
FILE* fopen(const char* path, const char* mode);
// The same for files the program writes on a publication's behalf: a
// symbolic link as the last component is refused, and a new file is
// readable and writable by its owner only.
FILE* fopen_private(const char* path, const char* mode);

}  // namespace orv::crt
