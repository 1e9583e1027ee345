/*
 * Supplies the player's exit password, bookmark and print progress dialogs from templates built in
 * code. Each entry function first makes sure the templates are registered, then creates its
 * dialog. The password and bookmark dialogs are modal and live on the stack, while the print
 * progress dialog is modeless and passes to the caller, who must delete it.
 */
#include "runtime/player_dialogs.h"

#include <cstring>

#include "library/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/user.h"
#include "runtime/bookmark_dialog.h"
#include "runtime/player.h"

namespace orv {

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

// Carries the typed text out of the modal dialog: OnOK copies it to entered, which
// AskExitPasswordDialog reads after DoModal returns. On Cancel, entered is not used.
class ExitPasswordDialog : public KZDialog {
 public:
  ExitPasswordDialog(HINSTANCE instance, HWND owner)
      : KZDialog(instance, MAKEINTRESOURCE(kExitPasswordDialogId), owner) {}
  ~ExitPasswordDialog() override { std::memset(buffer, 0, sizeof(buffer)); }

  bool OnOK() override {
    std::memset(buffer, 0, sizeof(buffer));
    // One byte less than the buffer is offered, so the zeroed last byte always ends the string.
    GetDlgItemText(hwnd, kExitPasswordEditId, buffer, sizeof(buffer) - 1);
    entered = buffer;
    // The secret does not linger in the buffer.
    std::memset(buffer, 0, sizeof(buffer));
    return true;
  }

  ORVString entered;

 private:
  char buffer[1024] = {};
};

// Cancelling does not close anything itself. It calls EndPrintJob, which in ORVPlayerApp sets
// printing to 0, the value ShouldContinuePrinting then returns. The player is borrowed and must
// outlive the dialog.
class PrintProgressDialog : public KZDialog {
 public:
  PrintProgressDialog(ORVPlayer* p, HINSTANCE instance, HWND owner)
      : KZDialog(instance, MAKEINTRESOURCE(kPrintProgressDialogId), owner), player(p) {}

  // The window stays until the player closes it.
  bool OnCancel() override {
    if (player) player->EndPrintJob();
    return false;
  }

 private:
  ORVPlayer* player;
};

}  // namespace

// Safe to repeat: each template is looked up by id and registered only when absent, so one already
// registered under that id is kept.
void RegisterPlayerDialogTemplates() {
  if (!platform::FindDialogTemplate(kExitPasswordDialogId)) {
    DialogTemplate t{kExitPasswordDialogId, "Orvanta 4.0", 320, 120, DS_MODALFRAME, {}};
    // Static texts share the id -1 because no code addresses them.
    t.controls.push_back(ControlTemplate{ControlKind::Static, -1,
                                         "Please enter the password,in order to exit this publication", 10, 10,
                                         300, 20, SS_LEFT});
    t.controls.push_back(ControlTemplate{ControlKind::Edit, kExitPasswordEditId, "", 10, 40, 300, 22,
                                         WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL});
    t.controls.push_back(ControlTemplate{ControlKind::Button, IDOK, "OK", 140, 80, 80, 26,
                                         WS_TABSTOP | BS_DEFPUSHBUTTON});
    t.controls.push_back(ControlTemplate{ControlKind::Button, IDCANCEL, "Cancel", 230, 80, 80, 26,
                                         WS_TABSTOP | BS_PUSHBUTTON});
    platform::RegisterDialogTemplate(t);
  }
  if (!platform::FindDialogTemplate(kBookmarkDialogId)) {
    DialogTemplate t{kBookmarkDialogId, "Bookmarks", 300, 250, DS_MODALFRAME, {}};
    t.controls.push_back(ControlTemplate{ControlKind::Static, -1, "Bookmarks:", 10, 8, 190, 18, SS_LEFT});
    t.controls.push_back(ControlTemplate{ControlKind::ListBox, bookmark::kList, "", 10, 28, 190, 210,
                                         WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY});
    // One column of buttons at x 210, each 80 wide and 26 high. OK covers 28 to 54 and Cancel
    // starts at 58; Clear All ends at 214, within the height of 250.
    const struct {
      int id;
      const char* text;
      int y;
    } buttons[] = {{IDOK, "OK", 28},          {IDCANCEL, "Cancel", 58},         {bookmark::kGoto, "Goto", 98},
                   {bookmark::kAdd, "Add", 128}, {bookmark::kDelete, "Delete", 158}, {bookmark::kClearAll, "Clear All", 188}};
    for (const auto& b : buttons) {
      // Only OK gets the default style, so Enter activates it.
      const DWORD kind = b.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      t.controls.push_back(ControlTemplate{ControlKind::Button, b.id, b.text, 210, b.y, 80, 26,
                                           static_cast<DWORD>(WS_TABSTOP) | kind});
    }
    platform::RegisterDialogTemplate(t);
  }
  if (!platform::FindDialogTemplate(kPrintProgressDialogId)) {
    DialogTemplate t{kPrintProgressDialogId, "Printing", 240, 100, DS_MODALFRAME, {}};
    t.controls.push_back(ControlTemplate{ControlKind::Static, -1, "Now printing....", 10, 15, 220, 20, SS_CENTER});
    t.controls.push_back(ControlTemplate{ControlKind::Button, IDCANCEL, "Cancel", 80, 55, 80, 26,
                                         WS_TABSTOP | BS_DEFPUSHBUTTON});
    platform::RegisterDialogTemplate(t);
  }
}

ORVString AskExitPasswordDialog(HINSTANCE instance, HWND owner) {
  RegisterPlayerDialogTemplates();
  ExitPasswordDialog dialog(instance, owner);
  // A result other than 1, the value of IDOK, gives an empty string, so callers cannot tell Cancel
  // from an empty entry.
  if (dialog.DoModal() != 1) return ORVString();
  return dialog.entered;
}

void RunBookmarkDialog(HINSTANCE instance, HWND owner, ORVBookmarkRequest* request) {
  // Without a request there is nothing to work on, so no dialog opens.
  if (!request) return;
  RegisterPlayerDialogTemplates();
  ORVBookmarkDlg dialog(instance, owner, request);
  dialog.DoModal();
}

KZDialog* CreatePrintProgressDialog(ORVPlayer* player, HINSTANCE instance, HWND owner) {
  RegisterPlayerDialogTemplates();
  auto* dialog = new PrintProgressDialog(player, instance, owner);
  // A dialog whose window could not be created is destroyed here, and the null result makes
  // ShowPrintProgress return a null window handle.
  if (!dialog->Create()) {
    delete dialog;
    return nullptr;
  }
  return dialog;
}

}  // namespace orv
