// How a scroll bar lays out its arrow buttons, track and thumb, and where
// the thumb goes for a position and visible size: the named cases worked
// out by hand from the layout rules, bars of negative height, children
// that are missing or not what the bar expects, and the state reports
// that move the thumb (clamped, NaN included).
#include <cmath>
#include <limits>

#include "tests/objects/scrollbar_fixture.h"

namespace graphical_test {
namespace {

struct LayoutCase {
  const char* name;
  ORVRect bar;
  uint8_t outline;
  int upButton;    // 0 none, 1 visible at start, 2 hidden at start
  int downButton;
  double visibleSize, position;
  uint8_t proportional;
  ORVRect up, down, track, thumb;  // kAway: not moved
};

const LayoutCase kLayouts[] = {
    // Track (0,20,16,220), thumb 20 long at 0.5: range 181, top 20 + 91.
    {"a track of 200 at the middle", ORVRect(0, 20, 16, 220), 0, 0, 0, 0.1, 0.5, 1, kAway, kAway,
     ORVRect(0, 20, 16, 220), ORVRect(0, 111, 16, 131)},
    {"at the end the thumb ends a pixel below the track", ORVRect(0, 20, 16, 220), 0, 0, 0, 0.1, 1.0, 1, kAway,
     kAway, ORVRect(0, 20, 16, 220), ORVRect(0, 201, 16, 221)},
    // 0.02 x 200 = 4, raised to 10: range 191, top 20 + trunc(95.5 + 0.5).
    {"a tiny visible size keeps the shortest thumb", ORVRect(0, 20, 16, 220), 0, 0, 0, 0.02, 0.5, 1, kAway, kAway,
     ORVRect(0, 20, 16, 220), ORVRect(0, 116, 16, 126)},
    // Not proportional: as long as the bar is wide; range 185, top 20 + 93.
    {"a fixed thumb is square", ORVRect(0, 20, 16, 220), 0, 0, 0, 0.5, 0.5, 0, kAway, kAway,
     ORVRect(0, 20, 16, 220), ORVRect(0, 113, 16, 129)},
    // Half the height 15 < 2 x 16: each button is 15 / 2.
    {"two buttons on a short bar", ORVRect(0, 0, 16, 30), 0, 1, 1, 0.1, 0.0, 1, ORVRect(0, 0, 16, 7),
     ORVRect(0, 23, 16, 30), ORVRect(0, 7, 16, 23), ORVRect(0, 7, 16, 17)},
    // 120 >= 32: square buttons; track 208, thumb trunc(20.8).
    {"two square buttons on a tall bar", ORVRect(0, 0, 16, 240), 0, 1, 1, 0.1, 0.0, 1, ORVRect(0, 0, 16, 16),
     ORVRect(0, 224, 16, 240), ORVRect(0, 16, 16, 224), ORVRect(0, 16, 16, 36)},
    {"the outline keeps the children a pixel inside", ORVRect(0, 0, 18, 242), 1, 1, 1, 0.1, 0.0, 1,
     ORVRect(1, 1, 17, 17), ORVRect(1, 225, 17, 241), ORVRect(1, 17, 17, 225), ORVRect(1, 17, 17, 37)},
    // The hidden up button neither counts nor moves: the down one is 15 / 1.
    {"a button hidden at start is left alone", ORVRect(0, 0, 16, 30), 0, 2, 1, 0.1, 0.0, 1, kAway,
     ORVRect(0, 15, 16, 30), ORVRect(0, 0, 16, 15), ORVRect(0, 0, 16, 10)},
    // Upside down without buttons: the track takes it; thumb -5 raised to
    // 10, at the track's top.
    {"a bar of negative height without buttons", ORVRect(0, 100, 16, 50), 0, 0, 0, 0.1, 0.0, 1, kAway, kAway,
     ORVRect(0, 100, 16, 50), ORVRect(0, 100, 16, 110)},
    // half -30 < 32: s = -15, so the buttons turn inside out; no crash.
    {"a bar of negative height with buttons", ORVRect(0, 100, 16, 40), 0, 1, 1, 0.1, 0.0, 1,
     ORVRect(0, 100, 16, 85), ORVRect(0, 55, 16, 40), ORVRect(0, 85, 16, 55), ORVRect(0, 85, 16, 95)},
};

TEST_F(ScrollbarTest, ButtonsTrackAndThumbAreLaidOutFromTheBarsRectangle) {
  for (const LayoutCase& k : kLayouts) {
    SCOPED_TRACE(k.name);
    page = std::make_unique<ORVPlayerPage>(ORVObjectCode(0, 4, 0).GetClassId(), 1);
    AddBar(k.bar);
    Bar().outline = k.outline;
    Bar().visibleSize = k.visibleSize;
    Bar().position = k.position;
    Bar().proportionalThumb = k.proportional;
    ORVPlayerButton* up = k.upButton ? AddButton(2, true, k.upButton == 1) : nullptr;
    ORVPlayerButton* down = k.downButton ? AddButton(3, false, k.downButton == 1) : nullptr;
    TestKind* track = AddTrack();
    TestKind* thumb = AddThumb();
    Place();
    if (up) {
      EXPECT_EQ(up->GetRect(), k.up);
    }
    if (down) {
      EXPECT_EQ(down->GetRect(), k.down);
    }
    EXPECT_EQ(track->GetRect(), k.track);
    EXPECT_EQ(thumb->GetRect(), k.thumb);
  }
}

TEST_F(ScrollbarTest, WithShowThumbOffNothingIsMoved) {
  AddBar(ORVRect(0, 0, 16, 240));
  Bar().showThumb = 0;
  ORVPlayerButton* up = AddButton(2, true);
  ORVPlayerButton* down = AddButton(3, false);
  TestKind* track = AddTrack();
  TestKind* thumb = AddThumb();
  Place();
  Enter();
  EXPECT_TRUE(SendState(ORVScrollbarObjectAction::kStateFlags, 0.5, 0.5));
  for (ORVGraphicalObject* child : std::initializer_list<ORVGraphicalObject*>{up, down, track, thumb})
    EXPECT_EQ(child->GetRect(), kAway);
  EXPECT_EQ(Bar().position, 0.5);
}

TEST_F(ScrollbarTest, ChildrenTheBarCannotUseAreSkipped) {
  // The up code names the track, which is no button; the thumb code names
  // nothing; the down code names a grandchild, which is not the bar's own.
  AddBar(ORVRect(0, 0, 16, 240));
  TestKind* track = AddTrack();
  Bar().upButton = track->code;
  Bar().thumb = ORVObjectCode(kKindCategory, kKindType, 77);
  auto* inner = new ORVPlayerButton(ORVObjectCode(1, 2, 0).GetClassId(), 3);
  track->InsertAfter(inner, nullptr);
  Bar().downButton = inner->code;
  Place();
  EXPECT_EQ(track->GetRect(), ORVRect(0, 0, 16, 240));
  Enter();
  EXPECT_TRUE(SendState(ORVScrollbarObjectAction::kStateFlags, 0.5, 0.5));
  // Without a thumb there is nothing to press and no page step.
  LeftDown(8, 200);
  LeftUp(8, 200);
  EXPECT_FALSE(bar->PageClick(8, 200));
  EXPECT_TRUE(app->PostsOf(orv::action::kBarPageDown, kTargetCode).empty());
}

TEST_F(ScrollbarTest, WithoutATrackTheThumbIsNotPlaced) {
  AddBar(ORVRect(0, 0, 16, 240));
  TestKind* thumb = AddThumb();
  Place();
  Enter();
  EXPECT_TRUE(SendState(ORVScrollbarObjectAction::kStateFlags, 0.5, 0.5));
  EXPECT_EQ(thumb->GetRect(), kAway);
  // Put inside the bar by hand, a press on it starts a drag that moves nothing.
  thumb->SetRect(ORVRect(0, 100, 16, 120));
  LeftDown(8, 110);
  EXPECT_TRUE(bar->IsDraggingThumb());
  MoveTo(8, 50);
  LeftUp(8, 50);
  EXPECT_EQ(thumb->GetRect(), ORVRect(0, 100, 16, 120));
  EXPECT_FALSE(bar->IsDraggingThumb());
}

TEST_F(ScrollbarTest, StateReportsMoveTheThumbClampedAndAReportWithoutFlagsOnlyReplacesIt) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    uint16_t flags;
    double position, visibleSize;
    double keptPosition, keptVisible;
  };
  const Case cases[] = {
      {"in range", 0x300, 0.5, 0.1, 0.5, 0.1},
      {"any flag counts", 0x1, 0.25, 0.2, 0.25, 0.2},
      {"above one", 0x300, 1.5, 2.0, 1.0, 1.0},
      {"below zero", 0x300, -0.25, -1.0, 0.0, 0.0},
      {"not a number", 0x300, std::nan(""), std::nan(""), 0.0, 0.0},
      {"infinities", 0x300, inf, -inf, 1.0, 0.0},
      {"no flags: the state stays", 0, 0.9, 0.9, 0.3, 0.3},
  };
  AddBar(ORVRect(0, 20, 16, 220));
  AddTrack();
  TestKind* thumb = AddThumb();
  Place();
  Enter();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bar().position = 0.3;
    Bar().visibleSize = 0.3;
    thumb->SetRect(kAway);
    EXPECT_TRUE(SendState(k.flags, k.position, k.visibleSize));
    EXPECT_EQ(Bar().position, k.keptPosition);
    EXPECT_EQ(Bar().visibleSize, k.keptVisible);
    // The thumb is placed again from what the bar keeps.
    const int64_t length = std::max<int64_t>(int64_t(200 * k.keptVisible), 10);
    const int64_t top = 20 + int64_t((200 - length + 1) * k.keptPosition + 0.5);
    EXPECT_EQ(thumb->GetRect(), ORVRect(0, int32_t(top), 16, int32_t(top + length)));
  }
}

}  // namespace
}  // namespace graphical_test
