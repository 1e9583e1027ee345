// Fonts and their metrics: the face a LOGFONT matches (font_match.cpp)
// opened in FreeType at a pixel size, its TEXTMETRIC, its glyphs, and the
// font objects and queries built on them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/gdi/font_match.h"
#include "platform/gdi/text.h"

namespace orv::gdi {

// The lambda runs once, on the first call. A failed start is remembered as null, and Create then
// refuses every font.
FT_Library FontLibrary() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Handed out by reference, so whatever a caller appends is seen by later callers. Being
// function-local, the list exists before its first use, whichever static initialiser asks first.
std::vector<std::string>& AddedFontFiles() {
  static std::vector<std::string> files;
  return files;
}

namespace {

// Holds shared ownership under the key Create builds, so equal requests share one open face and
// its rendered glyphs.
std::map<std::string, std::shared_ptr<FontInstance>>& Cache() {
  static std::map<std::string, std::shared_ptr<FontInstance>> cache;
  return cache;
}

// Any charset not listed, DEFAULT_CHARSET included, falls back to CP1252.
const char* CodePageOf(int charset) {
  switch (charset) {
    case GREEK_CHARSET: return "CP1253";
    case TURKISH_CHARSET: return "CP1254";
    case HEBREW_CHARSET: return "CP1255";
    case ARABIC_CHARSET: return "CP1256";
    case BALTIC_CHARSET: return "CP1257";
    case RUSSIAN_CHARSET: return "CP1251";
    case EASTEUROPE_CHARSET: return "CP1250";
    case THAI_CHARSET: return "CP874";
    case VIETNAMESE_CHARSET: return "CP1258";
    default: return "CP1252";
  }
}

// Byte to Unicode for a single-byte code page; undefined bytes map to
// themselves.
std::array<uint32_t, 256> CodePageTable(int charset) {
  std::array<uint32_t, 256> t{};
  // The identity mapping goes in first, so a missing converter or a rejected byte still leaves a
  // usable entry.
  for (int i = 0; i < 256; ++i) t[size_t(i)] = uint32_t(i);
  iconv_t cd = iconv_open("UTF-32LE", CodePageOf(charset));
  if (cd == iconv_t(-1)) return t;
  for (int i = 0; i < 256; ++i) {
    char in = char(i);
    uint32_t out = 0;
    char* ip = &in;
    char* op = reinterpret_cast<char*>(&out);
    size_t il = 1, ol = 4;
    // Returns the converter to its initial state, so nothing left over from one byte can affect
    // the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Accepted only when all four output bytes were written. For CP1251, byte 0xC0 gives U+0410.
    // The bytes land directly in out, which relies on a little-endian host.
    if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == 0) t[size_t(i)] = out;
  }
  iconv_close(cd);
  return t;
}

int Round(double v) { return int(std::lround(v)); }

}  // namespace

