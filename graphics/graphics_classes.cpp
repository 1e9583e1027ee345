#include "graphics/graphics_classes.h"

#include "graphics/player_view.h"
#include "runtime/player.h"
#include "runtime/player_app.h"

namespace {

ORVViewLink* MakeSaverView(HWND saverWindow) {
  auto* view = new ORVPlayerView(1, saverWindow);
  view->Initialise();
  return view;
}

ORVViewLink* MakeWindowedView(const ORVViewRequest& request) {
  auto* view = new ORVPlayerView(request.code.number);
  view->CreateViewWindow(request.instance, request.parent, request.style);
  view->Initialise();
  return view;
}

}  // namespace

namespace orv {

void RegisterGraphicsClasses() {
  ORVPlayerApp::SetSaverViewFactory(MakeSaverView);
  ORVPlayer::SetViewMaker(MakeWindowedView);
}

}  // namespace orv
