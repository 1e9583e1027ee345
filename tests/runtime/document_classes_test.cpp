// The document model's registrations: which class each id creates and the
// own code its factory gives, with the trigger defaults of the registry.
#include "runtime/document_classes.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "orvfile/class_registry.h"
#include "runtime/chapter.h"
#include "runtime/effect_records.h"
#include "runtime/event.h"
#include "runtime/event_condition.h"
#include "runtime/page.h"
#include "runtime/publication.h"
#include "runtime/trigger.h"

namespace {

// Asks the shared class registry for objects by packed id and checks their dynamic class, their
// code and the values that triggers start with. Both tests register the document classes before
// the first Create, and hold the raw pointers it returns in unique_ptr. The id has the category in
// its low half and the type in its high half, so (3,14) becomes 0x000E0003; the casts through
// uint16_t keep a negative category from spilling into the type.
uint32_t Id(int16_t c, int16_t t) { return uint32_t(uint16_t(c)) | uint32_t(uint16_t(t)) << 16; }

TEST(DocumentClassesTest, FactoriesAndOwnCodes) {
  orv::RegisterDocumentClasses();
  struct Row {
    int16_t category, type;
    // A pointer, since type_info objects cannot be copied.
    const std::type_info* kind;
    bool fixed;  // own class id and number 0, whatever was asked
  };
  const Row rows[] = {
      {0, 2, &typeid(ORVPlayerChapter), false},
      {0, 4, &typeid(ORVPlayerPage), false},
      {3, 0, &typeid(ORVEvent), true},
      {3, 23, &typeid(ORVEventCondition), true},
      {3, 14, &typeid(ORVMouseTrigger), true},
      {3, 15, &typeid(ORVKeyboardTrigger), true},
      {3, 16, &typeid(ORVDropTrigger), true},
      {3, 17, &typeid(ORVSynchronizationTrigger), true},
      {3, 22, &typeid(ORVAutoStartTrigger), true},
      {3, 7, &typeid(ORVBlockFXRecords::BlockFXProperties), true},
      {3, 8, &typeid(ORVBlindFXRecords::BlindFXProperties), true},
      {3, 9, &typeid(ORVScrollFXRecords::ScrollFXProperties), true},
      {3, 10, &typeid(ORVFadeFXRecords::FadeFXProperties), true},
      {3, 11, &typeid(ORVPixelFXRecords::PixelFXProperties), true},
      {3, 27, &typeid(ORVSlideFXRecords::SlideFXProperties), true},
      {3, 28, &typeid(ORVZoomFXRecords::ZoomFXProperties), true},
      {3, 29, &typeid(ORVShapeFXRecords::ShapeFXProperties), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.category << "," << r.type);
    std::unique_ptr<ORVCodedObject> o(ORVClassRegistry::Instance()->Create(Id(r.category, r.type), 17));
    // Has to stop the test: typeid of a dereferenced null pointer throws.
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(typeid(*o), *r.kind);
    // The number 17 tells the two kinds apart: (0,2) keeps it and becomes (0,2,17), while (3,14)
    // comes out as (3,14,0).
    EXPECT_EQ(o->code, ORVObjectCode(r.category, r.type, r.fixed ? 0 : 17));
  }
  std::unique_ptr<ORVCodedObject> pub(ORVClassRegistry::Instance()->Create(Id(0, 1), 17));
  // The publication ignores the requested number too, unlike chapters and pages.
  EXPECT_EQ(pub->code, ORVObjectCode(0, 1, 0));
}

TEST(DocumentClassesTest, TriggersFromTheRegistryMatchNothingReal) {
  orv::RegisterDocumentClasses();
  auto make = [](int16_t type) {
    return std::unique_ptr<ORVCodedObject>(ORVClassRegistry::Instance()->Create(Id(3, type), 5));
  };
  auto mouse = make(14), key = make(15), drop = make(16), sync = make(17);
  // The casts are to references, so a wrong class throws instead of giving null.
  EXPECT_EQ(dynamic_cast<ORVMouseTrigger&>(*mouse).mouseCode, -1);
  // Holds only if key is unsigned or wider than 16 bits; a signed 16-bit -1 would not equal
  // 0xFFFF.
  EXPECT_EQ(dynamic_cast<ORVKeyboardTrigger&>(*key).key, 0xFFFF);
  EXPECT_EQ(dynamic_cast<ORVDropTrigger&>(*drop).dropped, ORVObjectCode(0, 0, 0));
  EXPECT_EQ(dynamic_cast<ORVSynchronizationTrigger&>(*sync).cue, 0);
  EXPECT_EQ(dynamic_cast<ORVSynchronizationTrigger&>(*sync).source, ORVObjectCode(0, 0, 0));
}

}  // namespace
