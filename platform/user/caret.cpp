// The one caret of the process: owner, size, position and show count. It
// is drawn over its window when the desktop is composed (inverted, not
// blinking, so snapshots are repeatable), never into the window's store.
#include "platform/backend/trace.h"
#include "platform/user/window_manager.h"

using orv::platform::WindowManager;

BOOL CreateCaret(HWND h, HBITMAP, int width, int height) {
  WindowManager& wm = WindowManager::Get();
  if (!wm.Find(h)) return FALSE;
  wm.caret = orv::platform::Caret{h, width > 0 ? width : 1, height > 0 ? height : 1, 0, 0, 1};
  wm.MarkDesktopDirty();
  return TRUE;
}

BOOL DestroyCaret() {
  WindowManager& wm = WindowManager::Get();
  if (!wm.caret.owner) return FALSE;
  wm.caret = orv::platform::Caret{};
  wm.MarkDesktopDirty();
  return TRUE;
}

BOOL ShowCaret(HWND h) {
  WindowManager& wm = WindowManager::Get();
  if (!wm.caret.owner || (h && h != wm.caret.owner)) return FALSE;
  if (wm.caret.hidden > 0) wm.caret.hidden--;
  wm.MarkDesktopDirty();
  return TRUE;
}

BOOL HideCaret(HWND h) {
  WindowManager& wm = WindowManager::Get();
  if (!wm.caret.owner || (h && h != wm.caret.owner)) return FALSE;
  wm.caret.hidden++;
  wm.MarkDesktopDirty();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  WindowManager& wm = WindowManager::Get();
  if (!wm.caret.owner) return FALSE;
  wm.caret.x = x;
  wm.caret.y = y;
  wm.MarkDesktopDirty();
  return TRUE;
}

BOOL GetCaretPos(LPPOINT p) {
  WindowManager& wm = WindowManager::Get();
  if (!p || !wm.caret.owner) return FALSE;
  *p = POINT{wm.caret.x, wm.caret.y};
  return TRUE;
}

UINT GetCaretBlinkTime() { return 530; }
