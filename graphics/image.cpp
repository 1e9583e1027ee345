/*
 * Loads picture resources and draws, measures and hit-tests them. Acquire loads on the first use
 * and fills in the source rectangle from the picture's header; Draw and HitTest then work from
 * that rectangle and the DIB and mask of the concrete class, and the last Release frees the
 * picture. HitTest undoes the placement Draw makes, so the two must change together.
 * CheckedPackedDib vets a resource's bytes before a DIB is built on them.
 */
#include "graphics/image.h"

#include <algorithm>
#include <cstring>

#include "graphics/dib.h"
#include "graphics/draw_context.h"
#include "graphics/internal_image_reader.h"
#include "graphics/palette.h"
#include "orvfile/image_file.h"
#include "orvfile/resource_file.h"
#include "orvfile/resource_manager.h"
#include "platform/gdi/dib_geometry.h"
#include "platform/gdi/packed_dib.h"
#include "runtime/app.h"

namespace {

// A flag above the 24 bits of a colour, so one int32 can hold either kind of key: palette index 5
// becomes 0x1000005.
constexpr int32_t kPaletteIndexKey = 0x1000000;

ORVResourceManager* Manager() { return gORVApp ? gORVApp->GetResourceManager() : nullptr; }

// A draw parameter's key as a mask key.
int32_t KeyOf(const ORVImageDrawParams& p) {
  if (p.transparency == ORVImageDrawParams::kColourKey) return p.transparentColour;
  if (p.transparency == ORVImageDrawParams::kIndexKey) return (p.paletteIndex & 0xFF) + kPaletteIndexKey;
  return -1;
}

// Target fitted to the source's aspect and centred.
ORVRect Fitted(const ORVRect& target, const ORVRect& source) {
  ORVRect fitted = target;
  fitted.FitAspect(source, true);
  return fitted;
}

// Rounds up for positive b: 250 over 100 gives 3. Zero gives 0, which the tiling relies on to draw
// nothing in an empty target.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

}  // namespace

// Without pixels to look at, the whole target counts as hit; ORVDIBImage overrides this with a
// test of its mask.
BOOL ORVGfxImage::HitTest(int32_t, int32_t, const ORVRect&) { return TRUE; }

// ---- ORVDIBImage

bool ORVDIBImage::Transparent() const {
  return drawParams.transparency == ORVImageDrawParams::kColourKey ||
         drawParams.transparency == ORVImageDrawParams::kIndexKey;
}

// The mask is used only when the parameters ask for transparency and a mask exists; otherwise the
// picture is drawn opaque. Nothing is drawn while no DIB is loaded.
void ORVDIBImage::DrawPiece(ORVDrawContext& context, const ORVRect& target, const ORVRect& source) {
  ORVDib* dib = GetDib();
  if (!dib || !dib->GetHeader()) return;
  ORVDib* maskDib = GetMaskDib();
  // The layer takes the source in top-down picture coordinates: crops of
  // either orientation read the rows they name.
  if (Transparent() && maskDib && maskDib->GetHeader())
    context.StretchMaskedDIBits(target, source, dib->GetHeader(), maskDib->GetHeader(), dib->GetBits(),
                                maskDib->GetBits());
  else
    context.StretchDIBits(target, source, dib->GetHeader(), dib->GetBits(), DIB_RGB_COLORS, SRCCOPY);
}

