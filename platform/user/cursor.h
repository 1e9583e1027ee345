// Cursors: the system cursors by number and cursors read from files, in
// one handle table; the current cursor and the show counter.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace orv::platform {

struct CursorImage {
  int systemId = 0;          // 32512 ... for system cursors, 0 for a file
  std::string file;          // the file it came from
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<uint32_t> argb;  // top-down, 0xAARRGGBB
};

HCURSOR AddCursor(CursorImage image);
// The first picture of an icon or cursor file's bytes; false when damaged.
bool DecodeIconFile(const std::vector<uint8_t>& data, CursorImage* image);
const CursorImage* FindCursor(HCURSOR cursor);
int CursorShowCount();

}  // namespace orv::platform
