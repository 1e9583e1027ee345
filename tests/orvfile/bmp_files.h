// BMP files for tests: made by ImageMagick's convert from one picture, read
// back through its own decoder as the reference, and small files built by
// hand from the format's rules where no tool writes the case (RLE4, delta
// escapes, damaged headers).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace orv_test {

inline bool Convert(const std::string& arguments) { return std::system(("convert " + arguments).c_str()) == 0; }

// The picture as ImageMagick decodes it: 8-bit RGB, top row first.
inline std::vector<uint8_t> ImageMagickRgb(const std::string& path) {
  std::string out = path + ".rgb";
  if (!Convert("'" + path + "' -depth 8 'rgb:" + out + "'")) return {};
  std::string bytes = orv::test::ReadFile(out);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline void PutU16(std::string& s, size_t at, uint16_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8);
}
inline void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline uint32_t GetU32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
  return v;
}

// A BMP file with a 40-byte header: the given colours (4 bytes each) or
// masks, then the pixel bytes at bfOffBits.
struct HandBmp {
  int32_t width = 1, height = 1;
  uint16_t bitCount = 8;
  uint32_t compression = 0, sizeImage = 0, clrUsed = 0;
  std::string table;  // colour entries or masks, as stored
  std::string pixels;

  std::string Bytes() const {
    std::string s(54, '\0');
    s[0] = 'B';
    s[1] = 'M';
    PutU32(s, 2, uint32_t(54 + table.size() + pixels.size()));
    PutU32(s, 10, uint32_t(54 + table.size()));
    PutU32(s, 14, 40);
    PutU32(s, 18, uint32_t(width));
    PutU32(s, 22, uint32_t(height));
    PutU16(s, 26, 1);
    PutU16(s, 28, bitCount);
    PutU32(s, 30, compression);
    PutU32(s, 34, sizeImage ? sizeImage : uint32_t(pixels.size()));
    PutU32(s, 46, clrUsed);
    return s + table + pixels;
  }
};

// A grey ramp of n entries: entry i is (i, i, i) scaled into 0..255 steps
// of 16, so indices are told apart by colour.
inline std::string GreyTable(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += std::string{char(i * 16), char(i * 16), char(i * 16), 0};
  return t;
}

}  // namespace orv_test
