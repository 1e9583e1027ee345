/*
 * Writes a background's fill fields and hands them, with the cut length, to the shared graphical
 * record writer.
 */
#include "tools/background_records.h"

namespace orv::writer {

Bytes EncodeBackgroundFields(const BackgroundRecord& r) {
  Record own;
  own.U8(r.type);
  // Type 0 yields 1 byte, type 1 yields 5, type 2 yields 10.
  if (r.type == 1 || r.type == 2) own.U32(r.colour1);
  if (r.type == 2) own.U32(r.colour2).U8(r.direction);
  return own.bytes();
}

ObjectFolders AddBackgroundObject(Folder& owner, int32_t number, const BackgroundRecord& r) {
  Folder& object = owner.Object(kBackgroundCategory, kBackgroundType, number);
  return WriteGraphicalRecordWith(object, r.graphical, EncodeBackgroundFields(r), r.keep);
}

}  // namespace orv::writer
