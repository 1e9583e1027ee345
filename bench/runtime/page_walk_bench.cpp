// A chapter of N small pages walked from the first to the last by next-page
// requests, with the idle work of the show's loop after each change (the
// look-ahead of the next pages and the cache's eviction). Every step does
// the same work whatever N is, so the processor time of the whole walk
// should grow with N: the 10,000-page walk about ten times the 1,000-page
// one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/bench_player.h"
#include "graphics/graphics_classes.h"
#include "orvfile/class_registry.h"
#include "orvfile/resource_identifier.h"
#include "platform/user/user.h"
#include "runtime/event_queue.h"
#include "runtime/links.h"
#include "runtime/object_action.h"
#include "runtime/page_manager.h"
#include "runtime/player_app.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"

namespace w = orv::writer;

namespace {

constexpr int32_t kPageSide = 32;

class WalkApp : public orv::bench::BenchPlayer {
 public:
  bool Open(const std::string& path) {
    NamePublicationFile(path);
    return HoldPublicationFile() && ReadPublication();
  }
  BOOL Go(const ORVObjectCode& page) {
    ORVPlayerGotoPageAction go;
    go.target = ORVObjectCode(0, 0, 1);
    go.actionCode = orv::action::kGoToPage;
    go.viewCode = ORVObjectCode(0, 3, 1);
    go.pageCode = ORVObjectCode(0, 0, 0);
    go.targetViewCode = ORVObjectCode(0, 0, 5);
    go.targetPageCode = page;
    return GoToPage(&go);
  }
  // The idle work of one pass of the loop.
  void Idle() {
    if (auto* pages = dynamic_cast<ORVPlayerPageManager*>(GetPageManager())) pages->Purge();
    for (ORVViewLink* view : runViews) view->PreloadNextPage();
  }
};

std::filesystem::path WriteChapter(int32_t pages) {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("orv-page-walk-" + std::to_string(pages) + ".orv");
  w::Container c(0x4000003);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  for (int32_t n = 1; n <= pages; ++n) {
    w::PageRecord p;
    p.right = kPageSide;
    p.bottom = kPageSide;
    w::AddPage(chapter, n, p);
  }
  return c.WriteFile(file.string()) ? file : std::filesystem::path();
}

void BM_WalkAChapterByNextPage(benchmark::State& state) {
  RegisterAllClasses();
  orv::RegisterGraphicsClasses();
  const int32_t pages = static_cast<int32_t>(state.range(0));
  std::filesystem::path file = WriteChapter(pages);
  if (file.empty()) {
    state.SkipWithError("cannot write the publication");
    return;
  }
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "PAGE_WALK_BENCH_SAVER";
  RegisterClass(&wc);
  HWND saver = CreateWindowEx(0, "PAGE_WALK_BENCH_SAVER", "", WS_POPUP | WS_VISIBLE, 0, 0, kPageSide, kPageSide,
                              nullptr, nullptr, nullptr, nullptr);
  int32_t walked = 0;
  for (auto _ : state) {
    WalkApp app;
    app.SetSaverWindow(saver);
    app.AttachSaverWindow();
    if (!app.Open(file.string()) || !app.Go(ORVObjectCode(0, 4, 1))) {
      state.SkipWithError("cannot show the first page");
      break;
    }
    walked = 1;
    app.Idle();
    while (app.Go(ORVObjectCode(0, 0, 8))) {
      ++walked;
      app.Idle();
      MSG msg{};
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    app.CloseViews();
  }
  if (walked != pages) state.SkipWithError("the walk stopped early");
  state.counters["pages"] = walked;
  DestroyWindow(saver);
  std::filesystem::remove(file);
}
BENCHMARK(BM_WalkAChapterByNextPage)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Before the first platform call: a headless desktop the size of a page.
  setenv("ORV_BACKEND", "headless", 0);
  setenv("ORV_DESKTOP", "32x32x24", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
