// Which face file serves a LOGFONT: its face name when fontconfig has that
// family or a metric-compatible stand-in for it ("Arial" is served by
// Liberation Sans), else the face the platform's mapper would give for the
// LOGFONT's pitch and family ("Times New Roman", "Courier New", "Arial").
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "platform/gdi/font_match.h"

namespace orv::gdi {

FcConfig* FontConfig() {
  static FcConfig* config = [] {
    FcInit();
    return FcConfigGetCurrent();
  }();
  return config;
}

namespace {

const FcChar8* Fc(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// The font fontconfig picks for a pattern, after its substitutions; the
// pattern is used up. False when there is none.
bool Best(FcPattern* p, FaceMatch* m) {
  FcConfigSubstitute(FontConfig(), p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* found = FcFontMatch(FontConfig(), p, &result);
  FcPatternDestroy(p);
  if (!found) return false;
  FcChar8* s = nullptr;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &s) == FcResultMatch;
  if (ok) {
    m->file = reinterpret_cast<char*>(s);
    FcPatternGetInteger(found, FC_INDEX, 0, &m->index);
    if (FcPatternGetString(found, FC_FAMILY, 0, &s) == FcResultMatch) m->family = reinterpret_cast<char*>(s);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &m->weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &m->slant);
  }
  FcPatternDestroy(found);
  return ok;
}

// The font fontconfig picks for one family name; no file when none.
FaceMatch MatchFamily(const char* family, bool scalable) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, Fc(family));
  if (scalable) FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FaceMatch m;
  Best(p, &m);
  return m;
}

// Whether a font of that very family (any letter case) is installed or added.
bool HasFamily(const char* family, bool scalable) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, Fc(family));
  if (scalable) FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(FontConfig(), p, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  return found;
}

// What fontconfig falls back on for a name it does not know: the faces of
// its generic families.
bool IsGenericFallback(const std::string& file, bool scalable) {
  for (const char* generic : {"sans-serif", "serif", "monospace"})
    if (MatchFamily(generic, scalable).file == file) return true;
  return false;
}

}  // namespace

std::string ServingFamily(const char* face, bool scalable) {
  if (!face || !face[0]) return std::string();
  FaceMatch m = MatchFamily(face, scalable);
  if (m.file.empty()) return std::string();
  if (HasFamily(face, scalable)) return m.family;
  return IsGenericFallback(m.file, scalable) ? std::string() : m.family;
}

const char* MapperFace(const LOGFONT& lf) {
  int family = lf.lfPitchAndFamily & 0xF0;
  if (family == FF_ROMAN) return "Times New Roman";
  if (family == FF_MODERN || (lf.lfPitchAndFamily & 3) == FIXED_PITCH) return "Courier New";
  return "Arial";
}

namespace {

std::map<std::string, FaceMatch>& Matches() {
  static std::map<std::string, FaceMatch> matches;
  return matches;
}

// The name if fontconfig serves it, then the mapper's face, then
// fontconfig's own family should the stand-ins be missing.
bool Match(const LOGFONT& lf, const char* face, FaceMatch* m) {
  bool scalable = lf.lfOutPrecision == OUT_TT_ONLY_PRECIS;
  FcPattern* p = FcPatternCreate();
  if (!ServingFamily(face, scalable).empty()) FcPatternAddString(p, FC_FAMILY, Fc(face));
  FcPatternAddString(p, FC_FAMILY, Fc(MapperFace(lf)));
  int family = lf.lfPitchAndFamily & 0xF0;
  const char* generic = family == FF_ROMAN ? "serif" : family == FF_MODERN || (lf.lfPitchAndFamily & 3) == FIXED_PITCH ? "monospace" : "sans-serif";
  FcPatternAddString(p, FC_FAMILY, Fc(generic));
  int weight = lf.lfWeight == 0 ? FW_NORMAL : int(lf.lfWeight);
  FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
  FcPatternAddInteger(p, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (scalable) FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  return Best(p, m);
}

}  // namespace

void ForgetFaceMatches() { Matches().clear(); }

bool MatchFace(const LOGFONT& lf, FaceMatch* m) {
  // The name is at most 31 bytes, whatever the record held.
  char face[LF_FACESIZE] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE - 1);
  // Matching asks fontconfig several times: once per description.
  std::string key = face;
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  key += "|" + std::to_string(lf.lfWeight) + "|" + std::to_string(lf.lfItalic) + "|" +
         std::to_string(lf.lfPitchAndFamily) + "|" + std::to_string(lf.lfOutPrecision == OUT_TT_ONLY_PRECIS);
  auto& matches = Matches();
  auto it = matches.find(key);
  if (it != matches.end()) {
    *m = it->second;
    return true;
  }
  if (!Match(lf, face, m)) return false;
  matches[key] = *m;
  return true;
}

}  // namespace orv::gdi
