// The window system of the layer: window classes and windows composited on
// one desktop, the message queue, timers, painting, input state, cursors,
// message boxes and dialogs. Names, constants and meanings are the
// platform's; see platform/user/dialog_template.h for dialogs made in code.
#pragma once

#include "platform/types.h"

// ---- Messages -------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
// The non-client mouse messages run in the same order as the client ones, 0x0160 lower: 0x00A1 +
// 0x0160 is 0x0201, WM_LBUTTONDOWN. Keep the two runs parallel when adding to either.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_GETDLGCODE 0x0087
// Each SYS key message is its plain partner plus 4: WM_KEYDOWN 0x0100 and WM_SYSKEYDOWN 0x0104,
// WM_CHAR 0x0102 and WM_SYSCHAR 0x0106.
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLORSTATIC 0x0138
// A bound for filters and range tests, not a message of its own, so it shares its value with
// WM_MOUSEMOVE. In a switch the two would be duplicate cases. The range up to WM_MOUSELAST takes
// in the wheel but not the WM_NC mouse messages.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
// The range 0x0100..0x0108 covers the plain and the SYS key messages along with both character
// messages, so one filter catches all keyboard input.
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0108
#define WM_CAPTURECHANGED 0x0215
#define WM_DISPLAYCHANGE 0x007E
#define WM_PALETTECHANGED 0x0311
#define WM_QUERYNEWPALETTE 0x030F
// Private message numbers start here, and the dialog messages DM_GETDEFID and DM_SETDEFID already
// take the first two. A private message sent to a dialog should therefore start at WM_USER + 2 or
// higher.
#define WM_USER 0x0400
#define WM_APP 0x8000

// Mouse-message key state.
#define MK_LBUTTON 0x0001
// These are bits and arrive combined: a left drag with Shift held carries 0x0001 | 0x0004 =
// 0x0005. Test them with &, not ==.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// The platform uses the low four bits of the command for itself, so mask before comparing: 0xF012
// & 0xFFF0 is 0xF010, SC_MOVE.
#define SC_MOVE 0xF010
#define SC_CLOSE 0xF060

// WM_NCHITTEST
#define HTERROR (-2)
// The two negative results need a signed comparison. Cut to 16 bits and left unsigned, -1 would
// read as 65535.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
// The eight sizing borders and corners are consecutive, 10 to 17, so a range test from HTLEFT to
// HTBOTTOMRIGHT finds them all.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
// A WM_SYSCOMMAND value like the SC_ ones above, not a hit-test result.
#define SC_SCREENSAVE 0xF140

// PeekMessage
#define PM_NOREMOVE 0x0000
// PM_NOREMOVE is 0 and cannot be tested with &; look for this bit being absent instead.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// ---- Window styles --------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, WS_BORDER | WS_DLGFRAME. A window with a plain border already has one of them, so test
// (style & WS_CAPTION) == WS_CAPTION; a nonzero result alone does not prove a caption.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// The same bits as WS_GROUP and WS_TABSTOP. Controls in a dialog read them as group and tab stop,
// framed top-level windows as the two caption buttons, so the value alone does not tell which is
// meant.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
// These belong in the separate exStyle argument of CreateWindowEx. Their numbers are not reserved
// in the ordinary style word, so the two sets must not be mixed.
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_CLIENTEDGE 0x00000200L
// The lowest 32-bit int, -2147483648, which no real coordinate or size is likely to use. Compare
// it before doing arithmetic: adding a negative offset would overflow.
#define CW_USEDEFAULT ((int)0x80000000)

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800

// GetWindowLong
#define GWL_WNDPROC (-4)
// Built-in window words have negative indexes, which keeps them apart from a class's own extra
// bytes, counted from 0 up.
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
// The GWLP_ names are plain aliases, as GetWindowLong itself is pointer-wide here.
#define GWLP_WNDPROC GWL_WNDPROC
#define GWLP_USERDATA GWL_USERDATA
// Dialog words use indexes from 0 up, the same numbers a class uses for its own extra bytes, so on
// a dialog these are taken.
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
#define DWLP_USER DWL_USER

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
// Commands are plain numbers, not flags, and cannot be combined: SW_SHOWNORMAL | SW_SHOWMINIMIZED
// would be 3, SW_SHOWMAXIMIZED.
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos
#define HWND_TOP ((HWND)0)
// Markers for the insertAfter argument, not windows. HWND_TOP has the value of a null handle, so a
// null insertAfter asks for the top; pass SWP_NOZORDER to leave the order alone.
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
// Most of these switch something off. Flags of 0 therefore ask for a move, a resize, a new place
// in the order and activation all at once.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// RedrawWindow / InvalidateRect
#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100

// GetSystemMetrics
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME

