/*
 * Collects uninstall entries in memory and writes them to the current folder's profile file on
 * Flush. SetFolder must name the folder before the first flush, and it flushes the old folder
 * before switching.
 */
#include "install/install_log.h"

#include "install/entry_check.h"
#include "platform/shell/install_paths.h"
#include "platform/shell/profile.h"

namespace orv::install {

const char kUninstallSection[] = "Orvanta Publication UnInstall file";
const char kUninstallIni[] = "uninstal.ini";

std::string ORVInstallLog::IniPath() const { return orv::platform::JoinPath(folder_, kUninstallIni); }

bool ORVInstallLog::SetFolder(const std::string& installFolder) {
  if (installFolder == folder_) return true;
  bool flushed = folder_.empty() || Flush();
  pending_.clear();
  // Saves the old folder's count. After three files in A, a move to B starts at File1, and a
  // return to A continues with File4.
  folderCounts_[folder_] = loggedFiles_;
  folder_ = installFolder;
  auto known = folderCounts_.find(folder_);
  loggedFiles_ = known == folderCounts_.end() ? 0 : known->second;
  return flushed;
}

bool ORVInstallLog::LogInstalledFile(const std::string& path) {
  if (IsKept(BareName(path))) return true;
  if (path.empty()) return true;
  // A line break would split the value into further profile lines. Refused paths use up no number.
  if (path.find_first_of("\r\n") != std::string::npos) return false;
  ++loggedFiles_;
  pending_.emplace_back("File" + std::to_string(loggedFiles_), path);
  pending_.emplace_back("Setup", "32bit");
  return true;
}

bool ORVInstallLog::WriteIcons(const std::string& group, const std::string& icon1, const std::string& icon2) {
  for (const std::string* v : {&group, &icon1, &icon2})
    if (v->find_first_of("\r\n") != std::string::npos) return false;
  pending_.emplace_back("Group", group);
  pending_.emplace_back("Icon1", icon1);
  pending_.emplace_back("Icon2", icon2);
  return Flush();
}

bool ORVInstallLog::Flush() {
  if (pending_.empty()) return true;
  bool ok = orv::platform::WriteProfileStrings(IniPath(), kUninstallSection, pending_);
  // Emptied whether or not the write succeeded, so a failed flush is not retried.
  pending_.clear();
  return ok;
}

}  // namespace orv::install
