/*
 * Checks how ORVString reads a four-byte length word and then that many characters from a record,
 * and how it converts to and from KZString. The records are built with Word and served by
 * RecordFile, whose exact reads throw when the bytes run out. A missing or partial length word
 * gives an empty string without a throw, while characters that fall short of the length throw and
 * leave the string empty.
 */
#include "orvfile/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orvfile/file_exception.h"
#include "tests/orvfile/record_file.h"

namespace {


TEST(ORVStringTest, ReadTable) {
  struct Case {
    const char* name;
    std::string record;
    bool throws;
    int32_t length;
    std::string text;  // "<null>": NULL buffer
  };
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
    // Starting from old text shows that Read replaces the earlier content even when it throws.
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
  // With at most 64 KiB a read this takes at least four reads, and the odd letter at 100000 lies
  // beyond the first piece, so a misplaced piece shows up.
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
  // The figure is the size asked for, not the bytes delivered, so one request for the whole
  // claimed length would be seen here.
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
