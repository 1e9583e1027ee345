/*
 * Turns logical fonts into FreeType faces and draws, measures and enumerates text with them. A
 * font object stores just its LOGFONT until first use; then fontconfig picks a file, the face is
 * sized, and the resulting instance is shared through a process-wide cache. Glyphs are rendered to
 * one-bit bitmaps on demand and kept in the instance. Drawing and measuring take their advances
 * from the same routine, so measured widths agree with what is painted. Adding or removing a font
 * file changes fontconfig's application fonts and empties the cache, while fonts already resolved
 * keep their instance.
 */
#include "platform/gdi/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/gdi/raster.h"

namespace orv::gdi {

namespace {

FT_Library Library() {
  // The static runs its initialiser once, so a failed start is remembered as null; Create and
  // EnumFontFamiliesEx test for that before using FreeType.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

FcConfig* Config() {
  static FcConfig* config = [] {
    FcInit();
    return FcConfigGetCurrent();
  }();
  return config;
}

// Maps a key built in Create to a shared instance. Clearing the map drops just its own references,
// so an instance that a Font still holds lives on.
std::map<std::string, std::shared_ptr<FontInstance>>& Cache() {
  static std::map<std::string, std::shared_ptr<FontInstance>> cache;
  return cache;
}

// Paths of the application fonts in the order added. RemoveFontResourceEx needs the list to
// register the remaining files again.
std::vector<std::string>& AddedFiles() {
  static std::vector<std::string> files;
  return files;
}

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
  // The identity mapping goes in first, so a code page iconv does not know, or a byte it cannot
  // convert, simply keeps its own value.
  for (int i = 0; i < 256; ++i) t[size_t(i)] = uint32_t(i);
  iconv_t cd = iconv_open("UTF-32LE", CodePageOf(charset));
  if (cd == iconv_t(-1)) return t;
  for (int i = 0; i < 256; ++i) {
    char in = char(i);
    uint32_t out = 0;
    char* ip = &in;
    char* op = reinterpret_cast<char*>(&out);
    size_t il = 1, ol = 4;
    // Resets the converter, so no state left by the previous byte affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Accepted when exactly four bytes came out, which is one UTF-32 unit; they are read as a
    // uint32_t in little-endian order.
    if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == 0) t[size_t(i)] = out;
  }
  iconv_close(cd);
  return t;
}

int Round(double v) { return int(std::lround(v)); }

struct Match {
  std::string file;
  int index = 0;
  std::string family;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// Asks fontconfig for the nearest face. A match does not mean that the named family exists, since
// fontconfig substitutes another one when it has to; callers that care must compare m->family.
bool MatchFace(const LOGFONT& lf, Match* m) {
  FcPattern* p = FcPatternCreate();
  // One byte longer than the field and zeroed, so the name is terminated even when it fills
  // lfFaceName completely.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  if (face[0]) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  int family = lf.lfPitchAndFamily & 0xF0;
  // The generic family goes in after the requested name and serves as its fallback. FF_ROMAN is
  // tested first, so a fixed-pitch roman request still falls back to serif.
  const char* generic = family == FF_ROMAN ? "serif" : family == FF_MODERN || (lf.lfPitchAndFamily & 3) == FIXED_PITCH ? "monospace" : "sans-serif";
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  int weight = lf.lfWeight == 0 ? FW_NORMAL : int(lf.lfWeight);
  FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
  FcPatternAddInteger(p, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (lf.lfOutPrecision == OUT_TT_ONLY_PRECIS) FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  // Fontconfig expects both substitutions before matching: the first applies the configured
  // aliases and rules, the second fills in properties still unset.
  FcConfigSubstitute(Config(), p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* found = FcFontMatch(Config(), p, &result);
  FcPatternDestroy(p);
  if (!found) return false;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
  // The strings belong to the found pattern, so they are copied into m before the pattern is
  // destroyed.
  if (ok) {
    m->file = reinterpret_cast<char*>(file);
    FcPatternGetInteger(found, FC_INDEX, 0, &m->index);
    if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch) m->family = reinterpret_cast<char*>(fam);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &m->weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &m->slant);
  }
  FcPatternDestroy(found);
  return ok;
}

// Fills the TEXTMETRIC and the underline geometry. The face must already be sized and ppem,
// widthPpem, symbol and syntheticBold set, which is why Create calls this near its end.
void ComputeMetrics(FontInstance& fi, const LOGFONT& lf) {
  FT_Face face = static_cast<FT_Face>(fi.face);
  TEXTMETRIC& tm = fi.metrics;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  double upem = face->units_per_EM ? face->units_per_EM : 1000;
  int ppem = fi.ppem;
  // Scales the OS/2 values from font units to pixels. With 2048 units per em, ppem 16, ascent 1854
  // and descent 434, the results are 14 and 3, so the height is 17 and the internal leading 1.
  if (os2 && FT_IS_SCALABLE(face) && os2->version != 0xFFFF) {
    tm.tmAscent = Round(os2->usWinAscent * ppem / upem);
    tm.tmDescent = Round(os2->usWinDescent * ppem / upem);
    tm.tmAveCharWidth = Round(os2->xAvgCharWidth * (fi.widthPpem ? fi.widthPpem : ppem) / upem);
    if (hhea) {
      // The line gap counts only as far as the Windows ascent and descent do not already exceed
      // the hhea box; a negative remainder becomes 0.
      double gap = hhea->Line_Gap - ((os2->usWinAscent + os2->usWinDescent) - (hhea->Ascender - hhea->Descender));
      tm.tmExternalLeading = std::max(0, Round(gap * ppem / upem));
    }
  } else {
    // FreeType's size metrics are in 1/64 pixel, hence the shifts by 6. The descender is negative
    // below the baseline and is turned positive.
    tm.tmAscent = int(face->size->metrics.ascender >> 6);
    tm.tmDescent = int(-face->size->metrics.descender >> 6);
    tm.tmAveCharWidth = int(face->size->metrics.max_advance >> 6) / 2;
  }
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max(0, int(tm.tmHeight - ppem));
  tm.tmMaxCharWidth = FT_IS_SCALABLE(face) ? Round(face->max_advance_width * (fi.widthPpem ? fi.widthPpem : ppem) / upem)
                                           : int(face->size->metrics.max_advance >> 6);
  tm.tmWeight = fi.syntheticBold || lf.lfWeight >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL;
  // A nonzero requested weight is reported as asked, so 600 comes back as 600 and not as FW_BOLD.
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
    // The font gives a negative position for a line below the baseline; here it becomes a distance
    // downwards. Both values are at least 1, so small sizes still show a line clear of the
    // baseline.
    fi.underlinePosition = std::max(1, Round(-face->underline_position * ppem / upem));
    fi.underlineThickness = std::max(1, Round(face->underline_thickness * ppem / upem));
  }
}

std::shared_ptr<FontInstance> Create(const LOGFONT& lf) {
  if (!Library()) return nullptr;
  Match m;
  if (!MatchFace(lf, &m)) return nullptr;
  char key[512];
  // The key starts with the matched file and index rather than the requested name, so two names
  // that resolve to one face can share an instance. Underline and strike-out take part because the
  // instance stores them.
  std::snprintf(key, sizeof key, "%s|%d|%ld|%ld|%ld|%d|%d|%d|%d|%d", m.file.c_str(), m.index, long(lf.lfHeight),
                long(lf.lfWidth), long(lf.lfWeight), lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision);
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), m.file.c_str(), m.index, &face) != 0) return nullptr;
  auto fi = std::make_shared<FontInstance>();
  // From here the instance owns the face, and its destructor releases it.
  fi->face = face;
  fi->file = m.file;
  fi->family = m.family;
  int height = lf.lfHeight == 0 ? 16 : int(lf.lfHeight);
  if (FT_IS_SCALABLE(face)) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double upem = face->units_per_EM ? face->units_per_EM : 1000;
    // A negative height asks for the em size, a positive one for the whole cell. With 2048 units
    // per em and a cell of 1854 + 434 = 2288 units, -16 gives ppem 16, but 16 gives 16 * 2048 /
    // 2288, rounded to 14.
    if (height < 0) {
      fi->ppem = -height;
    } else {
      double cell = os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0
                        ? os2->usWinAscent + os2->usWinDescent
                        : double(face->ascender - face->descender);
      fi->ppem = std::max(1, Round(height * upem / (cell > 0 ? cell : upem)));
    }
    fi->ppem = std::clamp(fi->ppem, 1, 2000);
    // A width asks for that average character width: the face is scaled
    // horizontally.
    int hppem = 0;
    // With an average width of 1024 units in an em of 2048, lfWidth 8 gives 16 horizontal pixels
    // per em. A value left at 0 tells FT_Set_Pixel_Sizes to use the vertical size for both
    // directions.
    if (lf.lfWidth > 0 && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
      hppem = std::clamp(Round(double(lf.lfWidth) * upem / os2->xAvgCharWidth), 1, 4000);
    FT_Set_Pixel_Sizes(face, FT_UInt(hppem), FT_UInt(fi->ppem));
    fi->widthPpem = hppem;
  } else if (face->num_fixed_sizes > 0) {
    // Bitmap faces cannot be scaled, so the strike nearest in height is taken; on a tie the
    // earlier one stays.
    int want = std::abs(height), best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
      if (std::abs(face->available_sizes[i].height - want) < std::abs(face->available_sizes[best].height - want))
        best = i;
    FT_Select_Size(face, best);
    fi->ppem = int(face->size->metrics.y_ppem);
  }
  int weight = lf.lfWeight == 0 ? FW_NORMAL : int(lf.lfWeight);
  // Bold and italic are imitated only when the matched face lacks them, otherwise a face that is
  // already bold would be thickened again.
  fi->syntheticBold = weight >= FW_SEMIBOLD && m.weight < FC_WEIGHT_DEMIBOLD;
  fi->syntheticItalic = lf.lfItalic && m.slant == FC_SLANT_ROMAN;
  fi->underline = lf.lfUnderline != 0;
  fi->strikeOut = lf.lfStrikeOut != 0;
  // Unicode is selected first on purpose: if the symbol charmap is then missing, the failed
  // selection leaves the Unicode map active and the font is treated as an ordinary one.
  bool hasUnicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  fi->symbol = lf.lfCharSet == SYMBOL_CHARSET || !hasUnicode;
  if (fi->symbol && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0 && hasUnicode) fi->symbol = false;
  if (fi->symbol) {
    // Symbol fonts are addressed by the raw byte, so no code page applies.
    for (int i = 0; i < 256; ++i) fi->codepoints[size_t(i)] = uint32_t(i);
  } else {
    fi->codepoints = CodePageTable(lf.lfCharSet);
  }
  ComputeMetrics(*fi, lf);
  // Stored only once fully set up; the earlier failure returns leave no entry behind.
  cache[key] = fi;
  return fi;
}

}  // namespace

