/*
 * Encodes an animation record to bytes, cuts them to the wanted length and stores them in a
 * controller folder's property sub-folder, followed by the event list and map.
 */
#include "tools/animation_records.h"

#include <algorithm>

#include "tools/document_records.h"

namespace orv::writer {

Record Encode(const AnimationRecord& r) {
  Record data;
  data.U32(r.pathCount.value_or(uint32_t(r.path.size())));
  for (const PathPoint& p : r.path) data.I32(p.x).I32(p.y).U16(p.duration).U16(p.value);
  data.U8(r.type);
  data.I16(r.speed).I16(r.flyInAngle).I16(r.flyOutAngle).I16(r.reversalLimit);
  data.U16(r.flyInDuration).U16(r.flyOutDuration);
  return data;
}

Folder& AddAnimationController(Folder& owner, int32_t number, const AnimationRecord& r) {
  Folder& controller = owner.Object(0, 9, number);
  Folder& properties = controller.Object(0, 0, 0);
  const Bytes all = Encode(r).bytes();
  // The smaller of keep and the real size bounds the copy, so the default SIZE_MAX keeps the whole
  // record.
  const Bytes kept(all.begin(), all.begin() + long(std::min(r.keep, all.size())));
  // A record cut to nothing has no data entry at all.
  if (!kept.empty()) properties.Data(kept);
  AddEventList(properties);
  AddEventMap(properties, r.mapIndices);
  return controller;
}

}  // namespace orv::writer
