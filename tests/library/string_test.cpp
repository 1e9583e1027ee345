/*
 * Tests the string class by table and by sequence: construction, comparison, appending and
 * assignment. A string may have no buffer at all (CStr() is null) or an empty one, and the checks
 * tell these apart although both have length 0 and compare equal. The last test covers strings
 * whose stored length runs past a NUL.
 */
#include "library/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Goes through the copy constructor, so the table can hold copies next to directly built strings.
KZString Copy(const KZString& s) { return KZString(s); }

// Building a std::string from a null pointer is undefined, hence the marker text. The result stops
// at the first NUL, so embedded ones need memcmp.
std::string Text(const KZString& s) { return s.CStr() ? std::string(s.CStr()) : std::string("<null>"); }

TEST(KZStringTest, Construction) {
  struct Case {
    const char* name;
    KZString s;
    int32_t length;
    const char* text;  // nullptr: the buffer is NULL
  };
  // An empty C string gets a buffer, but its copy has none. With an explicit count the text still
  // ends at a NUL: five bytes of "ab\0cd" give length 2.
  const Case cases[] = {
      {"default", KZString(), 0, nullptr},
      {"null C string", KZString(static_cast<const char*>(nullptr)), 0, nullptr},
      {"empty C string", KZString(""), 0, ""},
      {"C string", KZString("abc"), 3, "abc"},
      {"data", KZString("abcdef", 3), 3, "abc"},
      {"embedded NUL shortens", KZString("ab\0cd", 5), 2, "ab"},
      {"zero bytes", KZString("abc", 0), 0, nullptr},
      {"negative count", KZString("abc", -4), 0, nullptr},
      {"copy of empty", Copy(KZString()), 0, nullptr},
      {"copy of \"\"", Copy(KZString("")), 0, nullptr},
      {"copy", Copy(KZString("xyz")), 3, "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.s.Length(), c.length);
    if (!c.text) {
      EXPECT_EQ(c.s.CStr(), nullptr);
      EXPECT_STREQ(c.s.CStrOrEmpty(), "");
    } else {
      ASSERT_NE(c.s.CStr(), nullptr);
      EXPECT_STREQ(c.s.CStr(), c.text);
    }
  }
}

TEST(KZStringTest, Equality) {
  struct Case {
    KZString a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {KZString(), "", true},       {KZString(), "a", false},     {KZString(""), "", true},
      {KZString("a"), "a", true},   {KZString("a"), "A", false},  {KZString("ab"), "a", false},
      {KZString("a"), "ab", false}, {KZString(), nullptr, true},  {KZString("a"), nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.a) + " == " + (c.b ? c.b : "<null>"));
    EXPECT_EQ(c.a == c.b, c.equal);
    KZString other(c.b);
    EXPECT_EQ(c.a == other, c.equal);
    EXPECT_EQ(c.a != other, !c.equal);
  }
  EXPECT_TRUE(KZString() == KZString());
  EXPECT_TRUE(KZString() == KZString(""));
}

TEST(KZStringTest, AppendAndAssign) {
  KZString s("ab");
  s += KZString();
  s += "";
  s += static_cast<const char*>(nullptr);
  EXPECT_EQ(Text(s), "ab");
  EXPECT_EQ(s.Length(), 2);

  s += "cd";
  s += KZString("ef");
  EXPECT_EQ(Text(s), "abcdef");
  EXPECT_EQ(s.Length(), 6);

  KZString empty;
  empty += "x";
  EXPECT_EQ(Text(empty), "x");

  // Source and destination are the same buffer here, so the old text must stay readable until it
  // has been copied twice.
  s += s;
  EXPECT_EQ(Text(s), "abcdefabcdef");

  s = s;  // self-assignment keeps the text
  EXPECT_EQ(Text(s), "abcdefabcdef");
  // The text has 12 characters, so the pointer is to the second "abcdef"; freeing the old buffer
  // before copying would lose it.
  s = s.CStr() + 6;  // assigning a part of its own buffer
  EXPECT_EQ(Text(s), "abcdef");
  s = KZString();
  EXPECT_EQ(s.CStr(), nullptr);
  s = "q";
  EXPECT_EQ(Text(s), "q");
  s = static_cast<const char*>(nullptr);
  EXPECT_EQ(s.CStr(), nullptr);
  s.Assign("hello", 4);
  EXPECT_EQ(Text(s), "hell");
  s.Clear();
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.CStr(), nullptr);
}

// A string whose length runs past an embedded NUL (as read from a
// publication) keeps its whole length when copied and appended to.
class LongString : public KZString {
 public:
  // The data constructor would cut "a\0b" to length 1, so the buffer and its full length are
  // handed to Adopt directly.
  LongString(const char* data, int32_t n) {
    char* p = new char[n + 1];
    std::memcpy(p, data, n);
    p[n] = '\0';
    Adopt(p, n);
  }
};

TEST(KZStringTest, EmbeddedNulKeepsLength) {
  LongString raw("a\0b", 3);
  KZString copy(raw);
  ASSERT_EQ(copy.Length(), 3);
  // Four bytes take in the terminator after the three stored characters.
  EXPECT_EQ(std::memcmp(copy.CStr(), "a\0b", 4), 0);

  KZString joined(raw);
  joined += "c";
  ASSERT_EQ(joined.Length(), 4);
  EXPECT_EQ(std::memcmp(joined.CStr(), "a\0bc", 5), 0);

  KZString prefix("x");
  prefix += raw;
  ASSERT_EQ(prefix.Length(), 4);
  EXPECT_EQ(std::memcmp(prefix.CStr(), "xa\0b", 5), 0);
}

}  // namespace
