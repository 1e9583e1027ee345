// Objects moved by their animation controllers in the real player: along a
// path at its points' times, flown in to their place, and bounced out of
// sight as a hide animation.
#include <cstdlib>

#include "tests/objects/e2e_fixture.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kPathColour = 0x20C040;
constexpr uint32_t kFlyColour = 0xE0A020;
constexpr uint32_t kBounceColour = 0xC02080;

struct Point {
  int32_t x, y;
};

// The path's centre at t ms: straight segments between timed points.
Point PathAt(const std::vector<w::PathPoint>& path, int32_t t) {
  Point p{path[0].x, path[0].y};
  for (size_t i = 1; i < path.size(); ++i) {
    const w::PathPoint& q = path[i];
    if (t <= q.duration) return {p.x + (q.x - p.x) * t / q.duration, p.y + (q.y - p.y) * t / q.duration};
    t -= q.duration;
    p = {q.x, q.y};
  }
  return p;
}

TEST(ObjectsAnimationE2E, ControllersMoveFlyInAndBounceTheirObjects) {
  Show show;
  const std::vector<w::PathPoint> path = {{100, 100, 0, 0}, {300, 100, 1000, 0}, {300, 300, 1000, 0}};
  {
    w::GraphicalRecord g = At(80, 80, 120, 120);
    g.startAnimation = w::Code8{0, 9, 12};
    w::Folder& f = PictureFrame(show, show.Page(), 10, g, show.Picture(Solid(40, 40, kPathColour)));
    w::AnimationRecord a;
    a.type = 0;
    a.path = path;
    w::AddAnimationController(f, 12, a);
  }
  {
    // Flown in from the left over 600 ms.
    w::GraphicalRecord g = At(400, 300, 480, 360);
    g.showAnimation = w::Code8{0, 9, 22};
    w::Folder& f = PictureFrame(show, show.Page(), 20, g, show.Picture(Solid(80, 60, kFlyColour)));
    w::AnimationRecord a;
    a.type = 2;
    a.flyInAngle = 270;
    a.flyInDuration = 600;
    w::AddAnimationController(f, 22, a);
  }
  {
    // Hidden after 400 ms by a bounce that ends at its second reversal:
    // 10 pixels per 10 ms down and right, the bottom edge reached after
    // 240 ms, the right edge after 300 ms.
    w::GraphicalRecord g = At(300, 200, 340, 240);
    g.hideDelay = 400;
    g.hideAnimation = w::Code8{0, 9, 32};
    w::Folder& f = PictureFrame(show, show.Page(), 30, g, show.Picture(Solid(40, 40, kBounceColour)));
    w::AnimationRecord a;
    a.type = 1;
    a.speed = 10;
    a.reversalLimit = 2;
    w::AddAnimationController(f, 32, a);
  }
  const uint32_t hideAt = (DueTime(0, 400) + 99) / 100 * 100;  // run by the 100 ms tick
  ASSERT_EQ(hideAt, 400u);
  Played p = Play("animation", show.Container(), {300, 350, 500, 1000, 1500, 2600});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;

  // The path: the centre where the segments put it at each time, within
  // the few milliseconds a step of the loop takes.
  for (uint32_t t : {300u, 500u, 1000u, 1500u}) {
    auto snap = p.Snap(SnapName(t));
    ASSERT_TRUE(snap->Ok());
    Box b = Find(*snap, kPathColour);
    ASSERT_FALSE(b.Empty()) << t;
    EXPECT_EQ(b.right - b.left, 40) << t;
    EXPECT_EQ(b.bottom - b.top, 40) << t;
    Point want = PathAt(path, int32_t(t));
    EXPECT_LE(std::abs(b.CentreX() - kPageX - want.x), 3) << t << " ms: " << b.CentreX() - kPageX;
    EXPECT_LE(std::abs(b.CentreY() - kPageY - want.y), 3) << t << " ms: " << b.CentreY() - kPageY;
  }
  {
    // After the path's end the object stays by its last point.
    auto snap = p.Snap(SnapName(2600));
    Box b = Find(*snap, kPathColour);
    EXPECT_LE(std::abs(b.CentreX() - kPageX - 300), 1);
    EXPECT_LE(std::abs(b.CentreY() - kPageY - 300), 1);
  }

  // The fly-in: on its way from the left at mid-flight, on the same line,
  // then exactly on its place.
  {
    auto mid = p.Snap(SnapName(300));
    Box b = Find(*mid, kFlyColour);
    ASSERT_FALSE(b.Empty());
    EXPECT_LT(b.left - kPageX, 400 - 100);
    EXPECT_EQ(b.top - kPageY, 300);
    EXPECT_EQ(b.bottom - kPageY, 360);
    for (uint32_t t : {1000u, 2600u}) {
      auto end = p.Snap(SnapName(t));
      Box e = Find(*end, kFlyColour);
      EXPECT_EQ(e.left - kPageX, 400) << t;
      EXPECT_EQ(e.top - kPageY, 300) << t;
      EXPECT_EQ(e.right - kPageX, 480) << t;
      EXPECT_EQ(e.bottom - kPageY, 360) << t;
      EXPECT_EQ(e.count, 80 * 60) << t;
    }
  }

  // The bounce: in place before the hide, moving after it, and gone once
  // its limit ends it.
  {
    auto before = p.Snap(SnapName(350));
    Box b = Find(*before, kBounceColour);
    EXPECT_EQ(b.left - kPageX, 300);
    EXPECT_EQ(b.top - kPageY, 200);
    auto moving = p.Snap(SnapName(500));
    Box m = Find(*moving, kBounceColour);
    ASSERT_FALSE(m.Empty());
    EXPECT_GT(m.left - kPageX, 300);
    EXPECT_GT(m.top - kPageY, 200);
    EXPECT_EQ(m.left - kPageX - 300, m.top - kPageY - 200);  // diagonal
    for (uint32_t t : {1000u, 2600u}) EXPECT_TRUE(Find(*p.Snap(SnapName(t)), kBounceColour).Empty()) << t;
  }
}

}  // namespace
}  // namespace objects_e2e
