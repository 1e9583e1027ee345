/*
 * Creates effects by name and checks which class comes out. ConnectEffects is called before the
 * manager and the ops table are used. Each row of the table then goes through CreateEffect, and
 * the result is null for a name that stands for no effect, or an object identified by its dynamic
 * type and given back through ops.destroy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "graphics/fx_blind.h"
#include "graphics/fx_block.h"
#include "graphics/fx_fade.h"
#include "graphics/fx_jigsaw.h"
#include "graphics/fx_pixel.h"
#include "graphics/fx_registration.h"
#include "graphics/fx_scroll.h"
#include "graphics/fx_shape.h"
#include "graphics/fx_slide.h"
#include "graphics/fx_zoom.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

TEST(FXRegistration, NamesCreateTheirEffectsInAnyCase) {
  graphics_test::TestApp app;
  orv::graphics::ConnectEffects();
  ORVPlayerFXManager manager;
  graphics_test::RecordingSurface target(ORVRect(0, 0, 8, 8), FALSE, TRUE, nullptr, nullptr);
  graphics_test::RecordingSurface image(ORVRect(0, 0, 8, 8), FALSE, TRUE, nullptr, &target);
  struct Case {
    const char* name;
    const std::type_info* type;  // null: no effect
  };
  const Case cases[] = {{"Fade", &typeid(ORVFadeFX)},   {"PIXEL", &typeid(ORVPixelFX)},
                        {"blind", &typeid(ORVBlindFX)}, {"Scroll", &typeid(ORVScrollFX)},
                        {"Slide", &typeid(ORVSlideFX)}, {"jigsaw", &typeid(ORVJigsawFX)},
                        {"BLOCK", &typeid(ORVBlockFX)}, {"Zoom", &typeid(ORVZoomFX)},
                        {"shape", &typeid(ORVShapeFX)}, {"Wipe", nullptr},
                        {"Scroll/Wipe", nullptr},       {"", nullptr}};
  const ORVViewEffectOps& ops = ORVRunView::GetEffectOps();
  // A missing entry stops the test here, before the loop would call through a null pointer.
  ASSERT_TRUE(ops.destroy && ops.asTransition && ops.start && ops.run && ops.isSynchronous);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ORVFXManager::FXParams params;
    params.name = ORVString(c.name);
    ORVFX* fx = manager.CreateEffect(params, &image, nullptr, &target);
    if (!c.type) {
      EXPECT_EQ(fx, nullptr);
      continue;
    }
    // Fatal on purpose: typeid on a dereferenced null pointer throws instead of comparing.
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(typeid(*fx), *c.type);
    // The cast applies any address shift between the effect and its ORVTransitionLink base, and
    // the table's function has to arrive at the same address.
    EXPECT_EQ(ops.asTransition(fx), static_cast<ORVTransitionLink*>(fx));
    ops.destroy(fx);
  }
}

}  // namespace
