/*
 * Clones a simple hot spot by copying its base and then its record.
 */
#include "objects/simple_hot_spot.h"

ORVPlayerSimpleHotSpot::ORVPlayerSimpleHotSpot(const ORVPlayerSimpleHotSpot& source) : ORVSimpleHotSpot(source) {
  properties.CopyFrom(source.properties);
}

ORVObject* ORVPlayerSimpleHotSpot::Clone() const { return new ORVPlayerSimpleHotSpot(*this); }
