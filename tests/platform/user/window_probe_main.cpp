// A small program on the window system whose windows the scripted tests
// drive by mouse and keys; it reports what its windows receive in the trace.
#include <cstdlib>
#include <string>

#include "platform/backend/trace.h"
#include "platform/user/user.h"

using orv::platform::Trace;

namespace {

LRESULT CALLBACK ProbeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      Trace("probe", "size " + std::to_string(LOWORD(lp)) + " " + std::to_string(HIWORD(lp)));
      break;
    case WM_MOVE:
      Trace("probe", "move " + std::to_string(GET_X_LPARAM(lp)) + " " + std::to_string(GET_Y_LPARAM(lp)));
      break;
    case WM_SYSCOMMAND:
      Trace("probe", "syscommand " + std::to_string(wp & 0xFFF0));
      break;
    case WM_CLOSE:
      Trace("probe", "close");
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      Trace("probe", "client mouse " + std::to_string(msg) + " " + std::to_string(GET_X_LPARAM(lp)) + " " +
                         std::to_string(GET_Y_LPARAM(lp)));
      break;
    case WM_DESTROY:
      Trace("probe", "destroy");
      PostQuitMessage(0);
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

void Report(HWND h) {
  RECT r{}, c{};
  if (!GetWindowRect(h, &r)) return;
  GetClientRect(h, &c);
  Trace("probe", "rect " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                     std::to_string(r.bottom) + " client " + std::to_string(c.right) + " " + std::to_string(c.bottom));
}

// frame STYLE: one window at (100, 100), 300 x 200, titled "Probe", with
// the style given in hexadecimal; the loop ends when it is destroyed or at
// the script's quit.
int RunFrame(DWORD style) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "PROBE_FRAME";
  RegisterClass(&wc);
  HWND h = CreateWindow("PROBE_FRAME", "Probe", style | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr,
                        nullptr);
  if (!h) return 1;
  SetFocus(h);
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  Report(h);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "frame" && argc > 2) return orv::platform::FinishProcess(RunFrame(std::strtoul(argv[2], nullptr, 16)));
  if (mode == "msgbox" && argc > 2) {
    int r = MessageBox(nullptr, "Done.", "Probe", static_cast<UINT>(std::strtoul(argv[2], nullptr, 16)));
    Trace("probe", "answer " + std::to_string(r));
    return orv::platform::FinishProcess(0);
  }
  return orv::platform::FinishProcess(2);
}
