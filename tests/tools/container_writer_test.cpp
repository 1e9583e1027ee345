// The writer's bytes, pinned by hand from the container layout: little-endian
// words, slot offsets counted from the end of the slot table, entry headers
// with bit 31 for data and bit 30 for folders without an id.
#include "tools/container_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace orv::writer;

namespace {

Container Sample() {
  Container c(0x01020304);
  Folder& top = c.Slot(0);
  top.Data(Bytes{0xAA, 0xBB});
  top.Object(2, 1, 5).Data(Bytes{0xCC});
  top.Unnamed().Data(Bytes{0xDD});
  c.Slot(2).Data(Bytes{0xEE});
  return c;
}

const Bytes kSample = {
    0x04, 0x03, 0x02, 0x01,  // version
    0x03, 0x00, 0x00, 0x00,  // three slots
    0x00, 0x00, 0x00, 0x00,  // slot 0 at D + 0
    0xFF, 0xFF, 0xFF, 0xFF,  // slot 1 empty
    0x28, 0x00, 0x00, 0x00,  // slot 2 after folder 0 (40 bytes)
    // folder 0: L = id + entries = 36
    0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x80, 0xAA, 0xBB,                          // data entry
    0x0D, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00,  // (2,1,5)
    0x01, 0x00, 0x00, 0x80, 0xCC,                                // its data
    0x05, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 0x80, 0xDD,        // unnamed folder
    // folder 2
    0x09, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80, 0xEE,
};

TEST(ContainerWriter, BytesMatchTheLayout) { EXPECT_EQ(Sample().Serialise(), kSample); }

TEST(ContainerWriter, RecordFieldsAreLittleEndian) {
  Record r;
  r.U8(1).I16(-2).U32(0x11223344).String("ab").Code(2, 1, -1);
  const Bytes want = {0x01, 0xFE, 0xFF, 0x44, 0x33, 0x22, 0x11, 0x02, 0x00, 0x00, 0x00, 'a', 'b',
                      0x02, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(r.bytes(), want);
  EXPECT_EQ(ClassId(2, 1), (Bytes{0x02, 0x00, 0x01, 0x00}));
}

TEST(ContainerWriter, FaultsChangeOnlyWhatTheyName) {
  struct Case {
    const char* name;
    Faults faults;
    size_t at;       // first byte that differs
    Bytes expected;  // bytes from `at`
  };
  Faults cut;
  cut.cutAt = 10;
  Faults slots;
  slots.slotCount = 0x40000000;
  Faults id;
  id.storedId[2] = 9;
  Faults len;
  len.topLengthDelta[0] = 100;
  Faults off;
  off.slotOffset[1] = 0x1000;
  const Case cases[] = {
      {"cut", cut, 10, {}},
      {"slot count", slots, 4, {0x00, 0x00, 0x00, 0x40}},
      {"stored id", id, 0x14 + 0x28 + 4, {0x09, 0x00, 0x00, 0x00}},
      {"top length", len, 0x14, {0x88, 0x00, 0x00, 0x00}},
      {"slot offset", off, 12, {0x00, 0x10, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes got = Sample().Serialise(c.faults);
    Bytes want(kSample.begin(), kSample.begin() + c.at);
    want.insert(want.end(), c.expected.begin(), c.expected.end());
    if (c.name != std::string("cut"))
      want.insert(want.end(), kSample.begin() + c.at + c.expected.size(), kSample.end());
    EXPECT_EQ(got, want);
  }
}

TEST(ContainerWriter, EntryLengthFaults) {
  Container c;
  Folder& top = c.Slot(0);
  top.Data(Bytes{1, 2}, 5);
  top.Sub(U32Id(7)).LengthDelta(-2).Data(Bytes{});
  Bytes got = c.Serialise();
  // data header says 7; the sub-folder's real payload is 4 + 4 = 8, stored 6
  const Bytes tail = {0x07, 0x00, 0x00, 0x80, 0x01, 0x02, 0x06, 0x00, 0x00, 0x00,
                      0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
  ASSERT_GE(got.size(), tail.size());
  EXPECT_EQ(Bytes(got.end() - tail.size(), got.end()), tail);
}

TEST(ContainerWriter, FillerAndFileMatchMemory) {
  Container c;
  c.Slot(0).Filler(70000, 0x5A);
  Bytes mem = c.Serialise();
  ASSERT_EQ(mem.size(), 8 + 4 + 4 + 4 + 4 + 70000u);
  EXPECT_EQ(mem[24], 0x5A);
  EXPECT_EQ(mem[24 + 65536 + 3], 0x03 ^ 0x5A);
  std::string path = testing::TempDir() + "writer_filler.orv";
  ASSERT_TRUE(c.WriteFile(path));
  std::ifstream in(path, std::ios::binary);
  Bytes disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(disk, mem);
  std::remove(path.c_str());
}

}  // namespace

#include "tools/resource_records.h"

namespace {

TEST(ResourceRecords, Bytes) {
  Folder owner;
  AddExternalResource(owner, "a.bmp", kPublicationFolder, 2);
  AddExternalResource(owner, "b", kPathAsIs, 0, false);
  const Bytes want = {
      0x10, 0x00, 0x00, 0x40, 0x0C, 0x00, 0x00, 0x80,  // unnamed folder, its data entry of 12
      0x05, 0x00, 0x00, 0x00, 'a', '.', 'b', 'm', 'p', 0x01, 0x00, 0x02,
      0x0B, 0x00, 0x00, 0x40, 0x07, 0x00, 0x00, 0x80,  // ends after the kind
      0x01, 0x00, 0x00, 0x00, 'b', 0xFF, 0xFF,
  };
  EXPECT_EQ(owner.Content(), want);
  Record r;
  InternalResource(r, 7, 12);
  EXPECT_EQ(r.bytes(), (Bytes{0x07, 0x00, 0x00, 0x00, 0x0C}));
  Container c;
  AddInternalResourceData(c, 1, Bytes{0xAB});
  EXPECT_EQ(c.Serialise(), (Bytes{0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,  // slot 0 empty
                                  9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0x80, 0xAB}));
}

}  // namespace
