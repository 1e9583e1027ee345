// How records name resources: a file on disk relative to a location kind, or
// a top-level slot of the publication file itself.
#pragma once

#include <cstdint>

#include "orvfile/coded_object.h"
#include "orvfile/string.h"

class KZByteReader;
class ORVFile;

class ORVExternalResourceIdentifier : public ORVFileDataObject {
 public:
  // Location kinds.
  static constexpr int16_t kPathAsIs = -1;
  static constexpr int16_t kPublicationFolder = 1;
  static constexpr int16_t kCdromRoot = 2;

  ORVExternalResourceIdentifier() = default;
  ORVExternalResourceIdentifier(const ORVExternalResourceIdentifier& other) = default;
  ORVExternalResourceIdentifier& operator=(const ORVExternalResourceIdentifier& other) = default;

  // From the next sub-folder of the innermost open folder: fileName,
  // locationKind, then an optional resourceType byte (0 when the record ends
  // before it). A record that ends before locationKind throws after the
  // folder is closed.
  void Read(ORVFile& file) override;
  bool IsEqual(const ORVExternalResourceIdentifier& other) const;
  // Name, kind and type; not the code.
  void CopyFrom(const ORVExternalResourceIdentifier& other);

  int16_t locationKind = kPathAsIs;
  ORVString fileName;
  int32_t resourceType = 1;
};

// Read in place inside its owner's record: u32 slot index, u8 type.
class ORVInternalResourceIdentifier {
 public:
  ORVInternalResourceIdentifier() = default;
  ORVInternalResourceIdentifier(const ORVInternalResourceIdentifier&) = default;
  ORVInternalResourceIdentifier& operator=(const ORVInternalResourceIdentifier&) = default;

  // From the owner's record reader; a cut identifier is an overrun there.
  void Read(KZByteReader& reader);
  bool IsEqual(const ORVInternalResourceIdentifier& other) const {
    return resourceId == other.resourceId && type == other.type;
  }
  void CopyFrom(const ORVInternalResourceIdentifier& other) { *this = other; }

  int32_t resourceId = -1;  // the top-level slot index
  int32_t type = 1;
};
