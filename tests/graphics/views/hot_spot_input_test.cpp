// Real hot spots on a shown page, reached through the run view's input
// handlers as a host that routes input would call them: a press and a
// release fire the mouse triggers and their events, keys reach the focus
// object, the release a lost focus sends ends a press, a move reaches every
// hot spot under the pointer, and a draggable one follows the pointer, drops
// on an object that takes it (firing that object's drop trigger) or slides
// home when none does.
#include "tests/graphics/views/views_fixture.h"

#include <vector>

#include "objects/drag_drop.h"
#include "objects/hot_spot.h"
#include "tools/hot_spot_records.h"

namespace views_test {
namespace {

ORVObjectCode P(int32_t n) { return ORVObjectCode(0, 4, n); }

constexpr int16_t kSpotType = 96;

class Spot : public ORVHotSpot {
 public:
  Spot(uint32_t c, int32_t n) : ORVHotSpot(c, n) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override {
    auto* copy = new Spot(*this);
    copy->properties.CopyFrom(properties);
    return copy;
  }
  ORVHotSpotProperties properties;

 private:
  Spot(const Spot& source) : ORVHotSpot(source) {}
};

// A hot spot whose trigger goes to `page`.
struct SpotCase {
  int32_t number;
  int32_t left, top, right, bottom;
  int16_t mouseCode;  // 0: the key 'a' instead
  int32_t page;
};

w::HotSpotRecord SpotRecord(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  w::HotSpotRecord r;
  r.graphical.left = left;
  r.graphical.top = top;
  r.graphical.right = right;
  r.graphical.bottom = bottom;
  r.graphical.mapIndices = {0};
  r.passThrough = 0;
  return r;
}

// Page 1 holds the hot spots; pages 2 to 4 are where their events lead.
struct SpotPublication {
  SpotPublication() : container(kFileVersion) {
    w::Folder& chapter = w::AddChapter(w::AddPublication(container, w::PublicationRecord{}), 1);
    page = w::AddPage(chapter, 1, Page()).page;
    for (int32_t n = 2; n <= 4; ++n) w::AddPage(chapter, n, Page());
  }
  // Its one event goes to page `to`.
  w::ObjectFolders Add(int32_t number, const w::HotSpotRecord& r, int32_t to) {
    w::ObjectFolders f = w::AddHotSpotFolder(page->Object(1, kSpotType, number), r);
    w::AddGotoPage(w::AddEvent(*f.events, {0}), {0, 4, to}, true);
    return f;
  }
  w::Container container;
  w::Folder* page = nullptr;
};

w::Container SpotsPublication(const std::vector<SpotCase>& spots) {
  SpotPublication p;
  for (const SpotCase& s : spots) {
    w::ObjectFolders f = p.Add(s.number, SpotRecord(s.left, s.top, s.right, s.bottom), s.page);
    if (s.mouseCode)
      w::AddMouseTrigger(*f.map, s.mouseCode);
    else
      w::AddKeyboardTrigger(*f.map, 'a');
  }
  return std::move(p.container);
}

// The target 2 at (300,100,500,300), whose drop of 1 goes to page 2; above
// it the draggable 1 at (10,10,60,40) with a return time of a second.
w::Container DragPublication() {
  SpotPublication p;
  w::HotSpotRecord target = SpotRecord(300, 100, 500, 300);
  target.graphical.acceptsDrops = 1;
  w::AddDropTrigger(*p.Add(2, target, 2).map, {1, kSpotType, 1});
  w::HotSpotRecord dragged = SpotRecord(10, 10, 60, 40);
  dragged.graphical.draggable = 1;
  dragged.graphical.dragReturnTime = 1000;
  dragged.graphical.mapIndices.clear();
  w::AddHotSpotFolder(p.page->Object(1, kSpotType, 1), dragged);
  return std::move(p.container);
}

class HotSpotInputTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ORVClassRegistry::Instance()->Register(1, kSpotType, [](uint32_t c, int32_t n) -> ORVCodedObject* {
      return new Spot(c, n);
    });
  }
  // Shows page 1; answers its hot spots, bottom first, placed by their records.
  std::vector<Spot*> Show(const std::vector<SpotCase>& spots) { return Show(SpotsPublication(spots)); }
  std::vector<Spot*> Show(const w::Container& publication) {
    std::vector<Spot*> out;
    if (!App().Open(publication, "hot-spot-input") || !App().Go(P(1))) return out;
    path = App().path;
    view = App().View(1);
    if (!view) return out;
    App().RunFor(50);
    std::vector<ORVGraphicalLink*> children;
    view->GetGraphicalChildren(children);
    for (ORVGraphicalLink* child : children)
      if (auto* spot = dynamic_cast<Spot*>(child)) {
        spot->SetRect(spot->GetPropertiesRect());
        out.push_back(spot);
      }
    return out;
  }
  LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x + view->GetXOffset(), y + view->GetYOffset()); }
  // The dragged hot spot of the drag publication.
  Spot* ShowDrag() {
    std::vector<Spot*> spots = Show(DragPublication());
    return spots.size() == 2 && spots[1]->code.number == 1 ? spots[1] : nullptr;
  }

  ORVRunView* view = nullptr;
};

