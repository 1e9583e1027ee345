// An object's identity: category and type (together the class code) and an
// object number, stored as 8 bytes i16, i16, i32 little-endian. The first 4
// stored bytes are the class code; codes serve as folder ids.
#pragma once

#include <cstdint>

class ORVFile;

class ORVObjectCode {
 public:
  // Not set: all fields -1.
  ORVObjectCode() : category(-1), type(-1), number(-1) {}
  ORVObjectCode(int16_t c, int16_t t, int32_t n) : category(c), type(t), number(n) {}
  // From a class code (category in the low 16 bits) and a number.
  static ORVObjectCode FromClassId(uint32_t classId, int32_t number) {
    return ORVObjectCode(static_cast<int16_t>(classId & 0xFFFF), static_cast<int16_t>(classId >> 16), number);
  }

  uint32_t GetClassId() const { return uint32_t(uint16_t(category)) | uint32_t(uint16_t(type)) << 16; }
  bool Equals(const ORVObjectCode& other) const {
    return category == other.category && type == other.type && number == other.number;
  }
  bool operator==(const ORVObjectCode& other) const { return Equals(other); }
  bool operator!=(const ORVObjectCode& other) const { return !Equals(other); }
  bool IsNotSet() const { return category == -1 && type == -1 && number == -1; }
  bool IsNone() const { return category == 0 && type == 0 && number == 0; }

  // The 8 stored bytes.
  void Store(uint8_t out[8]) const;
  void Load(const uint8_t in[8]);

  int16_t category;
  int16_t type;
  int32_t number;
};
static_assert(sizeof(ORVObjectCode) == 8, "an object code is stored as 8 bytes");

// Opens one folder by code and closes it when the scope ends, also when an
// exception leaves. It closes down to the depth it found, so a reader that
// left a child open cannot make it close the wrong folder.
class ORVFolderScope {
 public:
  explicit ORVFolderScope(ORVFile* file) : file(file), open(0), depth(0) {}
  ~ORVFolderScope();
  ORVFolderScope(const ORVFolderScope&) = delete;
  ORVFolderScope& operator=(const ORVFolderScope&) = delete;

  // idLength 0, 4 (the class code) or 8 (the full code).
  void Open(const ORVObjectCode& code, uint32_t idLength, int32_t create, int32_t inMemory, int32_t indexData);
  void Close();
  bool IsOpen() const { return open != 0; }

 private:
  ORVFile* file;
  int32_t open;
  int32_t depth;  // open folders below which this scope's folder lies
};
