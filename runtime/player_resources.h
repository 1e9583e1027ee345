// The player's resources: its dialog templates and string table, made in
// code and registered with the window system at start-up.
#pragma once

namespace orv {

void RegisterPlayerResources();

}  // namespace orv
