// Folders opened again and again while the file stays open (a page load
// opens the folders above its page each time): what earlier scans learnt
// must give the same answers a fresh scan gives.
#include "orvfile/compiled_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/orvfile/fixture.h"

using namespace orv_test;
using namespace orv::writer;

namespace {

Bytes Id(uint8_t n) { return Bytes{n, 0, 0, 0, 0, 0, 0, 0}; }

// Slot 0: a chapter-like folder without data holding an unnamed record and
// named children 1 to 8 with one data byte each, child 5 twice (a second
// copy with data 50), then a data entry at the end.
Bytes Sample() {
  Container c(1);
  Folder& outer = c.Slot(0).Sub(Id(100));
  outer.Unnamed().Data(Bytes{0xEE});
  for (uint8_t n = 1; n <= 8; ++n) outer.Sub(Id(n)).Data(Bytes{n});
  outer.Sub(Id(5)).Data(Bytes{50});
  outer.Data(Bytes{0xDD, 0xDE});
  return c.Serialise();
}

// Opens slot 0, the outer folder, and the named child; answers its byte
// or -1 when it is not found.
int ReadChild(ORVFile& f, uint8_t n) {
  OpenTop(f, 0);
  OpenId(f, Id(100));
  int value = -1;
  try {
    OpenId(f, Id(n));
    value = ReadRest(f).at(0);
    f.CloseFolder();
  } catch (ORVFileFolderNotFoundException&) {
  }
  f.CloseFolder();
  f.CloseFolder();
  return value;
}

TEST(FolderPlaces, ReopenedFoldersFindTheirChildrenInAnyOrder) {
  Opened o(Sample());
  ASSERT_TRUE(o.opened);
  // Forwards, backwards, repeated, and an id no child has.
  const uint8_t order[] = {3, 1, 8, 8, 2, 5, 7, 4, 6, 9, 1, 5};
  for (uint8_t n : order) EXPECT_EQ(ReadChild(o.file, n), n == 9 ? -1 : n) << int(n);
  EXPECT_EQ(o.file.Depth(), 0);
}

TEST(FolderPlaces, OneOpenFolderStillScansOnlyForwards) {
  Opened o(Sample());
  ASSERT_TRUE(o.opened);
  ASSERT_EQ(ReadChild(o.file, 8), 8);  // everything learnt
  OpenTop(o.file, 0);
  OpenId(o.file, Id(100));
  // The next unnamed record is the first sub-folder, as always.
  OpenId(o.file, Bytes{});
  EXPECT_EQ(ReadRest(o.file), (Bytes{0xEE}));
  o.file.CloseFolder();
  OpenId(o.file, Id(5));
  EXPECT_EQ(ReadRest(o.file), (Bytes{5}));
  o.file.CloseFolder();
  // Past 5 now: 3 lies behind, and the second 5 is the next one.
  EXPECT_THROW(OpenId(o.file, Id(3)), ORVFileFolderNotFoundException);
  o.file.CloseFolder();
  o.file.CloseFolder();
  OpenTop(o.file, 0);
  OpenId(o.file, Id(100));
  OpenId(o.file, Id(5));
  o.file.CloseFolder();
  OpenId(o.file, Id(5));
  EXPECT_EQ(ReadRest(o.file), (Bytes{50}));
  o.file.CloseFolder();
  // Its data entry, found the same on every open.
  EXPECT_EQ(ReadRest(o.file), (Bytes{0xDD, 0xDE}));
  o.file.CloseFolder();
  o.file.CloseFolder();
  OpenTop(o.file, 0);
  OpenId(o.file, Id(100));
  EXPECT_EQ(ReadRest(o.file), (Bytes{0xDD, 0xDE}));
  o.file.CloseFolder();
  o.file.CloseFolder();
}

TEST(FolderPlaces, AFolderWithoutDataStaysWithoutOnEveryOpen) {
  Container c(1);
  Folder& outer = c.Slot(0).Sub(Id(100));
  for (uint8_t n = 1; n <= 3; ++n) outer.Sub(Id(n)).Data(Bytes{n});
  Opened o(c.Serialise());
  ASSERT_TRUE(o.opened);
  for (int round = 0; round < 3; ++round) {
    OpenTop(o.file, 0);
    OpenId(o.file, Id(100));
    uint32_t size = 99;
    o.file.GetDataSize(size);
    EXPECT_EQ(size, 0u) << round;
    uint8_t b;
    EXPECT_THROW(o.file.ReadExact(&b, 1), ORVFileIncompleteReadException) << round;
    o.file.CloseFolder();
    o.file.CloseFolder();
  }
}

TEST(FolderPlaces, ADamagedEntryEndsEveryScanWhereItLies) {
  // A sub-folder shorter than the ids sought ends the scan; whatever lies
  // behind it is never found, on the first open or any later one.
  Container c(1);
  Folder& outer = c.Slot(0).Sub(Id(100));
  outer.Sub(Id(1)).Data(Bytes{1});
  outer.Sub(Bytes{7, 7});
  outer.Sub(Id(2)).Data(Bytes{2});
  Opened o(c.Serialise());
  ASSERT_TRUE(o.opened);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(ReadChild(o.file, 2), -1) << round;
    EXPECT_EQ(ReadChild(o.file, 1), 1) << round;
  }
}

TEST(FolderPlaces, PastWhatItCanRecordAFolderIsScannedAsBefore) {
  // More children than the record keeps: the ones past its end are found
  // by scanning, on every open.
  const uint32_t n = uint32_t(KZFolderPlaces::kMaxChildren) + 50;
  auto id = [](uint32_t k) { return Bytes{uint8_t(k), uint8_t(k >> 8), uint8_t(k >> 16), 0, 0, 0, 0, 0}; };
  Container c(1);
  Folder& outer = c.Slot(0).Sub(Id(100));
  for (uint32_t k = 1; k <= n; ++k) outer.Sub(id(k)).Data(Bytes{uint8_t(k)});
  Opened o(c.Serialise());
  ASSERT_TRUE(o.opened);
  for (uint32_t k : {n, n - 10, 7u, n, uint32_t(KZFolderPlaces::kMaxChildren)}) {
    OpenTop(o.file, 0);
    OpenId(o.file, Id(100));
    OpenId(o.file, id(k));
    EXPECT_EQ(ReadRest(o.file), (Bytes{uint8_t(k)})) << k;
    o.file.CloseFolder();
    o.file.CloseFolder();
    o.file.CloseFolder();
  }
}

TEST(FolderPlaces, TopLevelFoldersInMemoryReadTheSameAfterOthers) {
  Container c(1);
  c.Slot(0).Sub(Id(1)).Filler(700000, 3);
  c.Slot(1).Sub(Id(2)).Filler(300000, 9);
  Opened o(c.Serialise());
  ASSERT_TRUE(o.opened);
  // Alternating slots, each read at both ends of its window.
  for (int round = 0; round < 3; ++round) {
    for (uint32_t slot : {0u, 1u}) {
      OpenTop(o.file, slot);
      OpenId(o.file, Id(uint8_t(slot + 1)));
      uint32_t size = 0;
      o.file.GetDataSize(size);
      const uint8_t seed = slot == 0 ? 3 : 9;
      for (uint32_t at : {0u, size - 1, size / 2}) {
        ASSERT_TRUE(o.file.SeekData(int32_t(at), 0));
        uint8_t b = 0;
        o.file.ReadExact(&b, 1);
        EXPECT_EQ(b, uint8_t((at & 0xFF) ^ seed)) << slot << " " << at;
      }
      o.file.CloseFolder();
      o.file.CloseFolder();
    }
  }
}

}  // namespace