TEST_F(HotSpotInputTest, APressAndAReleaseOnAHotSpotFireItsClickAndShowTheNextPage) {
  std::vector<Spot*> spots = Show({{1, 10, 10, 110, 60, ORVHotSpot::kTriggerLeftClick, 2}});
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_TRUE(view->OnLButtonDown(0, At(20, 20)));
  EXPECT_EQ(spots[0]->GetState(), ORVHotSpot::kLeftPressed);
  EXPECT_TRUE(view->OnLButtonUp(0, At(21, 20)));
  App().RunFor(200);
  EXPECT_EQ(App().Shown(1), 2);
}

TEST_F(HotSpotInputTest, AReleaseBesideThePressedHotSpotNeverReachesIt) {
  std::vector<Spot*> spots = Show({{1, 10, 10, 110, 60, ORVHotSpot::kTriggerLeftClick, 2}});
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_TRUE(view->OnLButtonDown(0, At(20, 20)));
  // Nothing lies under the pointer: the release reaches no object.
  EXPECT_FALSE(view->OnLButtonUp(0, At(300, 300)));
  EXPECT_EQ(spots[0]->GetState(), ORVHotSpot::kLeftPressed);
  App().RunFor(200);
  EXPECT_EQ(App().Shown(1), 1);
}

TEST_F(HotSpotInputTest, TheReleaseOfALostFocusEndsThePressWhereThePointerLastWas) {
  std::vector<Spot*> spots = Show({{1, 10, 10, 110, 60, ORVHotSpot::kTriggerLeftClick, 2}});
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_TRUE(view->OnLButtonDown(0, At(20, 20)));
  EXPECT_EQ(view->OnKillFocus(0, 0), 0);
  // Released over the object it was pressed on: a click.
  EXPECT_EQ(spots[0]->GetState(), ORVHotSpot::kInside);
  App().RunFor(200);
  EXPECT_EQ(App().Shown(1), 2);
}

TEST_F(HotSpotInputTest, KeysReachTheFocusObject) {
  std::vector<Spot*> spots =
      Show({{1, 10, 10, 110, 60, 0, 3}, {2, 200, 10, 300, 60, ORVHotSpot::kTriggerLeftClick, 2}});
  ASSERT_EQ(spots.size(), 2u);
  view->SetFocusObject(spots[0]);
  // Hot spots never consume keys: the others are asked as well.
  EXPECT_FALSE(view->OnKeyDown('A', 0x1E0001));
  App().RunFor(200);
  EXPECT_EQ(App().Shown(1), 3);
}

TEST_F(HotSpotInputTest, EveryVisibleHotSpotUnderThePointerEntersOnAMove) {
  // 2 lies over 1 and takes the move; 1 sees it all the same.
  std::vector<Spot*> spots = Show({{1, 10, 10, 110, 60, ORVHotSpot::kTriggerEnter, 4},
                                   {2, 10, 10, 110, 60, ORVHotSpot::kTriggerLeftClick, 2}});
  ASSERT_EQ(spots.size(), 2u);
  view->OnMouseMove(0, At(30, 30));
  EXPECT_EQ(spots[1]->GetState(), ORVHotSpot::kInside);
  EXPECT_EQ(spots[0]->GetState(), ORVHotSpot::kInside);
  App().RunFor(200);
  EXPECT_EQ(App().Shown(1), 4);
}

TEST_F(HotSpotInputTest, ADraggedObjectFollowsThePointerAndADropOnATakerFiresItsDropTrigger) {
  Spot* d = ShowDrag();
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
  // The release goes to the dragged object alone, which holds the capture.
  EXPECT_TRUE(view->OnLButtonUp(0, At(345, 142)));
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  EXPECT_FALSE(d->IsDraggable());
  EXPECT_EQ(d->GetRect(), ORVRect(330, 130, 380, 160));
  App().RunFor(200);
  EXPECT_EQ(App().Shown(1), 2);
}

TEST_F(HotSpotInputTest, ARefusedDropSlidesTheObjectHome) {
  Spot* d = ShowDrag();
  ASSERT_NE(d, nullptr);
  view->OnMouseMove(0, At(20, 20));
  view->OnLButtonDown(0, At(20, 20));
  view->OnMouseMove(0, At(25, 22));
  view->OnMouseMove(0, At(290, 120));
  // Let go half over the target: it does not take it.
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
