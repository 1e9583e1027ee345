// Each transition effect between two 1024 x 768 pages of the main view,
// step after step as a page transition runs it: synchronous effects paint
// onto the window themselves, the others are painted by the view's flush
// through the screen buffer. Every step is timed against memcpy of the
// page's pixels in the same run (target: at most 3 copies a step), at 24
// bits, or at 8 with --bits=8. Prints a table; exits 1 when an effect's
// mean step is over the target. With --pixels, prints instead one hash per
// effect of what the window showed after each step of one run, so a faster
// drawing path can be shown to give the same pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/against_memcpy.h"
#include "bench/support/bench_player.h"
#include "graphics/fx_blind.h"
#include "graphics/fx_block.h"
#include "graphics/fx_fade.h"
#include "graphics/fx_jigsaw.h"
#include "graphics/fx_pixel.h"
#include "graphics/fx_scroll.h"
#include "graphics/fx_shape.h"
#include "graphics/fx_slide.h"
#include "graphics/fx_zoom.h"
#include "graphics/graphics_classes.h"
#include "graphics/run_view.h"
#include "graphics/screen_buffer.h"
#include "orvfile/class_registry.h"
#include "platform/user/user.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"

namespace w = orv::writer;

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;
constexpr double kTarget = 3.0;
int gBits = 24;

size_t PageBytes() { return size_t(kWidth) * kHeight * size_t(gBits / 8); }

// An effect stepped from outside, as the view would drive it.
class Stepper {
 public:
  virtual ~Stepper() = default;
  virtual void Begin(const ORVRect& page) = 0;
  virtual int32_t Total() = 0;
  virtual void Step(int32_t n) = 0;
  virtual ORVFX* Effect() = 0;
};

template <class FX>
class Stepped final : public FX, public Stepper {
 public:
  using FX::FX;
  void Begin(const ORVRect& page) override {
    // As Run starts it, without its loop; the others as the buffer starts them.
    if (this->IsSynchronous(TRUE)) {
      this->synchronous = 1;
      this->rect = page;
    }
    this->Start(FALSE);
  }
  int32_t Total() override { return this->totalSteps; }
  void Step(int32_t n) override { this->DrawStep(n); }
  ORVFX* Effect() override { return this; }
};

using Make = std::function<Stepper*(ORVDrawingSurface* newImage, ORVDrawingSurface* target)>;

template <class FX, class Record>
Make MakeOf(const Record& record) {
  return [record](ORVDrawingSurface* newImage, ORVDrawingSurface* target) -> Stepper* {
    ORVFXManager::FXParams params;
    params.SetProperties(record.Clone());
    return new Stepped<FX>(params, newImage, nullptr, target);
  };
}

struct Case {
  std::string name;
  Make make;
};

// Two plain pages; the second in the main view.
class Shown {
 public:
  explicit Shown(benchmark::State& state) {
    RegisterAllClasses();
    orv::RegisterGraphicsClasses();
    file = std::filesystem::temp_directory_path() / ("orv-fx-bench-" + std::to_string(getpid()) + ".orv");
    w::Container c(0x4000003);
    w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
    for (int n = 1; n <= 2; ++n) {
      w::PageRecord p;
      p.windowColour = n == 1 ? 0x0000FF : 0xFF0000;
      p.right = kWidth;
      p.bottom = kHeight;
      w::AddPage(chapter, n, p);
    }
    if (!c.WriteFile(file.string())) {
      state.SkipWithError("cannot write the publication");
      return;
    }
    saver = app.AttachNewSaverWindow("FX_BENCH_SAVER", kWidth, kHeight);
    if (!app.Open(file.string()) || !app.Go(1) || !app.Go(2) || !(view = app.MainView()) ||
        !view->GetScreenBuffer()) {
      state.SkipWithError("cannot show the page");
      view = nullptr;
      return;
    }
    Pump();
  }
  ~Shown() {
    if (view) view->GetScreenBuffer()->SetTransition(nullptr);
    app.CloseViews();
    if (saver) DestroyWindow(saver);
    std::filesystem::remove(file);
  }
  void Pump() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }

  orv::bench::BenchPlayer app;
  ORVRunView* view = nullptr;
  HWND saver = nullptr;
  std::filesystem::path file;
};

