// Simple hot spots: an invisible clickable area with nothing of its own
// beyond the hot spot, or a container for other page objects.
#pragma once

#include <cstdint>

#include "objects/hot_spot.h"

class ORVSimpleHotSpot : public ORVHotSpot {
 public:
  // The hot-spot record; it is never cloned on its own.
  class ORVSimpleHotSpotProperties : public ORVHotSpot::ORVHotSpotProperties {
   public:
    ORVObjectProperties* Clone() const override { return nullptr; }
  };

  ORVSimpleHotSpot(uint32_t classId, int32_t number) : ORVHotSpot(classId, number) {}
  ~ORVSimpleHotSpot() override = default;

 protected:
  ORVSimpleHotSpot(const ORVSimpleHotSpot& source) : ORVHotSpot(source) {}
};

class ORVPlayerSimpleHotSpot : public ORVSimpleHotSpot {
 public:
  ORVPlayerSimpleHotSpot(uint32_t classId, int32_t number) : ORVSimpleHotSpot(classId, number) {}
  ~ORVPlayerSimpleHotSpot() override = default;

  ORVObject* Clone() const override;
  ORVSimpleHotSpotProperties* GetSimpleHotSpotProperties() { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }

 private:
  ORVPlayerSimpleHotSpot(const ORVPlayerSimpleHotSpot& source);

  ORVSimpleHotSpotProperties properties;
};
