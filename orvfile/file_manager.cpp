/*
 * Maps an external resource identifier to a path and wraps that path in a file object. ResolvePath
 * puts the publication folder or the CD-ROM root before the name; the constructor looks for that
 * root once. OpenFile calls ResolvePath virtually, so a subclass can change the mapping without
 * touching the choice of file class.
 */
#include "orvfile/file_manager.h"

#include "orvfile/image_file.h"
#include "orvfile/resource_identifier.h"
#include "orvfile/win32_file.h"
#include "platform/shell/paths.h"

ORVFileManager::ORVFileManager() {
  DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 32; ++i) {
    // Bit i stands for the letter 'A' + i, so bit 3 gives "D:". The root is kept without a
    // backslash, which ResolvePath adds.
    if (!(drives & (DWORD(1) << i))) continue;
    char root[3] = {static_cast<char>('A' + i), ':', 0};
    if (GetDriveType(root) == DRIVE_CDROM) {
      cdromRoot = root;
      break;
    }
  }
}

ORVFileManager::~ORVFileManager() {
  KZListCursorGuard guard(devices);
  if (guard.Acquire()) {
    ORVDevice* d = nullptr;
    for (bool more = devices.FirstAt(d, guard.Index()); more; more = devices.NextAt(d, guard.Index())) delete d;
  }
}

void ORVFileManager::Read(ORVFile&) {}

int32_t ORVFileManager::ResolvePath(const ORVExternalResourceIdentifier& id, KZString& path) {
  switch (id.locationKind) {
    case ORVExternalResourceIdentifier::kPathAsIs:
      path = id.fileName;
      return 1;
    case ORVExternalResourceIdentifier::kPublicationFolder:
      path = publicationFolder;
      path += id.fileName;
      return 1;
    case ORVExternalResourceIdentifier::kCdromRoot:
      // Without a drive the name is missing, never the root of this machine.
      if (cdromRoot.Length() == 0) break;
      path = cdromRoot;
      // With the root "D:", both "a.bmp" and "\a.bmp" give "D:\a.bmp".
      if (id.fileName.Length() == 0 || id.fileName.CStr()[0] != '\\') path += "\\";
      path += id.fileName;
      return 1;
    default:
      break;
  }
  path.Clear();
  return 0;
}

KZFile* ORVFileManager::OpenFile(const ORVExternalResourceIdentifier& id) {
  KZString path;
  if (!ResolvePath(id, path)) return nullptr;
  // Raster images are read as the packed DIB decoded from the file.
  if (id.resourceType == 2) return new KZImageFile(path);
  return new KZWin32File(path);
}

int32_t ORVPlayerFileManager::ResolvePath(const ORVExternalResourceIdentifier& id, KZString& path) {
  return ORVFileManager::ResolvePath(id, path);
}
