// A full-page gradient background at 1024 x 768 on a 24-bit page, drawn in
// each of its four directions, against memcpy of the page's pixels in the
// same run (target: under 2 copies). Part of objects_bench, whose main sets
// up the desktop.
#include <benchmark/benchmark.h>

#include "bench/support/against_memcpy.h"
#include "graphics/draw_context.h"
#include "objects/background.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;
constexpr size_t kPageBytes = size_t(kWidth) * kHeight * 3;

void BM_FullPageGradient(benchmark::State& state) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP page = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, page);
  {
    ORVDrawContext context(dc, nullptr);
    ORVPlayerBackground background(ORVObjectCode(1, 0, 0).GetClassId(), 1);
    ORVBackground::ORVBackgroundProperties* p = background.GetBackgroundProperties();
    p->type = ORVBackground::kGradient;
    p->colour1 = RGB(10, 40, 200);
    p->colour2 = RGB(250, 220, 30);
    p->direction = int32_t(state.range(0));
    const ORVRect whole(0, 0, kWidth, kHeight);
    background.SetRect(whole);
    orv::bench::AgainstMemcpy(
        state, kPageBytes, [&] { background.DrawContents(whole, &context); }, size_t(kWidth) * kHeight);
  }
  SelectObject(dc, old);
  DeleteObject(page);
  DeleteDC(dc);
}
BENCHMARK(BM_FullPageGradient)->ArgName("direction")->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
