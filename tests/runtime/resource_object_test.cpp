// Resource objects read from written pages: their records, the resource
// ids they take while their page is shown, the pages they record as users,
// and the locks they count and return.
#include <gtest/gtest.h>

#include <fstream>

#include "document_fixture.h"
#include "orvfile/file_exception.h"
#include "orvfile/resource_manager.h"
#include "runtime/resource_object.h"
#include "tools/picture_records.h"
#include "tools/resource_records.h"

using namespace document_test;
namespace w = orv::writer;

namespace {

const ORVObjectCode kPage1(0, 4, 1), kPage2(0, 4, 2);
constexpr uint32_t kSlot = 5;

// Page 1: an internal object (4,1,1) on slot 5, an external one (4,0,2) on
// a file beside the test, an external one without a file name (4,0,3),
// and an external one whose record ends after its identifier (4,0,4).
// Page 2 is empty.
w::Container Pages(const std::string& file) {
  w::Container c(kVersion);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  w::PageFolders one = w::AddPage(chapter, 1);
  w::AddInternalResourceObject(*one.page, 1, kSlot, 12);
  w::AddExternalResourceObject(*one.page, 2, file, ORVExternalResourceIdentifier::kPathAsIs, 1, 77);
  w::AddExternalResourceObject(*one.page, 3, "", ORVExternalResourceIdentifier::kPathAsIs, 1, 78);
  w::AddExternalResourceObject(*one.page, 4, file, ORVExternalResourceIdentifier::kPathAsIs, 1, std::nullopt);
  w::AddPage(chapter, 2);
  w::AddInternalResourceData(c, kSlot, w::Bytes(3000, 0x5A));
  return c;
}

class ResourceObjectTest : public PublicationReadingTest {
 protected:
  void SetUp() override {
    PublicationReadingTest::SetUp();
    dataFile = testing::TempDir() + "resource_object_" + std::to_string(getpid()) + ".txt";
    std::ofstream(dataFile) << std::string(1200, 'x');
    app.MakeResourceManager();
    ASSERT_NE(Read(Pages(dataFile)), nullptr);
  }
  void TearDown() override { std::remove(dataFile.c_str()); }

  template <typename T>
  T* Child(ORVRecursiveObjectContainer* in, int32_t index) {
    return dynamic_cast<T*>(in->ChildAt(index));
  }
  ORVResourceManager& Manager() { return *app.GetResourceManager(); }
  ORVResource* Resource(int32_t id) { return Manager().FindResource(id); }

  std::string dataFile;
  TestView view{1};
};

TEST_F(ResourceObjectTest, RecordsReadTheirIdentifiersAndKeys) {
  ORVPage* page = Page(1);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->LockPage());
  ASSERT_EQ(page->GetChildCount(), 4);
  auto* internal = Child<ORVPlayerInternalResourceObject>(page, 0);
  ASSERT_NE(internal, nullptr);
  EXPECT_TRUE(internal->SelfCheck());
  EXPECT_EQ(internal->GetResourceProperties()->identifier.resourceId, int32_t(kSlot));
  EXPECT_EQ(internal->GetResourceType(), 12);
  EXPECT_EQ(internal->GetResourceProperties()->preloadKey, 0);
  EXPECT_EQ(internal->GetResourceProperties()->readFlag, 1);
  EXPECT_EQ(internal->GetProperties(), internal->GetResourceProperties());

  auto* external = Child<ORVPlayerExternalResourceObject>(page, 1);
  ASSERT_NE(external, nullptr);
  EXPECT_TRUE(external->SelfCheck());
  EXPECT_STREQ(external->GetResourceProperties()->identifier.fileName.CStrOrEmpty(), dataFile.c_str());
  EXPECT_EQ(external->GetResourceProperties()->preloadKey, 77u);
  EXPECT_EQ(external->GetResourceProperties()->readFlag, 1);
  EXPECT_EQ(external->GetResourceType(), 1);
  KZString path;
  EXPECT_TRUE(external->ResolvePath(path));
  EXPECT_STREQ(path.CStrOrEmpty(), dataFile.c_str());

