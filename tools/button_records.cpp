/*
 * Builds the folders of buttons and of plain hot spots, both resting on the same hot-spot folder
 * writer.
 */
#include "tools/button_records.h"

#include <algorithm>

namespace orv::writer {

Record Encode(const ButtonRecord& r) {
  Record out;
  out.U16(r.flags);
  for (const Code8& c : {r.upImage, r.downImage, r.highlightedImage}) out.Code(c.category, c.type, c.number);
  out.U32(r.faceColour).U32(r.lightColour).U32(r.darkColour).I16(r.bevelWidth);
  return out;
}

ObjectFolders AddButtonObject(Folder& owner, int32_t number, const ButtonRecord& r) {
  Folder& object = owner.Object(kButtonCategory, kButtonType, number);
  Folder& button = object.Unnamed();
  // Entries are stored in the order of these calls, so the hot-spot folder must be added before
  // the data.
  ObjectFolders f = AddHotSpotFolder(button, r.hotSpot);
  const Record encoded = Encode(r);
  const Bytes& own = encoded.bytes();
  const size_t kept = std::min(r.keep, own.size());
  if (kept > 0) button.Data(Bytes(own.begin(), own.begin() + long(kept)));
  // Callers add state pictures to the outer object folder, not to the unnamed one inside it, so
  // the answer is pointed there.
  f.object = &object;
  return f;
}

ObjectFolders AddHotSpotObject(Folder& owner, int16_t type, int32_t number, const HotSpotRecord& r) {
  Folder& object = owner.Object(kButtonCategory, type, number);
  ObjectFolders f = AddHotSpotFolder(object, r);
  f.object = &object;
  return f;
}

}  // namespace orv::writer
