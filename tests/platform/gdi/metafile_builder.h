// Metafile bytes written record by record, for tests, fuzz seeds and
// benchmarks: Windows metafiles of 16-bit parameter words and enhanced
// metafiles of 32-bit ones, laid out as the record tables give them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/gdi/gdi.h"

namespace orv::gdi::test {

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Patch32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A packed DIB: 40-byte header, colour table, rows bottom-up (or top-down
// for a negative height), each pixel given as 0x00RRGGBB at 24 bits or as
// an index below.
inline std::vector<uint8_t> PackedDib(int width, int height, int bits, const std::vector<uint32_t>& pixels,
                                      const std::vector<uint32_t>& colours = {}) {
  std::vector<uint8_t> b;
  Put32(b, 40);
  Put32(b, uint32_t(width));
  Put32(b, uint32_t(height));
  Put16(b, 1);
  Put16(b, uint32_t(bits));
  Put32(b, BI_RGB);
  int rowBytes = (width * bits + 31) / 32 * 4;
  int rows = height < 0 ? -height : height;
  Put32(b, uint32_t(rowBytes * rows));
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, uint32_t(colours.size()));
  Put32(b, 0);
  for (uint32_t c : colours) Put32(b, c);
  for (int stored = 0; stored < rows; ++stored) {
    int y = height > 0 ? rows - 1 - stored : stored;  // picture row, from the top
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int x = 0; x < width; ++x) {
      uint32_t v = pixels[size_t(y) * width + x];
      if (bits == 24) {
        row[size_t(x) * 3] = uint8_t(v);
        row[size_t(x) * 3 + 1] = uint8_t(v >> 8);
        row[size_t(x) * 3 + 2] = uint8_t(v >> 16);
      } else if (bits == 8) {
        row[size_t(x)] = uint8_t(v);
      } else if (bits == 1 && v) {
        row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// COLORREF from red, green, blue.
constexpr uint32_t Ref(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

class WmfBuilder {
 public:
  explicit WmfBuilder(int objects = 8) {
    Put16(bytes, 1);  // in memory
    Put16(bytes, 9);
    Put16(bytes, 0x300);
    Put32(bytes, 0);  // size, patched
    Put16(bytes, uint32_t(objects));
    Put32(bytes, 0);  // largest record, patched
    Put16(bytes, 0);
  }
  // A record of 16-bit parameter words, in the order they are stored.
  WmfBuilder& Words(uint16_t function, std::initializer_list<int> words) {
    std::vector<uint16_t> w;
    for (int v : words) w.push_back(uint16_t(v));
    return Record(function, w);
  }
  WmfBuilder& Record(uint16_t function, const std::vector<uint16_t>& words) {
    size_t size = 3 + words.size();
    Put32(bytes, uint32_t(size));
    Put16(bytes, function);
    for (uint16_t w : words) Put16(bytes, w);
    if (size > largest) largest = size;
    return *this;
  }
  // A record with raw parameter bytes (padded to words).
  WmfBuilder& Bytes(uint16_t function, std::vector<uint8_t> params) {
    if (params.size() % 2) params.push_back(0);
    std::vector<uint16_t> w(params.size() / 2);
    std::memcpy(w.data(), params.data(), params.size());
    return Record(function, w);
  }
  // Raw bytes appended as they are (for damaged records).
  WmfBuilder& Raw(const std::vector<uint8_t>& raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
  }
  // Common records.
  WmfBuilder& Pen(int style, int width, uint32_t colour) {
    return Words(META_CREATEPENINDIRECT, {style, width, 0, int(colour & 0xFFFF), int(colour >> 16)});
  }
  WmfBuilder& Brush(int style, uint32_t colour, int hatch = 0) {
    return Words(META_CREATEBRUSHINDIRECT, {style, int(colour & 0xFFFF), int(colour >> 16), hatch});
  }
  WmfBuilder& Select(int index) { return Words(META_SELECTOBJECT, {index}); }
  WmfBuilder& Rect(int l, int t, int r, int b) { return Words(META_RECTANGLE, {b, r, t, l}); }
  std::vector<uint8_t> Finish() {
    std::vector<uint8_t> out = bytes;
    Put32(out, 3);
    Put16(out, META_EOF);
    Patch32(out, 6, uint32_t(out.size() / 2));
    Patch32(out, 12, uint32_t(largest));
    return out;
  }
  std::vector<uint8_t> bytes;
  size_t largest = 3;
};

// Enhanced metafiles on a reference device of one pixel per millimetre, so
// a frame of (0, 0, 100 w, 100 h) played into (0, 0, w, h) maps logical
// units one to one.
class EmfBuilder {
 public:
  EmfBuilder(int width, int height, int handles = 8) {
    Put32(bytes, EMR_HEADER);
    Put32(bytes, 108);
    for (int v : {0, 0, width - 1, height - 1}) Put32(bytes, uint32_t(v));            // bounds
    for (int v : {0, 0, width * 100, height * 100}) Put32(bytes, uint32_t(v));       // frame
    Put32(bytes, ENHMETA_SIGNATURE);
    Put32(bytes, 0x10000);
    Put32(bytes, 0);  // bytes, patched
    Put32(bytes, 0);  // records, patched
    Put16(bytes, uint32_t(handles));
    Put16(bytes, 0);
    Put32(bytes, 0);  // description
    Put32(bytes, 0);
    Put32(bytes, 0);  // palette entries
    for (int v : {1000, 1000, 1000, 1000}) Put32(bytes, uint32_t(v));  // device, millimetres
    for (int v : {0, 0, 0, 1000000, 1000000}) Put32(bytes, uint32_t(v));
    records = 1;
  }
  EmfBuilder& Record(uint32_t type, std::initializer_list<int64_t> params) {
    Put32(bytes, type);
    Put32(bytes, uint32_t(8 + 4 * params.size()));
    for (int64_t v : params) Put32(bytes, uint32_t(v));
    ++records;
    return *this;
  }
  // A record with raw parameter bytes (padded to 4).
  EmfBuilder& Bytes(uint32_t type, std::vector<uint8_t> params) {
    while (params.size() % 4) params.push_back(0);
    Put32(bytes, type);
    Put32(bytes, uint32_t(8 + params.size()));
    bytes.insert(bytes.end(), params.begin(), params.end());
    ++records;
    return *this;
  }
  EmfBuilder& Raw(const std::vector<uint8_t>& raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
  }
  EmfBuilder& Brush(int index, int style, uint32_t colour) { return Record(EMR_CREATEBRUSHINDIRECT, {index, style, colour, 0}); }
  EmfBuilder& Pen(int index, int style, int width, uint32_t colour) {
    return Record(EMR_CREATEPEN, {index, style, width, 0, colour});
  }
  EmfBuilder& Select(int64_t index) { return Record(EMR_SELECTOBJECT, {index}); }
  EmfBuilder& Rect(int l, int t, int r, int b) { return Record(EMR_RECTANGLE, {l, t, r, b}); }
  std::vector<uint8_t> Finish() {
    std::vector<uint8_t> out = bytes;
    Put32(out, EMR_EOF);
    Put32(out, 20);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 20);
    Patch32(out, 48, uint32_t(out.size()));
    Patch32(out, 52, records + 1);
    return out;
  }
  std::vector<uint8_t> bytes;
  uint32_t records = 0;
};

}  // namespace orv::gdi::test