FontInstance::~FontInstance() {
  if (face) FT_Done_Face(static_cast<FT_Face>(face));
}

// Renders a character on first use and answers from the glyph table afterwards. Metrics and bits
// are copied out because the face has a single glyph slot, which the next load overwrites.
const Glyph& FontInstance::GlyphOf(uint8_t ch) {
  Glyph& g = glyphs[ch];
  if (g.ready) return g;
  // Set before anything can fail, so a glyph that cannot be loaded or rendered is not tried again
  // and keeps what was filled in up to that point.
  g.ready = true;
  FT_Face f = static_cast<FT_Face>(face);
  FT_UInt index = 0;
  if (symbol) {
    // Symbol fonts commonly place their characters from U+F000 upwards, so byte 0x41 is looked up
    // as 0xF041 and then, if that is absent, as 0x41.
    index = FT_Get_Char_Index(f, 0xF000 + ch);
    if (!index) index = FT_Get_Char_Index(f, ch);
  } else {
    index = FT_Get_Char_Index(f, codepoints[ch]);
  }
  if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO) != 0) return g;
  FT_GlyphSlot slot = f->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (syntheticItalic) {
      // In 16.16 fixed point 0x366A is about 0.21, so a point 10 pixels above the baseline moves
      // about 2 pixels right, a slant of roughly 12 degrees.
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    // 64 units are one pixel. Outlines are thickened horizontally and not vertically, and the
    // advance below grows by the same pixel so that letters keep their distance.
    if (syntheticBold) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
  }
  // Adding 32 before the shift rounds to the nearest pixel: 620/64 gives 10 and 600/64 gives 9.
  g.advance = int((slot->advance.x + 32) >> 6) + (syntheticBold ? 1 : 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
  const FT_Bitmap& b = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = int(b.width);
  g.rows = int(b.rows);
  // Rows are packed without FreeType's padding, so a 13-pixel row takes 2 bytes.
  g.pitch = (g.width + 7) / 8;
  g.bits.assign(size_t(g.pitch) * g.rows, 0);
  for (int y = 0; y < g.rows; ++y) {
    // A negative pitch means rows stored bottom up, so row 0 is read from the end of the buffer.
    const unsigned char* src = b.buffer + (b.pitch >= 0 ? y * b.pitch : (g.rows - 1 - y) * -b.pitch);
    if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::memcpy(&g.bits[size_t(y) * g.pitch], src, size_t(g.pitch));
    } else if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (int x = 0; x < g.width; ++x)
        if (src[x] >= 128) g.bits[size_t(y) * g.pitch + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return g;
}

// Resolves a font on first use. A failure is not recorded, so the next call tries again; the
// pointer stays owned by the font.
FontInstance* ResolveFont(Font& font) {
  if (!font.instance) font.instance = Create(font.log);
  return font.instance.get();
}

}  // namespace orv::gdi

