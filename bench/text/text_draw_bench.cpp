// Drawing a full 1024 x 768 page of laid-out text into a 24-bit canvas,
// against memcpy of the page: once plain, once with a shadow under every
// run and a selection over half the page.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/support/against_memcpy.h"
#include "graphics/draw_context.h"
#include "text/dib_canvas.h"
#include "text/rich_text.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr size_t kPageBytes = size_t(kWidth) * 3 * kHeight;

class PageText : public KZRichText {
 public:
  explicit PageText(bool shadows) {
    TextStyle* base = GetNamedBaseStyle();
    base->SetFace("Arial");
    base->SetSize(12);
    if (shadows) base->SetShadow(RGB(150, 150, 150), false);
    TextStyle bold;
    bold.SetParent(base);
    bold.SetBold(true);
    TextStyle* boldStyle = AddDerivedStyle(bold);
    static const char* words[] = {"drawing", "a", "page", "of", "styled", "text", "in", "three", "passes",
                                  "with", "shadows", "bullets", "and", "the", "selection", "inverted"};
    Run* head = nullptr;
    Run** link = &head;
    uint32_t seed = 7;
    for (int paragraph = 0; paragraph < 60; ++paragraph) {
      for (int w = 0; w < 40; ++w) {
        seed = seed * 214013u + 2531011u;
        std::string word = std::string(words[(seed >> 16) % 16]) + (w == 39 ? "\n" : " ");
        Run* r = new Run;
        r->text = KZString(word.data(), int32_t(word.size()));
        r->style = (seed >> 24) % 5 == 0 ? boldStyle : base;
        *link = r;
        link = &r->next;
      }
    }
    Run* mark = new Run;
    mark->text = "\n";
    mark->style = base;
    *link = mark;
    ReplaceRuns(head);
    NormaliseRuns(nullptr, 0);
    SetBoxSize(kWidth - 20, kHeight - 20);
  }
};

void DrawPage(benchmark::State& state, bool shadows, bool selection) {
  ORVDIBCanvas canvas(kWidth, kHeight, 24, true);
  PageText text(shadows);
  ORVDrawContext* dc = canvas.GetDrawContext();
  ORVRect clip(10, 10, kWidth - 10, kHeight - 10);
  if (selection) {
    text.SetAnchorAndCaret(0);
    text.ExtendSelection(text.GetLength());
  }
  text.Draw(dc, clip);  // laid out once, as a shown text is
  if (text.GetTextHeight() < kHeight) state.SkipWithError("the text does not fill the page");
  orv::bench::AgainstMemcpy(state, kPageBytes, [&] {
    PatBlt(canvas.GetDC(), 0, 0, kWidth, kHeight, WHITENESS);
    text.Draw(dc, clip);
    benchmark::DoNotOptimize(canvas.GetBits());
  }, size_t(kWidth) * kHeight);
}

void BM_DrawPageOfText(benchmark::State& state) { DrawPage(state, false, false); }
BENCHMARK(BM_DrawPageOfText)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawPageOfShadedSelectedText(benchmark::State& state) { DrawPage(state, true, true); }
BENCHMARK(BM_DrawPageOfShadedSelectedText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("ORV_BACKEND", "headless", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
