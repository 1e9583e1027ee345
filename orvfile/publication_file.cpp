/*
 * Shares one opened compiled file among its users by counting them. The first Acquire opens the
 * file, later ones return the same pointer, and the Release that brings the count to 0 closes and
 * deletes it. A lock object holds at most one such use and gives it back when it is destroyed.
 */
#include "orvfile/publication_file.h"

#include "orvfile/compiled_file.h"
#include "orvfile/file.h"
#include "orvfile/file_manager.h"

namespace {
ORVPublicationFileLock::HolderSource gHolderSource = nullptr;
}

ORVPublicationFile::ORVPublicationFile(const ORVExternalResourceIdentifier& id, ORVFileManager* manager)
    : identifier(id), users(0), file(nullptr), fileManager(manager) {}

ORVPublicationFile::~ORVPublicationFile() { delete file; }

ORVFile* ORVPublicationFile::Acquire() {
  if (users > 0) {
    ++users;
    return file;
  }
  KZFile* disk = nullptr;
  if (fileManager) {
    disk = fileManager->OpenFile(identifier);
  } else {
    ORVFileManager plain;
    disk = plain.OpenFile(identifier);
  }
  if (!disk) return nullptr;
  ORVCompiledFile* compiled = new ORVCompiledFile(disk);
  // A failed open leaves users at 0, so the next Acquire tries again from the disk.
  if (!compiled->Open(0, 0)) {
    delete compiled;
    return nullptr;
  }
  file = compiled;
  users = 1;
  ++opens;
  return file;
}

void ORVPublicationFile::Release(ORVFile*) {
  if (users <= 0) return;
  if (--users == 0) {
    file->Close();
    delete file;
    file = nullptr;
  }
}

void ORVPublicationFileLock::SetHolderSource(HolderSource source) { gHolderSource = source; }

ORVPublicationFileLock::ORVPublicationFileLock() : file(nullptr), holder(nullptr) {}

ORVPublicationFileLock::ORVPublicationFileLock(ORVPublicationFile* h) : file(nullptr), holder(h) {}

ORVPublicationFileLock::~ORVPublicationFileLock() { Release(); }

bool ORVPublicationFileLock::Acquire() {
  if (file) return true;
  ORVPublicationFile* h = holder ? holder : (gHolderSource ? gHolderSource() : nullptr);
  if (!h) return false;
  file = h->Acquire();
  // Kept only on success, so that Release returns the use to the holder that gave it, even if the
  // source later names another.
  if (file) holder = h;
  return file != nullptr;
}

void ORVPublicationFileLock::Release() {
  if (!file) return;
  ORVFile* f = file;
  file = nullptr;
  holder->Release(f);
}
