// The registry store: the desktop's opener answered for ".htm", and lookups
// that add nothing.
#include "platform/shell/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Value(const char* key) {
  HKEY h = nullptr;
  if (RegOpenKey(HKEY_CLASSES_ROOT, key, &h) != ERROR_SUCCESS) return "<none>";
  char value[1024] = {};
  LONG size = sizeof(value);
  LONG read = RegQueryValue(h, nullptr, value, &size);
  RegCloseKey(h);
  return read == ERROR_SUCCESS ? value : "<unreadable>";
}

TEST(Registry, HtmlDocumentsOpenWithTheConfiguredOpener) {
  // The space in the path shows why the command line below needs quotes around the program.
  setenv("ORV_OPENER", "/opt/test opener/open", 1);
  EXPECT_EQ(Value(".htm"), "htmlfile");
  EXPECT_EQ(Value(".HTM"), "htmlfile");
  EXPECT_EQ(Value("htmlfile\\shell\\open\\command"), "\"/opt/test opener/open\" \"%1\"");
  EXPECT_EQ(orv::platform::DesktopOpener(), "/opt/test opener/open");
  unsetenv("ORV_OPENER");
}

TEST(Registry, CreatingAMissingKeyStoresNothing) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".nothing-here", &h), ERROR_SUCCESS);
  // Starts as "x" so that the empty string below must have been written by the query.
  char value[16] = "x";
  LONG size = sizeof(value);
  EXPECT_EQ(RegQueryValue(h, nullptr, value, &size), ERROR_SUCCESS);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  EXPECT_EQ(Value(".nothing-here"), "<none>");
  // A closed handle is no key any more.
  EXPECT_EQ(RegCloseKey(h), ERROR_BADKEY);
  EXPECT_EQ(RegQueryValue(h, nullptr, value, &size), ERROR_BADKEY);
}

TEST(Registry, AValueLongerThanTheBufferIsNotCut) {
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, ".htm", &h), ERROR_SUCCESS);
  char value[4] = {};
  LONG size = sizeof(value);
  EXPECT_EQ(RegQueryValue(h, nullptr, value, &size), ERROR_MORE_DATA);
  // "htmlfile" is 8 characters, 9 with its terminator: size goes in as the room available, 4, and
  // comes back as the room needed.
  EXPECT_EQ(size, 9);
  RegCloseKey(h);
}

}  // namespace
