// uninstal.ini as setup writes it: every installed file, numbered in the
// order logged, and the Program Manager group and items.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv::install {

extern const char kUninstallSection[];  // "Orvanta Publication UnInstall file"
extern const char kUninstallIni[];      // "uninstal.ini"

class ORVInstallLog {
 public:
  // The log lives in `installFolder`/uninstal.ini.
  void SetFolder(const std::string& installFolder) { folder_ = installFolder; }
  const std::string& folder() const { return folder_; }
  std::string IniPath() const;

  // Names (name and extension) never logged; the newest is compared first.
  void AddDoNotUninstall(const std::string& name) { doNotUninstall_.insert(doNotUninstall_.begin(), name); }
  const std::vector<std::string>& doNotUninstall() const { return doNotUninstall_; }

  // Adds File<n> = path (and Setup = "32bit") unless the path's name is
  // one of the kept names; false for a path that cannot be written to a
  // profile file (a line break). Kept until Flush, which writes the
  // pending keys in one rewrite of the file.
  bool LogInstalledFile(const std::string& path);
  bool WriteIcons(const std::string& group, const std::string& icon1, const std::string& icon2);
  bool Flush();
  int loggedFiles() const { return loggedFiles_; }

 private:
  std::string folder_;
  std::vector<std::string> doNotUninstall_;
  int loggedFiles_ = 0;
  std::vector<std::pair<std::string, std::string>> pending_;
};

}  // namespace orv::install
