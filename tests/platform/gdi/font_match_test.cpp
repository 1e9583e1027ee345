// Which face serves a LOGFONT: the names publications use land on the
// metric-compatible Liberation faces, missing ones on the face their pitch
// and family ask for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/text.h"
#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

std::string Basename(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

TEST(FontMatch, FacesLandOnTheirStandIns) {
  struct Case {
    const char* face;
    BYTE pitchAndFamily;
    int weight;
    bool italic;
    const char* file;  // the face file that serves it
  } cases[] = {
      {"Times New Roman", 0, FW_NORMAL, false, "LiberationSerif-Regular.ttf"},
      {"Arial", 0, FW_NORMAL, false, "LiberationSans-Regular.ttf"},
      {"Courier New", 0, FW_NORMAL, false, "LiberationMono-Regular.ttf"},
      {"ARIAL", 0, FW_NORMAL, false, "LiberationSans-Regular.ttf"},  // names match in any case
      {"times new roman", FF_SWISS, FW_NORMAL, false, "LiberationSerif-Regular.ttf"},  // the name wins over the family
      {"Arial", 0, FW_BOLD, false, "LiberationSans-Bold.ttf"},
      {"Times New Roman", 0, FW_NORMAL, true, "LiberationSerif-Italic.ttf"},
      {"Courier New", 0, FW_BOLD, true, "LiberationMono-BoldItalic.ttf"},
      {"Liberation Serif", 0, FW_NORMAL, false, "LiberationSerif-Regular.ttf"},  // a face under its own name
      {"Helvetica", 0, FW_NORMAL, false, "LiberationSans-Regular.ttf"},
      // Missing faces: what the pitch and family ask for, Arial when they ask nothing.
      {"No Such Face", 0, FW_NORMAL, false, "LiberationSans-Regular.ttf"},
      {"No Such Face", FF_ROMAN, FW_NORMAL, false, "LiberationSerif-Regular.ttf"},
      {"No Such Face", FF_MODERN, FW_NORMAL, false, "LiberationMono-Regular.ttf"},
      {"No Such Face", FIXED_PITCH, FW_NORMAL, false, "LiberationMono-Regular.ttf"},
      {"No Such Face", FF_ROMAN, FW_BOLD, false, "LiberationSerif-Bold.ttf"},
      {"Marlett", 0, FW_NORMAL, false, "LiberationSans-Regular.ttf"},
      {"", 0, FW_NORMAL, false, "LiberationSans-Regular.ttf"},
  };
  Surface s(10, 10, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.face + "\" " + std::to_string(c.pitchAndFamily) + " " +
                 std::to_string(c.weight) + (c.italic ? " italic" : ""));
    LOGFONT lf = FontOf(c.face, -16, c.weight);
    lf.lfPitchAndFamily = c.pitchAndFamily;
    lf.lfItalic = c.italic;
    SelectedFont font(s.dc, lf);
    orv::gdi::FontInstance* fi = orv::gdi::DCFont(*orv::gdi::FindDC(s.dc));
    ASSERT_NE(fi, nullptr);
    EXPECT_EQ(Basename(fi->file), c.file);
    // A real bold or italic face: nothing is made up.
    EXPECT_FALSE(fi->syntheticBold);
    EXPECT_FALSE(fi->syntheticItalic);
  }
}

TEST(FontMatch, ACharacterSetChangesTheCodePageNotTheFaceOrItsMetrics) {
  Surface s(10, 10, 24);
  TEXTMETRIC first{};
  std::string firstFile;
  for (BYTE charset : {BYTE(ANSI_CHARSET), BYTE(DEFAULT_CHARSET), BYTE(RUSSIAN_CHARSET), BYTE(EASTEUROPE_CHARSET)}) {
    SCOPED_TRACE(int(charset));
    LOGFONT lf = FontOf("Times New Roman", -16);
    lf.lfCharSet = charset;
    SelectedFont font(s.dc, lf);
    orv::gdi::FontInstance* fi = orv::gdi::DCFont(*orv::gdi::FindDC(s.dc));
    ASSERT_NE(fi, nullptr);
    TEXTMETRIC tm{};
    GetTextMetrics(s.dc, &tm);
    if (firstFile.empty()) {
      firstFile = fi->file;
      first = tm;
      continue;
    }
    EXPECT_EQ(fi->file, firstFile);
    EXPECT_EQ(tm.tmHeight, first.tmHeight);
    EXPECT_EQ(tm.tmAscent, first.tmAscent);
    EXPECT_EQ(tm.tmAveCharWidth, first.tmAveCharWidth);
    EXPECT_EQ(tm.tmExternalLeading, first.tmExternalLeading);
  }
  // Byte 0xC0 is a Cyrillic letter in code page 1251 and A-grave in 1252.
  LOGFONT lf = FontOf("Times New Roman", -16);
  lf.lfCharSet = RUSSIAN_CHARSET;
  SelectedFont font(s.dc, lf);
  EXPECT_EQ(orv::gdi::DCFont(*orv::gdi::FindDC(s.dc))->codepoints[0xC0], 0x0410u);
}

int CALLBACK CollectNames(const LOGFONT* lf, const TEXTMETRIC*, DWORD type, LPARAM param) {
  if (type == TRUETYPE_FONTTYPE) reinterpret_cast<std::vector<std::string>*>(param)->push_back(lf->lfFaceName);
  return 1;
}

TEST(FontMatch, EnumerationNamesServedFacesOnlyUnderTheAskedName) {
  HDC dc = CreateCompatibleDC(nullptr);
  struct Case {
    const char* face;
    bool served;
  } cases[] = {{"Arial", true},           {"Times New Roman", true}, {"Courier New", true},
               {"Liberation Sans", true}, {"Marlett", false},        {"No Such Face", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, c.face);
    std::vector<std::string> names;
    EnumFontFamiliesEx(dc, &lf, CollectNames, reinterpret_cast<LPARAM>(&names), 0);
    EXPECT_EQ(!names.empty(), c.served);
    for (const std::string& n : names) EXPECT_EQ(n, c.face);
  }
  DeleteDC(dc);
}

TEST(FontMatch, FaceNamesAreCutTo31Bytes) {
  const std::string longName(40, 'x');
  Surface s(10, 10, 24);
  // From a LOGFONT whose 32 bytes hold no terminator ...
  LOGFONT lf = FontOf("", -16);
  std::memset(lf.lfFaceName, 'y', LF_FACESIZE);
  HFONT a = CreateFontIndirect(&lf);
  // ... and from a longer name.
  HFONT b = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, OUT_TT_ONLY_PRECIS, 0, 0, 0, longName.c_str());
  for (HFONT f : {a, b}) {
    LOGFONT back{};
    ASSERT_EQ(GetObject(f, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(std::strlen(back.lfFaceName), size_t(LF_FACESIZE - 1));
    HGDIOBJ old = SelectObject(s.dc, f);
    char face[64];
    EXPECT_EQ(GetTextFace(s.dc, sizeof face, face), LF_FACESIZE - 1);
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(s.dc, &tm));  // served by the stand-in
    SelectObject(s.dc, old);
    DeleteObject(f);
  }
}

}  // namespace
