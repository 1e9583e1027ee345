// Pictures held by resource objects while their page shows, read from the
// resource manager's counters in a player with its real views: locked
// while the page is on screen, every lock returned when it leaves, taken
// again when it comes back.
#include <gtest/gtest.h>

#include "orvfile/resource_manager.h"
#include "runtime/resource_object.h"
#include "tests/graphics/views/views_fixture.h"
#include "tests/objects/e2e_fixture.h"

namespace objects_e2e {
namespace {

class ObjectsResourcesE2E : public views_test::ViewsTest {
 protected:
  // The resource objects of the page the main view shows.
  std::vector<ORVResourceObject*> ShownResources() {
    std::vector<ORVResourceObject*> out;
    ORVRunView* view = App().View(1);
    ORVPageInstance* instance = view ? view->GetShownInstance() : nullptr;
    if (!instance) return out;
    instance->ForEachObjectOf([&](ORVObject* o) {
      if (auto* r = dynamic_cast<ORVResourceObject*>(o)) out.push_back(r);
      return true;
    });
    return out;
  }
  int32_t LocksOf(int32_t resourceId) {
    ORVResource* r = App().GetResourceManager()->FindResource(resourceId);
    return r ? r->lockCount : -1;
  }
};

TEST_F(ObjectsResourcesE2E, PicturesStayLockedWhileTheirPageShowsAndAreReturnedWhenItLeaves) {
  w::Container c(kFileVersion);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  uint32_t slot = 2;
  for (int32_t n = 1; n <= 2; ++n) {
    w::PageFolders page = w::AddPage(chapter, n, w::PageRecord{});
    // Two pictures a page: one straight on the page, one in a translucent
    // object that draws through a surface of its own.
    for (int k = 0; k < 2; ++k) {
      w::GraphicalRecord g = At(20 + 200 * k, 20, 120 + 200 * k, 120);
      if (k == 1) g.opacity = 128;
      g.image = w::Code8{4, 1, 10 * n + 2 * k + 1};
      w::HotSpotRecord r;
      r.graphical = g;
      w::Folder& frame = w::AddFrameObject(*page.page, 10 * n + 2 * k, r);
      w::AddInternalResourceData(c, slot, w::PackedDib(Solid(100, 100, 0x102030 * uint32_t(n + k))));
      w::AddInternalResourceObject(frame, 10 * n + 2 * k + 1, slot++, w::kBitmapType);
    }
  }
  App().MakeResourceManager();
  ASSERT_TRUE(App().Open(c, "resources"));
  path = App().path;

  ASSERT_TRUE(App().Go(ORVObjectCode(0, 4, 1)));
  App().RunFor(200);
  std::vector<ORVResourceObject*> first = ShownResources();
  ASSERT_EQ(first.size(), 2u);
  std::vector<int32_t> firstIds;
  for (ORVResourceObject* r : first) {
    ASSERT_NE(r->GetResource(), 0);
    EXPECT_GE(LocksOf(r->GetResource()), 1);
    firstIds.push_back(r->GetResource());
  }

  ASSERT_TRUE(App().Go(ORVObjectCode(0, 4, 2)));
  App().RunFor(200);
  ASSERT_EQ(App().Shown(1), 2);
  for (int32_t id : firstIds) EXPECT_EQ(LocksOf(id), 0) << id;
  for (ORVResourceObject* r : ShownResources()) EXPECT_GE(LocksOf(r->GetResource()), 1);

  ASSERT_TRUE(App().Go(ORVObjectCode(0, 4, 1)));
  App().RunFor(200);
  std::vector<ORVResourceObject*> again = ShownResources();
  ASSERT_EQ(again.size(), 2u);
  for (ORVResourceObject* r : again) EXPECT_GE(LocksOf(r->GetResource()), 1);
}

}  // namespace
}  // namespace objects_e2e
