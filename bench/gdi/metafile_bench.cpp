// Playing a metafile of 1,000 records (brushes made, selected and deleted,
// rectangles, ellipses, round rectangles, polygons, polylines and lines of
// about 100 x 80 pixels, argument 100; or of 2 x 2 pixels, argument 2, where
// the records' own cost shows) onto a 1024x768 24-bit DC; "ns_per_record"
// is the time of one record.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/metafile_builder.h"

namespace {

using orv::gdi::test::EmfBuilder;
using orv::gdi::test::Ref;
using orv::gdi::test::WmfBuilder;

// Two builders write the same kind of drawing, one as a Windows metafile and one as an enhanced
// metafile, with shape size as their parameter. Each benchmark builds the bytes and turns them
// into a handle before the timed loop, so only playback onto the memory bitmap is measured. The
// handle is deleted after the loop.
constexpr int kWidth = 1024, kHeight = 768, kRecords = 1000;

struct Target {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  Target() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
  }
  ~Target() {
    // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

// Ten records a round, a hundred rounds over the page.
std::vector<uint8_t> WindowsMetafile(int w) {
  // Width 100 gives height 80; width 2 gives 8 / 5 = 1, and w / 5 becomes 0, so the round
  // rectangles lose their rounding.
  int h = w * 4 / 5;
  WmfBuilder b(4);
  for (int i = 0; i < kRecords / 10; ++i) {
    // The margins of 120 and 100 keep the largest shape on the page: x is at most 903, so its
    // right edge is at most 1003.
    int x = (i * 97) % (kWidth - 120), y = (i * 61) % (kHeight - 100);
    b.Brush(BS_SOLID, Ref(i * 7 & 255, i * 13 & 255, i * 29 & 255)).Select(0);
    b.Rect(x, y, x + w, y + h);
    // Windows metafile records store these parameters last first: bottom, right, top, left. Point
    // lists keep x before y, after their count.
    b.Words(META_ELLIPSE, {y + h, x + w, y, x});
    b.Words(META_ROUNDRECT, {w / 5, w / 5, y + h, x + w, y, x});
    b.Words(META_POLYGON, {4, x, y, x + w, y + h / 8, x + w * 9 / 10, y + h, x + w / 20, y + h * 7 / 8});
    b.Words(META_POLYLINE, {3, x, y + h, x + w / 2, y, x + w, y + h});
    b.Words(META_MOVETO, {y, x}).Words(META_LINETO, {y + h, x + w});
    // Frees slot 0 for the next round's brush, since a new object takes the lowest free slot.
    b.Words(META_DELETEOBJECT, {0});
  }
  return b.Finish();
}

std::vector<uint8_t> EnhancedMetafile(int w) {
  int h = w * 4 / 5;
  EmfBuilder b(kWidth, kHeight, 4);
  for (int i = 0; i < kRecords / 10; ++i) {
    int x = (i * 97) % (kWidth - 120), y = (i * 61) % (kHeight - 100);
    b.Brush(1, BS_SOLID, Ref(i * 7 & 255, i * 13 & 255, i * 29 & 255)).Select(1);
    b.Rect(x, y, x + w, y + h);
    b.Record(EMR_ELLIPSE, {x, y, x + w, y + h});
    b.Record(EMR_ROUNDRECT, {x, y, x + w, y + h, w / 5, w / 5});
    // Four zeros fill the bounds rectangle, then comes the point count. Each point packs x in the
    // low 16 bits and y in the high 16, so (97, 61) becomes 61 * 65536 + 97 = 3997793.
    b.Record(EMR_POLYGON16, {0, 0, 0, 0, 4, x | y << 16, (x + w) | (y + h / 8) << 16, (x + w * 9 / 10) | (y + h) << 16,
                             (x + w / 20) | (y + h * 7 / 8) << 16});
    b.Record(EMR_POLYLINE16, {0, 0, 0, 0, 3, x | (y + h) << 16, (x + w / 2) | y << 16, (x + w) | (y + h) << 16});
    b.Record(EMR_MOVETOEX, {x, y}).Record(EMR_LINETO, {x + w, y + h});
    // Selecting a stock brush first releases brush 1, so it is not in use when deleted.
    b.Select(ENHMETA_STOCK_OBJECT | WHITE_BRUSH).Record(EMR_DELETEOBJECT, {1});
  }
  return b.Finish();
}

void PerRecord(benchmark::State& state) {
  // The rate is inverted to give time per record: a 250 microsecond iteration gives 0.000001 /
  // 0.00025 = 0.004, and its inverse is 250 ns.
  state.counters["ns_per_record"] =
      benchmark::Counter(double(kRecords) / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlayWindowsMetafile(benchmark::State& state) {
  Target t;
  std::vector<uint8_t> bytes = WindowsMetafile(int(state.range(0)));
  HMETAFILE m = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
  for (auto _ : state) PlayMetaFile(t.dc, m);
  PerRecord(state);
  DeleteMetaFile(m);
}
BENCHMARK(BM_PlayWindowsMetafile)->Arg(100)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_PlayEnhancedMetafile(benchmark::State& state) {
  Target t;
  std::vector<uint8_t> bytes = EnhancedMetafile(int(state.range(0)));
  HENHMETAFILE m = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
  RECT r{0, 0, kWidth, kHeight};
  for (auto _ : state) PlayEnhMetaFile(t.dc, m, &r);
  PerRecord(state);
  DeleteEnhMetaFile(m);
}
BENCHMARK(BM_PlayEnhancedMetafile)->Arg(100)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
