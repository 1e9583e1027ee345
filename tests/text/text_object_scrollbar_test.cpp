// A real scroll bar beside a text object: the bar's presses and drags
// scroll the text, and the bar's thumb follows what the text reports.
#include "tests/objects/scrollbar_fixture.h"
#include "text/text_object.h"

namespace graphical_test {
namespace {

// Wires a text of 40 lines to a scroll bar, each naming the other by object code, and checks both
// directions: mouse input on the bar moves the text's origin, and the text's state comes back as
// the bar's position, visible share and thumb. Input goes through the view's mouse handlers.
class TextWithScrollbar : public ScrollbarTest {
 protected:
  void SetUp() override {
    ScrollbarTest::SetUp();
    text = new ORVPlayerText(ORVObjectCode(1, 4, 0).GetClassId(), 9);
    ORVText::ORVTextProperties& p = *text->GetTextProperties();
    p.rect = ORVRect(100, 0, 300, 200);
    p.scrollBar = kBarCode;
    KZRichText::TextStyle base(true);
    base.SetFace("Courier New");
    base.SetSize(12);
    text->SetBaseStyle(base);
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\n";
    text->SetAnchorAndCaret(0);
    text->InsertText(lines.c_str());
    page->InsertAfter(text, nullptr);
    text->SetRect(p.rect);
    AddBar(ORVRect(0, 20, 16, 220));
    Bar().target = text->code;
    AddTrack();
    thumb = AddThumb();
    Place();
    Enter();
    height = text->GetTextHeight();
    // More than twice the 200 pixel box, so a whole page can be scrolled, and the thumb's share of
    // the 200 pixel track stays under 100 pixels.
    ASSERT_GT(height, 400);
  }
  int32_t OriginY() {
    int32_t x = 0, y = 0;
    text->GetOrigin(&x, &y);
    return y;
  }
  void LeftDown(int32_t x, int32_t y) { view->OnLButtonDown(0, MAKELPARAM(x, y)); }
  void LeftUp(int32_t x, int32_t y) { view->OnLButtonUp(0, MAKELPARAM(x, y)); }
  void MoveTo(int32_t x, int32_t y) { view->OnMouseMove(0, MAKELPARAM(x, y)); }

  ORVPlayerText* text = nullptr;
  TestKind* thumb = nullptr;
  int32_t height = 0;
};

TEST_F(TextWithScrollbar, TheBarShowsTheTextsTopAndVisibleShareOnEntering) {
  EXPECT_EQ(OriginY(), 0);
  EXPECT_EQ(Bar().position, 0.0);
  EXPECT_DOUBLE_EQ(Bar().visibleSize, 200.0 / height);
  // The thumb is the visible share of the track, at its top.
  EXPECT_EQ(thumb->GetRect().top, 20);
  // Track length times visible share: a text 800 high would give 200 * 200 / 800 = 50. The
  // tolerance allows for whole pixels.
  EXPECT_NEAR(thumb->GetRect().Height(), 200.0 * 200.0 / height, 1.0);
}

TEST_F(TextWithScrollbar, APressBelowTheThumbPagesTheTextDownAndTheThumbFollows) {
  const int32_t thumbTop = thumb->GetRect().top;
  // The thumb starts at 20 and is under 100 long, so 200 is on the track below it.
  LeftDown(8, 200);
  LeftUp(8, 200);
  std::vector<Posted> down = app->PostsOf(orv::action::kBarPageDown, text->code);
  ASSERT_EQ(down.size(), 1u);
  // The press only posts the page action; the text moves once the queue runs.
  app->RunQueueWhenDue(down[0]);
  const int32_t origin = OriginY();
  EXPECT_GT(origin, 100);
  EXPECT_LE(origin, 200);
  EXPECT_EQ(origin % text->GetLineHeight(0), 0) << "a page step ends on a line's top";
  // Position is a share of the scrollable range, height less the box, so 1.0 means the last page.
  EXPECT_DOUBLE_EQ(Bar().position, double(origin) / double(height - 200));
  EXPECT_GT(thumb->GetRect().top, thumbTop);
}

TEST_F(TextWithScrollbar, DraggingTheThumbToTheTrackEndShowsTheTextsEnd) {
  const ORVRect t = thumb->GetRect();
  LeftDown(8, t.top + 2);
  // Well past the track's end at 220, so the origin must stop at its limit.
  MoveTo(8, 400);
  LeftUp(8, 400);
  EXPECT_EQ(OriginY(), height - 200);
}

}  // namespace
}  // namespace graphical_test
