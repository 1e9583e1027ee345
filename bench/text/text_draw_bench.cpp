// Drawing a full 1024 x 768 page of laid-out text into a 24-bit canvas,
// against memcpy of the page: once plain, once with a shadow under every
// run and a selection over half the page.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/against_memcpy.h"
#include "graphics/draw_context.h"
#include "text/dib_canvas.h"
#include "text/rich_text.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr size_t kPageBytes = size_t(kWidth) * 3 * kHeight;

// Sixty paragraphs typed in, every third one centred and every third one
// justified.
class PageText : public KZRichText {
 public:
  explicit PageText(bool shadows) {
    TextStyle base(true);
    base.SetFace("Arial");
    base.SetSize(12);
    if (shadows) base.SetShadow(RGB(150, 150, 150), false);
    SetBaseStyle(base);
    static const char* words[] = {"drawing", "a", "page", "of", "styled", "text", "in", "three", "passes",
                                  "with", "shadows", "bullets", "and", "the", "selection", "inverted"};
    std::string all;
    uint32_t seed = 7;
    for (int i = 0; i < 60 * 40; ++i) {
      seed = seed * 1103515245u + 12345u;
      all += words[(seed >> 16) % 16];
      all += i % 40 == 39 ? "\n" : " ";
    }
    SetCaret(0);
    InsertText(all.c_str());
    int32_t paragraph = 0;
    for (size_t c = 0; c < all.size(); ++c) {
      if (c > 0 && all[c - 1] != '\n') continue;
      int32_t kind = paragraph++ % 3;
      if (kind == 0) continue;
      TextStyle aligned;
      aligned.SetAlignment(kind == 1 ? TextStyle::kCentre : TextStyle::kJustified);
      SetCaret(int32_t(2 * c));
      ApplyParagraphStyle(aligned);
    }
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
