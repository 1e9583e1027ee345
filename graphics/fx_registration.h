// The effects by name for the player's manager, and what the views need of
// a running effect; both handed over once at start-up.
#pragma once

#include "graphics/run_view.h"
#include "runtime/fx_manager.h"

namespace orv::graphics {
void RegisterEffectsWith(ORVFXManager& manager);
ORVViewEffectOps GetViewEffectOps();
// Sets both seams: ORVPlayerFXManager's registration and the views' ops.
void ConnectEffects();
}  // namespace orv::graphics
