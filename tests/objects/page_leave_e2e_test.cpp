// Leaving a page while its objects wait for a delay, move, hide or fly in,
// and coming back to it, in the real player: every object starts again from
// its record, and nothing posted or begun on the first visit reaches the
// second.
#include <cstdlib>

#include "tests/objects/e2e_fixture.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kDelayed = 0xD02020;
constexpr uint32_t kPathColour = 0x20C040;
constexpr uint32_t kHiding = 0xC02080;
constexpr uint32_t kFlying = 0xE0A020;

// The queue runs on the player's 100 ms timer: a timed jump or a delayed
// action runs at the first tick at or after its due time.
uint32_t FirstTick(uint32_t due) { return (due + 99) / 100 * 100; }

TEST(ObjectsPageLeaveE2E, ObjectsLeftMidWayStartAgainWhenTheirPageComesBack) {
  // Page 1 goes to page 2 after 600 ms, page 2 back to page 1 after 300.
  Show show(0x808080, 640, 480, 640, 480, {}, 600, 2);
  show.AddPage(2, 0x404040, 640, 480, 300, 1);
  const uint32_t left = FirstTick(DueTime(0, 600));
  const uint32_t back = FirstTick(DueTime(left, 300));
  const uint32_t leftAgain = FirstTick(DueTime(back, 600));
  ASSERT_EQ(left, 600u);
  ASSERT_EQ(back, 900u);
  ASSERT_EQ(leftAgain, 1500u);

  // Its show, posted on the first visit, would fall due on the second.
  w::GraphicalRecord delayed = At(20, 20, 80, 80);
  delayed.visibleAtStart = 0;
  delayed.showDelay = 1000;
  ASSERT_GT(FirstTick(DueTime(0, 1000)), back);
  PictureFrame(show, show.Page(), 10, delayed, show.Picture(Solid(60, 60, kDelayed)));

  // Moving right along a path of 2 s, 0.2 pixels a millisecond.
  w::GraphicalRecord moving = At(80, 80, 120, 120);
  moving.startAnimation = w::Code8{0, 9, 22};
  w::Folder& m = PictureFrame(show, show.Page(), 20, moving, show.Picture(Solid(40, 40, kPathColour)));
  w::AnimationRecord path;
  path.type = 0;
  path.path = {{100, 100, 0, 0}, {500, 100, 2000, 0}};
  w::AddAnimationController(m, 22, path);

  // Hidden after 300 ms by a bounce that has not ended when the page goes.
  w::GraphicalRecord hiding = At(300, 200, 340, 240);
  hiding.hideDelay = 300;
  hiding.hideAnimation = w::Code8{0, 9, 32};
  w::Folder& h = PictureFrame(show, show.Page(), 30, hiding, show.Picture(Solid(40, 40, kHiding)));
  w::AnimationRecord bounce;
  bounce.type = 1;
  bounce.speed = 2;
  bounce.reversalLimit = 100;
  w::AddAnimationController(h, 32, bounce);

  // Flown in from the left over 800 ms: half-way when the page goes.
  w::GraphicalRecord flying = At(400, 360, 480, 420);
  flying.showAnimation = w::Code8{0, 9, 42};
  w::Folder& f = PictureFrame(show, show.Page(), 40, flying, show.Picture(Solid(80, 60, kFlying)));
  w::AnimationRecord flyIn;
  flyIn.type = 2;
  flyIn.flyInAngle = 270;
  flyIn.flyInDuration = 800;
  w::AddAnimationController(f, 42, flyIn);

  Played p = Play("page-leave", show.Container(), {500, 700, 1000, 1100, 1400});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;

  {
    // Page 2 shows none of them.
    auto snap = p.Snap(SnapName(700));
    ASSERT_TRUE(snap->Ok());
    for (uint32_t colour : {kDelayed, kPathColour, kHiding, kFlying})
      EXPECT_TRUE(Find(*snap, colour).Empty()) << std::hex << colour;
  }
  {
    // On the first visit the bounce has begun and the flight is on its way.
    auto snap = p.Snap(SnapName(500));
    Box b = Find(*snap, kHiding);
    ASSERT_FALSE(b.Empty());
    EXPECT_GT(b.left - kPageX, 300);
    Box fly = Find(*snap, kFlying);
    ASSERT_FALSE(fly.Empty());
    EXPECT_LT(fly.left - kPageX, 400);
  }
  for (uint32_t t : {1000u, 1100u, 1400u}) {
    auto snap = p.Snap(SnapName(t));
    ASSERT_TRUE(snap->Ok()) << t;
    EXPECT_TRUE(Find(*snap, kDelayed).Empty()) << t << " ms: the first visit's show reached the second";
    // The path from its first point again.
    Box b = Find(*snap, kPathColour);
    ASSERT_FALSE(b.Empty()) << t;
    const int32_t want = 100 + int32_t(t - back) / 5;
    EXPECT_LE(std::abs(b.CentreX() - kPageX - want), 4) << t << " ms: " << b.CentreX() - kPageX;
    EXPECT_EQ(b.CentreY() - kPageY, 100) << t;
  }
  for (uint32_t t : {1000u, 1100u}) {
    // Back at its place, shown whole, until its hide comes again.
    auto snap = p.Snap(SnapName(t));
    Box b = Find(*snap, kHiding);
    EXPECT_EQ(b.left - kPageX, 300) << t;
    EXPECT_EQ(b.top - kPageY, 200) << t;
    EXPECT_EQ(b.count, 40 * 40) << t;
  }
  {
    // Flown in again from the left, further on later, not yet in place.
    Box early = Find(*p.Snap(SnapName(1000)), kFlying);
    Box later = Find(*p.Snap(SnapName(1400)), kFlying);
    ASSERT_FALSE(early.Empty());
    ASSERT_FALSE(later.Empty());
    EXPECT_LT(early.left - kPageX, 200);
    EXPECT_GT(later.left, early.left);
    EXPECT_LT(later.left - kPageX, 400);
    EXPECT_EQ(later.top - kPageY, 360);
  }
}

}  // namespace
}  // namespace objects_e2e
