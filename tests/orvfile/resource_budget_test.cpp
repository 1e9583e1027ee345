// A show whose pictures total four times the budget, played page after
// page: the manager stays within its budget and the next page's pictures
// are preloaded before the jump.
#include <gtest/gtest.h>

#include <vector>

#include "orvfile/resource_manager.h"
#include "tests/orvfile/resource_fixture.h"

namespace orv_test {
namespace {

constexpr uint32_t kPictureBytes = 700 * 1024;
constexpr int kPages = 12;
constexpr int kPicturesPerPage = 2;

ORVObjectCode PageCode(int page) { return ORVObjectCode(0, 4, page + 1); }

TEST(ResourceBudgetShowTest, PlaysThroughWithinTheBudgetPreloadingTheNextPage) {
  FakeResourceServices services;
  MemoryStatusScope memory(3u << 20);  // budget: the 4 MiB floor
  Container container;
  for (int slot = 1; slot <= kPages * kPicturesPerPage; ++slot)
    container.Slot(static_cast<uint32_t>(slot)).Filler(kPictureBytes, static_cast<uint8_t>(slot));
  InstalledPublication published(container);
  ORVResourceManager manager;
  manager.UpdateBudget();
  ASSERT_EQ(manager.GetBudget(), 4u << 20);
  ASSERT_GE(uint64_t(kPages) * kPicturesPerPage * kPictureBytes, 4ull * manager.GetBudget());

  // The pictures of each page, as its objects find them when loaded.
  std::vector<std::vector<int32_t>> pictures(kPages);
  for (int page = 0; page < kPages; ++page)
    for (int n = 0; n < kPicturesPerPage; ++n) {
      const int32_t slot = page * kPicturesPerPage + n + 1;
      pictures[page].push_back(manager.GetInternalResource(Internal(slot, 12), 0, uint32_t(slot), 0));
      ASSERT_NE(pictures[page].back(), 0);
    }

  int preloaded = 0;
  for (int page = 0; page < kPages; ++page) {
    SCOPED_TRACE(page);
    services.tick += 10;
    // Entering the page and drawing its pictures, which stay locked while
    // it is shown.
    manager.AddActivePage(PageCode(page));
    for (int32_t id : pictures[page]) {
      if (page > 0) {
        EXPECT_TRUE(manager.FindResource(id)->IsLoaded()) << "preloaded before the jump";
      }
      ASSERT_TRUE(manager.LockResource(id));
      EXPECT_LE(manager.GetUsed(), manager.GetBudget());
    }
    // Idle work: the page and the three after it register their pictures,
    // the next one is linked, and the queue is worked off step by step.
    for (int ahead = page; ahead < page + 4 && ahead < kPages; ++ahead)
      for (int32_t id : pictures[ahead]) manager.AddResourceUser(id, PageCode(ahead));
    if (page + 1 < kPages) manager.AddLinkedPage(PageCode(page), PageCode(page + 1));
    manager.RebuildPreloadQueue();
    for (int step = 0; step < 10; ++step) {
      services.tick += 1;
      manager.UpdateBudget();
      const bool loaded = manager.PreloadStep();
      EXPECT_LE(manager.GetUsed(), manager.GetBudget()) << "step " << step;
      if (!loaded) break;
      ++preloaded;
    }
    if (page + 1 < kPages) {
      for (int32_t id : pictures[page + 1]) EXPECT_TRUE(manager.FindResource(id)->IsLoaded());
    }
    // Leaving for the next page.
    services.tick += 10;
    for (int32_t id : pictures[page]) manager.UnlockResource(id);
    manager.RemoveActivePage(PageCode(page));
    manager.ClearPreloadQueue();
  }
  EXPECT_EQ(preloaded, (kPages - 1) * kPicturesPerPage);
  EXPECT_LE(manager.GetUsed(), manager.GetBudget());
  EXPECT_EQ(published.Holder().GetUsers(), 0);
}

}  // namespace
}  // namespace orv_test
