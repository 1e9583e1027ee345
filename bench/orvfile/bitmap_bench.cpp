// Decoding BMP files into packed DIBs: a 640 x 480 picture at 24 bits and
// as RLE8, made by convert at start (ORV_BENCH_BMP_DIR keeps them).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "orvfile/bitmap_loader.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    const char* given = std::getenv("ORV_BENCH_BMP_DIR");
    std::string f = given ? given : (std::filesystem::temp_directory_path() / "orv_bitmap_bench").string();
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

// Returns the picture's path, or an empty string when convert fails, which Decode reports as an
// error. A file already in the folder is reused as it is, so new options take effect only under a
// new name or once the old file is deleted.
std::string Made(const char* name, const char* options) {
  std::string path = Folder() + "/" + name;
  if (!std::filesystem::exists(path)) {
    std::string command = "convert -size 640x480 -seed 1 plasma: " + std::string(options) + " 'BMP3:" + path + "'";
    if (std::system(command.c_str()) != 0) return {};
  }
  return path;
}

void Decode(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("convert failed");
    return;
  }
  KZBitmapLoader loader;
  // Each pass includes opening and reading the file, not just decoding it.
  for (auto _ : state) {
    if (!loader.LoadBitmapFile(path.c_str())) {
      state.SkipWithError("load failed");
      return;
    }
    benchmark::DoNotOptimize(loader.GetDib());
  }
  // Throughput counts the bytes of the DIB, not of the file; the 24-bit pixels alone are 640 * 480
  // * 3 = 921,600 bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(loader.GetDibBytes()));
}

void BM_Decode24Bit(benchmark::State& state) { Decode(state, Made("true640.bmp", "-type TrueColor")); }
void BM_DecodeRle8(benchmark::State& state) {
  // 200 colours fit the 256-entry palette that RLE8 indexes.
  Decode(state, Made("rle640.bmp", "-colors 200 -type Palette -compress RLE"));
}

}  // namespace

BENCHMARK(BM_Decode24Bit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeRle8)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
