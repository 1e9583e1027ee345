// The main of benchmarks that only need the headless backend at its own
// desktop size.
#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Before the first platform call.
  setenv("ORV_BACKEND", "headless", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
