// Resource files: external files on disk through the file manager, and the
// data entries of the publication's top-level folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "orvfile/compiled_file.h"
#include "orvfile/file.h"
#include "orvfile/resource_file.h"
#include "tests/orvfile/resource_fixture.h"
#include "tests/support/temp_tree.h"

namespace orv_test {
namespace {

using orv::writer::AddInternalResourceData;

// Asks for n bytes and cuts the vector to the count the read reports, so a short read shows as a
// shorter result. With 10 bytes left and n = 50, the caller gets 10 bytes. A read that returns
// false is recorded, but the test goes on.
Bytes ReadAll(ORVResourceFile& file, uint32_t n) {
  Bytes out(n);
  uint32_t got = 0;
  EXPECT_TRUE(file.Read(out.data(), n, got));
  out.resize(got);
  return out;
}

TEST(ExternalResourceFileTest, ReadsSeeksAndMeasuresTheFileOnDisk) {
  FakeResourceServices services;
  TempTree tree;
  const Bytes bytes = Pattern(300, 5);
  WriteBytes(tree.Path("a.bin"), bytes);
  ORVExternalResourceFile file(External(tree.Path("a.bin"), 1));
  ASSERT_TRUE(file.Exists());
  EXPECT_EQ(file.GetResourceType(), 1);
  KZString name;
  file.GetFileName(name);
  EXPECT_STREQ(name.CStrOrEmpty(), tree.Path("a.bin").c_str());
  // The odd starting value makes sure that GetSize really writes its argument; a call that left it
  // alone would leave 99.
  uint32_t size = 99;
  file.GetSize(size);
  EXPECT_EQ(size, 300u);
  ASSERT_TRUE(file.Open());
  // Origin 0 counts from the start of the file, so the 50 bytes read next are those at offsets 100
  // to 149.
  ASSERT_TRUE(file.Seek(100, 0));
  EXPECT_EQ(ReadAll(file, 50), Bytes(bytes.begin() + 100, bytes.begin() + 150));
  file.Close();
}

TEST(ExternalResourceFileTest, AnUnresolvableIdentifierHasNoFile) {
  FakeResourceServices services;
  ORVExternalResourceIdentifier id = External("x.bmp", 2);
  id.locationKind = 7;  // no such location kind
  ORVExternalResourceFile file(id);
  EXPECT_FALSE(file.Exists());
  EXPECT_FALSE(file.Open());
  // The name starts out filled so that the test can tell a cleared result from one that was never
  // touched.
  KZString name("stale");
  file.GetFileName(name);
  EXPECT_EQ(name.Length(), 0);
  uint32_t size = 99;
  file.GetSize(size);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(file.HasChanged());
}

TEST(ExternalResourceFileTest, MissingFileMeasuresZero) {
  FakeResourceServices services;
  ORVExternalResourceFile file(External("/nonexistent/x.bmp", 2));
  EXPECT_FALSE(file.Exists());
  uint32_t size = 99;
  file.GetSize(size);
  EXPECT_EQ(size, 0u);
}

// Three file objects are used because each has to meet the file before its own change: the first
// sees a new time, the second a new size, the third a removal.
TEST(ExternalResourceFileTest, ChangesOnDiskAreSeen) {
  FakeResourceServices services;
  TempTree tree;
  const std::string path = tree.Path("a.wav");
  WriteBytes(path, Pattern(64, 1));
  ORVExternalResourceFile file(External(path, 5));
  ASSERT_TRUE(file.Exists());
  EXPECT_FALSE(file.HasChanged());
  // A new modification time alone is a change.
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The time is set explicitly, 100 seconds on, so the change shows however coarse the file
  // system's clock is and however fast the test runs.
  utimbuf times{st.st_atime, st.st_mtime + 100};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  EXPECT_TRUE(file.HasChanged());
  // So is a new size, and a file that went away.
  ORVExternalResourceFile second(External(path, 5));
  ASSERT_TRUE(second.Exists());
  WriteBytes(path, Pattern(65, 1));
  // Rewriting the file also moves its time. Putting back st_mtime + 100, the time the file had
  // when second looked at it, leaves the size (64 to 65 bytes) as the sole difference.
  utimbuf same{st.st_atime, st.st_mtime + 100};
  ASSERT_EQ(utime(path.c_str(), &same), 0);
  EXPECT_TRUE(second.HasChanged());
  ORVExternalResourceFile third(External(path, 5));
  ASSERT_TRUE(third.Exists());
  std::remove(path.c_str());
  EXPECT_TRUE(third.HasChanged());
}

// Both files hold the same 10 bytes and have the same type, so the path alone separates a from b.
// The internal file shares type 9 as well and still differs.
TEST(ExternalResourceFileTest, SameFileIsSameResource) {
  FakeResourceServices services;
  TempTree tree;
  WriteBytes(tree.Path("a.txt"), Pattern(10, 1));
  WriteBytes(tree.Path("b.txt"), Pattern(10, 1));
  ORVExternalResourceFile a(External(tree.Path("a.txt"), 9));
  ORVExternalResourceFile a2(External(tree.Path("a.txt"), 9));
  ORVExternalResourceFile b(External(tree.Path("b.txt"), 9));
  ORVInternalResourceFile internal(Internal(1, 9));
  EXPECT_TRUE(a.IsSame(a2));
  EXPECT_FALSE(a.IsSame(b));
  EXPECT_FALSE(a.IsSame(internal));
}

class InternalResourceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The container must be filled before the publication is installed, because installing writes
    // it to disk. A slot added afterwards would not be in the file the tests open.
    AddInternalResourceData(container, 0, Pattern(40, 9));
    AddInternalResourceData(container, 1, data);
    container.EmptySlot(2);                         // slot table holds 0xFFFFFFFF
    container.Slot(3).Sub(orv::writer::U32Id(1));   // a folder without data
    published = std::make_unique<InstalledPublication>(container);
  }

