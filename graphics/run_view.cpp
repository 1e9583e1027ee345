/*
 * Lays out, scrolls and paints one page in a window and takes it through entering, starting and
 * leaving. SetPage resets the per-page state and forces a Resize, which works out the page size,
 * offsets and scroll ranges; EnterPage then runs the in-transition, and the page starts at once
 * or, under a timed effect, from a later Refresh. LeavePage drops the page and runs the
 * out-transition. The offsets xOffset and yOffset tie everything together: a page point plus the
 * offset is a window point, so a scrolled page has negative offsets and a centred one positive.
 */
#include "graphics/run_view.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "graphics/draw_context.h"
#include "graphics/palette.h"
#include "graphics/screen_buffer.h"
#include "orvfile/file_manager.h"
#include "platform/backend/trace.h"
#include "platform/gdi/gdi.h"
#include "runtime/app.h"
#include "runtime/fx_manager.h"
#include "runtime/object.h"
#include "runtime/object_action.h"
#include "runtime/object_container.h"
#include "runtime/page.h"
#include "runtime/page_instance.h"
#include "runtime/publication.h"

namespace {

// Shared by all views and set through the static setters below. Either may be unset, so each use
// tests the function it is about to call.
ORVRunView::PageObjectsPreparer gPreparer = nullptr;
ORVViewEffectOps gEffectOps;

constexpr int32_t kWheelStep = 20;

RECT ToRECT(const ORVRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Lets the screen buffer run an effect frame by frame; false when the
// effects' layer offers no such way and the caller still owns the effect.
bool RunInBuffer(ORVScreenBuffer* buffer, ORVFX* effect) {
  if (!gEffectOps.asTransition) return false;
  // From here the effect is left to the buffer: after a true answer EnterPage and LeavePage do not
  // destroy it.
  buffer->SetTransition(gEffectOps.asTransition(effect));
  if (gEffectOps.start) gEffectOps.start(effect, FALSE);
  return true;
}

}  // namespace

void ORVRunView::SetPageObjectsPreparer(PageObjectsPreparer preparer) { gPreparer = preparer; }

void ORVRunView::SetEffectOps(const ORVViewEffectOps& ops) { gEffectOps = ops; }

const ORVViewEffectOps& ORVRunView::GetEffectOps() { return gEffectOps; }

ORVRunView::ORVRunView(int32_t number) : ORVActionReceiver(orv::classid::kView, number) { Register(); }

ORVRunView::~ORVRunView() {
  // The drawing context goes before the device context it draws on. A derived destructor that
  // frees the buffer or the children first must also clear those members, as ORVPlayerView does,
  // or they would be freed twice here.
  if (edgeScrollingActive) StopEdgeScroll();
  DeleteWindowContext();
  if (windowDC) ReleaseDC(window, windowDC);
  windowDC = nullptr;
  delete screenBuffer;
  screenBuffer = nullptr;
  for (ChildWindow* child : childWindows) delete child;
  childWindows.clear();
}

// ---- child windows -------------------------------------------------------

void ORVRunView::ChildWindow::CreateChildOfClass(const char* className, WNDPROC procedure, HWND parent) {
  HINSTANCE instance = gORVApp ? gORVApp->GetInstanceHandle() : nullptr;
  WNDCLASS wc{};
  if (!GetClassInfo(instance, className, &wc)) {
    wc = WNDCLASS{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    if (!RegisterClass(&wc) && gORVApp) gORVApp->ReportSystemError(1);
  }
  // Made without WS_VISIBLE, so the child stays hidden until it is shown by other means.
  window = CreateWindowEx(0, className, "", WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, nullptr, instance, nullptr);
  if (!window) {
    if (gORVApp) gORVApp->ReportSystemError(2);
    return;
  }
  SetWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void ORVRunView::ChildWindow::DestroyOwnWindow() {
  if (window) {
    // Cleared first, so the messages sent during DestroyWindow no longer find the object or its
    // callback.
    SetWindowLong(window, GWL_USERDATA, 0);
    DestroyWindow(window);
  }
  window = nullptr;
}

LRESULT CALLBACK ORVRunView::ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until the creator of the window has stored the view, so creation messages take the
  // default path.
  auto* view = reinterpret_cast<ORVRunView*>(GetWindowLong(window, GWL_USERDATA));
  if (view) {
    bool handled = false;
    LRESULT answer = view->HandleMessage(window, message, wParam, lParam, &handled);
    if (handled) return answer;
  }
  return DefWindowProc(window, message & 0xFFFF, wParam, lParam);
}

void ORVRunView::DeleteChildWindow(HWND child) {
  for (auto it = childWindows.begin(); it != childWindows.end(); ++it)
    if ((*it)->window == child) {
      ChildWindow* gone = *it;
      // Taken out of the list before it is deleted, so the list never holds a dead pointer. The
      // return must follow, because erasing invalidates the iterator.
      childWindows.erase(it);
      delete gone;
      return;
    }
}

// ---- coordinates -------------------------------------------------------

void ORVRunView::PageToWindowRect(ORVRect& rect) {
  rect.left += xOffset;
  rect.right += xOffset;
  rect.top += yOffset;
  rect.bottom += yOffset;
}

void ORVRunView::PageToWindowPoint(ORVPoint& point) {
  point.x += xOffset;
  point.y += yOffset;
}

void ORVRunView::WindowToPageRect(ORVRect& rect) {
  rect.left -= xOffset;
  rect.right -= xOffset;
  rect.top -= yOffset;
  rect.bottom -= yOffset;
}

void ORVRunView::WindowToPagePoint(ORVPoint& point) {
  point.x -= xOffset;
  point.y -= yOffset;
}

// ---- links -------------------------------------------------------------

ORVPageInstanceLink* ORVRunView::GetPageInstance() { return pageInstance; }

void ORVRunView::GetShownPageCode(ORVObjectCode& out) {
  out = pageInstance ? pageInstance->GetPageCode() : ORVObjectCode(0, 0, 0);
}

// A view without a buffer counts as done, so that Refresh does not wait for a transition that
// cannot come.
BOOL ORVRunView::IsTransitionDone() { return screenBuffer ? screenBuffer->IsTransitionDone() : TRUE; }

void ORVRunView::GetGraphicalChildren(std::vector<ORVGraphicalLink*>& out) {
  out.clear();
  if (!pageInstance) return;
  ORVContainerIterator it(pageInstance);
  if (!it.Acquire()) return;
  for (auto* c = pageInstance->First(it.Index(), FALSE, nullptr); c;
       c = pageInstance->Next(it.Index(), FALSE, nullptr))
    if (auto* g = dynamic_cast<ORVGraphicalLink*>(c)) out.push_back(g);
}

BOOL ORVRunView::ReceiveAction(ORVObjectAction* action, ORVActionContext&) {
  if (action && action->target.Equals(code) && action->actionCode == orv::action::kCloseView) {
    // Posted rather than sent, so the window closes after this action has returned.
    PostMessage(window, WM_CLOSE, 0, 0);
    return TRUE;
  }
  return FALSE;
}

// Answers the old value and leaves the flag set: a first call on a clear flag gives false, a
// second gives true.
bool ORVRunView::TestAndSetIdle() {
  bool was = idle;
  idle = true;
  return was;
}

void ORVRunView::UpdateBufferBounds() {
  if (screenBuffer) screenBuffer->SetBounds(pageRect);
}

HPALETTE ORVRunView::ApplicationPalette() {
  ORVPalette* palette = gORVApp ? gORVApp->GetPalette() : nullptr;
  return palette ? palette->GetHandle() : nullptr;
}

void ORVRunView::ForgetInputObjects() {
  // The objects belong to the page being left; its copy may be deleted.
  focusObject = nullptr;
  captureObject = nullptr;
  leftHeld = rightHeld = keyHeld = false;
}

void ORVRunView::DestroyEffect(ORVFX* effect) {
  if (effect && gEffectOps.destroy) gEffectOps.destroy(effect);
}

// ---- the window face -----------------------------------------------------

void ORVRunView::InvalidateAll() { Invalidate(pageRect); }

// The member is cleared before the delete, so nothing called meanwhile can find the dying context.
// windowDC stays open; releasing it is left to the caller and must come afterwards.
void ORVRunView::DeleteWindowContext() {
  ORVDrawContext* gone = windowContext;
  windowContext = nullptr;
  delete gone;
}

// Makes the device context and the drawing context on first use and keeps them. The origin is
// taken from bounds at that moment, so the context must be dropped, as SetPage and Flush do,
// before drawing at another scroll position.
ORVDrawContext* ORVRunView::GetDrawContext() {
  if (!windowContext) {
    if (!windowDC) windowDC = GetDC(window);
    windowContext = new ORVDrawContext(windowDC, this);
    windowContext->SetOrigin(bounds.left, bounds.top);
    if (HPALETTE palette = ApplicationPalette()) windowContext->SelectPalette(palette);
  }
  return windowContext;
}

void ORVRunView::Flush() {
  if (!window || GetDirtyCount() == 0) {
    // Without a window the dirty rectangles can never be painted, so they are dropped instead of
    // piling up.
    if (!window) FreeDirtyRects();
    return;
  }
  // PaintRect draws only while windowDC is open, so it is fetched before the base class flushes.
  // The caret is hidden meanwhile, and each HideCaret needs its ShowCaret because the hiding is
  // counted.
  if (!windowDC) windowDC = GetDC(window);
  HideCaret(window);
  ORVDrawingSurface::Flush();
  DeleteWindowContext();
  ShowCaret(window);
  ReleaseDC(window, windowDC);
  windowDC = nullptr;
}

void ORVRunView::PaintRect(const ORVRect& rect) {
  if (!windowDC || !screenBuffer) return;
  ORVDrawContext* context = GetDrawContext();
  context->RealizePalette();
  screenBuffer->PaintIntoView(rect, rect);
}

int32_t ORVRunView::GetBitsPerPixel() {
  HDC screen = GetDC(nullptr);
  // Falls back to 24 when the screen gives no device context.
  int32_t bits = screen ? GetDeviceCaps(screen, BITSPIXEL) : 24;
  if (screen) ReleaseDC(nullptr, screen);
  return bits;
}

void ORVRunView::Scroll(const ORVRect& rect, int32_t dx, int32_t dy, ORVRect& exposed) {
  // Works out the strip that each direction uncovers. For a rectangle from 0 to 100, dx of -10
  // uncovers 90 to 100 and dx of 10 uncovers 0 to 10.
  ORVRect h = rect, v = rect;
  bool horizontal = dx != 0, vertical = dy != 0;
  if (dx < 0) h.left = h.right + dx;
  if (dx > 0) h.right = h.left + dx;
  if (dy < 0) v.top = v.bottom + dy;
  if (dy > 0) v.bottom = v.top + dy;
  if (horizontal && vertical) {
    // Both strips were uncovered: answer what holds them both.
    exposed = ORVRect(std::min(h.left, v.left), std::min(h.top, v.top), std::max(h.right, v.right),
                      std::max(h.bottom, v.bottom));
  } else if (horizontal) {
    exposed = h;
  } else if (vertical) {
    exposed = v;
  } else {
    // Nothing moved: nothing is uncovered.
    exposed = ORVRect(rect.left, rect.top, rect.left, rect.top);
    return;
  }
  ORVRect w = rect;
  // ScrollWindow wants window coordinates, while rect and exposed stay in page coordinates. The
  // same rectangle serves as area and clip, so nothing outside it moves.
  PageToWindowRect(w);
  RECT r = ToRECT(w);
  ScrollWindow(window, dx, dy, &r, &r);
}

// ---- pages ---------------------------------------------------------------

void ORVRunView::FillWithColour(ORVDrawContext* context, const ORVRect& rect, COLORREF colour) {
  if (!context) return;
  // The pen has the fill's colour, so the rectangle shows no outline.
  context->SelectPen(colour);
  context->SelectBrush(colour);
  context->DrawRectangle(rect);
  context->ReleasePen();
  context->ReleaseBrush();
}

void ORVRunView::SetPage(ORVPageInstance* instance) {
  nextPagePreloaded = false;
  pageEntered = false;
  ForgetInputObjects();
  ORVPage* page = instance ? instance->GetPage() : nullptr;
  backgroundColour = page ? page->GetWindowColour() & 0xFFFFFF : 0;
  if (window) InvalidateRect(window, nullptr, FALSE);
  pageInstance = instance;
  if (instance) instance->SetLayoutRect(pageRect);
  SetBounds(pageRect);
  RecordChildWindowPositions();
  RECT client{0, 0, 0, 0};
  if (window) GetClientRect(window, &client);
  // Only the first page fills the window at once. Later pages leave the old image standing until
  // something paints over it.
  if (window && !windowFilled) {
    HDC dc = GetDC(window);
    if (dc) {
      ORVDrawContext context(dc, this);
      FillWithColour(&context, ORVRect(client.left, client.top, client.right, client.bottom), backgroundColour);
    }
    ReleaseDC(window, dc);
    windowFilled = true;
  }
  // Its origin belongs to the former bounds.
  DeleteWindowContext();
  // Forced, because a new page needs a layout even when the client size equals the current
  // pageRect. Nothing is painted yet, as the page has not been entered.
  Resize(client.right - client.left, client.bottom - client.top, FALSE, TRUE);
  pageStarted = 0;
  orv::platform::Trace("page", code.Text() + " " + (page ? page->code.Text() : std::string("0,0,0")));
}

int32_t ORVRunView::Resize(int32_t width, int32_t height, BOOL invalidate, BOOL force) {
  // Changing scroll bars or refreshing can bring another WM_SIZE while a layout is running. The
  // nested call answers 0 and does nothing, so each way out below must clear the guard.
  if (resizeGuard) return 0;
  resizeGuard = 1;
  if (width == pageRect.right && height == pageRect.bottom && !force) {
    resizeGuard = 0;
    return 1;
  }
  clientRect = ORVRect(0, 0, width, height);
  if (!pageInstance) {
    // The mark for no page, which FillMargins knows.
    pageRect.left = -1;
    resizeGuard = 0;
    return 1;
  }
  int32_t w = width, h = height;
  // The limit caps the size, but the page's own size is applied after it and wins: a client width
  // of 1000, a limit of 800 and an own width of 900 give 900.
  if (sizeLimit.right > sizeLimit.left) {
    w = std::min(w, sizeLimit.right);
    h = std::min(h, sizeLimit.bottom);
  }
  w = std::max(w, ownRect.right);
  h = std::max(h, ownRect.bottom);
  if (pageInstance->HasContentHeight()) {
    h = std::max(h, pageInstance->GetContentHeight(w));
  } else {
    // A direction that cannot stretch falls back to the page's own size, whatever the window's.
    if (!pageInstance->IsWidthStretchable()) w = ownRect.right;
    if (!pageInstance->IsHeightStretchable()) h = ownRect.bottom;
  }
  // A page with no width of its own has no proportions to keep.
  if (keepAspect && ownRect.right > 0) h = ClampToInt32(int64_t(w) * ownRect.bottom / ownRect.right);
  w = std::max(w, 0);
  h = std::max(h, 0);
  // Pulls back a scroll that would now pass the page's end. With a client width of 600 and a page
  // width of 800, an offset of -300 becomes -200.
  xOffset = std::max(xOffset, clientRect.right - w);
  yOffset = std::max(yOffset, clientRect.bottom - h);
  if (!edgeScrollingEnabled && window) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    // SIF_DISABLENOSCROLL greys out an unneeded bar instead of hiding it, so the client area does
    // not change size in the middle of the layout.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = w;
    // Windows lets a bar go up to nMax - nPage + 1. With page 800 and client 600 that is 800 - 601
    // + 1 = 200, exactly the hidden width. The sum is made in 64 bits to avoid overflow.
    info.nPage = static_cast<UINT>(int64_t(clientRect.right) + 1);
    info.nPos = std::max(-xOffset, 0);
    SetScrollInfo(window, SB_HORZ, &info, TRUE);
    info.nMax = h;
    info.nPage = static_cast<UINT>(int64_t(clientRect.bottom) + 1);
    info.nPos = std::max(-yOffset, 0);
    SetScrollInfo(window, SB_VERT, &info, TRUE);
  }
  pageRect = ORVRect(0, 0, w, h);
  // A page narrower than the client is centred: 1000 against 800 gives an offset of 100. Otherwise
  // a positive offset left from an earlier centring is cleared, while a negative one, a scroll, is
  // kept.
  if (clientRect.right > w)
    xOffset = (clientRect.right - w) / 2;
  else if (xOffset > 0)
    xOffset = 0;
  if (clientRect.bottom > h)
    yOffset = (clientRect.bottom - h) / 2;
  else if (yOffset > 0)
    yOffset = 0;
  pageInstance->SetLayoutRect(pageRect);
  // The visible part in page coordinates: an offset of -200 with a client width of 600 gives 200
  // to 800.
  SetBounds(ORVRect(-xOffset, -yOffset, clientRect.right - xOffset, clientRect.bottom - yOffset));
  UpdateBufferBounds();
  RecordChildWindowPositions();
  if (window) {
    int32_t cw = clientRect.right, ch = clientRect.bottom;
    // Only a centred page has margins, and their size may have changed, so the strips on both
    // sides of it are repainted.
    if (yOffset > 0) {
      RECT a{0, 0, cw, yOffset}, b{0, pageRect.bottom + yOffset, cw, ch};
      InvalidateRect(window, &a, TRUE);
      InvalidateRect(window, &b, TRUE);
    }
    if (xOffset > 0) {
      RECT a{0, 0, xOffset, ch}, b{pageRect.right + xOffset, 0, cw, ch};
      InvalidateRect(window, &a, TRUE);
      InvalidateRect(window, &b, TRUE);
    }
  }
  if (invalidate) {
    InvalidateAll();
    Refresh();
  }
  resizeGuard = 0;
  return 1;
}

int32_t ORVRunView::OnSize(WPARAM wParam, LPARAM lParam) {
  // A minimized window reports no useful size, so the present layout is kept.
  if (wParam == SIZE_MINIMIZED) return 0;
  Resize(LOWORD(lParam), HIWORD(lParam), TRUE, FALSE);
  return 1;
}

void ORVRunView::Refresh() {
  // StartPage calls Refresh and Refresh calls StartPage; the guard ends that circle. It is also
  // cleared when something below throws, or the view would never refresh again.
  if (refreshGuard) return;
  refreshGuard = 1;
  try {
    Flush();
    if (syntheticMovePending) {
      // Cleared before the dispatch, so a request made by the handler is kept for the next
      // Refresh. The pointer is held in page coordinates, hence the offsets.
      syntheticMovePending = false;
      DispatchMouseMove(0, MAKELPARAM(pointerX + xOffset, pointerY + yOffset));
    }
    if (cursorPending) ApplyCursor();
    // The way a page under a timed transition gets started: EnterPage leaves it unstarted and the
    // first Refresh after the transition has ended does it.
    if (!pageStarted && pageEntered && IsTransitionDone() && pageInstance) StartPage();
  } catch (...) {
    refreshGuard = 0;
    throw;
  }
  refreshGuard = 0;
}

void ORVRunView::StartPage() {
  // Shows what is pending before the page starts. This Refresh may itself start the page, so
  // pageStarted is tested only afterwards.
  Refresh();
  if (pageStarted == 0 && pageInstance) {
    // Set before Start, so that a Refresh made from within it does not start the page a second
    // time.
    pageStarted = 1;
    pageInstance->Start();
  }
}

void ORVRunView::EnterPage() {
  pageEntered = true;
  // Runs before the buffer is flushed and the transition created, so whatever it changes on the
  // page is there for both.
  if (gPreparer && pageInstance) gPreparer(pageInstance, this);
  HDC dc = window ? GetDC(window) : nullptr;
  std::unique_ptr<ORVDrawContext> context;
  if (dc) {
    context = std::make_unique<ORVDrawContext>(dc, this);
    if (HPALETTE palette = ApplicationPalette()) {
      context->SelectPalette(palette);
      context->RealizePalette();
    }
  }
  if (screenBuffer) screenBuffer->Flush();
  ORVPage* page = pageInstance ? pageInstance->GetPage() : nullptr;
  ORVFX* effect = page && screenBuffer ? page->CreateInTransition(screenBuffer, this) : nullptr;
  if (effect && !gEffectOps.isSynchronous) {
    // Without the effects' layer an effect can be neither run nor kept.
    DestroyEffect(effect);
    effect = nullptr;
  }
  if (!effect) {
    // Without an effect the page starts at once. A synchronous effect runs to its end first, a
    // timed one is left to the buffer with the page unstarted, and one that cannot be run either
    // way is dropped and the page starts without it.
    StartPage();
  } else if (gEffectOps.isSynchronous(effect, TRUE)) {
    orv::platform::Trace("transition", "in sync");
    RunTransition(effect, pageRect, TRUE, FALSE);
    orv::platform::Trace("transition", "in done");
    StartPage();
    DestroyEffect(effect);
  } else if (RunInBuffer(screenBuffer, effect)) {
    orv::platform::Trace("transition", "in timed");
  } else {
    DestroyEffect(effect);
    StartPage();
  }
  // The context must be gone before its device context is released.
  context.reset();
  if (dc) ReleaseDC(window, dc);
}

void ORVRunView::LeavePage(ORVPageInstance* instance) {
  // Dropped before the out-transition, so a Refresh during it cannot start or lay out the page
  // being left. From here only the parameter is used.
  pageInstance = nullptr;
  ForgetInputObjects();
  if (!window || !instance || !screenBuffer) return;
  ORVPage* page = instance->GetPage();
  ORVFX* effect = page ? page->CreateOutTransition(screenBuffer, this) : nullptr;
  if (!effect) return;
  if (!gEffectOps.isSynchronous) {
    DestroyEffect(effect);
    return;
  }
  COLORREF colour = page->GetWindowColour() & 0xFFFFFF;
  // The new image of an out-transition is plain window colour.
  FillWithColour(screenBuffer->GetDrawContext(), screenBuffer->GetVisibleRect(), colour);
  screenBuffer->ReleaseDrawContext();
  if (gEffectOps.isSynchronous(effect, TRUE)) {
    orv::platform::Trace("transition", "out sync");
    RunTransition(effect, pageRect, TRUE, FALSE);
    orv::platform::Trace("transition", "out done");
    // The window gets the same plain colour once the effect has run. GetDrawContext may have
    // opened windowDC, and no Flush follows to close it, so both contexts are let go here.
    FillWithColour(GetDrawContext(), bounds, colour);
    DeleteWindowContext();
    if (windowDC) ReleaseDC(window, windowDC);
    windowDC = nullptr;
    DestroyEffect(effect);
  } else if (RunInBuffer(screenBuffer, effect)) {
    orv::platform::Trace("transition", "out timed");
  } else {
    DestroyEffect(effect);
  }
}

void ORVRunView::PreloadNextPage() {
  // Done once per page; SetPage clears the flag.
  if (nextPagePreloaded) return;
  if (pageInstance && pageInstance->GetPage()) pageInstance->GetPage()->PreloadNextPage();
  nextPagePreloaded = true;
}

void ORVRunView::RunTransition(ORVFX* effect, const ORVRect& rect, BOOL wholePage, BOOL reverse) {
  // The buffer is brought up to date first, since the effect works from its image.
  if (screenBuffer) screenBuffer->Flush();
  if (effect && gEffectOps.run) gEffectOps.run(effect, rect, wholePage, reverse);
}

ORVFX* ORVRunView::CreateObjectTransition(const ORVFXManager::FXParams& params) {
  ORVFXManager* manager = gORVApp ? gORVApp->GetFXManager() : nullptr;
  if (!manager) return nullptr;
  ORVFX* effect = manager->CreateEffect(params, screenBuffer, nullptr, this);
  if (!effect) return nullptr;
  // Only synchronous effects are handed out, and the caller then owns the effect. Others are
  // destroyed here and the answer is null, as it is without an effects manager.
  if (gEffectOps.isSynchronous && gEffectOps.isSynchronous(effect, FALSE)) return effect;
  DestroyEffect(effect);
  return nullptr;
}

// ---- painting --------------------------------------------------------------

void ORVRunView::FillMargins(HDC dc, const RECT& paint) {
  HBRUSH brush = CreateSolidBrush(backgroundColour);
  if (!brush) {
    if (gORVApp) gORVApp->ReportSystemError(4);
    return;
  }
  int32_t cw = clientRect.right, ch = clientRect.bottom;
  // A page rectangle marked with left -1 (no page) counts from 0.
  int32_t pageLeft = std::max(pageRect.left, 0), pageTop = std::max(pageRect.top, 0);
  // Fills only the part of a margin that lies in the area to be painted, and skips it when they do
  // not meet.
  auto fill = [&](RECT area) {
    RECT part{std::max(paint.left, area.left), std::max(paint.top, area.top), std::min(paint.right, area.right),
              std::min(paint.bottom, area.bottom)};
    if (part.right > part.left && part.bottom > part.top) FillRect(dc, &part, brush);
  };
  // A page 800 wide centred in 1000 has offset 100, so the strips are 0 to 100 and 900 to 1000. A
  // zero or negative offset leaves no margin on that axis.
  if (xOffset > 0) {
    fill(RECT{0, 0, xOffset, ch});
    fill(RECT{pageRect.right + xOffset - pageLeft, 0, cw, ch});
  }
  if (yOffset > 0) {
    fill(RECT{0, 0, cw, yOffset});
    fill(RECT{0, pageRect.bottom + yOffset - pageTop, cw, ch});
  }
  DeleteObject(brush);
}

int32_t ORVRunView::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (dc) {
    ORVDrawContext context(dc, this);
    context.SetOrigin(bounds.left, bounds.top);
    HPALETTE palette = ApplicationPalette();
    if (palette) {
      context.SelectPalette(palette);
      context.RealizePalette();
    }
    FillMargins(dc, paint.rcPaint);
    ORVRect r(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom);
    // From here the rectangle is in page coordinates and is cut to the page. It may end up empty,
    // which the test before copying catches.
    WindowToPageRect(r);
    r.left = std::max(r.left, pageRect.left);
    r.top = std::max(r.top, pageRect.top);
    r.right = std::min(r.right, pageRect.right);
    r.bottom = std::min(r.bottom, pageRect.bottom);
    // While a transition runs the effect paints the page area itself.
    if (screenBuffer && screenBuffer->IsTransitionDone() && r.right > r.left && r.bottom > r.top)
      screenBuffer->CopyRectTo(r, r, &context);
    if (palette) context.ReleasePalette();
  }
  // Needed even when BeginPaint gave no context, as the two calls go in pairs.
  EndPaint(window, &paint);
  return 1;
}

