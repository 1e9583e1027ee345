// KZByteReader: the one bounds-checked little-endian reader for record data.
//
// A read that runs past the end answers 0 (a field cut short is 0 as a
// whole) and sets a flag that the caller checks once, after
// its required fields, instead of testing every field. The tolerant reads
// (U8Or ...) give their fallback when the data ended before the field, which
// is how optional trailing fields of a record take their defaults.
//
// Over memory, or over a source that hands out bytes in order (a subclass
// overrides Fetch); nothing is read ahead, so other readers may go on reading
// the same source after this one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/string.h"

class KZByteReader {
 public:
  // Over size bytes at data (not owned).
  KZByteReader(const void* data, size_t size);
  virtual ~KZByteReader() = default;
  KZByteReader(const KZByteReader&) = delete;
  KZByteReader& operator=(const KZByteReader&) = delete;

  // Required fields: past the end they answer 0 and set Overrun.
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // n bytes into out; all 0 when they did not all arrive.
  void Bytes(void* out, uint32_t n);
  // A u32 length and that many bytes, no terminator. Data that ends before
  // the length word gives the empty string and is no overrun (the field
  // counts as absent); characters cut short are an overrun and give the
  // empty string. The stored length is kept even across a NUL. A length past
  // the data allocates no more than the data holds.
  void String(KZString& out);
  void Skip(uint32_t n);

  // Tolerant fields: the fallback when the data ended before or inside the
  // field. Never an overrun; once the data has ended every later field
  // takes its fallback too.
  uint8_t U8Or(uint8_t fallback);
  uint16_t U16Or(uint16_t fallback);
  uint32_t U32Or(uint32_t fallback);
  int16_t I16Or(int16_t fallback) { return static_cast<int16_t>(U16Or(static_cast<uint16_t>(fallback))); }
  int32_t I32Or(int32_t fallback) { return static_cast<int32_t>(U32Or(static_cast<uint32_t>(fallback))); }
  // An 8-byte IEEE double, little-endian; NaN and infinities as stored.
  double F64Or(double fallback);
  // n bytes as one tolerant field: false when they did not all arrive.
  bool TryBytes(void* out, uint32_t n) { return Take(out, n); }

  // A required field ran past the end: the record is faulty.
  bool Overrun() const { return overrun; }
  // The data has run out (a required or a tolerant field found it ended).
  bool Ended() const { return ended; }

  // Memory only: the read position, moving it, and the bytes left. Seeking
  // past the end answers false and leaves the position alone; a seek clears
  // neither flag.
  size_t Tell() const { return position; }
  bool Seek(size_t offset);
  size_t Left() const { return size - position; }

 protected:
  // For subclasses that override Fetch.
  KZByteReader() = default;
  // Up to n bytes into buffer; answers how many arrived. Fewer than n means
  // the data ended.
  virtual uint32_t Fetch(void* buffer, uint32_t n);

 private:
  // n bytes, or false (and the data marked ended) when fewer arrived.
  bool Take(void* buffer, uint32_t n);
  uint32_t Word(const uint8_t* b, uint32_t n) const;

  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  bool overrun = false;
  bool ended = false;
};
