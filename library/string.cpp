#include "library/string.h"

#include <cstdint>
#include <cstring>

#include "library/auto_ptr.h"
#include "library/exception.h"

namespace {

// Lengths are summed in 64 bits; one that does not fit the int32 length
// field fails as an allocation of that size would.
int32_t CheckedLength(uint64_t n) {
  if (n >= static_cast<uint64_t>(INT32_MAX)) throw ORVNewFailException(static_cast<size_t>(n + 1));
  return static_cast<int32_t>(n);
}

// A buffer of n + 1 bytes holding n bytes of data and a NUL.
char* CopyOf(const char* data, size_t n) {
  char* p = new char[n + 1];
  if (n) std::memcpy(p, data, n);
  p[n] = '\0';
  return p;
}

}  // namespace

KZString::KZString() : buffer(nullptr), length(0) {}

KZString::KZString(const char* s) : buffer(nullptr), length(0) {
  if (!s) return;
  size_t n = std::strlen(s);
  int32_t checked = CheckedLength(n);
  buffer = CopyOf(s, n);
  length = checked;
}

KZString::KZString(const char* data, int32_t n) : buffer(nullptr), length(0) { Assign(data, n); }

// Copies the whole length, so a string read with an embedded NUL keeps its tail.
KZString::KZString(const KZString& other) : buffer(nullptr), length(0) {
  if (other.length > 0 && other.buffer) {
    buffer = CopyOf(other.buffer, static_cast<size_t>(other.length));
    length = other.length;
  }
}

KZString::~KZString() { Clear(); }

void KZString::Adopt(char* newBuffer, int32_t newLength) {
  delete[] buffer;
  buffer = newBuffer;
  length = newLength;
}

// The new text is copied before the old buffer goes, so assigning a string
// its own text (or a failed allocation) loses nothing.
KZString& KZString::operator=(const char* s) {
  if (!s) {
    Clear();
    return *this;
  }
  size_t n = std::strlen(s);
  int32_t checked = CheckedLength(n);
  Adopt(CopyOf(s, n), checked);
  return *this;
}

KZString& KZString::operator=(const KZString& other) {
  if (this == &other) return *this;
  if (other.length > 0 && other.buffer)
    Adopt(CopyOf(other.buffer, static_cast<size_t>(other.length)), other.length);
  else
    Clear();
  return *this;
}

void KZString::Assign(const char* data, int32_t n) {
  if (n <= 0 || !data) {
    Clear();
    return;
  }
  char* p = CopyOf(data, static_cast<size_t>(n));
  Adopt(p, static_cast<int32_t>(std::strlen(p)));
}

KZString& KZString::operator+=(const KZString& other) {
  if (other.length <= 0 || !other.buffer) return *this;
  size_t own = static_cast<size_t>(length);
  size_t add = static_cast<size_t>(other.length);
  int32_t total = CheckedLength(static_cast<uint64_t>(own) + add);
  KZAutoArrayPtr<char> joined(new char[own + add + 1]);
  if (own) std::memcpy(joined.Get(), buffer, own);
  std::memcpy(joined.Get() + own, other.buffer, add);
  joined.Get()[own + add] = '\0';
  Adopt(joined.Release(), total);
  return *this;
}

KZString& KZString::operator+=(const char* s) {
  if (!s || !*s) return *this;
  size_t own = static_cast<size_t>(length);
  size_t add = std::strlen(s);
  int32_t total = CheckedLength(static_cast<uint64_t>(own) + add);
  KZAutoArrayPtr<char> joined(new char[own + add + 1]);
  if (own) std::memcpy(joined.Get(), buffer, own);
  std::memcpy(joined.Get() + own, s, add + 1);
  Adopt(joined.Release(), total);
  return *this;
}

bool KZString::operator==(const KZString& other) const {
  if (length != other.length) return false;
  if (length == 0) return true;
  return std::strncmp(buffer, other.buffer, static_cast<size_t>(length)) == 0;
}

// A NULL s counts as "".
bool KZString::operator==(const char* s) const {
  if (!s) s = "";
  if (length == 0 && !*s) return true;
  return std::strcmp(CStrOrEmpty(), s) == 0;
}

bool KZString::operator!=(const KZString& other) const { return !(*this == other); }

void KZString::Clear() {
  delete[] buffer;
  buffer = nullptr;
  length = 0;
}
