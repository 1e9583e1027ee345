// A page change between two plain 1024 x 768 pages in the main view: the
// release of the old page, the new page's layout, its repaint into the
// screen buffer and the buffer's copy into the window, with the paint
// message that follows. Processor time per change should stay under 5 ms.
// Built twice: headless, where nothing is shown, and on the SDL backend
// (ORV_BENCH_SDL), where every change is also composed and presented; that
// one runs on SDL's dummy video driver unless SDL_VIDEODRIVER names another
// (x11 under Xvfb).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench/support/bench_player.h"
#include "graphics/graphics_classes.h"
#include "orvfile/class_registry.h"
#include "orvfile/resource_identifier.h"
#include "platform/user/user.h"
#include "runtime/event_queue.h"
#include "runtime/object_action.h"
#include "runtime/player_app.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"

namespace w = orv::writer;

namespace {

using BenchApp = orv::bench::BenchPlayer;

void BM_PageChangePlainPage(benchmark::State& state) {
  RegisterAllClasses();
  orv::RegisterGraphicsClasses();
  std::filesystem::path file = std::filesystem::temp_directory_path() / "orv-views-bench.orv";
  w::Container c(0x4000003);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  for (int n = 1; n <= 2; ++n) {
    w::PageRecord p;
    p.windowColour = n == 1 ? 0x0000FF : 0x00FF00;
    p.right = 1024;
    p.bottom = 768;
    w::AddPage(chapter, n, p);
  }
  if (!c.WriteFile(file.string())) {
    state.SkipWithError("cannot write the publication");
    return;
  }
  {
    BenchApp app;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VIEWS_BENCH_SAVER";
    RegisterClass(&wc);
    HWND saver = CreateWindowEx(WS_EX_TOPMOST, "VIEWS_BENCH_SAVER", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768,
                                nullptr, nullptr, nullptr, nullptr);
    app.SetSaverWindow(saver);
    app.AttachSaverWindow();
    if (!app.Open(file.string()) || !app.Go(1)) {
      state.SkipWithError("cannot show the first page");
      return;
    }
    int32_t next = 2;
    for (auto _ : state) {
      app.Go(next);
      MSG msg{};
      // The last, empty look presents what changed.
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      next = 3 - next;
    }
    app.CloseViews();
    DestroyWindow(saver);
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_PageChangePlainPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Before the first platform call: the headless desktop of the target size.
#ifdef ORV_BENCH_SDL
  setenv("ORV_BACKEND", "sdl", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
#else
  setenv("ORV_BACKEND", "headless", 0);
#endif
  setenv("ORV_DESKTOP", "1024x768x24", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
