// ORVPrinterView: the run view a page is rendered in for printing. Its
// window is never shown: the page is drawn into the view's screen buffer,
// whose pixels the printer takes.
#pragma once

#include <vector>

#include "graphics/run_view.h"

class ORVPrinterView : public ORVRunView {
 public:
  class PrinterViewChildWindow : public ORVRunView::ChildWindow {
   public:
    PrinterViewChildWindow(const ORVRect& rect, HWND parent, ChildWindowCallback* callback);
  };

  static constexpr const char* kClassName = "ORV_VIEW_CLASS";
  static constexpr const char* kChildClassName = "ORV_VIEW_CHILD_CLASS";
  // The code every printer view has.
  static constexpr int32_t kNumber = 2;

  ORVPrinterView();
  ~ORVPrinterView() override;

  // A hidden window owned by owner, sized for a page of rect.
  BOOL CreateViewWindow(HINSTANCE instance, HWND owner, const ORVRect& rect);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

  BOOL IsInteractive() override { return FALSE; }
  void SetPage(ORVPageInstance* instance) override;
  // The page is drawn, never started: a printed page runs none of its
  // events, sounds or timed jumps.
  void EnterPage() override;
  // The view always covers the whole page, whatever its window's size.
  int32_t Resize(int32_t width, int32_t height, BOOL invalidate, BOOL force) override;
  BOOL CreateChildWindow(const ORVRect& rect, HWND* out, ChildWindowCallback* callback) override;
  void DestroyChildWindow(HWND child) override;

  // The page shown goes back to it.
  void ReleasePage();
  void DestroyViewWindow();
  // False once showing a page failed and the window was closed.
  bool IsUsable() const { return window != nullptr; }
  bool HasScreenBuffer() const { return screenBufferMade; }

 private:
  // Repaints the window from the buffer (WM_PAINT).
  LRESULT Paint();

  bool screenBufferMade = false;
};
