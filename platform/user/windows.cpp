// The window, message, timer and input calls over the window manager and
// the message queue.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/backend/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_manager.h"

using orv::platform::MessageQueue;
using orv::platform::SendTo;
using orv::platform::Window;
using orv::platform::WindowManager;

namespace {
WindowManager& WM() { return WindowManager::Get(); }
// Returns null for a handle the manager doesn't know. Callers repeat this lookup after a call that
// may run a window procedure, because the procedure can destroy the window and leave the earlier
// pointer dangling.
Window* W(HWND h) { return WM().Find(h); }

// Cuts the text to size - 1 characters so the terminator fits, and returns the count without it.
// "Button" into a buffer of 4 stores "But" and returns 3; a size of 1 stores an empty string and
// returns 0.
int CopyText(const std::string& text, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}
}  // namespace

ATOM RegisterClass(const WNDCLASS* wc) { return wc ? WM().RegisterClass(*wc) : 0; }
BOOL UnregisterClass(LPCSTR name, HINSTANCE) { return WM().UnregisterClass(name); }
BOOL GetClassInfo(HINSTANCE, LPCSTR name, WNDCLASS* wc) {
  const orv::platform::WindowClassEntry* e = WM().FindClass(name);
  if (!e || !wc) return FALSE;
  *wc = e->wc;
  // The name handed back is the caller's own pointer, so it is valid only as long as the caller's
  // string.
  wc->lpszClassName = name;
  return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return WM().Create(exStyle, className, title, style, x, y, width, height, parent, menu, instance, param);
}
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance, param);
}
BOOL DestroyWindow(HWND h) { return WM().Destroy(h); }
BOOL IsWindow(HWND h) { return W(h) != nullptr; }
BOOL IsWindowVisible(HWND h) {
  Window* w = W(h);
  return w && WM().IsVisible(*w);
}
BOOL IsWindowEnabled(HWND h) {
  Window* w = W(h);
  return w && !(w->style & WS_DISABLED);
}
// Climbs the parent links, so a grandchild counts too. A window is not its own child, and owner
// links are not followed.
BOOL IsChild(HWND parent, HWND h) {
  Window* w = W(h);
  while (w && w->parent) {
    if (w->parent == parent) return TRUE;
    w = W(w->parent);
  }
  return FALSE;
}

// Every command except SW_HIDE is treated as "show". The result is the window's own WS_VISIBLE bit
// from before the call, not whether the call succeeded.
BOOL ShowWindow(HWND h, int command) {
  Window* w = W(h);
  if (!w) return FALSE;
  BOOL was = (w->style & WS_VISIBLE) != 0;
  bool show = command != SW_HIDE;
  WM().Show(*w, show);
  // Looks the window up again in case Show ended its life. Only a parentless, enabled window
  // becomes active, and only when no window is active, so showing a second top-level window leaves
  // the first one active.
  if (show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && !w->parent && (w = W(h))) {
    if (!(w->style & WS_DISABLED) && !WM().active) WM().active = h;
  }
  return was;
}

BOOL UpdateWindow(HWND h) {
  Window* w = W(h);
  if (!w) return FALSE;
  // Paints by calling the window procedure at once rather than through the queue. With nothing to
  // update, or while hidden, no message is sent and the result is still TRUE.
  if (w->hasUpdate && WM().IsVisible(*w)) SendTo(h, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
  Window* w = W(h);
  if (!w) return FALSE;
  // Negative sizes become zero, so the rectangle is never inverted: x 10 with width -5 gives left
  // and right both 10.
  WM().SetRect(*w, RECT{x, y, x + std::max(0, width), y + std::max(0, height)}, true);
  if (repaint && (w = W(h))) WM().Invalidate(*w, nullptr, true);
  return TRUE;
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int width, int height, UINT flags) {
  Window* w = W(h);
  if (!w) return FALSE;
  // Starts from the current rectangle so that each SWP_NO flag keeps its half. Moving {10, 10,
  // 110, 60} to (30, 40) with SWP_NOSIZE gives {30, 40, 130, 90}.
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    LONG cw = r.right - r.left, ch = r.bottom - r.top;
    r = RECT{x, y, x + cw, y + ch};
  }
  // Must follow the move, since it measures the new size from the already moved left and top.
  if (!(flags & SWP_NOSIZE)) r = RECT{r.left, r.top, r.left + std::max(0, width), r.top + std::max(0, height)};
  if (!(flags & SWP_NOZORDER)) {
    // The topmost bit is changed before Raise, so the window is raised with its new standing.
    if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    if (after != HWND_BOTTOM) WM().Raise(*w);
  }
  WM().SetRect(*w, r, true);
  // A changed style takes effect on its frame when asked.
  if ((flags & SWP_FRAMECHANGED) && (w = W(h))) WM().RecalcClient(*w);
  if ((w = W(h))) {
    if (flags & SWP_SHOWWINDOW) WM().Show(*w, true);
    if (flags & SWP_HIDEWINDOW) WM().Show(*w, false);
  }
  return TRUE;
}

