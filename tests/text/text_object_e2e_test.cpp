// Text objects in the real player, headless: read from the publication,
// laid out in their rectangle and drawn onto the page.
#include "tests/objects/e2e_fixture.h"
#include "tests/text/rtf_fixture.h"
#include "tools/text_records.h"

namespace objects_e2e {
namespace {

TEST(TextObjectE2E, ARecordedTextDrawsItsRtfInsideItsRectangle) {
  const std::string rtf = rtf_test::PandocRtf("Some words of **text** here.\n\nA second paragraph.\n");
  ASSERT_FALSE(rtf.empty());
  Show show(0xFFFFFF);
  w::TextRecord r;
  r.hotSpot.graphical = At(40, 30, 340, 130);
  r.content = rtf;
  w::AddTextObject(show.Page(), 1, r);
  Played p = Play("text-object", show.Container(), {800});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  std::unique_ptr<orv::test::PngSnapshot> snap = p.Snap(SnapName(800));
  ASSERT_TRUE(snap && snap->Ok());
  // Black glyph pixels, all of them inside the rectangle, on two lines or more.
  const Box ink = Find(*snap, 0x000000);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.left, kPageX + 40);
  EXPECT_LT(ink.left, kPageX + 50);  // left-aligned from the rectangle's edge
  EXPECT_GE(ink.top, kPageY + 30);
  EXPECT_LE(ink.right, kPageX + 340);
  EXPECT_LE(ink.bottom, kPageY + 130);
  EXPECT_GT(ink.bottom - ink.top, 20);
}

}  // namespace
}  // namespace objects_e2e
