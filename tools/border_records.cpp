/*
 * Lays out a border's fields in a fixed order, appends them to a graphical record, and gives the
 * offsets at which a test can cut them.
 */
#include "tools/border_records.h"

namespace orv::writer {

// The values are running sums of the sizes EncodeBorderFields writes, 1+2+2+4+4+2+8 = 23, so both
// must change together.
size_t BorderFieldEnd(BorderField f) {
  switch (f) {
    case BorderField::kType: return 1;
    case BorderField::kWidth: return 3;
    case BorderField::kCorner: return 5;
    case BorderField::kColour1: return 9;
    case BorderField::kColour2: return 13;
    case BorderField::kShade: return 15;
    case BorderField::kImage: return 23;
  }
  return 0;
}

Bytes EncodeBorderFields(const BorderRecord& r) {
  Record own;
  own.U8(r.type).I16(r.width).I16(r.cornerRadius).U32(r.colour1).U32(r.colour2).I16(r.shade);
  own.Code(r.image.category, r.image.type, r.image.number);
  return own.bytes();
}

ObjectFolders AddBorderObject(Folder& owner, int32_t number, const BorderRecord& r) {
  Folder& object = owner.Object(kBorderCategory, kBorderType, number);
  return WriteGraphicalRecordWith(object, r.graphical, EncodeBorderFields(r), r.keep);
}

}  // namespace orv::writer
