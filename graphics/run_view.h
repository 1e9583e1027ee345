// The on-screen view a publication plays in: it shows one page instance at a
// time in a window, through a screen buffer holding the page's image. It
// fits the page into the window (size limit, aspect lock, centring,
// scrolling), paints the window from the buffer, runs the page's in- and
// out-transitions, starts the page once its in-transition is over, keeps the
// cursor, a page history and the child windows objects place over the page.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/drawing_surface.h"
#include "graphics/page_history.h"
#include "graphics/surface_links.h"
#include "library/rect.h"
#include "orvfile/resource_identifier.h"
#include "platform/user/user.h"
#include "runtime/action_receiver.h"
#include "runtime/fx_manager.h"
#include "runtime/links.h"
#include "runtime/player.h"
#include "runtime/view.h"

class ORVDrawContext;
class ORVFX;
class ORVGraphicalObjectAction;
class ORVPageInstance;
class ORVScreenBuffer;
class ORVTransitionLink;

namespace orv::classid {
constexpr uint32_t kView = 0u | 3u << 16;
}  // namespace orv::classid

// What a view needs of a running transition effect. The effects are built
// above the views, so their layer hands these over.
struct ORVViewEffectOps {
  BOOL (*isSynchronous)(ORVFX* effect, BOOL pageTransition) = nullptr;
  void (*run)(ORVFX* effect, const ORVRect& rect, BOOL wholePage, BOOL reverse) = nullptr;
  void (*start)(ORVFX* effect, BOOL reverse) = nullptr;
  // The face the screen buffer keeps; the buffer owns the effect from then on.
  ORVTransitionLink* (*asTransition)(ORVFX* effect) = nullptr;
  void (*destroy)(ORVFX* effect) = nullptr;
};

