// Automation strings and values, the code-page conversion, and creation
// of objects when no library serves their class.
#include <gtest/gtest.h>

#include <string>

#include "platform/shell/dispatch.h"

namespace {

// An arbitrary class id that no library serves, so creation must fail with REGDB_E_CLASSNOTREG
// once OLE is initialised.
constexpr CLSID kSomeClass = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(Bstr, KeepsItsLengthAndEndsWithNul) {
  BSTR s = SysAllocString(u"Navigate");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 8u);
  EXPECT_EQ(std::u16string(s), u"Navigate");
  SysFreeString(s);
  // A length of its own may hold NULs and need not come from a string.
  BSTR n = SysAllocStringLen(u"a\0b", 3);
  // The length is stored, not searched for: the NUL at index 1 counts as content, while the one at
  // index 3 is the terminator outside the length.
  EXPECT_EQ(SysStringLen(n), 3u);
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(n[3], 0);
  SysFreeString(n);
  // With no source the length is still 4, but the text starts with a NUL, so reading it as a C
  // string gives an empty one.
  BSTR blank = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(SysStringLen(blank), 4u);
  EXPECT_EQ(std::u16string(blank), u"");
  SysFreeString(blank);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  // Freeing null has to be harmless, since a null source gives a null string.
  SysFreeString(nullptr);
}

TEST(Variant, ClearFreesItsStringAndLeavesItEmpty) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"http://example.org/");
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  // The pointer is reset along with the type, so nothing still refers to the freed string.
  EXPECT_EQ(v.bstrVal, nullptr);
  // A number owns nothing; clearing it only has to reset the type.
  v.vt = VT_I4;
  v.lVal = 42;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(MultiByteToWideChar, ConvertsTheCodePageAndMeasures) {
  const struct {
    const char* name;
    UINT codePage;
    std::string in;
    // In bytes, while the result is in 16-bit units: the 5 bytes of the UTF-8 case give 4 units,
    // and the 4 bytes of the case beyond 16 bits give 2, a surrogate pair. With -1 the terminator
    // is converted too, so "Busy" gives 5.
    int length;
    std::u16string out;  // with the NUL when the length is -1
  } cases[] = {
      {"ascii through the NUL", CP_ACP, "Busy", -1, std::u16string(u"Busy\0", 5)},
      {"counted, no NUL", CP_ACP, "GoHome", 4, u"GoHo"},
      {"code page letters", CP_ACP, "caf\xE9 \x80", -1, std::u16string(u"caf\u00E9 \u20AC\0", 7)},
      {"utf-8", CP_UTF8, "caf\xC3\xA9", 5, u"caf\u00E9"},
      {"beyond 16 bits", CP_UTF8, "\xF0\x9F\x98\x80", 4, u"\U0001F600"},
      {"empty", CP_ACP, "", 0, u""},
  };
  for (const auto& c : cases) {
    // A null buffer of size 0 asks only for the size needed, which must equal what the real
    // conversion below returns.
    const int needed = MultiByteToWideChar(c.codePage, 0, c.in.c_str(), c.length, nullptr, 0);
    EXPECT_EQ(needed, int(c.out.size())) << c.name;
    // Filled with a marker, so a unit that is counted but not written shows up as a mismatch.
    std::u16string out(c.out.size() + 4, u'#');
    EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.in.c_str(), c.length, out.data(), int(out.size())),
              int(c.out.size()))
        << c.name;
    EXPECT_EQ(out.substr(0, c.out.size()), c.out) << c.name;
  }
  // Too small a buffer converts nothing; an unknown code page fails.
  char16_t small[3] = {u'#', u'#', u'#'};
  // "Navigate" with its NUL needs 9 units and only 3 are there; the marker checked next shows that
  // no partial text was written.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Navigate", -1, small, 3), 0);
  EXPECT_EQ(small[0], u'#');
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "x", -1, small, 3), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, small, 3), 0);
}

TEST(CoCreateInstance, FailsWithoutAServerOrBeforeInitialising) {
  // Holds its own address merely to be non-null, so the null check after the call proves that a
  // failed creation clears the result.
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(kSomeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &object), CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  // Set again, because the first call left it null and the next check would otherwise prove
  // nothing.
  object = &object;
  EXPECT_EQ(CoCreateInstance(kSomeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // With nowhere to put the object the call is refused before it could write through the null
  // pointer.
  EXPECT_EQ(CoCreateInstance(kSomeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, nullptr), E_POINTER);
  // Balances the OleInitialize above, so later tests in this process start uninitialised.
  OleUninitialize();
}

}  // namespace