  FakeResourceServices services;
  Container container;
  // The content of slot 1, kept here so that tests can compare what they read with what was
  // written.
  const Bytes data = Pattern(1000, 3);
  std::unique_ptr<InstalledPublication> published;
};

TEST_F(InternalResourceFileTest, SameSlotAndTypeIsSameResource) {
  ORVInternalResourceFile a(Internal(1, 12));
  ORVInternalResourceFile a2(Internal(1, 12));
  ORVInternalResourceFile otherType(Internal(1, 13));
  ORVInternalResourceFile otherSlot(Internal(0, 12));
  EXPECT_TRUE(a.IsSame(a2));
  EXPECT_FALSE(a.IsSame(otherType));
  EXPECT_FALSE(a.IsSame(otherSlot));
  EXPECT_TRUE(a.Exists());
  EXPECT_EQ(a.GetResourceType(), 12);
  EXPECT_FALSE(a.HasChanged());
}

// GetSize on a closed file opens it, measures and closes it again. The user count must be back at
// 0 after each slot, including those that turn out to have no data.
TEST_F(InternalResourceFileTest, MeasuresSlotsAndHoldsThePublicationOnlyMeanwhile) {
  struct Case {
    int32_t slot;
    uint32_t size;
  } cases[] = {{0, 40}, {1, 1000}, {2, 0} /* empty slot */, {3, 0} /* no data entry */, {9, 0} /* past the table */};
  for (const Case& c : cases) {
    ORVInternalResourceFile file(Internal(c.slot, 12));
    uint32_t size = 99;
    file.GetSize(size);
    EXPECT_EQ(size, c.size) << "slot " << c.slot;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(published->Holder().GetUsers(), 0) << "slot " << c.slot;
  }
  // Each measure opened the publication afresh: nobody else held it.
  EXPECT_EQ(published->Holder().GetOpenCount(), 5);
}

