// Rich texts read from and written to RTF in tests: the runs as text and
// resolved attributes, the caret and selection set directly, and RTF made
// by pandoc in the test run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/text/text_fixture.h"

namespace rtf_test {

using text_test::TextStyle;
using Run = KZRichText::Run;
using TagSet = KZRichText::TagSet;
using TabList = KZRichText::TabList;

class RtfText : public text_test::TestText {
 public:
  int32_t Read(const std::string& rtf) { return ReadRtf(rtf.data(), int32_t(rtf.size())); }
  int32_t Parse(const std::string& rtf, int32_t noTags = 0) {
    return ParseRtf(rtf.data(), int32_t(rtf.size()), noTags);
  }
  std::string Write() {
    KZString out;
    WriteRtf(&out);
    return std::string(out.CStrOrEmpty(), size_t(out.Length()));
  }
  std::string WriteSelection(int32_t noTags) {
    KZString out;
    WriteSelectionRtf(&out, noTags);
    return std::string(out.CStrOrEmpty(), size_t(out.Length()));
  }
  void Caret(int32_t p) { ASSERT_TRUE(SetAnchorAndCaret(p)); }
  // From the leading edge start through the trailing edge end.
  void Select(int32_t start, int32_t end) {
    ASSERT_TRUE(SetAnchorAndCaret(start));
    ASSERT_TRUE(ExtendSelection(end + 1));
  }
  bool Selection(int32_t* start, int32_t* end) const { return GetSelection(start, end); }
  // The first model run whose text holds piece.
  const Run* RunWith(const std::string& piece) const {
    for (const Run* r = GetRuns(); r; r = r->next)
      if (std::string(r->Text(), size_t(r->Length())).find(piece) != std::string::npos) return r;
    return nullptr;
  }
  const TextStyle& StyleOf(const std::string& piece) const {
    const Run* r = RunWith(piece);
    EXPECT_NE(r, nullptr) << "no run holds \"" << piece << "\"";
    return r ? *r->style : *GetNamedBaseStyle();
  }
};

// Every attribute as the chain resolves it, for comparing styles of two texts.
inline std::string Describe(const TextStyle& s) {
  std::ostringstream o;
  bool b = false;
  auto flag = [&](const char* n, bool on) {
    if (on) o << n << ' ';
  };
  s.GetBold(&b), flag("b", b);
  s.GetItalic(&b), flag("i", b);
  s.GetUnderline(&b), flag("ul", b);
  s.GetSubscript(&b), flag("dn", b);
  s.GetSuperscript(&b), flag("up", b);
  s.GetBullet(&b), flag("bullet", b);
  KZString face;
  s.GetFace(&face);
  int32_t v = 0;
  s.GetSize(&v);
  o << face.CStrOrEmpty() << ' ' << v;
  COLORREF c = 0;
  s.GetColour(&c);
  o << " c" << std::hex << c << std::dec;
  if (s.GetBackground(&c, &b), !b) o << " bg" << std::hex << c << std::dec;
  if (s.GetShadow(&c, &b), !b) o << " sh" << std::hex << c << std::dec;
  TagSet tags;
  s.GetTags(&tags);
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < tags.GetCount(); ++i) ids.push_back(tags.GetAt(i));
  std::sort(ids.begin(), ids.end());
  for (int32_t id : ids) o << " id" << id;
  s.GetAlignment(&v), o << " q" << v;
  s.GetSpacing(&v), o << " sl" << v;
  s.GetLeftIndent(&v), o << " li" << v;
  s.GetRightIndent(&v), o << " ri" << v;
  s.GetFirstIndent(&v), o << " fi" << v;
  TabList tabs;
  s.GetTabs(&tabs);
  for (int32_t i = 0; i < tabs.GetCount(); ++i) {
    int32_t kind = 0, position = 0;
    tabs.GetAt(i, &kind, &position);
    o << " tab" << kind << '@' << position;
  }
  return o.str();
}

// The model runs with their styles, one line each.
inline std::string DescribeRuns(const KZRichText& text) {
  std::string out;
  for (const Run* r = text.GetRuns(); r; r = r->next) {
    std::string t(r->Text(), size_t(r->Length()));
    for (size_t at; (at = t.find('\n')) != std::string::npos;) t.replace(at, 1, "\\n");
    out += "[" + t + "] " + Describe(*r->style) + "\n";
  }
  return out;
}

// Markdown turned into RTF by pandoc; empty when pandoc fails.
inline std::string PandocRtf(const std::string& markdown) {
  // Tests run side by side: each call gets files of its own.
  static int calls = 0;
  std::string stem = ::testing::TempDir() + "/rtf_pandoc_" + std::to_string(getpid()) + "_" + std::to_string(++calls);
  std::string in = stem + ".md", out = stem + ".rtf";
  std::ofstream(in) << markdown;
  std::string command = "pandoc -s -f markdown -t rtf -o '" + out + "' '" + in + "'";
  std::string rtf;
  if (std::system(command.c_str()) == 0) {
    std::ifstream file(out, std::ios::binary);
    rtf.assign(std::istreambuf_iterator<char>(file), {});
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  return rtf;
}

inline std::string DataFile(const char* name) {
  std::ifstream file(std::string(ORV_SOURCE_DIR) + "/tests/text/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace rtf_test
