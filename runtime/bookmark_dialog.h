// The bookmark list dialog (102): the publication's bookmarks by page name,
// to go to, add the current page, delete one or clear them all. It edits a
// working copy; OK hands the copy back.
#pragma once

#include <vector>

#include "library/dialog.h"
#include "library/list_ctrl.h"
#include "runtime/bookmarks.h"

namespace orv::bookmark {
constexpr int kList = 1276;
constexpr int kGoto = 1702;
constexpr int kAdd = 1264;
constexpr int kDelete = 1699;
constexpr int kClearAll = 1707;
}  // namespace orv::bookmark

class ORVBookmarkDlg;

// A double click goes to the bookmark under it.
class ORVBookmarkList : public KZListCtrl {
 public:
  explicit ORVBookmarkList(ORVBookmarkDlg* owner) : dialog(owner) {}
  bool OnDblClk() override;

 private:
  ORVBookmarkDlg* dialog;
};

class ORVBookmarkDlg : public KZDialog {
 public:
  ORVBookmarkDlg(HINSTANCE instance, HWND owner, ORVBookmarkRequest* request);

  bool OnInitDialog() override;
  bool OnOK() override;
  bool OnCancel() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

  void AddCurrent();
  void DeleteSelected();
  void ClearAll();
  void GoToSelected();

 private:
  void DisableAdd();
  // Lists the entry when its page exists.
  bool ListEntry(size_t index);

  ORVObjectCode pageCode;
  ORVObjectCode viewCode;
  ORVPublication* publication;
  ORVBookmarkList list;
  std::vector<ORVObjectCode> working;
  // The working list's index of each row: entries whose page is gone are
  // kept but not listed, so rows and entries need not line up.
  std::vector<size_t> rows;
  ORVBookmarkRequest* request;
};
