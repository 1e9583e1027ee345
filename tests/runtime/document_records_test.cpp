// The writer's document records pinned to bytes written out by hand from
// the record layouts, so that writer and reader cannot share a misreading.
#include <gtest/gtest.h>

#include "tools/container_writer.h"
#include "tools/document_records.h"

using namespace orv::writer;

namespace {

// Encodes records into a folder or a byte buffer and compares the result with literal bytes,
// numbers being little-endian. An entry opens with a length word whose high byte also carries
// flags, and the length counts what follows that word. For the first condition the data holds
// 2+4+1+4+1 = 12 bytes (0x0C), and the folder 4 for its id, 4 for the data's length word and those
// 12, which makes 0x14.
TEST(DocumentRecordsTest, ConditionBytes) {
  Folder parent;
  AddCondition(parent, {0x102, "V", "x"}, 0x4000003);
  EXPECT_EQ(parent.Content(), (Bytes{0x14, 0, 0, 0, 3, 0, 23, 0, 0x0C, 0, 0, 0x80,  // folder (3,23), data entry
                                     0x02, 0x01, 1, 0, 0, 0, 'V', 1, 0, 0, 0, 'x'}));
  Folder old;
  AddCondition(old, {0x102, "V", "x"}, 0x4000002);  // one operator byte
  EXPECT_EQ(old.Content()[12], 0x02);
  EXPECT_EQ(old.Content()[13], 0x01);  // the variable's length follows at once
  // Offset 13 is 1 in both versions, so the size tells them apart: 23 bytes here against 24 with a
  // two-byte operator.
  EXPECT_EQ(old.Content().size(), 23u);
}

TEST(DocumentRecordsTest, EventMapBytes) {
  Folder parent;
  Folder& map = AddEventMap(parent, {3});
  AddMouseTrigger(map, 2);
  // An unnamed folder has no id bytes: 4+2 for the indices and 4+10 for the trigger give 0x14.
  EXPECT_EQ(parent.Content(), (Bytes{0x14, 0, 0, 0x40,           // unnamed folder
                                     0x02, 0, 0, 0x80, 3, 0,    // indices
                                     0x0A, 0, 0, 0, 3, 0, 14, 0,  // trigger (3,14)
                                     0x02, 0, 0, 0x80, 2, 0}));
}

TEST(DocumentRecordsTest, PageRecordBytes) {
  PageRecord p;
  p.right = 2;
  p.bottom = 1;
  p.name = "P";
  p.soundStops = 3;
  // With no jump set, the delay is -1 and no target follows it.
  EXPECT_EQ(Encode(p).bytes(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                      1, 0, 0, 0, 'P', 0xFF, 0xFF, 0xFF, 0xFF, 3}));
  p.jumpDelay = 10;
  p.jumpTarget = {0, 4, 2};
  const Bytes b = Encode(p).bytes();
  // A set delay brings in the 8-byte target, so 30 bytes become 38.
  ASSERT_EQ(b.size(), 38u);
  EXPECT_EQ(Bytes(b.begin() + 25, b.end()), (Bytes{10, 0, 0, 0, 0, 0, 4, 0, 2, 0, 0, 0, 3}));
}

TEST(DocumentRecordsTest, EffectRecordBytes) {
  EXPECT_EQ(Encode(ZoomRecord{1000, 5}).bytes(), (Bytes{0xE8, 0x03, 0, 0, 5}));
  EXPECT_EQ(Encode(FadeRecord{500, 8, -1}).bytes(), (Bytes{0xF4, 0x01, 8, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  Folder parent;
  AddFXParams(parent, "Zoom", Effect(kZoomType, ZoomRecord{1000, 5}));
  EXPECT_EQ(parent.Content(), (Bytes{0x1D, 0, 0, 0x40, 0x08, 0, 0, 0x80, 4, 0, 0, 0, 'Z', 'o', 'o', 'm',
                                     0x0D, 0, 0, 0, 3, 0, 28, 0, 0x05, 0, 0, 0x80, 0xE8, 0x03, 0, 0, 5}));
}

}  // namespace
