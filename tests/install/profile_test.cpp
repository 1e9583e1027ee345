/*
 * Checks the INI profile calls by writing small files, reading them back through those calls and
 * comparing the raw bytes. Reading, single writes, refused writes and listing have tests of their
 * own, and the last test holds the batch writer and the section reader against the single calls.
 * The tests build their files under the fixture's fresh root, so they share no state and can run
 * in any order. Exact text comparison matters here: line order, CRLF ends and blank lines between
 * sections are part of what is checked.
 */
#include "platform/shell/profile.h"

#include "install_fixture.h"

namespace orv::install::test {
namespace {

class ProfileTest : public InstallTest {
 protected:
  // Allocates eight bytes more than the size it passes and fills them all with 'Z', so the
  // returned count can only match a terminator that the call wrote itself. Not usable for the list
  // queries with a null section or key, whose results hold zeros inside.
  std::string Get(const std::string& file, const char* section, const char* key, const char* def, DWORD size = 256) {
    std::vector<char> buf(size + 8, 'Z');
    DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, file.c_str());
    EXPECT_EQ(n, strlen(buf.data()));
    return std::string(buf.data());
  }
};

TEST_F(ProfileTest, ReadsValuesByTheProfileRules) {
  std::string ini = root + "/setup.ini";
  // Title also stands in an earlier section, so a lookup that ignored sections would return
  // "Wrong". The last header differs in case and padding, yet its keys must count as part of the
  // same section.
  WriteText(ini,
            "; comment line\r\n"
            "[Other]\r\n"
            "Title=Wrong\r\n"
            "[Orvanta Publication]\r\n"
            "Title = My Show  \r\n"
            "Quoted=\"  padded  \"\r\n"
            "Single='x'\r\n"
            "Half=\"open\r\n"
            "Empty=\r\n"
            "Colour1=255\r\n"
            "Equals=a=b\r\n"
            "[ orvanta publication ]\r\n"
            "Later=2\n");
  // A default is used only when the key is absent: Empty yields "" and not "dflt". Defaults are
  // trimmed like values, so "  spaced  " comes back as "spaced". Quotes are taken off only as a
  // matching pair, which leaves the lone one in Half, while blanks inside a pair survive.
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  } cases[] = {
      {"Orvanta Publication", "Title", "Setup", "My Show"},
      {"ORVANTA PUBLICATION", "title", "Setup", "My Show"},
      {"Orvanta Publication", "Quoted", "", "  padded  "},
      {"Orvanta Publication", "Single", "", "x"},
      {"Orvanta Publication", "Half", "", "\"open"},
      {"Orvanta Publication", "Empty", "dflt", ""},
      {"Orvanta Publication", "Missing", "err", "err"},
      {"Orvanta Publication", "Missing", "  spaced  ", "spaced"},
      {"Orvanta Publication", "Equals", "", "a=b"},
      {"Orvanta Publication", "Later", "", "2"},  // a second header of the same section
      {"Other", "Title", "", "Wrong"},
      {"Nowhere", "Title", "Setup", "Setup"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(ini, c.section, c.key, c.def), c.expected) << c.key;
  // Size 4 leaves room for three characters and the terminator. The blank after "My" stays,
  // because the value is trimmed before it is cut and not afterwards.
  EXPECT_EQ(Get(ini, "Orvanta Publication", "Title", "", 4), "My ");  // cut to the buffer
  EXPECT_EQ(GetPrivateProfileInt("Orvanta Publication", "Colour1", 7, ini.c_str()), 255u);
  // A key that is present but does not start with a number gives 0; the default 7 is for a missing
  // key only.
  EXPECT_EQ(GetPrivateProfileInt("Orvanta Publication", "Title", 7, ini.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileInt("Orvanta Publication", "None", 7, ini.c_str()), 7u);
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
  std::string ini = root + "/absent.ini";
  EXPECT_EQ(Get(ini, "Orvanta Publication", "Player_Name", "err"), "err");
  EXPECT_EQ(GetPrivateProfileInt("Orvanta Publication", "InstallOnDesktop", 0, ini.c_str()), 0u);
}

// The order of writes is the point. File2 is written after [Second] exists and must still land at
// the end of its own section, ahead of the blank line. The later "setup" finds "Setup" without
// regard to case and replaces that line where it stands, taking over the new spelling.
TEST_F(ProfileTest, WritesReplaceInPlaceAndAppendAtTheSectionEnd) {
  std::string ini = root + "/folder/uninstal.ini";
  fs::create_directories(root + "/folder");
  const char* s = "Orvanta Publication UnInstall file";
  EXPECT_TRUE(WritePrivateProfileString(s, "File1", "/a/b", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString(s, "Setup", "32bit", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("Second", "K", "v", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString(s, "File2", "/a/c", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString(s, "setup", "32bit", ini.c_str()));
  EXPECT_EQ(ReadFile(ini),
            "[Orvanta Publication UnInstall file]\r\nFile1=/a/b\r\nsetup=32bit\r\nFile2=/a/c\r\n\r\n[Second]\r\nK=v\r\n");
  EXPECT_EQ(Get(ini, s, "File2", ""), "/a/c");
  // Deleting a key, then a section.
  EXPECT_TRUE(WritePrivateProfileString(s, "File1", nullptr, ini.c_str()));
  // A null value deletes one key, a null key the whole section. The blank line that separated the
  // two sections remains, hence the double line end in the expected text.
  EXPECT_TRUE(WritePrivateProfileString("Second", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(ReadFile(ini), "[Orvanta Publication UnInstall file]\r\nsetup=32bit\r\nFile2=/a/c\r\n\r\n");
}

TEST_F(ProfileTest, RefusesNamesAndValuesThatWouldAddLines) {
  std::string ini = root + "/u.ini";
  const char* s = "Sec";
  // Each row would change the structure of the file when read back: a line break in the value
  // would plant a second key File2, "a=b" would split at the wrong place, "[x]" would look like a
  // header and "Se]c" would close its header early.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
      {s, "File1", "x\r\nFile2=/etc/passwd"},
      {s, "File1", "x\nFile2=/etc/passwd"},
      {s, "Fi\rle", "v"},
      {s, "a=b", "v"},
      {s, "[x]", "v"},
      {"Se]c", "k", "v"},
      {"S\nec", "k", "v"},
  };
  for (const Case& c : refused) EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, ini.c_str())) << c.key;
  // Refusal comes before the file is touched, so not even an empty one is created.
  EXPECT_FALSE(Exists(ini));
  // One bad value refuses the entire batch; the valid File1 must not be written on its own.
  EXPECT_FALSE(orv::platform::WriteProfileStrings(ini, s, {{"File1", "ok"}, {"File2", "bad\n"}}));
  EXPECT_FALSE(Exists(ini));
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
  std::string ini = root + "/l.ini";
  WriteText(ini, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  char buf[64];
  DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, ini.c_str());
  // Names are each followed by a zero and the count includes those zeros, so two one-letter names
  // give 4. The explicit length is needed because the literal would otherwise end at its first
  // zero.
  EXPECT_EQ(std::string(buf, n), std::string("A\0B\0", 4));
  n = GetPrivateProfileString("A", nullptr, "", buf, sizeof buf, ini.c_str());
  EXPECT_EQ(std::string(buf, n), std::string("x\0y\0", 4));
}


// One batch write gives the file that one write after the other gives.
TEST_F(ProfileTest, BatchWritesMatchSingleWrites) {
  using Keys = std::vector<std::pair<std::string, std::string>>;
  // An empty `before` means that no file exists at the start. The keys are applied in order, so a
  // name given twice, even in other case as with File2 and FILE2, ends with its last value, "/c".
  struct Case {
    const char* what;
    std::string before;
    Keys keys;
  } cases[] = {
      {"no file", "", {{"File1", "/a"}, {"Setup", "32bit"}, {"File2", "/b"}, {"Setup", "32bit"}}},
      {"keys replaced and added", "[S]\r\nfile1=old\r\nOther=x\r\n\r\n[T]\r\nFile1=t\r\n",
       {{"File1", "/a"}, {"File2", "/b"}, {"FILE2", "/c"}}},
      {"section missing", "[T]\r\nK=v\r\n", {{"Group", "g"}, {"Icon1", "i"}}},
      {"duplicate keys", "[S]\r\nK=1\r\nK=2\r\n", {{"k", "3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string one = root + "/one.ini", batch = root + "/batch.ini";
    // Both paths are reused in each round, and a case without a `before` text must not find the
    // previous round's file.
    fs::remove(one);
    fs::remove(batch);
    if (!c.before.empty()) {
      WriteText(one, c.before);
      WriteText(batch, c.before);
    }
    for (const auto& [k, v] : c.keys) ASSERT_TRUE(WritePrivateProfileString("S", k.c_str(), v.c_str(), one.c_str()));
    ASSERT_TRUE(orv::platform::WriteProfileStrings(batch, "S", c.keys));
    EXPECT_EQ(ReadFile(batch), ReadFile(one));
    // Opened as "s" although the keys were written under "S", so the section reader must ignore
    // case just as the single call does.
    orv::platform::ProfileSection section(batch, "s");
    EXPECT_EQ(section.Get(c.keys.back().first, "err"), Get(batch, "S", c.keys.back().first.c_str(), "err"));
    EXPECT_EQ(section.Get("Absent", "err"), "err");
  }
}

}  // namespace
}  // namespace orv::install::test