  // Ended after the identifier: the preload key reads as 0.
  auto* cut = Child<ORVPlayerExternalResourceObject>(page, 3);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetResourceProperties()->preloadKey, 0u);
  EXPECT_EQ(cut->GetResourceProperties()->readFlag, 1);
  page->UnlockPage();
}

TEST_F(ResourceObjectTest, AttachedObjectsHoldTheirResourcesAndRecordTheirPage) {
  ASSERT_TRUE(Page(1)->ShowInView(&view, false));
  auto* internal = Child<ORVResourceObject>(Page(1), 0);
  auto* external = Child<ORVResourceObject>(Page(1), 1);
  auto* unnamed = Child<ORVExternalResourceObject>(Page(1), 2);
  ASSERT_TRUE(internal && external && unnamed);
  ASSERT_NE(internal->GetResource(), 0);
  ASSERT_NE(external->GetResource(), 0);
  EXPECT_TRUE(Resource(internal->GetResource())->IsUsedBy(kPage1));
  EXPECT_TRUE(Resource(external->GetResource())->IsUsedBy(kPage1));
  // The external object's keys: 4 for a record that was read, then its own.
  EXPECT_EQ(Resource(external->GetResource())->key1, 4);
  EXPECT_EQ(Resource(external->GetResource())->key2, 77u);
  EXPECT_EQ(Resource(internal->GetResource())->key1, 4);
  EXPECT_EQ(Resource(internal->GetResource())->key2, 0u);
  // No file name: no resource, and locking it is refused.
  EXPECT_TRUE(unnamed->HasNoFile());
  EXPECT_EQ(unnamed->GetResource(), 0);
  EXPECT_FALSE(unnamed->LockResource());
  EXPECT_EQ(unnamed->GetLockCount(), 0);
  EXPECT_EQ(unnamed->RegisterPageUse(kPage2), 0);

  // Another page becomes a user; the object's own id stays.
  const int32_t before = external->GetResource();
  EXPECT_EQ(external->RegisterPageUse(kPage2), before);
  EXPECT_EQ(external->GetResource(), before);
  EXPECT_TRUE(Resource(before)->IsUsedBy(kPage2));
  EXPECT_EQ(internal->RegisterPageUse(kPage2), internal->GetResource());
  EXPECT_TRUE(Resource(internal->GetResource())->IsUsedBy(kPage2));

  Page(1)->ReleaseFromView(&view);
  EXPECT_EQ(internal->GetResource(), 0);
  EXPECT_EQ(external->GetResource(), 0);
}

TEST_F(ResourceObjectTest, LocksAreCountedAndDetachingReturnsThemAll) {
  ASSERT_TRUE(Page(1)->ShowInView(&view, false));
  auto* internal = Child<ORVResourceObject>(Page(1), 0);
  auto* external = Child<ORVResourceObject>(Page(1), 1);
  const int32_t internalId = internal->GetResource(), externalId = external->GetResource();
  for (ORVResourceObject* object : {internal, external}) {
    EXPECT_TRUE(object->LockResource());
    EXPECT_TRUE(object->LockResource());
    EXPECT_EQ(object->GetLockCount(), 2);
  }
  EXPECT_EQ(Resource(internalId)->lockCount, 2);
  EXPECT_EQ(Resource(externalId)->lockCount, 2);
  // The data stays loaded while locked.
  uint8_t* data = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(Manager().GetResourceData(internalId, data, length), 3000u);
  EXPECT_EQ(Manager().GetResourceData(externalId, data, length), 1200u);

  EXPECT_TRUE(internal->UnlockResource());
  EXPECT_EQ(internal->GetLockCount(), 1);
  EXPECT_EQ(Resource(internalId)->lockCount, 1);

  Page(1)->ReleaseFromView(&view);
  for (int32_t id : {internalId, externalId}) {
    EXPECT_EQ(Resource(id)->lockCount, 0);
    EXPECT_FALSE(Resource(id)->IsLocked());
  }
  EXPECT_EQ(internal->GetLockCount(), 0);
  EXPECT_EQ(external->GetLockCount(), 0);
  // Nothing left to return: an extra unlock takes nobody else's lock.
  EXPECT_FALSE(internal->UnlockResource());
}

