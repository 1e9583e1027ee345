// The hidden window a media player receives its device's notices through:
// a top-level window without style whose user data points to the player.
#pragma once

#include "platform/types.h"
#include "platform/user/user.h"

namespace orv::media {

// Registers `className` with `procedure` (always, or only when it does not
// exist yet) and creates the window for `player`. Failures go to
// ORVApp::ReportSystemError (1 registration, 2 creation); answers the
// window or null.
HWND MakeNotificationWindow(const char* className, WNDPROC procedure, void* player, bool registerAlways);
// The player a notification window was made for, or null.
void* NotificationWindowPlayer(HWND window);
// Dispatches the window's pending messages in the range given.
void DispatchPending(HWND window, UINT first, UINT last);
void DestroyNotificationWindow(HWND window);

}  // namespace orv::media
