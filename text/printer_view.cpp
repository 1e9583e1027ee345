/*
 * Keeps a hidden window and one screen buffer in which a page is drawn for the printer to copy.
 * CreateViewWindow makes the window, and SetPage then fits the rectangles, buffer and window to a
 * page before the base view takes it over. The window can go in two ways: through
 * DestroyViewWindow, or through WM_CLOSE and WM_DESTROY in HandleMessage, which is how a failed
 * SetPage ends. Both clear the window member, so whichever runs second finds nothing left to
 * release.
 */
#include "text/printer_view.h"

#include "graphics/screen_buffer.h"
#include "library/exception.h"
#include "runtime/app.h"
#include "runtime/chapter.h"
#include "runtime/page.h"
#include "runtime/page_instance.h"

namespace {

// The largest page the view fits to; larger pages keep their own size.
constexpr int32_t kMaxPageWidth = 1024, kMaxPageHeight = 768;

// Default processing takes the message when the window has no child object, the child has no
// callback, or the callback declines it.
LRESULT CALLBACK PrinterChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* child = reinterpret_cast<ORVRunView::ChildWindow*>(GetWindowLong(window, GWL_USERDATA));
  if (child && child->callback && child->callback->HandleChildMessage(message & 0xFFFF, wParam, lParam)) return 0;
  return DefWindowProc(window, message & 0xFFFF, wParam, lParam);
}

// The outer size of a window whose client area holds the page.
SIZE FramedSize(const ORVRect& rect, int frameX, int frameY) {
  return SIZE{orv::placement::FramedExtent(rect.Width(), GetSystemMetrics(frameX), 0),
              orv::placement::FramedExtent(rect.Height(), GetSystemMetrics(frameY), GetSystemMetrics(SM_CYCAPTION))};
}

}  // namespace

// ---- child windows -----------------------------------------------------------

ORVPrinterView::PrinterViewChildWindow::PrinterViewChildWindow(const ORVRect& r, HWND parent,
                                                              ChildWindowCallback* cb) {
  callback = cb;
  rect = r;
  CreateChildOfClass(kChildClassName, PrinterChildWindowProc, parent);
}

// On failure the child is deleted, the list stays as it was and out is not written.
BOOL ORVPrinterView::CreateChildWindow(const ORVRect& rect, HWND* out, ChildWindowCallback* callback) {
  auto* child = new PrinterViewChildWindow(rect, window, callback);
  if (!child->window) {
    delete child;
    return FALSE;
  }
  if (out) *out = child->window;
  child->pageX = rect.left;
  child->pageY = rect.top;
  childWindows.push_back(child);
  return TRUE;
}

void ORVPrinterView::DestroyChildWindow(HWND child) { DeleteChildWindow(child); }

// ---- the view ----------------------------------------------------------------

ORVPrinterView::ORVPrinterView() : ORVRunView(kNumber) {}

// The page is released first, while the child windows and the view's window still exist.
ORVPrinterView::~ORVPrinterView() {
  ReleasePage();
  for (ChildWindow* child : childWindows) delete child;
  childWindows.clear();
  DestroyViewWindow();
}

BOOL ORVPrinterView::CreateViewWindow(HINSTANCE instance, HWND owner, const ORVRect& rect) {
  pageRect = ORVRect(0, 0, rect.Width(), rect.Height());
  clientRect = pageRect;
  xOffset = yOffset = 0;
  sizeLimit = ORVRect(0, 0, kMaxPageWidth, kMaxPageHeight);
  WNDCLASS wc{};
  if (!GetClassInfo(instance, kClassName, &wc)) {
    wc = WNDCLASS{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ViewWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    // A failed registration is only reported here; the window creation below then fails too and
    // answers FALSE.
    if (!RegisterClass(&wc) && gORVApp) gORVApp->ReportSystemError(1);
  }
  const SIZE size = FramedSize(rect, SM_CXBORDER, SM_CYBORDER);
  window = CreateWindowEx(0, kClassName, "ORV", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 0, 0, size.cx,
                          size.cy, owner, nullptr, instance, nullptr);
  if (!window) {
    if (gORVApp) gORVApp->ReportSystemError(2);
    return FALSE;
  }
  // The pointer is stored as the base type, so code reading it back must cast to ORVRunView, not
  // to this class.
  SetWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<ORVRunView*>(this)));
  return TRUE;
}

