/*
 * Connects a dialog window to its KZDialog object. DoModal and Create pass the object as the
 * creation parameter, DialogProc stores it in the window at WM_INITDIALOG, and later commands find
 * it there and go to HandleMessage.
 */
#include "library/dialog.h"

#include "library/exception.h"
#include "platform/user/user.h"

KZDialog::KZDialog(HINSTANCE inst, LPCSTR name, HWND owner) : instance(inst), templateName(name), parent(owner) {}

KZDialog::~KZDialog() {
  // A modal dialog's window is gone once DoModal returned.
  if (hwnd && !modal && IsWindow(hwnd)) {
    // Detach the object first: messages sent while the window is being destroyed then find null
    // and no longer reach an object under destruction.
    SetWindowLong(hwnd, DWL_USER, 0);
    DestroyWindow(hwnd);
  }
  hwnd = nullptr;
}

int KZDialog::DoModal() {
  modal = true;
  INT_PTR r = DialogBoxParam(instance, templateName, parent, DialogProc, reinterpret_cast<LPARAM>(this));
  hwnd = nullptr;
  return static_cast<int>(r);
}

HWND KZDialog::Create() {
  modal = false;
  HWND w = CreateDialogParam(instance, templateName, parent, DialogProc, reinterpret_cast<LPARAM>(this));
  if (w) hwnd = w;
  return w;
}

INT_PTR CALLBACK KZDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_INITDIALOG) SetWindowLong(hwnd, DWL_USER, static_cast<LONG_PTR>(lParam));
    if (message != WM_INITDIALOG && message != WM_COMMAND) return FALSE;
    auto* self = reinterpret_cast<KZDialog*>(GetWindowLong(hwnd, DWL_USER));
    // Still null for a command that arrives before WM_INITDIALOG has stored the object.
    if (!self) return FALSE;
    return self->HandleMessage(hwnd, message, wParam, lParam);
  } catch (ORVException* e) {
    // Exceptions stop here because they must not unwind through the system code that called this
    // procedure.
    delete e;
    return FALSE;
  } catch (...) {
    return FALSE;
  }
}

INT_PTR KZDialog::HandleMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  // Set before dispatching, so OnInitDialog can already use the handle although DialogBoxParam or
  // CreateDialogParam has not returned.
  hwnd = h;
  if (message == WM_INITDIALOG) return OnInitDialog() ? TRUE : FALSE;
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      if (OnOK()) {
        EndDialog(h, 1);
        return TRUE;
      }
      return FALSE;
    case IDCANCEL:
      if (OnCancel()) {
        EndDialog(h, 2);
        return TRUE;
      }
      return FALSE;
    default:
      return OnCommand(wParam, lParam) ? TRUE : FALSE;
  }
}
