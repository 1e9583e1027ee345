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

}  // namespace orv::writer
