/*
 * Gives a page its window: makes one or adopts an existing one, places and shows it when the first
 * page is set, and passes its messages to the handlers inherited from ORVRunView. CreateViewWindow
 * stores the view in the window's user data, where ViewWindowProc finds it and calls
 * HandleMessage; what that leaves unhandled goes to default processing. SetPage settles the page's
 * own size, the size limit and the aspect setting first and calls the base SetPage last, because
 * the layout done there reads them. Child windows offer messages to their callback first and hand
 * unclaimed mouse messages to the parent.
 */
#include "graphics/player_view.h"

#include "graphics/screen_buffer.h"
#include "platform/gdi/gdi.h"
#include "runtime/app.h"
#include "runtime/chapter.h"
#include "runtime/links.h"
#include "runtime/object_action.h"
#include "runtime/page.h"
#include "runtime/page_instance.h"
#include "runtime/publication.h"

namespace {

constexpr UINT kIconResource = 104;
// Two bits, 0x800000 and 0x400000. ORVViewWindowStyle compares with the whole mask, so a style
// with just one of them counts as having no caption.
constexpr uint32_t kFullCaption = 0xC00000;

// Null when there is no instance, no page, or the page's parent is not a chapter, so callers test
// the answer.
ORVChapter* ChapterOf(ORVPageInstance* instance) {
  ORVPage* page = instance ? instance->GetPage() : nullptr;
  return page ? dynamic_cast<ORVChapter*>(page->GetParent()) : nullptr;
}

LRESULT CALLBACK ChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while CreateWindowEx is still running, because CreateChildOfClass stores the pointer
  // afterwards; creation messages therefore go to default processing.
  auto* child = reinterpret_cast<ORVRunView::ChildWindow*>(GetWindowLong(window, GWL_USERDATA));
  UINT m = message & 0xFFFF;
  if (child && child->callback && child->callback->HandleChildMessage(m, wParam, lParam)) return 0;
  switch (m) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      HWND parent = GetParent(window);
      // The child's client point in the parent's client coordinates, so a
      // captioned or framed parent gets the point under the pointer.
      POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      // For a child placed at (100, 50), the point (5, 7) becomes (105, 57) in the parent.
      MapWindowPoints(window, parent, &p, 1);
      SendMessage(parent, m, wParam, MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)));
      return 0;
    }
    default:
      return DefWindowProc(window, m, wParam, lParam);
  }
}

}  // namespace

// A style of 0 becomes WS_POPUP | WS_CLIPCHILDREN, and 0x400000 alone gains WS_POPUP too; 0xC00000
// keeps its caption without it. WS_CLIPCHILDREN keeps the view's painting off the child windows.
uint32_t ORVViewWindowStyle(uint32_t style) {
  if (style == 0) style = WS_POPUP;
  if ((style & kFullCaption) != kFullCaption) style |= WS_POPUP;
  return style | WS_CLIPCHILDREN;
}

// ---- child windows -----------------------------------------------------------

ORVPlayerView::PlayerViewChildWindow::PlayerViewChildWindow(const ORVRect& r, HWND parent,
                                                            ChildWindowCallback* cb) {
  // Both members are set before the window is made: CreateChildOfClass takes position and size
  // from rect. On failure window stays null, which CreateChildWindow checks.
  callback = cb;
  rect = r;
  CreateChildOfClass(kChildClassName, ChildWindowProc, parent);
}

BOOL ORVPlayerView::CreateChildWindow(const ORVRect& rect, HWND* out, ChildWindowCallback* callback) {
  auto* child = new PlayerViewChildWindow(rect, window, callback);
  if (!child->window) {
    if (gORVApp) gORVApp->ReportSystemError(2);
    delete child;
    return FALSE;
  }
  if (out) *out = child->window;
  // Its place on the page from the start, so a scroll before the next
  // layout does not send it to the page's origin.
  child->horizontalPosition = GetScrollPos(window, SB_HORZ);
  child->verticalPosition = GetScrollPos(window, SB_VERT);
  // The rectangle is in client coordinates; adding the scroll position gives the place on the
  // page. Left 40 with the bar at 30 gives pageX 70, from which MoveChildWindows later subtracts
  // the new position.
  child->pageX = rect.left + child->horizontalPosition;
  child->pageY = rect.top + child->verticalPosition;
  childWindows.push_back(child);
  return TRUE;
}