BOOL ORVDIBImage::Draw(ORVDrawContext& context, const ORVRect& target, const ORVRect& clip) {
  ORVDrawContextState state(context);
  context.SetClipRect(clip);
  const ORVRect& s = drawParams.source;
  // A source beyond the picture (a damaged record) has nothing to draw.
  if (s.ExactWidth() <= 0 || s.ExactHeight() <= 0) return TRUE;
  const int64_t tw = target.ExactWidth(), th = target.ExactHeight();
  const int64_t sw = s.ExactWidth(), sh = s.ExactHeight();
  switch (drawParams.drawMode) {
    case ORVImageDrawParams::kOwnSize: {
      ORVRect part;
      // Crops instead of scaling: a 300 by 200 source in a 100 by 100 target at (10, 10) draws its
      // top left 100 by 100 pixels at 10..110.
      if (!part.Intersect(s, ORVRect(0, 0, ClampToInt32(tw), ClampToInt32(th)))) break;
      ORVRect placed(ClampToInt32(int64_t(target.left) + part.left), ClampToInt32(int64_t(target.top) + part.top),
                     ClampToInt32(int64_t(target.left) + part.right),
                     ClampToInt32(int64_t(target.top) + part.bottom));
      DrawPiece(context, placed, part);
      break;
    }
    case ORVImageDrawParams::kIntoTarget:
      DrawPiece(context, drawParams.keepAspect ? Fitted(target, s) : target, s);
      break;
    case ORVImageDrawParams::kTiled: {
      // A partly filled last tile counts: a target 250 wide takes three tiles of 100, and the
      // overhang is left to the clip.
      int64_t columns = CeilDiv(tw, sw), rows = CeilDiv(th, sh);
      if (rows < 1 || columns < 1) break;
      // Only the tiles the clip lets through are drawn; the rest would be
      // clipped away whole.
      ORVRect box = context.GetClipBox();
      int64_t firstColumn = 0, lastColumn = columns, firstRow = 0, lastRow = rows;
      // (0, 0, -1, -1) is no clip at all; any other empty box lets nothing through.
      bool unclipped = box == ORVRect(0, 0, -1, -1);
      if (!unclipped && (box.ExactWidth() <= 0 || box.ExactHeight() <= 0)) break;
      if (!unclipped) {
        // First tiles round down and last ones round up, exclusive. With tiles of 100, a box from
        // 120 to 180 past the target's left edge gives columns 1 up to 2, so just column 1. The
        // limits keep the range inside the grid when the box reaches beyond the target.
        firstColumn = std::max<int64_t>(0, (int64_t(box.left) - target.left) / sw);
        lastColumn = std::min<int64_t>(columns, CeilDiv(std::max<int64_t>(0, int64_t(box.right) - target.left), sw));
        firstRow = std::max<int64_t>(0, (int64_t(box.top) - target.top) / sh);
        lastRow = std::min<int64_t>(rows, CeilDiv(std::max<int64_t>(0, int64_t(box.bottom) - target.top), sh));
      }
      for (int64_t r = firstRow; r < lastRow; ++r)
        for (int64_t c = firstColumn; c < lastColumn; ++c) {
          int64_t x = target.left + c * sw, y = target.top + r * sh;
          DrawPiece(context, ORVRect(ClampToInt32(x), ClampToInt32(y), ClampToInt32(x + sw), ClampToInt32(y + sh)), s);
        }
      break;
    }
    case ORVImageDrawParams::kCentred: {
      // Negative when the picture is larger than the target: a source 100 wide in a target 50 wide
      // gives dx = -25, so the picture reaches 25 pixels past both sides and the clip cuts it.
      int64_t dx = (tw - sw) / 2, dy = (th - sh) / 2;
      DrawPiece(context,
                ORVRect(ClampToInt32(target.left + dx), ClampToInt32(target.top + dy),
                        ClampToInt32(target.right - dx), ClampToInt32(target.bottom - dy)),
                s);
      break;
    }
    default:
      break;
  }
  return TRUE;
}

void ORVDIBImage::GetSize(int32_t& width, int32_t& height, int32_t& bitsPerPixel) {
  ORVDib* dib = GetDib();
  if (!dib || !dib->GetHeader()) {
    width = height = bitsPerPixel = 0;
    return;
  }
  const BITMAPINFOHEADER& h = dib->GetHeader()->bmiHeader;
  width = h.biWidth;
  height = h.biHeight;
  bitsPerPixel = h.biBitCount;
}

// Takes source coordinates, which the caller has already mapped back from the target. Points
// outside the picture miss; without a mask every point inside hits. The bounds test also makes the
// narrowing to int32 below lossless.
BOOL ORVDIBImage::PixelHits(int64_t x, int64_t y) {
  const ORVRect& s = drawParams.source;
  if (x < 0 || y < 0 || x >= s.right || y >= s.bottom) return FALSE;
  ORVDib* maskDib = GetMaskDib();
  if (!maskDib || !maskDib->GetHeader()) return TRUE;
  int32_t position = 0;
  const uint8_t* byte = maskDib->PixelAddress(int32_t(x), int32_t(y), &position);
  if (!byte) return FALSE;
  // position is the pixel's shift within its byte; a set mask bit marks an opaque pixel.
  return ((*byte >> position) & 1) ? TRUE : FALSE;
}