using namespace orv::gdi;

namespace {

FontInstance* DCFont(DeviceContext& dc) { return ResolveFont(CurrentFont(dc)); }

// Integer advances of each character, with justification, character extra
// and the caller's spacing; the same for measuring and drawing.
std::vector<int> Advances(DeviceContext& dc, FontInstance& fi, const char* text, int length, const INT* dx) {
  std::vector<int> adv(size_t(std::max(0, length)));
  int breaks = 0;
  for (int i = 0; i < length; ++i)
    if (uint8_t(text[i]) == fi.metrics.tmBreakChar) ++breaks;
  int extra = dc.state.breakExtra, count = dc.state.breakCount;
  int seen = 0;
  for (int i = 0; i < length; ++i) {
    uint8_t ch = uint8_t(text[i]);
    // Caller-supplied spacing replaces the advance entirely: neither character extra nor
    // justification is added to it.
    if (dx) {
      adv[size_t(i)] = dx[i];
      continue;
    }
    int a = fi.GlyphOf(ch).advance + dc.state.charExtra;
    if (ch == fi.metrics.tmBreakChar && count > 0 && extra != 0) {
      // The remainder is spread one pixel at a time over the first breaks. Extra 7 over 3 breaks
      // adds 3, 2 and 2; extra -7 adds -3, -2 and -2.
      a += extra / count + (seen < std::abs(extra % count) ? (extra < 0 ? -1 : 1) : 0);
      ++seen;
    }
    adv[size_t(i)] = a;
  }
  (void)breaks;
  return adv;
}

// Narrows the clip list and rebuilds its bounds with it, because DrawString skips glyphs and rows
// by the bounds. Cutting with one common rectangle keeps the banded order that RowClips depends
// on.
void Restrict(Canvas& c, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& k : c.clip) {
    RECT i;
    if (IntersectRects(&i, k, r)) out.push_back(i);
  }
  c.clip = out;
  RECT b{0, 0, 0, 0};
  for (size_t i = 0; i < out.size(); ++i) {
    if (i == 0) b = out[0];
    b.left = std::min(b.left, out[i].left);
    b.top = std::min(b.top, out[i].top);
    b.right = std::max(b.right, out[i].right);
    b.bottom = std::max(b.bottom, out[i].bottom);
  }
  c.bounds = b;
}

