/*
 * Derives one stretch answer for both axes from the draw mode, and clones a picture with its
 * record.
 */
#include "objects/image.h"

#include "graphics/image.h"
#include "objects/graphical_properties.h"

BOOL ORVImage::IsWidthStretchable() {
  ORVImageProperties* p = GetImageProperties();
  return p && p->imageDrawParams.drawMode != ORVImageDrawParams::kOwnSize ? TRUE : FALSE;
}

BOOL ORVImage::IsHeightStretchable() { return IsWidthStretchable(); }

ORVPlayerImage::ORVPlayerImage(const ORVPlayerImage& source) : ORVImage(source) {
  // The record is constructed after the base, so it is copied here.
  properties.CopyFrom(source.properties);
}

ORVObject* ORVPlayerImage::Clone() const { return new ORVPlayerImage(*this); }
