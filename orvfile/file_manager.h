// Turns external resource identifiers into paths and unopened files.
#pragma once

#include <cstdint>

#include "library/list.h"
#include "library/string.h"
#include "orvfile/coded_object.h"

class KZFile;
class ORVExternalResourceIdentifier;

// A storage device; nothing registers one in this system.
class ORVDevice {
 public:
  virtual ~ORVDevice() = default;
};

class ORVFileManager : public ORVFileDataObject {
 public:
  // Finds the root of the first CD-ROM drive.
  ORVFileManager();
  ~ORVFileManager() override;
  ORVFileManager(const ORVFileManager&) = delete;
  ORVFileManager& operator=(const ORVFileManager&) = delete;

  void Read(ORVFile& file) override;
  // The identifier's path in Windows form. Kind -1: the name as it stands;
  // 1: the publication folder (with its trailing separator) + name; 2: the
  // CD-ROM root, "\" unless the name starts with one, the name. Any other
  // kind, or kind 2 without a CD-ROM drive, answers 0 with an empty path.
  // Nothing checks that the file exists.
  virtual int32_t ResolvePath(const ORVExternalResourceIdentifier& id, KZString& path);
  // A new unopened file for the identifier, owned by the caller; NULL when
  // the path cannot be resolved.
  KZFile* OpenFile(const ORVExternalResourceIdentifier& id);

  void SetPublicationFolder(const KZString& folder) { publicationFolder = folder; }
  void GetPublicationFolder(KZString& out) const { out = publicationFolder; }
  // "X:" or empty.
  void SetCdromRoot(const KZString& root) { cdromRoot = root; }
  void GetCdromRoot(KZString& out) const { out = cdromRoot; }

 protected:
  KZList<ORVDevice*, 1> devices;
  KZString publicationFolder;
  KZString cdromRoot;
};

// The player's file manager: resolves as the base does.
class ORVPlayerFileManager : public ORVFileManager {
 public:
  int32_t ResolvePath(const ORVExternalResourceIdentifier& id, KZString& path) override;
};
