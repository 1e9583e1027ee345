// The demo publication's pages come in with effects: a fade into page 2
// blends the dusk onto the night sky step by step.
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
  for (auto [x, y] : {std::pair{300, 200}, {100, 250}, {620, 280}}) {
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

}  // namespace
}  // namespace fx_e2e
