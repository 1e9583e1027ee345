// Objects that draw through surfaces of their own (moving, draggable, with a
// show effect, with the blend option) put the same pixels on the page as the
// same object drawn straight into the page, in the real player at 24 and at
// 8 bits.
#include "tests/objects/e2e_fixture.h"

namespace objects_e2e {
namespace {

constexpr int32_t kWidth = 120, kHeight = 90;

// A picture in which neighbouring pixels differ, so a shift of one pixel
// shows; the corner quarter is the key colour when keyed.
w::Picture Pattern(int bits, bool keyed) {
  w::Picture p;
  p.width = kWidth;
  p.height = kHeight;
  p.bits = uint16_t(bits);
  if (bits == 8) p.palette = Cube();
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      int r = (x * 5) / kWidth, g = (y * 5) / kHeight, b = (x + y) % 6;
      if (keyed && x < kWidth / 3 && y < kHeight / 3) r = 5, g = 0, b = 5;
      uint32_t index = uint32_t(r * 36 + g * 6 + b);
      p.pixels.push_back(bits == 8 ? index : Cube()[index]);
    }
  return p;
}

struct Case {
  const char* name;
  bool keyed;
  void (*mark)(w::GraphicalRecord&);
};

const Case kCases[] = {
    {"draggable", false, [](w::GraphicalRecord& g) { g.draggable = 1; }},
    {"moved by a controller it lacks", false, [](w::GraphicalRecord& g) { g.startAnimation = w::Code8{0, 9, 999}; }},
    {"show effect no one makes", false, [](w::GraphicalRecord& g) { g.showEffect = "Nowhere"; }},
    {"blend option", false, [](w::GraphicalRecord& g) { g.blendOption = 1; }},
    {"keyed and draggable", true, [](w::GraphicalRecord& g) { g.draggable = 1; }},
};

TEST(ObjectsOwnSurfaceE2E, AnObjectOnItsOwnSurfaceDrawsWhatItDrawsOnThePage) {
  for (int bits : {24, 8}) {
    SCOPED_TRACE(bits);
    w::PublicationRecord pub;
    if (bits == 8) {
      pub.colourDepth = 8;
      pub.palette = Cube();
    }
    Show show(0x808080, 640, 480, 640, 480, pub);
    PictureFrame(show, show.Page(), 10, At(0, 0, 640, 480), show.Picture(Solid(640, 480, 0x333399)));
    uint32_t plain = show.Picture(Pattern(bits, false)), keyed = show.Picture(Pattern(bits, true));
    // Each object in a holder of its own: a level's dynamic child makes
    // its siblings dynamic too, and the references must stay plain.
    auto place = [&](int32_t number, int32_t left, int32_t top, bool isKeyed, void (*mark)(w::GraphicalRecord&)) {
      w::HotSpotRecord holderRecord;
      holderRecord.graphical = At(left, top, left + kWidth, top + kHeight);
      w::Folder& holder = w::AddFrameObject(show.Page(), number, holderRecord);
      w::GraphicalRecord g = At(0, 0, kWidth, kHeight);
      if (isKeyed) {
        g.transparency = 1;
        g.transparentColour = 0xFF00FF;
      }
      if (mark) mark(g);
      PictureFrame(show, holder, number + 1, g, isKeyed ? keyed : plain);
    };
    place(100, 20, 20, false, nullptr);
    place(110, 20, 200, true, nullptr);
    int32_t column = 0;
    for (const Case& c : kCases) {
      place(200 + 10 * column, 180 + 150 * (column % 3), 20 + 180 * (column / 3), c.keyed, c.mark);
      ++column;
    }
    Played p = Play("own-surface-" + std::to_string(bits), show.Container(), {1000},
                    {{"ORV_DESKTOP", "800x600x" + std::to_string(bits)}});
    ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
    auto snap = p.Snap(SnapName(1000));
    ASSERT_TRUE(snap->Ok());

    column = 0;
    for (const Case& c : kCases) {
      int32_t left = 180 + 150 * (column % 3), top = 20 + 180 * (column / 3);
      int32_t refTop = c.keyed ? 200 : 20;
      int differing = 0;
      for (int32_t y = -2; y < kHeight + 2; ++y)
        for (int32_t x = -2; x < kWidth + 2; ++x)
          differing += snap->At(kPageX + left + x, kPageY + top + y) != snap->At(kPageX + 20 + x, kPageY + refTop + y);
      EXPECT_EQ(differing, 0) << c.name;
      ++column;
    }
    // The references themselves show the picture, and the key lets the
    // background through.
    EXPECT_EQ(snap->At(kPageX + 20 + kWidth - 1, kPageY + 20 + kHeight - 1), Cube()[4 * 36 + 4 * 6 + (kWidth - 1 + kHeight - 1) % 6]);
    EXPECT_EQ(snap->At(kPageX + 21, kPageY + 201), 0x333399u);
  }
}

}  // namespace
}  // namespace objects_e2e

