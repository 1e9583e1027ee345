/*
 * Turns a Windows path into a host path in two stages: the prefix picks a starting folder, then
 * the components are walked from there, each looked up on disk until one is missing. The drive
 * queries below use the same two drive letters and the same CD-ROM lookup, so they agree with what
 * the mapping accepts. The CD-ROM root is looked up anew on each call, so a disc mounted or
 * removed later is noticed.
 */
#include "platform/shell/paths.h"

#include <dirent.h>
#include <mntent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orv::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// lstat does not follow links, so a link whose target is gone still counts as an exact match.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of folder that matches name without regard to case, "" if none.
std::string FindFolded(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::string();
  std::string best;
  while (struct dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
    // readdir gives no fixed order. Keeping the smallest name in byte order makes the choice
    // repeatable: of "README" and "ReadMe", "README" is taken.
    if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
  }
  closedir(dir);
  return best;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string FindCdromRootIn(const char* mountsFile) {
  FILE* f = setmntent(mountsFile, "r");
  if (!f) return std::string();
  std::string root;
  while (struct mntent* m = getmntent(f)) {
    if (std::strcmp(m->mnt_type, "iso9660") == 0 || std::strcmp(m->mnt_type, "udf") == 0) {
      // Copied into root before endmntent, since the entry belongs to the mount table reader.
      root = m->mnt_dir;
      break;
    }
  }
  endmntent(f);
  return root;
}

std::string CdromRoot() {
  const char* setting = std::getenv("ORV_CDROM");
  if (setting && *setting) return setting;
  return FindCdromRootIn("/proc/self/mounts");
}

bool MapPath(const char* windowsPath, std::string* hostPath) {
  hostPath->clear();
  if (!windowsPath || !*windowsPath) return false;
  const char* p = windowsPath;

  std::string mapped;
  if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    if (drive == kSystemDrive) {
      mapped = "/";
    } else if (drive == kCdromDrive) {
      mapped = CdromRoot();
      if (mapped.empty()) return false;
    } else {
      return false;
    }
    // What follows the colon is split from the drive's root, so "C:foo" and "C:\foo" both give
    // "/foo".
    p += 2;
  } else if (IsSeparator(p[0]) && IsSeparator(p[1])) {
    return false;  // \\server\share
  } else if (IsSeparator(p[0])) {
    mapped = "/";
  }

  // Split into components; empty ones (doubled separators) drop out.
  std::vector<std::string> parts;
  std::string part;
  for (; *p; ++p) {
    if (IsSeparator(*p)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty()) parts.push_back(part);
  size_t len = std::strlen(windowsPath);
  bool trailing = len > 0 && IsSeparator(windowsPath[len - 1]) && !parts.empty();

  bool found = true;
  for (const std::string& name : parts) {
    std::string exact = Join(mapped, name);
    // Dot components are appended without a lookup, and once a component is missing the later ones
    // are too, as nothing below it can exist.
    if (!found || name == "." || name == ".." || Exists(exact)) {
      mapped = exact;
      continue;
    }
    // Example: for "C:\Data\New.txt" where only "/data" exists, "/Data" is not found, the search
    // of "/" gives "data", and "New.txt" is then kept as given: "/data/New.txt".
    std::string folded = FindFolded(mapped, name);
    if (folded.empty()) {
      found = false;  // the rest is kept as given
      mapped = exact;
    } else {
      mapped = Join(mapped, folded);
    }
  }
  if (trailing && mapped.back() != '/') mapped += '/';
  if (mapped.empty()) return false;
  *hostPath = mapped;
  return true;
}

std::string MapPath(const char* windowsPath) {
  std::string host;
  MapPath(windowsPath, &host);
  return host;
}

}  // namespace orv::platform

DWORD GetLogicalDrives() {
  // C is bit 2 and D is bit 3, so the result is 4 without a CD-ROM root and 12 with one.
  DWORD drives = 1u << (orv::platform::kSystemDrive - 'A');
  if (!orv::platform::CdromRoot().empty()) drives |= 1u << (orv::platform::kCdromDrive - 'A');
  return drives;
}

UINT GetDriveType(LPCSTR root) {
  if (!root || !std::isalpha(static_cast<unsigned char>(root[0])) || root[1] != ':') return DRIVE_NO_ROOT_DIR;
  // After the colon only the end or a single separator is accepted; "C:\x" is not a root.
  if (root[2] && !((root[2] == '\\' || root[2] == '/') && !root[3])) return DRIVE_NO_ROOT_DIR;
  char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
  if (drive == orv::platform::kSystemDrive) return DRIVE_FIXED;
  if (drive == orv::platform::kCdromDrive && !orv::platform::CdromRoot().empty()) return DRIVE_CDROM;
  return DRIVE_NO_ROOT_DIR;
}
