// Writes small FLIC seeds for the FLIC fuzzer into the folder given: FLI
// and FLC files with every chunk type, with and without a ring frame.
#include <cstdio>
#include <string>

#include "tests/media/flic_fixture.h"

using namespace flic_test;

namespace {

// fclose runs even after a short write, and its own failure counts too, since buffered bytes may
// reach the disk only then.
bool Write(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

Flic EveryChunk(bool flc, bool ring) {
  Flic f;
  f.flc = flc;
  f.width = 9;
  f.height = 5;
  Frame first = Solid(3, f.width, f.height);
  // The palette chunk goes ahead of the picture chunk; its 12 bytes are four colours of three.
  first.insert(first.begin(), {type::kColour256, Colours({{0, 4, Bytes(12, 200)}, {2, 1, {1, 2, 3}}})});
  f.frames.push_back(first);
  f.frames.push_back({{type::kDeltaFli, {1, 0, 2, 0, 2, 1, 2, 5, 6, 1, 0xFE, 3, 1, 4, 0xFF, 8}}});
  f.frames.push_back({{type::kDeltaFlc, {2, 0, 0xFF, 0xFF, 7, 0x80, 2, 0, 1, 1, 4, 5, 0, 0xFE, 7, 8, 1, 0, 0, 0xFD, 1, 2}}});
  // The 45 bytes are one for each pixel of the 9 by 5 frame.
  f.frames.push_back({{type::kColour64, Colours({{5, 2, Bytes(6, 63)}})}, {type::kFliCopy, Bytes(45, 4)}});
  f.frames.push_back({{type::kBlack, {}}, {type::kStamp, {1, 2, 3}}});
  f.frames.push_back({{type::kByteRun, {0, 0x80, 1, 2, 3, 0, 4, 9}}});
  if (ring) {
    // The count is taken before the ring frame is added: 6 frames are counted and 7 stored, the
    // last a repeat of the first.
    f.count = int32_t(f.frames.size());
    f.frames.push_back(first);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  bool ok = true;
  // A failed write does not stop the loop; the other files are still written and the exit code
  // becomes 1.
  for (bool flc : {false, true})
    for (bool ring : {false, true})
      ok &= Write(dir + "/chunks" + (flc ? "_flc" : "_fli") + (ring ? "_ring" : "") + ".flc", Encode(EveryChunk(flc, ring)));
  return ok ? 0 : 1;
}