// Shared by TextOut, ExtTextOut and DrawText. It places the text in logical units, converts the
// start to device units, paints the backgrounds, then the glyphs, then the lines. Failed checks
// return before the current position changes or a pixel is painted.
BOOL DrawString(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, int length, const INT* dx) {
  Canvas c;
  if (!c.Open(hdc) || length < 0 || (length > 0 && !text)) return FALSE;
  FontInstance* fi = DCFont(*c.dc);
  if (!fi) return FALSE;
  DeviceContext& dc = *c.dc;
  std::vector<int> adv = Advances(dc, *fi, text, length, dx);
  // Summed in 64 bits and then clamped, as caller-supplied advances may be large or negative.
  int64_t sum = 0;
  for (int a : adv) sum += a;
  int width = ClampCoord(sum);
  x = ClampCoord(x);
  y = ClampCoord(y);
  UINT align = dc.state.textAlign;
  // With TA_UPDATECP the passed x and y are ignored and the DC's current position is the reference
  // point.
  if (align & TA_UPDATECP) {
    x = dc.state.position.x;
    y = dc.state.position.y;
  }
  int ox = x;
  // TA_CENTER contains the bit of TA_RIGHT, so the masked value is compared as a whole; testing
  // single bits would take centred text for right-aligned. TA_BASELINE and TA_BOTTOM below are
  // related in the same way.
  switch (align & TA_CENTER) {
    case TA_CENTER: ox = x - width / 2; break;
    case TA_RIGHT: ox = x - width; break;
  }
  int baseline;
  switch (align & TA_BASELINE) {
    case TA_BASELINE: baseline = y; break;
    case TA_BOTTOM: baseline = y - fi->metrics.tmDescent; break;
    default: baseline = y + fi->metrics.tmAscent; break;
  }
  if (align & TA_UPDATECP) {
    // The position moves to the end of left-aligned text, to the start of right-aligned text, and
    // not at all for centred text.
    int nx = (align & TA_CENTER) == TA_CENTER ? x : (align & TA_CENTER) == TA_RIGHT ? x - width : x + width;
    dc.state.position.x = nx;
  }
  int dox = dc.DX(ox), dbase = dc.DY(baseline);
  uint32_t bk = ColourToValue(dc, *c.bm, dc.state.bkColour);
  // The rectangle is filled before the clip is narrowed. The text's own background comes after, so
  // ETO_CLIPPED limits that as well as the glyphs.
  if (rect && (options & ETO_OPAQUE)) FillRectDevice(c, RECT{dc.DX(rect->left), dc.DY(rect->top), dc.DX(rect->right), dc.DY(rect->bottom)}, SolidPaint(bk));
  if (rect && (options & ETO_CLIPPED))
    Restrict(c, RECT{dc.DX(rect->left), dc.DY(rect->top), dc.DX(rect->right), dc.DY(rect->bottom)});
  if (dc.state.bkMode == OPAQUE)
    FillRectDevice(c, RECT{dox, dbase - fi->metrics.tmAscent, dox + width, dbase + fi->metrics.tmDescent}, SolidPaint(bk));
  Paint ink = SolidPaint(ColourToValue(dc, *c.bm, dc.state.textColour));
  int64_t pen = dox;
  for (int i = 0; i < length; pen += adv[size_t(i)], ++i) {
    // Glyphs far outside the clip are neither rendered nor drawn, with 4096 pixels allowed for
    // overhang. The loop header still adds their advance, so later glyphs keep their place.
    if (pen < c.bounds.left - 4096 || pen > c.bounds.right + 4096) continue;
    const Glyph& g = fi->GlyphOf(uint8_t(text[i]));
    int gx = int(pen) + g.left, gy = dbase - g.top;
    for (int row = 0; row < g.rows; ++row) {
      int yy = gy + row;
      if (yy < c.bounds.top || yy >= c.bounds.bottom) continue;
      const uint8_t* bits = &g.bits[size_t(row) * g.pitch];
      int run = -1;
      // The loop runs one column past the glyph, and that column counts as off, so a run reaching
      // the right edge is closed too. Bits 01110 give the single span [1,4).
      for (int col = 0; col <= g.width; ++col) {
        bool on = col < g.width && (bits[col >> 3] & (0x80 >> (col & 7)));
        if (on && run < 0) run = col;
        if (!on && run >= 0) {
          FillSpan(c, yy, gx + run, gx + col, ink);
          run = -1;
        }
      }
    }
  }
  if (fi->underline)
    FillRectDevice(c, RECT{dox, dbase + fi->underlinePosition, dox + width, dbase + fi->underlinePosition + fi->underlineThickness}, ink);
  if (fi->strikeOut) {
    // The strike-out sits a third of the ascent above the baseline and borrows the underline's
    // thickness.
    int sy = dbase - fi->metrics.tmAscent / 3;
    FillRectDevice(c, RECT{dox, sy, dox + width, sy + fi->underlineThickness}, ink);
  }
  return TRUE;
}

