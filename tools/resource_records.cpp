/*
 * Writes the pieces that tie objects to resources: an identifier in an unnamed sub-folder, one
 * inline in a record, and the bytes in a slot.
 */
#include "tools/resource_records.h"

namespace orv::writer {

Folder& AddExternalResource(Folder& owner, std::string_view fileName, int16_t locationKind,
                            uint8_t resourceType, bool withType) {
  Record r;
  r.String(fileName).I16(locationKind);
  // Being last, the type byte can be dropped without moving other fields.
  if (withType) r.U8(resourceType);
  Folder& f = owner.Unnamed();
  f.Data(r);
  return f;
}

Record& InternalResource(Record& r, uint32_t slot, uint8_t type) { return r.U32(slot).U8(type); }

Folder& AddInternalResourceData(Container& c, uint32_t slot, const Bytes& data) {
  Folder& f = c.Slot(slot);
  f.Data(data);
  return f;
}

}  // namespace orv::writer
