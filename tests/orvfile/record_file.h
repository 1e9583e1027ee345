// A record's bytes as an ORVFile, for readers under test.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"

// A record's data as an ORVFile: reads come from one byte string.
class RecordFile : public ORVFile {
 public:
  explicit RecordFile(std::string bytes) : data(std::move(bytes)) {}
  int32_t Open(int32_t, int32_t) override { return 1; }
  void Close() override {}
  void Write(const void*, uint32_t) override {}
  // A short read still copies what is there and moves to the end before it throws: with 2 bytes
  // left, a request for 4 copies 2, and the next read finds none.
  void ReadExact(void* buffer, uint32_t n) override {
    uint32_t got;
    Read(buffer, n, got);
    if (got < n) throw ORVFileIncompleteReadException();
  }
  // The amount is capped at what is left, so pos never passes the end and the subtraction cannot
  // wrap. largestRead notes the size requested, even when fewer bytes are delivered.
  void Read(void* buffer, uint32_t n, uint32_t& got) override {
    size_t left = data.size() - pos;
    got = static_cast<uint32_t>(n < left ? n : left);
    std::memcpy(buffer, data.data() + pos, got);
    pos += got;
    largestRead = std::max(largestRead, n);
  }
  void OpenFolder(const void*, uint32_t, int32_t, int32_t, int32_t) override {}
  int32_t CloseFolder() override { return 0; }
  int32_t FindFirstFolder(void*, uint32_t) override { return 0; }
  int32_t FindNextFolder(void*, uint32_t) override { return 0; }
  int32_t IsCompiled() override { return 1; }
  uint32_t GetVersion() override { return 0; }
  void GetDataSize(uint32_t& size) override { size = static_cast<uint32_t>(data.size()); }
  int32_t SeekData(int32_t, int32_t) override { return 0; }

  std::string data;
  size_t pos = 0;
  uint32_t largestRead = 0;
};

// Puts the lowest byte first, whatever the host's byte order: 640 is 0x280 and becomes 80 02 00
// 00.
inline std::string Word(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
