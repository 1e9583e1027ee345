// Measures an operation beside memcpy of the same bytes in the same run, so
// results read as ratios that hold from one machine to another.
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

// Runs `op` under the benchmark's timer and memcpy of `bytes` beside it;
// reports vs_memcpy (throughput ratio) and x_memcpy (time ratio).
template <typename Op>
void AgainstMemcpy(benchmark::State& state, size_t bytes, Op op) {
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  double opTime = 0, copyTime = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    op();
    auto t1 = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    auto t2 = std::chrono::steady_clock::now();
    opTime += SecondsOf(t0, t1);
    copyTime += SecondsOf(t1, t2);
    state.SetIterationTime(SecondsOf(t0, t1));
  }
  state.counters["vs_memcpy"] = opTime > 0 ? copyTime / opTime : 0;
  state.counters["x_memcpy"] = copyTime > 0 ? opTime / copyTime : 0;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace orv::bench
