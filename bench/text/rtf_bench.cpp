// A 100 KB RTF text of 200 paragraphs, a third of its words bold, italic or
// larger, read and laid out at 600 pixels (the layout alone: under 20 ms of
// processor time), and written back.
#include <benchmark/benchmark.h>

#include <string>

#include "text/rich_text.h"

namespace {

std::string HundredKilobytes() {
  static const char* words[] = {"layout", "of", "styled", "text", "breaks", "lines", "where", "the", "fonts",
                                "advances", "put", "them", "and", "justifies", "a", "paragraph"};
  static const char* styles[] = {"{\\b ", "{\\i ", "{\\fs32 "};
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n";
  uint32_t seed = 1;
  while (rtf.size() < 100 * 1024) {
    rtf += "\\pard\\qj ";
    for (int w = 0; w < 80; ++w) {
      seed = seed * 214013u + 2531011u;
      bool styled = (seed >> 20) % 6 >= 4;
      if (styled) rtf += styles[(seed >> 24) % 3];
      rtf += words[(seed >> 16) % 16];
      if (styled) rtf += "}";
      rtf += w == 79 ? "\\par\n" : " ";
    }
  }
  return rtf + "}";
}

void BM_ReadRtf100K(benchmark::State& state) {
  std::string rtf = HundredKilobytes();
  KZRichText text;
  text.SetBoxSize(600, 400);
  for (auto _ : state) {
    text.ReadRtf(rtf.data(), int32_t(rtf.size()));
    benchmark::DoNotOptimize(text.GetLineCount());
  }
}
BENCHMARK(BM_ReadRtf100K)->Unit(benchmark::kMillisecond);

void BM_WriteRtf100K(benchmark::State& state) {
  std::string rtf = HundredKilobytes();
  KZRichText text;
  text.SetBoxSize(600, 400);
  text.ReadRtf(rtf.data(), int32_t(rtf.size()));
  text.Layout();
  for (auto _ : state) {
    KZString out;
    text.WriteRtf(&out);
    benchmark::DoNotOptimize(out.Length());
  }
}
BENCHMARK(BM_WriteRtf100K)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
