// The distribution disks and the archive: copying disk1.dat .. diskN.dat
// into the installation folder, joining them into setup.zip, and the four
// unpacking passes routed by each entry's comment.
#pragma once

#include <string>
#include <vector>

#include "install/archive_kit.h"
#include "install/install_log.h"
#include "install/setup_ui.h"

namespace orv::install {

extern const char kPublicationMarker[];  // "<Publication dir>"
extern const char kWindowsMarker[];      // "<Windows>"
extern const char kSystemMarker[];       // "<System>"

// The pass an entry's comment sends it to: 1 publication folder, 2
// Windows folder, 3 System folder, 4 a named sub-folder.
int RoutePass(const std::string& comment);

// Empty when every entry of the directory may be unpacked; otherwise the
// message naming the first refused entry.
std::string CheckArchiveEntries(const std::vector<ORVArchiveEntry>& entries);

class ORVSetupInstaller {
 public:
  ORVSetupInstaller(ORVSetupUi& ui, ORVInstallLog& log) : ui_(ui), log_(log) {}

  // setupFolder ends with a separator; folders are host paths.
  void SetFolders(const std::string& setupFolder, const std::string& targetDir, const std::string& windowsDir,
                  const std::string& systemDir);
  void SetDiskCount(int count) { diskCount_ = count; }
  // The publication's program in the installation folder; it and the
  // uninstall program are unpacked as programs (with execute bits).
  void SetPlayerName(const std::string& name) { playerName_ = name; }

  // 1 done, 0 the first disk could not be copied, -1 Exit at a disk prompt.
  int CopyDisks();
  // Joins the slices into setup.zip and unpacks it; false after a failure
  // (already reported).
  bool JoinAndUnpack();
  // Concatenates the files in order into `output`; false when one is
  // missing or short (reported).
  bool JoinFiles(const std::vector<std::string>& list, const std::string& output);
  bool UnpackAll(const std::string& archive, const std::string& installFolder);
  bool UnzipTo(const std::string& archivePath, const std::string& folder, bool pathOption, bool withCallback,
               std::vector<ORVArchiveEntry>* entries);
  bool ConfirmOverwrite(const std::string& path);
  bool CopyFileWithProgress(const std::string& source, const std::string& destination);
  static bool MakePath(const std::string& path);
  // Deletes the disk copies and setup.zip that this run wrote into the
  // installation folder; nothing else, whatever folder is current.
  void DeleteTempArchives();
  bool CopyIconFile(const std::string& iconFile);
  void UnpackProgress(const char* name, int entryPercent, int jobPercent);

 private:
  std::string InstallPath(const std::string& name) const;
  bool IsProgram(const std::string& relative) const;
  // Whether `path` names the file this run's copy would read from.
  bool SameFile(const std::string& a, const std::string& b) const;

  ORVSetupUi& ui_;
  ORVInstallLog& log_;
  std::string setupFolder_, targetDir_, windowsDir_, systemDir_;
  std::string playerName_;
  int diskCount_ = 1;
  std::vector<std::string> written_;  // temporary archives this run wrote
  bool replaceAll_ = false;  // a Yes to the overwrite question replaces the rest
  int lastPercent_ = -2;
};

}  // namespace orv::install
