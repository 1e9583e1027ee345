#include "library/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteReader, ReadsLittleEndianFieldsInOrder) {
  const Bytes b = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x80};
  KZByteReader r(b.data(), b.size());
  EXPECT_EQ(r.U8(), 0x7F);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U32(), 0x12345678u);
  EXPECT_EQ(r.I16(), -2);
  EXPECT_EQ(r.I16(), -1);
  EXPECT_EQ(r.I16Or(7), 7);  // one byte left: a cut field is absent
  EXPECT_TRUE(r.Ended());
  EXPECT_FALSE(r.Overrun());
}

// Past the end a required field answers 0, even when part of it arrived, and
// sets the flag; every later field then finds the data ended.
TEST(ByteReader, RequiredFieldPastTheEndAnswersZeroAndSetsTheFlag) {
  const Bytes b = {0x11, 0x22, 0x33};
  KZByteReader r(b.data(), b.size());
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_TRUE(r.Overrun());
  EXPECT_TRUE(r.Ended());
  EXPECT_EQ(r.U8Or(9), 9);
  uint8_t out[2] = {1, 1};
  r.Bytes(out, 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
}

TEST(ByteReader, TolerantFieldsTakeTheirFallbackOnceTheDataEnds) {
  const Bytes b = {5, 0, 0, 0, 6};
  KZByteReader r(b.data(), b.size());
  EXPECT_EQ(r.U32Or(100), 5u);
  EXPECT_EQ(r.U32Or(100), 100u);  // cut inside the field
  EXPECT_EQ(r.U8Or(200), 200);   // the byte after it is not read on its own
  EXPECT_EQ(r.I32Or(-1), -1);
  EXPECT_FALSE(r.Overrun());
  EXPECT_EQ(r.U8(), 0);
  EXPECT_TRUE(r.Overrun());
}

TEST(ByteReader, Strings) {
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t length;  // of the string read
    bool overrun;
  };
  const Case cases[] = {
      {"whole", {3, 0, 0, 0, 'a', 'b', 'c', 'x'}, 3, false},
      {"empty", {0, 0, 0, 0}, 0, false},
      {"no length word", {}, 0, false},
      {"cut length word", {3, 0}, 0, false},
      {"characters cut short", {4, 0, 0, 0, 'a', 'b'}, 0, true},
      {"length past any string", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0, true},
      {"NUL inside", {3, 0, 0, 0, 'a', 0, 'c'}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KZByteReader r(c.bytes.data(), c.bytes.size());
    KZString s("old");
    r.String(s);
    EXPECT_EQ(s.Length(), c.length);
    EXPECT_EQ(r.Overrun(), c.overrun);
  }
}

TEST(ByteReader, LongStringsCrossReadPieces) {
  Bytes b = {0x01, 0x00, 0x02, 0x00};  // 131073 bytes
  for (uint32_t i = 0; i < 0x20001; ++i) b.push_back(static_cast<uint8_t>('a' + i % 26));
  KZByteReader r(b.data(), b.size());
  KZString s;
  r.String(s);
  ASSERT_EQ(s.Length(), 0x20001);
  EXPECT_EQ(s.CStr()[0x20000], static_cast<char>('a' + 0x20000 % 26));
  EXPECT_FALSE(r.Overrun());
}

TEST(ByteReader, SeekSkipAndLeftOverMemory) {
  const Bytes b = {1, 2, 3, 4, 5, 6};
  KZByteReader r(b.data(), b.size());
  EXPECT_TRUE(r.Seek(4));
  EXPECT_EQ(r.U8(), 5);
  EXPECT_FALSE(r.Seek(7));
  EXPECT_EQ(r.Tell(), 5u);
  EXPECT_EQ(r.Left(), 1u);
  r.Skip(1);
  EXPECT_FALSE(r.Overrun());
  r.Skip(1);
  EXPECT_TRUE(r.Overrun());
  KZByteReader none(nullptr, 10);  // no data: nothing to read
  EXPECT_EQ(none.U8Or(3), 3);
}

}  // namespace
