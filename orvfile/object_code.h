// An object's identity: category and type (together the class code) and an
// object number, stored as 8 bytes i16, i16, i32 little-endian. The first 4
// stored bytes are the class code; codes serve as folder ids.
#pragma once

#include <cstdint>
#include <string>

class ORVFile;

class ORVObjectCode {
 public:
  // Not set: all fields -1.
  constexpr ORVObjectCode() : category(-1), type(-1), number(-1) {}
  constexpr ORVObjectCode(int16_t c, int16_t t, int32_t n) : category(c), type(t), number(n) {}
  // From a class code (category in the low 16 bits) and a number.
  static constexpr ORVObjectCode FromClassId(uint32_t classId, int32_t number) {
    return ORVObjectCode(static_cast<int16_t>(classId & 0xFFFF), static_cast<int16_t>(classId >> 16), number);
  }

  constexpr uint32_t GetClassId() const { return uint32_t(uint16_t(category)) | uint32_t(uint16_t(type)) << 16; }
  constexpr bool Equals(const ORVObjectCode& other) const {
    return category == other.category && type == other.type && number == other.number;
  }
  bool operator==(const ORVObjectCode& other) const { return Equals(other); }
  bool operator!=(const ORVObjectCode& other) const { return !Equals(other); }
  bool IsNotSet() const { return category == -1 && type == -1 && number == -1; }
  bool IsNone() const { return category == 0 && type == 0 && number == 0; }

  // The 8 stored bytes.
  void Store(uint8_t out[8]) const;
  void Load(const uint8_t in[8]);
  // "category,type,number", as traces show codes.
  std::string Text() const;

  int16_t category;
  int16_t type;
  int32_t number;
};
static_assert(sizeof(ORVObjectCode) == 8, "an object code is stored as 8 bytes");

// The codes with a fixed meaning: the reserved receivers, the views' and the
// special target views of the system's own go-to-page actions.
namespace orv::code {
constexpr ORVObjectCode kNone{0, 0, 0};
constexpr ORVObjectCode kPlayer{0, 0, 1};
constexpr ORVObjectCode kSoundManager{0, 0, 2};
constexpr ORVObjectCode kScoreManager{0, 0, 4};
constexpr ORVObjectCode kPrinter{0, 0, 12};
constexpr ORVObjectCode kLaunchManager{0, 0, 13};
constexpr ORVObjectCode kBookmarks{0, 0, 14};
// The target view the system's go-to actions carry; the page change does
// not consult it.
constexpr ORVObjectCode kAnyView{0, 0, 5};
// The target view of the first page when the player has no saver window.
constexpr ORVObjectCode kNoSaverView{0, 0, 6};
// Views are (0,3,n): the main view is 1, a chapter's own window its number.
constexpr int16_t kViewType = 3;
constexpr ORVObjectCode kMainView{0, kViewType, 1};
constexpr ORVObjectCode ViewOfChapter(int32_t chapter) { return ORVObjectCode(0, kViewType, chapter); }
}  // namespace orv::code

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
  // The next unnamed sub-folder of the open folder, its data indexed.
  void OpenNext() { Open(ORVObjectCode(), 0, 0, 0, 1); }
  void Close();
  bool IsOpen() const { return open != 0; }

 private:
  ORVFile* file;
  int32_t open;
  int32_t depth;  // open folders below which this scope's folder lies
};