// Uses the advances DrawString uses, so character extra and justification are included. The height
// is the font's and does not depend on the text, even for length 0.
bool Measure(HDC hdc, const char* text, int length, SIZE* size) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !size || length < 0 || (length > 0 && !text)) return false;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return false;
  int w = 0;
  for (int a : Advances(*dc, *fi, text, length, nullptr)) w += a;
  size->cx = w;
  size->cy = fi->metrics.tmHeight;
  return true;
}

}  // namespace

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return nullptr;
  auto f = std::make_unique<Font>();
  f->log = *font;
  // Forces a terminator, as the caller's name may fill the field. No face is opened yet; that
  // waits for ResolveFont.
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
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  lf.lfStrikeOut = BYTE(strikeOut != 0);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  // Copies at most LF_FACESIZE - 1 characters into the zeroed structure, so a terminator remains.
  // A null face leaves the name empty and the match then rests on the other properties.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC metrics) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !metrics) return FALSE;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return FALSE;
  *metrics = fi->metrics;
  return TRUE;
}

// Reports the requested name, not the family that was matched. For "Arial" a null buffer returns
// 6, counting the terminator; a buffer of 4 receives "Ari" and returns 3.
int GetTextFace(HDC hdc, int size, LPSTR face) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return 0;
  const char* name = CurrentFont(*dc).log.lfFaceName;
  int n = int(strnlen(name, LF_FACESIZE));
  if (!face) return n + 1;
  if (size <= 0) return 0;
  int k = std::min(n, size - 1);
  std::memcpy(face, name, size_t(k));
  face[k] = 0;
  return k;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  return Measure(hdc, text, length, size) ? TRUE : FALSE;
}
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  return Measure(hdc, text, length, size) ? TRUE : FALSE;
}

