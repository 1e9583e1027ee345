// Walking a container: header cases, nested opens in stored order, data
// reads and seeks, windowed folders, find walks, closing.
#include "orvfile/compiled_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/orvfile/fixture.h"

using namespace orv_test;
using namespace orv::writer;

namespace {

// Drives a compiled file from its header down to single record bytes, on containers made by the
// writer, on bytes written by hand and on sparse files past 2 GiB. A top-level folder is opened by
// slot, and folders below it are opened by id in a forward scan. Reads and seeks act on the record
// of the innermost open folder, and closing it returns to the parent with its scan and read
// position kept. Because this state lives in the file object, the table-driven tests open a new
// file for each case.
enum class Outcome { Opens, NotFound };

TEST(CompiledFileHeader, TopLevelOpens) {
  struct Case {
    const char* name;
    std::function<Bytes()> bytes;
    uint32_t slot;
    Outcome outcome;
  };
  // Builds a new container on each call, so the faults of one case cannot reach another.
  auto sample = [] {
    Container c(7);
    c.Slot(0).Data(Bytes{1});
    c.EmptySlot(1);
    c.Slot(2).Data(Bytes{2});
    return c;
  };
  const Case cases[] = {
      {"slot 0", [&] { return sample().Serialise(); }, 0, Outcome::Opens},
      {"slot 2 after an empty slot", [&] { return sample().Serialise(); }, 2, Outcome::Opens},
      {"empty slot", [&] { return sample().Serialise(); }, 1, Outcome::NotFound},
      {"index past the table", [&] { return sample().Serialise(); }, 3, Outcome::NotFound},
      {"huge index", [&] { return sample().Serialise(); }, 0xFFFFFFFF, Outcome::NotFound},
      {"no slots", [] { return Bytes{7, 0, 0, 0, 0, 0, 0, 0}; }, 0, Outcome::NotFound},
      {"only a version", [] { return Bytes{7, 0, 0, 0}; }, 0, Outcome::NotFound},
      {"empty file", [] { return Bytes{}; }, 0, Outcome::NotFound},
      {"slot table longer than the file",
       [&] {
         // Fifty offsets take 200 bytes after the 8-byte header, more than the sample holds.
         Faults f;
         f.slotCount = 50;
         return sample().Serialise(f);
       },
       0, Outcome::NotFound},
      {"slot table cut short",
       [&] {
         Faults f;
         // The three offsets end at byte 8 + 3 * 4 = 20; a cut at 14 leaves one and a half of
         // them.
         f.cutAt = 14;
         return sample().Serialise(f);
       },
       0, Outcome::NotFound},
      {"stored id not its slot",
       [&] {
         Faults f;
         // The folder stores its own slot number as a 4-byte id, and the open fails when the two
         // disagree.
         f.storedId[2] = 3;
         return sample().Serialise(f);
       },
       2, Outcome::NotFound},
      {"length shorter than the id",
       [&] {
         Faults f;
         // The length counts the 4 id bytes, so a value below 4 cannot even hold the id.
         f.topLengthDelta[0] = -6;  // L = 2
         return sample().Serialise(f);
       },
       0, Outcome::NotFound},
      {"length past the file",
       [&] {
         Faults f;
         // Slot 2 is the last folder in the file, so a single extra byte already runs past the
         // end.
         f.topLengthDelta[2] = 1;
         return sample().Serialise(f);
       },
       2, Outcome::NotFound},
      {"cut inside the last folder",
       [&] {
         Faults f;
         f.cutAt = sample().Serialise().size() - 1;
         return sample().Serialise(f);
       },
       2, Outcome::NotFound},
      {"cut after the first folder",
       [&] {
         Faults f;
         // The same cut as in the case before, but slot 0 is complete: damage to one folder does
         // not close the others.
         f.cutAt = sample().Serialise().size() - 1;
         return sample().Serialise(f);
       },
       0, Outcome::Opens},
      {"slot offset past the file",
       [&] {
         Faults f;
         f.slotOffset[0] = 0x7FFFFFF0;
         return sample().Serialise(f);
       },
       0, Outcome::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened o(c.bytes());
    // Opening the file succeeds even for damaged or empty input; the damage shows when a folder is
    // opened.
    ASSERT_EQ(o.opened, 1);
    if (c.outcome == Outcome::Opens) {
      EXPECT_NO_THROW(OpenTop(o.file, c.slot));
      EXPECT_EQ(o.file.Depth(), 1);
    } else {
      EXPECT_THROW(OpenTop(o.file, c.slot), ORVFileFolderNotFoundException);
      // A failed open must not leave a folder on the stack.
      EXPECT_EQ(o.file.Depth(), 0);
    }
  }
}

TEST(CompiledFileHeader, VersionAndMissingFile) {
  Container c(0x4000003);
  c.Slot(0);
  Opened o(c.Serialise());
  EXPECT_EQ(o.file.GetVersion(), 0x4000003u);
  EXPECT_EQ(o.file.GetSlotCount(), 1u);
  EXPECT_EQ(o.file.IsCompiled(), 1);

  ORVCompiledFile missing(new KZWin32File(KZString("/nonexistent/dir/pub.orv")));
  // A path that cannot be opened is answered with 0 and not with an exception.
  EXPECT_EQ(missing.Open(0, 0), 0);
}

// Hand-written bytes, independent of the writer: slot 0 holds a record
// "hi", a sub-folder (1,2,3) with record 0x2A, an unnamed one, and a
// sub-folder (1,2,3) again with record 0x2B.
const Bytes kHand = {
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x35, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // L = 4 + 49
    0x02, 0x00, 0x00, 0x80, 'h', 'i',  // data (6)
    0x0D, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80, 0x2A,  // 17
    0x05, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 0x80, 0x07,  // unnamed (9)
    0x0D, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80, 0x2B,  // 17
};

// The code (1, 2, 3) as stored: two 16-bit parts and a 32-bit number, low byte first.
const Bytes kCode123 = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00};

// In the bytes above, the top bit of an entry's header marks data and the next bit an unnamed
// folder; the rest is the length. A named folder has neither bit, and its length includes the 8 id
// bytes: 0x0D = 8 + 4 + 1.
TEST(CompiledFileWalk, HandWrittenFile) {
  Opened o(kHand);
  OpenTop(o.file, 0);
  EXPECT_EQ(ReadRest(o.file), (Bytes{'h', 'i'}));
  OpenId(o.file, kCode123);
  EXPECT_EQ(ReadRest(o.file), (Bytes{0x2A}));
  EXPECT_EQ(o.file.CloseFolder(), 1);
  // The same id again: the next one in stored order.
  OpenId(o.file, kCode123);
  EXPECT_EQ(ReadRest(o.file), (Bytes{0x2B}));
  EXPECT_EQ(o.file.CloseFolder(), 1);
  EXPECT_THROW(OpenId(o.file, kCode123), ORVFileFolderNotFoundException);
  // The failed open closed nothing, so the top folder is still there to close; the call after it
  // finds none and answers 0.
  EXPECT_EQ(o.file.CloseFolder(), 1);
  EXPECT_EQ(o.file.CloseFolder(), 0);
}

TEST(CompiledFileWalk, HandWrittenFindWalk) {
  Opened o(kHand);
  OpenTop(o.file, 0);
  uint8_t id[8] = {};
  ASSERT_EQ(o.file.FindFirstFolder(id, 8), 1);
  EXPECT_EQ(Bytes(id, id + 8), kCode123);
  ASSERT_EQ(o.file.FindNextFolder(id, 8), 1);  // skips data and unnamed
  EXPECT_EQ(Bytes(id, id + 8), kCode123);
  EXPECT_EQ(o.file.FindNextFolder(id, 8), 0);
  // The end of the walk is stable: asking again still answers 0.
  EXPECT_EQ(o.file.FindNextFolder(id, 8), 0);
}

// Slot 0: data "root"; A (named 8), unnamed U, data entry (unused), B, A
// again, C with a 4-byte id.
Container NestedSample() {
  Container c(1);
  Folder& top = c.Slot(0);
  top.Data(Record().String("root"));
  top.Object(1, 1, 1).Data(Bytes{'A', '1'});
  top.Unnamed().Data(Bytes{'U'});
  // A second data entry in the same folder; the record read from the folder stays the first one,
  // "root".
  top.Data(Bytes{'X'});
  top.Object(1, 1, 2).Data(Bytes{'B'});
  top.Object(1, 1, 1).Data(Bytes{'A', '2'});
  top.Class(5, 6).Data(Bytes{'C'});
  return c;
}

TEST(CompiledFileWalk, NestedOpensFollowStoredOrder) {
  struct Step {
    Bytes id;
    bool found;
    Bytes data;  // record read when found
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Bytes a = CodeId(1, 1, 1), b = CodeId(1, 1, 2), missing = CodeId(9, 9, 9), c = ClassId(5, 6);
  // The scan moves only forward. In the third case, opening B passes the first A and the unnamed
  // folder, so the next A found is the second one, and B itself is then behind.
  const Case cases[] = {
      {"in order", {{a, true, {'A', '1'}}, {b, true, {'B'}}, {a, true, {'A', '2'}}, {c, true, {'C'}}}},
      {"skipping ahead", {{b, true, {'B'}}, {c, true, {'C'}}}},
      {"behind the scan is gone", {{b, true, {'B'}}, {a, true, {'A', '2'}}, {b, false, {}}}},
      {"absent id ends the folder", {{missing, false, {}}, {a, false, {}}}},
      {"empty id takes the next sub-folder, named or not",
       {{{}, true, {}}, {{}, true, {'U'}}, {b, true, {'B'}}}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    Opened o(NestedSample().Serialise());
    OpenTop(o.file, 0);
    for (const Step& s : cs.steps) {
      if (!s.found) {
        // A miss runs the scan to the folder's end, which is why A cannot be opened after the
        // absent id although it is stored there.
        EXPECT_THROW(OpenId(o.file, s.id), ORVFileFolderNotFoundException);
        EXPECT_EQ(o.file.Depth(), 1);
        continue;
      }
      // Steps without expected data open without indexing a record, because a named folder opened
      // by an empty id has its id bytes in front of its entries.
      ASSERT_NO_THROW(OpenId(o.file, s.id, 1, s.data.empty() ? 0 : 1));
      EXPECT_EQ(o.file.Depth(), 2);
      if (!s.data.empty()) {
        EXPECT_EQ(ReadRest(o.file), s.data);
      }
      EXPECT_EQ(o.file.CloseFolder(), 1);
    }
  }
}

TEST(CompiledFileWalk, EmptyIdKeepsTheChildsIdInItsContent) {
  // An id that reads as a data entry of one byte 'q' once it is content.
  Container c;
  // The id's first four bytes are a data header with length 1, and 'q' is that byte. Opened
  // without an id, the folder therefore gives 'q' as its record before the real 'r'.
  c.Slot(0).Sub(Bytes{0x01, 0x00, 0x00, 0x80, 'q'}).Data(Bytes{'r'});
  Opened o(c.Serialise());
  OpenTop(o.file, 0);
  OpenId(o.file, {});
  EXPECT_EQ(ReadRest(o.file), (Bytes{'q'}));
  o.file.CloseFolder();

  // An 8-byte code as content reads as a header running past the folder:
  // the folder opens without a record.
  Opened n(NestedSample().Serialise());
  OpenTop(n.file, 0);
  // The first child has code (1, 1, 1), whose first four bytes read as 0x00010001: a sub-folder of
  // 65537 bytes in a folder of 14.
  OpenId(n.file, {});
  EXPECT_EQ(n.file.Depth(), 2);
  // Preset to 99 so that the 0 below is known to be written by the call.
  uint32_t size = 99;
  n.file.GetDataSize(size);
  EXPECT_EQ(size, 0u);
}

TEST(CompiledFileWalk, FindWhileOpeningEachChild) {
  Opened o(NestedSample().Serialise());
  OpenTop(o.file, 0);
  std::vector<Bytes> records;
  uint8_t id[8];
  // Find walk and opens advance side by side: each open takes the folder just listed, so both
  // copies of A are read in turn, and the next find is not disturbed by the folder opened and
  // closed between.
  for (int32_t more = o.file.FindFirstFolder(id, 8); more; more = o.file.FindNextFolder(id, 8)) {
    OpenId(o.file, Bytes(id, id + 8));
    try {
      records.push_back(ReadRest(o.file));
    } catch (ORVFileIncompleteReadException&) {
      records.push_back({});
    }
    o.file.CloseFolder();
  }
  // The 4-byte-id folder is listed with 8 id bytes, 4 of them its data
  // entry's header; opened with them it has no record left.
  ASSERT_EQ(records.size(), 4u);
  // The folder holds 4 id bytes, a 4-byte header and 'C'. With 8 bytes taken as the id, one byte
  // is left, too few for an entry header.
  EXPECT_TRUE(records[3].empty());
  EXPECT_EQ(records[0], (Bytes{'A', '1'}));
  EXPECT_EQ(records[1], (Bytes{'B'}));
  EXPECT_EQ(records[2], (Bytes{'A', '2'}));
}

TEST(CompiledFileRead, ReadsAndSeeks) {
  Container c;
  c.Slot(0).Data(Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}).Object(1, 0, 0).Data(Bytes{0xC1, 0xC2});
  c.Slot(1).Object(1, 0, 0);  // no data entry anywhere
  struct Case {
    const char* name;
    std::function<void(ORVFile&)> act;
  };
  const Case cases[] = {
      {"read past the end gives what is left",
       [](ORVFile& f) {
         uint8_t b[10];
         uint32_t got = 0;
         // Mode 0 counts from the start, 1 from the current position and 2 from the end. From 6 in
         // a record of 10 bytes, 4 are left.
         f.SeekData(6, 0);
         f.Read(b, 10, got);
         EXPECT_EQ(got, 4u);
         EXPECT_EQ(b[0], 6);
         // Seeks back first, since the short read has already used up the rest.
         f.SeekData(6, 0);
         EXPECT_THROW(f.ReadExact(b, 10), ORVFileIncompleteReadException);
       }},
      {"seek to the end",
       [](ORVFile& f) {
         EXPECT_EQ(f.SeekData(0, 2), 1);
         EXPECT_TRUE(ReadRest(f).empty());
       }},
      {"seek beyond the size moves nothing",
       [](ORVFile& f) {
         uint8_t b[3];
         f.ReadExact(b, 3);
         // The position is 3 here, so the four targets are 11, 3 - 4 = -1, 10 + 1 = 11 and 10 - 11
         // = -1. Valid positions are 0 to 10, the end included.
         EXPECT_EQ(f.SeekData(11, 0), 0);
         EXPECT_EQ(f.SeekData(-4, 1), 0);
         EXPECT_EQ(f.SeekData(1, 2), 0);
         EXPECT_EQ(f.SeekData(-11, 2), 0);
         f.ReadExact(b, 1);
         EXPECT_EQ(b[0], 3);
       }},
      {"seek back",
       [](ORVFile& f) {
         uint8_t b[6];
         f.ReadExact(b, 6);
         EXPECT_EQ(f.SeekData(2, 0), 1);
         f.ReadExact(b, 1);
         EXPECT_EQ(b[0], 2);
         // Reading the byte at 2 left the position at 3, so -2 leads to 1.
         EXPECT_EQ(f.SeekData(-2, 1), 1);
         f.ReadExact(b, 1);
         EXPECT_EQ(b[0], 1);
         EXPECT_EQ(f.SeekData(-1, 2), 1);
         f.ReadExact(b, 1);
         EXPECT_EQ(b[0], 9);
       }},
      {"unknown seek mode answers 1 and moves nothing",
       [](ORVFile& f) {
         uint8_t b;
         EXPECT_EQ(f.SeekData(5, 7), 1);
         f.ReadExact(&b, 1);
         EXPECT_EQ(b, 0);
       }},
      {"a child's data while it is open, the parent's after",
       [](ORVFile& f) {
         uint8_t b[2];
         f.ReadExact(b, 2);
         OpenId(f, CodeId(1, 0, 0));
         uint32_t size = 99;
         f.GetDataSize(size);
         EXPECT_EQ(size, 2u);
         f.ReadExact(b, 2);
         EXPECT_EQ(b[1], 0xC2);
         f.CloseFolder();
         f.GetDataSize(size);
         EXPECT_EQ(size, 10u);
         // The parent goes on at byte 2, where it stood before the child was opened.
         f.ReadExact(b, 1);
         EXPECT_EQ(b[0], 2);
       }},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    Opened o(c.Serialise());
    OpenTop(o.file, 0);
    cs.act(o.file);
  }
}

TEST(CompiledFileRead, FoldersWithoutData) {
  Container c;
  c.Slot(0).Data(Bytes{1, 2});
  c.Slot(1).Object(1, 0, 0);
  uint8_t b;
  uint32_t size = 77;
  {
    Opened o(c.Serialise());
    o.file.GetDataSize(size);  // no folder open: left as preset
    EXPECT_EQ(size, 77u);
    uint32_t got = 5;
    // With no folder open, Read reports 0 bytes and does not throw; the preset 5 shows that the
    // count is written.
    o.file.Read(&b, 1, got);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(o.file.SeekData(0, 0), 0);
    OpenTop(o.file, 0, 1, 0);  // without index data
    EXPECT_THROW(o.file.ReadExact(&b, 1), ORVFileIncompleteReadException);
    // An open folder without a record is treated differently from no folder at all: here the seek
    // throws, while above it answered 0.
    EXPECT_THROW(o.file.SeekData(0, 0), ORVFileCorruptFileException);
    o.file.GetDataSize(size);
    EXPECT_EQ(size, 0u);
  }
  {
    Opened o(c.Serialise());
    OpenTop(o.file, 1);
    EXPECT_THROW(o.file.ReadExact(&b, 1), ORVFileIncompleteReadException);
  }
}

TEST(CompiledFileWindow, LargeDataAcrossWindows) {
  Container c;
  Folder& top = c.Slot(0);
  top.Data(Bytes{1});
  Folder& mid = top.Object(1, 0, 0);
  mid.Data(Bytes{2});
  Folder& deep = mid.Object(2, 0, 0);
  deep.Filler(1200000, 0x33);
  mid.Object(3, 0, 0).Data(Bytes{'z'});
  // Mirrors the writer's filler: byte i is the low byte of i, XORed with the seed 0x33.
  auto expected = [](uint64_t i) { return static_cast<uint8_t>((i & 0xFF) ^ 0x33); };
  for (int32_t inMemory : {1, 0}) {
    SCOPED_TRACE(inMemory);
    Opened o(c.Serialise());
    OpenTop(o.file, 0, inMemory);
    OpenId(o.file, CodeId(1, 0, 0), inMemory);
    OpenId(o.file, CodeId(2, 0, 0), inMemory);
    std::vector<uint8_t> buf(100000);
    uint64_t pos = 0;
    bool same = true;
    for (;;) {
      uint32_t got = 0;
      o.file.Read(buf.data(), static_cast<uint32_t>(buf.size()), got);
      if (got == 0) break;
      // The offset pos is needed because the pattern repeats every 256 bytes and a read of 100000
      // ends 160 bytes into a repeat.
      for (uint32_t i = 0; i < got; ++i) same = same && buf[i] == expected(pos + i);
      pos += got;
    }
    EXPECT_EQ(pos, 1200000u);
    EXPECT_TRUE(same);
    // One read across the 512 KB boundary.
    ASSERT_EQ(o.file.SeekData(500000, 0), 1);
    // The read covers 500000 to 1100000 and so crosses both 524288 and 1048576.
    std::vector<uint8_t> big(600000);
    o.file.ReadExact(big.data(), static_cast<uint32_t>(big.size()));
    same = true;
    for (size_t i = 0; i < big.size(); ++i) same = same && big[i] == expected(500000 + i);
    EXPECT_TRUE(same);
    // Back before the window.
    ASSERT_EQ(o.file.SeekData(10, 0), 1);
    uint8_t one;
    o.file.ReadExact(&one, 1);
    EXPECT_EQ(one, expected(10));
    o.file.CloseFolder();
    // The parent's scan goes on after the large child.
    OpenId(o.file, CodeId(3, 0, 0), inMemory);
    EXPECT_EQ(ReadRest(o.file), (Bytes{'z'}));
    o.file.CloseFolder();
    // The middle folder's record has not been read until now, and two children were opened and
    // closed in between; it must still start at its first byte.
    EXPECT_EQ(ReadRest(o.file), (Bytes{2}));
  }
}

TEST(CompiledFileClose, ClosesEverything) {
  Opened o(NestedSample().Serialise());
  EXPECT_EQ(o.file.CloseFolder(), 0);
  OpenTop(o.file, 0);
  OpenId(o.file, CodeId(1, 1, 1));
  EXPECT_EQ(o.file.Depth(), 2);
  // One call closes both levels, unlike CloseFolder, which takes one at a time.
  o.file.Close();
  EXPECT_EQ(o.file.Depth(), 0);
  EXPECT_EQ(o.file.Open(0, 0), 0);  // cannot be opened again
  EXPECT_THROW(OpenTop(o.file, 0), ORVFileFolderNotFoundException);
}

TEST(CompiledFileClose, WritingIsRefused) {
  Container c;
  c.Slot(0);
  TempFile t(c.Serialise());
  ORVCompiledFile f(new KZWin32File(KZString(t.path.c_str())));
  EXPECT_EQ(f.Open(1, 2), 0);
  // A refused open for writing does not use up the object; it can still be opened for reading.
  EXPECT_EQ(f.Open(0, 0), 1);
  f.Write("x", 1);  // nothing happens
  OpenTop(f, 0);
  uint8_t id[4] = {0, 0, 0, 0};
  // Write is ignored quietly, but opening a folder with the third argument set to 1 must throw.
  EXPECT_THROW(f.OpenFolder(id, 4, 1, 0, 0), ORVFileErrorException);
}

}  // namespace

// Slot offsets are unsigned 32-bit: folders past 2 GiB open and read, and a
// folder that would reach past 4 GiB is absent. The files are sparse.
TEST(CompiledFileLarge, FoldersPastTwoGibibytes) {
  struct Case {
    const char* name;
    uint32_t offset;  // of top-level folder 1, from the end of the slot table
    bool opens;
  };
  // Offsets count from the end of the 16-byte header and table. 0xFFFFFF00 + 16 is 0xFFFFFF10, and
  // the 15 bytes of the folder end below 2^32. 0xFFFFFFF0 + 16 is exactly 2^32, beyond what 32
  // bits can address.
  const Case cases[] = {
      {"just past 2 GiB", 0x80000010u, true},
      {"near 4 GiB", 0xFFFFFF00u, true},
      {"reaching past 4 GiB", 0xFFFFFFF0u, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // version, N = 2, slot 0 at 0, slot 1 far away; folder 0 holds one byte.
    Bytes head = Record().U32(7).U32(2).U32(0).U32(k.offset).bytes();
    // The length is id (4) + data header (4) + one byte = 9 and leaves out its own four bytes.
    // 0x80000001 is the data bit with length 1.
    Bytes folder0 = Record().U32(4 + 4 + 1).U32(0).U32(0x80000001u).U8(0x11).bytes();
    Bytes folder1 = Record().U32(4 + 4 + 3).U32(1).U32(0x80000003u).U8(1).U8(2).U8(3).bytes();
    head.insert(head.end(), folder0.begin(), folder0.end());
    TempFile temp(head);
    {
      std::FILE* f = std::fopen(temp.path.c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      // The sum is formed in off_t, because in 32 bits the last offset plus 16 would wrap to 0 and
      // overwrite the header. Writing after a seek past the end leaves a hole in between.
      ASSERT_EQ(fseeko(f, off_t(16) + k.offset, SEEK_SET), 0);
      ASSERT_EQ(std::fwrite(folder1.data(), 1, folder1.size(), f), folder1.size());
      // Closing flushes the folder to disk before the reader opens the same path.
      std::fclose(f);
    }
    ORVCompiledFile file(new KZWin32File(KZString(temp.path.c_str())));
    ASSERT_TRUE(file.Open(0, 0));
    OpenTop(file, 0, 0, 1);
    EXPECT_EQ(ReadRest(file), (Bytes{0x11}));
    file.CloseFolder();
    if (k.opens) {
      OpenTop(file, 1, 1, 1);
      EXPECT_EQ(ReadRest(file), (Bytes{1, 2, 3}));
      file.CloseFolder();
    } else {
      EXPECT_THROW(OpenTop(file, 1), ORVFileFolderNotFoundException);
    }
  }
}
