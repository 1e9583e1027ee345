// Layout of a 100 KB text of 200 paragraphs at 600 pixels, a third of its
// words bold, italic or larger (target: under 20 ms of processor time), and
// the re-layout after a word is typed into one paragraph (under 1 ms); and
// the same 100 KB as one paragraph in one style, which must cost about as
// much as the paragraphs do.
#include <benchmark/benchmark.h>

#include <string>

#include "text/rich_text.h"

namespace {

class BenchText : public KZRichText {
 public:
  // Paragraphs of 80 words, a third of them styled; or, with one paragraph,
  // the whole text a single run.
  explicit BenchText(bool oneParagraph = false) {
    TextStyle* base = GetNamedBaseStyle();
    TextStyle* styles[4] = {base, Derived(base, 0), Derived(base, 1), Derived(base, 2)};
    static const char* words[] = {"layout", "of", "styled", "text", "breaks", "lines", "where", "the", "fonts",
                                  "advances", "put", "them", "and", "justifies", "a", "paragraph"};
    Run* head = nullptr;
    Run** link = &head;
    uint32_t seed = 1;
    size_t total = 0;
    while (total < 100 * 1024) {
      for (int w = 0; w < 80; ++w) {
        seed = seed * 214013u + 2531011u;
        std::string word = std::string(words[(seed >> 16) % 16]) + (w == 79 && !oneParagraph ? "\n" : " ");
        Run* r = new Run;
        r->text = KZString(word.data(), int32_t(word.size()));
        r->style = oneParagraph ? base : styles[(seed >> 20) % 6 < 4 ? 0 : 1 + (seed >> 24) % 3];
        total += word.size();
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
    SetBoxSize(600, 400);
  }

  // Types a word into the paragraph holding a position, or takes it out
  // again, so the text keeps its size from one edit to the next.
  void TypeWord(int32_t character, bool remove) {
    int32_t at = 0;
    Run* r = GetRuns();
    while (r->next && at + r->Length() <= character) {
      at += r->Length();
      r = r->next;
    }
    std::string t(r->Text(), size_t(r->Length()));
    if (remove)
      t.erase(0, 6);
    else
      t.insert(0, "typed ");
    r->text = KZString(t.data(), int32_t(t.size()));
    LayoutParagraphs(2 * at, 2 * (at + int32_t(t.size())));
  }

 private:
  TextStyle* Derived(TextStyle* base, int kind) {
    TextStyle s;
    s.SetParent(base);
    if (kind == 0) s.SetBold(true);
    if (kind == 1) s.SetItalic(true);
    if (kind == 2) s.SetSize(16);
    return AddDerivedStyle(s);
  }
};

void BM_Layout100K(benchmark::State& state) {
  BenchText text;
  text.Layout();  // fonts made once, as in a running show
  for (auto _ : state) {
    text.Layout();
    benchmark::DoNotOptimize(text.GetLineCount());
  }
}
BENCHMARK(BM_Layout100K)->Unit(benchmark::kMillisecond);

void BM_LayoutOneLongParagraph(benchmark::State& state) {
  BenchText text(true);
  text.Layout();
  for (auto _ : state) {
    text.Layout();
    benchmark::DoNotOptimize(text.GetLineCount());
  }
}
BENCHMARK(BM_LayoutOneLongParagraph)->Unit(benchmark::kMillisecond);

void BM_RelayoutOneParagraph(benchmark::State& state) {
  BenchText text;
  text.Layout();
  int32_t middle = text.GetLength() / 2;
  bool typed = false;
  for (auto _ : state) {
    text.TypeWord(middle, typed);
    typed = !typed;
    benchmark::DoNotOptimize(text.GetLineCount());
  }
}
BENCHMARK(BM_RelayoutOneParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
