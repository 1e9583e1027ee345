// Background objects for test and demo publications: the object folder
// (1,0,n) holding the graphical record followed by the fill's fields; the
// pictures placed on the background follow as children.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/container_writer.h"
#include "tools/graphical_records.h"

namespace orv::writer {

constexpr int16_t kBackgroundCategory = 1;
constexpr int16_t kBackgroundType = 0;

struct BackgroundRecord {
  GraphicalRecord graphical;
  uint8_t type = 0;                // 0 none, 1 solid, 2 gradient
  uint32_t colour1 = 0xFFFFFF;     // COLORREF: red in the low byte; types 1 and 2
  uint32_t colour2 = 0xFFFFFF;     // type 2
  uint8_t direction = 2;           // type 2
  size_t keep = SIZE_MAX;          // bytes of the fill's fields kept
};

// The fill's fields as the type calls for them.
Bytes EncodeBackgroundFields(const BackgroundRecord& r);

// The background's object folder inside `owner`; children go into the
// folder answered.
ObjectFolders AddBackgroundObject(Folder& owner, int32_t number, const BackgroundRecord& r);

}  // namespace orv::writer
