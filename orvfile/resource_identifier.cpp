/*
 * Reads the two kinds of resource names from records: an external one from a sub-folder of its
 * own, an internal one in place from its owner's reader.
 */
#include "orvfile/resource_identifier.h"

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "orvfile/record_reader.h"

void ORVExternalResourceIdentifier::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.OpenNext();
  ORVRecordReader reader(file);
  reader.String(fileName);
  // Held in a local until Require has passed, so a cut record leaves locationKind as it was.
  int16_t kind = reader.I16();
  reader.Require();
  locationKind = kind;
  resourceType = reader.U8Or(0);
}

bool ORVExternalResourceIdentifier::IsEqual(const ORVExternalResourceIdentifier& other) const {
  return fileName == other.fileName && locationKind == other.locationKind && resourceType == other.resourceType;
}

void ORVExternalResourceIdentifier::CopyFrom(const ORVExternalResourceIdentifier& other) {
  fileName = other.fileName;
  locationKind = other.locationKind;
  resourceType = other.resourceType;
}

void ORVInternalResourceIdentifier::Read(KZByteReader& reader) {
  int32_t id = reader.I32();
  uint8_t t = reader.U8();
  // A cut identifier changes nothing; the owner's record is faulty.
  if (reader.Overrun()) return;
  resourceId = id;
  // Only the low byte is replaced: a type of 0x0101 and a stored 5 give 0x0105.
  type = (type & ~0xFF) | t;
}