// Two different pictures of the page's size: the old one on the window, the
// new one in the screen buffer, so every pixel an effect gets wrong shows.
std::vector<uint8_t> Pattern(int seed) {
  std::vector<uint8_t> bits(size_t(kWidth) * kHeight * 3);
  uint32_t r = 0x9E3779B9u * uint32_t(seed + 1);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      r = r * 1664525u + 1013904223u;
      uint8_t* p = &bits[(size_t(y) * kWidth + x) * 3];
      p[0] = uint8_t(x * (seed + 1) + (r >> 28));
      p[1] = uint8_t(y * (2 - seed) + (r >> 29));
      p[2] = uint8_t((x + y) / (seed + 3) + (r >> 30));
    }
  return bits;
}

// A top-down 24-bit picture of the page's size.
BITMAPINFO PageInfo() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  return info;
}

void DrawPattern(ORVDrawContext* dc, const std::vector<uint8_t>& bits) {
  BITMAPINFO info = PageInfo();
  const ORVRect all(0, 0, kWidth, kHeight);
  dc->StretchDIBits(all, all, &info, bits.data(), DIB_RGB_COLORS, SRCCOPY);
}

// What the window shows, as one number.
class WindowHash {
 public:
  explicit WindowHash(HWND window) : window(window) {
    BITMAPINFO info = PageInfo();
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~WindowHash() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Add() {
    HDC from = GetDC(window);
    BitBlt(dc, 0, 0, kWidth, kHeight, from, 0, 0, SRCCOPY);
    ReleaseDC(window, from);
    const auto* p = static_cast<const uint64_t*>(bits);
    for (size_t i = 0; i < size_t(kWidth) * kHeight * 3 / 8; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
  }
  uint64_t hash = 0xCBF29CE484222325ull;

 private:
  HWND window;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
};

struct Result {
  std::string name;
  int32_t steps = 0;
  double stepMs = 0, medianMs = 0, copyMs = 0;
  uint64_t hash = 0;
  double Ratio() const { return copyMs > 0 ? stepMs / copyMs : 0; }
};
std::vector<Result> gResults;
bool gPixels = false;  // hash what the window shows after every step instead

// Whole runs of the effect, step by step, until enough steps were timed;
// the memcpy yardstick runs hot between blocks of steps.
void BM_Step(benchmark::State& state, const Case& c) {
  constexpr int64_t kLeastSteps = 400;
  Shown shown(state);
  if (!shown.view) return;
  ORVRunView* view = shown.view;
  ORVScreenBuffer* buffer = view->GetScreenBuffer();
  const ORVRect page = view->GetPageRect();
  orv::bench::MemcpyYardstick yardstick(PageBytes());
  static const std::vector<uint8_t> oldPicture = Pattern(0), newPicture = Pattern(1);
  DrawPattern(buffer->GetDrawContext(), newPicture);
  buffer->ReleaseDrawContext();
  std::vector<double> times;
  WindowHash hash(view->GetWindow());
  for (auto _ : state) {
    int inBlock = 0;
    double total = 0;
    while (int64_t(times.size()) < kLeastSteps) {
      std::unique_ptr<Stepper> fx(c.make(buffer, view));
      // Painted by the view's flush, through the buffer that holds it.
      const bool painted = !fx->Effect()->IsSynchronous(TRUE);
      if (painted) buffer->SetTransition(fx->Effect());
      DrawPattern(view->GetDrawContext(), oldPicture);
      fx->Begin(page);
      // A synchronous effect's start leaves the whole page dirty for after
      // its end; flushed now, the new page would be shown before the steps.
      if (painted) view->Flush();
      for (int32_t n = 1; n <= fx->Total(); ++n) {
        auto t0 = std::chrono::steady_clock::now();
        fx->Step(n);
        if (painted) view->Flush();
        auto t1 = std::chrono::steady_clock::now();
        times.push_back(orv::bench::SecondsOf(t0, t1));
        total += times.back();
        if (gPixels) {
          hash.Add();
          continue;
        }
        if (++inBlock == 8) {
          yardstick.RunBlock(8);
          inBlock = 0;
        }
      }
      view->Flush();
      if (painted) {
        buffer->SetTransition(nullptr);
        fx.release();  // the buffer deleted it
      }
      if (gPixels) break;
    }
    state.SetIterationTime(total);
  }
  if (yardstick.MeanSeconds() == 0) yardstick.RunBlock(8);
  Result r;
  r.name = c.name;
  r.steps = int32_t(times.size());
  double sum = 0;
  for (double t : times) sum += t;
  r.stepMs = times.empty() ? 0 : sum * 1e3 / double(times.size());
  std::sort(times.begin(), times.end());
  r.medianMs = times.empty() ? 0 : times[times.size() / 2] * 1e3;
  r.copyMs = yardstick.MeanSeconds() * 1e3;
  r.hash = hash.hash;
  state.counters["x_memcpy"] = r.Ratio();
  gResults.push_back(r);
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  {
    ORVFadeFXRecords::FadeFXProperties p;
    p.steps = 60;
    out.push_back({"fade cross", MakeOf<ORVFadeFX>(p)});
    p.colour = 0;
    out.push_back({"fade through black", MakeOf<ORVFadeFX>(p)});
  }
  for (int mode : {0, 1, 2}) {
    ORVPixelFXRecords::PixelFXProperties p;
    p.mode = mode;
    out.push_back({"pixel mode " + std::to_string(mode), MakeOf<ORVPixelFX>(p)});
  }
  for (int kind : {0, 2}) {
    ORVBlindFXRecords::BlindFXProperties p;
    p.kind = kind;
    p.fixedContent = kind == 0;
    out.push_back({"blinds kind " + std::to_string(kind), MakeOf<ORVBlindFX>(p)});
  }
  for (int wipe : {1, 0}) {
    ORVScrollFXRecords::ScrollFXProperties p;
    p.xDirection = 1;
    p.wipe = int16_t(wipe);
    out.push_back({wipe ? "wipe" : "scroll", MakeOf<ORVScrollFX>(p)});
  }
  {
    ORVSlideFXRecords::SlideFXProperties p;
    p.xDirection = -1;
    out.push_back({"slide", MakeOf<ORVSlideFX>(p)});
  }
  for (int pattern : {10, 0, 8}) {
    ORVBlockFXRecords::BlockFXProperties p;
    p.pattern = pattern;
    out.push_back({"block pattern " + std::to_string(pattern), MakeOf<ORVBlockFX>(p)});
    if (pattern == 10) out.push_back({"jigsaw random", MakeOf<ORVJigsawFX>(p)});
  }
  for (int flags : {5, 0x15}) {
    ORVZoomFXRecords::ZoomFXProperties p;
    p.anchorFlags = flags;
    out.push_back({flags & 0x10 ? "zoom magnify" : "zoom", MakeOf<ORVZoomFX>(p)});
  }
  for (int shape : {0, 1, 2}) {
    ORVShapeFXRecords::ShapeFXProperties p;
    p.shape = shape;
    out.push_back({"shape " + std::to_string(shape) + " 1x1", MakeOf<ORVShapeFX>(p)});
    if (shape == 0) {
      p.columns = 4;
      p.rows = 3;
      out.push_back({"shape 0 4x3", MakeOf<ORVShapeFX>(p)});
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--bits=", 7) == 0)
      gBits = std::atoi(argv[i] + 7) == 8 ? 8 : 24;
    else if (std::strcmp(argv[i], "--pixels") == 0)
      gPixels = true;
  // Before the first platform call: the headless desktop of the page's size.
  setenv("ORV_BACKEND", "headless", 0);
  setenv("ORV_DESKTOP", gBits == 8 ? "1024x768x8" : "1024x768x24", 1);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i)
    if (std::strncmp(argv[i], "--bits=", 7) != 0 && std::strcmp(argv[i], "--pixels") != 0) args.push_back(argv[i]);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  static const std::vector<Case> cases = Cases();
  for (const Case& c : cases)
    benchmark::RegisterBenchmark(("BM_Step/" + c.name).c_str(), BM_Step, c)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (gPixels) {
    for (const Result& r : gResults) std::printf("%-22s %016llx\n", r.name.c_str(), (unsigned long long)r.hash);
    return 0;
  }
  bool over = false;
  std::printf("\n%d bits, one step against memcpy of the page (%.3f ms)\n", gBits,
              gResults.empty() ? 0.0 : gResults.front().copyMs);
  std::printf("%-22s %8s %10s %10s %8s\n", "effect", "steps", "mean ms", "median ms", "copies");
  for (const Result& r : gResults) {
    const bool bad = r.Ratio() > kTarget;
    over = over || bad;
    std::printf("%-22s %8d %10.3f %10.3f %8.2f%s\n", r.name.c_str(), r.steps, r.stepMs, r.medianMs, r.Ratio(),
                bad ? "  over" : "");
    if (r.name == "fade cross") std::printf("%-22s %8d %10.3f\n", "  60 steps in all", 60, r.stepMs * 60);
  }
  return over ? 1 : 0;
}
