// Damaged object records in the real player: a record cut inside any of its
// fields, counts that lie, kinds no one knows. Only the damaged object is
// dropped; the objects read before and after it still show, and the show
// plays on.
#include <functional>

#include "tests/objects/e2e_fixture.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kDamaged = 0xD02020;
constexpr uint32_t kBefore = 0x20A040;
constexpr uint32_t kAfter = 0x2040C0;
constexpr uint32_t kMovedParent = 0xE0A020;

struct Outcome {
  bool damagedShows;
  bool before, after;
};

// A page of three frames: one before, the damaged one as `write` makes it,
// one after; each in a corner of its own.
Outcome PlayDamaged(const std::string& name, const std::function<void(Show&, uint32_t slot)>& write) {
  Show show;
  PictureFrame(show, show.Page(), 10, At(20, 20, 120, 120), show.Picture(Solid(100, 100, kBefore)));
  write(show, show.Picture(Solid(100, 100, kDamaged)));
  PictureFrame(show, show.Page(), 30, At(500, 20, 600, 120), show.Picture(Solid(100, 100, kAfter)));
  Played p = Play("damaged-" + name, show.Container(), {500});
  EXPECT_EQ(p.run.status, 0) << name << "\n" << p.run.Joined() << p.run.stderrText;
  auto snap = p.Snap(SnapName(500));
  if (!snap->Ok()) {
    ADD_FAILURE() << name << ": no snapshot";
    return {};
  }
  return {snap->At(kPageX + 250, kPageY + 70) == kDamaged, snap->At(kPageX + 70, kPageY + 70) == kBefore,
          snap->At(kPageX + 550, kPageY + 70) == kAfter};
}

w::GraphicalRecord Damaged() {
  w::GraphicalRecord g = At(200, 20, 300, 120);
  g.image = w::Code8{4, 1, 21};
  return g;
}

void WriteFrame(Show& show, uint32_t slot, const w::GraphicalRecord& g, const w::HotSpotRecord& hotSpot = {}) {
  w::HotSpotRecord r = hotSpot;
  r.graphical = g;
  w::Folder& frame = w::AddFrameObject(show.Page(), 20, r);
  w::AddInternalResourceObject(frame, 21, slot, show.TypeOf(slot));
}

TEST(ObjectsDamagedRecordsE2E, TheWholeRecordShows) {
  Outcome o = PlayDamaged("whole", [](Show& show, uint32_t slot) { WriteFrame(show, slot, Damaged()); });
  EXPECT_TRUE(o.damagedShows);
  EXPECT_TRUE(o.before);
  EXPECT_TRUE(o.after);
}

// Cut inside each field, with nothing of the frame's record after it: the
// frame's required bytes are missing, so the object goes and nothing else.
TEST(ObjectsDamagedRecordsE2E, ARecordCutInsideAnyFieldDropsOnlyItsObject) {
  w::GraphicalRecord whole = Damaged();
  whole.draggable = 1;      // the return time is written
  whole.transparency = 1;   // and the key colour
  whole.acceptedSources = {w::Code8{1, 1, 10}};
  whole.allowedTargets = {w::Code8{1, 1, 30}};
  size_t previousEnd = 0;
  for (int f = 0; f < int(w::GraphicalField::kCount); ++f) {
    size_t end = w::GraphicalFieldEnd(whole, w::GraphicalField(f));
    if (end == previousEnd) continue;  // a field this record does not hold
    previousEnd = end;
    w::GraphicalRecord cut = whole;
    cut.keep = end - 1;
    w::HotSpotRecord noMore;
    noMore.keep = 0;
    Outcome o = PlayDamaged("cut-" + std::to_string(f),
                            [&](Show& show, uint32_t slot) { WriteFrame(show, slot, cut, noMore); });
    EXPECT_FALSE(o.damagedShows) << "field " << f;
    EXPECT_TRUE(o.before) << "field " << f;
    EXPECT_TRUE(o.after) << "field " << f;
  }
}

