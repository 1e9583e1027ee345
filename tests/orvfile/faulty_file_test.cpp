// Damaged containers: cut short, bad slot tables, lengths past their folder,
// ids that do not match, random and mutated bytes, an empty file. The reader
// must fail with file exceptions only, keep its folder stack balanced and
// never report a record larger than the file.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "orvfile/compiled_file.h"
#include "tests/orvfile/fixture.h"

using namespace orv_test;
using namespace orv::writer;

namespace {

// Feeds damaged containers to the reader and walks whatever still opens. One function tries the
// top-level slots in both memory modes, and a recursive one reads each folder's record and
// descends into its sub-folders. Most tests expect no particular content: they pass when only file
// exceptions occur, the depth returns to 0 after each top-level folder, and no record claims more
// bytes than the file has. Two tests also state exact results for a slot table that is too large
// and for wrong child lengths.
struct WalkStats {
  uint64_t bytesRead = 0;
  uint32_t folders = 0;
  uint32_t maxDataSize = 0;
};

// Reads the open folder's record, then every sub-folder the find walk lists
// and every unnamed one, to a bounded depth.
void WalkOpen(ORVFile& f, int depth, WalkStats& s) {
  ++s.folders;
  uint32_t size = 0;
  f.GetDataSize(size);
  s.maxDataSize = std::max(s.maxDataSize, size);
  // Only file exceptions are accepted here; another type would leave the walk and fail the test.
  try {
    Bytes data = ReadRest(f);
    s.bytesRead += data.size();
    EXPECT_LE(data.size(), size);
  } catch (ORVFileException&) {
  }
  // Limits recursion, since damaged lengths can make content read as further nested folders.
  // Folders at depth 6 still have their record read.
  if (depth >= 6) return;
  // The ids are collected before the first open, at most 64, so the find walk is finished when the
  // opens start to move the scan.
  std::vector<Bytes> ids;
  uint8_t id[8];
  for (int32_t more = f.FindFirstFolder(id, 8); more && ids.size() < 64; more = f.FindNextFolder(id, 8))
    ids.emplace_back(id, id + 8);
  for (const Bytes& i : ids) {
    try {
      OpenId(f, i);
    } catch (ORVFileException&) {
      continue;
    }
    WalkOpen(f, depth + 1, s);
    f.CloseFolder();
  }
  // Empty ids go on from where the opens by id left the scan, so they take what follows that
  // point. n & 1 alternates the memory mode, and the first failure means nothing is left.
  for (int n = 0; n < 16; ++n) {
    try {
      OpenId(f, {}, n & 1, 1);
    } catch (ORVFileException&) {
      break;
    }
    WalkOpen(f, depth + 1, s);
    f.CloseFolder();
  }
}

WalkStats WalkAll(const Bytes& bytes) {
  WalkStats s;
  Opened o(bytes);
  EXPECT_EQ(o.opened, 1);
  // The count comes from damaged bytes, so it is capped at 16 to keep the walk short.
  uint32_t slots = std::min<uint32_t>(o.file.GetSlotCount(), 16);
  // Goes two past the table so that absent slots are tried as well: with 4 slots, i runs from 0 to
  // 5.
  for (uint32_t i = 0; i < slots + 2; ++i) {
    for (int32_t inMemory : {1, 0}) {
      try {
        OpenTop(o.file, i, inMemory, 1);
      } catch (ORVFileException&) {
        continue;
      }
      WalkOpen(o.file, 0, s);
      o.file.CloseFolder();
      // Fails if a walk left a folder open or closed one too many.
      EXPECT_EQ(o.file.Depth(), 0);
    }
  }
  EXPECT_LE(s.maxDataSize, bytes.size());
  return s;
}

Container Sample() {
  Container c(0x4000003);
  Folder& pub = c.Slot(0);
  Folder& root = pub.Object(0, 1, 1);
  root.Data(Record().U32(1).String("title").U16(3));
  Folder& page = root.Object(0, 3, 7);
  page.Data(Record().U32(640).U32(480));
  page.Unnamed().Data(Record().String("pic.bmp").I16(1).U8(2));
  page.Class(2, 1).Data(Record().Code(0, 0, 1).U32(101));
  page.Object(4, 2, 9).Data(Bytes(40, 0x11)).Object(4, 3, 10).Data(Bytes{1, 2, 3});
  root.Object(0, 3, 8).Data(Bytes{9});
  c.EmptySlot(1);
  c.Slot(2).Data(Bytes(300, 0x22));
  c.Slot(3).Data(Bytes(5, 0x33));
  return c;
}

TEST(FaultyFile, SampleReadsWhole) {
  WalkStats s = WalkAll(Sample().Serialise());
  // The undamaged sample must yield plenty of folders and bytes; otherwise the damage tests could
  // pass by reading nothing.
  EXPECT_GT(s.folders, 10u);
  EXPECT_GT(s.bytesRead, 300u);
}

TEST(FaultyFile, CutShortAtEveryByte) {
  Bytes whole = Sample().Serialise();
  // Both ends are included: cut 0 is the empty file and the last cut is the whole one.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    WalkAll(Bytes(whole.begin(), whole.begin() + cut));
  }
}