BOOL BringWindowToTop(HWND h) {
  Window* w = W(h);
  if (!w) return FALSE;
  WM().Raise(*w);
  return TRUE;
}

BOOL GetWindowRect(HWND h, LPRECT rect) {
  Window* w = W(h);
  if (!w || !rect) return FALSE;
  // The stored rect of a child is relative to its parent, so the screen position comes from the
  // manager and only the size from the window.
  POINT o = WM().WindowOrigin(*w);
  *rect = RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
  return TRUE;
}

BOOL GetClientRect(HWND h, LPRECT rect) {
  Window* w = W(h);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->ClientWidth(), w->ClientHeight()};
  return TRUE;
}

BOOL ClientToScreen(HWND h, LPPOINT p) {
  Window* w = W(h);
  if (!w || !p) return FALSE;
  POINT o = WM().ClientOrigin(*w);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND h, LPPOINT p) {
  Window* w = W(h);
  if (!w || !p) return FALSE;
  POINT o = WM().ClientOrigin(*w);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

// A null or unknown handle keeps the origin (0, 0), which stands for the screen. From a client
// origin of (100, 50) to one of (30, 20), each point moves by (70, 30), and the result packs 70 in
// the low word and 30 in the high word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (Window* f = W(from)) a = WM().ClientOrigin(*f);
  if (Window* t = W(to)) b = WM().ClientOrigin(*t);
  for (UINT i = 0; i < count; ++i) {
    points[i].x += a.x - b.x;
    points[i].y += a.y - b.y;
  }
  return MAKELONG(a.x - b.x, a.y - b.y);
}

HWND GetParent(HWND h) {
  Window* w = W(h);
  if (!w) return nullptr;
  // A top-level window has no parent, so its owner is reported instead, or null when it has
  // neither.
  return w->parent ? w->parent : w->owner;
}

HWND SetParent(HWND h, HWND parent) {
  Window* w = W(h);
  Window* p = W(parent);
  // Only a window that already has a parent can be moved, and only to a known window; otherwise
  // nothing changes and null is returned.
  if (!w || !w->parent || !p) return nullptr;
  HWND old = w->parent;
  // The handle leaves the old list before joining the new one. With the same parent twice, this
  // moves the child to the top instead of listing it twice.
  if (Window* o = W(old)) {
    auto& c = o->children;
    c.erase(std::remove(c.begin(), c.end(), h), c.end());
  }
  // The child's rect is left as it was, so it keeps its coordinates but now counts them from the
  // new parent.
  w->parent = parent;
  p->children.push_back(h);
  WM().MarkDesktopDirty();
  return old;
}

HWND GetDesktopWindow() { return nullptr; }
HWND WindowFromPoint(POINT p) { return WM().WindowAt(p); }
// The point is in the parent's client coordinates. The result is the topmost child under it,
// hidden or disabled ones included, then the parent itself if the point is in its client area,
// else null.
HWND ChildWindowFromPoint(HWND parent, POINT p) {
  Window* w = W(parent);
  if (!w) return nullptr;
  // Children are stored bottom to top, so the walk runs backwards to meet the topmost first. Right
  // and bottom edges lie outside a child, so two adjoining children never both claim a point.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = W(*it);
    if (c && p.x >= c->rect.left && p.x < c->rect.right && p.y >= c->rect.top && p.y < c->rect.bottom) return *it;
  }
  RECT client{0, 0, w->ClientWidth(), w->ClientHeight()};
  return (p.x >= 0 && p.y >= 0 && p.x < client.right && p.y < client.bottom) ? parent : nullptr;
}

// A null class or title matches anything. Class names are compared without regard to case, titles
// exactly, and a window being destroyed is passed over.
HWND FindWindow(LPCSTR className, LPCSTR title) {
  for (HWND h : WM().TopLevels()) {
    Window* w = W(h);
    if (!w || w->destroying) continue;
    if (className && strcasecmp(w->className.c_str(), className) != 0) continue;
    if (title && w->title != title) continue;
    return h;
  }
  return nullptr;
}

