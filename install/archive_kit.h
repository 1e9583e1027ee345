// The archive kit of the setup: a ZIP archive's directory with each
// entry's comment, and extraction of the selected entries (libzip; deflate
// through zlib). Extraction writes below an explicit folder only: it never
// uses the current folder, never creates or follows a symbolic link, and
// replaces an existing file through a temporary file renamed over it, so a
// failed extraction keeps the original.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::install {

struct ORVArchiveEntry {
  std::string name;     // stored name with its relative path
  std::string comment;  // the entry's comment
  uint16_t selected = 0;  // set for file entries, clear for folders
  bool isFolder = false;
  bool isSymlink = false;
  bool encrypted = false;
  bool executable = false;  // the archive's Unix mode has an execute bit
  uint64_t size = 0;
  uint64_t index = 0;  // position in the archive's directory
  // Where the entry goes, below the extraction folder; empty means its
  // stored path (or its bare name with the path option set).
  std::string destination;
};

// (name, -1, -1) when an entry starts; (nullptr, entry %, job %) during.
using ORVUnpackCallback = std::function<void(const char* name, int entryPercent, int jobPercent)>;

class ORVArchiveKit {
 public:
  // Reads the directory; false with `error` set when the archive cannot be
  // opened or is damaged.
  static bool ReadDirectory(const std::string& archivePath, std::vector<ORVArchiveEntry>* entries,
                            std::string* error);

  // Extracts the selected entries below `folder` (created when missing):
  // with `pathOption` under each entry's bare name, otherwise under its
  // stored relative path. Stops at the first failure, with `error` naming
  // the entry (a CRC mismatch, a short archive, a folder in the way).
  static bool Extract(const std::string& archivePath, const std::vector<ORVArchiveEntry>& entries,
                      const std::string& folder, bool pathOption, const ORVUnpackCallback& callback,
                      std::string* error);

  // Writes one entry's bytes to `folder`/`relativePath` the safe way;
  // exposed for the background picture.
  static bool ExtractOne(const std::string& archivePath, const ORVArchiveEntry& entry, const std::string& folder,
                         const std::string& relativePath, std::string* error);
};

}  // namespace orv::install