TEST(FaultyFile, DamagedHeadersAndLengths) {
  struct Case {
    const char* name;
    std::function<void(Faults&)> faults;
  };
  // 0x40000000 offsets of 4 bytes make 2^32, which is 0 in 32-bit arithmetic. Slot 2 has length 4
  // + 4 + 300 = 308, so -304 - 4 brings it to 0. Offset 13 points into the folder of slot 0, whose
  // bytes are then read as a length and an id.
  const Case cases[] = {
      {"slot table of 2^30 entries", [](Faults& f) { f.slotCount = 0x40000000; }},
      {"slot table of 2^32 - 1 entries", [](Faults& f) { f.slotCount = 0xFFFFFFFF; }},
      {"one slot more than written", [](Faults& f) { f.slotCount = 5; }},
      {"top-level length past the file", [](Faults& f) { f.topLengthDelta[0] = 0x7FFFFFFF; }},
      {"top-level length of 0", [](Faults& f) { f.topLengthDelta[2] = -304 - 4; }},
      {"top-level length shorter than its id", [](Faults& f) { f.topLengthDelta[3] = -7; }},
      {"top-level id mismatch", [](Faults& f) { f.storedId[0] = 1; }},
      {"slot offset past the file", [](Faults& f) { f.slotOffset[2] = 0x10000000; }},
      {"slot offset at the end", [](Faults& f) { f.slotOffset[3] = 0xFFFFFFFE; }},
      {"slot offset inside another folder", [](Faults& f) { f.slotOffset[2] = 13; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Faults f;
    c.faults(f);
    WalkAll(Sample().Serialise(f));
  }
}

TEST(FaultyFile, HugeSlotCountAllocatesNothing) {
  Faults f;
  f.slotCount = 0x40000000;  // 4 GiB of table in a file of a few hundred bytes
  Opened o(Sample().Serialise(f));
  EXPECT_EQ(o.opened, 1);
  // A table that does not fit in the file counts as no slots at all, so even slot 0 is absent.
  EXPECT_EQ(o.file.GetSlotCount(), 0u);
  EXPECT_THROW(OpenTop(o.file, 0), ORVFileFolderNotFoundException);
}

TEST(FaultyFile, ChildLengthsPastTheirParent) {
  struct Case {
    const char* name;
    std::function<void(Container&)> build;
    std::function<void(ORVFile&)> check;
  };
  const Case cases[] = {
      {"child runs past its parent: clamped to the parent",
       [](Container& c) {
         Folder& top = c.Slot(0);
         top.Data(Bytes{1});
         top.Object(1, 0, 0).LengthDelta(0x100000).Data(Bytes{7, 7});
         c.Slot(1).Data(Bytes(64, 0x55));
       },
       [](ORVFile& f) {
         OpenId(f, CodeId(1, 0, 0));
         EXPECT_EQ(ReadRest(f), (Bytes{7, 7}));
         f.CloseFolder();
         // The clamped child reaches to the parent's end, so nothing is left to scan after it
         // closes.
         EXPECT_THROW(OpenId(f, CodeId(1, 0, 0)), ORVFileFolderNotFoundException);
       }},
      {"sub-folder shorter than its id: no match, the scan ends",
       [](Container& c) {
         Folder& top = c.Slot(0);
         // The full length is 8 + 4 + 1 = 13, and 13 - 12 = 1 is too short for the 8-byte id.
         top.Object(1, 0, 0).LengthDelta(-12).Data(Bytes{7});  // P = 1
         top.Object(2, 0, 0).Data(Bytes{8});
       },
       [](ORVFile& f) {
         EXPECT_THROW(OpenId(f, CodeId(1, 0, 0)), ORVFileFolderNotFoundException);
         EXPECT_THROW(OpenId(f, CodeId(2, 0, 0)), ORVFileFolderNotFoundException);
         uint8_t id[8];
         EXPECT_EQ(f.FindFirstFolder(id, 8), 0);  // the list ends there too
       }},
      {"data entry past its folder: cut at the folder's end",
       [](Container& c) {
         c.Slot(0).Object(1, 0, 0).Data(Bytes{1, 2, 3}, 0x3FFFFF);
         c.Slot(0).Object(2, 0, 0).Data(Bytes{4});
       },
       [](ORVFile& f) {
         OpenId(f, CodeId(1, 0, 0));
         // The header claims 0x3FFFFF bytes, but the record stops with its folder after three. The
         // scan goes on by the folder's length, not the entry's.
         EXPECT_EQ(ReadRest(f), (Bytes{1, 2, 3}));
         f.CloseFolder();
         OpenId(f, CodeId(2, 0, 0));  // the sibling still opens
         EXPECT_EQ(ReadRest(f), (Bytes{4}));
       }},
      {"sub-folder past its folder, met while indexing: no record",
       [](Container& c) {
         Folder& a = c.Slot(0).Object(1, 0, 0);
         // The bad sub-folder is stored before the data entry, so indexing stops at it and never
         // reaches the record.
         a.Object(2, 0, 0).LengthDelta(50);
         a.Data(Bytes{1});
       },
       [](ORVFile& f) {
         OpenId(f, CodeId(1, 0, 0));
         uint8_t b;
         uint32_t got = 0;
         EXPECT_THROW(f.Read(&b, 1, got), ORVFileIncompleteReadException);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Container built;
    c.build(built);
    Opened o(built.Serialise());
    // Opens the top folder without indexing its record; the checks are about the children, which
    // index their own.
    OpenTop(o.file, 0, 1, 0);
    c.check(o.file);
    WalkAll(built.Serialise());
  }
}

TEST(FaultyFile, RandomBytes) {
  // A fixed seed repeats the same inputs on each run, so the round number in the trace is enough
  // to find a failing one.
  std::mt19937 gen(20261219);
  for (int round = 0; round < 300; ++round) {
    size_t n = gen() % 600;
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(gen());
    // Plausible headers make the walk go deeper.
    if (n >= 8 && round % 2) {
      // Bytes 4 to 7 are the slot count. Four random bytes would nearly always name a table larger
      // than the file, so odd rounds use 0 to 3 instead.
      b[4] = static_cast<uint8_t>(gen() % 4);
      b[5] = b[6] = b[7] = 0;
    }
    SCOPED_TRACE(round);
    WalkAll(b);
  }
}

TEST(FaultyFile, MutatedSample) {
  Bytes whole = Sample().Serialise();
  std::mt19937 gen(7);
  for (int round = 0; round < 400; ++round) {
    // Starts from the whole sample each round, so damage does not add up over the rounds.
    Bytes b = whole;
    // One to four bytes are overwritten; a draw may repeat a position or the old value, so a round
    // can change less.
    int flips = 1 + gen() % 4;
    for (int i = 0; i < flips; ++i) b[gen() % b.size()] = static_cast<uint8_t>(gen());
    SCOPED_TRACE(round);
    WalkAll(b);
  }
}

}  // namespace
