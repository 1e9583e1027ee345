// Message boxes: a dialog made on the fly from the text, caption and the
// buttons the type asks for.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend/trace.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/user.h"

namespace orv::platform {
// Defined in dialog.cpp and declared here by hand, so the two signatures must be changed together.
INT_PTR RunMessageBox(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);
}

namespace {

// Lives on the stack of MessageBox while the dialog holds a pointer to it. That works because
// RunMessageBox returns after the dialog is gone.
struct BoxInfo {
  std::vector<int> buttons;
  int defaultId;
};

const char* ButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "";
  }
}

// The order matters twice: it is the order from left to right, and the default button is chosen by
// its index in it.
std::vector<int> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

INT_PTR CALLBACK MessageBoxProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* info = reinterpret_cast<BoxInfo*>(lp);
    // WM_COMMAND does not carry the BoxInfo, so its address is kept with the window for later
    // messages.
    SetWindowLong(dialog, DWL_USER, lp);
    SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(info->defaultId), 0);
    SetFocus(GetDlgItem(dialog, info->defaultId));
    // Zero says that the focus is already placed; otherwise the first button could get it instead
    // of the default one.
    return FALSE;
  }
  if (msg == WM_COMMAND) {
    auto* info = reinterpret_cast<BoxInfo*>(GetWindowLong(dialog, DWL_USER));
    int id = LOWORD(wp);
    const std::vector<int>& b = info->buttons;
    bool has = std::find(b.begin(), b.end(), id) != b.end();
    // Esc on a box without Cancel answers OK when OK is there, else nothing.
    if (id == IDCANCEL && !has) {
      if (b.size() == 1 && b[0] == IDOK) EndDialog(dialog, IDOK);
      return TRUE;
    }
    // Commands with an id that is not one of the box's buttons are ignored, so the result is one
    // that the type offers.
    if (has) EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string body = text ? text : "";
  std::string title = caption ? caption : "Error";
  char flags[16];
  std::snprintf(flags, sizeof(flags), "0x%X", type);
  orv::platform::Trace("msgbox", orv::platform::TraceQuote(body) + " " + orv::platform::TraceQuote(title) + " " + flags);

  BoxInfo info;
  info.buttons = ButtonsOf(type);
  // MB_DEFBUTTON2 is 0x100 and gives index 1, which is No in a Yes/No box. An index past the last
  // button is cut to the last, so the same flag on a plain OK box still picks OK.
  size_t defIndex = ((type & MB_DEFMASK) >> 8);
  info.defaultId = info.buttons[std::min(defIndex, info.buttons.size() - 1)];

  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, orv::platform::DialogFont());
  // DT_CALCRECT draws nothing and adjusts this rectangle to the text, wrapped at 400 pixels.
  RECT measure{0, 0, 400, 0};
  DrawText(dc, body.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  const int buttonW = 75, buttonH = 23, gap = 8, margin = 16;
  // Three buttons take 3 * 75 + 2 * 8 = 241 pixels. With a narrower text the box is 241 + 2 * 16 =
  // 273 wide, and the row starts at (273 - 241) / 2 = 16.
  int buttonsW = static_cast<int>(info.buttons.size()) * buttonW + (static_cast<int>(info.buttons.size()) - 1) * gap;
  int textW = std::max<int>(measure.right - measure.left, 60);
  // An empty text still gets the height of one line.
  int textH = std::max<int>(measure.bottom - measure.top, orv::platform::DialogLineHeight());
  int width = std::max(textW, buttonsW) + 2 * margin;

  orv::platform::DialogTemplate t;
  t.id = 0;
  t.caption = title;
  // The close box answers as Esc does: only where there is a Cancel, or
  // nothing but OK.
  bool closes = info.buttons.size() == 1 ||
                std::find(info.buttons.begin(), info.buttons.end(), IDCANCEL) != info.buttons.end();
  t.style = WS_CAPTION | DS_MODALFRAME | (closes ? WS_SYSMENU : 0);
  t.width = width;
  t.height = margin + textH + margin + buttonH + margin;
  // SS_NOPREFIX matches the DT_NOPREFIX used for measuring and keeps an ampersand in the message
  // from becoming a mnemonic.
  t.controls.push_back({orv::platform::ControlKind::Static, -1, body, margin, margin, width - 2 * margin, textH,
                        SS_LEFT | SS_NOPREFIX});
  int x = (width - buttonsW) / 2;
  for (int id : info.buttons) {
    DWORD style = WS_TABSTOP | (id == info.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.controls.push_back({orv::platform::ControlKind::Button, id, ButtonText(id), x, margin + textH + margin,
                          buttonW, buttonH, style});
    x += buttonW + gap;
  }
  return static_cast<int>(orv::platform::RunMessageBox(t, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&info)));
}
