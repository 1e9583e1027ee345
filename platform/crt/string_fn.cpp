/*
 * Compares strings by folded ASCII bytes and cuts paths into parts that are copied with
 * truncation, so every output given is terminated.
 */
#include "platform/crt/string_fn.h"

#include <cstring>

namespace {

int Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

void CopyPart(char* out, size_t capacity, const char* from, size_t n) {
  if (!out) return;
  if (n >= capacity) n = capacity - 1;
  std::memcpy(out, from, n);
  out[n] = '\0';
}

}  // namespace

int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<size_t>(-1)); }

int _strnicmp(const char* a, const char* b, size_t n) {
  // A null pointer sorts before any string, and two nulls are equal.
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (size_t i = 0; i < n; ++i) {
    int ca = Fold(static_cast<unsigned char>(a[i]));
    int cb = Fold(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
    // Both strings end here, since the bytes were just found equal.
    if (ca == 0) return 0;
  }
  return 0;
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  if (!path) path = "";
  const char* p = path;
  size_t driveLen = 0;
  if (p[0] && p[1] == ':') driveLen = 2;
  CopyPart(drive, _MAX_DRIVE, p, driveLen);
  p += driveLen;

  const char* lastSep = nullptr;
  for (const char* q = p; *q; ++q)
    if (*q == '\\' || *q == '/') lastSep = q;
  const char* name = lastSep ? lastSep + 1 : p;
  CopyPart(dir, _MAX_DIR, p, static_cast<size_t>(name - p));

  // Searched in the name alone, so a dot in a folder does not count. "C:/a.b/show.tar.gz" gives
  // "C:", "/a.b/", "show.tar" and ".gz"; without a dot the extension is empty.
  const char* dot = std::strrchr(name, '.');
  const char* end = name + std::strlen(name);
  if (!dot) dot = end;
  CopyPart(fname, _MAX_FNAME, name, static_cast<size_t>(dot - name));
  CopyPart(ext, _MAX_EXT, dot, static_cast<size_t>(end - dot));
}
