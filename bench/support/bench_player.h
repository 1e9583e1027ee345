// A player over the whole core for the benchmarks: its own queue, no
// window of its own, and the publication named by a path as it is.
#pragma once

#include <string>

#include "graphics/run_view.h"
#include "orvfile/resource_identifier.h"
#include "runtime/event_queue.h"
#include "runtime/object_action.h"
#include "platform/user/user.h"
#include "runtime/player_app.h"

namespace orv::bench {

class BenchPlayer : public ORVPlayerApp {
 public:
  BenchPlayer() : ORVPlayerApp(nullptr) { eventQueue = new ORVEventQ; }
  ~BenchPlayer() override { CloseViews(); }

  // A topmost saver window of the desktop's size, attached as the player's.
  HWND AttachNewSaverWindow(const char* className, int width, int height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    HWND saver = CreateWindowEx(WS_EX_TOPMOST, className, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                nullptr, nullptr, nullptr);
    SetSaverWindow(saver);
    AttachSaverWindow();
    return saver;
  }

  // The main view, once a page is shown.
  ORVRunView* MainView() { return runViews.empty() ? nullptr : dynamic_cast<ORVRunView*>(runViews.front()); }

  bool Open(const std::string& path) {
    NamePublicationFile(path);
    return ReadPublication();
  }
  // Shows that page of the publication in the main view.
  BOOL Go(int32_t page) {
    ORVPlayerGotoPageAction go(orv::action::kGoToPage, ORVObjectCode(0, 4, page));
    go.viewCode = orv::code::kMainView;
    return GoToPage(&go);
  }

 protected:
  void NamePublicationFile(const std::string& path) {
    ORVExternalResourceIdentifier id;
    id.fileName = path.c_str();
    id.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
    MakePublicationFile(id);
  }
};

}  // namespace orv::bench