class ORVRunView : public ORVActionReceiver,
                   public ORVDrawingSurface,
                   public ORVView,
                   public ORVViewLink,
                   public ORVPageChangeView,
                   public ORVSurfaceViewLink,
                   public ORVPageContentLink {
 public:
  class ChildWindowCallback {
   public:
    virtual ~ChildWindowCallback() = default;
    // Nonzero when the message was handled.
    virtual int32_t HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  };

  class ChildWindow {
   public:
    virtual ~ChildWindow() { DestroyOwnWindow(); }
    int32_t pageY = 0, pageX = 0;
    int32_t verticalPosition = 0, horizontalPosition = 0;
    HWND window = nullptr;
    ChildWindowCallback* callback = nullptr;  // not owned
    ORVRect rect{0, 0, -1, -1};

   protected:
    // Registers the class when the platform does not know it (a failure is
    // reported as system error 1), makes the child window of parent at rect
    // (failure: 2) and keeps this child in its user data.
    void CreateChildOfClass(const char* className, WNDPROC procedure, HWND parent);
    void DestroyOwnWindow();
  };

  // Called over a page's objects when it enters the view, before its
  // in-transition: the page objects' layer computes their child flags and
  // makes their surfaces.
  typedef void (*PageObjectsPreparer)(ORVPageInstance* instance, ORVRunView* view);
  static void SetPageObjectsPreparer(PageObjectsPreparer preparer);
  static void SetEffectOps(const ORVViewEffectOps& ops);
  // What objects run and free their own show and hide effects with.
  static const ORVViewEffectOps& GetEffectOps();

  explicit ORVRunView(int32_t number);
  ~ORVRunView() override;

  // The abstract view.
  virtual BOOL Initialise() { return TRUE; }
  virtual ORVPageInstance* GetShownInstance() { return pageInstance; }
  HWND GetWindow() override { return window; }
  virtual HDC GetOwnerObject() { return windowDC; }
  virtual ORVScreenBuffer* GetScreenBuffer() { return screenBuffer; }
  virtual BOOL WantsMaskSurfaces() { return FALSE; }
  virtual void PageToWindowRect(ORVRect& rect);
  virtual void PageToWindowPoint(ORVPoint& point);
  virtual void WindowToPageRect(ORVRect& rect);
  virtual void WindowToPagePoint(ORVPoint& point);

  // runtime's ORVView
  ORVObjectCode GetViewCode() override { return code; }
  BOOL IsInteractive() override { return TRUE; }
  void SetPage(ORVPageInstance* instance) override;
  void EnterPage() override;
  void LeavePage(ORVPageInstance* instance) override;
  void InvalidateAll() override;
  ORVDrawingSurface* GetDrawingSurface() override { return this; }

  // ORVViewLink
  ORVActionReceiver* GetReceiver() override { return this; }
  ORVPageInstanceLink* GetPageInstance() override;
  void Refresh() override;
  void PreloadNextPage() override;
  bool TestAndSetIdle() override;
  void ApplyCursor() override;
  LRESULT HandleMessage(HWND, UINT, WPARAM, LPARAM, bool* handled) override {
    if (handled) *handled = false;
    return 1;
  }

  // ORVPageChangeView
  ORVView* GetPageView() override { return this; }
  BOOL HasPage() override { return pageInstance != nullptr; }
  void GetShownPageCode(ORVObjectCode& out) override;
  BOOL HistoryBack(ORVObjectCode& out) override { return history.Back(out); }
  BOOL HistoryForward(ORVObjectCode& out) override { return history.Forward(out); }
  void HistoryPush(const ORVObjectCode& page) override { history.Push(page); }
  BOOL IsTransitionDone() override;

  // ORVSurfaceViewLink
  ORVDrawingSurface* GetSurfaceFace() override { return this; }
  BOOL WantsDibSurfaces() override { return FALSE; }
  ORVPageContentLink* GetPageContent() override { return pageInstance ? this : nullptr; }

  // ORVPageContentLink: the shown instance's graphical children.
  void GetGraphicalChildren(std::vector<ORVGraphicalLink*>& out) override;

  // ORVActionReceiver: CloseView (104) aimed at this view closes its window.
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;

  // The window face of the drawing surface.
  void Flush() override;
  ORVDrawContext* GetDrawContext() override;
  void LockBits(void**, void**, BITMAPINFO**, ORVRect&) override {}
  void LockMaskBits(void**, BITMAPINFO**, ORVRect&) override {}
  void UnlockBits(BOOL) override {}
  int32_t GetBitsPerPixel() override;
  void Scroll(const ORVRect& rect, int32_t dx, int32_t dy, ORVRect& exposed) override;
  void PaintRect(const ORVRect& rect) override;

  // The run view's own operations.
  virtual BOOL CreateChildWindow(const ORVRect& rect, HWND* out, ChildWindowCallback* callback) = 0;
  virtual void DestroyChildWindow(HWND child) = 0;
  virtual void RunTransition(ORVFX* effect, const ORVRect& rect, BOOL wholePage, BOOL reverse);
  virtual ORVFX* CreateObjectTransition(const ORVFXManager::FXParams& params);
  virtual int32_t OnPaint(WPARAM wParam, LPARAM lParam);
  virtual int32_t Resize(int32_t width, int32_t height, BOOL invalidate, BOOL force);
  virtual int32_t OnSize(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnHScroll(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnVScroll(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnMouseWheel(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnQueryNewPalette(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnPaletteChanged(WPARAM wParam, LPARAM lParam);

  // ---- input routing (graphics/run_view_input.cpp) -------------------------
  // Pointer moves go to every visible object, presses to the capture object
  // or the topmost object under the pointer, keys to the focus object or the
  // others from the top. The player's windows route only the focus and timer
  // messages here (a click or a key ends the saver); the button, key and
  // move handlers are for a host that routes input. Their lParam is a
  // client point, or the key's data.
  virtual int32_t OnLButtonDown(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnLButtonUp(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnRButtonDown(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnRButtonUp(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnRButtonDblClk(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnKeyDown(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnKeyUp(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnChar(WPARAM wParam, LPARAM lParam);
  // Edge scrolling, then the move itself.
  virtual int32_t OnMouseMove(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnSetFocus(WPARAM, LPARAM) { return 0; }
  // Sends the releases of whatever is still held.
  virtual int32_t OnKillFocus(WPARAM wParam, LPARAM lParam);
  virtual int32_t OnTimer(WPARAM wParam, LPARAM lParam);
  // Esc, when the publication lets it end the show: TRUE once the exit is asked for.
  virtual BOOL OnUnhandledKey(WPARAM key);
  // lParam holds the window point as two signed 16-bit words.
  virtual int32_t DispatchMouseMove(WPARAM wParam, LPARAM lParam);
  // TRUE when an object took the press or release (verbs 2 to 7).
  virtual BOOL DispatchMouseButton(uint32_t verb);
  // TRUE when an object took the key (verbs 9 to 11).
  virtual BOOL DispatchKey(uint32_t verb, WPARAM key, LPARAM keyData);

  // Objects of the shown page take and give up the focus and the capture;
  // the one that loses either is told so.
  void SetFocusObject(ORVGraphicalLink* object);
  void KillFocusObject(ORVGraphicalLink* object);
  void SetCaptureObject(ORVGraphicalLink* object);
  void ReleaseCaptureObject(ORVGraphicalLink* object);
  ORVGraphicalLink* GetFocusObject() const { return focusObject; }
  ORVGraphicalLink* GetCaptureObject() const { return captureObject; }
  ORVPoint GetPointer() const { return ORVPoint(pointerX, pointerY); }
  bool IsEdgeScrollingActive() const { return edgeScrollingActive; }
  ORVPoint GetEdgeStep() const { return ORVPoint(edgeStepX, edgeStepY); }

 protected:
  BOOL GetEdgeScrollDirection(int32_t x, int32_t y, int32_t& dx, int32_t& dy);
  void StartEdgeScroll(int32_t dx, int32_t dy);
  void StopEdgeScroll();
  void StepEdgeScroll();

 private:
  // The pointer from a button message's client point (unsigned words),
  // then the press or release dispatched there.
  int32_t ButtonAt(LPARAM lParam, uint32_t verb);
  // Addresses an input action to the object, from this view and its page.
  void AimAt(ORVObjectAction& action, ORVGraphicalLink* object);
  // A pointer action at the pointer, with these modifier bits.
  void FillPointerAction(ORVGraphicalObjectAction& action, uint32_t verb, int32_t modifiers);
  // Offers the object a pointer action (focus lost, capture released).
  BOOL OfferPointerAction(ORVGraphicalLink* object, uint32_t verb);
  BOOL Offer(ORVObjectAction& action, ORVGraphicalLink* object);
  // ---- end of input routing -------------------------------------------------

 public:
  void RequestSyntheticMouseMove() { syntheticMovePending = true; }
  void RequestCursor(const ORVExternalResourceIdentifier* identifier);
  void UpdateBufferBounds();
  void RecordChildWindowPositions();
  void MoveChildWindows(int32_t h, int32_t v);

  // State, for the player view and tests.
  const ORVRect& GetPageRect() const { return pageRect; }
  const ORVRect& GetClientRectangle() const { return clientRect; }
  int32_t GetXOffset() const { return xOffset; }
  int32_t GetYOffset() const { return yOffset; }
  COLORREF GetBackgroundColour() const { return backgroundColour; }
  bool IsPageStarted() const { return pageStarted != 0; }
  bool IsPageEntered() const { return pageEntered; }
  const ORVPageHistory& GetHistory() const { return history; }
  HCURSOR GetCursorHandle() const { return cursorHandle; }
  const ORVExternalResourceIdentifier& GetAppliedCursor() const { return appliedCursor; }
  const std::vector<ChildWindow*>& GetChildWindows() const { return childWindows; }

 protected:
  void StartPage();
  void FillMargins(HDC dc, const RECT& paint);
  void FillWithColour(ORVDrawContext* context, const ORVRect& rect, COLORREF colour);
  void DeleteWindowContext();
  void ScrollBy(int bar, int32_t pos);
  HPALETTE ApplicationPalette();
  // Drops the objects of the page that held focus or capture.
  void ForgetInputObjects();
  void DestroyEffect(ORVFX* effect);
  // Takes the child with that window off the list and deletes it.
  void DeleteChildWindow(HWND child);
  // The procedure of the view windows: their user data holds the run view.
  static LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::vector<ChildWindow*> childWindows;  // owned
  HWND window = nullptr;
  HDC windowDC = nullptr;
  ORVDrawContext* windowContext = nullptr;  // owned
  ORVPageInstance* pageInstance = nullptr;  // not owned
  ORVRect pageRect{0, 0, -1, -1};
  ORVRect clientRect{0, 0, 0, 0};
  ORVRect ownRect{0, 0, -1, -1};
  ORVRect sizeLimit{0, 0, -1, -1};
  int32_t xOffset = 0, yOffset = 0;
  int32_t keepAspect = 0;
  int32_t pointerX = 0, pointerY = 0;
  ORVScreenBuffer* screenBuffer = nullptr;  // owned
  ORVPageHistory history;
  COLORREF backgroundColour = 0xFFFFFF;
  int32_t resizeGuard = 0, refreshGuard = 0;
  ORVExternalResourceIdentifier requestedCursor;
  ORVExternalResourceIdentifier appliedCursor;
  int32_t cursorPending = 1;
  HCURSOR cursorHandle = nullptr;
  ORVGraphicalLink* focusObject = nullptr;    // not owned
  ORVGraphicalLink* captureObject = nullptr;  // not owned
  int32_t pageStarted = 0;
  bool idle = true;
  bool windowFilled = false;
  bool syntheticMovePending = true;
  bool leftHeld = false, rightHeld = false, keyHeld = false;
  int32_t heldKey = 0, heldKeyData = 0;
  bool nextPagePreloaded = false;
  bool pageEntered = false;
  bool edgeScrollingActive = false;
  int32_t edgeStepX = 0, edgeStepY = 0;
  bool edgeScrollingEnabled = false;
};
