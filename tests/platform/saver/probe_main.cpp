// A small program on the screen-saver library and the window system, whose
// behaviour the saver and dialog tests read from its trace.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/trace.h"
#include "platform/saver/saver.h"
#include "platform/user/dialog_template.h"
#include "platform/user/user.h"

using orv::platform::Trace;
using orv::platform::TraceQuote;

// Adds two trace lines and hands everything, the create and destroy messages included, on to
// DefScreenSaverProc. The tests tell from "probe create" and "probe destroy" when the saver's
// window came and went.
LRESULT WINAPI ScreenSaverProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) Trace("probe", "create");
  if (msg == WM_DESTROY) Trace("probe", "destroy");
  return DefScreenSaverProc(h, msg, wp, lp);
}

// Ends with 1 on OK, which the configure test reads back as "dialog 2003 close 1". Every other
// command is left unhandled.
BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

BOOL WINAPI RegisterDialogClasses(HINSTANCE) { return TRUE; }

namespace {

// Control ids shared by FormProc and the form template in main; the two must agree or the
// procedure talks to controls that are not there.
constexpr int kEdit = 10, kList = 11;

INT_PTR CALLBACK FormProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    // Added in this order, so the index traced later means 0 alpha, 1 beta, 2 gamma.
    for (const char* item : {"alpha", "beta", "gamma"}) SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    int id = LOWORD(wp);
    // The high word of wParam holds the notification code. The list box sends it only because its
    // template sets LBS_NOTIFY.
    if (id == kList && HIWORD(wp) == LBN_SELCHANGE) Trace("probe", "selchange");
    if (id == IDOK || id == IDCANCEL) {
      char text[256];
      GetDlgItemText(dialog, kEdit, text, sizeof(text));
      // With nothing selected this is -1, so Escape on an untouched form traces: result "" -1.
      LRESULT sel = SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0);
      Trace("probe", "result " + TraceQuote(text) + " " + std::to_string(sel));
      // The button's id becomes the dialog's result and then the exit status: 1 for OK, 2 for
      // Cancel.
      EndDialog(dialog, id);
    }
    return TRUE;
  }
  return FALSE;
}

// A timer without a window gets an id chosen by the system, so the test matches this line only up
// to "timerproc".
void TimerProbeProc(HWND, UINT, UINT_PTR id, DWORD) { Trace("probe", "timerproc " + std::to_string(id)); }

// Timer 7 ticks at 100, 200 and 300 ms. The third tick stops it and posts WM_USER, whose handler
// quits with status 5, so the trace shows that a posted message follows the tick that posted it.
LRESULT CALLBACK TickProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  static int ticks = 0;
  if (msg == WM_TIMER) {
    Trace("probe", "tick " + std::to_string(wp));
    if (++ticks == 3) {
      KillTimer(h, 7);
      PostMessage(h, WM_USER, 0, 0);
    }
    return 0;
  }
  if (msg == WM_USER) {
    Trace("probe", "user");
    PostQuitMessage(5);
    return 0;
  }
  // Falls through to DefWindowProc, which validates the window; otherwise it would stay due for
  // painting.
  if (msg == WM_PAINT) Trace("probe", "paint");
  return DefWindowProc(h, msg, wp, lp);
}

