// The cost of one pass of the show's message loop with an empty queue: the
// idle check, the pump test, the idle work, one message and the tick.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/user/user.h"
#include "runtime/player_app.h"

namespace {

void BM_MainLoopPassEmptyQueue(benchmark::State& state) {
  setenv("ORV_BACKEND", "headless", 0);  // before the first platform call
  ORVPlayerApp app(nullptr);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "RuntimeBenchClass";
  RegisterClass(&wc);
  HWND target = CreateWindowEx(0, "RuntimeBenchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (auto _ : state) {
    PostMessage(target, WM_NULL, 0, 0);  // the message the pass retrieves
    benchmark::DoNotOptimize(app.MessageLoopPass());
  }
  DestroyWindow(target);
}
BENCHMARK(BM_MainLoopPassEmptyQueue);

}  // namespace