LONG_PTR GetWindowLong(HWND h, int index) {
  Window* w = W(h);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    case GWL_ID: return w->id;
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->wc.hInstance);
    default: break;
  }
  // For a dialog these offsets name its own words and are tested before the extra words, which
  // they would otherwise hit. Dividing by 4 turns the offset into a slot, so offset 8 is word 2.
  if (w->dialog && (index == DWL_MSGRESULT || index == DWL_DLGPROC || index == DWL_USER))
    return w->dialogWords[index / 4];
  // The sign is tested first, because a negative index cast to size_t would become huge. The index
  // is a byte offset: with 8-byte words, 16 selects extra word 2.
  if (index >= 0 && static_cast<size_t>(index) / sizeof(LONG_PTR) < w->extraWords.size())
    return w->extraWords[static_cast<size_t>(index) / sizeof(LONG_PTR)];
  return 0;
}

LONG_PTR SetWindowLong(HWND h, int index, LONG_PTR value) {
  Window* w = W(h);
  if (!w) return 0;
  // Read before any write, through the getter, so both functions agree on what an index means.
  LONG_PTR old = GetWindowLong(h, index);
  switch (index) {
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      // Only marks the frame for redrawing. The client area is recalculated when SetWindowPos is
      // called with SWP_FRAMECHANGED.
      w->ncDirty = true;
      WM().MarkDesktopDirty();
      return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWL_USERDATA: w->userData = value; return old;
    case GWL_ID: w->id = value; return old;
    default: break;
  }
  if (w->dialog && (index == DWL_MSGRESULT || index == DWL_DLGPROC || index == DWL_USER)) {
    w->dialogWords[index / 4] = value;
    return old;
  }
  if (index >= 0 && static_cast<size_t>(index) / sizeof(LONG_PTR) < w->extraWords.size())
    w->extraWords[static_cast<size_t>(index) / sizeof(LONG_PTR)] = value;
  return old;
}

