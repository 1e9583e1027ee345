/*
 * Drives the screen buffer with pages of plain coloured rectangles and checks what it redraws,
 * what it copies to the window and how it treats a transition. Each rectangle logs its name when
 * drawn, so a test can tell which objects a flush visited as well as which pixels came out. A
 * scene ties together the view, the page, a bitmap serving as the window, and the log. The usual
 * path is to invalidate an area, flush it into the buffer and then copy to the window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/screen_buffer.h"
#include "graphics_fixture.h"

using namespace graphics_test;

namespace {

// A page object that fills its rectangle with one colour and logs its draws.
class Solid : public ORVGraphicalLink {
 public:
  Solid(std::string n, ORVRect r, COLORREF c, bool transparent, std::vector<std::string>* log)
      : name(std::move(n)), rect(r), colour(c), transparent(transparent), log(log) {}
  BOOL IsShown() override { return TRUE; }
  ORVRect GetPageRect() override { return rect; }
  BOOL IsTransparent() override { return transparent; }
  ORVRect GetScreenRect() override { return rect; }
  BOOL OfferAction(ORVObjectAction*, ORVActionContext&) override { return FALSE; }
  ORVObjectCode GetLinkCode() override { return ORVObjectCode(1, 0, 0); }
  void Draw(const ORVRect& clip, ORVDrawContext* context) override {
    // Logged before clipping, so the log shows the call even when no pixel of the object lies
    // within the clip.
    log->push_back(name);
    ORVDrawContextState state(*context);
    context->SetClipRect(clip);
    context->SelectPen(colour);
    // Pen and brush share the colour, so the outline cannot differ from the filling at the probed
    // edges.
    context->SelectBrush(colour);
    context->DrawRectangle(rect);
  }
  std::string name;
  ORVRect rect;
  COLORREF colour;
  bool transparent;
  std::vector<std::string>* log;
};

class Page : public ORVPageContentLink {
 public:
  // The children go out in the order they were added, bottom to top. The page keeps ownership; the
  // pointers are borrowed.
  void GetGraphicalChildren(std::vector<ORVGraphicalLink*>& out) override {
    for (auto& c : children) out.push_back(c.get());
  }
  std::vector<std::unique_ptr<Solid>> children;
};

class Effect : public ORVTransitionLink {
 public:
  Effect(int* deaths, std::vector<ORVRect>* paints) : deaths(deaths), paints(paints) {}
  // The counter lives outside the object, so a test can still see the deletion once the effect is
  // gone.
  ~Effect() override { ++*deaths; }
  BOOL IsFinished() override { return finished; }
  void Paint(const ORVRect& s, const ORVRect&) override { paints->push_back(s); }
  BOOL finished = FALSE;
  int* deaths;
  std::vector<ORVRect>* paints;
};

struct Scene {
  // The window context is built from the window's DC and the view's face, so both members have to
  // be declared before it.
  Scene() : view(24), window(64, 48, 24), windowContext(window.dc, &view.face) {
    view.page = &page;
    view.face.context = &windowContext;
    // A colour no object uses, to show later that the window was left untouched.
    window.Fill(0x123456);
  }
  Solid* Add(const char* name, ORVRect r, COLORREF c, bool transparent) {
    page.children.push_back(std::make_unique<Solid>(name, r, c, transparent, &log));
    return page.children.back().get();
  }
  uint32_t At(ORVScreenBuffer& b, int x, int y) {
    // Reads the buffer, not the window, and returns a COLORREF with red in the low byte, while the
    // window's Get gives 0xRRGGBB.
    return GetPixel(b.GetDrawContext()->GetMainDC(), x, y);
  }
  TestView view;
  Page page;
  DibDC window;
  ORVDrawContext windowContext;
  std::vector<std::string> log;
};

}  // namespace

TEST(ScreenBuffer, RepaintStartsAtTheTopmostCoveringOpaqueObject) {
  TestApp app;
  struct Case {
    ORVRect dirty;
    std::vector<std::string> drawn;  // everything from the start object up
    POINT probe;
    COLORREF want;
  };
  const COLORREF white = RGB(255, 255, 255), red = RGB(200, 0, 0);
  // The repaint starts at the topmost opaque object that contains the whole dirty area, and
  // everything above it is drawn too, even glass that lies elsewhere. Without such an object the
  // area is filled white and drawing starts at the bottom. The card spans 10 to 30, so a bottom
  // edge of 31 is enough to bring back the lower object.
  const Case cases[] = {
      {ORVRect(12, 12, 20, 20), {"card", "glass"}, {12, 12}, red},           // the card covers it
      {ORVRect(10, 10, 30, 30), {"card", "glass"}, {29, 29}, red},           // exactly its rectangle
      {ORVRect(9, 9, 30, 30), {"back", "card", "glass"}, {9, 9}, white},     // one pixel more: filled white first
      {ORVRect(10, 10, 30, 31), {"back", "card", "glass"}, {20, 30}, white},
      {ORVRect(40, 5, 45, 8), {"back", "card", "glass"}, {40, 5}, RGB(0, 200, 0)},  // only transparent glass
      {ORVRect(0, 0, 4, 4), {"back", "card", "glass"}, {3, 3}, RGB(0, 0, 200)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dirty.right * 100 + k.dirty.left);
    Scene s;
    s.Add("back", ORVRect(0, 0, 8, 8), RGB(0, 0, 200), false);
    s.Add("card", ORVRect(10, 10, 30, 30), red, false);
    s.Add("glass", ORVRect(35, 0, 64, 48), RGB(0, 200, 0), true);
    ORVScreenBuffer buffer(&s.view, ORVRect(0, 0, 64, 48), FALSE);
    buffer.Flush();  // the whole page once
    s.log.clear();
    // Blackens the probe so that the expected colour can only come from the second flush, not from
    // the first.
    SetPixel(buffer.GetDrawContext()->GetMainDC(), k.probe.x, k.probe.y, RGB(0, 0, 0));
    buffer.Invalidate(k.dirty);
    buffer.Flush();
    EXPECT_EQ(s.log, k.drawn);
    EXPECT_EQ(s.At(buffer, k.probe.x, k.probe.y), k.want);
    buffer.ReleaseDrawContext();
  }
}

TEST(ScreenBuffer, NothingIsPaintedWithoutAPage) {
  TestApp app;
  Scene s;
  s.view.page = nullptr;
  ORVScreenBuffer buffer(&s.view, ORVRect(0, 0, 64, 48), FALSE);
  buffer.Flush();
  // Not even the white fill happens without a page: the buffer keeps its initial black.
  EXPECT_EQ(s.At(buffer, 1, 1), RGB(0, 0, 0));
  // A buffer without a view must accept flushing and painting as well, with nothing to draw from
  // or copy to.
  ORVScreenBuffer alone(nullptr, ORVRect(0, 0, 8, 8), FALSE);
  alone.Flush();
  alone.PaintIntoView(ORVRect(0, 0, 8, 8), ORVRect(0, 0, 8, 8));
  EXPECT_EQ(alone.GetParent(), nullptr);
  buffer.ReleaseDrawContext();
}

TEST(ScreenBuffer, CopiesToTheViewAfterFlushing) {
  TestApp app;
  Scene s;
  s.Add("back", ORVRect(0, 0, 64, 48), RGB(10, 20, 30), false);
  ORVScreenBuffer buffer(&s.view, ORVRect(0, 0, 64, 48), FALSE);
  EXPECT_EQ(buffer.GetParent(), &s.view.face);
  buffer.PaintIntoView(ORVRect(0, 0, 64, 48), ORVRect(0, 0, 64, 48));
  // PaintIntoView flushed the pending area by itself, with a single draw of the object.
  EXPECT_EQ(s.log, std::vector<std::string>({"back"}));
  EXPECT_EQ(s.window.Get(5, 5), 0x0A141Eu);
  // CopyRectTo does not flush.
  s.page.children[0]->colour = RGB(99, 99, 99);
  buffer.Invalidate(ORVRect(0, 0, 64, 48));
  s.window.Fill(0);
  // The source rectangle comes first, the target second. The copy takes the old colour from the
  // buffer to (8, 8), leaves (1, 1) of the window alone and keeps the area dirty.
  buffer.CopyRectTo(ORVRect(0, 0, 8, 8), ORVRect(8, 8, 16, 16), &s.windowContext);
  EXPECT_EQ(s.window.Get(9, 9), 0x0A141Eu);
  EXPECT_EQ(s.window.Get(1, 1), 0u);
  EXPECT_EQ(buffer.GetDirtyCount(), 1);
  // CopyToView flushes before it copies, so the new colour, 99 or 0x63 per channel, arrives and no
  // dirty area remains.
  buffer.CopyToView(ORVRect(0, 0, 64, 48), ORVRect(0, 0, 64, 48), nullptr, nullptr);
  EXPECT_EQ(s.window.Get(1, 1), 0x636363u);
  EXPECT_EQ(buffer.GetDirtyCount(), 0);
}

TEST(ScreenBuffer, RunningTransitionPaintsUntilItIsFinished) {
  TestApp app;
  Scene s;
  s.Add("back", ORVRect(0, 0, 64, 48), RGB(10, 20, 30), false);
  ORVScreenBuffer buffer(&s.view, ORVRect(0, 0, 64, 48), FALSE);
  int deaths = 0;
  std::vector<ORVRect> paints;
  // Having no transition counts as done.
  EXPECT_TRUE(buffer.IsTransitionDone());
  auto* first = new Effect(&deaths, &paints);
  // The buffer takes ownership here, so the test's raw pointers are good only until the buffer
  // drops the effect.
  buffer.SetTransition(first);
  auto* effect = new Effect(&deaths, &paints);
  buffer.SetTransition(effect);
  EXPECT_EQ(deaths, 1);  // the earlier one is deleted
  EXPECT_FALSE(buffer.IsTransitionDone());
  buffer.PaintIntoView(ORVRect(1, 2, 3, 4), ORVRect(1, 2, 3, 4));
  EXPECT_EQ(paints, std::vector<ORVRect>({ORVRect(1, 2, 3, 4)}));
  EXPECT_EQ(s.window.Get(1, 2), 0x123456u);  // the effect paints, not the copy
  // Flushing does not remove an effect that is still running; only a finished one is deleted, by
  // the flush further down.
  buffer.Flush();
  EXPECT_EQ(deaths, 1);
  effect->finished = TRUE;
  EXPECT_TRUE(buffer.IsTransitionDone());
  buffer.Flush();
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(buffer.GetTransition(), nullptr);
  buffer.PaintIntoView(ORVRect(0, 0, 64, 48), ORVRect(0, 0, 64, 48));
  EXPECT_EQ(s.window.Get(1, 2), 0x0A141Eu);

  auto* last = new Effect(&deaths, &paints);
  buffer.SetTransition(last);
  last->finished = TRUE;
  // Painting also drops a finished effect, without a separate flush, and the effect gets no last
  // Paint call.
  buffer.PaintIntoView(ORVRect(0, 0, 1, 1), ORVRect(0, 0, 1, 1));
  EXPECT_EQ(deaths, 3);  // dropped before painting
  EXPECT_EQ(paints.size(), 1u);
  buffer.SetTransition(new Effect(&deaths, &paints));
}
