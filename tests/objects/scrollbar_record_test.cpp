// Scroll-bar records and scroll actions read from written files: every
// field, the four codes only old files carry, the defaults a short record
// takes field by field, the bytes pinned by hand; the scroll action's own
// defaults, its clone, and the classes the registry makes of both codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "objects/scrollbar.h"
#include "orvfile/class_registry.h"
#include "tests/objects/graphical_fixture.h"
#include "tools/scrollbar_records.h"


namespace graphical_test {
namespace {

namespace w = orv::writer;
using Bar = ORVScrollbar::ORVScrollbarProperties;

constexpr uint32_t kOldVersion = 0x100001;  // the last one with the four extra codes
constexpr uint32_t kVersion = 0x4000000;
const ORVObjectCode kBarCode(1, 16, 1);

w::ScrollbarRecord FullRecord() {
  w::ScrollbarRecord r;
  r.hotSpot.graphical.left = 5, r.hotSpot.graphical.top = 6;
  r.hotSpot.graphical.right = 21, r.hotSpot.graphical.bottom = 206;
  r.hotSpot.passThrough = 0x3;
  r.target = {1, 4, 7};
  r.showThumb = 0;
  r.upButton = {1, 2, 2};
  r.downButton = {1, 2, 3};
  r.extraCodes = {w::Code8{9, 9, 1}, w::Code8{9, 9, 2}, w::Code8{9, 9, 3}, w::Code8{9, 9, 4}};
  r.thumb = {1, 7, 4};
  r.track = {1, 7, 5};
  r.visibleSize = 0.25;
  r.position = 0.75;
  r.outline = 1;
  r.proportionalThumb = 0;
  return r;
}

std::unique_ptr<Bar> ReadBar(const w::ScrollbarRecord& r, uint32_t writtenAs, uint32_t fileVersion) {
  w::Container c(fileVersion);
  w::AddScrollbar(c.Slot(0), 1, r, writtenAs);
  return ReadObjectRecord<Bar>(c, kBarCode);
}

void ExpectFull(const Bar& p) {
  EXPECT_EQ(p.target, ORVObjectCode(1, 4, 7));
  EXPECT_EQ(p.showThumb, 0);
  EXPECT_EQ(p.upButton, ORVObjectCode(1, 2, 2));
  EXPECT_EQ(p.downButton, ORVObjectCode(1, 2, 3));
  EXPECT_EQ(p.thumb, ORVObjectCode(1, 7, 4));
  EXPECT_EQ(p.track, ORVObjectCode(1, 7, 5));
  EXPECT_EQ(p.visibleSize, 0.25);
  EXPECT_EQ(p.position, 0.75);
  EXPECT_EQ(p.outline, 1);
  EXPECT_EQ(p.proportionalThumb, 0);
  // The hot-spot folder after the bar's own data (copies keep its press,
  // release and move bits only).
  EXPECT_EQ(p.passThrough & 0x13u, 0x3u);
  EXPECT_EQ(p.rect, ORVRect(5, 6, 21, 206));
}

TEST(ScrollbarRecordTest, EveryFieldIsReadAndOnlyOldFilesCarryTheFourExtraCodes) {
  for (uint32_t version : {kOldVersion, kVersion}) {
    SCOPED_TRACE(version);
    std::unique_ptr<Bar> p = ReadBar(FullRecord(), version, version);
    ASSERT_TRUE(p);
    ExpectFull(*p);
  }
  // Read past the gate, an old record's first extra code lands in the thumb.
  std::unique_ptr<Bar> misread = ReadBar(FullRecord(), kOldVersion, kVersion);
  ASSERT_TRUE(misread);
  EXPECT_EQ(misread->thumb, ORVObjectCode(9, 9, 1));
  EXPECT_EQ(misread->track, ORVObjectCode(9, 9, 2));
}

// The bar's bytes as its record lays them out, worked by hand.
TEST(ScrollbarRecordTest, TheWriterLaysTheFieldsOutAsTheRecordDoes) {
  w::ScrollbarRecord r;
  r.target = {1, 4, 0x01020304};
  r.upButton = {1, 2, 2};
  r.thumb = {1, 7, 4};
  r.visibleSize = 0.5;    // 0x3FE0000000000000
  r.position = -2.0;      // 0xC000000000000000
  r.outline = 1;
  const w::Bytes expected = {
      0x01, 0x00, 0x04, 0x00, 0x04, 0x03, 0x02, 0x01,  // target
      0x01, 0x00, 0x00, 0x00,                          // show thumb
      0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00,  // up button
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // down button
      0x01, 0x00, 0x07, 0x00, 0x04, 0x00, 0x00, 0x00,  // thumb
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // track
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,  // visible size
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // position
      0x01, 0x01,                                      // outline, proportional
  };
  EXPECT_EQ(w::Encode(r, kVersion).bytes(), expected);
  EXPECT_EQ(w::Encode(r, kOldVersion).size(), expected.size() + 32);
}

TEST(ScrollbarRecordTest, AShortRecordTakesEachMissingFieldsDefault) {
  struct Case {
    const char* name;
    size_t keep;
    bool target, showThumb, buttons, parts, visible, position, outline, proportional;
  };
  // Field ends: target 8, show thumb 12, buttons 28, thumb and track 44,
  // visible 52, position 60, outline 61, proportional 62.
  const Case cases[] = {
      {"no data", 0, false, false, false, false, false, false, false, false},
      {"cut inside the target", 5, false, false, false, false, false, false, false, false},
      {"the target only", 8, true, false, false, false, false, false, false, false},
      {"up to the buttons", 28, true, true, true, false, false, false, false, false},
      {"cut inside the visible size", 48, true, true, true, true, false, false, false, false},
      {"up to the position", 60, true, true, true, true, true, true, false, false},
      {"without the last byte", 61, true, true, true, true, true, true, true, false},
      {"whole", SIZE_MAX, true, true, true, true, true, true, true, true},
  };
  const Bar defaults;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    w::ScrollbarRecord r = FullRecord();
    r.keep = k.keep;
    std::unique_ptr<Bar> p = ReadBar(r, kVersion, kVersion);
    ASSERT_TRUE(p) << "a short bar record is never faulty";
    EXPECT_EQ(p->target, k.target ? ORVObjectCode(1, 4, 7) : defaults.target);
    EXPECT_EQ(p->showThumb, k.showThumb ? 0 : 1);
    EXPECT_EQ(p->downButton, k.buttons ? ORVObjectCode(1, 2, 3) : defaults.downButton);
    EXPECT_EQ(p->track, k.parts ? ORVObjectCode(1, 7, 5) : defaults.track);
    EXPECT_EQ(p->visibleSize, k.visible ? 0.25 : 0.1);
    EXPECT_EQ(p->position, k.position ? 0.75 : 0.0);
    EXPECT_EQ(p->outline, k.outline ? 1 : 0);
    EXPECT_EQ(p->proportionalThumb, k.proportional ? 0 : 1);
    // The hot-spot folder is read whatever the bar's data held.
    EXPECT_EQ(p->passThrough, 0x3u);
    EXPECT_EQ(p->rect, ORVRect(5, 6, 21, 206));
  }
}

TEST(ScrollbarRecordTest, CopyFromTakesEveryFieldAndACloneIsNotDragging) {
  std::unique_ptr<Bar> read = ReadBar(FullRecord(), kVersion, kVersion);
  ASSERT_TRUE(read);
  Bar copy;
  copy.CopyFrom(*read);
  ExpectFull(copy);
  EXPECT_EQ(read->Clone(), nullptr);

  ORVPlayerScrollbar bar(kBarCode.GetClassId(), 1);
  bar.GetScrollbarProperties()->CopyFrom(*read);
  std::unique_ptr<ORVObject> clone(bar.Clone());
  auto* cloned = dynamic_cast<ORVPlayerScrollbar*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  ExpectFull(*cloned->GetScrollbarProperties());
  EXPECT_FALSE(cloned->IsDraggingThumb());
}

// ---- the scroll action

std::unique_ptr<ORVObjectAction> ReadAction(const w::ScrollActionRecord& r, size_t keep, uint32_t version) {
  RegisterAllClasses();
  w::Container c(version);
  w::AddActionFolder(c.Slot(0), w::kScrollbarActionType, w::Encode(r, version > 0x4000000), keep);
  return ReadFirstAction<ORVObjectAction>(c);
}

w::ScrollActionRecord StateRecord() {
  w::ScrollActionRecord r;
  r.common.target = {1, 16, 1};
  r.common.code = orv::action::kScrollStateChanged;
  r.common.view = {0, 3, 1};
  r.common.page = {0, 4, 2};
  r.flags = 0x300;
  r.secondWord = 9;
  r.position = 0.375;
  r.visibleSize = 0.125;
  return r;
}

TEST(ScrollbarActionTest, TheRecordIsReadWithItsOwnDefaultsAndClonedWhole) {
  // The common part is 28 bytes in a file without the extra value.
  struct Case {
    const char* name;
    size_t keep;
    uint16_t flags, secondWord;
    double position, visibleSize;
  };
  const Case cases[] = {
      {"whole", SIZE_MAX, 0x300, 9, 0.375, 0.125},
      {"without the visible size", 28 + 12, 0x300, 9, 0.375, 1.0},
      {"cut inside the position", 28 + 7, 0x300, 9, 0.0, 1.0},
      {"the common part only", 28, 0, 0, 0.0, 1.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<ORVObjectAction> read = ReadAction(StateRecord(), k.keep, 0x4000000);
    auto* scroll = dynamic_cast<ORVScrollbarObjectAction*>(read.get());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->target, ORVObjectCode(1, 16, 1));
    EXPECT_EQ(scroll->actionCode, uint32_t(orv::action::kScrollStateChanged));
    EXPECT_EQ(scroll->flags, k.flags);
    EXPECT_EQ(scroll->secondWord, k.secondWord);
    EXPECT_EQ(scroll->position, k.position);
    EXPECT_EQ(scroll->visibleSize, k.visibleSize);
    std::unique_ptr<ORVObjectAction> clone(scroll->Clone());
    auto* copy = dynamic_cast<ORVScrollbarObjectAction*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pageCode, ORVObjectCode(0, 4, 2));
    EXPECT_EQ(copy->flags, k.flags);
    EXPECT_EQ(copy->secondWord, k.secondWord);
    EXPECT_EQ(copy->position, k.position);
    EXPECT_EQ(copy->visibleSize, k.visibleSize);
  }
  // Built in code rather than read, the visible size starts at a tenth.
  EXPECT_EQ(ORVScrollbarObjectAction().visibleSize, 0.1);
  // A NaN travels as stored: the receiving bar decides what it means.
  w::ScrollActionRecord nan = StateRecord();
  nan.position = std::nan("");
  std::unique_ptr<ORVObjectAction> read = ReadAction(nan, SIZE_MAX, 0x4000001);
  auto* scroll = dynamic_cast<ORVScrollbarObjectAction*>(read.get());
  ASSERT_NE(scroll, nullptr);
  EXPECT_TRUE(std::isnan(scroll->position));
}

TEST(ScrollbarActionTest, TheRegistryMakesBothClassesWithTheirCodes) {
  RegisterAllClasses();
  std::unique_ptr<ORVCodedObject> bar(ORVClassRegistry::Instance()->Create(ORVObjectCode(1, 16, 0).GetClassId(), 5));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(typeid(*bar), typeid(ORVPlayerScrollbar));
  EXPECT_EQ(bar->code, ORVObjectCode(1, 16, 5));
  std::unique_ptr<ORVCodedObject> action(
      ORVClassRegistry::Instance()->Create(ORVObjectCode(3, 13, 0).GetClassId(), 6));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(typeid(*action), typeid(ORVScrollbarObjectAction));
  EXPECT_EQ(action->code, ORVObjectCode(3, 13, 6));
}

}  // namespace
}  // namespace graphical_test
