// Font enumeration and the process's own fonts: the families fontconfig
// knows with their character sets, and font files added and removed.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font_match.h"
#include "platform/gdi/text.h"

using namespace orv::gdi;

namespace {

// Turns a face's OS/2 code page bits into character sets, in table order: bits 0 and 2 set (0x5)
// give ANSI_CHARSET, then RUSSIAN_CHARSET. The result is never empty, so the caller's loop over it
// runs at least once for an opened face.
std::vector<BYTE> CharsetsOf(FT_Face face) {
  std::vector<BYTE> out;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The table is null for fonts without one, and version 0 of it ends before the code page fields.
  if (os2 && os2->version >= 1) {
    static const std::pair<int, BYTE> bits[] = {{0, ANSI_CHARSET},     {1, EASTEUROPE_CHARSET}, {2, RUSSIAN_CHARSET},
                                                {3, GREEK_CHARSET},    {4, TURKISH_CHARSET},    {5, HEBREW_CHARSET},
                                                {6, ARABIC_CHARSET},   {7, BALTIC_CHARSET},     {8, VIETNAMESE_CHARSET},
                                                {16, THAI_CHARSET},    {31, SYMBOL_CHARSET}};
    for (auto& b : bits)
      if (os2->ulCodePageRange1 & (1u << b.first)) out.push_back(b.second);
  }
  // A symbol font may carry the symbol charmap without setting bit 31; the search keeps the set
  // from being listed twice.
  for (int i = 0; i < face->num_charmaps; ++i)
    if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL &&
        std::find(out.begin(), out.end(), SYMBOL_CHARSET) == out.end())
      out.push_back(SYMBOL_CHARSET);
  if (out.empty()) out.push_back(ANSI_CHARSET);
  return out;
}

}  // namespace

// Calls proc once for each character set of each distinct family that passes the name and charset
// filters. Returns 0 when a precondition fails, otherwise the last callback result, or 1 when
// nothing was reported.
int EnumFontFamiliesEx(HDC hdc, LPLOGFONT font, FONTENUMPROC proc, LPARAM param, DWORD) {
  if (!FindDC(hdc) || !font || !proc || !FontLibrary()) return 0;
  // The spare byte ends the name even when all 32 bytes of lfFaceName are filled.
  char want[LF_FACESIZE + 1] = {};
  std::memcpy(want, font->lfFaceName, LF_FACESIZE);
  FcPattern* pattern = FcPatternCreate();
  // Listed patterns carry just the properties named here, so whatever the loop below reads must be
  // in this set.
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SCALABLE, nullptr);
  FcFontSet* set = FcFontList(FontConfig(), pattern, os);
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
      // One font can hold several family names, such as localised ones, so each is compared.
      for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k)
        if (strcasecmp(reinterpret_cast<char*>(fam), want) == 0) direct = true;
    }
    if (!direct) aliasFamily = ServingFamily(want, true);
  }
  int result = 1;
  // Names already reported: the regular, bold and italic files of one family yield one entry, as
  // do several files behind one alias.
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
      // The caller sees the name it asked for: "Arial" served by Liberation Sans is reported as
      // "Arial".
      reported = want;
    }
    if (std::find(done.begin(), done.end(), reported) != done.end()) continue;
    done.push_back(reported);
    FT_Face face = nullptr;
    if (FT_New_Face(FontLibrary(), reinterpret_cast<char*>(file), index, &face) != 0) continue;
    for (BYTE cs : CharsetsOf(face)) {
      // DEFAULT_CHARSET in the request lets every character set through.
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
      result = proc(&elf.elfLogFont, &ntm.ntmTm, type, param);
      // Leaves by break so that the face and the font set are still released; the zero result also
      // ends the outer loop.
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
  // RemoveFontResourceEx makes the same replacement, since it finds the file by comparing path
  // strings.
  std::replace(path.begin(), path.end(), '\\', '/');
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (!FcConfigAppFontAddFile(FontConfig(), reinterpret_cast<const FcChar8*>(path.c_str()))) return 0;
  AddedFontFiles().push_back(path);
  // Matches resolved earlier were chosen without this file, so they have to be dropped after it is
  // added.
  ForgetFontInstances();
  return 1;
}
int AddFontResource(LPCSTR file) { return AddFontResourceEx(file, 0, nullptr); }

BOOL RemoveFontResourceEx(LPCSTR file, DWORD, void*) {
  if (!file) return FALSE;
  std::string path = file;
  std::replace(path.begin(), path.end(), '\\', '/');
  auto& files = AddedFontFiles();
  auto it = std::find(files.begin(), files.end(), path);
  if (it == files.end()) return FALSE;
  // Erases one entry, so a file added twice stays available until its second removal.
  files.erase(it);
  // Fontconfig forgets application fonts only all at once.
  FcConfigAppFontClear(FontConfig());
  // The remaining files go back in the order they were added.
  for (auto& f : files) FcConfigAppFontAddFile(FontConfig(), reinterpret_cast<const FcChar8*>(f.c_str()));
  ForgetFontInstances();
  return TRUE;
}
BOOL RemoveFontResource(LPCSTR file) { return RemoveFontResourceEx(file, 0, nullptr); }