namespace {

// Reads the size, symbol and synthetic flags already set on the instance, so Create must call it
// last. Font units become pixels as units * ppem / upem: an ascent of 1854 in a 2048-unit face at
// 16 ppem is 14.48, so 14.
void ComputeMetrics(FontInstance& fi, const LOGFONT& lf) {
  FT_Face face = static_cast<FT_Face>(fi.face);
  TEXTMETRIC& tm = fi.metrics;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  // Faces without a unit size report 0 here; the fallback keeps the divisions below defined.
  double upem = face->units_per_EM ? face->units_per_EM : 1000;
  int ppem = fi.ppem;
  if (os2 && FT_IS_SCALABLE(face) && os2->version != 0xFFFF) {
    tm.tmAscent = Round(os2->usWinAscent * ppem / upem);
    tm.tmDescent = Round(os2->usWinDescent * ppem / upem);
    tm.tmAveCharWidth = Round(os2->xAvgCharWidth * (fi.widthPpem ? fi.widthPpem : ppem) / upem);
    if (hhea) {
      // The line gap is reduced by whatever the Windows cell already adds over the hhea height.
      // With both heights at 2288 and a gap of 67, 67 * 16 / 2048 rounds to 1 pixel; a negative
      // result becomes 0.
      double gap = hhea->Line_Gap - ((os2->usWinAscent + os2->usWinDescent) - (hhea->Ascender - hhea->Descender));
      tm.tmExternalLeading = std::max(0, Round(gap * ppem / upem));
    }
  } else {
    // FreeType's size metrics are 26.6 fixed point, hence the shift by 6, and its descender is
    // negative below the baseline. Half the widest advance serves as the average width.
    tm.tmAscent = int(face->size->metrics.ascender >> 6);
    tm.tmDescent = int(-face->size->metrics.descender >> 6);
    tm.tmAveCharWidth = int(face->size->metrics.max_advance >> 6) / 2;
  }
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max(0, int(tm.tmHeight - ppem));
  tm.tmMaxCharWidth = FT_IS_SCALABLE(face) ? Round(face->max_advance_width * (fi.widthPpem ? fi.widthPpem : ppem) / upem)
                                           : int(face->size->metrics.max_advance >> 6);
  tm.tmWeight = fi.syntheticBold || lf.lfWeight >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL;
  // A nonzero request is echoed back exactly, so the line above decides only for weight 0.
  if (lf.lfWeight) tm.tmWeight = lf.lfWeight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x1E;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // As on the platform, the low bit set means variable pitch.
  tm.tmPitchAndFamily = BYTE((FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH) |
                             (FT_IS_SCALABLE(face) ? TMPF_VECTOR | TMPF_TRUETYPE : 0) | (lf.lfPitchAndFamily & 0xF0));
  tm.tmCharSet = fi.symbol ? SYMBOL_CHARSET : lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  if (FT_IS_SCALABLE(face)) {
    // FreeType gives the position as negative below the baseline; the sign is flipped to a
    // downward distance. Both values stay at least one pixel, so the line doesn't vanish at small
    // sizes.
    fi.underlinePosition = std::max(1, Round(-face->underline_position * ppem / upem));
    fi.underlineThickness = std::max(1, Round(face->underline_thickness * ppem / upem));
  }
}

// Returns the cached instance or opens and sizes a new one. Failures return null and are not
// cached, so the next request tries again.
std::shared_ptr<FontInstance> Create(const LOGFONT& lf) {
  if (!FontLibrary()) return nullptr;
  FaceMatch m;
  if (!MatchFace(lf, &m)) return nullptr;
  char key[512];
  // Whole turns make no difference to the glyphs.
  long escapement = ((long(lf.lfEscapement) % 3600) + 3600) % 3600;
  // Keyed by the matched file and index, not the requested name, so two names that resolve to the
  // same face can share an instance. An escapement of -900 is already 2700 here.
  std::snprintf(key, sizeof key, "%s|%d|%ld|%ld|%ld|%d|%d|%d|%d|%d|%ld", m.file.c_str(), m.index, long(lf.lfHeight),
                long(lf.lfWidth), long(lf.lfWeight), lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet,
                lf.lfOutPrecision, escapement);
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(FontLibrary(), m.file.c_str(), m.index, &face) != 0) return nullptr;
  auto fi = std::make_shared<FontInstance>();
  // From here the instance owns the face, and its destructor closes it.
  fi->face = face;
  // Escapement is in tenths of a degree: 900 becomes pi/2. Only outlines can be turned, so bitmap
  // faces stay level.
  if (escapement != 0 && FT_IS_SCALABLE(face)) {
    fi->angle = escapement * 3.14159265358979323846 / 1800;
    fi->rotated = true;
  }
  fi->file = m.file;
  fi->family = m.family;
  fi->scalable = FT_IS_SCALABLE(face);
  // Pixel sizes are kept to what a glyph cache can hold: a height from a
  // damaged record or a bare RTF size must not ask for huge bitmaps.
  constexpr int64_t kMaxPixels = 2000;
  int64_t height = lf.lfHeight == 0 ? 16 : std::clamp<int64_t>(lf.lfHeight, -100000, 100000);
  if (FT_IS_SCALABLE(face)) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double upem = face->units_per_EM ? face->units_per_EM : 1000;
    // A negative height is the em size in pixels and is used directly; a positive one is the whole
    // cell, ascent plus descent.
    if (height < 0) {
      fi->ppem = int(std::min(-height, kMaxPixels));
    } else {
      double cell = os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0
                        ? os2->usWinAscent + os2->usWinDescent
                        : double(face->ascender - face->descender);
      // Solves for the em size whose cell has the requested height: 18 * 2048 / 2288 is 16.1, so
      // 16 ppem. Without a usable cell, the height itself becomes the ppem.
      fi->ppem = std::max(1, Round(double(height) * upem / (cell > 0 ? cell : upem)));
    }
    fi->ppem = std::clamp(fi->ppem, 1, int(kMaxPixels));
    // A width asks for that average character width: the face is scaled
    // horizontally.
    int hppem = 0;
    if (lf.lfWidth > 0 && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
      hppem = std::clamp(Round(double(lf.lfWidth) * upem / os2->xAvgCharWidth), 1, 4000);
    // A horizontal size of 0 makes FreeType use the vertical one, so an unset width keeps the
    // natural proportions. ComputeMetrics reads a zero widthPpem the same way.
    FT_Set_Pixel_Sizes(face, FT_UInt(hppem), FT_UInt(fi->ppem));
    fi->widthPpem = hppem;
  } else if (face->num_fixed_sizes > 0) {
    // Bitmap faces can't be scaled, so the strike nearest in height is chosen, the earlier one on
    // a tie. The ppem is then read back because it may differ from the request.
    int64_t want = height < 0 ? -height : height;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
      if (std::abs(face->available_sizes[i].height - want) < std::abs(face->available_sizes[best].height - want))
        best = i;
    FT_Select_Size(face, best);
    fi->ppem = int(face->size->metrics.y_ppem);
  }
  int weight = lf.lfWeight == 0 ? FW_NORMAL : int(lf.lfWeight);
  // Emboldening applies only when the matched face is itself lighter than demibold; otherwise a
  // real bold face would be thickened twice. The slant below follows the same rule.
  fi->syntheticBold = weight >= FW_SEMIBOLD && m.weight < FC_WEIGHT_DEMIBOLD;
  fi->syntheticItalic = lf.lfItalic && m.slant == FC_SLANT_ROMAN;
  fi->underline = lf.lfUnderline != 0;
  fi->strikeOut = lf.lfStrikeOut != 0;
  bool hasUnicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  fi->symbol = lf.lfCharSet == SYMBOL_CHARSET || !hasUnicode;
  // A symbol request on a face with no symbol map reverts to ordinary text if it has a Unicode
  // map, which stays selected when this call fails. With neither map, the font remains a symbol
  // font.
  if (fi->symbol && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0 && hasUnicode) fi->symbol = false;
  if (fi->symbol) {
    for (int i = 0; i < 256; ++i) fi->codepoints[size_t(i)] = uint32_t(i);
  } else {
    fi->codepoints = CodePageTable(lf.lfCharSet);
  }
  ComputeMetrics(*fi, lf);
  cache[key] = fi;
  return fi;
}

}  // namespace

