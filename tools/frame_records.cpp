/*
 * Builds frame objects as a numbered folder whose hot-spot folder comes first, and picture frames
 * as such a frame plus the internal resource object its image code refers to.
 */
#include "tools/frame_records.h"

#include "tools/picture_records.h"

namespace orv::writer {

Folder& AddFrameObject(Folder& owner, int32_t number, const HotSpotRecord& r) {
  Folder& object = owner.Object(kFrameCategory, kFrameType, number);
  AddHotSpotFolder(object, r);
  return object;
}

GraphicalRecord StretchedPictureAt(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  GraphicalRecord g;
  g.left = left;
  g.top = top;
  g.right = right;
  g.bottom = bottom;
  g.drawMode = 1;
  g.keepAspect = 0;
  return g;
}

Folder& AddPictureFrame(Folder& owner, int32_t number, GraphicalRecord g, uint32_t slot, uint8_t resourceType,
                        const HotSpotRecord& hotSpot) {
  // Must match the resource object added below: frame 10 gets image code (4,1,11) and resource
  // number 11.
  g.image = Code8{4, 1, number + 1};
  HotSpotRecord r = hotSpot;
  r.graphical = g;
  Folder& frame = AddFrameObject(owner, number, r);
  AddInternalResourceObject(frame, number + 1, slot, resourceType);
  return frame;
}

}  // namespace orv::writer
