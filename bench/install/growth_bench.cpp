// How setup's cost grows with the size of a kit: the number of archive
// entries (routing, checks, logging to uninstal.ini, extraction) and the
// number of DoNotUnInstall keys (reading setup.ini and keeping the names
// out of the log). Each benchmark times the same work at 1,000 and at
// 10,000 and reports both times and their ratio; linear work gives a
// ratio near 10.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "install/install_log.h"
#include "install/setup_app.h"
#include "install/setup_installer.h"
#include "bench/install/silent_ui.h"
#include "platform/user/dialog_template.h"

namespace {

namespace fs = std::filesystem;

using orv::install::bench::SilentUi;

std::string WorkFolder() {
  static std::string work = [] {
    std::string w = fs::temp_directory_path() / ("orv-growth-bench-" + std::to_string(getpid()));
    fs::create_directories(w);
    return w;
  }();
  return work;
}

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `run(n)` at 1,000 and 10,000 (after `prepare(n)`, untimed), the
// best of three rounds each, so that a busy machine skews the ratio less.
void Growth(benchmark::State& state, const std::function<void(int)>& prepare, const std::function<bool(int)>& run) {
  double small = 0, large = 0;
  for (auto _ : state) {
    bool ok = true;
    double a = 1e9, b = 1e9;
    for (int round = 0; round < 3; ++round) {
      prepare(1000);
      a = std::min(a, Seconds([&] { ok = run(1000) && ok; }));
      prepare(10000);
      b = std::min(b, Seconds([&] { ok = run(10000) && ok; }));
    }
    if (!ok) state.SkipWithError("setup failed");
    small += a;
    large += b;
    state.SetIterationTime(a + b);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["ms_1000"] = small * 1000 / n;
  state.counters["ms_10000"] = large * 1000 / n;
  state.counters["ratio"] = small > 0 ? large / small : 0;
}

// An archive of n small stored entries in 100 folders, routed to the
// publication folder and to sub-folders.
std::string EntriesArchive(int n) {
  std::string path = WorkFolder() + "/entries" + std::to_string(n) + ".zip";
  if (fs::exists(path)) return path;
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  static const char data[] = "orvanta page data";
  for (int i = 0; i < n; ++i) {
    std::string name = "dir" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".dat";
    zip_source_t* s = zip_source_buffer(z, data, sizeof data - 1, 0);
    zip_int64_t index = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    const char* comment = i % 2 ? "<Publication dir>" : "DATA";
    zip_file_set_comment(z, static_cast<zip_uint64_t>(index), comment, static_cast<zip_uint16_t>(strlen(comment)), 0);
  }
  zip_close(z);
  return path;
}

void BM_SetupGrowthWithArchiveEntries(benchmark::State& state) {
  std::string target = WorkFolder() + "/entries-out";
  Growth(
      state,
      [&](int n) {
        EntriesArchive(n);
        fs::remove_all(target);
        fs::create_directories(target);
      },
      [&](int n) {
        SilentUi ui;
        orv::install::ORVInstallLog log;
        log.SetFolder(target);
        orv::install::ORVSetupInstaller installer(ui, log);
        installer.SetFolders(WorkFolder() + "/", target, WorkFolder() + "/win", WorkFolder() + "/sys");
        return installer.UnpackAll(EntriesArchive(n), target);
      });
}
BENCHMARK(BM_SetupGrowthWithArchiveEntries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// setup.ini with n DoNotUnInstall keys; then n files offered to the log,
// every other one kept out by a key.
void BM_SetupGrowthWithDoNotUninstallKeys(benchmark::State& state) {
  std::string folder = WorkFolder() + "/keys";
  std::string target = folder + "/out";
  Growth(
      state,
      [&](int n) {
        fs::remove_all(folder);
        fs::create_directories(target);
        std::ofstream ini(folder + "/setup.ini", std::ios::binary);
        ini << "[Orvanta Publication]\r\nPlayer_Name=PUB.EXE\r\n";
        for (int i = 0; i < n; ++i) ini << "DoNotUnInstall" << i << "=keep" << i << ".txt\r\n";
        orv::platform::OverrideModuleFileName(folder + "/setup");
      },
      [&](int n) {
        orv::install::ORVSetupApp app;
        if (!app.ReadSetupIni()) return false;
        bool ok = true;
        for (int i = 0; i < n; ++i)
          ok = app.LogInstalledFile(target + "/" + (i % 2 ? "keep" : "file") + std::to_string(i) + ".txt") && ok;
        return ok;
      });
  orv::platform::OverrideModuleFileName("");
}
BENCHMARK(BM_SetupGrowthWithDoNotUninstallKeys)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
