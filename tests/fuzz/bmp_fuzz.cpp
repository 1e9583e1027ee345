// Fuzzes the BMP loader: the input is written to a file and loaded; a
// picture that loads must be a packed DIB whose every byte can be read.
// Only the loader's answer may come back: no crash, no read out of bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orvfile/bitmap_loader.h"
#include "platform/gdi/packed_dib.h"

namespace {

// Headers that announce more pixels than the fuzzer's memory limit are
// pictures the loader may rightly allocate for (a compressed picture can
// be tiny); they are left out here, not refused by the loader.
bool TooLargeToTry(const uint8_t* data, size_t size) {
  if (size < 30) return false;
  auto u32 = [&](size_t at) { return uint32_t(data[at]) | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24; };
  int64_t width = int32_t(u32(18)), height = int32_t(u32(22));
  if (u32(14) == 12) width = data[18] | data[19] << 8, height = data[20] | data[21] << 8;
  // Both at most 2^31 in size, so the product of their sizes fits.
  uint64_t pixels = uint64_t(width < 0 ? -width : width) * uint64_t(height < 0 ? -height : height);
  return pixels * 4 > (uint64_t(32) << 20);
}

const std::string& InputPath() {
  static const std::string path = [] {
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(shm) + "/bmp_fuzz_" + std::to_string(getpid()) + ".bmp";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (TooLargeToTry(data, size)) return 0;
  const std::string& path = InputPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  KZBitmapLoader loader;
  if (loader.LoadBitmapFile(path.c_str())) {
    orv::gdi::PackedDibView view;
    if (!orv::gdi::ViewPackedDib(loader.GetDib(), loader.GetDibBytes(), &view)) std::abort();
    volatile uint8_t sum = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(loader.GetDib());
    for (size_t i = 0; i < loader.GetDibBytes(); ++i) sum = uint8_t(sum + bytes[i]);
  } else if (loader.GetStatus() != KZBITMAP_BAD_FILE) {
    std::abort();  // a file that is there fails only as a damaged one
  }
  return 0;
}
