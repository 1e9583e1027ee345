/*
 * Makes, drains and destroys the hidden windows that carry device notices to players. The player
 * pointer is set after creation and cleared before destruction, so a window procedure must expect
 * null during both.
 */
#include "media/notification_window.h"

#include "runtime/app.h"

namespace orv::media {

HWND MakeNotificationWindow(const char* className, WNDPROC procedure, void* player, bool registerAlways) {
  HINSTANCE instance = gORVApp ? gORVApp->GetInstanceHandle() : nullptr;
  WNDCLASS existing{};
  if (registerAlways || !GetClassInfo(instance, className, &existing)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    // A failed registration is reported but does not end the attempt: creation still works when
    // the class already exists.
    if (!RegisterClass(&wc) && gORVApp) gORVApp->ReportSystemError(orv::syserr::kRegisterClass);
  }
  HWND window = CreateWindow(className, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!window) {
    if (gORVApp) gORVApp->ReportSystemError(orv::syserr::kCreateWindow);
    return nullptr;
  }
  SetWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(player));
  return window;
}

void* NotificationWindowPlayer(HWND window) { return reinterpret_cast<void*>(GetWindowLong(window, GWL_USERDATA)); }

// With first and last both 0 PeekMessage filters nothing, so every kind of message is dispatched.
void DispatchPending(HWND window, UINT first, UINT last) {
  if (!window) return;
  MSG msg{};
  while (PeekMessage(&msg, window, first, last, PM_REMOVE)) DispatchMessage(&msg);
}

void DestroyNotificationWindow(HWND window) {
  if (!window) return;
  SetWindowLong(window, GWL_USERDATA, 0);
  DestroyWindow(window);
}

}  // namespace orv::media
