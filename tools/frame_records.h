// Frame objects for test and demo publications: the object folder (1,1,n)
// holding the hot-spot folder; the frame's children follow in the object
// folder.
#pragma once

#include <cstdint>

#include "tools/container_writer.h"
#include "tools/hot_spot_records.h"

namespace orv::writer {

constexpr int16_t kFrameCategory = 1;
constexpr int16_t kFrameType = 1;

// The frame's object folder inside `owner`, with its record; the caller
// adds the children to the folder answered.
Folder& AddFrameObject(Folder& owner, int32_t number, const HotSpotRecord& r);

// A graphical record at that rectangle whose picture is stretched to fill
// it exactly, so the object covers its rectangle.
GraphicalRecord StretchedPictureAt(int32_t left, int32_t top, int32_t right, int32_t bottom);

// A frame showing the picture stored in `slot` (of that resource type)
// through an internal resource object numbered number + 1. `hotSpot` gives
// the rest of the frame's record; `g` replaces its graphical part.
Folder& AddPictureFrame(Folder& owner, int32_t number, GraphicalRecord g, uint32_t slot, uint8_t resourceType,
                        const HotSpotRecord& hotSpot = {});

}  // namespace orv::writer
