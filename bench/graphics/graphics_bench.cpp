// The page refresh and the translucent copy at 1024x768, 24 bits, each
// measured against a hot memcpy of the same bytes in the same run: "vs_memcpy" is
// memcpy's time over the operation's time, "x_memcpy" the operation's time
// in memcpy times.
#include <benchmark/benchmark.h>

#include "bench/support/against_memcpy.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/screen_buffer.h"
#include "graphics/surface_links.h"
#include "runtime/app.h"

// No show runs here: the drawing code finds no application.
ORVApp* gORVApp = nullptr;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

using orv::bench::AgainstMemcpy;

class Solid : public ORVGraphicalLink {
 public:
  Solid(ORVRect r, COLORREF c, bool t) : rect(r), colour(c), transparent(t) {}
  BOOL IsShown() override { return TRUE; }
  ORVRect GetPageRect() override { return rect; }
  BOOL IsTransparent() override { return transparent; }
  ORVRect GetScreenRect() override { return rect; }
  BOOL OfferAction(ORVObjectAction*, ORVActionContext&) override { return FALSE; }
  ORVObjectCode GetLinkCode() override { return ORVObjectCode(1, 0, 0); }
  void Draw(const ORVRect& clip, ORVDrawContext* context) override {
    ORVDrawContextState state(*context);
    context->SetClipRect(clip);
    context->SelectPen(colour);
    context->SelectBrush(colour);
    context->DrawRectangle(rect);
  }
  ORVRect rect;
  COLORREF colour;
  bool transparent;
};

class Page : public ORVPageContentLink {
 public:
  void GetGraphicalChildren(std::vector<ORVGraphicalLink*>& out) override {
    for (auto& c : children) out.push_back(c.get());
  }
  std::vector<std::unique_ptr<Solid>> children;
};

// The view's window: a memory bitmap of the page's size.
class Window : public ORVDrawingSurface {
 public:
  Window() {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(nullptr, kWidth, kHeight);
    SelectObject(dc, bitmap);
    context = std::make_unique<ORVDrawContext>(dc, this);
  }
  ~Window() override {
    context.reset();
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  ORVDrawContext* GetDrawContext() override { return context.get(); }
  void LockBits(void** bits, void** mask, BITMAPINFO** header, ORVRect&) override {
    *bits = nullptr;
    if (mask) *mask = nullptr;
    *header = nullptr;
  }
  void UnlockBits(BOOL) override {}
  int32_t GetBitsPerPixel() override { return 24; }
  void Scroll(const ORVRect& r, int32_t, int32_t, ORVRect& repaint) override { repaint = r; }
  void PaintRect(const ORVRect&) override {}
  HDC dc;
  HBITMAP bitmap;
  std::unique_ptr<ORVDrawContext> context;
};

class View : public ORVSurfaceViewLink {
 public:
  ORVDrawingSurface* GetSurfaceFace() override { return &window; }
  BOOL WantsDibSurfaces() override { return FALSE; }
  ORVPageContentLink* GetPageContent() override { return &page; }
  Window window;
  Page page;
};

// A page of a background, cards and translucent panels; 50 scattered dirty
// rectangles are repainted from the objects and copied to the window.
void BM_PageRefresh50Rects(benchmark::State& state) {
  View view;
  view.page.children.push_back(std::make_unique<Solid>(ORVRect(0, 0, kWidth, kHeight), RGB(30, 60, 90), false));
  for (int i = 0; i < 12; ++i)
    view.page.children.push_back(
        std::make_unique<Solid>(ORVRect(i * 80, i * 50, i * 80 + 200, i * 50 + 150), RGB(200, i * 20, 40), i % 3 == 0));
  ORVScreenBuffer buffer(&view, ORVRect(0, 0, kWidth, kHeight), FALSE);
  buffer.Flush();
  std::vector<ORVRect> rects;
  for (int i = 0; i < 50; ++i) {
    int x = (i % 10) * 100 + 7, y = (i / 10) * 150 + 11;
    rects.push_back(ORVRect(x, y, x + 64, y + 48));
  }
  size_t bytes = 0;
  for (const ORVRect& r : rects) bytes += size_t(r.Width()) * r.Height() * 3;
  AgainstMemcpy(state, bytes, [&] {
    for (const ORVRect& r : rects) buffer.Invalidate(r);
    buffer.Flush();
    for (const ORVRect& r : rects) buffer.CopyRectTo(r, r, view.window.GetDrawContext());
  });
}
BENCHMARK(BM_PageRefresh50Rects)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A plain page entered: the whole page painted from its background and
// copied to the window, the main cost of a page change.
void BM_FullPagePaint(benchmark::State& state) {
  View view;
  view.page.children.push_back(std::make_unique<Solid>(ORVRect(0, 0, kWidth, kHeight), RGB(30, 60, 90), false));
  ORVScreenBuffer buffer(&view, ORVRect(0, 0, kWidth, kHeight), FALSE);
  const ORVRect page(0, 0, kWidth, kHeight);
  AgainstMemcpy(state, size_t(kWidth) * 3 * kHeight, [&] {
    buffer.InvalidateAll();
    buffer.PaintIntoView(page, page);
  });
}
BENCHMARK(BM_FullPagePaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A translucent copy of a whole page between two screen-compatible surfaces
// (both copied out to scratch images and the target back).
void BM_BlendTo24(benchmark::State& state) {
  View view;
  ORVScreenBuffer a(&view, ORVRect(0, 0, kWidth, kHeight), FALSE), b(&view, ORVRect(0, 0, kWidth, kHeight), FALSE);
  ORVDrawContext* from = a.GetDrawContext();
  ORVDrawContext* to = b.GetDrawContext();
  AgainstMemcpy(state, size_t(kWidth) * 3 * kHeight, [&] {
    from->BlendTo(to, nullptr, ORVRect(0, 0, kWidth, kHeight), ORVRect(0, 0, kWidth, kHeight), 128, 0, 0, 0);
  });
}
BENCHMARK(BM_BlendTo24)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
