// The setup program: reads setup.ini, covers the screen with its gradient,
// text and picture, asks for the installation folder, copies and unpacks
// the distribution disks, records the installed files, creates the
// Program Manager group and the desktop shortcut, and offers to start the
// publication.
#pragma once

#include <string>
#include <vector>

#include "install/install_log.h"
#include "install/setup_installer.h"
#include "install/setup_ui.h"
#include "install/win.h"

namespace orv::install {

class ORVProgressDialog;

// One band of the setup screen's gradient: rows top to bottom inclusive.
struct ORVGradientBand {
  int top, bottom;
  COLORREF colour;
};
// The bands painted over the colour2 fill of a client area `height` rows
// high: one per step of the largest component difference.
std::vector<ORVGradientBand> GradientBands(COLORREF colour1, COLORREF colour2, int top, int height);

class ORVSetupApp : public KZWin, public ORVSetupUi {
 public:
  ORVSetupApp();
  ~ORVSetupApp() override;

  // Answers the process's exit status: 0, or 1 when the installation failed.
  int Run(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);

  bool OnPaint(WPARAM wParam, LPARAM lParam) override;

  // ORVSetupUi, with the setup's windows.
  int ShowMessage(int id, const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool AskDisk(const std::string& message, std::string* path) override;
  bool AskDirectory(std::string* path) override;
  void OpenProgress(const std::string& title) override;
  void UpdateProgress(const char* name, int percent) override;
  void CloseProgress() override;

  // False (reported) when setup.ini names a file that is not a bare name.
  bool ReadSetupIni();
  bool LoadBackground(const std::string& setupFolder, const std::string& imageName);
  void CreateProgramGroup();
  void CreateDesktopShortcut();
  bool LogInstalledFile(const std::string& path) { return log_.LogInstalledFile(path); }
  // Whether the player name marks a screen saver (ends in "scr").
  static bool IsScreenSaver(const std::string& playerName);

  HINSTANCE instance = nullptr;
  COLORREF colour1 = 0, colour2 = 0;
  std::string title, groupName, setupText, backgroundPath, playerName, targetDir, iconFile;
  HBITMAP background = nullptr;
  HPALETTE palette = nullptr;
  int backgroundWidth = 0, backgroundHeight = 0;
  int diskCount = 1;
  bool hasBackground = false;
  bool installOnDesktop = false;
  std::string setupFolder;  // with a trailing separator

 private:
  bool DirectoryQuestion();
  std::string InstallPath(const std::string& name) const;
  // The publication's icon as a PNG picture in the installation folder,
  // made on first use; "" without an icon file or when it cannot be read.
  std::string IconPicture();

  ORVInstallLog log_;
  ORVSetupInstaller installer_{*this, log_};
  ORVProgressDialog* progress_ = nullptr;
  std::string iconPicture_;
};

}  // namespace orv::install