void ORVPlayerView::DestroyChildWindow(HWND child) { DeleteChildWindow(child); }

// ---- the view ----------------------------------------------------------------

ORVPlayerView::ORVPlayerView(int32_t number) : ORVRunView(number) {}

// Leaves ownsWindow false, so the destructor does not destroy the window, and reads the client
// size now because the window already has one.
ORVPlayerView::ORVPlayerView(int32_t number, HWND existing) : ORVRunView(number) {
  window = existing;
  if (window) {
    RECT r{};
    GetClientRect(window, &r);
    clientRect = ORVRect(0, 0, r.right - r.left, r.bottom - r.top);
  }
}

// Members are cleared as they are freed, since the base destructor frees the same ones. Children
// go before their parent window, and the user data is zeroed before DestroyWindow so that the
// messages it sends do not reach a view being destroyed.
ORVPlayerView::~ORVPlayerView() {
  delete screenBuffer;
  screenBuffer = nullptr;
  for (ChildWindow* child : childWindows) delete child;
  childWindows.clear();
  if (ownsWindow && window) {
    SetWindowLong(window, GWL_USERDATA, 0);
    DestroyWindow(window);
  }
  window = nullptr;
}

BOOL ORVPlayerView::CreateViewWindow(HINSTANCE instance, HWND parent, uint32_t style) {
  WNDCLASS wc{};
  if (!GetClassInfo(instance, kClassName, &wc)) {
    wc = WNDCLASS{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ViewWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(kIconResource));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kClassName;
    if (!RegisterClass(&wc) && gORVApp) gORVApp->ReportSystemError(1);
  }
  // Made with no size and not shown; the first SetPage places and shows it.
  window = CreateWindowEx(0, kClassName, "ORV", ORVViewWindowStyle(style), 0, 0, 0, 0, parent, nullptr, instance,
                          nullptr);
  if (!window) {
    if (gORVApp) gORVApp->ReportSystemError(2);
    return TRUE;
  }
  ownsWindow = true;
  // A window owned by a topmost one stays above its owner.
  if (parent && (GetWindowLong(parent, GWL_EXSTYLE) & WS_EX_TOPMOST))
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RECT r{};
  GetClientRect(window, &r);
  clientRect = ORVRect(0, 0, r.right - r.left, r.bottom - r.top);
  // Stored as ORVRunView*, the type ViewWindowProc casts back to, since a trip through an integer
  // adjusts no pointer.
  SetWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<ORVRunView*>(this)));
  return TRUE;
}

void ORVPlayerView::RemoveScrollBars() {
  if (!window) return;
  // An empty range hides a standard scroll bar. Resize sets the real ranges again when the bars
  // are in use.
  SetScrollRange(window, SB_HORZ, 0, 0, TRUE);
  SetScrollRange(window, SB_VERT, 0, 0, TRUE);
}

