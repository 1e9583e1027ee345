// KZFile: an abstract file named by a path, with a nested open count and a
// cached size and modification time. No operation throws; failures answer 0.
#pragma once

#include <cstdint>

#include "library/string.h"

// Open flags.
enum : int32_t {
  KZFILE_READ = 1,         // generic read; the size and time are taken first
  KZFILE_WRITE = 2,        // generic write
  KZFILE_CREATE = 4,       // create, replacing an existing file
  KZFILE_DENY_READ = 8,    // others may not read
  KZFILE_DENY_WRITE = 16,  // others may not write
};

// Seek modes.
enum : int32_t { KZFILE_SEEK_SET = 0, KZFILE_SEEK_CUR = 1, KZFILE_SEEK_END = 2 };

class KZFile {
 public:
  explicit KZFile(const KZString& path);
  virtual ~KZFile();
  KZFile(const KZFile&) = delete;
  KZFile& operator=(const KZFile&) = delete;

  // The first open does the work; later ones only count (their flags are
  // ignored).
  virtual int32_t Open(int32_t flags) = 0;
  virtual void Close() = 0;
  virtual int32_t Read(void* buffer, uint32_t n, uint32_t& got) = 0;
  virtual int32_t Write(const void* buffer, uint32_t n, uint32_t& written) = 0;
  // Mode 0 from the start (the offset counts as unsigned), 1 from the
  // current position, 2 from the end.
  virtual int32_t Seek(int32_t offset, int32_t mode) = 0;
  // The size and time first seen win over what the directory says now.
  virtual int32_t GetSizeAndTime(int32_t& size, int32_t& modified) = 0;
  // The size in 64 bits, where GetSizeAndTime sticks at 2 GiB; -1 when it
  // cannot be learnt.
  virtual int64_t GetFullSize();
  virtual int32_t Exists() = 0;
  virtual int32_t Tell() = 0;
  // Same path (letter case counts), and both report the same size and time.
  virtual int32_t IsSameFile(KZFile& other);

  const KZString& GetPath() const { return path; }
  int32_t GetOpenFlags() const { return openFlags; }
  int32_t GetOpenCount() const { return openCount; }
  bool IsOpen() const { return openCount > 0; }

 protected:
  KZString path;
  int32_t openFlags;
  int32_t openCount;
  int32_t size;
  int32_t modified;
};
