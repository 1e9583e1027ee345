// Rich texts for tests: a text whose runs a test sets directly, styles
// interned over its base style, and a ruler that measures the Liberation
// font files with FreeType itself, so expected widths and breaks never come
// from the code under test.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "text/rich_text.h"

namespace text_test {

using TextStyle = KZRichText::TextStyle;
using Run = KZRichText::Run;
using Line = KZRichText::Line;

class TestText : public KZRichText {
 public:
  // Runs of (text, style); a null style is the base style. The chain is
  // brought into normal form.
  void SetRuns(const std::vector<std::pair<std::string, TextStyle*>>& pieces) {
    Run* head = nullptr;
    Run** link = &head;
    for (auto& [text, style] : pieces) {
      Run* r = NewRun(text.data(), int32_t(text.size()), style ? style : GetNamedBaseStyle());
      ASSERT_NE(r, nullptr);
      *link = r;
      link = &r->next;
    }
    ReplaceRuns(head);
    NormaliseRuns(nullptr, 0);
  }
  void SetText(const std::string& text, TextStyle* style = nullptr) { SetRuns({{text + "\n", style}}); }

  // A style over the base style, interned.
  TextStyle* Style(const std::function<void(TextStyle&)>& set) {
    TextStyle wanted;
    wanted.SetParent(GetNamedBaseStyle());
    set(wanted);
    TextStyle* found = FindStyle(wanted);
    return found ? found : AddDerivedStyle(wanted);
  }

  // The model's text, runs joined by '|'.
  std::string ModelRuns() const {
    std::string out;
    for (Run* r = GetRuns(); r; r = r->next) out += (out.empty() ? "" : "|") + std::string(r->Text(), size_t(r->Length()));
    return out;
  }
  // Each line's text.
  std::vector<std::string> LineTexts() {
    std::vector<std::string> out;
    for (const Line* l = GetLines(); l; l = l->next) {
      std::string s;
      for (Run* r = l->runs; r; r = r->next) s += std::string(r->Text(), size_t(r->Length()));
      out.push_back(s);
    }
    return out;
  }
  const Line* LineAt(int32_t n) {
    const Line* l = GetLines();
    for (int32_t i = 0; l && i < n; ++i) l = l->next;
    return l;
  }
  void SetIncremental(bool on) { incrementalRelayout = on; }
  Run*& ModelHead() { return runs; }
};

// The Liberation files, measured at a pixel size as the monochrome
// renderer hints them.
class Ruler {
 public:
  static std::string FontFile(const char* name) { return std::string("/usr/share/fonts/truetype/liberation2/") + name; }

  Ruler(const char* file, int ppem) : ppem(ppem) {
    FT_Init_FreeType(&library);
    if (FT_New_Face(library, FontFile(file).c_str(), 0, &face) == 0) FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
    else face = nullptr;
  }
  ~Ruler() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  bool Ok() const { return face != nullptr; }

  int Advance(unsigned char c) {
    if (FT_Load_Char(face, c, FT_LOAD_TARGET_MONO) != 0) return 0;
    return int((face->glyph->advance.x + 32) >> 6);
  }
  int Width(const std::string& s) {
    int w = 0;
    for (unsigned char c : s) w += Advance(c);
    return w;
  }
  int Ascent() { return Scaled(Os2()->usWinAscent); }
  int Descent() { return Scaled(Os2()->usWinDescent); }
  int Height() { return Ascent() + Descent(); }

  // Where a paragraph breaks at width: the greedy rule of the line breaker,
  // worked out over these advances. Lines keep their break space.
  std::vector<std::string> Break(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      int x = 0;
      size_t i = start, fit = start;
      while (i < text.size() && x + Advance(text[i]) <= width) x += Advance(text[i++]);
      fit = i;
      if (fit == text.size()) {
        lines.push_back(text.substr(start));
        break;
      }
      // The first character that did not fit may be the break space.
      size_t space = std::string::npos;
      for (size_t k = std::min(fit, text.size() - 1) + 1; k-- > start;)
        if (text[k] == ' ') {
          space = k;
          break;
        }
      size_t end = space != std::string::npos ? space + 1 : std::max(fit, start + 1);
      lines.push_back(text.substr(start, end - start));
      start = end;
    }
    return lines;
  }

 private:
  const TT_OS2* Os2() { return static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); }
  int Scaled(int units) { return int(std::lround(double(units) * ppem / face->units_per_EM)); }

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int ppem;
};

}  // namespace text_test
