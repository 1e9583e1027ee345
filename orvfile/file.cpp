/*
 * Supplies the defaults of KZFile, a 64-bit size and an identity test, both built on the
 * subclass's GetSizeAndTime; -1 marks a size or time not yet known.
 */
#include "orvfile/file.h"

KZFile::KZFile(const KZString& p) : path(p), openFlags(0), openCount(0), size(-1), modified(-1) {}

KZFile::~KZFile() = default;

int64_t KZFile::GetFullSize() {
  int32_t s, m;
  return GetSizeAndTime(s, m) ? s : -1;
}

int32_t KZFile::IsSameFile(KZFile& other) {
  if (!(path == other.path)) return 0;
  int32_t mySize, myTime, otherSize, otherTime;
  if (!GetSizeAndTime(mySize, myTime) || !other.GetSizeAndTime(otherSize, otherTime)) return 0;
  return mySize == otherSize && myTime == otherTime;
}
