// Fonts through fontconfig and FreeType: a LOGFONT resolved to a face at a
// pixel size, its metrics, and monochrome glyphs with integer advances that
// measuring and drawing share.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi_object.h"

namespace orv::gdi {

struct Glyph {
  bool ready = false;
  int advance = 0;
  int left = 0;  // bitmap origin from the pen position
  int top = 0;   // rows above the baseline
  int width = 0;
  int rows = 0;
  int pitch = 0;
  std::vector<uint8_t> bits;  // 1 bit per pixel, MSB first
};

struct FontInstance {
  ~FontInstance();
  void* face = nullptr;  // FT_Face
  std::string file;
  std::string family;
  int ppem = 0;
  int widthPpem = 0;  // horizontal scale when the font asks for a width
  bool syntheticBold = false;
  bool syntheticItalic = false;
  bool underline = false;
  bool strikeOut = false;
  bool symbol = false;
  TEXTMETRIC metrics{};
  int underlinePosition = 1;  // rows below the baseline
  int underlineThickness = 1;
  std::array<uint32_t, 256> codepoints{};
  std::array<Glyph, 256> glyphs;

  const Glyph& GlyphOf(uint8_t ch);
};

// The instance for a font object (made on first use); null when no face
// can be loaded at all.
FontInstance* ResolveFont(Font& font);

}  // namespace orv::gdi