// ---- scrolling -------------------------------------------------------------

void ORVRunView::ScrollBy(int bar, int32_t pos) {
  SetScrollPos(window, bar, pos, TRUE);
  if (bar == SB_HORZ) {
    // Moves the picture by the difference between the new and the old offset, so it must come
    // before xOffset is changed. Going from position 30 to 50 gives -50 + 30 = -20, a shift of 20
    // to the left.
    ScrollWindowEx(window, -pos - xOffset, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    xOffset = -pos;
    MoveTo(pos, -yOffset, TRUE);
    // The scroll above leaves child windows where they are, so they are moved separately; -1
    // stands for the axis that did not change.
    MoveChildWindows(pos, -1);
  } else {
    ScrollWindowEx(window, 0, -pos - yOffset, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    yOffset = -pos;
    MoveTo(-xOffset, pos, TRUE);
    MoveChildWindows(-1, pos);
  }
}

namespace {

int32_t NewScrollPosition(WPARAM wParam, int32_t pos, const SCROLLINFO& info) {
  uint32_t end = static_cast<uint32_t>(info.nMax) - info.nPage;
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      return pos > 0 ? pos - 1 : pos;
    case SB_LINEDOWN:
      return static_cast<uint32_t>(pos) < end ? pos + 1 : pos;
    case SB_PAGEUP:
      return std::max<int32_t>(pos - static_cast<int32_t>(info.nPage), 0);
    case SB_PAGEDOWN: {
      // Page steps stop at the end. With nMax 2000 and nPage 601 the end is 1399, and page downs
      // from 0 go to 601, 1202 and 1399.
      uint32_t next = static_cast<uint32_t>(pos) + info.nPage;
      return static_cast<int32_t>(next > end ? end : next);
    }
    case SB_THUMBTRACK:
      // The thumb's 16-bit position is unsigned: ranges reach 65535.
      return static_cast<int32_t>(HIWORD(wParam));
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return static_cast<int32_t>(end);
    // Other codes, such as the end of a scroll, keep the position that tracking has already set.
    default:
      return pos;
  }
}

}  // namespace

// A bar's range, page and position; false when the window has none.
static BOOL BarInfo(HWND window, int bar, SCROLLINFO* info) {
  *info = SCROLLINFO{};
  // GetScrollInfo needs the structure's size and the wanted fields filled in beforehand.
  info->cbSize = sizeof(*info);
  info->fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  return GetScrollInfo(window, bar, info);
}

// Where a scroll bar message moves the bar to.
static int32_t ScrolledPosition(HWND window, int bar, WPARAM wParam) {
  int32_t pos = GetScrollPos(window, bar);
  SCROLLINFO info;
  BarInfo(window, bar, &info);
  return NewScrollPosition(wParam, pos, info);
}

int32_t ORVRunView::OnHScroll(WPARAM wParam, LPARAM) {
  ScrollBy(SB_HORZ, ScrolledPosition(window, SB_HORZ, wParam));
  return 1;
}

int32_t ORVRunView::OnVScroll(WPARAM wParam, LPARAM) {
  ScrollBy(SB_VERT, ScrolledPosition(window, SB_VERT, wParam));
  return 1;
}

int32_t ORVRunView::OnMouseWheel(WPARAM wParam, LPARAM) {
  int32_t pos = GetScrollPos(window, SB_VERT);
  SCROLLINFO info;
  // Nothing to do when the whole page is visible; the test also keeps the unsigned subtraction
  // below from wrapping round.
  if (!BarInfo(window, SB_VERT, &info) || static_cast<uint32_t>(info.nMax) < info.nPage) return 1;
  // A wheel notch is 120, so turning up by one gives -20 and moves towards the top. Multiplying
  // first keeps smaller turns: 30 gives -5, where dividing first would give 0.
  pos += static_cast<int16_t>(HIWORD(wParam)) * -kWheelStep / 120;
  // Must precede the unsigned comparison, in which a negative position would look huge and jump to
  // the end.
  pos = std::max(pos, 0);
  uint32_t end = static_cast<uint32_t>(info.nMax) - info.nPage;
  if (static_cast<uint32_t>(pos) >= end) pos = static_cast<int32_t>(end);
  ScrollBy(SB_VERT, pos);
  return 1;
}

// ---- child windows ---------------------------------------------------------

void ORVRunView::RecordChildWindowPositions() {
  int32_t h = window ? GetScrollPos(window, SB_HORZ) : 0;
  int32_t v = window ? GetScrollPos(window, SB_VERT) : 0;
  for (ChildWindow* child : childWindows) {
    if (!child->window) continue;
    RECT r{};
    GetWindowRect(child->window, &r);
    POINT p{r.left, r.top};
    // GetWindowRect answers in screen coordinates. Turned into client coordinates and added to the
    // scroll position, they give the place on the page: client x 10 with the bar at 30 gives 40.
    ScreenToClient(window, &p);
    child->pageX = p.x + h;
    child->pageY = p.y + v;
    child->horizontalPosition = h;
    child->verticalPosition = v;
  }
}

// Puts each child at its recorded page position minus the scroll position, the reverse of
// RecordChildWindowPositions. A value of -1 keeps that axis, and the size is read back from the
// window because only the position changes.
void ORVRunView::MoveChildWindows(int32_t h, int32_t v) {
  for (ChildWindow* child : childWindows) {
    if (h != -1) child->horizontalPosition = h;
    if (v != -1) child->verticalPosition = v;
    if (!child->window) continue;
    RECT r{};
    GetWindowRect(child->window, &r);
    MoveWindow(child->window, child->pageX - child->horizontalPosition, child->pageY - child->verticalPosition,
               r.right - r.left, r.bottom - r.top, TRUE);
  }
}

// ---- cursor ----------------------------------------------------------------

void ORVRunView::RequestCursor(const ORVExternalResourceIdentifier* identifier) {
  if (!identifier) return;
  // The request is only noted here; the next Refresh applies it. An identifier without a file name
  // leaves requestedCursor alone and asks for another pass only if the cursor is not the arrow.
  if (identifier->fileName.Length() > 0) {
    requestedCursor.CopyFrom(*identifier);
    cursorPending = 1;
  } else if (GetCursor() != LoadCursor(nullptr, IDC_ARROW)) {
    cursorPending = 1;
  }
}

void ORVRunView::ApplyCursor() {
  ORVExternalResourceIdentifier id;
  id.CopyFrom(requestedCursor);
  if (gORVApp && gORVApp->IsBusy()) {
    // The busy cursor replaces the request in the local copy only, so the requested one returns at
    // the first pass after the application is no longer busy.
    if (auto* publication = dynamic_cast<ORVPublication*>(gORVApp->GetPublication()))
      if (auto* p = publication->GetPublicationProperties()) id.CopyFrom(p->busyCursor);
  }
  // No loading when the wanted cursor is already showing or none is named. In the second case the
  // last cursor set here is put back if something else has changed it.
  if ((GetCursor() == cursorHandle && id.IsEqual(appliedCursor)) || id.fileName.Length() == 0) {
    if (cursorHandle && GetCursor() != cursorHandle) SetCursor(cursorHandle);
  } else {
    const char* name = id.fileName.CStrOrEmpty();
    HCURSOR handle = nullptr;
    if (name[0] == '%') {
      // The digits after the percent sign are hexadecimal: "%7F00" gives 32512, the number of the
      // standard arrow. Text that is no number gives 0 and is refused below.
      long number = std::strtol(name + 1, nullptr, 16);
      // A number the platform has no cursor for leaves the cursor alone
      // rather than hiding it.
      if (number > 0 && number <= 0xFFFF) handle = LoadCursor(nullptr, MAKEINTRESOURCE(number));
    } else {
      ORVFileManager* files = gORVApp ? gORVApp->GetFileManager() : nullptr;
      KZString path;
      if (files && files->ResolvePath(id, path) && path.Length() > 0) {
        std::error_code ec;
        // The error code form does not throw, so an unreadable path just leaves the handle null.
        if (std::filesystem::is_regular_file(path.CStr(), ec)) handle = LoadCursorFromFile(path.CStr());
      }
    }
    if (handle) {
      SetCursor(handle);
      cursorHandle = handle;
    }
    // Recorded even when loading failed, so a missing file is not tried again on each pass while
    // the cursor stays the same.
    appliedCursor.CopyFrom(id);
  }
  cursorPending = 0;
}

// ---- palette -------------------------------------------------------------

int32_t ORVRunView::OnQueryNewPalette(WPARAM, LPARAM) {
  if (!window) return 1;
  HDC dc = GetDC(window);
  if (dc) {
    ORVDrawContext context(dc, this);
    // Realizing maps the palette's colours onto the system palette; without an application palette
    // there is nothing to do.
    if (HPALETTE palette = ApplicationPalette()) {
      context.SelectPalette(palette);
      context.RealizePalette();
      context.ReleasePalette();
    }
  }
  ReleaseDC(window, dc);
  return 1;
}

int32_t ORVRunView::OnPaletteChanged(WPARAM wParam, LPARAM lParam) {
  // For this message wParam names the window that caused the change. Answering one's own change
  // would realize the palette again and again.
  if (!window || reinterpret_cast<HWND>(wParam) == window) return 0;
  OnQueryNewPalette(wParam, lParam);
  return 0;
}
