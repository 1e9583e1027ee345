/*
 * Checks how ORVString reads itself from a record: a four-byte little-endian length, then that
 * many characters. RecordFile serves the reads from one byte string and keeps its position between
 * them, Word builds the length prefix, and the tests look at the length, the buffer and the
 * exception that come out. A table covers short and damaged records, a second test long texts and
 * oversized lengths, and the last one exchanges values with KZString.
 */
#include "orvfile/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"

namespace {

// A record's data as an ORVFile: reads come from one byte string.
class RecordFile : public ORVFile {
 public:
  explicit RecordFile(std::string bytes) : data(std::move(bytes)) {}
  int32_t Open(int32_t, int32_t) override { return 1; }
  void Close() override {}
  void Write(const void*, uint32_t) override {}
  // A shortage throws only after Read has copied and consumed what was left, so pos then stands at
  // the end of the data.
  void ReadExact(void* buffer, uint32_t n) override {
    uint32_t got;
    Read(buffer, n, got);
    if (got < n) throw ORVFileIncompleteReadException();
  }
  // Delivers at most what is left and never throws; at the end got is 0. pos cannot pass
  // data.size(), which keeps the unsigned subtraction from wrapping.
  void Read(void* buffer, uint32_t n, uint32_t& got) override {
    size_t left = data.size() - pos;
    got = static_cast<uint32_t>(n < left ? n : left);
    std::memcpy(buffer, data.data() + pos, got);
    pos += got;
    // Keeps the size asked for, not the size delivered, so an oversized request shows even when
    // the record is short.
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

// Lowest byte first: Word(3) gives the bytes 3, 0, 0, 0.
std::string Word(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

TEST(ORVStringTest, ReadTable) {
  struct Case {
    const char* name;
    std::string record;
    bool throws;
    int32_t length;
    std::string text;  // "<null>": NULL buffer
  };
  // A missing or partial length word gives an empty string without an exception, while a length
  // that promises more characters than follow must throw.
  const Case cases[] = {
      {"no length word", "", false, 0, "<null>"},
      {"half a length word", std::string("\x03\x00", 2), false, 0, "<null>"},
      {"length 0", Word(0), false, 0, "<null>"},
      {"plain", Word(3) + "abc", false, 3, "abc"},
      {"embedded NUL keeps the length", Word(3) + std::string("a\0b", 3), false, 3, std::string("a\0b", 3)},
      {"characters cut short", Word(5) + "ab", true, 0, "<null>"},
      {"length past the record", Word(0xFFFFFFFFu) + "abc", true, 0, "<null>"},
      {"length past the int32 range", Word(0x80000000u), true, 0, "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordFile file(c.record);
    // Starts with a value, so each row also proves that the old text is gone, even after a throw.
    ORVString s("old");
    bool threw = false;
    try {
      s.Read(file);
    } catch (const ORVFileIncompleteReadException&) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws);
    EXPECT_EQ(s.Length(), c.length);
    if (c.text == "<null>") {
      EXPECT_EQ(s.CStr(), nullptr);
    } else {
      ASSERT_NE(s.CStr(), nullptr);
      EXPECT_EQ(std::string(s.CStr(), static_cast<size_t>(s.Length())), c.text);
      EXPECT_EQ(s.CStr()[s.Length()], '\0');
    }
  }
}

TEST(ORVStringTest, LongStringsAcrossPieces) {
  std::string text(200000, 'q');
  text[100000] = 'r';
  RecordFile file(Word(static_cast<uint32_t>(text.size())) + text + "next");
  ORVString s;
  s.Read(file);
  ASSERT_EQ(s.Length(), 200000);
  EXPECT_EQ(std::string(s.CStr(), 200000), text);
  // The next field follows directly.
  char tail[4];
  file.ReadExact(tail, 4);
  EXPECT_EQ(std::string(tail, 4), "next");
  // A length word far past the record is not trusted with one allocation.
  RecordFile liar(Word(0x7FFFFFF0u) + "short");
  ORVString t;
  EXPECT_THROW(t.Read(liar), ORVFileIncompleteReadException);
  EXPECT_LE(liar.largestRead, 64u * 1024u);
}

TEST(ORVStringTest, BehavesAsAKZString) {
  ORVString a("abc");
  KZString k(a);
  EXPECT_TRUE(k == "abc");
  ORVString b;
  b = k;
  EXPECT_TRUE(b == a);
  b = "x";
  EXPECT_EQ(b.Length(), 1);
}

}  // namespace
