// The setup's dialogs: a base that centres the dialog on the screen, the
// disk dialog (101) and the directory dialog (102). Their templates are
// registered by RegisterSetupDialogs.
#pragma once

#include <string>

#include "library/dialog.h"

namespace orv::install {

constexpr int kDiskDialog = 101;
constexpr int kDirectoryDialog = 102;
constexpr int kProgressDialog = 105;
constexpr int kPathEdit = 1000;
constexpr int kMessageText = 1001;
constexpr int kBarPlace = 1006;
constexpr int kTitleText = 1007;
constexpr int kSetupIconId = 106;

// Registers the templates of dialogs 101, 102 and 105, and the program's
// icon 106.
void RegisterSetupDialogs();

class ORVSetupDialog : public KZDialog {
 public:
  ORVSetupDialog(HINSTANCE instance, int id, HWND parent);

 protected:
  // Moves the dialog to the centre of the screen.
  void Centre();
  std::string ItemText(int id) const;
};

// A dialog around the path edit: it shows path and, on OK, keeps what was
// typed there.
class ORVPathDialog : public ORVSetupDialog {
 public:
  bool OnInitDialog() override;
  bool OnOK() override;

  std::string path;

 protected:
  using ORVSetupDialog::ORVSetupDialog;
  // The dialog's other items, filled in after the path.
  virtual void FillItems() {}
};

class ORVDiskDialog : public ORVPathDialog {
 public:
  ORVDiskDialog(HINSTANCE instance, HWND parent) : ORVPathDialog(instance, kDiskDialog, parent) {}

  std::string message;

 protected:
  void FillItems() override;
};

class ORVDirectoryDialog : public ORVPathDialog {
 public:
  ORVDirectoryDialog(HINSTANCE instance, HWND parent) : ORVPathDialog(instance, kDirectoryDialog, parent) {}
};

}  // namespace orv::install
