// A 1024 x 768 page of 200 objects: a background picture and 199 pictures
// in a grid, a quarter of them translucent, a quarter with drop shadows and
// a quarter keyed (see-through), in the main view of a player over the real
// views. Measured against memcpy of the page's 24-bit pixels: the whole
// page repainted into the screen buffer and copied to the window (target:
// under 20 copies), and the refresh after one object moves (under 2).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/support/against_memcpy.h"
#include "bench/support/bench_player.h"
#include "graphics/graphics_classes.h"
#include "graphics/run_view.h"
#include "graphics/screen_buffer.h"
#include "objects/graphical_object.h"
#include "orvfile/class_registry.h"
#include "platform/user/user.h"
#include "runtime/object_action.h"
#include "runtime/page_instance.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"
#include "tools/frame_records.h"
#include "tools/graphical_records.h"
#include "tools/hot_spot_records.h"
#include "tools/picture_records.h"
#include "tools/resource_records.h"

namespace w = orv::writer;

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;
constexpr int32_t kColumns = 20, kRows = 10, kTileWidth = 48, kTileHeight = 64;
constexpr size_t kPageBytes = size_t(kWidth) * kHeight * 3;

w::Picture Gradient(int32_t width, int32_t height, uint32_t a, uint32_t b, bool keyed) {
  w::Picture p;
  p.width = width;
  p.height = height;
  p.bits = 24;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint32_t out = 0;
      for (int shift : {16, 8, 0}) {
        int64_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= uint32_t(ca + (cb - ca) * (x + y) / (width + height)) << shift;
      }
      // A keyed picture's corners are see-through.
      if (keyed && (x < width / 4 || x >= width - width / 4) && (y < height / 4 || y >= height - height / 4))
        out = 0xFF00FF;
      p.pixels.push_back(out);
    }
  return p;
}

w::Folder& PictureFrame(w::Container& c, w::Folder& owner, int32_t number, w::GraphicalRecord g, uint32_t slot,
                        const w::Picture& picture) {
  g.drawMode = 1;
  g.keepAspect = 0;
  g.image = w::Code8{4, 1, number + 1};
  w::HotSpotRecord r;
  r.graphical = g;
  w::Folder& frame = w::AddFrameObject(owner, number, r);
  w::AddInternalResourceData(c, slot, w::PackedDib(picture));
  w::AddInternalResourceObject(frame, number + 1, slot, w::kBitmapType);
  return frame;
}

w::Container Page() {
  w::Container c(0x4000003);
  w::ChapterProperties chapter;
  chapter.maxWidth = kWidth;
  chapter.maxHeight = kHeight;
  w::Folder& ch = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1, chapter);
  w::PageRecord page;
  page.right = kWidth;
  page.bottom = kHeight;
  w::Folder& p = *w::AddPage(ch, 1, page).page;
  uint32_t slot = 2;
  w::GraphicalRecord background;
  background.left = background.top = 0;
  background.right = kWidth;
  background.bottom = kHeight;
  PictureFrame(c, p, 10, background, slot++, Gradient(kWidth, kHeight, 0x102040, 0x60A0C0, false));
  for (int32_t k = 0; k < kColumns * kRows - 1; ++k) {
    int32_t column = k % kColumns, row = k / kColumns;
    w::GraphicalRecord g;
    g.left = 2 + column * 51;
    g.top = 4 + row * 76;
    g.right = g.left + kTileWidth;
    g.bottom = g.top + kTileHeight;
    bool keyed = false;
    switch (k % 4) {
      case 1: g.opacity = 160; break;
      case 2: g.shadowX = g.shadowY = 3; g.shadowLevel = 128; break;
      case 3: keyed = true; g.transparency = 1; g.transparentColour = 0xFF00FF; break;
      default: break;
    }
    PictureFrame(c, p, 100 + 2 * k, g, slot++,
                 Gradient(kTileWidth, kTileHeight, 0xF0C040 ^ uint32_t(k * 0x010305), 0x203060, keyed));
  }
  return c;
}

