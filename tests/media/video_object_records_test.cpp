// Video records and video actions written by the writer and read by the
// player: the bytes by hand, the tolerant mute byte and action values, the
// required fields, copies and clones, and the registered classes.
#include <gtest/gtest.h>

#include <memory>

#include "media/video_object.h"
#include "orvfile/class_registry.h"
#include "orvfile/file_exception.h"
#include "runtime/class_registrations.h"
#include "runtime/object_action.h"
#include "tests/objects/graphical_fixture.h"
#include "tools/video_records.h"

namespace {

namespace w = orv::writer;
using Properties = ORVVideo::ORVVideoProperties;

// Two helpers each put one record into slot 0 of a container built in memory and hand it to the
// graphical fixture's reader, so writer and reader are checked against each other. The tests set
// the writer's fields, cut the record short through keep where its tail matters, and compare what
// comes back member by member. The byte layout test skips the reader; the offsets it pins down are
// the ones the keep values count in.
constexpr uint32_t kVersion = 0x4000003;

std::unique_ptr<Properties> ReadVideo(const w::VideoRecord& r) {
  w::Container c(kVersion);
  w::AddVideoObject(c.Slot(0), 5, r);
  return graphical_test::ReadObjectRecord<Properties>(c, ORVObjectCode(1, 5, 5));
}

// keep is the number of bytes left of the action, SIZE_MAX leaving it whole. This runs once for
// each case, so registering the runtime classes has to bear being repeated.
std::unique_ptr<ORVVideoObjectAction> ReadAction(const w::VideoActionRecord& r, size_t keep = SIZE_MAX) {
  orv::RegisterRuntimeClasses();
  w::Container c(kVersion);
  w::AddVideoAction(c.Slot(0), r, true, keep);
  return graphical_test::ReadFirstAction<ORVVideoObjectAction>(c);
}

TEST(VideoRecords, TheWriterLaysTheFieldsOutInFileOrder) {
  w::VideoRecord r;
  r.flags = 0x0A2;
  r.repeatCount = -1;
  r.colourKey = 0x01000005;
  r.mute = 1;
  // Low byte first: -1 fills two bytes with FF, and the colour key takes offsets 4 to 7, which
  // leaves mute as the ninth byte.
  EXPECT_EQ(w::Encode(r).bytes(), (w::Bytes{0xA2, 0x00, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x01, 0x01}));
  w::VideoActionRecord seek;
  seek.common.code = 204;
  seek.first = 1500;
  seek.second = 2;
  const w::Bytes all = w::Encode(seek, false).bytes();
  ASSERT_EQ(all.size(), 28u + 8u);
  EXPECT_EQ(w::Bytes(all.begin() + 28, all.end()), (w::Bytes{0xDC, 0x05, 0, 0, 2, 0, 0, 0}));
}

TEST(VideoRecords, TheRecordReadsItsFieldsThenTheHotSpotsOwn) {
  graphical_test::RegisterClasses();
  w::VideoRecord r;
  r.flags = 0x5A;
  r.repeatCount = 2;
  r.colourKey = 0x00FF00;
  r.mute = 1;
  r.hotSpot.graphical.left = 10;
  r.hotSpot.graphical.top = 20;
  r.hotSpot.graphical.right = 330;
  r.hotSpot.graphical.bottom = 260;
  r.hotSpot.passThrough = 0x12;
  std::unique_ptr<Properties> p = ReadVideo(r);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->flags, 0x5A);
  EXPECT_EQ(p->repeatCount, 2);
  EXPECT_EQ(p->colourKey, 0x00FF00);
  EXPECT_EQ(p->mute, 1);
  EXPECT_EQ(p->rect, ORVRect(10, 20, 330, 260));
  EXPECT_EQ(p->passThrough, 0x12u);
  // Without the mute byte the sound plays; without the colour key the
  // record is faulty.
  r.keep = 8;
  p = ReadVideo(r);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->mute, 0);
  EXPECT_EQ(p->colourKey, 0x00FF00);
  // Seven bytes end inside the colour key, one short of its last byte at offset 7, so no object
  // comes back.
  r.keep = 7;
  EXPECT_EQ(ReadVideo(r), nullptr);
}

TEST(VideoRecords, CopiesAndClonesTakeTheRecordAlong) {
  ORVPlayerVideo video(orv::classid::kPlayerVideo, 7);
  Properties* p = video.GetVideoProperties();
  p->flags = 0x93;
  p->repeatCount = -1;
  p->colourKey = 0x123456;
  p->mute = 1;
  p->rect = ORVRect(1, 2, 3, 4);
  std::unique_ptr<ORVObject> copy(video.Clone());
  auto* other = dynamic_cast<ORVPlayerVideo*>(copy.get());
  ASSERT_NE(other, nullptr);
  Properties* q = other->GetVideoProperties();
  // The clone owns a record of its own; a shared one would let a change to either video reach the
  // other.
  EXPECT_NE(q, p);
  EXPECT_EQ(q->flags, 0x93);
  EXPECT_EQ(q->repeatCount, -1);
  EXPECT_EQ(q->colourKey, 0x123456);
  EXPECT_EQ(q->mute, 1);
  EXPECT_EQ(q->rect, ORVRect(1, 2, 3, 4));
  EXPECT_FALSE(other->IsOpened());
  EXPECT_EQ(other->GetFrameRect(), ORVRect(0, 0, -1, -1));
}

TEST(VideoActionRecords, TheValuesReadWithMinusOneWhereTheRecordEnds) {
  // With the common part 32 bytes long here, a keep of 36 ends after first and a keep of 32 ends
  // before it. Each value that is cut off reads as -1, and the action itself still loads.
  struct Case {
    uint32_t verb;
    size_t keep;
    int32_t first, second;
  } cases[] = {
      {200, SIZE_MAX, 1000, 2500}, {204, SIZE_MAX, 1000, 2500}, {201, SIZE_MAX, 1000, 2500},
      {200, 32 + 4, 1000, -1},     {204, 32, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.verb) + " " + std::to_string(c.keep));
    w::VideoActionRecord r;
    r.common.target = {1, 5, 9};
    r.common.code = c.verb;
    r.common.view = {0, 3, 1};
    r.common.page = {0, 4, 2};
    r.first = 1000;
    r.second = 2500;
    std::unique_ptr<ORVVideoObjectAction> a = ReadAction(r, c.keep);
    ASSERT_NE(a, nullptr);
    // The number is compared with itself, so only the 3 and the 5 are really checked.
    EXPECT_EQ(a->code, ORVObjectCode(3, 5, a->code.number));
    EXPECT_EQ(a->target, ORVObjectCode(1, 5, 9));
    EXPECT_EQ(a->actionCode, c.verb);
    EXPECT_EQ(a->first, c.first);
    EXPECT_EQ(a->second, c.second);
    std::unique_ptr<ORVObjectAction> clone(a->Clone());
    auto* copy = dynamic_cast<ORVVideoObjectAction*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->first, c.first);
    EXPECT_EQ(copy->second, c.second);
    EXPECT_EQ(copy->pageCode, ORVObjectCode(0, 4, 2));
  }
}

}  // namespace
