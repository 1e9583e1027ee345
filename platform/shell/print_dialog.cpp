/*
 * Checks the caller's record, then either takes the default printer at once or runs a modal
 * dialog, and last creates a printer DC when one is asked for. The dialog is built from a template
 * registered in code and shown by its id. A PrintRequest on the stack of PrintDlg carries the
 * flags into the dialog procedure and the chosen range back out; this works because DialogBoxParam
 * returns only after the dialog has ended.
 */
#include "platform/shell/print_dialog.h"

#include <string>

#include "platform/backend/trace.h"
#include "platform/gdi/printer.h"
#include "platform/user/dialog_template.h"
#include "platform/user/user.h"

namespace {

using orv::platform::ControlKind;
using orv::platform::ControlTemplate;
using orv::platform::DialogTemplate;
using orv::platform::kPrintAllPagesId;
using orv::platform::kPrintDialogId;
using orv::platform::kPrintPrinterNameId;
using orv::platform::kPrintSelectionId;

// A record with one of these flags is refused outright, because its hook or template would
// otherwise be ignored without the caller knowing.
constexpr DWORD kUnsupported = PD_PRINTSETUP | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_ENABLEPRINTTEMPLATE |
                               PD_ENABLESETUPTEMPLATE | PD_ENABLEPRINTTEMPLATEHANDLE | PD_ENABLESETUPTEMPLATEHANDLE;

// Must run before DialogBoxParam, which finds the template by kPrintDialogId. Controls with id -1
// are plain labels that the dialog procedure does not address.
void RegisterPrintTemplate() {
  DialogTemplate t{kPrintDialogId, "Print", 380, 170, DS_MODALFRAME, {}};
  t.controls.push_back(ControlTemplate{ControlKind::Static, -1, "Printer:", 10, 12, 70, 20, SS_LEFT});
  // The text is filled in at WM_INITDIALOG. SS_NOPREFIX shows an "&" in a printer name as it is
  // instead of underlining the next letter.
  t.controls.push_back(
      ControlTemplate{ControlKind::Static, kPrintPrinterNameId, "", 80, 12, 290, 20, SS_LEFT | SS_NOPREFIX});
  t.controls.push_back(ControlTemplate{ControlKind::Button, -1, "Print range", 10, 44, 250, 110, BS_GROUPBOX});
  t.controls.push_back(ControlTemplate{ControlKind::Button, kPrintAllPagesId, "&All", 24, 72, 220, 24,
                                       WS_TABSTOP | BS_AUTORADIOBUTTON});
  t.controls.push_back(ControlTemplate{ControlKind::Button, kPrintSelectionId, "&Selection", 24, 108, 220, 24,
                                       WS_TABSTOP | BS_AUTORADIOBUTTON});
  t.controls.push_back(
      ControlTemplate{ControlKind::Button, IDOK, "OK", 280, 52, 90, 26, WS_TABSTOP | BS_DEFPUSHBUTTON});
  t.controls.push_back(
      ControlTemplate{ControlKind::Button, IDCANCEL, "Cancel", 280, 88, 90, 26, WS_TABSTOP | BS_PUSHBUTTON});
  orv::platform::RegisterDialogTemplate(t);
}

struct PrintRequest {
  DWORD flags;
  bool selection = false;  // out: "Selection" was chosen
};

// One of the two range buttons is checked, as a radio group keeps it.
void ChooseRange(HWND dialog, bool selection) {
  CheckDlgButton(dialog, kPrintAllPagesId, selection ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(dialog, kPrintSelectionId, selection ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK PrintDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* request = reinterpret_cast<PrintRequest*>(lp);
    // Kept with the window because WM_COMMAND does not carry the request; the OK branch needs it
    // to store the answer.
    SetWindowLong(dialog, DWL_USER, lp);
    SetDlgItemText(dialog, kPrintPrinterNameId, orv::gdi::PrinterName().c_str());
    bool offered = !(request->flags & PD_NOSELECTION);
    EnableWindow(GetDlgItem(dialog, kPrintSelectionId), offered ? TRUE : FALSE);
    // PD_NOSELECTION wins over PD_SELECTION: with both set (flags 5) offered is false, so "All" is
    // checked and the "Selection" button stays disabled.
    bool selection = offered && (request->flags & PD_SELECTION);
    ChooseRange(dialog, selection);
    SetFocus(GetDlgItem(dialog, selection ? kPrintSelectionId : kPrintAllPagesId));
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
    // focus to its own default control.
    return FALSE;
  }
  if (msg == WM_COMMAND) {
    auto* request = reinterpret_cast<PrintRequest*>(GetWindowLong(dialog, DWL_USER));
    int id = LOWORD(wp);
    if (id == kPrintAllPagesId || id == kPrintSelectionId) {
      ChooseRange(dialog, id == kPrintSelectionId);
      return TRUE;
    }
    if (id == IDCANCEL) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    if (id == IDOK && request) {
      // The range is read from the button only on OK, so a cancelled dialog leaves the request as
      // it was.
      request->selection = IsDlgButtonChecked(dialog, kPrintSelectionId) == BST_CHECKED;
      EndDialog(dialog, IDOK);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

BOOL PrintDlg(LPPRINTDLG pd) {
  // The size is tested before other fields are read. Two sizes pass: that of this build's
  // structure and the fixed 66.
  if (!pd || (pd->lStructSize != sizeof(PRINTDLG) && pd->lStructSize != orv::platform::kPrintDlgRecordSize))
    return FALSE;
  if (pd->Flags & kUnsupported) return FALSE;
  const bool hasPrinter = !orv::gdi::PrintFolder().empty();
  if (pd->Flags & PD_RETURNDEFAULT) {
    if (pd->hDevMode || pd->hDevNames) return FALSE;
    if (!hasPrinter) {
      orv::platform::Trace("print", "noprinter");
      return FALSE;
    }
  } else {
    if (!hasPrinter) {
      orv::platform::Trace("print", "noprinter");
      MessageBox(pd->hwndOwner, "No printers are installed.", "Print", MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
    RegisterPrintTemplate();
    PrintRequest request{pd->Flags};
    INT_PTR result = DialogBoxParam(pd->hInstance, MAKEINTRESOURCE(kPrintDialogId), pd->hwndOwner, PrintDialogProc,
                                    reinterpret_cast<LPARAM>(&request));
    if (result != IDOK) return FALSE;
    // Both range bits are cleared first, so the result shows only what the user chose: flags 0x101
    // with "All" picked come back as 0x100. The PD_RETURNDEFAULT path leaves the flags alone.
    pd->Flags &= ~DWORD(PD_SELECTION | PD_PAGENUMS);
    if (request.selection) pd->Flags |= PD_SELECTION;
  }
  pd->nCopies = 1;
  pd->hDC = nullptr;
  // PD_RETURNIC is answered with the same kind of DC as PD_RETURNDC. Without either flag hDC stays
  // null, so an old value in the record is not mistaken for a result.
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    pd->hDC = orv::gdi::CreatePrinterDC();
    if (!pd->hDC) {
      orv::platform::Trace("print", "nodc");
      return FALSE;
    }
  }
  return TRUE;
}
