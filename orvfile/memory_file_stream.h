// A view of a sub-range of a file read through one shared window buffer, so
// that many small record reads cost one file read per window.
#pragma once

#include <cstdint>

#include "orvfile/file_stream.h"

class KZMemoryFileStream : public KZFileStream {
 public:
  static constexpr uint32_t kWindowSize = 0x80000;

  // Owner over the sub-range of `length` bytes starting where `over` stands;
  // takes its own clone of `over`.
  KZMemoryFileStream(KZFileStream& over, uint32_t length);
  ~KZMemoryFileStream() override;
  KZMemoryFileStream(const KZMemoryFileStream&) = delete;
  KZMemoryFileStream& operator=(const KZMemoryFileStream&) = delete;

  int32_t Read(void* buffer, uint32_t n, uint32_t& got) override;
  // Clones share the owner's window and must not outlive it.
  int32_t Clone(KZFileStream*& out) override;

  uint32_t GetLength() const { return length; }

 private:
  // A clone reading through `from`.
  explicit KZMemoryFileStream(KZMemoryFileStream* from);
  int32_t OwnerRead(void* buffer, uint32_t n, uint32_t& got);

  uint8_t* window;
  uint32_t length;
  bool isOwner;
  KZFileStream* base;
  uint32_t windowStart;
  uint32_t windowLength;
  uint32_t baseOffset;
};
