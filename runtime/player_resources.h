// The player's resources: its dialog templates and string table, made in
// code and registered with the window system at start-up.
#pragma once

namespace orv {

// Ids in the player's string table.
namespace strid {
constexpr unsigned kClearBookmarks = 2;
constexpr unsigned kWrongPassword = 1800;
constexpr unsigned kConnectToInternet = 61559;
constexpr unsigned kWarning = 61560;
}  // namespace strid

void RegisterPlayerResources();

}  // namespace orv
