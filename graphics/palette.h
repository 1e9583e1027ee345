// The application palette in the forms the player needs (a colour table for
// DIB headers and per-pixel arithmetic, a logical palette and its GDI
// handle) with a 15-bit inverse table, and the colour reducer that turns
// 24-bit rows into indices of the palette.
#pragma once

#include <cstdint>

#include "library/rect.h"
#include "platform/gdi/gdi.h"

class ORVFile;
class ORVPalette;

class ORVColourReducer {
 public:
  explicit ORVColourReducer(ORVPalette* palette);
  ORVColourReducer(const ORVColourReducer&) = delete;
  ORVColourReducer& operator=(const ORVColourReducer&) = delete;

  // Converts the source rectangle of a 24-bit DIB into indices of the
  // target rectangle of an 8-bit DIB, with half the error of each pixel
  // carried to its right-hand neighbour. Rectangles are in the DIBs' own
  // pixel coordinates, rows in memory order; null rectangles mean the whole
  // images. Answers 1 when it converted, 0 when it refused.
  int32_t Reduce(BITMAPINFO* sourceHeader, BITMAPINFO* targetHeader, const void* sourceBits, void* targetBits,
                 const ORVRect* sourceRect, const ORVRect* targetRect);

 private:
  uint8_t colours[768] = {};  // blue, green, red per entry
  int32_t count = 0;
  ORVPalette* palette;
};

class ORVPalette {
 public:
  ORVPalette();
  ORVPalette(const RGBQUAD* colourTable, int32_t n);
  ~ORVPalette();
  ORVPalette(const ORVPalette&) = delete;
  ORVPalette& operator=(const ORVPalette&) = delete;

  void SetDefault();
  // The palette record in the next nested folder: a count and that many
  // blue, green, red, reserved entries.
  void Read(ORVFile& file);

  RGBQUAD* GetColourTable();
  LOGPALETTE* GetLogPalette();
  HPALETTE GetHandle();
  int32_t NearestIndex(COLORREF colour);
  int32_t InverseLookup(COLORREF colour);
  const uint8_t* GetInverseTable();
  ORVColourReducer* GetColourReducer();

  int32_t IsValid() const { return valid; }
  int32_t GetCount() const { return count; }
  // Valid and holding colours: what per-pixel work needs before it indexes
  // the table.
  bool HasColours() const { return valid && count > 0; }

 private:
  void FreeForms();
  void BuildInverseTable();

  // Always 256 entries once made, zero past the count, so that any 8-bit
  // index can be looked up.
  RGBQUAD* colourTable = nullptr;
  LOGPALETTE* logPalette = nullptr;
  HPALETTE handle = nullptr;
  uint8_t* inverseTable = nullptr;
  int32_t valid = 0;
  int32_t count = 0;
  ORVColourReducer* colourReducer = nullptr;
};
