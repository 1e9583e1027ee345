/*
 * Edits a working copy of the bookmarks in a topmost dialog and writes it back to the request only
 * on OK. Bookmarks whose page is not found stay in the working copy but get no row, so rows maps
 * each visible row to its index there. Adding, deleting and clearing must keep the list box, rows
 * and the working copy in step. Going to a bookmark ends by posting OK.
 */
#include "runtime/bookmark_dialog.h"

#include <cstring>

#include "platform/user/user.h"
#include "runtime/page.h"
#include "runtime/player_dialogs.h"
#include "runtime/player_resources.h"
#include "runtime/publication.h"

namespace {

std::string LoadText(HINSTANCE instance, UINT id, const char* fallback) {
  char text[1024] = {};
  if (LoadString(instance, id, text, sizeof(text)) <= 0) return fallback;
  return text;
}

}  // namespace

bool ORVBookmarkList::OnDblClk() {
  dialog->GoToSelected();
  return true;
}

ORVBookmarkDlg::ORVBookmarkDlg(HINSTANCE instance, HWND owner, ORVBookmarkRequest* r)
    : KZDialog(instance, MAKEINTRESOURCE(orv::kBookmarkDialogId), owner),
      pageCode(r->pageCode),
      viewCode(r->viewCode),
      publication(r->publication),
      list(this),
      request(r) {}

bool ORVBookmarkDlg::ListEntry(size_t index) {
  ORVPage* page = nullptr;
  if (!publication || !publication->FindPage(working[index], &page) || !page) return false;
  ORVString name = page->GetName();
  list.AddString(name.CStrOrEmpty());
  // The string just added must be the last row, since rows is indexed by list box position; a
  // sorting list box would break the mapping.
  rows.push_back(index);
  return true;
}

bool ORVBookmarkDlg::OnInitDialog() {
  list.listBox = GetDlgItem(hwnd, orv::bookmark::kList);
  // A request without a list starts the dialog empty, and OnOK then has nowhere to store the
  // edits.
  working = request->list ? *request->list : std::vector<ORVObjectCode>();
  rows.clear();
  for (size_t i = 0; i < working.size(); ++i) ListEntry(i);
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return true;
}

void ORVBookmarkDlg::DisableAdd() {
  HWND add = GetDlgItem(hwnd, orv::bookmark::kAdd);
  // A disabled button takes no keys: the focus moves on to OK.
  if (GetFocus() == add) SetFocus(GetDlgItem(hwnd, IDOK));
  EnableWindow(add, FALSE);
}

void ORVBookmarkDlg::AddCurrent() {
  for (const ORVObjectCode& c : working)
    if (c.Equals(pageCode)) {
      DisableAdd();
      return;
    }
  working.push_back(pageCode);
  if (ListEntry(working.size() - 1)) DisableAdd();
}

void ORVBookmarkDlg::DeleteSelected() {
  int row = list.GetFirstSelected();
  if (row < 0 || size_t(row) >= rows.size()) return;
  const size_t entry = rows[size_t(row)];
  list.DeleteString(row);
  working.erase(working.begin() + static_cast<std::ptrdiff_t>(entry));
  rows.erase(rows.begin() + row);
  // Erasing moves later bookmarks down by one. With rows {0, 2, 3}, deleting row 1 erases entry 2
  // and leaves {0, 3}, which becomes {0, 2}.
  for (size_t& r : rows)
    if (r > entry) --r;
}

void ORVBookmarkDlg::ClearAll() {
  std::string text = LoadText(instance, orv::strid::kClearBookmarks, "Are you sure you want to clear all bookmarks ?");
  std::string caption = LoadText(instance, orv::strid::kWarning, "Warning");
  if (MessageBox(hwnd, text.c_str(), caption.c_str(), MB_ICONQUESTION | MB_OKCANCEL) != IDOK) return;
  working.clear();
  rows.clear();
  list.ResetContent();
}

void ORVBookmarkDlg::GoToSelected() {
  int row = list.GetFirstSelected();
  if (row < 0 || size_t(row) >= rows.size()) return;
  ORVBookmarks::GoTo(working, static_cast<int32_t>(rows[size_t(row)]));
  // Posted rather than called, so a double-click's notification returns from the list box before
  // OK is handled.
  PostMessage(hwnd, WM_COMMAND, IDOK, 0);
}

bool ORVBookmarkDlg::OnOK() {
  if (request->list) *request->list = working;
  return true;
}

bool ORVBookmarkDlg::OnCancel() {
  working.clear();
  return true;
}

bool ORVBookmarkDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case orv::bookmark::kList:
      return list.OnNotify(wParam, lParam);
    case orv::bookmark::kAdd:
      AddCurrent();
      return true;
    case orv::bookmark::kDelete:
      DeleteSelected();
      return true;
    case orv::bookmark::kClearAll:
      ClearAll();
      return true;
    case orv::bookmark::kGoto:
      GoToSelected();
      return true;
    default:
      return false;
  }
}