TEST_F(ResourceObjectTest, DestroyingAnObjectReturnsItsLocks) {
  ASSERT_TRUE(Page(1)->ShowInView(&view, false));
  auto* external = Child<ORVResourceObject>(Page(1), 1);
  const int32_t id = external->GetResource();
  ASSERT_TRUE(external->LockResource());
  ASSERT_TRUE(external->LockResource());
  Page(1)->Remove(external, FALSE);
  delete external;
  EXPECT_EQ(Resource(id)->lockCount, 0);
  Page(1)->ReleaseFromView(&view);
}

TEST_F(ResourceObjectTest, AClonedObjectAsksWithTheFirstKeyOfTheOriginal) {
  // A view of its own gets copies of the page's objects; the first request
  // for the resource comes from the copy.
  ASSERT_TRUE(Page(1)->ShowInView(&view, true));
  ORVResource* file = nullptr;
  for (int32_t id = 1 << 16; Manager().FindResource(id); id += 1 << 16)
    if (Manager().FindResource(id)->key2 == 77u) file = Manager().FindResource(id);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->key1, 4);
  EXPECT_TRUE(file->IsUsedBy(kPage1));
  Page(1)->ReleaseFromView(&view);
}

TEST_F(ResourceObjectTest, AMissingFileGivesNoResourceAndRefusesLocks) {
  std::remove(dataFile.c_str());
  ASSERT_TRUE(Page(1)->ShowInView(&view, false));
  auto* external = Child<ORVResourceObject>(Page(1), 1);
  EXPECT_EQ(external->GetResource(), 0);
  EXPECT_FALSE(external->LockResource());
  EXPECT_EQ(external->GetLockCount(), 0);
  // The page's other resources are there all the same.
  EXPECT_NE(Child<ORVResourceObject>(Page(1), 0)->GetResource(), 0);
  Page(1)->ReleaseFromView(&view);
}

// An internal record cut inside its identifier is faulty: the object is
// dropped and its siblings stay.
TEST(ResourceObjectRecords, ACutInternalIdentifierDropsOnlyThatObject) {
  RegisterClasses();
  for (size_t keep : {0u, 3u, 4u}) {
    SCOPED_TRACE(keep);
    w::Container c(kVersion);
    w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
    w::PageFolders one = w::AddPage(chapter, 1);
    w::AddInternalResourceObject(*one.page, 1, kSlot, 12);
    w::Folder& cut = one.page->Object(4, 1, 2);
    w::Record r;
    r.U32(kSlot).U8(12);
    w::Bytes bytes = r.bytes();
    bytes.resize(keep);
    cut.Data(bytes);
    w::AddInternalResourceObject(*one.page, 3, kSlot, 2);
    DocApp app;
    TempFile file(c);
    ORVPlayerPublication* publication = app.Open(file.path);
    ASSERT_NE(publication, nullptr);
    ORVPage* page = nullptr;
    ASSERT_TRUE(publication->FindPage(kPage1, &page));
    ASSERT_TRUE(page->LockPage());
    ASSERT_EQ(page->GetChildCount(), 2);
    EXPECT_EQ(dynamic_cast<ORVObject*>(page->ChildAt(0))->code.number, 1);
    EXPECT_EQ(dynamic_cast<ORVObject*>(page->ChildAt(1))->code.number, 3);
    EXPECT_EQ(dynamic_cast<ORVInternalResourceObject*>(page->ChildAt(1))->GetResourceType(), 2);
    page->UnlockPage();
  }
}

}  // namespace
