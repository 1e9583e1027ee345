// The program side of the screen-saver protocol: the saver library hands
// every message of its window to ScreenSaverProc.
#pragma once

#include "platform/types.h"

class ORVPlayerApp;

// The saver window posts this to itself to start the show.
constexpr UINT kBootstrapMessage = 0x0401;  // WM_USER + 1
// The saver library's password request.
constexpr UINT kPasswordRequestMessage = 0x8000;

namespace orv::saver_entry {
// 'S' full screen, 'P' preview (also for /l), 0 neither: the letter after
// the switch of the first argument, upper-cased.
char ModeLetter();
// Tests set the mode instead of the command line; 1 goes back to it.
void SetModeLetterForTest(char letter);
ORVPlayerApp* GetApplication();
bool IsIgnoringMouse();
}  // namespace orv::saver_entry
