/*
 * Encodes a slide show and lays out its folder: hot spot, then data, then effects in slide order.
 */
#include "tools/slide_show_records.h"

#include <algorithm>

namespace orv::writer {

Record Encode(const SlideShowRecord& r) {
  Record rec;
  // A set count changes this word alone: count 5 with two slides still writes two durations, then
  // two codes.
  rec.U16(r.flags).I16(r.loops).I16(r.count ? *r.count : int16_t(r.slides.size()));
  for (const SlideEntry& s : r.slides) rec.I32(s.duration);
  for (const SlideEntry& s : r.slides) rec.Code(s.picture.category, s.picture.type, s.picture.number);
  return rec;
}

Folder& AddSlideShow(Folder& owner, int32_t number, const SlideShowRecord& r) {
  Folder& object = owner.Object(kSlideShowCategory, kSlideShowType, number);
  AddHotSpotFolder(object, r.hotSpot);
  const Bytes data = Encode(r).bytes();
  // Cutting the data leaves the effect folders below complete.
  const size_t kept = std::min(r.keep, data.size());
  if (kept > 0) object.Data(Bytes(data.begin(), data.begin() + long(kept)));
  for (const SlideEntry& s : r.slides) AddFXParams(object, s.effect, s.effectRecord);
  return object;
}

}  // namespace orv::writer
