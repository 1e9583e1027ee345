// Pages and the resource manager: shown pages are active, the next page is
// linked and its pictures are preloaded in idle time, within the budget; the
// main loop's idle work preloads and looks again before waiting.
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "orvfile/resource_manager.h"
#include "runtime/page.h"
#include "runtime/publication.h"
#include "runtime_fixture.h"
#include "tests/orvfile/resource_fixture.h"
#include "tools/resource_records.h"

using namespace document_test;
using namespace orv::writer;

namespace {

constexpr int16_t kPictureType = 3;
constexpr uint32_t kPictureBytes = 700 * 1024;

ORVResourceManager* Resources() { return gORVApp ? gORVApp->GetResourceManager() : nullptr; }

// A picture object of the test: object n shows internal resource n, keeps
// it locked while its page is shown, and registers the pages that use it.
class TestPicture : public ORVResourceObject {
 public:
  TestPicture(uint32_t classId, int32_t number) : ORVResourceObject(classId, number) {}
  ORVObject* Clone() const override { return new TestPicture(*this); }
  int32_t AcquireResource(int32_t) override { return 0; }
  int32_t GetResourceType() override { return 12; }
  int32_t RegisterPageUse(const ORVObjectCode& page) override {
    if (ORVResourceManager* m = Resources()) m->AddResourceUser(Find(*m), page);
    return 0;
  }
  void Attach(ORVPageInstance* instance, int32_t flag) override {
    ORVResourceObject::Attach(instance, flag);
    ORVResourceManager* m = Resources();
    ASSERT_NE(m, nullptr);
    resource = Find(*m);
    wasLoaded = m->FindResource(resource) && m->FindResource(resource)->IsLoaded();
    locked = m->LockResource(resource) != 0;
  }
  void Detach(int32_t flag) override {
    if (ORVResourceManager* m = Resources(); m && locked) m->UnlockResource(resource);
    locked = false;
    ORVResourceObject::Detach(flag);
  }

  int32_t resource = 0;
  bool locked = false;
  bool wasLoaded = false;

 private:
  TestPicture(const TestPicture& source) : ORVResourceObject(source) {}
  int32_t Find(ORVResourceManager& m) { return m.GetInternalResource(orv_test::Internal(code.number, 12), 0, 0, 0); }
};

// Pages 1..n, page p with pictures 10p+1 and 10p+2 of kPictureBytes each.
Container Show(int32_t pages) {
  Container c(kVersion);
  Folder& chapter = AddChapter(AddPublication(c, PublicationRecord{}), 1);
  for (int32_t p = 1; p <= pages; ++p) {
    PageFolders f = AddPage(chapter, p);
    for (int32_t n = 1; n <= 2; ++n) {
      f.page->Object(kTestCategory, kPictureType, 10 * p + n);
      c.Slot(uint32_t(10 * p + n)).Filler(kPictureBytes, uint8_t(p));
    }
  }
  return c;
}

class PageResourcesTest : public PublicationReadingTest {
 protected:
  void SetUp() override {
    PublicationReadingTest::SetUp();
    ORVClassRegistry::Instance()->Register(kTestCategory, kPictureType, [](uint32_t c, int32_t n) -> ORVCodedObject* {
      return new TestPicture(c, n);
    });
    app.MakeResourceManager();
  }
  void TearDown() override {
    ORVClassRegistry::Instance()->Register(kTestCategory, kPictureType,
                                           [](uint32_t, int32_t) -> ORVCodedObject* { return nullptr; });
  }
  TestPicture* Picture(int32_t page, int32_t n) { return dynamic_cast<TestPicture*>(Page(page)->ChildAt(n)); }

