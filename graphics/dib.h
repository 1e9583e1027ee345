// ORVDib: a device-independent bitmap in memory, a header with its colour
// table and pixel rows, owned or merely referred to; the pixel container of
// images, the frame reader and every per-pixel operation. It also builds
// 1-bit transparency masks from a colour key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/kernel/global_memory.h"

// Keys with this bit name a palette index in their low byte, not a colour.
constexpr COLORREF ORV_KEY_INDEX = 0x1000000;

class ORVDib {
 public:
  enum PackedTag { Packed };
  enum MaskTag { MaskOf };

  // Empty: no header, no bits.
  ORVDib();
  // Refers to a packed DIB (header, colour table and pixels in one block);
  // not owning.
  ORVDib(PackedTag, BITMAPINFO* packed);
  // A new owned, zeroed DIB of the header's size and format, with the
  // header's colours: min(biClrUsed or 2^bits, 2^bits) entries, or at most
  // `availableColours` when the caller knows how many follow the header; the
  // rest of the table zero. Empty when the header is not a DIB's or too
  // large.
  explicit ORVDib(const BITMAPINFO* header, int64_t availableColours = -1);
  // A wrapper over a header and separate pixels; not owning.
  ORVDib(const BITMAPINFO* header, void* pixels);
  // A new owned 1-bit mask of the header's width and height (same
  // orientation), colours black, white, rows zero.
  ORVDib(MaskTag, const BITMAPINFO* header);
  // The same 1-bit header, owned, over the caller's mask bits (not owned);
  // empty when either is null.
  ORVDib(MaskTag, const BITMAPINFO* header, void* maskBits);
  ~ORVDib();
  ORVDib(const ORVDib&) = delete;
  ORVDib& operator=(const ORVDib&) = delete;

  // Frees an owned block, then refers to the packed DIB: the pixels follow
  // biClrUsed colours, or 2^bits when that is 0 and bits <= 8.
  void AttachPacked(BITMAPINFO* packed);
  // The byte of pixel (x, y), y from the top of the picture; `position` is
  // the pixel's place in that byte counted in pixels from the low end. Null
  // outside the picture or without a header.
  uint8_t* PixelAddress(int32_t x, int32_t y, int32_t* position) const;
  // A top-down DIB becomes bottom-up, its rows swapped in place.
  void MakeBottomUp();
  // This DIB's image bytes from the other's pixels.
  void CopyPixels(const ORVDib& other);
  // A new GMEM_DDESHARE block holding the packed form, always bottom-up;
  // null when empty or on a failed allocation.
  HGLOBAL CopyToGlobalMemory() const;
  // This 1-bit DIB becomes the mask of `image`: bit 0 where a pixel equals
  // the key (a COLORREF, or ORV_KEY_INDEX | index), 1 elsewhere.
  void BuildMask(const ORVDib& image, COLORREF key);

  BITMAPINFO* GetHeader() const { return header; }
  uint8_t* GetBits() const { return bits; }
  int32_t GetImageBytes() const { return imageBytes; }
  int32_t GetStride() const { return stride; }
  bool Owns() const { return owns != 0; }
  bool IsEmpty() const { return header == nullptr || bits == nullptr; }
  int32_t Width() const { return header ? header->bmiHeader.biWidth : 0; }
  // Rows, whatever the orientation.
  int32_t Height() const;
  bool IsTopDown() const { return header && header->bmiHeader.biHeight < 0; }
  int32_t BitCount() const { return header ? header->bmiHeader.biBitCount : 0; }
  // The colour table (up to 8 bits): 2^bits entries, of which an attached
  // packed picture may store only its colours-used count.
  const RGBQUAD* Colours() const;

 private:
  void Free();
  // Sets stride and image bytes from a header; false when it is not a
  // DIB's or the picture is beyond the size cap.
  bool Measure(const BITMAPINFOHEADER& h);
  bool MakeOwned(const BITMAPINFOHEADER& h, const RGBQUAD* colours, size_t colourCount);

  BITMAPINFO* header;
  uint8_t* bits;
  int32_t imageBytes;
  int32_t owns;
  int32_t stride;
};
