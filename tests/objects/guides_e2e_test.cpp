// A 640-pixel page shown on an 840-pixel desktop in the real player: its
// guide lines share the 200 extra pixels, a stretchable frame grows with
// them, and the frame's own guides move and size its children.
#include "tests/objects/e2e_fixture.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kFrameColour = 0x808080;
constexpr uint32_t kFixedColour = 0xD02020;
constexpr uint32_t kStretchColour = 0x2040C0;

// Proportional guides after a fixed first one: each takes extra x gap /
// remaining stretch of what is left, the last the remainder.
struct Shares {
  int64_t extra, remaining;
  int32_t Take(int32_t gap) {
    int64_t share = remaining ? extra * gap / remaining : 0;
    extra -= share;
    remaining -= gap;
    return int32_t(share);
  }
};

TEST(ObjectsGuidesE2E, APageInAWiderViewLaysOutAFrameAndTheFrameItsChildren) {
  Show show(0x404040, 840, 480);
  w::GraphicalRecord frame = At(100, 100, 540, 380);
  w::Folder& f = PictureFrame(show, show.Page(), 10, frame, show.Picture(Solid(440, 280, kFrameColour)));
  // Inside the frame: a fixed-width child and a stretchable one.
  w::GraphicalRecord fixed = At(20, 20, 120, 100);
  fixed.horizontalSizing = 0;
  PictureFrame(show, f, 20, fixed, show.Picture(Solid(100, 80, kFixedColour)));
  PictureFrame(show, f, 30, At(140, 20, 420, 260), show.Picture(Solid(280, 240, kStretchColour)));

  Played p = Play("guides", show.Container(), {1000}, {{"ORV_DESKTOP", "840x480x24"}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  auto snap = p.Snap(SnapName(1000));
  ASSERT_TRUE(snap->Ok());

  // The page's guides 0, 100, 540, 640: three proportional gaps share 200.
  Shares page{840 - 640, 640};
  const int32_t frameLeft = 100 + page.Take(100);
  const int32_t frameRight = frameLeft + 440 + page.Take(440);
  ASSERT_EQ(frameLeft, 131);
  ASSERT_EQ(frameRight, 708);
  // The frame's guides 0, 20, 120 (100 after 20: the fixed width), 140,
  // 420, 440; the proportional gaps 20, 20, 280, 20 share what it grew by.
  Shares inner{(frameRight - frameLeft) - 440, 20 + 20 + 280 + 20};
  const int32_t g1 = 20 + inner.Take(20);
  const int32_t g2 = g1 + 100;
  const int32_t g3 = g2 + 20 + inner.Take(20);
  const int32_t g4 = g3 + 280 + inner.Take(280);
  const int32_t g5 = g4 + 20 + inner.Take(20);
  ASSERT_EQ(g5, frameRight - frameLeft);

  struct Span {
    const char* what;
    int32_t left, right, y;
    uint32_t inside, outside;
  } spans[] = {
      {"frame", frameLeft, frameRight, 110, kFrameColour, 0xFFFFFF},
      {"fixed-width child", frameLeft + g1, frameLeft + g2, 160, kFixedColour, kFrameColour},
      {"stretched child", frameLeft + g3, frameLeft + g4, 160, kStretchColour, kFrameColour},
  };
  for (const Span& s : spans) {
    EXPECT_EQ(snap->At(s.left - 1, s.y), s.outside) << s.what << " left of " << s.left;
    EXPECT_EQ(snap->At(s.left, s.y), s.inside) << s.what << " at " << s.left;
    EXPECT_EQ(snap->At(s.right - 1, s.y), s.inside) << s.what << " at " << s.right - 1;
    EXPECT_EQ(snap->At(s.right, s.y), s.outside) << s.what << " at " << s.right;
  }
  EXPECT_EQ(g2 - g1, 100);  // the fixed child keeps its width
  // Heights are the page's own: nothing moves vertically.
  EXPECT_EQ(snap->At(frameLeft + g1, 119), kFrameColour);
  EXPECT_EQ(snap->At(frameLeft + g1, 120), kFixedColour);
  EXPECT_EQ(snap->At(frameLeft + g1, 199), kFixedColour);
  EXPECT_EQ(snap->At(frameLeft + g1, 200), kFrameColour);
  EXPECT_EQ(snap->At(frameLeft + g3, 359), kStretchColour);
  EXPECT_EQ(snap->At(frameLeft + g3, 360), kFrameColour);
  EXPECT_EQ(snap->At(frameLeft, 379), kFrameColour);
  EXPECT_EQ(snap->At(frameLeft, 380), 0xFFFFFFu);
}

}  // namespace
}  // namespace objects_e2e
