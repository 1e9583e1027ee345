/*
 * Turns the bytes of a locked resource into a GDI metafile handle and plays that handle on each
 * Draw. The constructor picks the enhanced or the Windows loader, and each loader may replace the
 * default size with the one in its header. When no handle results, the object still exists, but
 * Draw answers FALSE.
 */
#include "graphics/metafile_image.h"

#include <cstring>

#include "graphics/draw_context.h"
#include "orvfile/resource_manager.h"
#include "runtime/app.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kPlaceableHeaderBytes = 22;
constexpr uint32_t kWindowsHeaderBytes = 18;
constexpr uint32_t kEnhancedHeaderBytes = 100;

uint32_t U32At(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

int16_t I16At(const BYTE* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

}  // namespace

ORVMetaFileImage::ORVMetaFileImage(int32_t resource, const ORVImageDrawParams& params, bool enhanced,
                                   const ORVRect& defaultRect)
    : ORVGfxImage(params), enhanced(enhanced), width(defaultRect.Width()), height(defaultRect.Height()) {
  ORVResourceManager* manager = gORVApp ? gORVApp->GetResourceManager() : nullptr;
  if (manager && manager->LockResource(resource)) {
    BYTE* data = nullptr;
    uint32_t length = 0;
    manager->GetResourceData(resource, data, length);
    if (data) {
      if (enhanced) LoadEnhanced(data, length);
      else LoadWindows(data, length);
    }
    // The resource can be unlocked here because GDI builds its own metafile from the bytes.
    manager->UnlockResource(resource);
  }
  Acquire();
}

// Uses still counted are released before the handles are deleted.
ORVMetaFileImage::~ORVMetaFileImage() {
  while (useCount > 0) Release();
  if (enhancedMetafile) DeleteEnhMetaFile(enhancedMetafile);
  if (windowsMetafile) DeleteMetaFile(windowsMetafile);
}

void ORVMetaFileImage::LoadEnhanced(const BYTE* data, uint32_t length) {
  if (length <= kEnhancedHeaderBytes) return;
  enhancedMetafile = SetEnhMetaFileBits(length, data);
  ENHMETAHEADER header{};
  if (enhancedMetafile && GetEnhMetaFileHeader(enhancedMetafile, kEnhancedHeaderBytes, &header)) {
    // The 64-bit difference keeps extreme bounds from overflowing before the clamp.
    width = ClampToInt32(int64_t(header.rclBounds.right) - header.rclBounds.left);
    height = ClampToInt32(int64_t(header.rclBounds.bottom) - header.rclBounds.top);
  }
}

void ORVMetaFileImage::LoadWindows(const BYTE* data, uint32_t length) {
  // More than 40 bytes means that at least 19 remain after a 22-byte placeable header, so the
  // subtraction below cannot wrap.
  if (length <= 40) return;
  if (U32At(data) == kPlaceableKey) {
    // The placeable header holds left, top, right and bottom as 16-bit values from byte 6. GDI
    // does not take this header, so it is skipped afterwards.
    width = int32_t(I16At(data + 10)) - I16At(data + 6);
    height = int32_t(I16At(data + 12)) - I16At(data + 8);
    data += kPlaceableHeaderBytes;
    length -= kPlaceableHeaderBytes;
  }
  if (length < kWindowsHeaderBytes) return;
  // The Windows header gives the metafile's size in 16-bit words: 500 means 1000 bytes. A size
  // beyond the data held makes no metafile.
  uint64_t bytes = uint64_t(U32At(data + 6)) * 2;
  if (bytes <= length) windowsMetafile = SetMetaFileBitsEx(UINT(bytes), data);
}

BOOL ORVMetaFileImage::Draw(ORVDrawContext& context, const ORVRect& target, const ORVRect& clip) {
  ORVDrawContextState state(context);
  context.SetClipRect(clip);
  ORVRect placed = target;
  // Without keepAspect the metafile is stretched over the whole target.
  if (drawParams.keepAspect) placed.FitAspect(ORVRect(0, 0, width, height), true);
  if (enhanced && enhancedMetafile) {
    context.PlayEnhancedMetaFile(enhancedMetafile, placed);
    return TRUE;
  }
  if (!enhanced && windowsMetafile) {
    context.PlayWindowsMetaFile(windowsMetafile, placed);
    return TRUE;
  }
  return FALSE;
}

void ORVMetaFileImage::GetSize(int32_t& w, int32_t& h, int32_t& bitsPerPixel) {
  w = width;
  h = height;
  bitsPerPixel = -1;
}