// The library handle is a plain pointer with no destructor, so instances destroyed at exit can
// still close their faces.
FontInstance::~FontInstance() {
  if (face) FT_Done_Face(static_cast<FT_Face>(face));
}

// Renders on first use and keeps the result. The ready flag is set before loading, so a glyph that
// fails stays blank and is not retried on every draw.
const Glyph& FontInstance::GlyphOf(uint8_t ch) {
  Glyph& g = glyphs[ch];
  if (g.ready) return g;
  g.ready = true;
  FT_Face f = static_cast<FT_Face>(face);
  FT_UInt index = 0;
  if (symbol) {
    // Symbol fonts usually place their glyphs at 0xF000 and up: byte 0x41 is tried as 0xF041, then
    // as plain 0x41.
    index = FT_Get_Char_Index(f, 0xF000 + ch);
    if (!index) index = FT_Get_Char_Index(f, ch);
  } else {
    index = FT_Get_Char_Index(f, codepoints[ch]);
  }
  Load(index, g);
  return g;
}

const Glyph& FontInstance::GlyphOfCode(uint32_t code) {
  // ASCII, and a symbol font's own range, share the code page's glyphs.
  if (symbol && (code < 0x100 || (code >= 0xF000 && code < 0xF100))) return GlyphOf(uint8_t(code));
  // Shared only where the code page maps the byte to itself, so both routes name the same
  // character. Other codes are cached separately in wideGlyphs.
  if (!symbol && code < 0x80 && codepoints[code] == code) return GlyphOf(uint8_t(code));
  Glyph& g = wideGlyphs[code];
  if (g.ready) return g;
  g.ready = true;
  Load(FT_Get_Char_Index(static_cast<FT_Face>(face), code), g);
  return g;
}

