// Writes seeds for the internal picture fuzzer into the folder given: one
// picture of each depth, raw and run-coded, and a short animation.
#include <cstdio>
#include <string>

#include "tools/picture_records.h"

namespace w = orv::writer;

namespace {

// True only when all bytes were written and the close succeeded as well.
bool Write(const std::string& path, const w::Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

w::Picture Stripes(uint16_t bits) {
  w::Picture p{9, 5, bits, {}, {}};
  if (bits <= 8) p.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // Two-pixel steps that shift with each row, valued 0 to 4: x = 5, y = 2 gives (2 + 2) % 5 =
      // 4.
      uint32_t v = uint32_t((x / 2 + y) % 5);
      // Palette indices are cut to the depth, so 4 becomes 0 at 1 bit and stays 4 at 4 or 8 bits.
      // Deeper pictures store a colour instead: 4 * 0x3F1F07 = 0xFC7C1C, which still fits in 24
      // bits.
      p.pixels.push_back(bits <= 8 ? v % (1u << bits) : v * 0x3F1F07);
    }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  bool ok = true;
  for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
    ok &= Write(dir + "/raw" + std::to_string(bits) + ".orvi", w::EncodeInternalImage(w::SingleFrameImage(Stripes(bits), false)));
    // The 1-bit and 4-bit pictures are written raw only.
    if (bits >= 8)
      ok &= Write(dir + "/runs" + std::to_string(bits) + ".orvi",
                  w::EncodeInternalImage(w::SingleFrameImage(Stripes(bits), true, bits == 16)));
  }
  w::InternalImage animation = w::SingleFrameImage(Stripes(8), true);
  // The second frame covers only a rectangle inside the 9 by 5 picture.
  animation.frames.push_back(w::Frame{1000, {w::RunRect(w::ImageRect{2, 1, 7, 4}, w::PaletteRun({1, 2, 3}, {0, 1, 2, 2, 1, 0, 1, 2}, 8))}});
  ok &= Write(dir + "/animation.orvi", w::EncodeInternalImage(animation));
  return ok ? 0 : 1;
}
