// KZFileStream: a read/write position over a shared KZFile. Every read and
// write first seeks the file to the stream's own position, so any number of
// streams over one file can be used in any interleaving.
#pragma once

#include <cstdint>

class KZFile;

class KZFileStream {
 public:
  // The file is not owned.
  explicit KZFileStream(KZFile* file);
  KZFileStream(const KZFileStream& other) = default;
  KZFileStream& operator=(const KZFileStream&) = delete;
  virtual ~KZFileStream();

  virtual int32_t Read(void* buffer, uint32_t n, uint32_t& got);
  virtual int32_t Write(const void* buffer, uint32_t n, uint32_t& written);
  // Mode 0 sets the position, 1 moves it; any other mode answers 0.
  virtual int32_t Seek(int32_t offset, int32_t mode);
  // A new stream over the same file at the same position, owned by the caller.
  virtual int32_t Clone(KZFileStream*& out);

  KZFile* GetFile() const { return file; }
  uint32_t GetPosition() const { return position; }

 protected:
  uint32_t position;
  KZFile* file;
};