// Shapes and renders in the face's single glyph slot, which the next load overwrites, so the
// bitmap is copied out. A failed load leaves the glyph untouched.
void FontInstance::Load(unsigned index, Glyph& g) {
  FT_Face f = static_cast<FT_Face>(face);
  if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO) != 0) return;
  FT_GlyphSlot slot = f->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (syntheticItalic) {
      // In 16.16 fixed point 0x0366A is about 0.21, so a point 10 pixels above the baseline moves
      // about 2 to the right. Shearing comes before turning, so the slant follows the text's own
      // upright.
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    // 64 is one pixel in 26.6 units, applied horizontally only; the advance below grows by the
    // same pixel.
    if (syntheticBold) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    if (rotated) {
      // Turned counterclockwise about the pen position (FreeType's y is up).
      double c = std::cos(angle), s = std::sin(angle);
      FT_Matrix turn{FT_Fixed(std::lround(c * 65536)), FT_Fixed(std::lround(-s * 65536)), FT_Fixed(std::lround(s * 65536)),
                     FT_Fixed(std::lround(c * 65536))};
      FT_Outline_Transform(&slot->outline, &turn);
    }
  }
  // Rounds 26.6 to the nearest pixel: 608, or 9.5, gives 10. Set before rendering, so a glyph that
  // can't be drawn still moves the pen. The turn affects only the outline, so this remains the
  // distance along the baseline.
  g.advance = int((slot->advance.x + 32) >> 6) + (syntheticBold ? 1 : 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
  const FT_Bitmap& b = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = int(b.width);
  g.rows = int(b.rows);
  // Rows are one bit per pixel, leftmost in the high bit, padded to whole bytes: 10 pixels take 2
  // bytes.
  g.pitch = (g.width + 7) / 8;
  g.bits.assign(size_t(g.pitch) * g.rows, 0);
  for (int y = 0; y < g.rows; ++y) {
    // A negative pitch means the bottom row comes first in memory, so rows are read in reverse to
    // keep the copy top-down.
    const unsigned char* src = b.buffer + (b.pitch >= 0 ? y * b.pitch : (g.rows - 1 - y) * -b.pitch);
    if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::memcpy(&g.bits[size_t(y) * g.pitch], src, size_t(g.pitch));
    } else if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
      // Grey pixels are cut to black or white at half coverage. Pixel 10 sets bit 0x20 of byte 1.
      for (int x = 0; x < g.width; ++x)
        if (src[x] >= 128) g.bits[size_t(y) * g.pitch + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
}

// Opens the face on first use. The returned pointer is owned by the font, and a null result is
// tried again on the next call.
FontInstance* ResolveFont(Font& font) {
  if (!font.instance) font.instance = Create(font.log);
  return font.instance.get();
}

// Fonts that already hold an instance keep it alive through their own reference; only later
// creations match afresh.
void ForgetFontInstances() {
  Cache().clear();
  ForgetFaceMatches();
}

// Picks the instance sized for this context's mapping. The font remembers one mapped variant, so a
// different scale or angle replaces it.
FontInstance* DCFont(DeviceContext& dc) {
  Font& font = CurrentFont(dc);
  // The stock fonts are sized for the screen's 96 dots an inch: on a device
  // of another resolution (a printed page) they keep their size on paper.
  const bool stockOnDevice = font.stock && dc.type == DeviceContext::Type::Device && (dc.dpiX != 96 || dc.dpiY != 96);
  if (dc.state.offsetOnly && !stockOnDevice) return ResolveFont(font);
  // Heights and widths are logical units: the face is sized in pixels.
  auto scale = [](LONG v, double s) -> LONG {
    // Zero is kept because it asks for the default size. Other values keep their sign, which tells
    // em height from cell height, and never shrink to zero: -12 at 1.5 gives -18, and -2 at 0.1
    // gives -1.
    if (v == 0) return 0;
    double r = std::clamp(std::floor(std::fabs(v * s) + 0.5), 1.0, 100000.0);
    return v < 0 ? -LONG(r) : LONG(r);
  };
  LOGFONT lf = font.log;
  const double deviceX = stockOnDevice ? dc.dpiX / 96.0 : 1, deviceY = stockOnDevice ? dc.dpiY / 96.0 : 1;
  lf.lfHeight = scale(lf.lfHeight, dc.ScaleY() * deviceY);
  lf.lfWidth = scale(lf.lfWidth, dc.ScaleX() * deviceX);
  if (!dc.state.axisAligned) {
    // A turning map turns the text with it: the angle of the mapped x axis.
    const Affine& m = dc.state.toDevice;
    // Device y runs downwards, so m12 is negated to get a counterclockwise angle: m11 = 0 with m12
    // = -1 gives 900 tenths of a degree.
    double turn = std::atan2(-m.m12, m.m11) * 1800 / 3.14159265358979323846;
    lf.lfEscapement = LONG(std::lround(lf.lfEscapement + turn)) % 3600;
  }
  // When the mapping changes nothing, the font's plain instance is used and the mapped slot is
  // left alone.
  if (lf.lfHeight == font.log.lfHeight && lf.lfWidth == font.log.lfWidth && lf.lfEscapement == font.log.lfEscapement)
    return ResolveFont(font);
  if (!font.mapped || font.mappedHeight != lf.lfHeight || font.mappedWidth != lf.lfWidth ||
      font.mappedEscapement != lf.lfEscapement) {
    font.mapped = Create(lf);
    font.mappedHeight = lf.lfHeight;
    font.mappedWidth = lf.lfWidth;
    font.mappedEscapement = lf.lfEscapement;
  }
  return font.mapped.get();
}

}  // namespace orv::gdi