// Virtual keys
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// Base for the keypad digits: digit 5 is 0x60 + 5 = 0x65, and digit 9 ends at 0x69, just below
// VK_MULTIPLY.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function keys count up from here: F5 is 0x70 + 4 = 0x74 and F24 is 0x70 + 23 = 0x87.
#define VK_F1 0x70
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

// Cursors (resource ids, as MAKEINTRESOURCE values)
#define MAKEINTRESOURCE(i) ((LPSTR)(uintptr_t)((WORD)(i)))
// True when nothing is set above the low 16 bits, so the pointer is a resource number and must not
// be read as a string. A null pointer passes too. MAKEINTRESOURCE cuts its argument to 16 bits, so
// 65536 would turn into 0.
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
// The same number as IDC_ARROW. Whether it means an icon or a cursor depends on the loading call
// it is given to.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// MessageBox
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
// The button set is a number in the low four bits, not a set of flags: 1 | 2 would give 3,
// MB_YESNOCANCEL. For MB_YESNO | MB_ICONEXCLAMATION, 0x34 & 0x0F gives 4, MB_YESNO.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
// The value has the bits of both MB_ICONHAND and MB_ICONQUESTION, so icons must be compared over
// all of bits 4 to 7. Testing single bits would take a warning for an error.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
// Shifting the masked value right by 8 gives the default button counted from 0: 0x0200 becomes 2,
// the third button.
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
// Answers start at 1, which leaves 0 free to mean that no box was shown.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8

// ---- Structures -----------------------------------------------------------
struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
typedef WNDCLASS WNDCLASSA;

// The arguments of CreateWindowEx in reverse order. That puts cy before cx and y before x, which
// is easy to swap in a positional initializer.
struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

// Filled by BeginPaint and given back to EndPaint, so it has to live for the whole paint. The hdc
// is good only between those two calls.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// ---- Window classes and windows ------------------------------------------
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL IsChild(HWND parent, HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND window);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
// Converts an array in place. A RECT can be passed as two points, with a count of 2.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
HWND GetParent(HWND window);
HWND SetParent(HWND window, HWND parent);
HWND GetDesktopWindow();
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND FindWindow(LPCSTR className, LPCSTR title);
// Window words are pointer-wide so that a pointer stored in one survives.
LONG_PTR GetWindowLong(HWND window, int index);
// Pass pointers as LONG_PTR; a cast through a 32-bit type on the way would lose the upper half on
// a 64-bit build.
LONG_PTR SetWindowLong(HWND window, int index, LONG_PTR value);
// Object-like macros, so the Ptr spelling is replaced wherever it appears and the two names cannot
// be declared as different functions.
#define GetWindowLongPtr GetWindowLong
#define SetWindowLongPtr SetWindowLong
int GetWindowText(HWND window, LPSTR buffer, int size);
int GetWindowTextLength(HWND window);
BOOL SetWindowText(HWND window, LPCSTR text);
int GetClassName(HWND window, LPSTR buffer, int size);
BOOL EnableWindow(HWND window, BOOL enable);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND GetWindow(HWND window, UINT command);
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int GetSystemMetrics(int index);

// ---- System parameters ------------------------------------------------------
#define SPI_GETKEYBOARDSPEED 0x000A
// The reply is written through pvParam as a BOOL, while SPI_GETKEYBOARDSPEED writes a DWORD.
// Either request fails when pvParam is null.
#define SPI_GETFONTSMOOTHING 0x004A
#define SPI_SETFONTSMOOTHING 0x004B
// Flags for the winIni argument, which SystemParametersInfo accepts and ignores.
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002
// The keyboard's repeat speed (0..31) and the font smoothing, which is
// always off: text renders monochrome. Setting it succeeds and changes
// nothing, here or for other programs. Other parameters are not kept.
BOOL SystemParametersInfo(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);

// ---- Messages and the queue -----------------------------------------------
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns the window procedure's own answer. PostMessage tells only whether the message was
// queued, so pointers in a posted message must outlive the caller's frame.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PeekMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// WM_QUIT makes this return 0, which ends the usual message loop. A filter of 0 and 0 lets every
// message through.
BOOL GetMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
LONG GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();

// ---- Timers ----------------------------------------------------------------
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Painting ----------------------------------------------------------------
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
// Every BeginPaint needs its EndPaint, with the same structure.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HWND WindowFromDC(HDC dc);

// ---- Input state -----------------------------------------------------------
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
// The key is down when the high bit is set, which makes the SHORT negative. Testing for nonzero
// would also catch the low toggle bit.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
UINT GetDoubleClickTime();

// ---- Cursors ---------------------------------------------------------------
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL DestroyCursor(HCURSOR cursor);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);  // platform/user/icon.cpp