// A probe window of a class of its own, full screen unless sized.
HWND ProbeWindow(WNDPROC proc, const char* className, const char* title, int width = 800, int height = 600) {
  // Zeroed, so the fields not set below are null or 0.
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  return CreateWindow(className, title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

// Dispatches until the quit; its code is the status.
int MessageLoop() {
  // GetMessage returns 0 on WM_QUIT, whose wParam is the value given to PostQuitMessage. Keys are
  // not translated to characters, as the procedures here look only at WM_KEYDOWN.
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  return static_cast<int>(m.wParam);
}

int RunTimers() {
  HWND h = ProbeWindow(TickProc, "PROBE", "probe", 50, 50);
  SetTimer(h, 7, 100, nullptr);
  // With no window, DispatchMessage calls the procedure directly. At 250 ms it fires once between
  // the second and third tick; its next turn, at 500, comes after the quit at 300.
  SetTimer(nullptr, 0, 250, TimerProbeProc);
  return MessageLoop();
}

// A window that ticks every 100 ms and traces its first `traced` ticks; a
// key ends it with status 4.
int g_tracedTicks = 0;

LRESULT CALLBACK QuietProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  static int ticks = 0;
  if (msg == WM_TIMER) {
    // A trace line counts as activity, so this limit sets when the quiet begins: with 100 traced
    // ticks the last line comes at 10000 ms. Later ticks are handled silently.
    if (++ticks <= g_tracedTicks) Trace("probe", "tick");
    return 0;
  }
  if (msg == WM_KEYDOWN) {
    PostQuitMessage(4);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

int RunQuiet(int traced) {
  // Set before the loop starts, since QuietProc compares its count with it on the first tick.
  g_tracedTicks = traced;
  HWND h = ProbeWindow(QuietProc, "PROBE_QUIET", "quiet");
  SetTimer(h, 1, 100, nullptr);
  return MessageLoop();
}

// Handlers that never wait: every message posts the next one. A key ends
// the loop (status 6), or the dialog (Escape, status 7 = IDCANCEL + 5).
LRESULT CALLBACK SpinProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  static bool stopped = false;
  // Once stopped is set, WM_USER goes to the default procedure and the chain breaks. Without the
  // flag each message would post another and the quit would never get its turn.
  if (msg == WM_USER && !stopped) {
    PostMessage(h, WM_USER, 0, 0);
    return 0;
  }
  if (msg == WM_KEYDOWN) {
    stopped = true;  // the quit comes after every posted message
    PostQuitMessage(6);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// WM_INITDIALOG posts the first WM_USER and each WM_USER the next. No stop flag is needed, because
// EndDialog ends the modal loop itself instead of queueing a quit behind the posted messages.
INT_PTR CALLBACK SpinDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG || msg == WM_USER) {
    PostMessage(dialog, WM_USER, 0, 0);
    return TRUE;
  }
  if (msg == WM_COMMAND && (LOWORD(wp) == IDCANCEL || LOWORD(wp) == IDOK)) {
    EndDialog(dialog, LOWORD(wp) + 5);
    return TRUE;
  }
  return FALSE;
}

int RunSpin() {
  HWND h = ProbeWindow(SpinProc, "PROBE_SPIN", "spin");
  // Starts the chain; from here SpinProc keeps the queue filled until a key arrives.
  PostMessage(h, WM_USER, 0, 0);
  return MessageLoop();
}

}  // namespace

// The first argument picks a probe mode; anything else, such as /s, /c or /p, goes to SaverMain at
// the end. Each path passes its status through FinishProcess.
int main(int argc, char** argv) {
  using orv::platform::ControlKind;
  // Registered before the mode is chosen, because both the saver's configure path and spin-dialog
  // open this template.
  orv::platform::RegisterDialogTemplate(orv::platform::DialogTemplate{
      DLG_SCRNSAVECONFIGURE, "Probe", 200, 80, 0,
      {{ControlKind::Static, -1, "Nothing to set", 10, 10, 180, 20, SS_CENTER},
       {ControlKind::Button, IDOK, "OK", 60, 40, 75, 23, BS_DEFPUSHBUTTON | WS_TABSTOP}}});
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "form") {
    orv::platform::RegisterDialogTemplate(orv::platform::DialogTemplate{
        500, "Form", 240, 160, 0,
        {{ControlKind::Edit, kEdit, "", 10, 10, 220, 22, ES_PASSWORD | WS_TABSTOP},
         {ControlKind::ListBox, kList, "", 10, 40, 220, 70, LBS_NOTIFY | WS_TABSTOP},
         {ControlKind::Button, IDOK, "OK", 40, 120, 75, 23, BS_DEFPUSHBUTTON | WS_TABSTOP},
         {ControlKind::Button, IDCANCEL, "Cancel", 125, 120, 75, 23, WS_TABSTOP}}});
    INT_PTR r = DialogBoxParam(nullptr, MAKEINTRESOURCE(500), nullptr, FormProc, 0);
    return orv::platform::FinishProcess(static_cast<int>(r));
  }
  if (mode == "msgbox") {
    int r = MessageBox(nullptr, "Go on?", "Question", MB_YESNO | MB_ICONQUESTION);
    // The answer is visible only in the trace; the exit status is 0 whichever button was pressed.
    Trace("probe", "answer " + std::to_string(r));
    return orv::platform::FinishProcess(0);
  }
  if (mode == "timers") return orv::platform::FinishProcess(RunTimers());
  // A missing count means 0, so no tick is traced.
  if (mode == "quiet") return orv::platform::FinishProcess(RunQuiet(argc > 2 ? std::atoi(argv[2]) : 0));
  if (mode == "spin") return orv::platform::FinishProcess(RunSpin());
  if (mode == "spin-dialog") {
    INT_PTR r = DialogBoxParam(nullptr, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), nullptr, SpinDialogProc, 0);
    return orv::platform::FinishProcess(static_cast<int>(r));
  }
  return orv::platform::FinishProcess(orv::saver::SaverMain(argc, argv));
}
