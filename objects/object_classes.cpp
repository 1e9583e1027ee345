#include "objects/object_classes.h"

#include "graphics/run_view.h"
#include "objects/page_objects.h"
#include "orvfile/class_registry.h"

namespace orv {

void RegisterObjectClasses() {
  // Entering a page prepares its objects' flags and surfaces.
  ORVRunView::SetPageObjectsPreparer(PreparePageObjects);
}

}  // namespace orv
