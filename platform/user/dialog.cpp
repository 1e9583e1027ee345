// Dialogs from templates written in code: modal (own loop, timers keep
// running) and modeless, the dialog keyboard, and message boxes.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/trace.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message_queue.h"
#include "platform/user/non_client.h"
#include "platform/user/window_manager.h"

namespace orv::platform {

// Hung on the Window of each dialog made here: CreateFromTemplate allocates it and WM_NCDESTROY
// deletes it. A pointer to it must be looked up again with StateOf after a call that may have
// destroyed the dialog.
struct DialogState {
  int templateId = 0;  // 0: a message box (not traced as a dialog)
  DLGPROC proc = nullptr;
  bool modal = false;
  // Null until RunModal points it at its own local, and null again once that loop is over;
  // EndDialog tests it to see whether a loop is there to stop.
  bool* ended = nullptr;      // owned by the modal loop
  INT_PTR* result = nullptr;  // owned by the modal loop
  // The button that Return presses. A BS_DEFPUSHBUTTON control in the template or a DM_SETDEFID
  // message replaces IDOK.
  int defaultId = IDOK;
};

namespace {

// Made on first use and not freed, so registrations from static initialisers and lookups during
// exit both find a live table.
std::map<int, DialogTemplate>& Templates() {
  static auto* t = new std::map<int, DialogTemplate>;
  return *t;
}

// Points at two locals of a running RunModal call, so a frame must leave the stack before that
// call returns.
struct ModalFrame {
  HWND dialog;
  bool* ended;
  INT_PTR* result;
};
std::vector<ModalFrame>& ModalStack() {
  static auto* s = new std::vector<ModalFrame>;
  return *s;
}

DialogState* StateOf(HWND h) {
  Window* w = WindowManager::Get().Find(h);
  return w ? w->dialog : nullptr;
}

// For these messages the dialog procedure's return value is itself the answer. For others a
// nonzero return just means "handled", and the answer is read from DWL_MSGRESULT.
bool IsDialogResultMessage(UINT msg) { return msg == WM_INITDIALOG || msg == WM_CTLCOLORSTATIC; }

void PaintBackground(HWND h, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
}

// The window style of a dialog from its template's: a template that names
// no frame gets a caption, and a close box when it has a Cancel button for
// the close box to press; a modal frame is a dialog frame.
DWORD DialogWindowStyle(const DialogTemplate& t) {
  // The low word holds the DS_* bits, which mean nothing to the window itself. WS_VISIBLE goes
  // too, so that the dialog stays hidden until its controls exist and WM_INITDIALOG has run.
  DWORD style = t.style & ~(WS_VISIBLE | WS_CHILD | 0xFFFFu);
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so a template with either of them
  // counts as naming a frame and keeps just what it asked for.
  if (!(style & (WS_CAPTION | WS_THICKFRAME))) {
    style |= WS_CAPTION;
    for (const ControlTemplate& c : t.controls)
      if (c.id == IDCANCEL) style |= WS_SYSMENU;
  }
  // Tests the template's style, because the DS_* bits are already gone from the local one.
  if (t.style & DS_MODALFRAME) style |= WS_DLGFRAME;
  return style | WS_POPUP;
}

// The program's procedure sees a message first, and the defaults below run when it returns 0.
// While the controls are still being created proc is null, so messages go straight to the
// defaults.
LRESULT CALLBACK DialogWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DialogState* st = StateOf(h);
  if (st && st->proc) {
    INT_PTR r = st->proc(h, msg, wp, lp);
    if (r) return IsDialogResultMessage(msg) ? r : GetWindowLong(h, DWL_MSGRESULT);
    st = StateOf(h);  // the procedure may have destroyed the dialog
  }
  switch (msg) {
    case WM_ERASEBKGND:
      PaintBackground(h, reinterpret_cast<HDC>(wp));
      return 1;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(h, IDCANCEL);
      // Closing is passed on as a press of Cancel, and the window is not destroyed here: the
      // dialog's procedure decides. The command is sent even when there is no Cancel button, with
      // a null control handle.
      SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID:
      // The high word marks the answer as carrying an id. IsDialogMessage checks for the same
      // value before it uses the low word, and falls back to IDOK without it.
      return st ? MAKELONG(st->defaultId, 0x534B) : 0;
    case DM_SETDEFID:
      if (st) st->defaultId = static_cast<int>(wp);
      return TRUE;
    case WM_NCDESTROY:
      if (Window* w = WindowManager::Get().Find(h)) {
        // Clearing the pointer after the delete makes StateOf answer null, so a later EndDialog or
        // DM_GETDEFID does not touch freed state.
        delete w->dialog;
        w->dialog = nullptr;
      }
      return 0;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

void EnsureDialogClass() {
  static bool done = false;
  if (done) return;
  done = true;
  // The control classes have to exist before the first dialog, whose children are created from
  // them.
  EnsureControlClasses();
  WNDCLASS wc{};
  wc.lpfnWndProc = DialogWindowProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "#32770";
  RegisterClass(&wc);
}

const char* ControlClass(ControlKind k) {
  switch (k) {
    case ControlKind::Static: return "STATIC";
    case ControlKind::Edit: return "EDIT";
    case ControlKind::Button: return "BUTTON";
    case ControlKind::ListBox: return "LISTBOX";
  }
  return "STATIC";
}

// Climbs from a control or child window to the window without a parent, so that a dialog started
// from a button disables the whole window and not the button. Null when the handle or a parent on
// the way is unknown.
HWND TopLevelOf(HWND h) {
  Window* w = WindowManager::Get().Find(h);
  while (w && w->parent) w = WindowManager::Get().Find(w->parent);
  return w ? w->handle : nullptr;
}

// Direct children that can take the focus by Tab, in the order of the window's child list. Hidden
// and disabled ones are left out, so the list must be built afresh for each key.
std::vector<HWND> TabStops(HWND dialog) {
  std::vector<HWND> stops;
  Window* w = WindowManager::Get().Find(dialog);
  if (!w) return stops;
  for (HWND c : w->children) {
    Window* cw = WindowManager::Get().Find(c);
    if (cw && (cw->style & WS_TABSTOP) && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED)) stops.push_back(c);
  }
  return stops;
}

// The letter after the first single '&' of a button's or static text's
// text, upper-cased; 0 when it has none.
int MnemonicOf(HWND control) {
  char cls[16] = "";
  GetClassName(control, cls, sizeof(cls));
  bool isStatic = strcasecmp(cls, "STATIC") == 0;
  if (!isStatic && strcasecmp(cls, "BUTTON") != 0) return 0;
  // With SS_NOPREFIX an ampersand is plain text, as in the body of a message box.
  if (isStatic && (GetWindowLong(control, GWL_STYLE) & SS_NOPREFIX)) return 0;
  char text[256];
  GetWindowText(control, text, sizeof(text));
  for (int i = 0; text[i]; ++i) {
    if (text[i] != '&') continue;
    // A doubled ampersand stands for a literal one and both are skipped: "R&&D &Save" gives 'S'. A
    // single one at the very end yields 0, the same as no mnemonic.
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::toupper(static_cast<unsigned char>(text[i + 1]));
  }
  return 0;
}

// Acts on the control whose mnemonic is `key`: a button is pressed; a
// static text hands the focus to the next control that takes it. True when
// a control had that mnemonic.
bool PressMnemonic(HWND dialog, int key) {
  key = std::toupper(key);
  // MnemonicOf answers 0 for a control without a mnemonic, so a key of 0 would match the first of
  // those.
  if (!key) return false;
  Window* w = WindowManager::Get().Find(dialog);
  if (!w) return false;
  std::vector<HWND> children = w->children;
  for (size_t i = 0; i < children.size(); ++i) {
    HWND c = children[i];
    if (!(GetWindowLong(c, GWL_STYLE) & WS_VISIBLE) || !IsWindowEnabled(c) || MnemonicOf(c) != key) continue;
    char cls[16] = "";
    GetClassName(c, cls, sizeof(cls));
    if (strcasecmp(cls, "BUTTON") == 0) {
      SendMessage(c, BM_CLICK, 0, 0);
      return true;
    }
    // A label must come before its field in the template for this to find it: "&Name" followed by
    // an edit box sends the focus to the edit box. The mnemonic counts as used even when no later
    // control can take the focus.
    for (size_t j = i + 1; j < children.size(); ++j) {
      HWND next = children[j];
      DWORD style = static_cast<DWORD>(GetWindowLong(next, GWL_STYLE));
      if ((style & WS_VISIBLE) && (style & WS_TABSTOP) && !(style & WS_DISABLED)) {
        SetFocus(next);
        break;
      }
    }
    return true;
  }
  return false;
}

// Builds the hidden window, its state and its controls, then connects the procedure and sends
// WM_INITDIALOG. Showing the dialog is left to the caller. Null means that the window was not
// created or that the procedure destroyed it while initialising.
HWND CreateFromTemplate(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  EnsureDialogClass();
  DesktopFormat desk = Backend::Get().Format();
  // The template gives the client size; the frame and caption come around it.
  DWORD dialogStyle = DialogWindowStyle(t);
  RECT in = NonClientInsets(dialogStyle, WS_EX_TOPMOST);
  // With insets of 3 on the left and right, a client width of 300 makes a window 306 wide.
  int width = t.width + in.left + in.right;
  int height = t.height + in.top + in.bottom;
  // Centres the dialog. One larger than the desktop is held at 0 so that its caption and top left
  // corner stay in view: 700 wide on a desktop of 640 would otherwise start at -30.
  int x = std::max(0, (desk.width - width) / 2);
  int y = std::max(0, (desk.height - height) / 2);
  HWND dialog = CreateWindowEx(WS_EX_TOPMOST, "#32770", t.caption.c_str(), dialogStyle, x, y, width, height,
                               owner ? TopLevelOf(owner) : nullptr, nullptr, nullptr, nullptr);
  if (!dialog) return nullptr;
  Window* w = WindowManager::Get().Find(dialog);
  w->dialog = new DialogState;
  w->dialog->templateId = t.id;
  w->dialog->modal = modal;
  HFONT font = DialogFont();
  for (const ControlTemplate& c : t.controls) {
    DWORD style = c.style | WS_CHILD | WS_VISIBLE;
    // The low four bits are a button type, not separate flags, so they are compared as a whole:
    // BS_AUTOCHECKBOX (3) also contains the bit of BS_DEFPUSHBUTTON (1). With several default
    // buttons the last one wins.
    if (c.kind == ControlKind::Button && (c.style & 0x0F) == BS_DEFPUSHBUTTON) w->dialog->defaultId = c.id;
    HWND control = CreateWindowEx(0, ControlClass(c.kind), c.text.c_str(), style, c.x, c.y, c.width, c.height, dialog,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), nullptr, nullptr);
    if (control) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
  // The procedure is connected after the controls are made, so it gets no messages from their
  // creation before WM_INITDIALOG.
  if ((w = WindowManager::Get().Find(dialog))) {
    w->dialog->proc = proc;
    w->dialogWords[1] = reinterpret_cast<LONG_PTR>(proc);
  }
  std::vector<HWND> stops = TabStops(dialog);
  HWND first = stops.empty() ? nullptr : stops.front();
  // wParam offers the first tab stop and lParam carries the caller's value. A zero answer means
  // that the procedure has placed the focus itself, as MessageBoxProc does.
  LRESULT focusDefault = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return nullptr;
  // These two lines cover no focus at all and a focus still outside the dialog. A focus that the
  // procedure has put on one of the dialog's controls stays there.
  if (focusDefault && first && !GetFocus()) SetFocus(first);
  if (focusDefault && first && GetFocus() && !IsChild(dialog, GetFocus())) SetFocus(first);
  return dialog;
}

// focusBefore: the window that had the focus before the dialog was made; it
// gets it back, so keys reach the dialog below again.
INT_PTR RunModal(HWND dialog, HWND owner, int traceId, HWND focusBefore) {
  // The dialog's state and the modal stack hold the addresses of these two locals while the loop
  // runs; both links are cut before the function returns.
  bool ended = false;
  // Stays 0 when the loop ends without an answer, by WM_QUIT or because the window was destroyed.
  INT_PTR result = 0;
  if (DialogState* st = StateOf(dialog)) {
    st->ended = &ended;
    st->result = &result;
  }
  HWND ownerTop = owner ? TopLevelOf(owner) : nullptr;
  // An owner that was disabled beforehand, for example by an outer modal dialog, must stay
  // disabled when this one closes.
  bool reenable = ownerTop && IsWindowEnabled(ownerTop);
  if (reenable) EnableWindow(ownerTop, FALSE);
  ShowWindow(dialog, SW_SHOW);
  if (traceId) Trace("dialog", std::to_string(traceId) + " open");
  ModalStack().push_back(ModalFrame{dialog, &ended, &result});
  // WaitForWork reads this to tell the backend that a modal loop is waiting. Each increment needs
  // its decrement below.
  MessageQueue::Get().modalDepth++;
  while (!ended && IsWindow(dialog)) {
    MSG m;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));  // the caller's loop must see it too
      break;
    }
    // The loop takes messages for all windows, which keeps timers and other windows alive.
    // IsDialogMessage dispatches this dialog's own messages, so just the rest is dispatched here.
    if (!IsDialogMessage(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  MessageQueue::Get().modalDepth--;
  auto& stack = ModalStack();
  // The address of `ended` is unique to this call, so exactly its own frame goes, wherever it sits
  // in the stack.
  stack.erase(std::remove_if(stack.begin(), stack.end(), [&](const ModalFrame& f) { return f.ended == &ended; }),
              stack.end());
  // Enabled before the focus is handed back below, so that the owner is not still disabled when
  // its control receives it.
  if (reenable && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
  // There is no state left when the loop ended because the dialog was destroyed.
  if (DialogState* st = StateOf(dialog)) {
    st->ended = nullptr;
    st->result = nullptr;
  }
  DestroyWindow(dialog);
  if (focusBefore && IsWindow(focusBefore)) SetFocus(focusBefore);
  if (traceId) Trace("dialog", std::to_string(traceId) + " close " + std::to_string(result));
  return result;
}

// A resource name is a number packed in a pointer or a string such as "#101", which gives 101. Any
// other string gives -1.
int TemplateIdOf(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<uintptr_t>(name));
  if (name && name[0] == '#') return std::atoi(name + 1);
  return -1;
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate& t) { Templates()[t.id] = t; }

// The pointer stays valid while other templates are added, since a map does not move its elements.
// Registering the same id again changes what it points at.
const DialogTemplate* FindDialogTemplate(int id) {
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : &it->second;
}

// Runs a template that need not be registered. The trace id of 0 keeps the box out of the "dialog"
// trace lines. A box that cannot be created answers 0, where DialogBoxParam answers -1.
INT_PTR RunMessageBox(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  HWND focusBefore = GetFocus();
  HWND dialog = CreateFromTemplate(t, owner, proc, param, true);
  if (!dialog) return 0;
  return RunModal(dialog, owner, 0, focusBefore);
}

// Ends every modal loop with IDCANCEL (a headless run that went idle).
void EndAllModalLoops() {
  // This sets flags and destroys nothing. Nested loops unwind from the innermost outwards, since
  // an outer loop tests its flag again once the inner call has returned.
  for (ModalFrame& f : ModalStack()) {
    *f.result = IDCANCEL;
    *f.ended = true;
  }
}

}  // namespace orv::platform

using namespace orv::platform;

INT_PTR DialogBoxParam(HINSTANCE, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  int id = TemplateIdOf(name);
  const DialogTemplate* t = FindDialogTemplate(id);
  if (!t) return -1;
  // Read before the dialog is created, because creating it can move the focus.
  HWND focusBefore = GetFocus();
  HWND dialog = CreateFromTemplate(*t, parent, proc, param, true);
  if (!dialog) return -1;
  return RunModal(dialog, parent, id, focusBefore);
}

INT_PTR DialogBox(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
  return DialogBoxParam(instance, name, parent, proc, 0);
}

HWND CreateDialogParam(HINSTANCE, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  int id = TemplateIdOf(name);
  const DialogTemplate* t = FindDialogTemplate(id);
  if (!t) return nullptr;
  HWND dialog = CreateFromTemplate(*t, parent, proc, param, false);
  if (!dialog) return nullptr;
  // DialogWindowStyle removed WS_VISIBLE from the window, so the template's own style decides
  // here. Without the bit the program must show the dialog itself.
  if (t->style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
  Trace("dialog", std::to_string(id) + " open");
  return dialog;
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
  return CreateDialogParam(instance, name, parent, proc, 0);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* st = StateOf(dialog);
  if (!st) return FALSE;
  // A modal dialog is just hidden and its loop told to stop; RunModal destroys the window later,
  // so the calling procedure still has a valid handle when this returns.
  if (st->modal && st->ended) {
    *st->result = result;
    *st->ended = true;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
  }
  if (!st->modal) {
    // Copied first, because destroying the dialog frees the state that st points at.
    int id = st->templateId;
    DestroyWindow(dialog);
    if (id) Trace("dialog", std::to_string(id) + " close " + std::to_string(result));
  }
  return TRUE;
}

// Searches direct children and answers the first match, so an id shared by several controls, such
// as -1 for labels, reaches just one of them.
HWND GetDlgItem(HWND dialog, int id) {
  Window* w = WindowManager::Get().Find(dialog);
  if (!w) return nullptr;
  for (HWND c : w->children) {
    Window* cw = WindowManager::Get().Find(c);
    if (cw && cw->id == id) return c;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND h) {
  Window* w = WindowManager::Get().Find(h);
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // Leaves an empty string for callers that ignore the count; GetDlgItemInt depends on it, as
    // its own buffer starts uninitialised.
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowText(c, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The same bits read in two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
  std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemText(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char text[64];
  GetDlgItemText(dialog, id, text, sizeof(text));
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // The whole text must be a number: "12" passes, while "12a" and an empty text fail, and "-5"
  // passes just for a signed read. A failure returns 0, so `translated` is what tells it from a
  // real 0.
  bool ok = text[0] && end && *end == '\0' && (isSigned || v >= 0);
  if (translated) *translated = ok;
  return ok ? static_cast<UINT>(v) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  return SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0) == 0;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DialogWindowProc(dialog, message, wParam, lParam);
}

// TRUE means that the message was used or already dispatched here, so the caller must not dispatch
// it again. FALSE leaves it untouched, for a message that belongs to neither the dialog nor a
// window inside it.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  auto command = [&](int id) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  };
  HWND focus = GetFocus();
  bool focusInside = focus && IsChild(dialog, focus);
  // Asks the focused control which keys it wants for itself. The code stays 0 when the focus is
  // outside the dialog's controls, so the dialog then handles the keys.
  LRESULT code = focusInside ? SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  char cls[16] = "";
  if (focusInside) GetClassName(focus, cls, sizeof(cls));
  bool focusIsButton = std::strcmp(cls, "BUTTON") == 0;
  // Alt with a letter or digit is a mnemonic, whatever has the focus.
  bool alt = msg->message == WM_SYSKEYDOWN || (msg->message == WM_KEYDOWN && GetKeyState(VK_MENU) < 0);
  int vk = static_cast<int>(msg->wParam);
  // Virtual key codes of letters and digits equal their upper-case characters, so the key can
  // serve as the mnemonic. The message is used up even when no control matches.
  if (alt && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
    PressMnemonic(dialog, vk);
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_TAB: {
        // Leaving the switch sends the key on to the control through the dispatch at the end.
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        std::vector<HWND> stops = TabStops(dialog);
        if (stops.empty()) return TRUE;
        auto it = std::find(stops.begin(), stops.end(), focus);
        bool back = GetKeyState(VK_SHIFT) < 0;
        size_t n = stops.size();
        size_t at = it == stops.end() ? 0 : static_cast<size_t>(it - stops.begin());
        // Wraps at both ends. With three stops, Tab on the last gives (2 + 1) % 3 = 0, and
        // Shift+Tab on the first gives (0 + 3 - 1) % 3 = 2; adding n first keeps the unsigned
        // value from going below zero. A focus that is not a tab stop starts at the first.
        size_t next = it == stops.end() ? 0 : (back ? (at + n - 1) % n : (at + 1) % n);
        SetFocus(stops[next]);
        return TRUE;
      }
      case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS) break;
        // A focused button with one of these code bits is pressed itself; in other cases Return
        // goes to the dialog's default button.
        if (focusIsButton && (code & 0x0030)) {
          command(GetDlgCtrlID(focus));
        } else {
          LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
          command(HIWORD(def) == 0x534B ? LOWORD(def) : IDOK);
        }
        return TRUE;
      }
      case VK_ESCAPE:
        // Sent whether or not a Cancel button exists; MessageBoxProc, for one, sorts out the case
        // without one.
        command(IDCANCEL);
        return TRUE;
      case VK_SPACE:
        if (focusIsButton) {
          SendMessage(focus, BM_CLICK, 0, 0);
          return TRUE;
        }
        break;
      default:
        break;
    }
  }
  if (msg->message == WM_CHAR && !(code & DLGC_WANTCHARS)) {
    int c = static_cast<int>(msg->wParam);
    // A control that takes no characters lets the letter alone press.
    if (c > ' ' && PressMnemonic(dialog, c)) return TRUE;
    // Reached when no control has the letter as its mnemonic, so Y and N also work for Yes and No
    // buttons whose text marks none.
    if ((c == 'y' || c == 'Y') && GetDlgItem(dialog, IDYES)) {
      command(IDYES);
      return TRUE;
    }
    if ((c == 'n' || c == 'N') && GetDlgItem(dialog, IDNO)) {
      command(IDNO);
      return TRUE;
    }
    // The key press behind these characters has had its turn as WM_KEYDOWN, so the character is
    // dropped here.
    if (c == VK_RETURN || c == VK_ESCAPE || c == VK_TAB || c == VK_SPACE) return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}