  orv_test::MemoryStatusScope memory{3u << 20};  // the 4 MiB floor
};

TEST_F(PageResourcesTest, ShowingPagesInTurnPreloadsTheNextWithinTheBudget) {
  constexpr int32_t kPages = 12;  // 16.8 MiB of pictures, four budgets
  ASSERT_NE(Read(Show(kPages)), nullptr);
  ORVResourceManager* m = Resources();
  ASSERT_NE(m, nullptr);
  TestView view(1);
  uint32_t now = 1000;
  for (int32_t p = 1; p <= kPages; ++p) {
    SCOPED_TRACE(p);
    app.Tick(now += 10);
    ASSERT_TRUE(Page(p)->ShowInView(&view, false));
    ASSERT_EQ(m->GetActivePages().GetCount(), 1);
    for (int32_t n = 0; n < 2; ++n) {
      TestPicture* picture = Picture(p, n);
      ASSERT_NE(picture, nullptr);
      EXPECT_TRUE(picture->locked);
      if (p > 1) {
        EXPECT_TRUE(picture->wasLoaded) << "preloaded before the jump";
      }
    }
    EXPECT_LE(m->GetUsed(), m->GetBudget());
    // The view's idle work, then the loop's.
    Page(p)->PreloadNextPage();
    for (int step = 0; step < 6; ++step) {
      app.Tick(now += 1);
      m->UpdateBudget();
      const bool loaded = m->PreloadStep();
      EXPECT_LE(m->GetUsed(), m->GetBudget());
      if (!loaded) break;
    }
    app.Tick(now += 10);
    Page(p)->ReleaseFromView(&view);
    EXPECT_EQ(m->GetActivePages().GetCount(), 0);
    EXPECT_TRUE(m->GetPreloadQueue().IsEmpty());
  }
  EXPECT_LE(m->GetUsed(), m->GetBudget());
}

TEST_F(PageResourcesTest, PreloadingTheNextPageLinksItAndQueuesItsPictures) {
  ASSERT_NE(Read(Show(6)), nullptr);
  ORVResourceManager* m = Resources();
  TestView view(1);
  ASSERT_TRUE(Page(1)->ShowInView(&view, false));
  Page(1)->PreloadNextPage();
  ORVResourceManager::ActivePage entry;
  auto& pages = m->GetActivePages();
  KZListCursorGuard guard(pages);
  ASSERT_TRUE(guard.Acquire());
  ASSERT_TRUE(pages.FirstAt(entry, guard.Index()));
  guard.Release();
  EXPECT_EQ(entry.page, ORVObjectCode(0, 4, 1));
  EXPECT_EQ(entry.linked[0], ORVObjectCode(0, 4, 2));
  EXPECT_TRUE(entry.linked[1].IsNone());
  // Queued: the linked page's two pictures; the pages after it registered
  // theirs, which wait until their page is linked.
  EXPECT_EQ(m->GetPreloadQueue().GetCount(), 2);
  EXPECT_EQ(m->GetResourceCount(), 2 + 3 * 2);
  Page(1)->ReleaseFromView(&view);
}

TEST(ShowResourcesTest, TheShowHasItsResourceManagerFromStartUpToTeardown) {
  RegisterClasses();
  TempFile file(Show(1));
  struct Recording : runtime_test::TestApp {
    BOOL GoToPage(ORVObjectAction* a) override {
      managerAtFirstPage = GetResourceManager() != nullptr;
      return TestApp::GoToPage(a);
    }
    bool managerAtFirstPage = false;
  } run;
  PostQuitMessage(0);
  run.Run(file.path.c_str(), nullptr);
  EXPECT_TRUE(run.managerAtFirstPage);
  EXPECT_EQ(run.GetResourceManager(), nullptr);  // torn down with the show
}

TEST(ResourceIdleWorkTest, TheLoopPreloadsAndLooksAgainBeforeWaiting) {
  orv_test::MemoryStatusScope memory(30u << 20);
  Container c;
  orv::writer::AddInternalResourceData(c, 1, orv_test::Pattern(5000, 1));
  runtime_test::TempFile file(c.Serialise());
  runtime_test::TestApp app;
  ORVExternalResourceIdentifier id;
  id.fileName = file.path.c_str();
  id.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
  app.MakePublicationFile(id);
  app.MakeResourceManager();
  ORVResourceManager* m = app.GetResourceManager();
  const ORVObjectCode page(0, 4, 1);
  const int32_t picture = m->GetInternalResource(orv_test::Internal(1, 12), 0, 0, 0);
  ASSERT_NE(picture, 0);
  m->AddResourceUser(picture, page);
  m->AddActivePage(page);
  m->RebuildPreloadQueue();
  MSG pending;
  while (PeekMessage(&pending, nullptr, 0, 0, PM_REMOVE)) {
  }
  // No message waits: the pass preloads and ends without taking one (a
  // pass that waited would block here).
  EXPECT_TRUE(app.MessageLoopPass());
  EXPECT_TRUE(m->FindResource(picture)->IsLoaded());
  EXPECT_EQ(m->GetBudget(), 20u << 20);
  EXPECT_EQ(app.GetLastTickTime(), 0u);  // no message, so no tick
  // Blocks are stamped with the application's clock.
  app.Tick(777);
  ASSERT_TRUE(m->LockResource(picture));
  EXPECT_EQ(m->FindResource(picture)->GetWholeBlock()->lastUse, 777u);
  m->UnlockResource(picture);
  PostQuitMessage(0);
  EXPECT_FALSE(app.MessageLoopPass());
}

}  // namespace
