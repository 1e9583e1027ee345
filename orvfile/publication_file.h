// One opened publication container shared by every reader, with a use count,
// and the scoped use of it.
#pragma once

#include <cstdint>

#include "orvfile/resource_identifier.h"

class ORVCompiledFile;
class ORVFile;
class ORVFileManager;

class ORVPublicationFile {
 public:
  // fileManager resolves the identifier (not owned); without one a plain
  // file manager of the moment does.
  explicit ORVPublicationFile(const ORVExternalResourceIdentifier& identifier,
                              ORVFileManager* fileManager = nullptr);
  ~ORVPublicationFile();
  ORVPublicationFile(const ORVPublicationFile&) = delete;
  ORVPublicationFile& operator=(const ORVPublicationFile&) = delete;

  // The first use opens the file (rereading its header); NULL when it cannot.
  ORVFile* Acquire();
  // The last use closes it. A release with no use outstanding is ignored.
  void Release(ORVFile* file);

  int32_t GetUsers() const { return users; }
  // How often the file was opened from disk in this holder's life.
  int32_t GetOpenCount() const { return opens; }
  const ORVExternalResourceIdentifier& GetIdentifier() const { return identifier; }

 private:
  ORVExternalResourceIdentifier identifier;
  int32_t users;
  int32_t opens = 0;
  ORVCompiledFile* file;
  ORVFileManager* fileManager;
};

// Holds one use of the publication file for a scope.
class ORVPublicationFileLock {
 public:
  // Where the default lock finds the application's publication file; the
  // application installs it at start-up.
  typedef ORVPublicationFile* (*HolderSource)();
  static void SetHolderSource(HolderSource source);

  // The application's publication file.
  ORVPublicationFileLock();
  // A given holder (tests, tools).
  explicit ORVPublicationFileLock(ORVPublicationFile* holder);
  ~ORVPublicationFileLock();
  ORVPublicationFileLock(const ORVPublicationFileLock&) = delete;
  ORVPublicationFileLock& operator=(const ORVPublicationFileLock&) = delete;

  bool Acquire();
  // Releases at most once: the pointer is cleared.
  void Release();
  ORVFile* GetFile() const { return file; }

 private:
  ORVFile* file;
  ORVPublicationFile* holder;
};