BOOL GetTextExtentExPoint(HDC hdc, LPCSTR text, int length, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || length < 0 || (length > 0 && !text)) return FALSE;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return FALSE;
  std::vector<int> adv = Advances(*dc, *fi, text, length, nullptr);
  int total = 0, fits = 0;
  // dx receives running totals for the whole string, even past maxExtent. Advances 5, 6 and 4 with
  // a limit of 12 give 5, 11 and 15, and fit is 2.
  for (int i = 0; i < length; ++i) {
    total += adv[size_t(i)];
    if (dx) dx[i] = total;
    if (total <= maxExtent) fits = i + 1;
  }
  if (fit) *fit = fits;
  if (size) {
    size->cx = total;
    size->cy = fi->metrics.tmHeight;
  }
  return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !widths || first > last || last > 255) return FALSE;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return FALSE;
  // These are plain glyph advances, without the DC's character extra or justification.
  for (UINT c = first; c <= last; ++c) widths[c - first] = fi->GlyphOf(uint8_t(c)).advance;
  return TRUE;
}
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidth32(hdc, first, last, widths); }

BOOL SetTextJustification(HDC hdc, int extra, int count) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return FALSE;
  // A count of 0 or less switches justification off and clears both values, so no old amount is
  // left over.
  dc->state.breakExtra = count > 0 ? extra : 0;
  dc->state.breakCount = count > 0 ? count : 0;
  return TRUE;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return int(0x80000000);
  int old = dc->state.charExtra;
  dc->state.charExtra = extra;
  return old;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length) {
  return DrawString(hdc, x, y, 0, nullptr, text, length, nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
  // The bound keeps the conversion to int from turning negative.
  if (length > 0x7FFFFFF) return FALSE;
  return DrawString(hdc, x, y, options, rect, text, int(length), dx);
}

namespace {

struct Line {
  std::string text;
  int underline = -1;  // index of the character after '&'
};

// A failed measurement counts as width 0, since sz keeps its initial value.
int LineWidth(HDC hdc, const std::string& s) {
  SIZE sz{0, 0};
  Measure(hdc, s.data(), int(s.size()), &sz);
  return sz.cx;
}

}  // namespace

// Removes prefixes, splits the text into lines, then either reports the size or draws line by line
// through DrawString. The result is the total line height in both cases, and 0 on failed checks.
int DrawText(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !rect || !text) return 0;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return 0;
  std::string src = length < 0 ? std::string(text) : std::string(text, size_t(length));
  // '&' marks the next character as underlined; "&&" is an ampersand.
  std::string plain;
  std::vector<int> marks;
  // Marks are indexes into the text without prefixes: "&File" becomes "File" with mark 0, and
  // "A&&B" becomes "A&B" with none.
  for (size_t i = 0; i < src.size(); ++i) {
    if (!(format & DT_NOPREFIX) && src[i] == '&') {
      if (i + 1 < src.size() && src[i + 1] == '&') {
        plain += '&';
        ++i;
      } else {
        marks.push_back(int(plain.size()));
      }
      continue;
    }
    plain += src[i];
  }
  int lineHeight = fi->metrics.tmHeight;
  // Worked on a copy kept within range, so sums cannot overflow.
  RECT box{ClampCoord(rect->left), ClampCoord(rect->top), ClampCoord(rect->right), ClampCoord(rect->bottom)};
  int64_t maxWidth = int64_t(box.right) - box.left;
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    std::string s;
    for (char ch : plain)
      if (ch != '\r' && ch != '\n') s += ch;
    lines.push_back(s);
  } else {
    size_t start = 0;
    // The <= lets a trailing newline produce a last empty line, so "a\n" gives two lines and an
    // empty text gives one.
    while (start <= plain.size()) {
      size_t end = plain.find('\n', start);
      std::string para = plain.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!para.empty() && para.back() == '\r') para.pop_back();
      if ((format & DT_WORDBREAK) && maxWidth > 0) {
        std::string line;
        size_t p = 0;
        while (p < para.size()) {
          size_t ws = para.find(' ', p);
          std::string word = para.substr(p, ws == std::string::npos ? std::string::npos : ws - p);
          std::string candidate = line.empty() ? word : line + " " + word;
          // Words are added while the line fits. An empty line takes its word unconditionally, so
          // a word wider than the box gets a line of its own instead of looping or being split.
          if (!line.empty() && LineWidth(hdc, candidate) > maxWidth) {
            lines.push_back(line);
            line = word;
          } else {
            line = candidate;
          }
          if (ws == std::string::npos) break;
          p = ws + 1;
        }
        lines.push_back(line);
      } else {
        lines.push_back(para);
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  int total = lineHeight * int(lines.size());
  // Only right and bottom are written back, and nothing is drawn. Left and top stay as the caller
  // set them.
  if (format & DT_CALCRECT) {
    int w = 0;
    for (auto& l : lines) w = std::max(w, LineWidth(hdc, l));
    rect->right = box.left + w;
    rect->bottom = box.top + total;
    return total;
  }
  int y = box.top;
  // Vertical placement applies to single lines only: a box from 0 to 30 with line height 16 starts
  // at y 7 when centred.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = box.top + (box.bottom - box.top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = box.bottom - lineHeight;
  }
  // DrawString reads the alignment from the DC, so it is set to top left while the lines are
  // placed here. This also clears TA_UPDATECP, which would override x and y; the caller's value is
  // restored after the loop.
  UINT savedAlign = dc->state.textAlign;
  dc->state.textAlign = TA_LEFT | TA_TOP;
  size_t offset = 0;
  for (auto& l : lines) {
    int w = LineWidth(hdc, l);
    int x = box.left;
    if (format & DT_CENTER) x = ClampCoord(box.left + (maxWidth - w) / 2);
    else if (format & DT_RIGHT) x = ClampCoord(int64_t(box.right) - w);
    DrawString(hdc, x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, (format & DT_NOCLIP) ? nullptr : &box, l.data(), int(l.size()), nullptr);
    for (int m : marks) {
      // Underline a marked character of this line, if it is on it.
      int at = m - int(offset);
      if (at < 0 || at >= int(l.size())) continue;
      SIZE before{0, 0}, one{0, 0};
      Measure(hdc, l.data(), at, &before);
      Measure(hdc, l.data() + at, 1, &one);
      RECT u{x + before.cx, y + fi->metrics.tmAscent + fi->underlinePosition, x + before.cx + one.cx,
             y + fi->metrics.tmAscent + fi->underlinePosition + fi->underlineThickness};
      // The brush exists for this one fill and must be deleted again, or each marked character
      // would leave an object behind.
      HBRUSH b = CreateSolidBrush(dc->state.textColour);
      FillRect(hdc, &u, b);
      DeleteObject(b);
    }
    offset += l.size();
    y += lineHeight;
  }
  dc->state.textAlign = savedAlign;
  return total;
}

