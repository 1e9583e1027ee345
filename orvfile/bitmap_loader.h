// KZBitmapLoader: decodes a BMP file into a packed DIB in global memory,
// the form in which image resources reach the pictures: a 40-byte header,
// the full colour table up to 8 bits (or the three masks of a bit-field
// picture), and the rows bottom-up, RLE8 and RLE4 expanded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/kernel/global_memory.h"

// Load status values.
enum : int32_t {
  KZBITMAP_LOADED = 0,
  KZBITMAP_NO_EXTENSION = 103,
  KZBITMAP_CANNOT_OPEN = 201,
  KZBITMAP_BAD_FILE = 300,  // not a BMP, or shorter than its headers announce
};

class KZBitmapLoader {
 public:
  KZBitmapLoader() = default;
  ~KZBitmapLoader() { Free(); }
  KZBitmapLoader(const KZBitmapLoader&) = delete;
  KZBitmapLoader& operator=(const KZBitmapLoader&) = delete;

  // Frees the previous picture, then loads the file: 1 on success (status
  // 0); 0 with status 103 for a name without extension, 201 for a file that
  // cannot be opened, 300 for a damaged one. A name whose extension is not
  // BMP (in any letter case) answers 0 and loads nothing.
  int32_t LoadBitmapFile(const char* path);
  void Free();

  // The packed DIB while loaded, else null; locked until freed.
  BITMAPINFO* GetDib() const { return dib; }
  size_t GetDibBytes() const { return dibBytes; }
  int32_t GetStatus() const { return status; }

 private:
  int32_t Fail(int32_t code);

  HGLOBAL block = nullptr;
  BITMAPINFO* dib = nullptr;
  size_t dibBytes = 0;
  int32_t status = KZBITMAP_LOADED;
};
