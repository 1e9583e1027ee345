// Unpacking a distribution archive with the setup's passes (routing,
// checks, logging to uninstal.ini, safe extraction). The archive is
// ORV_BENCH_ARCHIVE; without it a small one is made here with libzip.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "install/install_log.h"
#include "install/setup_installer.h"
#include "bench/install/silent_ui.h"

namespace {

namespace fs = std::filesystem;

using orv::install::bench::SilentUi;

// Builds 200 text files of 100,000 to 100,007 bytes each, about 20 MB, spread over ten folders:
// file 37 becomes dir7/file37.txt. The fixed seed gives the same text on every run, so timings
// stay comparable.
std::string MakeDefaultArchive(const std::string& folder) {
  std::string path = folder + "/bench.zip";
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) return "";
  std::mt19937 rng(1);
  // Must outlive the loop: libzip keeps only pointers to these buffers and reads them in
  // zip_close. Growing the vector moves the strings, but ones this long keep their heap buffers,
  // so earlier pointers stay valid.
  static std::vector<std::string> contents;
  const char* words[] = {"orvanta ", "page ", "chapter ", "sound ", "video ", "picture ", "text "};
  for (int i = 0; i < 200; ++i) {
    std::string data;
    while (data.size() < 100000) data += words[rng() % 7];
    contents.push_back(data);
    zip_source_t* s = zip_source_buffer(z, contents.back().data(), contents.back().size(), 0);
    std::string name = "dir" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".txt";
    zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
  }
  zip_close(z);
  return path;
}

void BM_UnpackArchive(benchmark::State& state) {
  std::string work = fs::temp_directory_path() / ("orv-unpack-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  const char* given = getenv("ORV_BENCH_ARCHIVE");
  // An empty variable counts as unset.
  std::string archive = given && *given ? given : MakeDefaultArchive(work);
  std::string target = work + "/out";
  for (auto _ : state) {
    // Clearing the target and setting up the installer stay off the clock; only UnpackAll is
    // timed.
    state.PauseTiming();
    fs::remove_all(target);
    fs::create_directories(target);
    SilentUi ui;
    orv::install::ORVInstallLog log;
    log.SetFolder(target);
    orv::install::ORVSetupInstaller installer(ui, log);
    installer.SetFolders(work + "/", target, work + "/win", work + "/sys");
    state.ResumeTiming();
    if (!installer.UnpackAll(archive, target)) state.SkipWithError("unpacking failed");
  }
  fs::remove_all(work);
}
// Wall-clock time, so that waiting for the disk counts too.
BENCHMARK(BM_UnpackArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