// The member and the window's user data are cleared before DestroyWindow, so messages sent during
// destruction no longer find this view through them.
void ORVPrinterView::DestroyViewWindow() {
  HWND gone = window;
  window = nullptr;
  if (!gone) return;
  DeleteWindowContext();
  if (windowDC) ReleaseDC(gone, windowDC);
  windowDC = nullptr;
  SetWindowLong(gone, GWL_USERDATA, 0);
  DestroyWindow(gone);
}

void ORVPrinterView::ReleasePage() {
  ORVPageInstance* shown = pageInstance;
  ORVPage* page = shown ? shown->GetPage() : nullptr;
  if (page) page->ReleaseFromView(this);
}

void ORVPrinterView::SetPage(ORVPageInstance* instance) {
  try {
    const ORVRect rect = instance ? instance->GetPageRect() : ORVRect(0, 0, -1, -1);
    // The buffer is made for the first page only, and the flag is set after construction, so a
    // throw leaves it false.
    if (!screenBufferMade) {
      screenBuffer = new ORVScreenBuffer(this, rect, FALSE);
      screenBufferMade = true;
    }
    // Resize answers with ownRect whatever size it is given, so it must be set before the base
    // call.
    ownRect = rect;
    pageRect = ORVRect(0, 0, rect.Width(), rect.Height());
    clientRect = pageRect;
    if (window) {
      const SIZE size = FramedSize(rect, SM_CXFRAME, SM_CYFRAME);
      MoveWindow(window, 0, 0, size.cx, size.cy, FALSE);
      InvalidateRect(window, nullptr, FALSE);
    }
    ORVRunView::SetPage(instance);
  } catch (ORVNewFailException& e) {
    e.Report();
    // SendMessage returns only after the close is processed, so the caller can test IsUsable right
    // after SetPage.
    if (window) SendMessage(window, WM_CLOSE, 0, 0);
  } catch (ORVException* e) {
    e->Report();
    // This exception is thrown as a pointer, and the handler owns it.
    delete e;
    if (window) SendMessage(window, WM_CLOSE, 0, 0);
  }
}

void ORVPrinterView::EnterPage() {
  // Set before the base call, which therefore already sees the page as started.
  pageStarted = 1;
  ORVRunView::EnterPage();
}

int32_t ORVPrinterView::Resize(int32_t, int32_t, BOOL invalidate, BOOL force) {
  return ORVRunView::Resize(ownRect.right, ownRect.bottom, invalidate, force);
}

LRESULT ORVPrinterView::Paint() {
  OnPaint(0, 0);
  return 0;
}

LRESULT ORVPrinterView::HandleMessage(HWND, UINT message, WPARAM, LPARAM, bool* handled) {
  bool taken = false;
  LRESULT answer = 1;
  switch (message & 0xFFFF) {
    case WM_PAINT:
      answer = Paint();
      taken = true;
      break;
    case WM_CLOSE:
      // The printer owns the view and deletes it when it sees the window
      // gone; the default processing destroys the window.
      ReleasePage();
      // Handled stays false, which leaves the closing itself to the default processing.
      break;
    case WM_DESTROY:
      DeleteWindowContext();
      // The DC is given back here because the handle is still valid during WM_DESTROY.
      if (window && windowDC) ReleaseDC(window, windowDC);
      windowDC = nullptr;
      if (window) SetWindowLong(window, GWL_USERDATA, 0);
      window = nullptr;
      break;
    default:
      break;
  }
  if (handled) *handled = taken;
  return answer;
}
