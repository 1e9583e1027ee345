// Images: hot spots whose look is their graphical record's picture, drawn
// as every graphical object draws it. They add only their answers to the
// layout: a picture drawn at its own size does not stretch.
#pragma once

#include <cstdint>

#include "objects/hot_spot.h"

class ORVImage : public ORVHotSpot {
 public:
  // The hot-spot record; it is never cloned on its own.
  class ORVImageProperties : public ORVHotSpot::ORVHotSpotProperties {
   public:
    ORVObjectProperties* Clone() const override { return nullptr; }
  };

  ORVImage(uint32_t classId, int32_t number) : ORVHotSpot(classId, number) {}
  ~ORVImage() override = default;

  // Whether the picture is drawn other than at its own size.
  BOOL IsWidthStretchable() override;
  BOOL IsHeightStretchable() override;

  virtual ORVImageProperties* GetImageProperties() = 0;

 protected:
  ORVImage(const ORVImage& source) : ORVHotSpot(source) {}
};

// Both image class codes make this object.
class ORVPlayerImage : public ORVImage {
 public:
  ORVPlayerImage(uint32_t classId, int32_t number) : ORVImage(classId, number) {}
  ~ORVPlayerImage() override = default;

  ORVObject* Clone() const override;
  ORVImageProperties* GetImageProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }

 private:
  ORVPlayerImage(const ORVPlayerImage& source);

  ORVImageProperties properties;
};
