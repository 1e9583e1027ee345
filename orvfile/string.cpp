#include "orvfile/string.h"

#include <cstdint>
#include <cstring>

#include "library/auto_ptr.h"
#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"

namespace {

// Characters are read in pieces, so a length word larger than the record
// costs at most twice what the record really holds.
constexpr uint64_t kReadPiece = 64 * 1024;

}  // namespace

void ORVString::Read(ORVFile& file) {
  Clear();
  uint8_t word[4];
  try {
    file.ReadExact(word, 4);
  } catch (const ORVFileNonFatalException&) {
    return;
  }
  const uint64_t stored = static_cast<uint64_t>(word[0]) | static_cast<uint64_t>(word[1]) << 8 |
                          static_cast<uint64_t>(word[2]) << 16 | static_cast<uint64_t>(word[3]) << 24;
  if (stored == 0) return;
  // The length must fit the string's own length field.
  if (stored > static_cast<uint64_t>(INT32_MAX) - 1) throw ORVFileIncompleteReadException();

  uint64_t capacity = stored < kReadPiece ? stored : kReadPiece;
  KZAutoArrayPtr<char> chars(new char[capacity + 1]);
  uint64_t have = 0;
  while (have < stored) {
    uint64_t piece = stored - have;
    if (piece > kReadPiece) piece = kReadPiece;
    if (have + piece > capacity) {
      uint64_t grown = capacity * 2;
      if (grown > stored) grown = stored;
      if (grown < have + piece) grown = have + piece;
      KZAutoArrayPtr<char> bigger(new char[grown + 1]);
      std::memcpy(bigger.Get(), chars.Get(), have);
      chars.Reset(bigger.Release());
      capacity = grown;
    }
    file.ReadExact(chars.Get() + have, static_cast<uint32_t>(piece));
    have += piece;
  }
  chars.Get()[stored] = '\0';
  Adopt(chars.Release(), static_cast<int32_t>(stored));
}
