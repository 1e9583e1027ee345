// Reads each FLIC file named on the command line and decodes every frame
// and the ring frame once, as ffmpeg decodes the whole file; exits 0 when
// all decoded, 1 otherwise. A whole process, as ffmpeg is.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/flic.h"

int main(int argc, char** argv) {
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KZFlic flic;
    int32_t count = 0, perFrame = 0, frameTime = 0;
    bool ok = flic.OpenBuffer(data.data(), uint32_t(data.size()));
    if (ok) flic.GetTiming(count, perFrame);
    for (int32_t n = 1; ok && n < count; ++n) ok = flic.DecodeFrame(n, frameTime);
    if (ok && count > 1) ok = flic.DecodeFrame(0, frameTime);  // through the ring
    if (!ok) {
      std::fprintf(stderr, "%s: does not decode\n", argv[i]);
      failed = 1;
    }
  }
  return failed;
}
