// The class-id registrations: what the player core registers, how each
// factory sets the own code, and that every class id of the publication
// file is either created or named here as not built yet.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "orvfile/class_registry.h"
#include "runtime/class_registrations.h"
#include "runtime/object_action.h"

namespace {

// Category in the low half, type in the high half: 3,24 gives 0x00180003. Going through uint16_t
// keeps a negative category from spreading its sign bits over the type.
uint32_t Id(int16_t c, int16_t t) { return uint32_t(uint16_t(c)) | uint32_t(uint16_t(t)) << 16; }

// A fixed row means the factory ignores the number it is given and leaves 0 in the object's code.
struct Row {
  int16_t category, type;
  const std::type_info* kind;
  bool fixed;
};

TEST(ClassRegistrationsTest, RuntimeFactoriesAndOwnCodes) {
  RegisterAllClasses();
  const Row rows[] = {
      {3, 1, &typeid(ORVObjectAction), false},           {3, 3, &typeid(ORVPlayerGotoPageAction), false},
      {3, 20, &typeid(ORVPrinterAction), false},         {3, 21, &typeid(ORVLaunchAction), false},
      {3, 24, &typeid(ORVBookmarkAction), false},        {3, 25, &typeid(ORVBrowserAction), false},
      {3, 26, &typeid(ORVFrameStreamObjectAction), false}, {3, 18, &typeid(ORVScoreObjectAction), true},
      {3, 19, &typeid(ORVStoreInfoObjectAction), true},
      {3, 4, &typeid(ORVSoundObjectAction), true},     {3, 5, &typeid(ORVVideoObjectAction), false},
  };
  for (const Row& r : rows) {
    // 17 is a number no factory would set by itself, so finding it in the code shows it was passed
    // on: 3,20 gives 3,20,17, but the fixed 3,18 gives 3,18,0.
    std::unique_ptr<ORVCodedObject> o(ORVClassRegistry::Instance()->Create(Id(r.category, r.type), 17));
    ASSERT_NE(o, nullptr) << r.category << "," << r.type;
    // Compares the object's dynamic type, so a class derived from the expected one would fail too.
    EXPECT_EQ(typeid(*o), *r.kind);
    EXPECT_EQ(o->code, ORVObjectCode(r.category, r.type, r.fixed ? 0 : 17));
  }
}

// An id without a factory gives null, which callers of Create must check for.
TEST(ClassRegistrationsTest, UnregisteredIdsCreateNothing) {
  RegisterAllClasses();
  for (auto [c, t] : {std::pair<int16_t, int16_t>{3, 6}, {3, 12}, {0, 0}, {0, 3}, {1, 10}, {5, 0}})
    EXPECT_EQ(ORVClassRegistry::Instance()->Create(Id(c, t), 1), nullptr) << c << "," << t;
}

TEST(ClassRegistrationsTest, EveryPublicationClassIdIsAccountedFor) {
  RegisterAllClasses();
  int count = 0;
  const orv::ClassIdListing* all = orv::AllPublicationClassIds(&count);
  // Pins the size of the listing; adding or removing a class id means changing this number as
  // well.
  ASSERT_EQ(count, 49);
  std::set<uint32_t> seen;
  for (int i = 0; i < count; ++i) {
    const auto& l = all[i];
    // The insert reports false for an id already seen, which catches two classes sharing one
    // category and type.
    EXPECT_TRUE(seen.insert(Id(l.category, l.type)).second) << "listed twice: " << l.className;
    std::unique_ptr<ORVCodedObject> made(ORVClassRegistry::Instance()->Create(Id(l.category, l.type), 1));
    EXPECT_NE(made, nullptr) << l.className << " (" << l.category << "," << l.type << ") is not registered";
  }
}

}  // namespace