using namespace orv::gdi;

// Stores only a copy of the description; the face is opened when the font is first resolved.
// Ownership passes to the object table, which supplies the handle.
HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return nullptr;
  auto f = std::make_unique<Font>();
  f->log = *font;
  // The caller's name may fill the whole array, so the terminator is forced.
  f->log.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Objects().Add(std::move(f)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with zero before narrowing, since a flag such as 0x100 would otherwise be cut to 0.
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  lf.lfStrikeOut = BYTE(strikeOut != 0);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  // The structure starts zeroed and the last byte is never written, so a long name stays
  // terminated. A null face leaves the name empty.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC metrics) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !metrics) return FALSE;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return FALSE;
  *metrics = fi->metrics;
  if (!dc->state.offsetOnly) {
    // Answered in logical units, as the font was asked for.
    double sx = dc->ScaleX(), sy = dc->ScaleY();
    // Undoes the mapping's scale: 17 pixels at 1.5 become 11 logical units. A scale that isn't
    // positive leaves the value in pixels.
    auto back = [](LONG v, double s) { return s > 0 ? LONG(std::floor(v / s + 0.5)) : v; };
    for (LONG* v : {&metrics->tmHeight, &metrics->tmAscent, &metrics->tmDescent, &metrics->tmInternalLeading,
                    &metrics->tmExternalLeading})
      *v = back(*v, sy);
    for (LONG* v : {&metrics->tmAveCharWidth, &metrics->tmMaxCharWidth, &metrics->tmOverhang}) *v = back(*v, sx);
  }
  return TRUE;
}

// Reports the name the font was requested with, not the family that was matched.
int GetTextFace(HDC hdc, int size, LPSTR face) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return 0;
  const char* name = CurrentFont(*dc).log.lfFaceName;
  int n = int(strnlen(name, LF_FACESIZE));
  // Without a buffer the answer includes the terminator; with one it doesn't. "Arial" gives 6
  // here, while a 4-byte buffer receives "Ari" and returns 3.
  if (!face) return n + 1;
  if (size <= 0) return 0;
  int k = std::min(n, size - 1);
  std::memcpy(face, name, size_t(k));
  face[k] = 0;
  return k;
}

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a few blocks of its parsed configuration unreferenced for
// the life of the process; leak checks of sanitizer builds skip them. Kept
// in the file that opens the configuration, so every program that matches
// a font links it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
