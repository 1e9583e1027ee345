// Drag and drop of a real hot spot through the run view's input handlers,
// as a host that routes input would call them: the object follows the
// pointer while the button is held, a drop on an object that takes it fires
// that object's drop trigger (here a go-to-page), and a refused drop slides
// the object home.
#include <vector>

#include "objects/drag_drop.h"
#include "objects/hot_spot.h"
#include "tests/graphics/views/views_fixture.h"
#include "tools/hot_spot_records.h"

namespace views_test {
namespace {

constexpr int16_t kSpotType = 97;

class DragSpot : public ORVHotSpot {
 public:
  DragSpot(uint32_t c, int32_t n) : ORVHotSpot(c, n) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override {
    auto* copy = new DragSpot(*this);
    copy->properties.CopyFrom(properties);
    return copy;
  }
  ORVHotSpotProperties properties;

 private:
  DragSpot(const DragSpot& source) : ORVHotSpot(source) {}
};

// Page 1: the target 2 at (300,100,500,300), whose drop of 1 goes to page
// 2; above it the draggable 1 at (10,10,60,40).
w::Container DragPublication() {
  w::Container c(kFileVersion);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  w::PageFolders one = w::AddPage(chapter, 1, Page());
  w::HotSpotRecord target;
  target.graphical.left = 300;
  target.graphical.top = 100;
  target.graphical.right = 500;
  target.graphical.bottom = 300;
  target.graphical.acceptsDrops = 1;
  target.graphical.mapIndices = {0};
  w::ObjectFolders t = w::AddHotSpotFolder(one.page->Object(1, kSpotType, 2), target);
  w::AddGotoPage(w::AddEvent(*t.events, {0}), {0, 4, 2}, true);
  w::AddDropTrigger(*t.map, {1, kSpotType, 1});
  w::HotSpotRecord dragged;
  dragged.graphical.left = 10;
  dragged.graphical.top = 10;
  dragged.graphical.right = 60;
  dragged.graphical.bottom = 40;
  dragged.graphical.draggable = 1;
  dragged.graphical.dragReturnTime = 1000;
  dragged.passThrough = 0;
  w::AddHotSpotFolder(one.page->Object(1, kSpotType, 1), dragged);
  w::AddPage(chapter, 2, Page());
  return c;
}

class DragViewTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ORVClassRegistry::Instance()->Register(1, kSpotType, [](uint32_t c, int32_t n) -> ORVCodedObject* {
      return new DragSpot(c, n);
    });
  }
  // Shows page 1 and answers the dragged hot spot, placed by its record.
  DragSpot* Show() {
    if (!App().Open(DragPublication(), "drag") || !App().Go(ORVObjectCode(0, 4, 1))) return nullptr;
    path = App().path;
    view = App().View(1);
    if (!view) return nullptr;
    App().RunFor(50);
    std::vector<ORVGraphicalLink*> children;
    view->GetGraphicalChildren(children);
    DragSpot* dragged = nullptr;
    for (ORVGraphicalLink* child : children)
      if (auto* spot = dynamic_cast<DragSpot*>(child)) {
        spot->SetRect(spot->GetPropertiesRect());
        if (spot->code.number == 1) dragged = spot;
      }
    return dragged;
  }
  LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x + view->GetXOffset(), y + view->GetYOffset()); }
  // Press on the object, pull it by (dx, dy) with the button held.
  void Pull(int32_t dx, int32_t dy) {
    view->OnMouseMove(0, At(20, 20));
    view->OnLButtonDown(0, At(20, 20));
    view->OnMouseMove(0, At(25, 22));
    view->OnMouseMove(0, At(20 + dx, 20 + dy));
  }

  ORVRunView* view = nullptr;
};

TEST_F(DragViewTest, TheObjectFollowsThePointerAndADropOnATakerFiresItsDropTrigger) {
  DragSpot* d = Show();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->IsDraggable());
  view->OnMouseMove(0, At(20, 20));
  EXPECT_TRUE(view->OnLButtonDown(0, At(20, 20)));
  // The first move with the button held starts the drag from there.
  view->OnMouseMove(0, At(25, 22));
  EXPECT_TRUE(d->IsDragging());
  EXPECT_EQ(view->GetCaptureObject(), d);
  EXPECT_EQ(d->GetRect(), ORVRect(10, 10, 60, 40));
  view->OnMouseMove(0, At(345, 142));
  EXPECT_EQ(d->GetRect(), ORVRect(330, 130, 380, 160));
  // Presses go to the dragged object alone while it holds the capture.
  EXPECT_TRUE(view->OnLButtonUp(0, At(345, 142)));
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  EXPECT_FALSE(d->IsDraggable());
  EXPECT_EQ(d->GetRect(), ORVRect(330, 130, 380, 160));
  App().RunFor(200);
  EXPECT_EQ(App().Shown(1), 2);
}

TEST_F(DragViewTest, ARefusedDropSlidesTheObjectHome) {
  DragSpot* d = Show();
  ASSERT_NE(d, nullptr);
  // Let go half over the target: it does not take it.
  Pull(270, 100);
  EXPECT_EQ(d->GetRect(), ORVRect(275, 108, 325, 138));
  view->OnLButtonUp(0, At(290, 120));
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  ASSERT_NE(d->GetDragController(), nullptr);
  EXPECT_EQ(d->GetDragController()->GetState(), ORVDragDropController::kReturning);
  App().RunFor(500);
  const ORVRect halfway = d->GetRect();
  EXPECT_GT(halfway.left, 10);
  EXPECT_LT(halfway.left, 275);
  EXPECT_GT(halfway.top, 10);
  EXPECT_LT(halfway.top, 108);
  EXPECT_EQ(halfway.right - halfway.left, 50);
  App().RunFor(700);
  EXPECT_EQ(d->GetRect(), ORVRect(10, 10, 60, 40));
  EXPECT_EQ(d->GetDragController()->GetState(), ORVDragDropController::kIdle);
  EXPECT_TRUE(d->IsDraggable());
  EXPECT_EQ(App().Shown(1), 1);
}

}  // namespace
}  // namespace views_test