// ---- font enumeration and the process's own fonts ---------------------------

namespace {

std::vector<BYTE> CharsetsOf(FT_Face face) {
  std::vector<BYTE> out;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The code page bits exist from OS/2 version 1 on; each pair holds a bit number and its charset.
  // Bits 0 and 2 set, for example, give ANSI_CHARSET and RUSSIAN_CHARSET.
  if (os2 && os2->version >= 1) {
    static const std::pair<int, BYTE> bits[] = {{0, ANSI_CHARSET},     {1, EASTEUROPE_CHARSET}, {2, RUSSIAN_CHARSET},
                                                {3, GREEK_CHARSET},    {4, TURKISH_CHARSET},    {5, HEBREW_CHARSET},
                                                {6, ARABIC_CHARSET},   {7, BALTIC_CHARSET},     {8, VIETNAMESE_CHARSET},
                                                {16, THAI_CHARSET},    {31, SYMBOL_CHARSET}};
    for (auto& b : bits)
      if (os2->ulCodePageRange1 & (1u << b.first)) out.push_back(b.second);
  }
  for (int i = 0; i < face->num_charmaps; ++i)
    if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL &&
        std::find(out.begin(), out.end(), SYMBOL_CHARSET) == out.end())
      out.push_back(SYMBOL_CHARSET);
  // The list is never empty, so a face without any such information can still be enumerated as
  // ANSI.
  if (out.empty()) out.push_back(ANSI_CHARSET);
  return out;
}

std::string MatchedFamily(const char* name) {
  LOGFONT lf{};
  std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  Match m;
  return MatchFace(lf, &m) ? m.family : std::string();
}

}  // namespace

