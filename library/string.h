// KZString: a heap character buffer with its length.
#pragma once

#include <cstdint>

class KZString {
 public:
  KZString();
  KZString(const char* s);
  KZString(const char* data, int32_t n);
  KZString(const KZString& other);
  ~KZString();

  KZString& operator=(const char* s);
  KZString& operator=(const KZString& other);

  // Copies n bytes and a NUL; a NUL among them shortens the string.
  void Assign(const char* data, int32_t n);

  KZString& operator+=(const KZString& other);
  KZString& operator+=(const char* s);

  bool operator==(const KZString& other) const;
  bool operator==(const char* s) const;
  bool operator!=(const KZString& other) const;

  void Clear();

  // NULL for the empty string.
  const char* CStr() const { return buffer; }
  // Never NULL: for handing the text to C functions.
  const char* CStrOrEmpty() const { return buffer ? buffer : ""; }
  int32_t Length() const { return length; }

 protected:
  // The record reader installs the characters it read, NULs and all.
  friend class KZByteReader;
  // Installs an owned buffer of length + 1 bytes, freeing the old one.
  void Adopt(char* newBuffer, int32_t newLength);

  char* buffer;
  int32_t length;
};