BOOL ORVDIBImage::HitTest(int32_t x, int32_t y, const ORVRect& target) {
  const ORVRect& s = drawParams.source;
  const int64_t dx = int64_t(x) - target.left, dy = int64_t(y) - target.top;
  const int64_t tw = target.ExactWidth(), th = target.ExactHeight();
  const int64_t sw = s.ExactWidth(), sh = s.ExactHeight();
  switch (drawParams.drawMode) {
    case ORVImageDrawParams::kOwnSize:
      return PixelHits(dx, dy);
    case ORVImageDrawParams::kIntoTarget: {
      if (drawParams.keepAspect) {
        ORVRect f = Fitted(target, s);
        if (f.ExactWidth() <= 0 || f.ExactHeight() <= 0) return FALSE;
        // Scales back from the fitted rectangle, not the target, so points in the margins beside
        // the picture fall outside its range.
        return PixelHits((int64_t(x) - f.left) * sw / f.ExactWidth(), (int64_t(y) - f.top) * sh / f.ExactHeight());
      }
      if (tw <= 0 || th <= 0) return FALSE;
      // With a source 100 wide stretched over 200, dx = 150 tests source column 75.
      return PixelHits(dx * sw / tw, dy * sh / th);
    }
    case ORVImageDrawParams::kTiled: {
      if (sw <= 0 || sh <= 0) return TRUE;
      int64_t columns = CeilDiv(tw, sw), rows = CeilDiv(th, sh);
      // Points outside the tiled grid are answered TRUE without looking at a pixel.
      if (dx < 0 || dy < 0) return TRUE;
      int64_t c = dx / sw, r = dy / sh;
      if (c >= columns || r >= rows) return TRUE;
      // Reduces the point to its place within one tile: dx = 250 with tiles of 100 is column 2,
      // pixel 50.
      return PixelHits(dx - c * sw, dy - r * sh);
    }
    case ORVImageDrawParams::kCentred:
      // Takes off the same margin that Draw adds.
      return PixelHits(dx - (tw - sw) / 2, dy - (th - sh) / 2);
    default:
      return TRUE;
  }
}

// Only an 8-bit picture can fail to match, and only against an application palette that holds
// colours; every other case is TRUE.
BOOL ORVDIBImage::MatchesAppPalette() {
  ORVDib* dib = GetDib();
  if (!dib || !dib->GetHeader() || dib->GetHeader()->bmiHeader.biBitCount != 8) return TRUE;
  ORVPalette* palette = gORVApp ? gORVApp->GetPalette() : nullptr;
  if (!palette || !palette->HasColours()) return TRUE;
  const BITMAPINFOHEADER& h = dib->GetHeader()->bmiHeader;
  // Only the entries the picture has are compared; a shorter table than
  // the palette's does not match.
  int64_t held = h.biClrUsed ? int64_t(h.biClrUsed) : 256;
  int32_t count = palette->GetCount();
  if (held < count) return FALSE;
  // held >= count keeps the comparison within the picture's table. Entries are compared whole,
  // reserved byte included, and any the picture has beyond count are ignored.
  return std::memcmp(dib->GetHeader()->bmiColors, palette->GetColourTable(), size_t(count) * sizeof(RGBQUAD)) == 0
             ? TRUE
             : FALSE;
}

// ---- ORVDIBResourceImage

ORVDIBResourceImage::ORVDIBResourceImage(int32_t resource, const ORVImageDrawParams& params)
    : ORVDIBImage(params), resource(resource) {}

// Releases every use still held, so the resource does not stay locked after the image is gone.
ORVDIBResourceImage::~ORVDIBResourceImage() {
  while (useCount > 0) Release();
}

void ORVDIBResourceImage::Drop() {
  picture.reset();
  mask.reset();
}

// A key exists only when the resource comes from an external file that is a KZImageFile. A failed
// cast gives null, which carries through to -1.
int32_t ORVDIBResourceImage::FileKey() {
  ORVResourceManager* manager = Manager();
  auto* external = dynamic_cast<ORVExternalResourceFile*>(manager ? manager->GetResourceFile(resource) : nullptr);
  auto* image = dynamic_cast<KZImageFile*>(external ? external->GetFile() : nullptr);
  return image ? image->GetTransparentKey() : -1;
}

