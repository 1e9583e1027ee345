/*
 * Keeps a separate position for each stream and passes reads and writes on to the shared file. The
 * position advances by the bytes the file reports, so a failed call leaves it where it was.
 */
#include "orvfile/file_stream.h"

#include "orvfile/file.h"

KZFileStream::KZFileStream(KZFile* f) : position(0), file(f) {}

KZFileStream::~KZFileStream() = default;

int32_t KZFileStream::Read(void* buffer, uint32_t n, uint32_t& got) {
  got = 0;
  if (!file || !file->Seek(static_cast<int32_t>(position), KZFILE_SEEK_SET)) return 0;
  if (!file->Read(buffer, n, got)) return 0;
  position += got;
  return 1;
}

int32_t KZFileStream::Write(const void* buffer, uint32_t n, uint32_t& written) {
  written = 0;
  if (!file || !file->Seek(static_cast<int32_t>(position), KZFILE_SEEK_SET)) return 0;
  if (!file->Write(buffer, n, written)) return 0;
  position += written;
  return 1;
}

int32_t KZFileStream::Seek(int32_t offset, int32_t mode) {
  switch (mode) {
    case KZFILE_SEEK_SET: position = static_cast<uint32_t>(offset); return 1;
    // Unsigned addition lets a negative offset move back: position 10 with offset -4 gives 6.
    // Nothing is checked against the file's size here.
    case KZFILE_SEEK_CUR: position += static_cast<uint32_t>(offset); return 1;
    default: return 0;
  }
}

int32_t KZFileStream::Clone(KZFileStream*& out) {
  out = new KZFileStream(*this);
  return 1;
}