void ORVPlayerView::SetPage(ORVPageInstance* instance) {
  ORVChapter* chapter = ChapterOf(instance);
  // A right edge of -1 means no page here, and no limit in sizeLimit, which Resize applies only
  // when right exceeds left.
  ORVRect pageOwn = instance ? instance->GetPageRect() : ORVRect(0, 0, -1, -1);
  if (!windowPlaced) {
    ownRect = pageOwn;
    pageRect = pageOwn;
    if (!screenBuffer) screenBuffer = new ORVScreenBuffer(this, ownRect, FALSE);
    auto* publication = chapter ? dynamic_cast<ORVPublication*>(chapter->GetParent()) : nullptr;
    if (chapter) {
      chapter->GetClientRect(sizeLimit);
      keepAspect = chapter->KeepsAspectRatio() ? 1 : 0;
    }
    RemoveScrollBars();
    int32_t x = 0, y = 0, width = 0, height = 0;
    // The chapter's rectangle wins. Only when it gives none is the publication asked, and only
    // then do its topmost and pointer scrolling settings take effect.
    bool placed = chapter && chapter->GetWindowRect(x, y, width, height);
    if (!placed && publication) {
      placed = publication->GetWindowRect(x, y, width, height) != FALSE;
      if (publication->StaysOnTop() && window)
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      if (publication->ScrollsByPointer()) edgeScrollingEnabled = true;
    }
    if (window) {
      if (placed) MoveWindow(window, x, y, width, height, TRUE);
      ShowWindow(window, SW_SHOW);
    }
    windowPlaced = 1;
  } else {
    ORVRect limit(0, 0, -1, -1);
    int32_t aspect = 0;
    if (chapter) {
      chapter->GetClientRect(limit);
      aspect = chapter->KeepsAspectRatio() ? 1 : 0;
    }
    // When size, limit and aspect are all unchanged, pageRect and the scroll bars stay as they
    // are; any difference starts again from the page's own size.
    if (!(pageOwn == ownRect) || !(limit == sizeLimit) || aspect != keepAspect) {
      ownRect = pageOwn;
      pageRect = pageOwn;
      sizeLimit = limit;
      keepAspect = aspect;
      RemoveScrollBars();
    }
  }
  ORVRunView::SetPage(instance);
}

// Answers 0 when the close was dealt with here and -1 when default processing should go on.
int32_t ORVPlayerView::OnCloseBox() {
  ORVChapter* chapter = ChapterOf(pageInstance);
  if (chapter && chapter->HasOwnWindow()) {
    ORVObjectAction close;
    close.target = code;
    close.actionCode = orv::action::kCloseView;
    close.viewCode = close.pageCode = ORVObjectCode(0, 0, 0);
    if (gORVApp) gORVApp->ExecuteAction(&close);
    return -1;  // default processing closes the window too
  }
  ORVPublicationLink* publication = gORVApp ? gORVApp->GetPublication() : nullptr;
  // The exit is only requested, as an action, and the 0 keeps default processing from closing the
  // window.
  if (publication && (publication->GetSettings().flags & orv::pubflag::kCloseBox)) {
    ORVPlayerGotoPageAction exit(orv::action::kRequestExit, orv::code::kNone);
    gORVApp->ExecuteAction(&exit);
    return 0;
  }
  return -1;
}

LRESULT ORVPlayerView::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  bool taken = true;
  LRESULT answer = 0;
  switch (message & 0xFFFF) {
    case WM_SIZE:
      OnSize(wParam, lParam);
      break;
    case WM_SETFOCUS:
      OnSetFocus(wParam, lParam);
      break;
    case WM_KILLFOCUS:
      OnKillFocus(wParam, lParam);
      break;
    case WM_PAINT:
      OnPaint(wParam, lParam);
      break;
    case WM_ERASEBKGND:
      // Painting fills the margins and the page; erasing would blank the old
      // page under a running transition, which paints only what changes.
      answer = 1;
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE && OnCloseBox() == 0) break;
      taken = false;
      answer = 1;
      break;
    case WM_TIMER:
      OnTimer(wParam, lParam);
      break;
    case WM_HSCROLL:
      OnHScroll(wParam, lParam);
      break;
    case WM_VSCROLL:
      OnVScroll(wParam, lParam);
      break;
    case WM_MOUSEWHEEL:
      OnMouseWheel(wParam, lParam);
      break;
    case WM_QUERYNEWPALETTE:
      answer = OnQueryNewPalette(wParam, lParam);
      break;
    case WM_PALETTECHANGED:
      OnPaletteChanged(wParam, lParam);
      break;
    default:
      taken = false;
      answer = 1;
      break;
  }
  if (handled) *handled = taken;
  return answer;
}
