#include "platform/saver/saver.h"

#include <signal.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/backend/trace.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message_queue.h"
#include "platform/user/user.h"

HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
BOOL fChildPreview = FALSE;

namespace orv::saver {
namespace {

POINT g_origin{0, 0};  // the pointer when the window was made
bool g_closing = false;

LRESULT CALLBACK SaverWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    hMainWindow = h;
    GetCursorPos(&g_origin);
  }
  if (msg == WM_DESTROY) {
    LRESULT r = ScreenSaverProc(h, msg, wp, lp);
    if (h == hMainWindow) PostQuitMessage(0);
    return r;
  }
  return ScreenSaverProc(h, msg, wp, lp);
}

// The host of a headless preview: the platform's preview box, 152 x 112.
LRESULT CALLBACK PreviewHostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }

HWND MakePreviewHost(uintptr_t handle) {
  if (IsWindow(reinterpret_cast<HWND>(handle))) return reinterpret_cast<HWND>(handle);
  WNDCLASS wc{};
  wc.lpfnWndProc = PreviewHostProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "ORV_PREVIEW_HOST";
  RegisterClass(&wc);
  SIZE box = platform::Backend::Get().PreviewBoxSize();
  return CreateWindowEx(0, "ORV_PREVIEW_HOST", "", WS_POPUP | WS_VISIBLE, 0, 0, box.cx, box.cy, nullptr, nullptr,
                        hMainInstance, nullptr);
}

// Ends the show as input does: dialogs first, then the saver window.
void CloseAsInput() {
  platform::EndAllModalLoops();
  if (hMainWindow) PostMessage(hMainWindow, WM_CLOSE, 0, 0);
}

// Screen-saver managers end a saver with SIGTERM. The handler only records
// the request; the queue acts on it in the program's own loop. A second
// signal before that, the program being stuck, ends the process.
void OnStopSignal(int signal) {
  if (platform::MessageQueue::StopRequested()) {
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  platform::MessageQueue::RequestStop(signal);
}

void InstallStopSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnStopSignal;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  platform::MessageQueue::Get().SetStopHandler([](int) { CloseAsInput(); });
}

// The show's own windows above the saver (a chapter's window) are part of
// it: input there is input to the saver. Dialogs and message boxes keep
// theirs.
void WatchInput(const MSG& m) {
  if (fChildPreview || !hMainWindow || !m.hwnd || m.hwnd == hMainWindow) return;
  if (platform::MessageQueue::Get().modalDepth > 0) return;
  HWND top = m.hwnd;
  while (GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
  if (!top || top == hMainWindow) return;
  char cls[16] = {};
  GetClassName(top, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") == 0) return;
  // Input over a frame or caption is the window's own: its close box and
  // caption work without ending the show.
  if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) return;
  UINT message = m.message;
  WPARAM wParam = m.wParam;
  LPARAM lp = m.lParam;
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    POINT p = m.pt;
    ScreenToClient(hMainWindow, &p);
    lp = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
  }
  PostMessage(hMainWindow, message, wParam, lp);
}

int RunLoop() {
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}

}  // namespace

bool ParseWindowId(const char* text, uintptr_t* id) {
  bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hex ? text + 2 : text;
  // strtoull alone would take signs, spaces and a bare "0x".
  if (!std::isxdigit(static_cast<unsigned char>(*digits))) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
  if (*end != '\0' || errno == ERANGE || v == 0 || v > UINTPTR_MAX) return false;
  *id = static_cast<uintptr_t>(v);
  return true;
}

Mode ParseMode(int argc, char** argv, uintptr_t* handle) {
  *handle = 0;
  if (argc < 2) return Mode::Configure;
  const char* a = argv[1];
  if (*a == '/' || *a == '-') ++a;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*a)));
  const char* rest = a[0] ? a + 1 : a;
  if (*rest == ':') ++rest;
  const char* number = *rest ? rest : (argc > 2 ? argv[2] : "");
  ParseWindowId(number, handle);
  switch (letter) {
    case 'S': return Mode::FullScreen;
    case 'P': case 'L': return Mode::Preview;
    case 'A': return Mode::ChangePassword;
    case 'C': return Mode::Configure;
    default: return Mode::Configure;
  }
}

