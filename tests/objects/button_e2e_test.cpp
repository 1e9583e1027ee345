// Buttons in the real player, headless: the saver's windows route no
// pointer input to page objects, so a button learns of the pointer only
// from the synthetic move each refresh sends at the run view's last pointer
// position, where the view starts: the page's top-left corner. A scripted
// move small enough not to end the show reaches no object.
#include "tests/objects/e2e_fixture.h"
#include "tools/button_records.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kRed = 0xD02020;   // up
constexpr uint32_t kBlue = 0x2040C0;  // highlighted

// A picture button at r: red up, blue highlighted.
void AddPictureButton(Show& show, int32_t number, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  w::ButtonRecord r;
  r.hotSpot.graphical = At(left, top, right, bottom);
  r.flags = w::kButtonImages;
  r.upImage = w::Code8{4, 1, number * 10 + 1};
  r.highlightedImage = w::Code8{4, 1, number * 10 + 3};
  w::ObjectFolders f = w::AddButtonObject(show.Page(), number, r);
  const uint32_t up = show.Picture(Solid(right - left, bottom - top, kRed));
  const uint32_t highlighted = show.Picture(Solid(right - left, bottom - top, kBlue));
  w::AddInternalResourceObject(*f.object, number * 10 + 1, up, show.TypeOf(up));
  w::AddInternalResourceObject(*f.object, number * 10 + 3, highlighted, show.TypeOf(highlighted));
}

// Plays the show with a pointer move 3 pixels from where the saver started
// (not enough to end it) at 400 ms; answers the snapshot taken at 1000 ms,
// null when the run failed.
std::unique_ptr<orv::test::PngSnapshot> PlayWithSmallMove(const std::string& name, Show& show) {
  Played p;
  const fs::path player = orv::test::PlayerBeside(orv::test::ScratchDir("objects-e2e-" + name), show.Container());
  p.dir = player.parent_path();
  const std::string script = "400 move 402 301\n1000 snap t1000.png\n1100 quit\n";
  p.run = orv::test::RunProgram(player, {"/s"}, p.dir, script, {{"ORV_DESKTOP", "800x600x24"}});
  EXPECT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  if (p.run.status != 0) return nullptr;
  return p.Snap("t1000");
}

// Waits for the pointer dispatch of the run view: until it offers the
// synthetic move to the page's objects, nothing takes the hover state.
TEST(ObjectsButtonE2E, TheSyntheticMoveHighlightsTheButtonUnderTheViewsPointer) {
  Show show;
  // Under the view's pointer: the page's top-left corner.
  AddPictureButton(show, 1, 0, 0, 100, 50);
  // Under the desktop's pointer, which starts at the centre (400, 300).
  AddPictureButton(show, 2, 300, 220, 340, 260);

  std::unique_ptr<orv::test::PngSnapshot> snap = PlayWithSmallMove("button-hover", show);
  ASSERT_TRUE(snap && snap->Ok());
  // The show went on to the snapshot: the move did not end it.
  EXPECT_EQ(snap->At(kPageX + 50, kPageY + 25), kBlue);
  EXPECT_EQ(snap->At(kPageX + 99, kPageY + 49), kBlue);
  EXPECT_EQ(snap->At(kPageX + 320, kPageY + 240), kRed);
  EXPECT_EQ(snap->At(kPageX + 100, kPageY + 25), 0xFFFFFFu);
}

// What already holds without the dispatch: the buttons show their up
// pictures and the small move leaves the show running.
TEST(ObjectsButtonE2E, ASmallPointerMoveLeavesTheShowRunningWithItsButtonsUp) {
  Show show;
  AddPictureButton(show, 2, 300, 220, 340, 260);
  std::unique_ptr<orv::test::PngSnapshot> snap = PlayWithSmallMove("button-up", show);
  ASSERT_TRUE(snap && snap->Ok());
  EXPECT_EQ(snap->At(kPageX + 320, kPageY + 240), kRed);
  EXPECT_EQ(snap->At(kPageX + 300, kPageY + 220), kRed);
  EXPECT_EQ(snap->At(kPageX + 340, kPageY + 240), 0xFFFFFFu);
}

}  // namespace
}  // namespace objects_e2e
