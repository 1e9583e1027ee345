/*
 * Shows a modal "Save As" dialog and writes the accepted path back into the caller's buffer.
 * GetSaveFileName registers the template, keeps a SaveRequest on its own stack and passes its
 * address to SaveDialogProc, which stores it in the window's DWL_USER slot. On Save, Accept turns
 * the typed name into a full path and puts it in the request; only then does the dialog end with
 * IDOK and the path get copied out. The file itself is neither opened nor created.
 */
#include "platform/shell/common_dialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/shell/paths.h"
#include "platform/user/dialog_template.h"
#include "platform/user/user.h"

namespace {

using orv::platform::ControlKind;
using orv::platform::ControlTemplate;
using orv::platform::DialogTemplate;
using orv::platform::kSaveFileDialogId;
using orv::platform::kSaveFileNameEditId;

constexpr int kFolderTextId = 1088;
constexpr int kTypeTextId = 1089;

// Borrows the caller's structure for the length of the dialog; chosen stays empty until Accept
// agrees to a name.
struct SaveRequest {
  OPENFILENAME* ofn;
  std::string folder;
  std::string chosen;
};

// Made for each call, so that the window is created with its title.
void RegisterSaveTemplate(const char* title) {
  DialogTemplate t{kSaveFileDialogId, title, 420, 150, DS_MODALFRAME, {}};
  t.controls.push_back(ControlTemplate{ControlKind::Static, -1, "Folder:", 10, 12, 90, 20, SS_LEFT});
  t.controls.push_back(ControlTemplate{ControlKind::Static, kFolderTextId, "", 100, 12, 310, 20, SS_LEFT | SS_NOPREFIX});
  t.controls.push_back(ControlTemplate{ControlKind::Static, -1, "File name:", 10, 44, 90, 20, SS_LEFT});
  t.controls.push_back(ControlTemplate{ControlKind::Edit, kSaveFileNameEditId, "", 100, 40, 310, 24,
                                       WS_TABSTOP | ES_AUTOHSCROLL});
  t.controls.push_back(ControlTemplate{ControlKind::Static, -1, "Save as type:", 10, 76, 90, 20, SS_LEFT});
  t.controls.push_back(ControlTemplate{ControlKind::Static, kTypeTextId, "", 100, 76, 310, 20, SS_LEFT | SS_NOPREFIX});
  t.controls.push_back(ControlTemplate{ControlKind::Button, IDOK, "Save", 240, 110, 80, 26,
                                       WS_TABSTOP | BS_DEFPUSHBUTTON});
  t.controls.push_back(ControlTemplate{ControlKind::Button, IDCANCEL, "Cancel", 330, 110, 80, 26,
                                       WS_TABSTOP | BS_PUSHBUTTON});
  orv::platform::RegisterDialogTemplate(t);
}

// The shown name of the filter pair the index selects, "" without one.
std::string FilterText(LPCSTR filter, DWORD index) {
  if (!filter) return std::string();
  DWORD wanted = index == 0 ? 1 : index;
  const char* p = filter;
  // The filter is a run of name and pattern strings, each ended by a null. With
  // "Bitmaps\0*.bmp\0Icons\0*.ico\0" and index 2, the first round skips both Bitmaps strings and
  // the second returns "Icons".
  for (DWORD pair = 1; *p; ++pair) {
    const char* pattern = p + std::strlen(p) + 1;
    if (pair == wanted) return p;
    // An empty pattern may be the list's closing null, and stepping over it would read past the
    // end.
    if (!*pattern) break;
    p = pattern + std::strlen(pattern) + 1;
  }
  return std::string();
}

std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

const char* TitleOf(const OPENFILENAME& ofn) { return ofn.lpstrTitle ? ofn.lpstrTitle : "Save As"; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A drive letter and colon are enough, so "C:pic.bmp" is not joined to the folder.
bool IsAbsolute(const std::string& name) {
  if (!name.empty() && IsSeparator(name[0])) return true;
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// Whatever stat finds counts, a folder included; a name that MapPath refuses counts as absent.
bool Exists(const std::string& path) {
  std::string host;
  struct stat st;
  return orv::platform::MapPath(path.c_str(), &host) && stat(host.c_str(), &st) == 0;
}

// Whether the typed name may end the dialog; asks what the flags ask.
bool Accept(HWND dialog, SaveRequest& request, const std::string& typed) {
  if (typed.empty()) return false;
  std::string path = typed;
  if (!IsAbsolute(typed)) {
    path = request.folder;
    if (!path.empty() && !IsSeparator(path.back())) path += '/';
    path += typed;
  }
  const char* title = TitleOf(*request.ofn);
  // This check is what lets GetSaveFileName copy without testing again: "/tmp/a.txt" has 10
  // characters and needs nMaxFile of at least 11. The 0xFFFF bound keeps both offsets within a
  // WORD.
  if (path.size() + 1 > request.ofn->nMaxFile || path.size() > 0xFFFF) {
    MessageBox(dialog, "The file name is too long.", title, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if ((request.ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(path)) {
    std::string question = path + " already exists.\nDo you want to replace it?";
    if (MessageBox(dialog, question.c_str(), title, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
  }
  request.chosen = path;
  return true;
}

INT_PTR CALLBACK SaveDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* request = reinterpret_cast<SaveRequest*>(lp);
    // Later messages do not carry the request, so it is kept with the window.
    SetWindowLong(dialog, DWL_USER, lp);
    OPENFILENAME* ofn = request->ofn;
    SetDlgItemText(dialog, kFolderTextId, request->folder.c_str());
    SetDlgItemText(dialog, kTypeTextId, FilterText(ofn->lpstrFilter, ofn->nFilterIndex).c_str());
    HWND edit = GetDlgItem(dialog, kSaveFileNameEditId);
    SendMessage(edit, EM_LIMITTEXT, ofn->nMaxFile - 1, 0);
    SetWindowText(edit, ofn->lpstrFile);
    SetFocus(edit);
    // FALSE tells the dialog manager to leave the focus on the edit, where it was just set.
    return FALSE;
  }
  if (msg == WM_COMMAND) {
    auto* request = reinterpret_cast<SaveRequest*>(GetWindowLong(dialog, DWL_USER));
    int id = LOWORD(wp);
    if (id == IDCANCEL) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    if (id == IDOK && request) {
      char typed[4096] = {};
      GetDlgItemText(dialog, kSaveFileNameEditId, typed, sizeof typed);
      // A refused name leaves the dialog open with the text still there to correct.
      if (Accept(dialog, *request, typed)) EndDialog(dialog, IDOK);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

BOOL GetSaveFileName(LPOPENFILENAME ofn) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  RegisterSaveTemplate(TitleOf(*ofn));
  SaveRequest request{ofn, ofn->lpstrInitialDir ? ofn->lpstrInitialDir : CurrentFolder(), {}};
  // The buffer's text is the proposal only up to its size.
  ofn->lpstrFile[ofn->nMaxFile - 1] = '\0';
  // The request may live on this stack because the call returns only after the dialog has ended.
  INT_PTR result = DialogBoxParam(ofn->hInstance, MAKEINTRESOURCE(kSaveFileDialogId), ofn->hwndOwner, SaveDialogProc,
                                  reinterpret_cast<LPARAM>(&request));
  if (result != IDOK) return FALSE;
  std::memcpy(ofn->lpstrFile, request.chosen.c_str(), request.chosen.size() + 1);
  size_t name = request.chosen.find_last_of("/\\");
  name = name == std::string::npos ? 0 : name + 1;
  // The search starts at the name, so a dot in a folder does not count as an extension. For
  // "/home/a/pic.tar.gz" the name starts at 8 and the last dot is at 15, giving an extension
  // offset of 16; without a dot the offset is the path's length, at the terminator.
  size_t dot = request.chosen.find('.', name);
  size_t ext = request.chosen.rfind('.');
  ofn->nFileOffset = static_cast<WORD>(name);
  ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? request.chosen.size() : ext + 1);
  return TRUE;
}
