#include "objects/object_classes.h"

#include "graphics/run_view.h"
#include "objects/animation_controller.h"
#include "objects/background.h"
#include "objects/border.h"
#include "objects/browser.h"
#include "objects/button.h"
#include "objects/frame.h"
#include "objects/image.h"
#include "objects/layout_manager.h"
#include "objects/page_objects.h"
#include "objects/scrollbar.h"
#include "objects/simple_hot_spot.h"
#include "objects/slide_show.h"
#include "orvfile/class_registry.h"
#include "runtime/page_instance.h"

namespace orv {

namespace {

template <typename T>
ORVCodedObject* FromFile(uint32_t classId, int32_t number) {
  return new T(classId, number);
}

}  // namespace

void RegisterObjectClasses() {
  ORVClassRegistry* registry = ORVClassRegistry::Instance();
  registry->Register(1, 1, FromFile<ORVPlayerFrame>);
  registry->Register(0, 9, FromFile<ORVPlayerAnimationController>);
  // Buttons, images (two class codes, one kind) and simple hot spots.
  registry->Register(1, 2, FromFile<ORVPlayerButton>);
  registry->Register(1, 3, FromFile<ORVPlayerImage>);
  registry->Register(1, 6, FromFile<ORVPlayerImage>);
  registry->Register(1, 7, FromFile<ORVPlayerSimpleHotSpot>);
  // Slide shows.
  registry->Register(1, 8, FromFile<ORVPlayerSlideshow>);
  // Backgrounds and borders.
  registry->Register(1, 0, FromFile<ORVPlayerBackground>);
  registry->Register(1, 9, FromFile<ORVPlayerBorder>);
  // Browsers.
  registry->Register(1, 17, FromFile<ORVPlayerBrowser>);
  // Scroll bars and the scroll actions they exchange with their targets.
  registry->Register(1, 16, FromFile<ORVPlayerScrollbar>);
  registry->Register(3, 13, FromFile<ORVScrollbarObjectAction>);
  // Page instances lay their objects out along guide lines.
  ORVContainerLayout::SetFactory(MakeGraphicalLayout);
  // Entering a page prepares its objects' flags and surfaces.
  ORVRunView::SetPageObjectsPreparer(PreparePageObjects);
}

}  // namespace orv
