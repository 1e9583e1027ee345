// The cost of one pass of the show's message loop: the idle check, the pump
// test, the idle work, one message and the tick. An idle show's pass finds
// nothing, polls once and waits for its 100 ms timer; a busy one finds a
// message at once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/user/user.h"
#include "runtime/player_app.h"

namespace {

HWND MakeWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "RuntimeBenchClass";
  RegisterClass(&wc);
  return CreateWindowEx(0, "RuntimeBenchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void Headless() {
  setenv("ORV_BACKEND", "headless", 0);  // before the first platform call
  // Input far ahead: the run is never idle, however long the benchmark.
  static const std::string script = [] {
    std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/orv_main_loop_bench.txt";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs("1000000000 quit\n", f);
      std::fclose(f);
    }
    return path;
  }();
  setenv("ORV_SCRIPT", script.c_str(), 0);
}

void BM_MainLoopPassWithAMessage(benchmark::State& state) {
  Headless();
  ORVPlayerApp app(nullptr);
  HWND target = MakeWindow();
  for (auto _ : state) {
    PostMessage(target, WM_NULL, 0, 0);  // the message the pass retrieves
    benchmark::DoNotOptimize(app.MessageLoopPass());
  }
  DestroyWindow(target);
}
BENCHMARK(BM_MainLoopPassWithAMessage);

void BM_MainLoopPassOfAnIdleShow(benchmark::State& state) {
  Headless();
  ORVPlayerApp app(nullptr);
  HWND target = MakeWindow();
  SetTimer(target, 1, 100, nullptr);  // as the timer window's
  for (auto _ : state) benchmark::DoNotOptimize(app.MessageLoopPass());
  KillTimer(target, 1);
  DestroyWindow(target);
}
BENCHMARK(BM_MainLoopPassOfAnIdleShow);

}  // namespace
