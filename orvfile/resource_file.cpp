/*
 * Gives two kinds of resource one interface for opening, seeking, reading and measuring. The
 * external kind forwards to a disk file and answers 0 when it has none. The internal kind reads a
 * detached folder of the shared publication file, and while it is open it holds a lock object that
 * keeps that file open. File exceptions from opening, seeking and reading the folder become a
 * result of 0.
 */
#include "orvfile/resource_file.h"

#include "library/auto_ptr.h"
#include "orvfile/compiled_file.h"
#include "orvfile/file.h"
#include "orvfile/file_exception.h"
#include "orvfile/file_manager.h"
#include "orvfile/publication_file.h"
#include "orvfile/resource_services.h"

namespace {

// A new unopened file through the application's file manager, or a plain
// one when the application has none.
KZFile* FileFor(const ORVExternalResourceIdentifier& id) {
  ORVResourceServices* services = ORVResourceServices::Installed();
  ORVFileManager* manager = services ? services->GetFileManager() : nullptr;
  if (manager) return manager->OpenFile(id);
  ORVFileManager plain;
  return plain.OpenFile(id);
}

}  // namespace

// ------------------------------------------------ ORVExternalResourceFile

ORVExternalResourceFile::ORVExternalResourceFile(const ORVExternalResourceIdentifier& id)
    : file(nullptr), identifier(id) {
  // May be null when the identifier cannot be resolved, which is why the methods below test file
  // before using it.
  file = FileFor(identifier);
}

ORVExternalResourceFile::~ORVExternalResourceFile() { delete file; }

int32_t ORVExternalResourceFile::Open() { return file ? file->Open(KZFILE_READ) : 0; }

void ORVExternalResourceFile::Close() {
  if (file) file->Close();
}

int32_t ORVExternalResourceFile::Read(void* buffer, uint32_t n, uint32_t& got) {
  got = 0;
  return file ? file->Read(buffer, n, got) : 0;
}

int32_t ORVExternalResourceFile::Seek(int32_t offset, int32_t mode) { return file ? file->Seek(offset, mode) : 0; }

void ORVExternalResourceFile::GetSize(uint32_t& size) {
  // A size that cannot be learnt is 0, never whatever the caller held.
  size = 0;
  int32_t bytes = 0, modified = 0;
  if (file && file->GetSizeAndTime(bytes, modified) && bytes > 0) size = static_cast<uint32_t>(bytes);
}

int32_t ORVExternalResourceFile::Exists() { return file ? file->Exists() : 0; }

int32_t ORVExternalResourceFile::IsSame(ORVResourceFile& other) {
  auto* external = dynamic_cast<ORVExternalResourceFile*>(&other);
  if (!external || !file || !external->file) return 0;
  return file->IsSameFile(*external->file);
}

int32_t ORVExternalResourceFile::HasChanged() {
  if (!file) return 0;
  // The comparison needs a second file object made now, because the held one stands for the state
  // seen earlier. An identifier that no longer resolves counts as changed.
  KZAutoPtr<KZFile> fresh(FileFor(identifier));
  if (!fresh.Get()) return 1;
  return file->IsSameFile(*fresh) ? 0 : 1;
}

void ORVExternalResourceFile::GetFileName(KZString& out) const {
  if (file)
    out = file->GetPath();
  else
    out = "";
}

// ------------------------------------------------ ORVInternalResourceFile

ORVInternalResourceFile::ORVInternalResourceFile(const ORVInternalResourceIdentifier& id)
    : folder(nullptr), lock(nullptr), identifier(id) {}

ORVInternalResourceFile::~ORVInternalResourceFile() {
  try {
    Close();
  } catch (...) {
  }
}

int32_t ORVInternalResourceFile::Open() {
  if (folder) return 1;
  // Until the end of this method the auto pointer owns the lock, so each early return gives the
  // use of the publication file back.
  KZAutoPtr<ORVPublicationFileLock> held(new ORVPublicationFileLock);
  if (!held->Acquire()) return 0;
  auto* compiled = dynamic_cast<ORVCompiledFile*>(held->GetFile());
  if (!compiled) return 0;
  uint8_t id[4];
  const uint32_t slot = static_cast<uint32_t>(identifier.resourceId);
  // The slot index becomes a little-endian folder id: 258 (0x102) gives the bytes 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) id[i] = static_cast<uint8_t>(slot >> (8 * i));
  // A missing slot, and a damaged or unreadable one as well, is a failed
  // open: a picture that cannot be had must not end the show.
  try {
    folder = compiled->OpenDetachedFolder(id, 4);
  } catch (ORVFileException&) {
    return 0;
  }
  lock = held.Release();
  return 1;
}

void ORVInternalResourceFile::Close() {
  // The folder reads through the publication file: it goes first.
  delete folder;
  folder = nullptr;
  ORVPublicationFileLock* gone = lock;
  lock = nullptr;
  delete gone;
}

int32_t ORVInternalResourceFile::Read(void* buffer, uint32_t n, uint32_t& got) {
  got = 0;
  if (!folder) return 0;
  try {
    folder->Read(buffer, n, got);
  } catch (ORVFileException&) {
    return 0;
  }
  // A short read also answers 1, so a caller that needs all n bytes must compare got with n.
  return 1;
}

int32_t ORVInternalResourceFile::Seek(int32_t offset, int32_t mode) {
  if (!folder) return 0;
  try {
    return folder->SeekData(offset, mode);
  } catch (ORVFileException&) {
    return 0;
  }
}

void ORVInternalResourceFile::GetSize(uint32_t& size) {
  size = 0;
  // True when this call has to do the opening. A file the caller already had open stays open
  // afterwards.
  const bool opened = !folder;
  if (opened && !Open()) return;
  folder->GetDataSize(size);
  if (opened) Close();
}

int32_t ORVInternalResourceFile::IsSame(ORVResourceFile& other) {
  auto* internal = dynamic_cast<ORVInternalResourceFile*>(&other);
  // Identifiers are compared, not data, so neither file needs to be open.
  return internal && identifier.IsEqual(internal->identifier);
}
