// The print common dialog: a modal dialog of this layer (traced as
// `dialog 1538 open` and `dialog 1538 close RESULT`) that offers the
// printer and the range to print, "All" or "Selection" ("Pages" is not
// offered: the layer prints no page ranges). Scripts drive it like the
// other dialogs: the range buttons are 1056 (All) and 1057 (Selection),
// RETURN prints, ESCAPE cancels.
#pragma once

#include "platform/types.h"

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_ENABLESETUPHOOK 0x00002000
#define PD_ENABLEPRINTTEMPLATE 0x00004000
#define PD_ENABLESETUPTEMPLATE 0x00008000
#define PD_ENABLEPRINTTEMPLATEHANDLE 0x00010000
#define PD_ENABLESETUPTEMPLATEHANDLE 0x00020000
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_NONETWORKBUTTON 0x00200000

typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPDA {
  DWORD lStructSize;  // sizeof(PRINTDLG), or kPrintDlgRecordSize
  HWND hwndOwner;
  HGLOBAL hDevMode;   // must be NULL with PD_RETURNDEFAULT; never filled in
  HGLOBAL hDevNames;  // likewise
  HDC hDC;            // out: the printer DC with PD_RETURNDC
  DWORD Flags;        // in: PD_*; out: PD_SELECTION when "Selection" was chosen
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;       // out: 1
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;  // hooks and templates are not supported
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
} PRINTDLGA, PRINTDLG, *LPPRINTDLG;

// With PD_RETURNDEFAULT: the default printer at once, no dialog. Otherwise
// the dialog: "Selection" is chosen at first with PD_SELECTION and cannot
// be chosen with PD_NOSELECTION. TRUE when a printer was chosen (and its
// DC made with PD_RETURNDC); FALSE when the user cancels, there is no
// printer, or the record is wrong (size, hooks, templates, device handles
// with PD_RETURNDEFAULT).
BOOL PrintDlg(LPPRINTDLG pd);

namespace orv::platform {
// The record's size on the platform, which callers written for it pass.
constexpr DWORD kPrintDlgRecordSize = 66;
constexpr int kPrintDialogId = 1538;
constexpr int kPrintPrinterNameId = 1093;
constexpr int kPrintAllPagesId = 1056;
constexpr int kPrintSelectionId = 1057;
}  // namespace orv::platform