int SaverMain(int argc, char** argv) {
  uintptr_t handle = 0;
  Mode mode = ParseMode(argc, argv, &handle);
  if (mode == Mode::Preview && !handle) {
    // Without its host the preview would be a window of its own that
    // nothing ends.
    std::fprintf(stderr, "%s: %s needs the preview window's id, in decimal or in hex with 0x\n",
                 argc > 0 ? argv[0] : "saver", argv[1]);
    return 2;
  }
  hMainInstance = GetModuleHandle(nullptr);
  // An unknown switch is neither full screen nor preview: the program
  // treats it as such; the library shows the configuration, as with none.
  platform::Backend::SetPresentation(mode == Mode::FullScreen, mode == Mode::Preview ? handle : 0);
  InstallStopSignals();
  // A headless run with nothing left to wait for: as if the user moved.
  platform::MessageQueue::Get().SetIdleHandler(CloseAsInput);
  if (mode == Mode::FullScreen) platform::MessageQueue::Get().SetInputWatcher(WatchInput);

  if (mode == Mode::ChangePassword) return 0;  // no saver password here
  if (mode == Mode::Configure) {
    if (!RegisterDialogClasses(hMainInstance)) return 1;
    // The program's procedure answers a BOOL; a dialog procedure a
    // pointer-wide value: call through an adapter, never a cast pointer.
    DLGPROC configure = [](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
      return ScreenSaverConfigureDialog(h, m, w, l);
    };
    DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), reinterpret_cast<HWND>(handle), configure);
    return 0;
  }

  WNDCLASS wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | CS_DBLCLKS;
  wc.lpfnWndProc = SaverWindowProc;
  wc.hInstance = hMainInstance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "WindowsScreenSaverClass";
  if (!RegisterClass(&wc)) return 1;

  if (mode == Mode::Preview) {
    fChildPreview = TRUE;
    HWND host = MakePreviewHost(handle);
    RECT r{0, 0, 0, 0};
    GetClientRect(host, &r);
    if (!CreateWindowEx(0, "WindowsScreenSaverClass", "Preview", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom,
                        host, nullptr, hMainInstance, nullptr))
      return 1;
    return RunLoop();
  }

  if (HWND existing = FindWindow("WindowsScreenSaverClass", "Screen Saver")) {
    SetForegroundWindow(existing);
    return 0;
  }
  platform::DesktopFormat f = platform::Backend::Get().Format();
  HWND w = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0,
                          f.width, f.height, nullptr, nullptr, hMainInstance, nullptr);
  if (!w) return 1;
  SetForegroundWindow(w);
  SetFocus(w);
  return RunLoop();
}

}  // namespace orv::saver

using orv::saver::g_closing;
using orv::saver::g_origin;

LRESULT WINAPI DefScreenSaverProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!fChildPreview && h == hMainWindow) {
    switch (msg) {
      case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
      case WM_MOUSEMOVE: {
        POINT p;
        GetCursorPos(&p);
        int dist = std::abs(p.x - g_origin.x) + std::abs(p.y - g_origin.y);
        if (dist > orv::saver::kMoveThreshold) PostMessage(h, WM_CLOSE, 0, 0);
        return 0;
      }
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        PostMessage(h, WM_CLOSE, 0, 0);
        return 0;
      case WM_ACTIVATE:
      case WM_ACTIVATEAPP:
      case WM_NCACTIVATE:
        if (LOWORD(wp) == FALSE) PostMessage(h, WM_CLOSE, 0, 0);
        break;
      case WM_CLOSE:
        if (g_closing) return 0;
        // Linux has no saver password of the platform's: the check passes.
        if (!ScreenSaverProc(h, SCRM_VERIFYPW, 0, 0)) {
          GetCursorPos(&g_origin);
          return 0;
        }
        g_closing = true;
        DestroyWindow(h);
        return 0;
      case SCRM_VERIFYPW:
        return 1;
      case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == SC_SCREENSAVE || (wp & 0xFFF0) == SC_CLOSE) return 0;
        break;
      default:
        break;
    }
  }
  if (msg == SCRM_VERIFYPW) return 1;
  return DefWindowProc(h, msg, wp, lp);
}