TEST(ObjectsDamagedRecordsE2E, CountsThatLieAndUnknownKindsDropOnlyTheirObject) {
  struct Case {
    const char* name;
    bool damagedShows;
    std::function<void(Show&, uint32_t)> write;
  } cases[] = {
      {"drop sources past the record", false,
       [](Show& show, uint32_t slot) {
         w::GraphicalRecord g = Damaged();
         g.acceptedSources = {w::Code8{1, 1, 10}};
         g.sourceCount = 30000;
         WriteFrame(show, slot, g);
       }},
      {"drop targets past the record", false,
       [](Show& show, uint32_t slot) {
         w::GraphicalRecord g = Damaged();
         g.allowedTargets = {w::Code8{1, 1, 30}};
         g.targetCount = 32767;
         WriteFrame(show, slot, g);
       }},
      // A count below 1 means no list: the object reads on.
      {"negative drop count", true,
       [](Show& show, uint32_t slot) {
         w::GraphicalRecord g = Damaged();
         g.sourceCount = -3;
         WriteFrame(show, slot, g);
       }},
      {"unknown page object kind", false,
       [](Show& show, uint32_t slot) {
         w::Folder& f = *w::AddGraphicalObject(show.Page(), 1, 99, 20, Damaged()).object;
         w::AddInternalResourceObject(f, 21, slot, show.TypeOf(slot));
       }},
      {"unknown category", false,
       [](Show& show, uint32_t slot) {
         w::Folder& f = *w::AddGraphicalObject(show.Page(), 9, 9, 20, Damaged()).object;
         w::AddInternalResourceObject(f, 21, slot, show.TypeOf(slot));
       }},
      // Its image child is of a kind no one knows: the frame shows without
      // a picture, and so draws nothing.
      {"unknown child kind", false,
       [](Show& show, uint32_t) {
         w::HotSpotRecord r;
         r.graphical = Damaged();
         w::Folder& frame = w::AddFrameObject(show.Page(), 20, r);
         frame.Object(4, 77, 21).Data(w::Record().U32(2).U8(2));
       }},
      // Its picture names a slot the file does not hold: nothing to draw.
      {"image child naming a missing slot", false,
       [](Show& show, uint32_t slot) {
         w::HotSpotRecord r;
         r.graphical = Damaged();
         w::Folder& frame = w::AddFrameObject(show.Page(), 20, r);
         w::AddInternalResourceObject(frame, 21, 999, show.TypeOf(slot));
       }},
  };
  for (const Case& c : cases) {
    Outcome o = PlayDamaged(c.name, c.write);
    EXPECT_EQ(o.damagedShows, c.damagedShows) << c.name;
    EXPECT_TRUE(o.before) << c.name;
    EXPECT_TRUE(o.after) << c.name;
  }
}

// An animation controller whose path count lies is dropped by its parent's
// reader; the parent shows at its place, unmoved.
TEST(ObjectsDamagedRecordsE2E, AControllerWithALyingPathCountIsDroppedAndItsObjectStays) {
  Show show;
  w::GraphicalRecord g = At(200, 200, 260, 260);
  g.startAnimation = w::Code8{0, 9, 12};
  w::Folder& f = PictureFrame(show, show.Page(), 10, g, show.Picture(Solid(60, 60, kMovedParent)));
  w::AnimationRecord a;
  a.path = {{230, 230, 0, 0}, {500, 230, 300, 0}};
  a.pathCount = 1000000;
  w::AddAnimationController(f, 12, a);
  PictureFrame(show, show.Page(), 20, At(500, 20, 600, 120), show.Picture(Solid(100, 100, kAfter)));
  Played p = Play("damaged-controller", show.Container(), {600});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  auto snap = p.Snap(SnapName(600));
  Box b = Find(*snap, kMovedParent);
  EXPECT_EQ(b.left - kPageX, 200);
  EXPECT_EQ(b.top - kPageY, 200);
  EXPECT_EQ(b.count, 60 * 60);
  EXPECT_EQ(snap->At(kPageX + 550, kPageY + 70), kAfter);
}

}  // namespace
}  // namespace objects_e2e
