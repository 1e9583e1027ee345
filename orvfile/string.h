// ORVString: a KZString as stored in a publication record, a u32 length and
// that many bytes without a terminator.
#pragma once

#include "library/string.h"

class ORVFile;

// Destroyed as a KZString; never delete one through a KZString*.
class ORVString : public KZString {
 public:
  ORVString() = default;
  ORVString(const char* s) : KZString(s) {}
  ORVString(const KZString& s) : KZString(s) {}
  ORVString(const ORVString& s) : KZString(s) {}
  ORVString& operator=(const ORVString& s) {
    KZString::operator=(s);
    return *this;
  }
  ORVString& operator=(const KZString& s) {
    KZString::operator=(s);
    return *this;
  }
  ORVString& operator=(const char* s) {
    KZString::operator=(s);
    return *this;
  }

  // A record that ends before the length word gives the empty string. The
  // length stays as stored even when the characters hold a NUL. A length
  // past the data left throws ORVFileIncompleteReadException without
  // allocating for it; the string is then empty.
  virtual void Read(ORVFile& file);
};
