#include "tools/frame_records.h"

namespace orv::writer {

Folder& AddFrameObject(Folder& owner, int32_t number, const HotSpotRecord& r) {
  Folder& object = owner.Object(kFrameCategory, kFrameType, number);
  AddHotSpotFolder(object, r);
  return object;
}

}  // namespace orv::writer
