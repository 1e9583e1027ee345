/*
 * Turns a tree of folders into the bytes of a publication file, in memory or on disk. Callers
 * first fill slots with folders and entries; writing then walks the tree, and each header's length
 * comes from ContentSize before the content itself goes out. Output passes through a sink that
 * drops whatever lies beyond a byte limit, which is how cut files are made. Faults change stored
 * words only, while sizes and offsets are still reckoned from the real content.
 */
#include "tools/container_writer.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orv::writer {

namespace {

// The top two bits of an entry header tell its kind: data, unnamed folder, or neither for a folder
// with an id. The low 30 bits hold the length.
constexpr uint32_t kDataBit = 0x80000000u;
constexpr uint32_t kUnnamedBit = 0x40000000u;
constexpr uint32_t kLengthMask = 0x3FFFFFFFu;

// Low byte first: 0x01020304 is appended as 04 03 02 01.
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A stored length: the real one plus a fault delta, in the 30 bits a header
// holds. Real lengths that do not fit are a misuse of the writer.
uint32_t StoredLength(uint64_t real, int64_t delta) {
  // Only the real length is checked. A delta may take the result below zero or past 30 bits, so
  // callers mask it: 2 with a delta of -3 is stored as 0x3FFFFFFF.
  if (real > kLengthMask) throw std::length_error("container entry longer than 1 GiB");
  return static_cast<uint32_t>(static_cast<int64_t>(real) + delta);
}

}  // namespace

// Where serialised bytes go; stops taking bytes after `limit`.
class Folder::Sink {
 public:
  explicit Sink(uint64_t limit) : limit_(limit) {}
  virtual ~Sink() = default;
  void Put(const void* data, uint64_t n) {
    // This test also keeps the subtraction below from wrapping. With a limit of 10 and 8 bytes
    // written, a 4-byte word loses its last 2 bytes.
    if (written_ >= limit_) return;
    uint64_t take = std::min(n, limit_ - written_);
    Emit(data, take);
    written_ += take;
  }
  void PutU32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Put(b, 4);
  }
  bool Full() const { return written_ >= limit_; }
  virtual bool ok() const { return true; }

 protected:
  virtual void Emit(const void* data, uint64_t n) = 0;

 private:
  uint64_t limit_;
  uint64_t written_ = 0;
};

namespace {

class MemorySink : public Folder::Sink {
 public:
  MemorySink(Bytes& out, uint64_t limit) : Sink(limit), out_(out) {}

 protected:
  void Emit(const void* data, uint64_t n) override {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
  }

 private:
  // Borrowed, so the vector must outlive the sink.
  Bytes& out_;
};

class FileSink : public Folder::Sink {
 public:
  FileSink(std::FILE* f, uint64_t limit) : Sink(limit), f_(f) {}
  bool ok() const override { return ok_; }

 protected:
  void Emit(const void* data, uint64_t n) override {
    // After the first short write nothing more is written, and the failure stays set for WriteFile
    // to read.
    if (ok_ && n > 0 && std::fwrite(data, 1, n, f_) != n) ok_ = false;
  }

 private:
  std::FILE* f_;
  bool ok_ = true;
};

}  // namespace

Record& Record::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

Record& Record::U16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

Record& Record::U32(uint32_t v) {
  PutU32(bytes_, v);
  return *this;
}

Record& Record::Raw(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
  return *this;
}

Record& Record::String(std::string_view s) {
  U32(static_cast<uint32_t>(s.size()));
  return Raw(s.data(), s.size());
}

Record& Record::Code(int16_t category, int16_t type, int32_t number) {
  return I16(category).I16(type).I32(number);
}

Bytes CodeId(int16_t category, int16_t type, int32_t number) {
  return Record().Code(category, type, number).bytes();
}

Bytes ClassId(int16_t category, int16_t type) { return Record().I16(category).I16(type).bytes(); }

Bytes U32Id(uint32_t value) { return Record().U32(value).bytes(); }

Folder& Folder::Data(const Bytes& payload, int64_t extraLength) {
  Item item{Kind::Data, payload, 0, 0, nullptr, extraLength};
  items_.push_back(std::move(item));
  return *this;
}

Folder& Folder::Filler(uint64_t n, uint8_t seed) {
  Item item{Kind::Filler, {}, n, seed, nullptr, 0};
  items_.push_back(std::move(item));
  return *this;
}

Folder& Folder::Sub(const Bytes& id) {
  auto child = std::make_unique<Folder>();
  child->id_ = id;
  child->named_ = true;
  // Taken before the pointer is moved into the item. The folder itself stays on the heap, so the
  // reference holds while items_ grows.
  Folder& ref = *child;
  items_.push_back(Item{Kind::Named, {}, 0, 0, std::move(child), 0});
  return ref;
}

Folder& Folder::Unnamed() {
  auto child = std::make_unique<Folder>();
  Folder& ref = *child;
  items_.push_back(Item{Kind::Unnamed, {}, 0, 0, std::move(child), 0});
  return ref;
}

