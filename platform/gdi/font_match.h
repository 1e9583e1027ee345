// What the font files share behind text.h: the FreeType library, the
// fontconfig configuration with the process's added font files, and the
// match of a LOGFONT to a face file.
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

// The face fontconfig picks for a LOGFONT; false when there is none.
bool MatchFace(const LOGFONT& lf, FaceMatch* m);

}  // namespace orv::gdi