class BenchApp : public orv::bench::BenchPlayer {
 public:
  ORVRunView* MainView() { return runViews.empty() ? nullptr : dynamic_cast<ORVRunView*>(runViews.front()); }
};

// The player showing the page, for the length of one benchmark.
class Shown {
 public:
  explicit Shown(benchmark::State& state) {
    RegisterAllClasses();
    file = std::filesystem::temp_directory_path() / "orv-objects-bench.orv";
    if (!Page().WriteFile(file.string())) {
      state.SkipWithError("cannot write the publication");
      return;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "OBJECTS_BENCH_SAVER";
    RegisterClass(&wc);
    saver = CreateWindowEx(WS_EX_TOPMOST, "OBJECTS_BENCH_SAVER", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                           nullptr, nullptr, nullptr, nullptr);
    app.SetSaverWindow(saver);
    app.AttachSaverWindow();
    if (!app.Open(file.string()) || !app.Go(1) || !(view = app.MainView()) || !view->GetShownInstance()) {
      state.SkipWithError("cannot show the page");
      view = nullptr;
      return;
    }
    Pump();
  }
  ~Shown() {
    app.CloseViews();
    if (saver) DestroyWindow(saver);
    std::filesystem::remove(file);
  }
  // The dirty rectangles into the buffer, then to the window.
  void Refresh() {
    view->GetScreenBuffer()->Flush();
    view->Refresh();
    Pump();
  }
  void Pump() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  std::vector<ORVGraphicalObject*> Objects() {
    std::vector<ORVGraphicalObject*> out;
    ORVPageInstance* instance = view->GetShownInstance();
    for (int32_t i = 0; ORVObject* o = dynamic_cast<ORVObject*>(instance->ChildAt(i)); ++i)
      if (auto* g = dynamic_cast<ORVGraphicalObject*>(o)) out.push_back(g);
    return out;
  }

  BenchApp app;
  ORVRunView* view = nullptr;
  HWND saver = nullptr;
  std::filesystem::path file;
};

void BM_PageOf200ObjectsDrawnWhole(benchmark::State& state) {
  Shown shown(state);
  if (!shown.view) return;
  if (shown.Objects().size() != 200) {
    state.SkipWithError("the page does not hold 200 objects");
    return;
  }
  orv::bench::AgainstMemcpy(
      state, kPageBytes,
      [&] {
        shown.view->GetScreenBuffer()->InvalidateAll();
        shown.Refresh();
      },
      size_t(kWidth) * kHeight);
}
BENCHMARK(BM_PageOf200ObjectsDrawnWhole)->UseManualTime()->Unit(benchmark::kMillisecond);

// One object steps 4 pixels right and back: the refresh repaints the
// rectangles it left and entered.
void BM_OneMovingObjectRefresh(benchmark::State& state) {
  Shown shown(state);
  if (!shown.view) return;
  std::vector<ORVGraphicalObject*> objects = shown.Objects();
  if (objects.size() != 200) {
    state.SkipWithError("the page does not hold 200 objects");
    return;
  }
  // A translucent one in the middle of the grid, over its neighbours.
  ORVGraphicalObject* moving = objects[1 + 5 * kColumns + 9];
  ORVRect home = moving->GetRect();
  int step = 0;
  orv::bench::AgainstMemcpy(state, kPageBytes, [&] {
    step ^= 1;
    moving->SetRect(ORVRect(home.left + 4 * step, home.top, home.right + 4 * step, home.bottom));
    shown.Refresh();
  });
}
BENCHMARK(BM_OneMovingObjectRefresh)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Before the first platform call: the headless desktop of the page's size.
  setenv("ORV_BACKEND", "headless", 0);
  setenv("ORV_DESKTOP", "1024x768x24", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
