// A dialog box run modally or modelessly, its messages dispatched to
// virtual operations.
#pragma once

#include "platform/types.h"

class KZDialog {
 public:
  KZDialog(HINSTANCE instance, LPCSTR templateName, HWND parent);
  virtual ~KZDialog();
  KZDialog(const KZDialog&) = delete;
  KZDialog& operator=(const KZDialog&) = delete;

  virtual bool OnInitDialog() { return true; }
  // Answering true ends the dialog (OK with 1, Cancel with 2).
  virtual bool OnOK() { return true; }
  virtual bool OnCancel() { return true; }
  virtual bool OnCommand(WPARAM, LPARAM) { return false; }

  // The EndDialog code.
  int DoModal();
  // The modeless dialog's window, kept.
  HWND Create();

  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND GetHwnd() const { return hwnd; }

 protected:
  HINSTANCE instance;
  LPCSTR templateName;
  HWND parent;
  HWND hwnd = nullptr;
  bool modal = false;
};
