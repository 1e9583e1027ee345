/*
 * Serves reads of a byte range through one buffered window in memory. An owner holds the window
 * and its own clone of the underlying stream; streams cloned from it hold neither and read through
 * the stream they were cloned from, which must therefore outlive them. Positions count from where
 * the source stream stood at construction, so 0 is the start of the range.
 */
#include "orvfile/memory_file_stream.h"

#include <algorithm>
#include <cstring>

#include "orvfile/file_exception.h"

KZMemoryFileStream::KZMemoryFileStream(KZFileStream& over, uint32_t len)
    : KZFileStream(over.GetFile()),
      window(nullptr),
      length(len),
      isOwner(true),
      base(nullptr),
      windowStart(0),
      windowLength(0),
      baseOffset(0) {
  KZFileStream* clone = nullptr;
  if (!over.Clone(clone) || !clone) throw ORVFileErrorException();
  base = clone;
  baseOffset = base->GetPosition();
}

KZMemoryFileStream::KZMemoryFileStream(KZMemoryFileStream* from)
    : KZFileStream(from->GetFile()),
      window(nullptr),
      length(from->length),
      isOwner(false),
      base(from),
      windowStart(0),
      windowLength(0),
      baseOffset(from->GetPosition()) {}

KZMemoryFileStream::~KZMemoryFileStream() {
  // In a clone, base points at a stream that belongs to someone else, so only an owner deletes it.
  if (isOwner) {
    delete[] window;
    delete base;
  }
}

int32_t KZMemoryFileStream::Clone(KZFileStream*& out) {
  out = new KZMemoryFileStream(this);
  return 1;
}

int32_t KZMemoryFileStream::Read(void* buffer, uint32_t n, uint32_t& got) {
  if (isOwner) return OwnerRead(buffer, n, got);
  // The base's position is borrowed and then put back, so clones and their base can be read in
  // turn. A clone made at 40 that has read 10 bytes seeks its base to 50.
  uint32_t saved = base->GetPosition();
  base->Seek(static_cast<int32_t>(baseOffset + GetPosition()), 0);
  got = 0;
  int32_t result = base->Read(buffer, n, got);
  base->Seek(static_cast<int32_t>(saved), 0);
  Seek(static_cast<int32_t>(got), 1);
  return result;
}

int32_t KZMemoryFileStream::OwnerRead(void* buffer, uint32_t n, uint32_t& got) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  got = 0;
  while (got < n) {
    uint32_t pos = GetPosition();
    // The sum is taken in 64 bits so that a window ending near 4 GiB does not wrap.
    if (window && pos >= windowStart && uint64_t(pos) < uint64_t(windowStart) + windowLength) {
      uint32_t take = std::min(n - got, windowStart + windowLength - pos);
      std::memcpy(out + got, window + (pos - windowStart), take);
      got += take;
      Seek(static_cast<int32_t>(take), 1);
      continue;
    }
    if (pos >= length) break;
    if (!window) window = new uint8_t[std::min(kWindowSize, length)];
    // A new window begins at the wanted position itself and stops at the end of the range. It
    // never exceeds the buffer, since length - pos is at most length.
    uint32_t want = std::min(kWindowSize, length - pos);
    uint32_t delivered = 0;
    if (!base->Seek(static_cast<int32_t>(baseOffset + pos), 0)) break;
    // The base may deliver in pieces; fill what it gives.
    while (delivered < want) {
      uint32_t part = 0;
      if (!base->Read(window + delivered, want - delivered, part) || part == 0) break;
      delivered += part;
    }
    if (delivered == 0) break;
    // The window is recorded with what really arrived; after a short fill, the loop copies that
    // part and then tries to fill again from there.
    windowStart = pos;
    windowLength = delivered;
  }
  // A short or empty read still answers 1, so callers must look at got to notice the end or a
  // failed base read.
  return 1;
}