namespace objects_e2e {
namespace {

// A true-colour picture on an 8-bit page goes through a 24-bit surface and
// its 8-bit companion; keyed, the key lets the page through. Answers how
// many of the object's pixels differ from the picture's.
enum class Motion { kStill, kDraggable, kFlownIn };
int DifferingOnEightBits(const std::string& name, bool keyed, Motion motion) {
  w::PublicationRecord pub;
  pub.colourDepth = 8;
  pub.palette = Cube();
  Show show(0x808080, 640, 480, 640, 480, pub);
  PictureFrame(show, show.Page(), 10, At(0, 0, 640, 480), show.Picture(Solid(640, 480, 0x333399)));
  w::Picture p = Pattern(24, true);
  w::GraphicalRecord g = At(100, 100, 100 + kWidth, 100 + kHeight);
  if (keyed) {
    g.transparency = 1;
    g.transparentColour = 0xFF00FF;
  }
  if (motion == Motion::kDraggable) g.draggable = 1;
  if (motion == Motion::kFlownIn) g.showAnimation = w::Code8{0, 9, 22};
  w::Folder& f = PictureFrame(show, show.Page(), 20, g, show.Picture(p));
  if (motion == Motion::kFlownIn) {
    w::AnimationRecord a;
    a.type = 2;
    a.flyInAngle = 90;
    a.flyInDuration = 200;
    w::AddAnimationController(f, 22, a);
  }
  Played run = Play("true-colour-on-8-" + name, show.Container(), {500}, {{"ORV_DESKTOP", "800x600x8"}});
  EXPECT_EQ(run.run.status, 0) << run.run.Joined() << run.run.stderrText;
  auto snap = run.Snap(SnapName(500));
  if (!snap->Ok()) return -1;
  int differing = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      uint32_t want = keyed && p.At(x, y) == 0xFF00FF ? 0x333399u : p.At(x, y);
      differing += snap->At(kPageX + 100 + x, kPageY + 100 + y) != want;
    }
  return differing;
}

TEST(ObjectsOwnSurfaceE2E, AKeyedTrueColourPictureShowsOnAnEightBitPage) {
  EXPECT_EQ(DifferingOnEightBits("still", true, Motion::kStill), 0);
  EXPECT_EQ(DifferingOnEightBits("draggable", true, Motion::kDraggable), 0);
}

// Shown by a fly-in, the picture moves off its place before its 8-bit
// companion has been drawn from it.
TEST(ObjectsOwnSurfaceE2E, ATrueColourPictureFlownInShowsOnAnEightBitPage) {
  EXPECT_EQ(DifferingOnEightBits("flown-keyed", true, Motion::kFlownIn), 0);
  EXPECT_EQ(DifferingOnEightBits("flown-plain", false, Motion::kFlownIn), 0);
}

}  // namespace
}  // namespace objects_e2e
