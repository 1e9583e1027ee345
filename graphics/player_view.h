// The player's run view: over the saver window (the main view) or over a
// window of class "ORV_VIEW_CLASS" of its own (a chapter with its own
// window). It routes a fixed set of window messages to the run view, answers
// the close box, and keeps the "ORV_VIEW_CHILD" windows objects place over
// the page.
#pragma once

#include "graphics/run_view.h"

class ORVPlayerView : public ORVRunView {
 public:
  class PlayerViewChildWindow : public ORVRunView::ChildWindow {
   public:
    PlayerViewChildWindow(const ORVRect& rect, HWND parent, ChildWindowCallback* callback);
  };

  static constexpr const char* kClassName = "ORV_VIEW_CLASS";
  static constexpr const char* kChildClassName = "ORV_VIEW_CHILD";

  // A view that makes and owns its window (CreateViewWindow).
  explicit ORVPlayerView(int32_t number);
  // A view over an existing window, which it never destroys.
  ORVPlayerView(int32_t number, HWND existing);
  ~ORVPlayerView() override;

  BOOL CreateViewWindow(HINSTANCE instance, HWND parent, uint32_t style);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

  void SetPage(ORVPageInstance* instance) override;
  void EnterPage() override { ORVRunView::EnterPage(); }
  void LeavePage(ORVPageInstance* instance) override { ORVRunView::LeavePage(instance); }
  BOOL CreateChildWindow(const ORVRect& rect, HWND* out, ChildWindowCallback* callback) override;
  void DestroyChildWindow(HWND child) override;

  bool IsWindowPlaced() const { return windowPlaced != 0; }
  bool OwnsWindow() const { return ownsWindow; }
  bool IsEdgeScrollingEnabled() const { return edgeScrollingEnabled; }

 private:
  int32_t OnCloseBox();
  void RemoveScrollBars();

  int32_t windowPlaced = 0;
  bool ownsWindow = false;
};

// The style a view window is made with from a record's style.
uint32_t ORVViewWindowStyle(uint32_t style);
