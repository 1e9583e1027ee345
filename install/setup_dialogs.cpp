/*
 * Lays out the setup's dialogs in code and gives them their shared behaviour. RegisterSetupDialogs
 * has to run before a dialog is created, since the constructors pass on only a template number. A
 * path dialog copies its path field into the edit when it opens and back on OK, so a caller sets
 * the fields, runs the dialog and reads path afterwards.
 */
#include "install/setup_dialogs.h"

#include "platform/user/dialog_template.h"
#include "platform/user/icon.h"
#include "platform/user/user.h"

namespace orv::install {

extern const unsigned char kSetupIcon[];  // setup.ico, built in
extern const size_t kSetupIconSize;

namespace {

using orv::platform::ControlKind;
using orv::platform::ControlTemplate;
using orv::platform::DialogTemplate;

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefaultButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
// SS_NOPREFIX shows an "&" in a path or title as it is instead of underlining the next letter.
constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;

// Paths may be longer than one edit line shows; the edit keeps 256.
constexpr int kPathLimit = 256;

}  // namespace

void RegisterSetupDialogs() {
  DialogTemplate disk{kDiskDialog, "Setup", 360, 120, kDialogStyle, {}};
  disk.controls = {
      {ControlKind::Static, kMessageText, "", 12, 10, 336, 32, kStatic},
      {ControlKind::Edit, kPathEdit, "", 12, 46, 336, 22, kEditStyle},
      {ControlKind::Button, IDOK, "OK", 90, 82, 80, 26, kDefaultButton},
      {ControlKind::Button, IDCANCEL, "&Exit Setup", 190, 82, 80, 26, kButton},
  };
  orv::platform::RegisterDialogTemplate(disk);

  DialogTemplate directory{kDirectoryDialog, "Installation Directory", 400, 170, kDialogStyle, {}};
  directory.controls = {
      {ControlKind::Static, -1,
       "The publication will be installed in the directory below. \n\nPlease enter a path if you wish to install "
       "the files somewhere else.",
       12, 10, 376, 70, kStatic},
      {ControlKind::Edit, kPathEdit, "", 12, 90, 376, 22, kEditStyle},
      {ControlKind::Button, IDOK, "OK", 110, 128, 80, 26, kDefaultButton},
      {ControlKind::Button, IDCANCEL, "&Exit Setup", 210, 128, 80, 26, kButton},
  };
  orv::platform::RegisterDialogTemplate(directory);

  // This one is modeless, so it carries WS_VISIBLE itself, and it has neither caption nor buttons.
  // The kBarPlace static lacks WS_VISIBLE: it just marks the rectangle for the bar.
  DialogTemplate progress{kProgressDialog, "", 400, 110, WS_POPUP | WS_BORDER | WS_VISIBLE, {}};
  progress.controls = {
      {ControlKind::Static, kTitleText, "", 64, 16, 324, 18, kStatic},
      {ControlKind::Static, kMessageText, "", 64, 40, 324, 18, kStatic},
      {ControlKind::Static, kBarPlace, "", 20, 70, 360, 22, WS_CHILD | SS_LEFT},
  };
  orv::platform::RegisterDialogTemplate(progress);
  orv::platform::RegisterIconResource(kSetupIconId, kSetupIcon, kSetupIconSize);
}

ORVSetupDialog::ORVSetupDialog(HINSTANCE instance, int id, HWND parent)
    : KZDialog(instance, MAKEINTRESOURCE(id), parent) {}

// On a screen 1024 wide a dialog 400 wide goes to x = 312. Without a window it does nothing.
void ORVSetupDialog::Centre() {
  RECT rc;
  if (!hwnd || !GetWindowRect(hwnd, &rc)) return;
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  MoveWindow(hwnd, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, TRUE);
}

// One byte more than kPathLimit leaves room for the closing zero; longer text is cut off.
std::string ORVSetupDialog::ItemText(int id) const {
  char buffer[kPathLimit + 1] = {0};
  GetDlgItemText(hwnd, id, buffer, sizeof buffer);
  return buffer;
}

// FillItems is virtual, so a derived dialog adds its own texts here without repeating the path
// handling.
bool ORVPathDialog::OnInitDialog() {
  Centre();
  SendDlgItemMessage(hwnd, kPathEdit, EM_LIMITTEXT, kPathLimit, 0);
  SetDlgItemText(hwnd, kPathEdit, path.c_str());
  FillItems();
  Centre();
  return true;
}

// The text is fetched while the edit still exists. After a cancel, path keeps its old value.
bool ORVPathDialog::OnOK() {
  path = ItemText(kPathEdit);
  return true;
}

void ORVDiskDialog::FillItems() { SetDlgItemText(hwnd, kMessageText, message.c_str()); }

}  // namespace orv::install
