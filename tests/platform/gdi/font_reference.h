// What the Liberation font files themselves say, read with FreeType apart
// from the layer: hinted monochrome advances, glyph boxes and the OS/2
// heights, so text tests check the layer against the font and not against
// its own arithmetic.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <string>
#include <vector>

namespace orv::gdi::test {

inline const char* kLiberationDir = "/usr/share/fonts/truetype/liberation2/";

class ReferenceFace {
 public:
  // `file` under the Liberation folder, set to `ppem` pixels per em.
  ReferenceFace(const std::string& file, int ppem) {
    if (FT_Init_FreeType(&lib_) != 0) return;
    if (FT_New_Face(lib_, (kLiberationDir + file).c_str(), 0, &face_) != 0) face_ = nullptr;
    if (face_) FT_Set_Pixel_Sizes(face_, 0, FT_UInt(ppem));
  }
  ~ReferenceFace() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  ReferenceFace(const ReferenceFace&) = delete;
  ReferenceFace& operator=(const ReferenceFace&) = delete;

  bool ok() const { return face_ != nullptr; }

  // Whole-pixel advance of an ASCII character, hinted for monochrome.
  int Advance(char c) const {
    if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, FT_ULong(uint8_t(c))), FT_LOAD_TARGET_MONO) != 0) return -1;
    return int((face_->glyph->advance.x + 32) >> 6);
  }
  // Cumulative advances through each character.
  std::vector<int> Extents(const std::string& s) const {
    std::vector<int> out;
    int x = 0;
    for (char c : s) out.push_back(x += Advance(c));
    return out;
  }
  // Left bearing and width of the drawn (monochrome) glyph.
  void Box(char c, int* left, int* width) const {
    *left = *width = 0;
    if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, FT_ULong(uint8_t(c))), FT_LOAD_TARGET_MONO) != 0) return;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0) return;
    *width = int(face_->glyph->bitmap.width);
    *left = *width ? face_->glyph->bitmap_left : 0;
  }

  // OS/2 heights in font units.
  int WinAscent() const { return Os2()->usWinAscent; }
  int WinDescent() const { return Os2()->usWinDescent; }
  int UnitsPerEm() const { return face_->units_per_EM; }
  // Pixels of `units` at `ppem`, rounded.
  int Scale(int units, int ppem) const { return int(std::lround(double(units) * ppem / UnitsPerEm())); }

 private:
  const TT_OS2* Os2() const { return static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2)); }

  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace orv::gdi::test
