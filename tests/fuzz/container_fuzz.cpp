// Fuzzes the container reader over an in-memory file: open, walk every
// top-level folder, its records, its sub-folders found by the find walk and
// its unnamed ones. Only file exceptions may leave the reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "orvfile/compiled_file.h"
#include "orvfile/file.h"
#include "orvfile/file_exception.h"

namespace {

// Holds its own copy of the input. The position is 64 bits wide and may lie past the end, where
// reads deliver nothing.
class MemoryFile : public KZFile {
 public:
  MemoryFile(const uint8_t* data, size_t n) : KZFile(KZString("fuzz.orv")), bytes(data, data + n) {}
  int32_t Open(int32_t flags) override {
    // Opens are counted, and only the one that takes the count from 0 to 1 sets the flags.
    if (openCount++ == 0) openFlags = flags;
    size = static_cast<int32_t>(bytes.size());
    return 1;
  }
  void Close() override {
    if (openCount > 0) --openCount;
  }
  // Returns 1 even at the end of the data; callers can tell a short read only from got.
  int32_t Read(void* buffer, uint32_t n, uint32_t& got) override {
    got = 0;
    if (pos < bytes.size()) {
      got = static_cast<uint32_t>(std::min<uint64_t>(n, bytes.size() - pos));
      std::memcpy(buffer, bytes.data() + pos, got);
      pos += got;
    }
    return 1;
  }
  int32_t Write(const void*, uint32_t, uint32_t& written) override {
    written = 0;
    return 0;
  }
  // Mode 0 counts from the start, 1 from the position, any other from the end. Mode 0 takes the
  // offset as unsigned, so 0x80000000 means 2 GiB in, not a negative place. A target before the
  // start is refused and leaves the position alone.
  int32_t Seek(int32_t offset, int32_t mode) override {
    int64_t base = mode == 0 ? 0 : mode == 1 ? int64_t(pos) : int64_t(bytes.size());
    int64_t target = mode == 0 ? int64_t(uint32_t(offset)) : base + offset;
    if (target < 0) return 0;
    pos = static_cast<uint64_t>(target);
    return 1;
  }
  int32_t GetSizeAndTime(int32_t& s, int32_t& m) override {
    s = static_cast<int32_t>(bytes.size());
    m = 0;
    return 1;
  }
  int32_t Exists() override { return 1; }
  int32_t Tell() override { return static_cast<int32_t>(pos); }

 private:
  std::vector<uint8_t> bytes;
  uint64_t pos = 0;
};

// Reads at most 64 * 512 = 32768 bytes, which bounds the time spent on one folder.
void Drain(ORVFile& f) {
  uint8_t buf[512];
  for (int i = 0; i < 64; ++i) {
    uint32_t got = 0;
    f.Read(buf, sizeof buf, got);
    if (got == 0) break;
  }
  f.SeekData(0, 0);
  f.SeekData(-3, 2);
}

// Reads the folder's data, then opens, walks and closes its sub-folders one at a time. Calls start
// at depth 0, and at depth 6 only the data is read, which ends the recursion on deeply nested
// input.
void Walk(ORVFile& f, int depth) {
  try {
    Drain(f);
  } catch (ORVFileException&) {
  }
  if (depth > 5) return;
  std::vector<std::vector<uint8_t>> ids;
  uint8_t id[8];
  // The ids are gathered before any folder is opened, so the find walk is over, or stopped at 16,
  // before the current folder changes.
  for (int32_t more = f.FindFirstFolder(id, 8); more && ids.size() < 16; more = f.FindNextFolder(id, 8))
    ids.emplace_back(id, id + 8);
  for (auto& i : ids) {
    try {
      f.OpenFolder(i.data(), 8, 0, depth & 1, 1);
    } catch (ORVFileException&) {
      continue;
    }
    Walk(f, depth + 1);
    f.CloseFolder();
  }
  for (int n = 0; n < 8; ++n) {
    try {
      f.OpenFolder(nullptr, 0, 0, n & 1, 1);
    } catch (ORVFileException&) {
      // Ends at the first refusal, whereas the loop over ids skips a bad one and goes on.
      break;
    }
    Walk(f, depth + 1);
    f.CloseFolder();
  }
  try {
    uint8_t four[4] = {0, 0, 0, 0};
    f.OpenFolder(four, 4, 0, 0, 1);
    Walk(f, depth + 1);
    f.CloseFolder();
  } catch (ORVFileException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ORVCompiledFile file(new MemoryFile(data, size));
  if (!file.Open(0, 0)) return 0;
  uint32_t slots = std::min<uint32_t>(file.GetSlotCount(), 8);
  // Goes one past the capped count: with 3 slots it tries ids 0 to 3.
  for (uint32_t i = 0; i <= slots; ++i) {
    uint8_t id[4] = {uint8_t(i), 0, 0, 0};
    try {
      file.OpenFolder(id, 4, 0, i & 1, 1);
    } catch (ORVFileException&) {
      continue;
    }
    Walk(file, 0);
    file.CloseFolder();
    // Each successful open above has had its close, so any other depth means the reader lost
    // count.
    if (file.Depth() != 0) __builtin_trap();
  }
  return 0;
}
