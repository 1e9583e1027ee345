#include "objects/object_classes.h"

#include "graphics/run_view.h"
#include "objects/animation_controller.h"
#include "objects/background.h"
#include "objects/border.h"
#include "objects/frame.h"
#include "objects/layout_manager.h"
#include "objects/page_objects.h"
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
  // Backgrounds and borders.
  registry->Register(1, 0, FromFile<ORVPlayerBackground>);
  registry->Register(1, 9, FromFile<ORVPlayerBorder>);
  // Page instances lay their objects out along guide lines.
  ORVContainerLayout::SetFactory(MakeGraphicalLayout);
  // Entering a page prepares its objects' flags and surfaces.
  ORVRunView::SetPageObjectsPreparer(PreparePageObjects);
}

}  // namespace orv