TEST_F(InternalResourceFileTest, MissingSlotsFailToOpen) {
  // The three ways to have no slot: an empty one, one past the table, and -1, the value an
  // identifier holds by default.
  for (int32_t slot : {2, 9, -1}) {
    ORVInternalResourceFile file(Internal(slot, 12));
    EXPECT_FALSE(file.Open()) << slot;
    EXPECT_EQ(published->Holder().GetUsers(), 0);
  }
  // Without a holder source the lock has nothing to acquire, so Open fails, and GetSize reports 0
  // in place of the preset 5.
  ORVPublicationFileLock::SetHolderSource(nullptr);  // no publication at all
  ORVInternalResourceFile orphan(Internal(1, 12));
  EXPECT_FALSE(orphan.Open());
  uint32_t size = 5;
  orphan.GetSize(size);
  EXPECT_EQ(size, 0u);
}

TEST_F(InternalResourceFileTest, ReadsTheDataEntryAndStopsAtItsEnd) {
  ORVInternalResourceFile file(Internal(1, 12));
  ASSERT_TRUE(file.Open());
  EXPECT_EQ(published->Holder().GetUsers(), 1);
  uint32_t size = 0;
  file.GetSize(size);  // open already: stays open
  EXPECT_EQ(size, 1000u);
  EXPECT_TRUE(file.IsOpen());
  ASSERT_TRUE(file.Seek(990, 0));
  // A read across the end still succeeds: of the 50 bytes asked for at 990, the 10 that exist are
  // delivered.
  EXPECT_EQ(ReadAll(file, 50), Bytes(data.begin() + 990, data.end()));  // short
  EXPECT_FALSE(file.Seek(1001, 0));                                      // past the end
  // Origin 2 counts from the end, so -10 lands on 1000 - 10 = 990.
  ASSERT_TRUE(file.Seek(-10, 2));
  EXPECT_EQ(ReadAll(file, 4), Bytes(data.begin() + 990, data.begin() + 994));
  file.Close();
  file.Close();
  EXPECT_EQ(published->Holder().GetUsers(), 0);
}

TEST_F(InternalResourceFileTest, ReadsBesideARecordReadersOpenFolder) {
  // A reader is inside slot 0 when a picture is loaded from slot 1: the
  // reader's folder and position must be untouched.
  ORVPublicationFileLock reader(&published->Holder());
  ASSERT_TRUE(reader.Acquire());
  auto* shared = dynamic_cast<ORVCompiledFile*>(reader.GetFile());
  ASSERT_NE(shared, nullptr);
  // The four zero bytes are the key of slot 0. Reading 10 of its 40 bytes leaves the reader in the
  // middle of the data, where a moved position would be noticed.
  const uint8_t slot0[4] = {0, 0, 0, 0};
  shared->OpenFolder(slot0, 4, 0, 1, 1);
  uint8_t head[10];
  shared->ReadExact(head, 10);

  ORVInternalResourceFile file(Internal(1, 12));
  ASSERT_TRUE(file.Open());
  EXPECT_EQ(published->Holder().GetUsers(), 2);
  EXPECT_EQ(published->Holder().GetOpenCount(), 1);  // the open file is shared
  // Opening slot 1 adds no folder level to the reader's file, although both use the same open
  // publication.
  EXPECT_EQ(shared->Depth(), 1);
  EXPECT_EQ(ReadAll(file, 1000), data);
  file.Close();

  const Bytes slot0Bytes = Pattern(40, 9);
  // The reader goes on at offset 10 and gets the remaining 30 bytes, so the 1000 bytes read from
  // slot 1 in between did not move it.
  uint8_t rest[30];
  shared->ReadExact(rest, 30);
  EXPECT_EQ(Bytes(rest, rest + 30), Bytes(slot0Bytes.begin() + 10, slot0Bytes.end()));
  EXPECT_EQ(shared->Depth(), 1);
  shared->CloseFolder();
}

TEST_F(InternalResourceFileTest, ClosesWhatIsOpenWhenDeleted) {
  {
    // The inner scope ends without a Close, so the destructor has to give back the use of the
    // publication.
    ORVInternalResourceFile file(Internal(0, 12));
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(published->Holder().GetUsers(), 1);
  }
  EXPECT_EQ(published->Holder().GetUsers(), 0);
}

}  // namespace
}  // namespace orv_test
