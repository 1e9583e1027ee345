// Border objects for test and demo publications: the object folder (1,9,n)
// holding the graphical record followed by the frame's fields; what the
// border frames follows as children.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/container_writer.h"
#include "tools/graphical_records.h"

namespace orv::writer {

constexpr int16_t kBorderCategory = 1;
constexpr int16_t kBorderType = 9;

struct BorderRecord {
  GraphicalRecord graphical;
  uint8_t type = 0;  // 0 none, 1 line, 2 triple, 3 graduated, 4 ellipse, 5 image, 100 raised, 101 sunken
  int16_t width = 1;
  int16_t cornerRadius = 0;
  uint32_t colour1 = 0xFFFFFF;  // COLORREF: red in the low byte
  uint32_t colour2 = 0;
  int16_t shade = 256;
  Code8 image;                  // the picture of type 5, a resource child
  size_t keep = SIZE_MAX;       // bytes of the frame's fields kept
};

// Where each of the frame's fields ends, to cut the record after it.
enum class BorderField { kType, kWidth, kCorner, kColour1, kColour2, kShade, kImage };
size_t BorderFieldEnd(BorderField f);

Bytes EncodeBorderFields(const BorderRecord& r);

// The border's object folder inside `owner`; children go into the folder
// answered.
ObjectFolders AddBorderObject(Folder& owner, int32_t number, const BorderRecord& r);

}  // namespace orv::writer
