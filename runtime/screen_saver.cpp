/*
 * Runs the player inside the saver library's window. Creating the window posts the bootstrap
 * message, and Bootstrap then builds the application: full screen it plays the show and closes the
 * window, otherwise it prepares and paints a preview. Messages that ScreenSaverProc does not
 * finish itself go through CommonEnd to the application's first view and, if unhandled there, to
 * the library's default procedure. The one gEntry holds the application and the mouse state
 * between messages.
 */
#include "runtime/screen_saver.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "orvfile/class_registry.h"
#include "platform/saver/saver.h"
#include "platform/user/user.h"
#include "runtime/links.h"
#include "runtime/player_app.h"

namespace {

// The entry state, one per process.
struct EntryState {
  ORVPlayerApp* application = nullptr;
  bool ignoreMouse = true;
  // The mouse position as packed in lParam; 0 means none has been seen yet.
  LPARAM rememberedPosition = 0;
  char testMode = 1;  // 1: read the command line
};
EntryState gEntry;

char ModeFromCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Arguments are separated by zero bytes and the first is the program. For "saver", zero, "/s",
  // zero the cut is at 5 and the argument is "/s", giving 'S'.
  size_t first = all.find('\0');
  if (first == std::string::npos || first + 1 >= all.size()) return 0;
  // If no zero follows, find answers npos and the huge count makes substr take the rest.
  std::string arg = all.substr(first + 1, all.find('\0', first + 1) - first - 1);
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
}

bool IsFullScreen() { return orv::saver_entry::ModeLetter() == 'S'; }
// Only /p paints the preview picture and lets the library close the
// window; /l is neither full screen nor preview here.
bool IsPreview() { return orv::saver_entry::ModeLetter() == 'P'; }

LRESULT CommonEnd(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // SaverMessage ends in DefScreenSaverProc itself, so the default procedure is called here only
  // while there is no application.
  if (gEntry.application) return gEntry.application->SaverMessage(window, message, wParam, lParam);
  return DefScreenSaverProc(window, message, wParam, lParam);
}

void DeleteApplication() {
  ORVPlayerApp* gone = gEntry.application;
  // Cleared before the delete, so a message arriving while the destructor runs finds no
  // application instead of a half-destroyed one.
  gEntry.application = nullptr;
  delete gone;
}

LRESULT Bootstrap(HWND window) {
  // The bootstrap message is posted again after a password request, so an earlier application may
  // still exist.
  DeleteApplication();
  RegisterAllClasses();
  gEntry.application = new ORVPlayerApp(GetModuleHandle(nullptr));
  gEntry.application->SetSaverWindow(window);
  if (IsFullScreen()) {
    gEntry.application->Run(nullptr, window);
    DeleteApplication();
    // Goes to CommonEnd directly because ScreenSaverProc would drop a WM_CLOSE outside preview.
    // With the application already gone, the library's default procedure receives it.
    return CommonEnd(window, WM_CLOSE, 0, 0);
  }
  gEntry.application->PreparePreview();
  gEntry.application->PaintPreview();
  return CommonEnd(window, kBootstrapMessage, 0, 0);
}

}  // namespace

namespace orv::saver_entry {
char ModeLetter() { return gEntry.testMode == 1 ? ModeFromCommandLine() : gEntry.testMode; }
void SetModeLetterForTest(char letter) { gEntry.testMode = letter; }
ORVPlayerApp* GetApplication() { return gEntry.application; }
bool IsIgnoringMouse() { return gEntry.ignoreMouse; }
}  // namespace orv::saver_entry

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      gEntry.ignoreMouse = true;
      gEntry.rememberedPosition = 0;
      // Posted rather than called, so that WM_CREATE returns before the show starts; a full-screen
      // Bootstrap returns only after the show.
      PostMessage(window, kBootstrapMessage, 0, 0);
      break;
    case WM_DESTROY:
      DeleteApplication();
      break;
    case WM_PAINT:
      if (IsPreview() && gEntry.application) gEntry.application->PaintPreview();
      break;
    case WM_CLOSE:
      // The show's loop handles the library's close; it reaches here only
      // when dispatched by a nested loop (a dialog), and is dropped.
      if (!IsPreview()) return 0;
      break;
    case WM_DISPLAYCHANGE:
      // The next mouse move is then swallowed, whatever its position.
      gEntry.ignoreMouse = true;
      InvalidateRect(window, nullptr, TRUE);
      break;
    case WM_KEYDOWN:
      if (gEntry.application) gEntry.application->SetSaverWindow(window);
      break;
    case WM_MOUSEMOVE:
      if (gEntry.ignoreMouse) {
        // The first position is remembered and repeats of it are swallowed. The first different
        // one ends the ignoring but is swallowed too, so only the move after it is passed on.
        if (gEntry.rememberedPosition == 0 || gEntry.rememberedPosition == lParam)
          gEntry.rememberedPosition = lParam;
        else
          gEntry.ignoreMouse = false;
        return 0;
      }
      if (gEntry.application) gEntry.application->SetSaverWindow(window);
      break;
    case kBootstrapMessage:
      return Bootstrap(window);
    case kPasswordRequestMessage: {
      LRESULT r = DefScreenSaverProc(window, kPasswordRequestMessage, wParam, lParam);
      // With a zero answer the mouse state starts over as in WM_CREATE and the show is built anew.
      if (r) return 1;
      gEntry.ignoreMouse = true;
      gEntry.rememberedPosition = 0;
      PostMessage(window, kBootstrapMessage, 0, 0);
      return 0;
    }
    default:
      break;
  }
  return CommonEnd(window, message, wParam, lParam);
}

BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  // The low word of wParam is the control's id; only the OK button closes the dialog.
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

// The saver library calls this before it opens the settings dialog and goes on only after TRUE;
// there are no window classes to register.
BOOL WINAPI RegisterDialogClasses(HINSTANCE) { return TRUE; }

// With the entry, so the application itself needs nothing of the saver library.
LRESULT ORVPlayerApp::SaverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The view's result counts only if it sets handled, since 0 is also a valid message result.
  if (ORVViewLink* first = GetFirstView()) {
    bool handled = false;
    LRESULT r = first->HandleMessage(window, message, wParam, lParam, &handled);
    if (handled) return r;
  }
  return DefScreenSaverProc(window, message, wParam, lParam);
}