// Only the first use loads; later ones just count. Each failure leaves useCount at 0 and the
// resource unlocked, so a failed Acquire must not be paired with a Release.
BOOL ORVDIBResourceImage::Acquire() {
  if (useCount == 0) {
    Drop();
    fileKey = -1;
    ORVResourceManager* manager = Manager();
    if (!manager || !manager->LockResource(resource)) return FALSE;
    // Preset so that the check below refuses the data if GetResourceData sets neither.
    BYTE* data = nullptr;
    uint32_t length = 0;
    manager->GetResourceData(resource, data, length);
    const BITMAPINFO* header =
        manager->GetResourceType(resource) == orv::restype::kImage ? orv::graphics::CheckedPackedDib(data, length)
                                                                  : nullptr;
    if (!header) {
      manager->UnlockResource(resource);
      return FALSE;
    }
    // Draw and HitTest need the picture's real size here. A negative height only marks top-down
    // rows, so its sign is dropped.
    drawParams.source.right = header->bmiHeader.biWidth;
    drawParams.source.bottom = header->bmiHeader.biHeight < 0 ? -header->bmiHeader.biHeight : header->bmiHeader.biHeight;
    picture = std::make_unique<ORVDib>(ORVDib::Packed, const_cast<BITMAPINFO*>(header));
    fileKey = FileKey();
    // -1 has to be ruled out first: all its bits are set, so it would pass the index flag test. A
    // key from the file replaces the transparency given in the draw parameters.
    if (fileKey != -1) {
      if (fileKey & kPaletteIndexKey) {
        drawParams.transparency = ORVImageDrawParams::kIndexKey;
        drawParams.paletteIndex = fileKey & 0xFF;
      } else {
        drawParams.transparency = ORVImageDrawParams::kColourKey;
        drawParams.transparentColour = fileKey;
      }
    }
    int32_t key = KeyOf(drawParams);
    if (key != -1) {
      // Built once per load, from the key now in force, and kept until the last Release.
      mask = std::make_unique<ORVDib>(ORVDib::MaskOf, header);
      mask->BuildMask(*picture, COLORREF(key));
    }
  }
  ++useCount;
  return TRUE;
}

// Extra calls are ignored, so the count never goes below zero. The DIB reads straight from the
// locked data, so it is dropped before the resource is unlocked.
void ORVDIBResourceImage::Release() {
  if (useCount <= 0) return;
  if (--useCount > 0) return;
  Drop();
  if (ORVResourceManager* manager = Manager()) manager->UnlockResource(resource);
}

// ---- ORVInternalImage

ORVInternalImage::ORVInternalImage(int32_t resource, const ORVImageDrawParams& params)
    : ORVDIBImage(params), reader(std::make_unique<ORVInternalImageReader>(resource, KeyOf(params))) {}

ORVInternalImage::~ORVInternalImage() {
  while (useCount > 0) Release();
}

// The first use loads the header, takes the size from it and moves to frame 0. If that frame
// cannot be reached, the reader is reset, so the next Acquire starts afresh.
BOOL ORVInternalImage::Acquire() {
  if (useCount == 0) {
    // The header and index only: frames come through their own blocks.
    if (!reader->Load(FALSE)) return FALSE;
    const BITMAPINFOHEADER& h = reader->GetHeader()->bmiHeader;
    drawParams.source.right = h.biWidth;
    drawParams.source.bottom = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!reader->SeekFrame(0)) {
      reader->Reset();
      return FALSE;
    }
  }
  ++useCount;
  return TRUE;
}

// The reader object itself stays for the image's lifetime; only what it loaded is given up.
void ORVInternalImage::Release() {
  if (useCount <= 0) return;
  if (--useCount == 0) reader->Reset();
}

// Picture and mask both belong to the reader; callers must not delete them.
ORVDib* ORVInternalImage::GetDib() { return reader->GetFrameImage(); }

ORVDib* ORVInternalImage::GetMaskDib() { return reader->GetMask(); }

// ---- packed DIBs from the publication

namespace orv::graphics {

// The length is tested before any header field is read. The result points into data, so it is
// valid only as long as that block is.
const BITMAPINFO* CheckedPackedDib(const uint8_t* data, uint64_t length) {
  if (!data || length < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(data);
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return nullptr;
  // DibImageBytes refuses sizes over the packed limit, which also keeps the sum at the end from
  // overflowing.
  size_t imageBytes = 0;
  if (!orv::gdi::DibImageBytes(h.biWidth, h.biHeight, h.biBitCount, &imageBytes, orv::gdi::kMaxPackedDibBytes))
    return nullptr;
  // Bit fields only at 16 and 32 bits; never more colours than the depth has.
  if (h.biCompression == BI_BITFIELDS) {
    if (h.biBitCount != 16 && h.biBitCount != 32) return nullptr;
  } else if (h.biCompression != BI_RGB) {
    return nullptr;
  } else if (h.biBitCount <= 8 && h.biClrUsed > orv::gdi::DibTableColours(h.biBitCount)) {
    return nullptr;
  }
  // Where the pixels begin, as ORVDib finds them.
  uint64_t tableBytes = orv::gdi::StoredDibTableBytes(h);
  // Header, colour table and rows must all fit. A 10 by 10 picture at 8 bits with 256 colours
  // needs 40 + 1024 + 120 = 1184 bytes, its rows being padded to 12 bytes.
  if (sizeof(BITMAPINFOHEADER) + tableBytes + imageBytes > length) return nullptr;
  return info;
}

}  // namespace orv::graphics
