/*
 * Registers a factory under the pair 1, 4 that builds an ORVPlayerText for each request.
 */
#include "text/text_classes.h"

#include "orvfile/class_registry.h"
#include "text/text_object.h"

namespace orv {

void RegisterTextClasses() {
  ORVClassRegistry::Instance()->Register(1, 4, [](uint32_t classId, int32_t number) -> ORVCodedObject* {
    return new ORVPlayerText(classId, number);
  });
}

}  // namespace orv
