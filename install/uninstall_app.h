// The uninstall program: removes what setup recorded in uninstal.ini (the
// Program Manager items and group, the files, the emptied folders), then
// uninstal.ini and the installed uninstall program. Started without an
// argument it runs a copy of itself from a private temporary folder, so
// that its own file can go.
#pragma once

#include <string>

namespace orv::install {

class ORVUninstallUi {
 public:
  virtual ~ORVUninstallUi() = default;
  // "This will remove the selected publication. Are you sure?"; true for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // "The uninstall has finished."
  virtual void Finished(const std::string& text) = 0;
};

extern const char kConfirmText[];
extern const char kFinishedText[];

class ORVUninstallApp {
 public:
  ORVUninstallApp(const std::string& commandLine, ORVUninstallUi& ui, const std::string& programPath)
      : commandLine_(commandLine), ui_(ui), programPath_(programPath) {}

  void Run();

  // Copies the program into a new private folder under TEMP (the system's
  // temporary folder when TEMP is unset) and starts the copy with the ini
  // path; false when that fails.
  static bool RelaunchFromTemp(const std::string& programPath, const std::string& iniPath);
  // Removes the path's folder when it is empty, then each emptied parent,
  // all strictly below `stop`; never changes the current folder.
  static bool RemoveFileDirectory(const std::string& path, const std::string& stop);
  static std::string ShortenPath16(const std::string& path);
  static bool CopyProgramFile(const std::string& source, const std::string& destination);
  // Whether a recorded path may be deleted: an absolute path without "."
  // or ".." components, inside the installation folder, the Windows or
  // System folder (or a desktop entry of the desktop folder), naming a
  // regular file reached through no symbolic link.
  static bool MayDelete(const std::string& path, const std::string& installFolder);
  // Whether the program is the copy RelaunchFromTemp made (ORV.exe in a
  // private ORV... folder of the temporary folder).
  static bool IsTempCopy(const std::string& programPath);
  // Deletes that copy and its private folder; other paths stay.
  static void RemoveTempCopy(const std::string& programPath);

 private:
  void Uninstall();

  std::string commandLine_;
  ORVUninstallUi& ui_;
  std::string programPath_;
};

}  // namespace orv::install
