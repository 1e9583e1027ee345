#include "objects/page_objects.h"

#include "graphics/run_view.h"
#include "graphics/screen_buffer.h"
#include "objects/graphical_object.h"
#include "runtime/page_instance.h"

namespace orv {

void PreparePageObjects(ORVPageInstance* instance, ORVRunView* view) {
  if (!instance) return;
  // The buffer still holds the page shown before: where the new page has
  // no object, the old pixels would stay.
  if (ORVScreenBuffer* buffer = view ? view->GetScreenBuffer() : nullptr) buffer->InvalidateAll();
  // Surfaces follow from the flags, and a level's flags depend on all of
  // its children: every flag first, then every surface.
  ORVGraphicalObject::ComputeChildFlags(instance);
  ORVGraphicalObject::CreateChildSurfaces(instance);
}

}  // namespace orv
