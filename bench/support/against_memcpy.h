// Measures an operation against memcpy of the same bytes in the same run, so
// results read as ratios that hold from one machine to another.
//
// The yardstick runs hot and alone: blocks of the operation alternate with
// blocks of memcpy, each block after one untimed warm-up run of its own, so
// both are measured hot. A memcpy run straight after the operation would
// inherit its cache state and look slower beside a slow operation,
// flattering it.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orv::bench {

inline double SecondsOf(const std::chrono::steady_clock::time_point& a,
                        const std::chrono::steady_clock::time_point& b) {
  return std::chrono::duration<double>(b - a).count();
}

// Hot memcpy of a fixed size, timed copy by copy.
class MemcpyYardstick {
 public:
  explicit MemcpyYardstick(size_t bytes) : from_(bytes, 1), to_(bytes, 0) {}

  void RunBlock(int copies) {
    Copy();  // warm-up: brings both buffers back into the caches
    for (int i = 0; i < copies; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      Copy();
      auto t1 = std::chrono::steady_clock::now();
      seconds_ += SecondsOf(t0, t1);
      ++count_;
    }
  }
  double MeanSeconds() const { return count_ ? seconds_ / double(count_) : 0; }

 private:
  void Copy() {
    std::memcpy(to_.data(), from_.data(), to_.size());
    benchmark::DoNotOptimize(to_.data());
    benchmark::ClobberMemory();
  }
  std::vector<uint8_t> from_, to_;
  double seconds_ = 0;
  long count_ = 0;
};

// Runs `op` under the benchmark's timer, alternating with blocks of a hot
// memcpy of `bytes`; reports vs_memcpy (throughput ratio: memcpy's time
// over the operation's) and x_memcpy (the operation's time in memcpys);
// with `pixels`, also ns_per_pixel.
template <typename Op>
void AgainstMemcpy(benchmark::State& state, size_t bytes, Op op, size_t pixels = 0) {
  constexpr int kBlock = 8;
  MemcpyYardstick yardstick(bytes);
  double opTime = 0;
  int inBlock = 0;
  op();  // warm-up
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    op();
    auto t1 = std::chrono::steady_clock::now();
    opTime += SecondsOf(t0, t1);
    state.SetIterationTime(SecondsOf(t0, t1));
    if (++inBlock == kBlock) {
      state.PauseTiming();
      yardstick.RunBlock(kBlock);
      op();  // warm-up of the next block
      state.ResumeTiming();
      inBlock = 0;
    }
  }
  if (inBlock > 0 || yardstick.MeanSeconds() == 0) yardstick.RunBlock(kBlock);
  double opMean = state.iterations() ? opTime / double(state.iterations()) : 0;
  double copyMean = yardstick.MeanSeconds();
  state.counters["vs_memcpy"] = opMean > 0 ? copyMean / opMean : 0;
  state.counters["x_memcpy"] = copyMean > 0 ? opMean / copyMean : 0;
  if (pixels > 0) state.counters["ns_per_pixel"] = opMean * 1e9 / double(pixels);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace orv::bench
