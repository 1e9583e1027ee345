// The publication writer: builds a container as a tree of folders and
// serialises it bottom-up into the byte layout the player reads. It can also
// write faulty files on request, for tests of the reader's failure paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::writer {

using Bytes = std::vector<uint8_t>;

// Little-endian record bytes, appended field by field.
class Record {
 public:
  Record& U8(uint8_t v);
  Record& U16(uint16_t v);
  Record& U32(uint32_t v);
  Record& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
  Record& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Record& Raw(const void* data, size_t n);
  Record& Raw(const Bytes& b) { return Raw(b.data(), b.size()); }
  // A length-prefixed string: u32 length, then the bytes, no NUL.
  Record& String(std::string_view s);
  // An 8-byte object code: i16 category, i16 type, i32 number.
  Record& Code(int16_t category, int16_t type, int32_t number);

  const Bytes& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

// Folder ids.
Bytes CodeId(int16_t category, int16_t type, int32_t number);  // 8 bytes
Bytes ClassId(int16_t category, int16_t type);                 // 4 bytes
Bytes U32Id(uint32_t value);                                   // 4 bytes

// One folder's entries, in stored order.
class Folder {
 public:
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // A data entry; extraLength is added to its stored length (a length that
  // runs past its folder when positive). Returns this folder.
  Folder& Data(const Bytes& payload, int64_t extraLength = 0);
  Folder& Data(const Record& r, int64_t extraLength = 0) { return Data(r.bytes(), extraLength); }
  // A data entry of n bytes, each (offset & 0xFF) ^ seed, generated while
  // writing: large files without holding them in memory.
  Folder& Filler(uint64_t n, uint8_t seed = 0);

  // Sub-folders; each returns the new child.
  Folder& Sub(const Bytes& id);  // with an id (any length)
  Folder& Object(int16_t category, int16_t type, int32_t number) { return Sub(CodeId(category, type, number)); }
  Folder& Class(int16_t category, int16_t type) { return Sub(ClassId(category, type)); }
  Folder& Unnamed();             // without an id

  // Fault: add delta to this folder's stored length (header payload length).
  Folder& LengthDelta(int64_t delta) {
    lengthDelta_ = delta;
    return *this;
  }

  // The entries with their headers (the folder's content).
  Bytes Content() const;
  uint64_t ContentSize() const;

  class Sink;  // where serialised bytes go

 private:
  friend class Container;
  enum class Kind { Data, Filler, Named, Unnamed };
  struct Item {
    Kind kind;
    Bytes payload;                    // data entries
    uint64_t fillerSize = 0;          // filler entries
    uint8_t fillerSeed = 0;
    std::unique_ptr<Folder> folder;   // sub-folders
    int64_t extraLength = 0;          // data entries
  };
  void WriteContent(Sink& sink) const;
  Bytes id_;
  bool named_ = false;
  int64_t lengthDelta_ = 0;
  std::vector<Item> items_;
};

// Knobs for faulty files.
struct Faults {
  std::optional<size_t> cutAt;                 // keep only the first cutAt bytes
  std::optional<uint32_t> slotCount;           // N word written in place of the real one
  std::map<uint32_t, uint32_t> storedId;       // slot -> id written in that top-level folder
  std::map<uint32_t, int64_t> topLengthDelta;  // slot -> added to the folder's L word
  std::map<uint32_t, uint32_t> slotOffset;     // slot -> offset written in the slot table
};

// The whole file: a version word and top-level slots.
class Container {
 public:
  explicit Container(uint32_t version = 0) : version_(version) {}

  // The folder of slot index; slots below it that were never asked for are
  // empty. Its stored id is the slot index (4 bytes).
  Folder& Slot(uint32_t index);
  // Make sure slot index exists, empty.
  void EmptySlot(uint32_t index);
  uint32_t SlotCount() const { return static_cast<uint32_t>(slots_.size()); }
  void SetVersion(uint32_t version) { version_ = version; }

  Bytes Serialise(const Faults& faults = {}) const;
  // Answers false (and writes nothing useful) when the file cannot be written.
  bool WriteFile(const std::string& path, const Faults& faults = {}) const;

 private:
  void Write(Folder::Sink& sink, const Faults& faults) const;

  uint32_t version_;
  std::vector<std::unique_ptr<Folder>> slots_;  // null: empty slot
};

}  // namespace orv::writer
