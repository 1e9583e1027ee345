/*
 * Implements the four dialog control classes as window procedures. EnsureControlClasses registers
 * them with one pointer of extra window memory; HandleCommon puts a ControlState there when a
 * window is created and deletes it when the window goes, and later messages reach it through
 * State. Input changes that state, invalidates the window and tells the parent through Notify, and
 * the next WM_PAINT draws the whole control afresh. Static and button captions are left to
 * DefWindowProc, while the edit keeps its text in the state.
 */
#include "platform/user/controls.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "platform/user/window_manager.h"

namespace orv::platform {
namespace {

// One struct serves all the classes, and each uses only its own fields; a static control gets one
// too, though it reads none of them.
struct ControlState {
  std::string text;          // edit: the contents
  bool pressed = false;      // button held down
  UINT check = BST_UNCHECKED;
  // Applies to typed characters only; WM_SETTEXT stores longer text whole.
  size_t limit = 30000;      // edit
  struct Item {
    std::string text;
    LPARAM data;
  };
  std::vector<Item> items;   // list box
  // Index into items, or -1 for none. Inserting and deleting shift it so that it stays on the same
  // item.
  int selection = -1;
  // Index of the first item drawn; painting and mouse hits both count rows from here.
  int top = 0;
};

// Null before WM_NCCREATE has run and again after WM_NCDESTROY, so callers check it before use.
ControlState* State(HWND h) { return reinterpret_cast<ControlState*>(GetWindowLong(h, 0)); }

// Runs first in every control procedure. When it sets handled, the caller must return the result
// at once, since after WM_NCDESTROY there is no state left to use.
LRESULT HandleCommon(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  *handled = true;
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLong(h, 0, reinterpret_cast<LONG_PTR>(new ControlState));
      return TRUE;
    case WM_NCDESTROY:
      delete State(h);
      // Clearing the slot makes State answer null, not a deleted object, for a message that
      // arrives later.
      SetWindowLong(h, 0, 0);
      return 0;
    // Focus and enabling change what is drawn (focus frame, edit caret, grey text), so each of
    // them needs a repaint.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    default:
      break;
  }
  (void)wp;
  (void)lp;
  *handled = false;
  return 0;
}

// Sends WM_COMMAND with the control's id in the low word, the code in the high word and the handle
// in lParam. The parent's handler runs before this returns and may destroy the control, so callers
// notify last and do not touch the ControlState afterwards.
void Notify(HWND h, WORD code) {
  HWND parent = GetParent(h);
  if (parent) SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

// Pairs BeginPaint with EndPaint on every way out of a paint case, early returns included. It
// starts with the dialog font, a transparent background and a text colour that is grey for a
// disabled window; the edit and list box then set their own colour.
struct PaintScope {
  HWND h;
  PAINTSTRUCT ps;
  HGDIOBJ oldFont;
  explicit PaintScope(HWND window) : h(window) {
    BeginPaint(h, &ps);
    oldFont = SelectObject(ps.hdc, DialogFont());
    SetBkMode(ps.hdc, TRANSPARENT);
    SetTextColor(ps.hdc, IsWindowEnabled(h) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  }
  // Fills the client area with a system colour and answers it.
  RECT FillClient(int colour) {
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(ps.hdc, &rc, GetSysColorBrush(colour));
    return rc;
  }
  ~PaintScope() {
    // The old font has to go back while the device context is still valid, which it no longer is
    // after EndPaint.
    SelectObject(ps.hdc, oldFont);
    EndPaint(h, &ps);
  }
};

// Draws nested one-pixel frames inwards, so nothing falls outside r: a thickness of 2 on
// (0,0,10,10) frames that rectangle and then (1,1,9,9). The rectangle is passed by value, so the
// caller's copy keeps its size.
void Frame(HDC dc, RECT r, int thickness, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  for (int i = 0; i < thickness; ++i) {
    FrameRect(dc, &r, b);
    r.left++; r.top++; r.right--; r.bottom--;
  }
  DeleteObject(b);
}

// ---- STATIC ---------------------------------------------------------------
LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  bool handled;
  LRESULT r = HandleCommon(h, msg, wp, lp, &handled);
  if (handled) return r;
  // DefWindowProc has to take the new text before the repaint, because painting reads it back with
  // GetWindowText.
  if (msg == WM_SETTEXT) {
    LRESULT res = DefWindowProc(h, msg, wp, lp);
    InvalidateRect(h, nullptr, TRUE);
    return res;
  }
  if (msg == WM_PAINT) {
    PaintScope p(h);
    RECT rc = p.FillClient(COLOR_BTNFACE);
    DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    // The low five bits hold one type number, not separate flags, so they are masked and compared
    // as a whole.
    if ((style & 0x1F) == SS_BLACKFRAME) {
      Frame(p.ps.hdc, rc, 1, RGB(0, 0, 0));
      return 0;
    }
    // Longer captions are cut to 1023 characters and the terminator.
    char text[1024];
    GetWindowText(h, text, sizeof(text));
    // '&' marks a mnemonic, drawn underlined, unless the text is plain.
    UINT fmt = DT_WORDBREAK | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    if ((style & 0x1F) == SS_CENTER) fmt |= DT_CENTER;
    if ((style & 0x1F) == SS_RIGHT) fmt |= DT_RIGHT;
    DrawText(p.ps.hdc, text, -1, &rc, fmt);
    return 0;
  }
  // Answering 1 says the background is done; WM_PAINT fills the whole client area itself, and
  // erasing first would only add flicker.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProc(h, msg, wp, lp);
}

// ---- BUTTON ---------------------------------------------------------------
DWORD ButtonType(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & 0x0F; }
bool IsPush(HWND h) { return ButtonType(h) == BS_PUSHBUTTON || ButtonType(h) == BS_DEFPUSHBUTTON; }

// Shared by the mouse and BM_CLICK. Only the two automatic types set their own mark; for the
// others the parent just gets BN_CLICKED. The mark changes before the notice, so a parent that
// asks with BM_GETCHECK in its handler sees the new value.
void Click(HWND h) {
  ControlState* s = State(h);
  DWORD type = ButtonType(h);
  if (type == BS_AUTOCHECKBOX) s->check = s->check ? BST_UNCHECKED : BST_CHECKED;
  if (type == BS_AUTORADIOBUTTON) s->check = BST_CHECKED;
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, BN_CLICKED);
}

// A button is the default by its own style or because the parent names it. The parent's answer
// counts only with 0x534B in the high word: 0x534B0001 makes the button with id 1 the default.
// Without a parent the answer is 0, which fails that test.
bool IsDefault(HWND h) {
  if (ButtonType(h) == BS_DEFPUSHBUTTON) return true;
  HWND parent = GetParent(h);
  LRESULT def = parent ? SendMessage(parent, DM_GETDEFID, 0, 0) : 0;
  return HIWORD(def) == 0x534B && LOWORD(def) == GetDlgCtrlID(h);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  bool handled;
  LRESULT r = HandleCommon(h, msg, wp, lp, &handled);
  if (handled) return r;
  ControlState* s = State(h);
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (!s) return 0;
      s->pressed = true;
      // Capture brings the button-up here even when the mouse is released outside the control;
      // without it pressed could stay set.
      SetCapture(h);
      if (GetFocus() != h) SetFocus(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP: {
      // A release counts only if the press began on this button.
      if (!s || !s->pressed) return 0;
      s->pressed = false;
      ReleaseCapture();
      InvalidateRect(h, nullptr, TRUE);
      RECT rc;
      GetClientRect(h, &rc);
      // Under capture the point can lie outside the client area, even at negative coordinates, so
      // it is read as signed. Releasing there cancels the click.
      int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      if (x >= 0 && y >= 0 && x < rc.right && y < rc.bottom) Click(h);
      return 0;
    }
    case BM_CLICK:
      if (s) Click(h);
      return 0;
    case BM_GETCHECK:
      return s ? s->check : 0;
    case BM_SETCHECK:
      if (s) s->check = static_cast<UINT>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      LRESULT res = DefWindowProc(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return res;
    }
    case WM_GETDLGCODE:
      return IsPush(h) ? (IsDefault(h) ? 0x0010 : 0x0020) : 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope p(h);
      RECT rc = p.FillClient(COLOR_BTNFACE);
      char text[512];
      GetWindowText(h, text, sizeof(text));
      DWORD type = ButtonType(h);
      if (type == BS_GROUPBOX) {
        // The frame starts half a text line down, so that the caption straddles its top edge: with
        // a line height of 14 the edge is at 7.
        RECT box{rc.left, rc.top + DialogLineHeight() / 2, rc.right, rc.bottom};
        Frame(p.ps.hdc, box, 1, GetSysColor(COLOR_BTNSHADOW));
        RECT t{rc.left + 8, rc.top, rc.right - 8, rc.top + DialogLineHeight()};
        // The opaque background blanks the piece of frame that runs behind the caption.
        SetBkMode(p.ps.hdc, OPAQUE);
        SetBkColor(p.ps.hdc, GetSysColor(COLOR_BTNFACE));
        DrawText(p.ps.hdc, text, -1, &t, DT_LEFT | DT_SINGLELINE);
      } else if (IsPush(h)) {
        // The frames nest without touching: up to two pixels at the edge, the pressed frame 2
        // pixels in and the focus frame 4 pixels in.
        Frame(p.ps.hdc, rc, IsDefault(h) ? 2 : 1, RGB(0, 0, 0));
        if (s && s->pressed) {
          RECT in{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
          Frame(p.ps.hdc, in, 1, GetSysColor(COLOR_BTNSHADOW));
        }
        if (GetFocus() == h) {
          RECT f{rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4};
          Frame(p.ps.hdc, f, 1, GetSysColor(COLOR_BTNSHADOW));
        }
        DrawText(p.ps.hdc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      } else {
        int box = 13;
        // Centres the box vertically: in a client area 20 high, (20 - 13) / 2 is 3, so it spans 3
        // to 16. The mark is inset by 3 on each side, which leaves a 7-pixel square.
        RECT b{rc.left, (rc.bottom - box) / 2, rc.left + box, (rc.bottom - box) / 2 + box};
        FillRect(p.ps.hdc, &b, GetSysColorBrush(COLOR_WINDOW));
        Frame(p.ps.hdc, b, 1, RGB(0, 0, 0));
        if (s && s->check) {
          RECT m{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3};
          FillRect(p.ps.hdc, &m, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
        RECT t{rc.left + box + 4, rc.top, rc.right, rc.bottom};
        DrawText(p.ps.hdc, text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      }
      return 0;
    }
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

// The procedure of a control that keeps state: the common messages first,
// and the rest with the state and the style at hand.
template <LRESULT (*Handle)(HWND, UINT, WPARAM, LPARAM, ControlState*, DWORD)>
LRESULT CALLBACK StatefulProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  bool handled;
  LRESULT r = HandleCommon(h, msg, wp, lp, &handled);
  if (handled) return r;
  ControlState* s = State(h);
  // The handlers use the state without checking it, so messages from outside its lifetime must
  // stop here.
  if (!s) return DefWindowProc(h, msg, wp, lp);
  DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  // Both paint their whole client area, so there is nothing to erase.
  if (msg == WM_ERASEBKGND) return 1;
  return Handle(h, msg, wp, lp, s, style);
}

// ---- EDIT -----------------------------------------------------------------
LRESULT EditMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, ControlState* s, DWORD style) {
  switch (msg) {
    case WM_SETTEXT:
      // A null pointer counts as empty text.
      s->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_CHANGE);
      return TRUE;
    case WM_GETTEXT:
      return CopyWindowText(s->text, wp, lp);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->text.size());
    case EM_LIMITTEXT:
      // Zero puts the default limit back.
      s->limit = wp ? wp : 30000;
      return 0;
    case EM_SETSEL:
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS | ((style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    case WM_LBUTTONDOWN:
      if (GetFocus() != h) SetFocus(h);
      return 0;
    // Typing always works at the end of the text, one byte at a time. Control codes other than
    // backspace, and characters beyond the limit, are dropped without EN_CHANGE; backspace still
    // works at the limit, and it notifies even when the text is already empty.
    case WM_CHAR: {
      if (style & ES_READONLY) return 0;
      unsigned char c = static_cast<unsigned char>(wp);
      if (c == VK_BACK) {
        if (!s->text.empty()) s->text.pop_back();
      } else if (c >= 32 && s->text.size() < s->limit) {
        s->text += static_cast<char>(c);
      } else {
        return 0;
      }
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_CHANGE);
      return 0;
    }
    case WM_PAINT: {
      PaintScope p(h);
      RECT rc = p.FillClient(COLOR_WINDOW);
      // WS_BORDER draws the frame outside the client area; without it the
      // edit still shows where it is.
      if (!(style & WS_BORDER)) Frame(p.ps.hdc, rc, 1, RGB(0, 0, 0));
      // A password shows a star for each character, never the characters.
      std::string shown = (style & ES_PASSWORD) ? std::string(s->text.size(), '*') : s->text;
      RECT t{rc.left + 3, rc.top + 1, rc.right - 3, rc.bottom - 1};
      SetTextColor(p.ps.hdc, GetSysColor(COLOR_WINDOWTEXT));
      DrawText(p.ps.hdc, shown.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      if (GetFocus() == h) {
        SIZE ext{0, 0};
        GetTextExtentPoint32(p.ps.hdc, shown.c_str(), static_cast<int>(shown.size()), &ext);
        // The caret stands after the last character, where typing goes. For text wider than the
        // field it is held inside the right margin: in a client area 100 wide, t.right is 97 and x
        // is at most 96.
        int x = std::min<LONG>(t.left + ext.cx, t.right - 1);
        RECT caret{x, rc.top + 3, x + 1, rc.bottom - 3};
        FillRect(p.ps.hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
      }
      return 0;
    }
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

// ---- LISTBOX --------------------------------------------------------------
int ItemHeight() { return DialogLineHeight() + 2; }

LRESULT ListBoxMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, ControlState* s, DWORD style) {
  // Taken once on entry, so it is out of date after a case inserts or erases; code that follows
  // such a change reads items.size() again.
  int count = static_cast<int>(s->items.size());
  // The cast turns a WPARAM of -1 back into a negative number, which the range test then refuses.
  auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
  auto changed = [&] { InvalidateRect(h, nullptr, TRUE); };
  // Every change of selection by message, mouse or key goes through here. An index of -1 clears
  // it; an index out of range or already selected does nothing, so there is no repaint and no
  // LBN_SELCHANGE.
  auto select = [&](int index, bool notify) {
    if (index < -1 || index >= count) return;
    if (index == s->selection) return;
    s->selection = index;
    RECT rc;
    GetClientRect(h, &rc);
    // Counts whole rows, at least one, and scrolls just far enough to show the item. With rows 16
    // high in a client area of 80, 5 are visible, so selecting item 7 from top 0 moves top to 3.
    int visible = std::max(1, static_cast<int>(rc.bottom) / ItemHeight());
    if (index >= 0 && index < s->top) s->top = index;
    if (index >= s->top + visible) s->top = index - visible + 1;
    changed();
    if (notify && (style & LBS_NOTIFY)) Notify(h, LBN_SELCHANGE);
  };
  // Searches without regard to case, for a whole match or a prefix, beginning after start and
  // wrapping round so that start itself comes last: with 4 items and start 2 the order is 3, 0, 1,
  // 2. A start of -1, or one out of range, begins at item 0.
  auto find = [&](WPARAM start, LPCSTR text, bool exact) -> LRESULT {
    if (!text || count == 0) return LB_ERR;
    int from = static_cast<int>(start);
    if (from < -1 || from >= count) from = -1;
    size_t len = std::strlen(text);
    for (int n = 1; n <= count; ++n) {
      int i = (from + n) % count;
      const std::string& t = s->items[static_cast<size_t>(i)].text;
      bool hit = exact ? strcasecmp(t.c_str(), text) == 0 : strncasecmp(t.c_str(), text, len) == 0;
      if (hit) return i;
    }
    return LB_ERR;
  };
  switch (msg) {
    case LB_ADDSTRING: {
      std::string t = lp ? reinterpret_cast<LPCSTR>(lp) : "";
      size_t at = s->items.size();
      // A sorted list puts the new text after all that compare less or equal, so equal strings
      // keep the order they were added in: "B" added to "a", "c" lands at 1.
      if (style & LBS_SORT) {
        at = 0;
        while (at < s->items.size() && strcasecmp(s->items[at].text.c_str(), t.c_str()) <= 0) ++at;
      }
      s->items.insert(s->items.begin() + static_cast<long>(at), ControlState::Item{t, 0});
      // An item inserted at or before the selected one pushes it down: selection 2 with an insert
      // at 1 becomes 3. With no selection, -1 is below every position and stays.
      if (s->selection >= static_cast<int>(at)) s->selection++;
      changed();
      return static_cast<LRESULT>(at);
    }
    case LB_INSERTSTRING: {
      int at = static_cast<int>(wp);
      // -1 appends. The position given is used even in a list with LBS_SORT.
      if (at == -1) at = count;
      if (at < 0 || at > count) return LB_ERR;
      s->items.insert(s->items.begin() + at, ControlState::Item{lp ? reinterpret_cast<LPCSTR>(lp) : "", 0});
      if (s->selection >= at) s->selection++;
      changed();
      return at;
    }
    case LB_DELETESTRING: {
      if (!valid(wp)) return LB_ERR;
      int at = static_cast<int>(wp);
      s->items.erase(s->items.begin() + at);
      if (s->selection == at) s->selection = -1;
      else if (s->selection > at) s->selection--;
      // Keeps top on an existing item, or at 0 when the list is empty: with 5 items and top 4,
      // deleting one moves top to 3.
      s->top = std::min(s->top, std::max(0, static_cast<int>(s->items.size()) - 1));
      changed();
      return static_cast<LRESULT>(s->items.size());
    }
    case LB_RESETCONTENT:
      s->items.clear();
      s->selection = -1;
      s->top = 0;
      changed();
      return 0;
    case LB_SETCURSEL:
      // Clearing the selection answers LB_ERR even though it works, so here that value does not
      // mean failure.
      if (static_cast<int>(wp) == -1) {
        select(-1, false);
        return LB_ERR;
      }
      if (!valid(wp)) return LB_ERR;
      select(static_cast<int>(wp), false);
      return static_cast<LRESULT>(wp);
    case LB_GETCURSEL:
      return s->selection >= 0 ? s->selection : LB_ERR;
    case LB_GETSEL:
      return valid(wp) ? (static_cast<int>(wp) == s->selection ? 1 : 0) : LB_ERR;
    case LB_SETSEL:
      // Here the index travels in lp and the on/off flag in wp. An index of -1 means all items; as
      // the list holds a single selection, selecting all picks the first.
      if (static_cast<int>(lp) == -1) {
        select(wp ? 0 : -1, false);
        return 0;
      }
      if (!valid(static_cast<WPARAM>(lp))) return LB_ERR;
      select(wp ? static_cast<int>(lp) : -1, false);
      return 0;
    case LB_GETTEXT: {
      if (!valid(wp)) return LB_ERR;
      const std::string& t = s->items[wp].text;
      // Copies the terminator too, so the caller's buffer needs room for the LB_GETTEXTLEN answer
      // plus one.
      if (lp) std::memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN:
      return valid(wp) ? static_cast<LRESULT>(s->items[wp].text.size()) : LB_ERR;
    case LB_GETCOUNT:
      return count;
    case LB_FINDSTRING:
      return find(wp, reinterpret_cast<LPCSTR>(lp), false);
    case LB_FINDSTRINGEXACT:
      return find(wp, reinterpret_cast<LPCSTR>(lp), true);
    case LB_SELECTSTRING: {
      LRESULT i = find(wp, reinterpret_cast<LPCSTR>(lp), false);
      if (i != LB_ERR) select(static_cast<int>(i), false);
      return i;
    }
    case LB_GETITEMDATA:
      return valid(wp) ? s->items[wp].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!valid(wp)) return LB_ERR;
      s->items[wp].data = lp;
      return 0;
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (!valid(wp)) return LB_ERR;
      s->top = static_cast<int>(wp);
      changed();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != h) SetFocus(h);
      // With top 3 and rows 16 high, a click at y 40 gives 3 + 40 / 16 = 5. A click below the last
      // item takes the focus but leaves the selection alone.
      int index = s->top + GET_Y_LPARAM(lp) / ItemHeight();
      if (index >= 0 && index < count) select(index, true);
      if (msg == WM_LBUTTONDBLCLK && (style & LBS_NOTIFY) && index >= 0 && index < count) Notify(h, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN:
      if (count == 0) return 0;
      // With nothing selected, both Down and Up go to item 0: -1 + 1 is 0, and -2 is raised to 0.
      if (wp == VK_DOWN) select(std::min(count - 1, s->selection + 1), true);
      if (wp == VK_UP) select(std::max(0, s->selection - 1), true);
      if (wp == VK_HOME) select(0, true);
      if (wp == VK_END) select(count - 1, true);
      return 0;
    case WM_PAINT: {
      PaintScope p(h);
      RECT rc = p.FillClient(COLOR_WINDOW);
      int y = 1;
      for (int i = s->top; i < count && y < rc.bottom; ++i, y += ItemHeight()) {
        RECT line{rc.left + 1, y, rc.right - 1, y + ItemHeight()};
        bool sel = i == s->selection;
        if (sel) FillRect(p.ps.hdc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(p.ps.hdc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT t{line.left + 2, line.top, line.right, line.bottom};
        DrawText(p.ps.hdc, s->items[static_cast<size_t>(i)].text.c_str(), -1, &t,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      // Drawn last, because the bottom row may run past the client area and would paint over the
      // frame.
      if (!(style & WS_BORDER)) Frame(p.ps.hdc, rc, 1, RGB(0, 0, 0));
      return 0;
    }
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

}  // namespace

HFONT DialogFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measured once on the screen's device context and kept for the whole run, with 14 as the fallback
// when the metrics fail or give no positive height.
int DialogLineHeight() {
  static int height = [] {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DialogFont());
    TEXTMETRIC tm{};
    int hgt = GetTextMetrics(dc, &tm) ? static_cast<int>(tm.tmHeight) : 14;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return hgt > 0 ? hgt : 14;
  }();
  return height;
}

void EnsureControlClasses() {
  static bool done = false;
  if (done) return;
  // Set before the work, so that a nested call returns at once.
  done = true;
  // Only the list box asks for double-click messages. In the other classes a quick second click
  // arrives as another WM_LBUTTONDOWN, so a button answers both.
  struct {
    const char* name;
    WNDPROC proc;
    UINT style;
  } classes[] = {{"STATIC", StaticProc, 0},
                 {"BUTTON", ButtonProc, 0},
                 {"EDIT", StatefulProc<EditMessage>, 0},
                 {"LISTBOX", StatefulProc<ListBoxMessage>, CS_DBLCLKS}};
  for (auto& c : classes) {
    WNDCLASS wc{};
    wc.style = c.style;
    wc.lpfnWndProc = c.proc;
    // Room for the ControlState pointer at offset 0, which HandleCommon writes and State reads.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = c.name;
    RegisterClass(&wc);
  }
}

}  // namespace orv::platform
