#include "orvfile/resource_identifier.h"

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"

namespace {

// Closes the folder it was given when the scope ends.
class NextFolderScope {
 public:
  explicit NextFolderScope(ORVFile& f) : file(f) { file.OpenFolder(nullptr, 0, 0, 0, 1); }
  ~NextFolderScope() {
    try {
      file.CloseFolder();
    } catch (...) {
    }
  }
  NextFolderScope(const NextFolderScope&) = delete;
  NextFolderScope& operator=(const NextFolderScope&) = delete;

 private:
  ORVFile& file;
};

}  // namespace

void ORVExternalResourceIdentifier::Read(ORVFile& file) {
  NextFolderScope scope(file);
  fileName.Read(file);
  uint8_t kind[2];
  file.ReadExact(kind, 2);
  locationKind = static_cast<int16_t>(uint16_t(kind[0] | kind[1] << 8));
  try {
    uint8_t type = 0;
    file.ReadExact(&type, 1);
    resourceType = type;
  } catch (ORVFileNonFatalException&) {
    resourceType = 0;
  }
}

bool ORVExternalResourceIdentifier::IsEqual(const ORVExternalResourceIdentifier& other) const {
  return fileName == other.fileName && locationKind == other.locationKind && resourceType == other.resourceType;
}

void ORVExternalResourceIdentifier::CopyFrom(const ORVExternalResourceIdentifier& other) {
  fileName = other.fileName;
  locationKind = other.locationKind;
  resourceType = other.resourceType;
}

void ORVInternalResourceIdentifier::Read(ORVFile& file) {
  uint8_t id[4];
  file.ReadExact(id, 4);
  resourceId = static_cast<int32_t>(uint32_t(id[0]) | uint32_t(id[1]) << 8 | uint32_t(id[2]) << 16 |
                                    uint32_t(id[3]) << 24);
  uint8_t t = 0;
  file.ReadExact(&t, 1);
  type = (type & ~0xFF) | t;
}
