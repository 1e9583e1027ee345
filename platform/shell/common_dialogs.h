// The common dialogs of the platform that the programs call: the save-file
// dialog. It is a modal dialog of this layer (traced as `dialog 1536 open`
// and `dialog 1536 close RESULT`), driven by keys and typed text like the
// others: the file name field has the focus, RETURN saves, ESCAPE cancels.
#pragma once

#include "platform/types.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004

typedef struct tagOFN {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of NUL-terminated texts (shown name, pattern), ended by an empty one.
  LPCSTR lpstrFilter;
  DWORD nFilterIndex;  // 1-based; 0 takes the first pair
  // In: the proposed name; out: the chosen path. nMaxFile counts the NUL.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  // NULL: the current folder.
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;  // NULL: "Save As"
  DWORD Flags;
  // Out: where the file's name and its extension start in lpstrFile.
  WORD nFileOffset;
  WORD nFileExtension;
} OPENFILENAME, *LPOPENFILENAME;

// TRUE with the chosen path in lpstrFile; FALSE when the user cancels or the
// dialog cannot be shown. A name without a folder lies in the dialog's
// folder; with OFN_OVERWRITEPROMPT an existing file is only taken after a
// Yes to the question whether to replace it.
BOOL GetSaveFileName(LPOPENFILENAME ofn);

namespace orv::platform {
constexpr int kSaveFileDialogId = 1536;
constexpr int kSaveFileNameEditId = 1152;
}  // namespace orv::platform
