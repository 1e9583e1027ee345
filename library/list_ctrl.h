// A list-box control inside a dialog, its notices dispatched to virtual
// operations.
#pragma once

#include "platform/types.h"

class KZListCtrl {
 public:
  KZListCtrl() = default;
  virtual ~KZListCtrl() = default;

  virtual bool OnErrSpace() { return false; }
  virtual bool OnSelChange() { return false; }
  virtual bool OnDblClk() { return false; }
  virtual bool OnSelCancel() { return false; }
  virtual bool OnSetFocus() { return false; }
  virtual bool OnKillFocus() { return false; }

  bool AddString(const char* text);
  bool DeleteString(int index);
  bool ResetContent();
  int GetCount();
  // The first selected index, or -1.
  int GetFirstSelected();
  // The owning dialog's OnCommand calls this for the list box's id.
  bool OnNotify(WPARAM wParam, LPARAM lParam);

  HWND listBox = nullptr;
};
