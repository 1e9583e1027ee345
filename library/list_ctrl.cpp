/*
 * Wraps list-box messages as calls and routes the box's notification codes to virtual operations,
 * whose answer goes back to the caller.
 */
#include "library/list_ctrl.h"

#include "platform/user/user.h"

bool KZListCtrl::AddString(const char* text) {
  return SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)) != LB_ERR;
}

bool KZListCtrl::DeleteString(int index) {
  return SendMessage(listBox, LB_DELETESTRING, static_cast<WPARAM>(index), 0) != LB_ERR;
}

bool KZListCtrl::ResetContent() { return SendMessage(listBox, LB_RESETCONTENT, 0, 0) != LB_ERR; }

int KZListCtrl::GetCount() { return static_cast<int>(SendMessage(listBox, LB_GETCOUNT, 0, 0)); }

int KZListCtrl::GetFirstSelected() {
  // A failed count is LB_ERR, which is -1, so the loop does not run and the answer is -1.
  int count = GetCount();
  for (int i = 0; i < count; ++i) {
    LRESULT r = SendMessage(listBox, LB_GETSEL, static_cast<WPARAM>(i), 0);
    if (r == LB_ERR) return -1;
    if (r > 0) return i;
  }
  return -1;
}

bool KZListCtrl::OnNotify(WPARAM wParam, LPARAM) {
  // The code is in the high word and must be read as signed: LBN_ERRSPACE is -2, which an unsigned
  // 0xFFFE would not match.
  switch (static_cast<SHORT>(HIWORD(wParam))) {
    case LBN_ERRSPACE:
      return OnErrSpace();
    case LBN_SELCHANGE:
      return OnSelChange();
    case LBN_DBLCLK:
      return OnDblClk();
    case LBN_SELCANCEL:
      return OnSelCancel();
    case LBN_SETFOCUS:
      return OnSetFocus();
    case LBN_KILLFOCUS:
      return OnKillFocus();
    default:
      return false;
  }
}
