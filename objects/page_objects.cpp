#include "objects/page_objects.h"

#include "runtime/page_instance.h"

namespace orv {

void PreparePageObjects(ORVPageInstance* instance, ORVRunView*) {
  if (!instance) return;
}

}  // namespace orv