// ---- Modules, strings, sounds ------------------------------------------------
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
HMODULE GetModuleHandle(LPCSTR name);
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
BOOL MessageBeep(UINT type);
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void Sleep(DWORD milliseconds);

// ---- Dialogs ---------------------------------------------------------------
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
// Modal: it returns when the dialog procedure calls EndDialog, and hands back the result given
// there. CreateDialog returns the window at once and leaves the message loop to the caller.
INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// A returned 0 may be a real 0 or text that is not a number; translated tells them apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Belongs in the message loop before TranslateMessage and DispatchMessage. A message it reports as
// handled must not be dispatched again.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Dialog and control styles, messages and notices.
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NEXTDLGCTL 0x0028
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define DS_CENTER 0x0800L
// Messages, in spite of sharing the DM_ prefix with the dmFields bits further down.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define BS_PUSHBUTTON 0x00000000L
// Button kinds are numbers in the low bits, not flags: BS_DEFPUSHBUTTON | BS_CHECKBOX would be 3,
// BS_AUTOCHECKBOX. Mask and compare the whole kind.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BN_CLICKED 0
#define ES_LEFT 0x0000L
#define ES_MULTILINE 0x0004L
#define ES_PASSWORD 0x0020L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define EM_SETSEL 0x00B1
#define EM_LIMITTEXT 0x00C5
#define EM_SETPASSWORDCHAR 0x00CC
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKFRAME 0x00000007L
#define SS_NOPREFIX 0x00000080L
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_HASSTRINGS 0x0040L
// LBS_NOTIFY | LBS_SORT with WS_VSCROLL and WS_BORDER folded in: 0x1 + 0x2 + 0x00200000 +
// 0x00800000.
#define LBS_STANDARD 0x00A00003L
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_FINDSTRINGEXACT 0x01A2
// Error results share the return value with indexes and counts, so test for below 0 before using a
// result as an index.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTCHARS 0x0080

// System colours.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// ---- Display settings -------------------------------------------------------
#define DM_BITSPERPEL 0x00040000L
// Bits for dmFields, each saying that the matching member holds a value.
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFREQUENCY 0x00400000L
#define CDS_UPDATEREGISTRY 0x00000001
// Asks whether a mode would be accepted. ChangeDisplaySettings gives the same result as without it
// but writes no trace line.
#define CDS_TEST 0x00000002
#define CDS_FULLSCREEN 0x00000004
// Success is 0, so compare the result with this name; used as a truth value it would read
// backwards.
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
// All bits set, 0xFFFFFFFF, so it cannot meet an index counted up from 0.
#define ENUM_CURRENT_SETTINGS ((DWORD)-1)
struct DEVMODE {
  char dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  // ChangeDisplaySettings checks width, height and depth only where their bits are set here. With
  // no bits set every desktop matches and the call succeeds.
  DWORD dmFields;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
typedef DEVMODE* LPDEVMODE;
// Only the desktop's own size is a mode here: a request for another fails
// as a mode the display cannot take.
LONG ChangeDisplaySettings(LPDEVMODE mode, DWORD flags);
BOOL EnumDisplaySettings(LPCSTR device, DWORD index, LPDEVMODE mode);

// ---- Scrolling, scroll bars and the caret -----------------------------------
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// Understood by ShowScrollBar and EnableScrollBar. The calls that read or set one bar's values
// treat it as an unknown bar and fail.
#define SB_BOTH 3
// Request codes carried by WM_HSCROLL and WM_VSCROLL, a separate numbering from the bar names
// above. Up and left share a value, as do down and right, so one handler can serve both
// directions.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// 0x17: SIF_DISABLENOSCROLL is left out, being an option and not a field to copy.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
// The bits stand for disabled arrows, so no bits set means both work.
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
// Flags for ScrollWindowEx. They share the SW_ prefix and some values with the ShowWindow
// commands, where 2 is SW_SHOWMINIMIZED.
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
// SetScrollInfo compares two of these byte by byte to see whether anything changed. A member that
// brought in padding could make equal records look different.
struct SCROLLINFO {
  UINT cbSize;
  // Chooses the fields in both directions: what SetScrollInfo takes over and what GetScrollInfo
  // fills in.
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  // Not taken over when setting. GetScrollInfo answers it with the current position.
  int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
// Returns the position after clamping, while SetScrollPos returns the one before the call.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* min, int* max);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows);
// Returns 0 for an unknown window, 1 when nothing was uncovered and 2 when something was. The
// uncovered rectangle goes to update and updateRect, where given, even when it is empty.
int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   LPRECT updateRect, UINT flags);
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip);
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
UINT GetCaretBlinkTime();

// ---- Cursors from files -----------------------------------------------------
// Reads a .cur (or .ico) file: the first image, its hot spot and mask.
HCURSOR LoadCursorFromFile(LPCSTR path);
