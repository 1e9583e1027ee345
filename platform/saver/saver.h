// The screen-saver library of the layer: it owns main(), reads the mode from
// the command line, makes the saver window and runs its loop, and calls the
// program's ScreenSaverProc, ScreenSaverConfigureDialog and
// RegisterDialogClasses.
#pragma once

#include "platform/types.h"

// The private verify-password request the library sends the saver window.
#define SCRM_VERIFYPW 0x8000
#define DLG_SCRNSAVECONFIGURE 2003

// Supplied by the program.
LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HINSTANCE instance);

// Supplied by the library.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

extern HINSTANCE hMainInstance;
extern HWND hMainWindow;
extern BOOL fChildPreview;

namespace orv::saver {

enum class Mode { FullScreen, Preview, Configure, ChangePassword };

// The mode of the first command-line argument ("/s", "-p 123", "/c:456"...),
// and the window handle that follows a preview or configure switch (0 when
// it is missing or malformed).
Mode ParseMode(int argc, char** argv, uintptr_t* handle);

// A window id as X11 tools print it: decimal, or hex after 0x; false for
// anything else, and for 0.
bool ParseWindowId(const char* text, uintptr_t* id);

// Runs the library for the command line; answers the exit status.
int SaverMain(int argc, char** argv);

// How far (horizontal plus vertical) the pointer may stray before the show
// ends.
constexpr int kMoveThreshold = 4;

}  // namespace orv::saver
