/*
 * Connects the effect classes to the player's manager and to the views through callbacks.
 * ConnectEffects installs both sides: the function that fills a manager with named factories, and
 * the table of operations by which a view runs, starts, queries and destroys an effect.
 */
#include "graphics/fx_registration.h"

#include "graphics/fx_blind.h"
#include "graphics/fx_block.h"
#include "graphics/fx_fade.h"
#include "graphics/fx_jigsaw.h"
#include "graphics/fx_pixel.h"
#include "graphics/fx_scroll.h"
#include "graphics/fx_shape.h"
#include "graphics/fx_slide.h"
#include "graphics/fx_zoom.h"
#include "graphics/timed_fx.h"

namespace orv::graphics {

void RegisterEffectsWith(ORVFXManager& manager) {
  manager.RegisterEffect("Fade", "Fade", &ORVFadeFX::Create);
  manager.RegisterEffect("Pixel", "Pixel", &ORVPixelFX::Create);
  manager.RegisterEffect("Blind", "Blind", &ORVBlindFX::Create);
  manager.RegisterEffect("Jigsaw", "Jigsaw", &CreateJigsawFX);
  manager.RegisterEffect("Scroll", "Scroll/Wipe", &ORVScrollFX::Create);
  manager.RegisterEffect("Block", "Block", &CreateBlockFX);
  manager.RegisterEffect("Slide", "Slide", &ORVSlideFX::Create);
  manager.RegisterEffect("Zoom", "Zoom", &CreateZoomFX);
  manager.RegisterEffect("Shape", "Shape", &CreateShapeFX);
}

ORVViewEffectOps GetViewEffectOps() {
  ORVViewEffectOps ops;
  ops.isSynchronous = [](ORVFX* e, BOOL page) -> BOOL { return e->IsSynchronous(page); };
  ops.run = [](ORVFX* e, const ORVRect& rect, BOOL wholePage, BOOL reverse) { e->Run(rect, wholePage, reverse); };
  ops.start = [](ORVFX* e, BOOL reverse) { e->Start(reverse); };
  // The conversion to the base class happens here, where the full type of ORVFX is known.
  ops.asTransition = [](ORVFX* e) -> ORVTransitionLink* { return e; };
  // Effects handed to this must come from new, as the Create functions here make them.
  ops.destroy = [](ORVFX* e) { delete e; };
  return ops;
}

void ConnectEffects() {
  // Only the function's address is passed; nothing is registered until it is called with a
  // manager.
  ORVPlayerFXManager::SetEffectRegistration(&RegisterEffectsWith);
  ORVRunView::SetEffectOps(GetViewEffectOps());
}

}  // namespace orv::graphics
