// The player's own timed page transitions in a real view window that is
// resized while they run: the screen buffer takes the new size under the
// running effect, which ends, and the whole new page shows at the new size.
#include "graphics/fx_registration.h"
#include "tests/graphics/views/views_fixture.h"

namespace views_test {
namespace {

ORVObjectCode P(int32_t n) { return ORVObjectCode(0, 4, n); }

class StretchingLayout : public ORVContainerLayout {
 public:
  BOOL IsWidthStretchable() override { return TRUE; }
  BOOL IsHeightStretchable() override { return TRUE; }
};

struct Timed {
  const char* label;
  std::string name;
  w::EffectRecord record;
  bool out;  // page 70's out-transition rather than page 71's in-transition
  bool blendsAll;  // every step repaints the whole page
};

// A chapter with a window of its own (7): pages 70 and 71, green and red
// around the page (a page without objects is white).
w::Container Publication(const Timed& t) {
  w::Container container(kFileVersion);
  w::Folder& pub = w::AddPublication(container, w::PublicationRecord{});
  w::ChapterProperties own;
  own.ownWindow = 1;
  own.caption = 0;
  own.windowStyle = 0;
  w::Folder& seven = w::AddChapter(pub, 7, own);
  w::PageRecord green = Page(320, 240, 0x00FF00), red = Page(320, 240, 0x0000FF);
  if (t.out) {
    green.outName = t.name;
    green.outRecord = t.record;
  } else {
    red.inName = t.name;
    red.inRecord = t.record;
  }
  w::AddPage(seven, 70, green);
  w::AddPage(seven, 71, red);
  return container;
}

class RunViewEffectsTest : public ViewsTest {
 protected:
  void TearDown() override {
    ORVContainerLayout::SetFactory(nullptr);
    ViewsTest::TearDown();
  }
  static void Size(ORVRunView* view, int32_t width, int32_t height) {
    HWND h = view->GetWindow();
    RECT outer{}, client{};
    GetWindowRect(h, &outer);
    GetClientRect(h, &client);
    MoveWindow(h, 0, 0, width + (outer.right - outer.left) - client.right,
               height + (outer.bottom - outer.top) - client.bottom, TRUE);
  }
  static COLORREF PixelAt(ORVRunView* view, int x, int y) {
    HDC dc = GetDC(view->GetWindow());
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(view->GetWindow(), dc);
    return c & 0xFFFFFF;
  }
};

TEST_F(RunViewEffectsTest, AWindowResizedDuringATimedTransitionShowsTheWholeNewPage) {
  const Timed cases[] = {
      {"fade", "Fade", w::Effect(w::kFadeType, w::FadeRecord{600, 30, -1}), false, true},
      {"fade-through-black", "Fade", w::Effect(w::kFadeType, w::FadeRecord{600, 30, 0}), false, false},
      {"slide", "Slide", w::Effect(w::kSlideType, w::SlideRecord{1, 1, 600}), false, false},
      {"cells", "Pixel", w::Effect(w::kPixelType, w::PixelRecord{600, 0}), false, false},
      {"fade-out", "Fade", w::Effect(w::kFadeType, w::FadeRecord{600, 30, -1}), true, true},
  };
  const std::pair<int32_t, int32_t> sizes[] = {{360, 270}, {600, 450}};
  for (const Timed& t : cases)
    for (auto [width, height] : sizes) {
      SCOPED_TRACE(std::string(t.label) + " to " + std::to_string(width));
      app.reset();
      InstallHeldEffectOps();
      orv::graphics::RegisterEffectsWith(App().fx);
      ORVRunView::SetEffectOps(orv::graphics::GetViewEffectOps());
      ORVContainerLayout::SetFactory(
          [](ORVRecursiveObjectContainer*, const ORVContainerLayout*) -> ORVContainerLayout* {
            return new StretchingLayout;
          });
      ASSERT_TRUE(App().Open(Publication(t), t.label));
      path = App().path;
      ASSERT_TRUE(App().Go(P(70)));
      ORVRunView* view = App().View(7);
      ASSERT_NE(view, nullptr);
      Size(view, 480, 360);
      App().RunFor(100);
      ASSERT_TRUE(App().Go(P(71)));
      App().RunFor(150);
      EXPECT_FALSE(view->IsTransitionDone());
      Size(view, width, height);
      App().RunFor(100);
      EXPECT_FALSE(view->IsTransitionDone());
      // Midway a cross-fade brings in the page as it is now (white), not
      // the black of the bitmap just made at the new size.
      if (t.blendsAll) {
        EXPECT_NE(PixelAt(view, width / 2, height / 2), 0u);
      }
      App().RunFor(1400);
      EXPECT_TRUE(view->IsTransitionDone());
      EXPECT_EQ(App().Shown(7), 71);
      // The new page over the whole new client area, nothing of the black
      // bitmap the buffer was made afresh with, nor of the old colours.
      for (auto [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1},
                          {width / 2, height / 2}})
        EXPECT_EQ(PixelAt(view, x, y), 0xFFFFFFu) << x << "," << y;
      ORVRunView::SetEffectOps(ORVViewEffectOps{});
      InstallHeldEffectOps();
      app.reset();
      std::filesystem::remove(path);
      path.clear();
    }
}

}  // namespace
}  // namespace views_test
