// Fonts through fontconfig and FreeType: a LOGFONT resolved to a face at a
// pixel size, its metrics, and monochrome glyphs with integer advances that
// measuring and drawing share. Advances are FreeType's hinted ones for
// monochrome rendering, as the platform's unsmoothed text has them; there
// is no kerning, ligature or shaping.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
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
  bool scalable = false;  // an outline face (not a bitmap font)
  bool rotated = false;  // glyphs turned by `angle` (radians, counterclockwise)
  double angle = 0;
  TEXTMETRIC metrics{};
  int underlinePosition = 1;  // rows below the baseline
  int underlineThickness = 1;
  std::array<uint32_t, 256> codepoints{};
  std::array<Glyph, 256> glyphs;
  std::map<uint32_t, Glyph> wideGlyphs;  // Unicode characters beyond the code page

  const Glyph& GlyphOf(uint8_t ch);
  // A Unicode character (wide-character text).
  const Glyph& GlyphOfCode(uint32_t code);

 private:
  void Load(unsigned index, Glyph& g);
};

// The instance for a font object (made on first use); null when no face
// can be loaded at all.
FontInstance* ResolveFont(Font& font);
// The instance of the DC's current font at its device size: a logical
// height and width scale with the DC's map.
FontInstance* DCFont(DeviceContext& dc);

// Text to draw or measure: bytes in the font's code page, or UTF-16.
struct TextRef {
  const char* bytes = nullptr;
  const WCHAR* wide = nullptr;
  int length = 0;
};

// A string drawn as ExtTextOut draws it (options ETO_CLIPPED, ETO_OPAQUE,
// ETO_PDY).
BOOL DrawString(HDC hdc, int x, int y, UINT options, const RECT* rect, TextRef text, const INT* dx);
// The extent of a string in the DC's font, as drawing places it.
bool MeasureString(HDC hdc, TextRef text, SIZE* size);

}  // namespace orv::gdi
