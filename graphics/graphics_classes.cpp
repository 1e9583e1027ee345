/*
 * Supplies the player core with functions that build views and palettes. RegisterGraphicsClasses
 * stores them in the core's classes, which can then create these objects through function
 * pointers. It has to run before the core asks for a view or a publication palette.
 */
#include "graphics/graphics_classes.h"

#include <vector>

#include "graphics/palette.h"
#include "graphics/player_view.h"
#include "runtime/player.h"
#include "runtime/player_app.h"
#include "runtime/publication.h"

namespace {

// The publication's palette: the stored entries (blue, green, red,
// reserved in each word's bytes, low first), or the default palette when
// there are none.
ORVPalette* MakePublicationPalette(const std::vector<uint32_t>* entries) {
  if (!entries || entries->empty()) {
    auto* palette = new ORVPalette;
    palette->SetDefault();
    return palette;
  }
  std::vector<RGBQUAD> table(entries->size());
  for (size_t i = 0; i < entries->size(); ++i) {
    // For example, 0x00FF8040 gives blue 0x40, green 0x80 and red 0xFF.
    uint32_t e = (*entries)[i];
    table[i].rgbBlue = static_cast<BYTE>(e);
    table[i].rgbGreen = static_cast<BYTE>(e >> 8);
    table[i].rgbRed = static_cast<BYTE>(e >> 16);
    table[i].rgbReserved = static_cast<BYTE>(e >> 24);
  }
  return new ORVPalette(table.data(), static_cast<int32_t>(table.size()));
}

// Frees what MakePublicationPalette allocated; the two are registered as a pair.
void DeletePublicationPalette(ORVPalette* palette) { delete palette; }

ORVViewLink* MakeSaverView(HWND saverWindow) {
  auto* view = new ORVPlayerView(1, saverWindow);
  view->Initialise();
  return view;
}

ORVViewLink* MakeWindowedView(const ORVViewRequest& request) {
  auto* view = new ORVPlayerView(request.code.number);
  // The view needs its window before Initialise; the saver view is handed an existing one in its
  // constructor instead.
  view->CreateViewWindow(request.instance, request.parent, request.style);
  view->Initialise();
  return view;
}

}  // namespace

namespace orv {

void RegisterGraphicsClasses() {
  ORVPlayerApp::SetSaverViewFactory(MakeSaverView);
  ORVPlayer::SetViewMaker(MakeWindowedView);
  ORVPlayerPublication::SetPaletteMaker(MakePublicationPalette, DeletePublicationPalette);
}

}  // namespace orv
