// The demo publication's pages come in with effects: a fade into page 2
// blends the dusk onto the night sky step by step; the slide show on page 3
// brings its pictures in with theirs.
#include "tests/fx_e2e/fx_e2e_fixture.h"
#include "tools/demo_publication.h"

namespace fx_e2e {
namespace {

TEST(FxDemoE2E, PageTwoFadesInOverPageOne) {
  fs::path player = orv::test::PlayerBeside(orv::test::ScratchDir("fx-e2e-demo"), orv::demo::BuildDemoPublication());
  // Page 2 comes at 4000 ms; its fade shows step 2 from 5 ms, step 4 from
  // 125 ms and ends at 375 ms.
  auto r = RunShow(player, "4060 snap mid.png\n4190 snap later.png\n4500 snap done.png\n", 4600, {});
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_EQ(r.TimeOf(" transition in timed"), 4000) << r.Joined();
  orv::test::PngSnapshot mid(player.parent_path() / "mid.png"), later(player.parent_path() / "later.png"),
      done(player.parent_path() / "done.png");
  ASSERT_TRUE(mid.Ok() && later.Ok() && done.Ok());
  // Where both pages show only their backgrounds (the page lies at 80, 60).
  for (auto [x, y] : {std::pair{300, 200}, {250, 250}, {620, 280}}) {
    const uint32_t from = orv::demo::BackgroundPixel(1, x, y), to = orv::demo::BackgroundPixel(2, x, y);
    EXPECT_EQ(done.At(80 + x, 60 + y), to) << x << "," << y;
    for (int shift : {16, 8, 0}) {
      const int a = int((from >> shift) & 0xFF), b = int((to >> shift) & 0xFF);
      const int m = int((mid.At(80 + x, 60 + y) >> shift) & 0xFF), l = int((later.At(80 + x, 60 + y) >> shift) & 0xFF);
      if (a == b) continue;
      // Each step further from the old page and nearer the new one.
      EXPECT_LT(std::abs(m - a), std::abs(l - a)) << x << "," << y << " channel " << shift;
      EXPECT_LT(std::abs(l - b), std::abs(m - b)) << x << "," << y << " channel " << shift;
      EXPECT_NE(m, a) << x << "," << y;
    }
  }
}

// Page 3 starts at 6802 ms, when its blinds end, in the chapter's window
// (its page at 239, 190 on the desktop): the first slide stays 1200 ms, the second comes
// in block by block over 500 ms and stays its time from then on, and the
// third scrolls in after it.
TEST(FxDemoE2E, TheSlideShowBringsEachPictureInWithItsEffect) {
  fs::path player =
      orv::test::PlayerBeside(orv::test::ScratchDir("fx-e2e-demo-slides"), orv::demo::BuildDemoPublication());
  auto r = RunShow(player, "7500 snap first.png\n8200 snap blocks.png\n9200 snap second.png\n10600 snap third.png\n",
                   10700, {});
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_EQ(r.TimeOf(" page 0,3,2 0,4,3"), 6400) << r.Joined();
  const orv::demo::Box s = orv::demo::kSlideBox;
  const int32_t left = 239 + s.left, top = 190 + s.top;
  auto snap = [&](const char* name) { return orv::test::PngSnapshot(player.parent_path() / name); };
  struct Whole {
    const char* file;
    int slide;
  } wholes[] = {{"first.png", 0}, {"second.png", 1}, {"third.png", 2}};
  for (const Whole& w : wholes) {
    orv::test::PngSnapshot shot = snap(w.file);
    ASSERT_TRUE(shot.Ok()) << w.file;
    for (int32_t y = 0; y < s.Height(); y += 5)
      for (int32_t x = 0; x < s.Width(); x += 5)
        ASSERT_EQ(shot.At(left + x, top + y), orv::demo::SlidePixel(w.slide, x, y)) << w.file << " " << x << "," << y;
  }
  // Mid-change, every pixel of the show is the first slide's or the
  // second's, and both show.
  orv::test::PngSnapshot blocks = snap("blocks.png");
  ASSERT_TRUE(blocks.Ok());
  int old = 0, fresh = 0;
  for (int32_t y = 0; y < s.Height(); y += 5)
    for (int32_t x = 0; x < s.Width(); x += 5) {
      const uint32_t v = blocks.At(left + x, top + y);
      const uint32_t a = orv::demo::SlidePixel(0, x, y), b = orv::demo::SlidePixel(1, x, y);
      if (a == b) continue;
      ASSERT_TRUE(v == a || v == b) << x << "," << y << " " << std::hex << v;
      (v == a ? old : fresh) += 1;
    }
  EXPECT_GT(old, 50);
  EXPECT_GT(fresh, 50);
}

}  // namespace
}  // namespace fx_e2e
