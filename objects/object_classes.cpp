#include "objects/object_classes.h"

#include "orvfile/class_registry.h"

namespace orv {

void RegisterObjectClasses() {}

}  // namespace orv
