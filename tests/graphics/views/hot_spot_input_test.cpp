// Real hot spots on a shown page, reached through the run view's input
// handlers as a host that routes input would call them: a press and a
// release fire the mouse triggers and their events, keys reach the focus
// object, the release a lost focus sends ends a press, and a move reaches
// every hot spot under the pointer.
#include "tests/graphics/views/views_fixture.h"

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

w::Container SpotPublication(const std::vector<SpotCase>& spots) {
  w::Container c(kFileVersion);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  w::PageFolders one = w::AddPage(chapter, 1, Page());
  for (const SpotCase& s : spots) {
    w::HotSpotRecord r;
    r.graphical.left = s.left;
    r.graphical.top = s.top;
    r.graphical.right = s.right;
    r.graphical.bottom = s.bottom;
    r.graphical.mapIndices = {0};
    r.passThrough = 0;
    w::ObjectFolders f = w::AddHotSpotFolder(one.page->Object(1, kSpotType, s.number), r);
    w::AddGotoPage(w::AddEvent(*f.events, {0}), {0, 4, s.page}, true);
    if (s.mouseCode)
      w::AddMouseTrigger(*f.map, s.mouseCode);
    else
      w::AddKeyboardTrigger(*f.map, 'a');
  }
  for (int32_t n = 2; n <= 4; ++n) w::AddPage(chapter, n, Page());
  return c;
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
  std::vector<Spot*> Show(const std::vector<SpotCase>& spots) {
    std::vector<Spot*> out;
    if (!App().Open(SpotPublication(spots), "hot-spot-input") || !App().Go(P(1))) return out;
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

}  // namespace
}  // namespace views_test
