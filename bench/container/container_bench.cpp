// Opening a large publication and reading one record from its last slot:
// time, bytes read from the file and heap growth must not depend on the
// file's size (2, 20 and 200 MB).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>

#include "orvfile/compiled_file.h"
#include "orvfile/win32_file.h"
#include "tools/container_writer.h"

namespace {

// Two benchmarks share generated files: the first request for a size writes the file and remembers
// its path, and later calls reuse it. Each iteration then opens the file afresh, opens one slot by
// a four-byte id, reads a few bytes and measures the heap while the slot is still open. The
// counters report the last iteration, not a mean. At exit a static object deletes the files.
constexpr uint32_t kResources = 50;

// Slot 0 a small publication folder, slots 1..50 resources sharing the
// size, slot 51 a small record.
const std::string& FileOfSize(int64_t megabytes) {
  // The library may call a benchmark function several times while it settles the iteration count,
  // so the map keeps the file from being rewritten. References to map elements survive later
  // insertions, which lets callers hold the returned path.
  static std::map<int64_t, std::string> files;
  auto it = files.find(megabytes);
  if (it != files.end()) return it->second;
  using namespace orv::writer;
  Container c(0x4000003);
  c.Slot(0).Object(0, 1, 1).Data(Record().U32(1).String("large"));
  // Integer division drops the remainder: 2 MB gives 2097152 / 50 = 41943 bytes a slot.
  uint64_t each = uint64_t(megabytes) * 1024 * 1024 / kResources;
  for (uint32_t i = 1; i <= kResources; ++i) c.Slot(i).Filler(each, static_cast<uint8_t>(i));
  c.Slot(kResources + 1).Data(Record().U32(0xC0FFEE).String("last record"));
  std::string path = "/tmp/orv_bench_" + std::to_string(getpid()) + "_" + std::to_string(megabytes) + ".orv";
  if (!c.WriteFile(path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return files[megabytes] = path;
}

// Bytes this process has read through read(2) so far.
uint64_t BytesReadSoFar() {
  // A missing or unreadable file yields 0. Reading it adds to the counter too, so a difference of
  // two calls includes the first call's own few bytes.
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

void OpenAndReadLastSlot(benchmark::State& state) {
  const std::string& path = FileOfSize(state.range(0));
  uint64_t readBytes = 0;
  int64_t heapGrowth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    uint64_t before = BytesReadSoFar();
    state.ResumeTiming();
    size_t heapBefore = mallinfo2().uordblks;
    ORVCompiledFile file(new KZWin32File(KZString(path.c_str())));
    if (!file.Open(0, 0)) {
      state.SkipWithError("cannot open");
      break;
    }
    uint32_t last = kResources + 1;
    // Only the low byte of the id is filled, so slot numbers must stay below 256; here it is 51.
    uint8_t id[4] = {uint8_t(last), 0, 0, 0};
    file.OpenFolder(id, 4, 0, 0, 1);
    uint8_t record[4];
    file.ReadExact(record, 4);
    benchmark::DoNotOptimize(record);
    // Taken before CloseFolder and Close, so that what the open file and folder hold is counted.
    heapGrowth = static_cast<int64_t>(mallinfo2().uordblks) - static_cast<int64_t>(heapBefore);
    file.CloseFolder();
    file.Close();
    state.PauseTiming();
    readBytes = BytesReadSoFar() - before;
    state.ResumeTiming();
  }
  state.counters["file_MB"] = static_cast<double>(state.range(0));
  state.counters["bytes_read"] = static_cast<double>(readBytes);
  state.counters["heap_growth"] = static_cast<double>(heapGrowth);
}
BENCHMARK(OpenAndReadLastSlot)->Arg(2)->Arg(20)->Arg(200);

// The publication folder opened windowed: one window, not the whole slot.
void OpenWindowedResource(benchmark::State& state) {
  const std::string& path = FileOfSize(state.range(0));
  int64_t heapGrowth = 0;
  for (auto _ : state) {
    size_t heapBefore = mallinfo2().uordblks;
    ORVCompiledFile file(new KZWin32File(KZString(path.c_str())));
    file.Open(0, 0);
    // Slot 50 is the last filler resource, whose size grows with the file.
    uint8_t id[4] = {uint8_t(kResources), 0, 0, 0};
    file.OpenFolder(id, 4, 0, 1, 1);
    uint8_t b[16];
    file.ReadExact(b, sizeof b);
    benchmark::DoNotOptimize(b);
    heapGrowth = static_cast<int64_t>(mallinfo2().uordblks) - static_cast<int64_t>(heapBefore);
  }
  state.counters["file_MB"] = static_cast<double>(state.range(0));
  state.counters["heap_growth"] = static_cast<double>(heapGrowth);
}
BENCHMARK(OpenWindowedResource)->Arg(2)->Arg(20)->Arg(200);

struct RemoveFiles {
  // The path map is already destroyed when this runs, so the names are rebuilt from the process
  // id. The sizes must match the Arg values; removing a file that was never written merely fails.
  ~RemoveFiles() {
    for (int64_t mb : {2, 20, 200}) std::remove(("/tmp/orv_bench_" + std::to_string(getpid()) + "_" + std::to_string(mb) + ".orv").c_str());
  }
} removeFiles;

}  // namespace

BENCHMARK_MAIN();
