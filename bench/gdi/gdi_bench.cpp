// Blits at 1024x768, 24 bits, each measured against a hot memcpy of the
// same bytes in the same run: "vs_memcpy" is memcpy's time over the blit's
// time (throughput ratio), "x_memcpy" the blit's time in memcpy times.
#include <benchmark/benchmark.h>

#include "bench/support/against_memcpy.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/gdi/dib_geometry.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Dib {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  Dib(int w, int h, int bpp) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[2];
    } info{};
    info.h = {sizeof(BITMAPINFOHEADER), w, -h, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
    info.c[1] = RGBQUAD{255, 255, 255, 0};
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
    size_t stride = size_t(orv::gdi::DibRowBytes(w, bpp));
    auto* p = static_cast<uint8_t*>(bits);
    for (size_t i = 0; i < stride * size_t(h); ++i) p[i] = uint8_t(i * 2654435761u >> 13);
  }
  ~Dib() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

using orv::bench::AgainstMemcpy;

// A blit of width x height from (sourceX, sourceY) to (x, y) between 24-bit
// frames frameWidth pixels wide.
struct BlitPlace {
  int frameWidth, width, height, x, y, sourceX, sourceY;
};

constexpr BlitPlace kWholeFrame{kWidth, kWidth, kHeight, 0, 0, 0, 0};
// 1023 pixels of 3 bytes need a padding byte per row: the rows cannot merge
// into one block move.
constexpr BlitPlace kPaddedWidth{kWidth - 1, kWidth - 1, kHeight, 0, 0, 0, 0};
// A 1000 x 700 rectangle inside the frame, at different places in source
// and destination.
constexpr BlitPlace kSubRect{kWidth, 1000, 700, 11, 30, 17, 5};

void Blit24(benchmark::State& state, const BlitPlace& place, DWORD rop) {
  Dib src(place.frameWidth, kHeight, 24), dst(place.frameWidth, kHeight, 24);
  AgainstMemcpy(state, size_t(place.width) * 3 * place.height, [&] {
    BitBlt(dst.dc, place.x, place.y, place.width, place.height, src.dc, place.sourceX, place.sourceY, rop);
  });
}

void BM_SrcCopy24(benchmark::State& state) { Blit24(state, kWholeFrame, SRCCOPY); }
void BM_SrcCopy24PaddedWidth(benchmark::State& state) { Blit24(state, kPaddedWidth, SRCCOPY); }
void BM_SrcCopy24SubRect(benchmark::State& state) { Blit24(state, kSubRect, SRCCOPY); }
void BM_SrcInvert24(benchmark::State& state) { Blit24(state, kWholeFrame, SRCINVERT); }
void BM_SrcInvert24SubRect(benchmark::State& state) { Blit24(state, kSubRect, SRCINVERT); }
BENCHMARK(BM_SrcCopy24)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SrcCopy24PaddedWidth)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SrcCopy24SubRect)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SrcInvert24)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SrcInvert24SubRect)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The mask of a picture's shape: an ellipse, 0 inside and 1 outside. A mask
// left as made is noise, the worst case.
void DrawShapeMask(Dib& mask) {
  PatBlt(mask.dc, 0, 0, kWidth, kHeight, WHITENESS);
  SelectObject(mask.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(mask.dc, GetStockObject(NULL_PEN));
  Ellipse(mask.dc, 0, 0, kWidth, kHeight);
}

// Picture XOR, monochrome mask AND, picture XOR; the mask is a picture's
// shape (an ellipse: 0 inside, 1 outside) or, as the worst case, noise.
void MaskedCopy(benchmark::State& state, bool noise) {
  Dib img(kWidth, kHeight, 24), dst(kWidth, kHeight, 24), mask(kWidth, kHeight, 1);
  if (!noise) DrawShapeMask(mask);
  AgainstMemcpy(state, size_t(kWidth) * 3 * kHeight, [&] {
    BitBlt(dst.dc, 0, 0, kWidth, kHeight, img.dc, 0, 0, SRCINVERT);
    BitBlt(dst.dc, 0, 0, kWidth, kHeight, mask.dc, 0, 0, SRCAND);
    BitBlt(dst.dc, 0, 0, kWidth, kHeight, img.dc, 0, 0, SRCINVERT);
  }, size_t(kWidth) * kHeight);
}
void BM_MaskedCopy24(benchmark::State& state) { MaskedCopy(state, false); }
void BM_MaskedCopy24NoiseMask(benchmark::State& state) { MaskedCopy(state, true); }
BENCHMARK(BM_MaskedCopy24)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskedCopy24NoiseMask)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The middle pass alone: a monochrome mask expanded and ANDed into the
// picture.
void MaskAnd(benchmark::State& state, bool noise) {
  Dib dst(kWidth, kHeight, 24), mask(kWidth, kHeight, 1);
  if (!noise) DrawShapeMask(mask);
  AgainstMemcpy(state, size_t(kWidth) * 3 * kHeight,
                [&] { BitBlt(dst.dc, 0, 0, kWidth, kHeight, mask.dc, 0, 0, SRCAND); });
}
void BM_MaskAnd24(benchmark::State& state) { MaskAnd(state, false); }
void BM_MaskAnd24NoiseMask(benchmark::State& state) { MaskAnd(state, true); }
BENCHMARK(BM_MaskAnd24)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskAnd24NoiseMask)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Stretch2x24(benchmark::State& state) {
  Dib src(kWidth / 2, kHeight / 2, 24), dst(kWidth, kHeight, 24);
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  AgainstMemcpy(state, size_t(kWidth) * 3 * kHeight, [&] {
    StretchBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth / 2, kHeight / 2, SRCCOPY);
  });
}
BENCHMARK(BM_Stretch2x24)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
