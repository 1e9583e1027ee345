/*
 * Decodes little-endian fields from memory or from a subclass's source. Each read goes through
 * Take, which asks Fetch for the bytes and marks the data ended at the first short answer.
 * Required reads turn that failure into an overrun, while the Or variants return their fallback
 * and leave the overrun flag alone.
 */
#include "library/byte_reader.h"

#include <cstring>
#include <memory>

namespace {

// Characters are read in pieces, so a length word larger than the data
// costs at most twice what the data really holds.
constexpr uint32_t kStringPiece = 64 * 1024;
// The string's own length field is an int32 that also counts the NUL.
constexpr uint32_t kLongestString = INT32_MAX - 1;

}  // namespace

// A null pointer counts as zero bytes whatever n says, so the first read finds the end instead of
// touching memory.
KZByteReader::KZByteReader(const void* bytes, size_t n) : data(static_cast<const uint8_t*>(bytes)), size(bytes ? n : 0) {}

uint32_t KZByteReader::Fetch(void* buffer, uint32_t n) {
  // Cannot wrap: Seek refuses offsets past size, and Fetch advances by no more than what is left.
  size_t left = size - position;
  uint32_t got = n < left ? n : static_cast<uint32_t>(left);
  if (got) std::memcpy(buffer, data + position, got);
  position += got;
  return got;
}

bool KZByteReader::Take(void* buffer, uint32_t n) {
  // Once the data has ended, Fetch is not called again. Reads therefore keep failing even after a
  // Seek back to valid bytes.
  uint32_t got = ended ? 0 : Fetch(buffer, n);
  if (got >= n) return true;
  // A cut field is no field: nothing of it is kept.
  std::memset(buffer, 0, n);
  ended = true;
  return false;
}

uint32_t KZByteReader::Word(const uint8_t* b, uint32_t n) const {
  uint32_t v = 0;
  // Lowest byte first: 0x34, 0x12 gives 0x1234. The cast comes before the shift because a promoted
  // byte is a signed int, and shifting 0x80 or more by 24 would reach its sign bit.
  for (uint32_t i = 0; i < n; ++i) v |= uint32_t(b[i]) << (8 * i);
  return v;
}

uint8_t KZByteReader::U8() {
  uint8_t b[1];
  if (!Take(b, 1)) overrun = true;
  return b[0];
}

uint16_t KZByteReader::U16() {
  uint8_t b[2];
  if (!Take(b, 2)) overrun = true;
  return static_cast<uint16_t>(Word(b, 2));
}

uint32_t KZByteReader::U32() {
  uint8_t b[4];
  if (!Take(b, 4)) overrun = true;
  return Word(b, 4);
}

void KZByteReader::Bytes(void* out, uint32_t n) {
  if (n && !Take(out, n)) overrun = true;
}

void KZByteReader::Skip(uint32_t n) {
  // Skipped bytes are really read, since a source behind Fetch may only move forward. Skipping 600
  // takes pieces of 256, 256 and 88.
  uint8_t scratch[256];
  while (n) {
    uint32_t piece = n < sizeof(scratch) ? n : uint32_t(sizeof(scratch));
    if (!Take(scratch, piece)) {
      overrun = true;
      return;
    }
    n -= piece;
  }
}

uint8_t KZByteReader::U8Or(uint8_t fallback) {
  uint8_t b[1];
  return Take(b, 1) ? b[0] : fallback;
}

uint16_t KZByteReader::U16Or(uint16_t fallback) {
  uint8_t b[2];
  return Take(b, 2) ? static_cast<uint16_t>(Word(b, 2)) : fallback;
}

uint32_t KZByteReader::U32Or(uint32_t fallback) {
  uint8_t b[4];
  return Take(b, 4) ? Word(b, 4) : fallback;
}

double KZByteReader::F64Or(double fallback) {
  uint8_t b[8];
  if (!Take(b, 8)) return fallback;
  // The low word is stored first. The bits are then copied, not converted, into the double.
  const uint64_t bits = uint64_t(Word(b + 4, 4)) << 32 | Word(b, 4);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void KZByteReader::String(KZString& out) {
  out.Clear();
  uint8_t word[4];
  if (!Take(word, 4)) return;
  const uint32_t stored = Word(word, 4);
  if (stored == 0) return;
  if (stored > kLongestString) {
    overrun = true;
    return;
  }
  uint32_t capacity = stored < kStringPiece ? stored : kStringPiece;
  std::unique_ptr<char[]> chars(new char[capacity + 1]);
  uint32_t have = 0;
  while (have < stored) {
    uint32_t piece = stored - have < kStringPiece ? stored - have : kStringPiece;
    if (piece > capacity - have) {
      // Doubles until past half the stored length, then goes straight to it, so the doubling
      // cannot overflow. For 200000 characters the capacity runs 65536, 131072, 200000, and each
      // step happens only after the earlier pieces really arrived.
      uint32_t grown = capacity > stored / 2 ? stored : capacity * 2;
      if (grown < have + piece) grown = have + piece;
      std::unique_ptr<char[]> bigger(new char[grown + 1]);
      std::memcpy(bigger.get(), chars.get(), have);
      chars = std::move(bigger);
      capacity = grown;
    }
    if (!Take(chars.get() + have, piece)) {
      overrun = true;
      return;
    }
    have += piece;
  }
  chars[stored] = '\0';
  // Ownership leaves the unique_ptr only here; the early returns above free the buffer and leave
  // out cleared.
  out.Adopt(chars.release(), static_cast<int32_t>(stored));
}

bool KZByteReader::Seek(size_t offset) {
  if (offset > size) return false;
  position = offset;
  return true;
}
