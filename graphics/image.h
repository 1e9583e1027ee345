// Images: picture resources that page objects draw into a rectangle. A
// device-independent bitmap held by the resource manager, the first frame of
// a picture in the internal format, or a metafile (metafile_image.h), each
// drawn by draw mode (own size, stretched or fitted, tiled, centred) with a
// colour or palette-index key made transparent. Users count their uses: the
// first Acquire loads the picture, the last Release frees it.
#pragma once

#include <cstdint>
#include <memory>

#include "library/rect.h"
#include "platform/gdi/gdi.h"

class ORVDib;
class ORVDrawContext;
class ORVInternalImageReader;

// Read as part of a graphical object's properties: nine int32 in this order.
struct ORVImageDrawParams {
  enum DrawMode : int32_t { kOwnSize = 0, kIntoTarget = 1, kTiled = 2, kCentred = 3 };
  enum Transparency : int32_t { kOpaque = 0, kColourKey = 1, kIndexKey = 2 };

  ORVRect source{0, 0, -1, -1};
  int32_t drawMode = kIntoTarget;
  int32_t transparency = kOpaque;
  int32_t paletteIndex = 0;
  int32_t transparentColour = 0xFF00FF;
  int32_t keepAspect = 1;

  void Assign(const ORVImageDrawParams& other) { *this = other; }
};

class ORVGfxImage {
 public:
  explicit ORVGfxImage(const ORVImageDrawParams& params) { drawParams.Assign(params); }
  virtual ~ORVGfxImage() = default;
  ORVGfxImage(const ORVGfxImage&) = delete;
  ORVGfxImage& operator=(const ORVGfxImage&) = delete;

  virtual BOOL Draw(ORVDrawContext& context, const ORVRect& target, const ORVRect& clip) = 0;
  virtual void GetSize(int32_t& width, int32_t& height, int32_t& bitsPerPixel) = 0;
  virtual BOOL Acquire() {
    ++useCount;
    return TRUE;
  }
  virtual void Release() {
    if (useCount > 0) --useCount;
  }
  // TRUE when (x, y) in target lands on an opaque pixel.
  virtual BOOL HitTest(int32_t x, int32_t y, const ORVRect& target);
  // -1: none.
  virtual int32_t GetTransparentColour() { return -1; }
  virtual BOOL MatchesAppPalette() = 0;

  int32_t GetUseCount() const { return useCount; }
  const ORVImageDrawParams& GetDrawParams() const { return drawParams; }

 protected:
  int32_t useCount = 0;
  ORVImageDrawParams drawParams;
};

// Every DIB-based image: draws, measures and hit-tests the DIB its kind holds.
class ORVDIBImage : public ORVGfxImage {
 public:
  using ORVGfxImage::ORVGfxImage;

  BOOL Draw(ORVDrawContext& context, const ORVRect& target, const ORVRect& clip) override;
  void GetSize(int32_t& width, int32_t& height, int32_t& bitsPerPixel) override;
  BOOL HitTest(int32_t x, int32_t y, const ORVRect& target) override;
  BOOL MatchesAppPalette() override;

  // Null while the picture is not loaded.
  virtual ORVDib* GetDib() = 0;
  virtual ORVDib* GetMaskDib() = 0;

 private:
  void DrawPiece(ORVDrawContext& context, const ORVRect& target, const ORVRect& source);
  BOOL PixelHits(int64_t x, int64_t y);
  bool Transparent() const;
};

// A picture resource of type 2: a packed DIB in the resource's data, drawn
// straight from the locked data while the image is used.
class ORVDIBResourceImage : public ORVDIBImage {
 public:
  ORVDIBResourceImage(int32_t resource, const ORVImageDrawParams& params);
  ~ORVDIBResourceImage() override;

  BOOL Acquire() override;
  void Release() override;
  int32_t GetTransparentColour() override { return fileKey; }
  ORVDib* GetDib() override { return picture.get(); }
  ORVDib* GetMaskDib() override { return mask.get(); }

 private:
  void Drop();
  // The key the resource's picture file carries, -1 for none.
  int32_t FileKey();

  int32_t resource;
  int32_t fileKey = -1;
  std::unique_ptr<ORVDib> picture;
  std::unique_ptr<ORVDib> mask;
};

// The first frame of a picture in the internal format.
class ORVInternalImage : public ORVDIBImage {
 public:
  ORVInternalImage(int32_t resource, const ORVImageDrawParams& params);
  ~ORVInternalImage() override;

  BOOL Acquire() override;
  void Release() override;
  ORVDib* GetDib() override;
  ORVDib* GetMaskDib() override;
  ORVInternalImageReader& GetReader() { return *reader; }

 private:
  std::unique_ptr<ORVInternalImageReader> reader;
};

namespace orv::graphics {

// The header of a packed DIB in a block of `length` bytes when the block
// holds all of it (40-byte header, a depth a DIB has, its colour table and
// rows); null otherwise.
const BITMAPINFO* CheckedPackedDib(const uint8_t* data, uint64_t length);

}  // namespace orv::graphics
