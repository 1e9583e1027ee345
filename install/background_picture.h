// The setup screen's picture: a BMP file read and checked by the setup
// itself (every size, count and offset against the file), as a
// BITMAPINFOHEADER with its colour table and the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::install {

struct ORVBackgroundPicture {
  int width = 0;
  int height = 0;  // negative for a top-down picture
  int bitCount = 0;
  std::vector<uint8_t> info;    // BITMAPINFOHEADER followed by RGBQUADs
  std::vector<uint8_t> pixels;  // rows as stored
  int colourCount = 0;
};

// False (no picture) for a missing, short or malformed file.
bool ReadBackgroundPicture(const std::string& path, ORVBackgroundPicture* picture);
bool ParseBackgroundPicture(const std::vector<uint8_t>& file, ORVBackgroundPicture* picture);

}  // namespace orv::install
