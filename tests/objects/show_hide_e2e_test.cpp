// An object that is not visible at start shows after its show delay and
// hides after its hide delay, each at the queue's due time, in the real
// player.
#include "tests/objects/e2e_fixture.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kRed = 0xD02020;
constexpr uint32_t kBlue = 0x2040C0;

// With no message waiting, the queue runs on the player's 100 ms timer: an
// action runs at the first tick at or after its due time.
uint32_t FirstTick(uint32_t due) { return (due + 99) / 100 * 100; }

TEST(ObjectsShowHideE2E, AnImageShowsAfterItsShowDelayAndHidesAfterItsHideDelay) {
  Show show;
  w::GraphicalRecord g = At(100, 100, 200, 200);
  g.visibleAtStart = 0;
  g.showDelay = 1150;
  g.hideDelay = 900;
  PictureFrame(show, show.Page(), 10, g, show.Picture(Solid(100, 100, kRed)));
  // A sibling shown from the start, untouched by the other's delays.
  PictureFrame(show, show.Page(), 20, At(300, 100, 400, 200), show.Picture(Solid(100, 100, kBlue)));

  // The page starts at 0: the show falls due on the grid at 1100, not at
  // 1150 (which would wait for the tick at 1200); the hide, posted when the
  // object has shown, at 1980, run by the tick at 2000 (not at 2100).
  const uint32_t shown = FirstTick(DueTime(0, 1150));
  const uint32_t hidden = FirstTick(DueTime(shown, 900));
  ASSERT_EQ(shown, 1100u);
  ASSERT_EQ(hidden, 2000u);
  std::vector<uint32_t> times = {500, shown - 5, shown + 5, shown + 100, hidden - 5, hidden + 5, hidden + 300};
  Played p = Play("show-hide", show.Container(), times);
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;

  const int32_t x = kPageX + 150, y = kPageY + 150;
  struct Expect {
    uint32_t time;
    bool visible;
  } expects[] = {{500, false},       {shown - 5, false},  {shown + 5, true},     {shown + 100, true},
                 {hidden - 5, true}, {hidden + 5, false}, {hidden + 300, false}};
  for (const Expect& e : expects) {
    auto snap = p.Snap(SnapName(e.time));
    ASSERT_TRUE(snap->Ok()) << e.time;
    EXPECT_EQ(snap->At(x, y) == kRed, e.visible) << "at " << e.time << " ms";
    // Hidden, the page shows through.
    if (!e.visible) {
      EXPECT_EQ(snap->At(x, y), 0xFFFFFFu) << "at " << e.time << " ms";
    }
    EXPECT_EQ(snap->At(kPageX + 350, kPageY + 150), kBlue) << "at " << e.time << " ms";
  }
}

}  // namespace
}  // namespace objects_e2e