int GetWindowText(HWND h, LPSTR buffer, int size) {
  if (!W(h)) return 0;
  // Goes through a message so that a window procedure can supply its own text; the count returned
  // is whatever the procedure answered.
  return static_cast<int>(SendTo(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}
int GetWindowTextLength(HWND h) { return W(h) ? static_cast<int>(SendTo(h, WM_GETTEXTLENGTH, 0, 0)) : 0; }
BOOL SetWindowText(HWND h, LPCSTR text) {
  if (!W(h)) return FALSE;
  return static_cast<BOOL>(SendTo(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}
int GetClassName(HWND h, LPSTR buffer, int size) {
  Window* w = W(h);
  return w ? CopyText(w->className, buffer, size) : 0;
}

// Returns whether the window was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND h, BOOL enable) {
  Window* w = W(h);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  // True only when the state really changes: an enabled window (0) being disabled (!enable is 1)
  // differs, while disabling it twice doesn't. The style bit is already updated, so a WM_ENABLE
  // handler sees the new state.
  if (wasDisabled != !enable) {
    SendTo(h, WM_ENABLE, enable, 0);
    if ((w = W(h))) WM().Invalidate(*w, nullptr, true);
  }
  // The focus is dropped directly, so the window gets no WM_KILLFOCUS here.
  if (!enable && WM().focus == h) WM().focus = nullptr;
  return wasDisabled;
}

HWND SetFocus(HWND h) {
  HWND old = WM().focus;
  // A null handle is allowed and clears the focus; an unknown one changes nothing.
  if (h && !W(h)) return nullptr;
  if (old == h) return old;
  // Recorded before either message is sent, so a handler that calls GetFocus sees the new window.
  // Both windows are looked up just before their message, as the WM_KILLFOCUS handler may destroy
  // the one gaining the focus.
  WM().focus = h;
  if (old && W(old)) SendTo(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (h && W(h)) SendTo(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}
HWND GetFocus() { return WM().focus; }
HWND SetActiveWindow(HWND h) {
  HWND old = WM().active;
  if (h && W(h)) WM().active = h;
  return old;
}
HWND GetActiveWindow() { return WM().active; }
BOOL SetForegroundWindow(HWND h) {
  if (!W(h)) return FALSE;
  WM().active = h;
  return TRUE;
}
HWND GetForegroundWindow() { return WM().active; }

HWND GetWindow(HWND h, UINT command) {
  Window* w = W(h);
  if (!w) return nullptr;
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.back();
  if (command == GW_OWNER) return w->owner;
  // Works on a copy, reversed to run from top to bottom. Children stored as A, B, C become C, B,
  // A, so the next after B is A and the previous is C.
  std::vector<HWND> siblings = w->parent ? W(w->parent)->children : WM().TopLevels();
  std::reverse(siblings.begin(), siblings.end());  // top first, as the platform lists them
  auto it = std::find(siblings.begin(), siblings.end(), h);
  switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it != siblings.end() && it + 1 != siblings.end()) ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return (it != siblings.begin() && it != siblings.end()) ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(h, message, wParam, lParam) : 0;
}

int GetSystemMetrics(int index) {
  orv::platform::DesktopFormat f = orv::platform::Backend::Get().Format();
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: return f.width;
    case SM_CYSCREEN: case SM_CYFULLSCREEN: return f.height;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB:
      return 0;  // scroll bars are recorded, not drawn, so both backends show the same pixels
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    // A dialog frame as wide as a sizing one, so that every captioned or
    // framed window loses the same width to its frame.
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 4;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    default: return 0;
  }
}

// ---- Messages ---------------------------------------------------------------

BOOL PostMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is accepted and queues a message for no window, which DispatchMessage drops
  // unless it is a timer with a callback.
  if (h && !W(h)) return FALSE;
  MessageQueue::Get().Post(h, message, wParam, lParam);
  return TRUE;
}

LRESULT SendMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only sends requested through this call are noted; those this file makes itself, such as
  // WM_PAINT in UpdateWindow, call SendTo directly.
  MessageQueue::Get().NoteSent(message);
  return SendTo(h, message, wParam, lParam);
}

BOOL PeekMessage(LPMSG msg, HWND h, UINT min, UINT max, UINT remove) {
  MSG local;
  if (MessageQueue::Get().Take(msg ? msg : &local, h, min, max, (remove & PM_REMOVE) != 0)) return TRUE;
  // Reached only when the poll came up empty, which tells the queue that the caller is polling
  // without work.
  MessageQueue::Get().NothingFound();
  return FALSE;
}

BOOL GetMessage(LPMSG msg, HWND h, UINT min, UINT max) {
  MSG local;
  if (!msg) msg = &local;
  while (!MessageQueue::Get().Take(msg, h, min, max, true)) MessageQueue::Get().WaitForWork();
  // FALSE on WM_QUIT is what ends the usual message loop; the message is still filled in, with the
  // exit code.
  return msg->message != WM_QUIT;
}

BOOL WaitMessage() {
  MSG m;
  // Looks without removing, so a message found here stays for the next GetMessage or PeekMessage.
  if (!MessageQueue::Get().Take(&m, nullptr, 0, 0, false)) MessageQueue::Get().WaitForWork();
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  int vk = static_cast<int>(msg->wParam);
  // Shift is read as it stands now, at translation, not as it was when the key message was queued.
  bool shift = WM().keyDown[VK_SHIFT] != 0;
  int ch = orv::platform::Backend::Get().KeyCharacter(vk, shift);
  if (!ch) return FALSE;
  // The character is queued rather than sent, so the WM_KEYDOWN being translated can be dispatched
  // first.
  MessageQueue::Get().Post(msg->hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg->lParam);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer's lParam carries its callback. This comes before the window test so that a timer
  // without a window still runs.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  return SendTo(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int code) { MessageQueue::Get().PostQuit(code); }
LONG GetMessageTime() { return static_cast<LONG>(MessageQueue::Get().Last().time); }
DWORD GetMessagePos() {
  const MSG& m = MessageQueue::Get().Last();
  return static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
}
BOOL InSendMessage() { return FALSE; }

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  return MessageQueue::Get().SetTimer(h, id, elapse, proc);
}
BOOL KillTimer(HWND h, UINT_PTR id) { return MessageQueue::Get().KillTimer(h, id); }

// ---- Input state --------------------------------------------------------------

HWND SetCapture(HWND h) {
  HWND old = WM().capture;
  // An unknown handle releases the capture rather than failing.
  WM().capture = W(h) ? h : nullptr;
  // Capture is already updated here, so the handler sees the new holder. Capturing the same window
  // again sends nothing.
  if (old && old != h) SendTo(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
  return old;
}
BOOL ReleaseCapture() {
  HWND old = WM().capture;
  // Cleared before the message, so a handler that calls ReleaseCapture again finds no holder and
  // the calls don't recurse.
  WM().capture = nullptr;
  if (old) SendTo(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}
HWND GetCapture() { return WM().capture; }
BOOL GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  *p = WM().cursor;
  return TRUE;
}
BOOL SetCursorPos(int x, int y) {
  WM().cursor = POINT{x, y};
  return TRUE;
}
SHORT GetKeyState(int vk) {
  vk &= 0xFF;
  // The top bit makes the SHORT negative while the key is down, and the low bit is the toggle
  // state: a held, toggled key gives 0x8001.
  return static_cast<SHORT>((WM().keyDown[vk] ? 0x8000 : 0) | (WM().keyToggled[vk] ? 1 : 0));
}
SHORT GetAsyncKeyState(int vk) { return static_cast<SHORT>(WM().keyDown[vk & 0xFF] ? 0x8000 : 0); }
UINT GetDoubleClickTime() { return 500; }

void Sleep(DWORD ms) { orv::platform::Backend::Get().Sleep(ms); }
