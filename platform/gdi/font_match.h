// What the font files share behind text.h: the FreeType library, the
// fontconfig configuration with the process's added font files, and the
// match of a LOGFONT to a face file (font_match.cpp).
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace orv::gdi {

// Null when FreeType cannot start.
FT_Library FontLibrary();
FcConfig* FontConfig();
// Font files added by AddFontResource, in the order they were added.
std::vector<std::string>& AddedFontFiles();
// Drops every resolved font: the set of faces changed.
void ForgetFontInstances();

struct FaceMatch {
  std::string file;
  int index = 0;
  std::string family;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// The family fontconfig serves a face name with: the family itself, or a
// stand-in it names for it; empty when it would only fall back on one of
// its generic faces. `scalable`: outline faces only.
std::string ServingFamily(const char* face, bool scalable);
// The face the platform's mapper gives a LOGFONT whose face is missing,
// from its pitch and family.
const char* MapperFace(const LOGFONT& lf);
// The face file for a LOGFONT; false when there is none. Answers are kept
// until ForgetFaceMatches (the set of faces changed).
bool MatchFace(const LOGFONT& lf, FaceMatch* m);
void ForgetFaceMatches();

}  // namespace orv::gdi