// Calls proc once per reported family and charset. An empty face name lists all families;
// otherwise the name must match one of a font's family names, ignoring case, or be served by an
// alias.
int EnumFontFamiliesEx(HDC hdc, LPLOGFONT font, FONTENUMPROC proc, LPARAM param, DWORD) {
  if (!FindDC(hdc) || !font || !proc || !Library()) return 0;
  char want[LF_FACESIZE + 1] = {};
  std::memcpy(want, font->lfFaceName, LF_FACESIZE);
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SCALABLE, nullptr);
  FcFontSet* set = FcFontList(Config(), pattern, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pattern);
  if (!set) return 0;
  // A face the fonts do not have under its own name may still be served by
  // a metric-compatible alias ("Arial" by Liberation Sans).
  std::string aliasFamily;
  if (want[0]) {
    bool direct = false;
    for (int i = 0; i < set->nfont && !direct; ++i) {
      FcChar8* fam;
      for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k)
        if (strcasecmp(reinterpret_cast<char*>(fam), want) == 0) direct = true;
    }
    if (!direct) {
      // Fontconfig answers even for unknown names, so the answer for a name that no font has shows
      // the plain fallback. A different answer for the wanted name means that an alias was
      // configured for it.
      std::string mine = MatchedFamily(want), fallback = MatchedFamily("orv-no-such-family");
      if (!mine.empty() && mine != fallback) aliasFamily = mine;
    }
  }
  int result = 1;
  std::vector<std::string> done;
  for (int i = 0; i < set->nfont && result; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8 *fam = nullptr, *file = nullptr;
    FcBool scalable = FcFalse;
    int index = 0;
    if (FcPatternGetString(p, FC_FAMILY, 0, &fam) != FcResultMatch) continue;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
    std::string family = reinterpret_cast<char*>(fam);
    std::string reported = family;
    if (want[0]) {
      bool named = false;
      FcChar8* other;
      for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &other) == FcResultMatch; ++k)
        if (strcasecmp(reinterpret_cast<char*>(other), want) == 0) named = true;
      if (!named && !(aliasFamily.size() && family == aliasFamily)) continue;
      // Fonts found through an alias, or under a second name, are reported under the name that was
      // asked for.
      reported = want;
    }
    // One font stands for its family, so further styles with the same reported name are skipped.
    if (std::find(done.begin(), done.end(), reported) != done.end()) continue;
    done.push_back(reported);
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), reinterpret_cast<char*>(file), index, &face) != 0) continue;
    for (BYTE cs : CharsetsOf(face)) {
      if (font->lfCharSet != DEFAULT_CHARSET && cs != font->lfCharSet) continue;
      ENUMLOGFONTEX elf{};
      std::strncpy(elf.elfLogFont.lfFaceName, reported.c_str(), LF_FACESIZE - 1);
      elf.elfLogFont.lfCharSet = cs;
      elf.elfLogFont.lfWeight = FW_NORMAL;
      elf.elfLogFont.lfHeight = 16;
      elf.elfLogFont.lfOutPrecision = OUT_TT_PRECIS;
      elf.elfLogFont.lfPitchAndFamily = BYTE(FT_IS_FIXED_WIDTH(face) ? FIXED_PITCH : VARIABLE_PITCH);
      std::strncpy(reinterpret_cast<char*>(elf.elfFullName), reported.c_str(), LF_FULLFACESIZE - 1);
      NEWTEXTMETRICEX ntm{};
      ntm.ntmTm.tmHeight = 16;
      ntm.ntmTm.tmCharSet = cs;
      ntm.ntmTm.tmWeight = FW_NORMAL;
      ntm.ntmTm.ntmSizeEM = face->units_per_EM;
      DWORD type = scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
      // A zero from proc ends the enumeration and becomes the return value. The break leaves only
      // the charset loop, so the face and the font set are still released.
      result = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRIC*>(&ntm), type, param);
      if (!result) break;
    }
    FT_Done_Face(face);
  }
  FcFontSetDestroy(set);
  return result;
}

int AddFontResourceEx(LPCSTR file, DWORD, void*) {
  if (!file || !*file) return 0;
  std::string path = file;
  // Removal normalises separators in the same way, which is what lets its comparison find the
  // stored path.
  std::replace(path.begin(), path.end(), '\\', '/');
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (!FcConfigAppFontAddFile(Config(), reinterpret_cast<const FcChar8*>(path.c_str()))) return 0;
  AddedFiles().push_back(path);
  // Later lookups build new instances; a Font that was already resolved keeps the one it holds.
  Cache().clear();
  return 1;
}
int AddFontResource(LPCSTR file) { return AddFontResourceEx(file, 0, nullptr); }

BOOL RemoveFontResourceEx(LPCSTR file, DWORD, void*) {
  if (!file) return FALSE;
  std::string path = file;
  std::replace(path.begin(), path.end(), '\\', '/');
  auto& files = AddedFiles();
  auto it = std::find(files.begin(), files.end(), path);
  if (it == files.end()) return FALSE;
  // Erases one entry only, so a file added twice stays registered until it has been removed twice.
  files.erase(it);
  // Fontconfig forgets application fonts only all at once.
  FcConfigAppFontClear(Config());
  // Registers the remaining files again after the clear, which also dropped fonts that were not
  // meant to go.
  for (auto& f : files) FcConfigAppFontAddFile(Config(), reinterpret_cast<const FcChar8*>(f.c_str()));
  Cache().clear();
  return TRUE;
}
BOOL RemoveFontResource(LPCSTR file) { return RemoveFontResourceEx(file, 0, nullptr); }

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a few blocks of its parsed configuration unreferenced for
// the life of the process; leak checks of sanitizer builds skip them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
