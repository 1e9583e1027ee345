#include "objects/object_classes.h"

#include "graphics/run_view.h"
#include "objects/layout_manager.h"
#include "objects/page_objects.h"
#include "orvfile/class_registry.h"
#include "runtime/page_instance.h"

namespace orv {

void RegisterObjectClasses() {
  // Page instances lay their objects out along guide lines.
  ORVContainerLayout::SetFactory(MakeGraphicalLayout);
  // Entering a page prepares its objects' flags and surfaces.
  ORVRunView::SetPageObjectsPreparer(PreparePageObjects);
}

}  // namespace orv