uint64_t Folder::ContentSize() const {
  uint64_t n = 0;
  for (const Item& item : items_) {
    // Each entry costs a 4-byte header. A 3-byte data entry makes 7 bytes of content; a folder
    // with a 4-byte id around it adds 4 + 4 + 7 = 15 to its parent. Length deltas are left out.
    n += 4;
    switch (item.kind) {
      case Kind::Data: n += item.payload.size(); break;
      case Kind::Filler: n += item.fillerSize; break;
      case Kind::Named: n += item.folder->id_.size() + item.folder->ContentSize(); break;
      case Kind::Unnamed: n += item.folder->ContentSize(); break;
    }
  }
  return n;
}

void Folder::WriteContent(Sink& sink) const {
  for (const Item& item : items_) {
    if (sink.Full()) return;
    switch (item.kind) {
      case Kind::Data:
        // The mask comes before the kind bit is set, so a faulty length cannot turn the entry into
        // another kind.
        sink.PutU32(kDataBit | (StoredLength(item.payload.size(), item.extraLength) & kLengthMask));
        sink.Put(item.payload.data(), item.payload.size());
        break;
      case Kind::Filler: {
        sink.PutU32(kDataBit | (StoredLength(item.fillerSize, item.extraLength) & kLengthMask));
        uint8_t block[65536];
        for (uint64_t done = 0; done < item.fillerSize && !sink.Full();) {
          uint64_t n = std::min<uint64_t>(sizeof block, item.fillerSize - done);
          // The pattern follows the offset within the whole entry, not the block: with seed 0,
          // byte 300 is 0x2C.
          for (uint64_t i = 0; i < n; ++i) block[i] = static_cast<uint8_t>((done + i) & 0xFF) ^ item.fillerSeed;
          sink.Put(block, n);
          done += n;
        }
        break;
      }
      case Kind::Named: {
        const Folder& f = *item.folder;
        // The length of a folder with an id covers the id as well as the entries; an unnamed
        // folder's covers the entries alone.
        uint64_t p = f.id_.size() + f.ContentSize();
        sink.PutU32(StoredLength(p, f.lengthDelta_) & kLengthMask);
        sink.Put(f.id_.data(), f.id_.size());
        f.WriteContent(sink);
        break;
      }
      case Kind::Unnamed: {
        const Folder& f = *item.folder;
        sink.PutU32(kUnnamedBit | (StoredLength(f.ContentSize(), f.lengthDelta_) & kLengthMask));
        f.WriteContent(sink);
        break;
      }
    }
  }
}

Bytes Folder::Content() const {
  Bytes out;
  MemorySink sink(out, UINT64_MAX);
  WriteContent(sink);
  return out;
}

Folder& Container::Slot(uint32_t index) {
  // Grows the table first, so the index below is in range. Asking again for the same slot answers
  // the same folder.
  EmptySlot(index);
  if (!slots_[index]) {
    slots_[index] = std::make_unique<Folder>();
    slots_[index]->id_ = U32Id(index);
    slots_[index]->named_ = true;
  }
  return *slots_[index];
}

void Container::EmptySlot(uint32_t index) {
  // Never shrinks the table or clears a filled slot. Index 3 on an empty container makes four null
  // slots.
  if (slots_.size() <= index) slots_.resize(static_cast<size_t>(index) + 1);
}

namespace {

// Top-level folder: L (id and entries), the id, the entries.
uint64_t TopSize(const Folder& f) { return 4 + 4 + f.ContentSize(); }

}  // namespace

Bytes Container::Serialise(const Faults& faults) const {
  Bytes out;
  MemorySink sink(out, faults.cutAt.value_or(UINT64_MAX));
  Write(sink, faults);
  return out;
}

bool Container::WriteFile(const std::string& path, const Faults& faults) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  FileSink sink(f, faults.cutAt.value_or(UINT64_MAX));
  Write(sink, faults);
  bool ok = sink.ok();
  // Buffered bytes may reach the disk only on closing, so a failure here counts as a failed write
  // too.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

// Slots are written in index order after the table, offsets counted from the
// first byte after the table.
void Container::Write(Folder::Sink& sink, const Faults& faults) const {
  const auto& slots = slots_;
  uint32_t n = static_cast<uint32_t>(slots.size());
  sink.PutU32(version_);
  // A false count changes this word alone; the table below still has n entries.
  sink.PutU32(faults.slotCount.value_or(n));
  uint64_t offset = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t stored = 0xFFFFFFFFu;
    if (slots[i]) {
      stored = static_cast<uint32_t>(offset);
      // Empty slots take no space and keep the all-ones mark. With slot 0 empty and slot 1 holding
      // 10 bytes of content, slot 1 is at offset 0 and slot 2 at 18. This order must match the
      // second loop's.
      offset += TopSize(*slots[i]);
    }
    auto o = faults.slotOffset.find(i);
    if (o != faults.slotOffset.end()) stored = o->second;
    sink.PutU32(stored);
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (!slots[i] || sink.Full()) continue;
    const Folder& f = *slots[i];
    // Counts the id but not the length word itself, hence 4 less than TopSize.
    uint64_t l = 4 + f.ContentSize();
    auto d = faults.topLengthDelta.find(i);
    sink.PutU32(static_cast<uint32_t>(static_cast<int64_t>(l) + (d == faults.topLengthDelta.end() ? 0 : d->second)));
    auto id = faults.storedId.find(i);
    sink.PutU32(id == faults.storedId.end() ? i : id->second);
    f.WriteContent(sink);
  }
}

}  // namespace orv::writer
