// ORVMetaFileImage: a Windows or enhanced metafile from a picture resource,
// played into the target rectangle. It is made from the resource's data at
// construction and held until the image goes.
#pragma once

#include "graphics/image.h"
#include "platform/gdi/metafile.h"

class ORVMetaFileImage : public ORVGfxImage {
 public:
  // The size starts as defaultRect's (the object's rectangle) and becomes
  // the metafile's own when its header gives one.
  ORVMetaFileImage(int32_t resource, const ORVImageDrawParams& params, bool enhanced, const ORVRect& defaultRect);
  ~ORVMetaFileImage() override;

  BOOL Draw(ORVDrawContext& context, const ORVRect& target, const ORVRect& clip) override;
  void GetSize(int32_t& width, int32_t& height, int32_t& bitsPerPixel) override;
  BOOL MatchesAppPalette() override { return TRUE; }

  bool HasMetafile() const { return enhanced ? enhancedMetafile != nullptr : windowsMetafile != nullptr; }

 private:
  void LoadEnhanced(const BYTE* data, uint32_t length);
  void LoadWindows(const BYTE* data, uint32_t length);

  HENHMETAFILE enhancedMetafile = nullptr;
  HMETAFILE windowsMetafile = nullptr;
  bool enhanced;
  int32_t width;
  int32_t height;
};
