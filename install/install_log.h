// uninstal.ini as setup writes it: every installed file, numbered in the
// order logged, and the Program Manager group and items.
#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orv::install {

extern const char kUninstallSection[];  // "Orvanta Publication UnInstall file"
extern const char kUninstallIni[];      // "uninstal.ini"

class ORVInstallLog {
 public:
  // The log lives in `installFolder`/uninstal.ini. Entries still pending
  // go to the folder they were logged for first; each folder keeps its own
  // numbering, so a log never starts past File1.
  bool SetFolder(const std::string& installFolder);
  const std::string& folder() const { return folder_; }
  std::string IniPath() const;

  // Names (name and extension) never logged, compared exactly.
  void AddDoNotUninstall(const std::string& name) { doNotUninstall_.insert(name); }
  bool IsKept(const std::string& name) const { return doNotUninstall_.count(name) != 0; }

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
  int loggedFiles_ = 0;
  std::map<std::string, int> folderCounts_;  // numbering of the folders left
  std::unordered_set<std::string> doNotUninstall_;
  std::vector<std::pair<std::string, std::string>> pending_;
};

}  // namespace orv::install
