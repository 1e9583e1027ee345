// The resource manager: the budget, block requests and allocation classes,
// eviction order, resource look-up, locks and the preload queue.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <vector>

#include "library/exception.h"
#include "orvfile/resource_file.h"
#include "orvfile/resource_manager.h"
#include "platform/kernel/global_memory.h"
#include "tests/orvfile/bmp_files.h"
#include "tests/orvfile/resource_fixture.h"
#include "tests/support/temp_tree.h"

namespace orv_test {
namespace {

using orv::writer::AddInternalResourceData;

constexpr uint32_t kMiB = 1u << 20;

// A block id holds its resource's id in the upper 16 bits and the block number in the lower 16.
// Masking 0x20003 gives resource 0x20000, which is then asked for the full id. The result is null
// if either is unknown.
ORVResourceBlock* BlockOf(ORVResourceManager& m, int32_t blockId) {
  ORVResource* r = m.FindResource(static_cast<int32_t>(static_cast<uint32_t>(blockId) & 0xFFFF0000u));
  return r ? r->FindBlock(blockId) : nullptr;
}

// Copies the queued ids in order without removing them. The guard holds a list cursor for the walk
// and lets it go on return; if none can be had, the result is empty.
std::vector<uint32_t> Queue(ORVResourceManager& m) {
  std::vector<uint32_t> out;
  KZListCursorGuard guard(m.GetPreloadQueue());
  if (!guard.Acquire()) return out;
  uint32_t id;
  for (bool more = m.GetPreloadQueue().FirstAt(id, guard.Index()); more;
       more = m.GetPreloadQueue().NextAt(id, guard.Index()))
    out.push_back(id);
  return out;
}

std::vector<ORVResourceManager::ActivePage> Pages(ORVResourceManager& m) {
  std::vector<ORVResourceManager::ActivePage> out;
  auto& list = m.GetActivePages();
  KZListCursorGuard guard(list);
  if (!guard.Acquire()) return out;
  ORVResourceManager::ActivePage page;
  for (bool more = list.FirstAt(page, guard.Index()); more; more = list.NextAt(page, guard.Index()))
    out.push_back(page);
  return out;
}

// Copies the data, since the manager's pointer is good only while the block stays loaded. No data
// gives an empty vector.
Bytes DataOf(ORVResourceManager& m, int32_t resourceId) {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  m.GetResourceData(resourceId, data, length);
  return data ? Bytes(data, data + length) : Bytes{};
}

// External files in a folder of their own, as resources of a manager.
class ExternalResources : public testing::Test {
 protected:
  // The file is written before the look-up, because a missing file would bring up a prompt. The
  // final 0 is the preload length, so no block is requested yet.
  int32_t Add(const std::string& name, const Bytes& bytes, int32_t type = 1, int32_t key1 = 0, uint32_t key2 = 0) {
    WriteBytes(tree.Path(name), bytes);
    return manager.GetExternalResource(External(tree.Path(name), type), key1, key2, 0);
  }
  // Locks and unlocks the whole resource at a tick: loaded, evictable.
  void Touch(int32_t id, uint32_t tick) {
    // The tick is set before locking, as it becomes the time of last use by which eviction picks
    // its victims.
    services.tick = tick;
    ASSERT_TRUE(manager.LockResource(id));
    manager.UnlockResource(id);
  }
  // The id must belong to a known resource; the look-up result is used without a null check.
  bool Loaded(int32_t id) { return manager.FindResource(id)->IsLoaded(); }

  FakeResourceServices services;
  MemoryStatusScope memory{3 * kMiB};  // the 4 MiB floor
  TempTree tree;
  // Declared last so that it is destroyed first, while the services, the memory status and the
  // files it works with still exist.
  ORVResourceManager manager;
};

// On platform 1 the free physical memory counts: 30 MiB gives 20. The NT row computes 2 + 64 + 200
// - 230 = 36 MiB, of which two thirds are 24. With the page file exhausted the sum is negative and
// the floor applies. The 2 GiB and 4 GiB rows share one result, two thirds of 0x7FFFFFFF rounded
// down.
TEST(ResourceBudgetTest, TwoThirdsOfTheFreeMemoryAtLeastFourMiB) {
  struct Case {
    const char* name;
    uint32_t platform;
    uint32_t used;
    DWORD totalPhys, availPhys, totalPageFile, availPageFile;
    uint32_t budget;
  } cases[] = {
      {"30 MiB free", 1, 0, 64 * kMiB, 30 * kMiB, 0, 0, 20 * kMiB},
      {"3 MiB free", 1, 0, 64 * kMiB, 3 * kMiB, 0, 0, 4 * kMiB},
      {"nothing free", 1, 0, 64 * kMiB, 0, 0, 0, 4 * kMiB},
      // 2 GiB must not overflow into the floor.
      {"2 GiB free", 1, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0x55555554},
      {"4 GiB reported", 1, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0x55555554},
      // NT: held + physical + free page file - page file.
      {"NT", 2, 2 * kMiB, 64 * kMiB, 10 * kMiB, 230 * kMiB, 200 * kMiB, 24 * kMiB},
      {"NT, page file exhausted", 2, 0, 16 * kMiB, 1 * kMiB, 900 * kMiB, 0, 4 * kMiB},
  };
  for (const Case& c : cases) {
    MEMORYSTATUS status{};
    status.dwTotalPhys = c.totalPhys;
    status.dwAvailPhys = c.availPhys;
    status.dwTotalPageFile = c.totalPageFile;
    status.dwAvailPageFile = c.availPageFile;
    EXPECT_EQ(ORVResourceManager::ComputeBudget(status, c.platform, c.used), c.budget) << c.name;
  }
}

// A new manager starts at the floor and looks at the memory status only when the budget is
// recomputed. Both UpdateBudget and Allocate do that.
TEST(ResourceBudgetTest, RecomputedFromTheMemoryStatus) {
  FakeResourceServices services;
  ORVResourceManager manager;
  EXPECT_EQ(manager.GetBudget(), 4 * kMiB);  // until the first recomputation
  {
    MemoryStatusScope memory(30 * kMiB);
    manager.UpdateBudget();
    EXPECT_EQ(manager.GetBudget(), 20 * kMiB);
  }
  {
    MemoryStatusScope memory(3 * kMiB);
    void* data = manager.Allocate(16, false);  // recomputes too
    EXPECT_EQ(manager.GetBudget(), 4 * kMiB);
    manager.Free(data, 16);
  }
}

// Letter case is ignored and no dot is needed, so "xbmp" counts as a bitmap. There must be more
// than three characters, though: "rmi" alone gets the default type 1, as do unknown endings, an
// empty name and null.
TEST(ResourceTypeTest, ByTheLastThreeCharacters) {
  struct Case {
    const char* name;
    int32_t type;
  } cases[] = {
      {"A.BMP", 2}, {"x.Fli", 7}, {"ab", 1},     {"rmi", 1},     {"a.cdr", 14}, {"a.xyz", 1},
      {"p.jpg", 2}, {"p.PNG", 2}, {"p.pcd", 2},  {"s.RMI", 8},   {"s.mid", 8},  {"m.mov", 10},
      {"m.mpg", 10}, {"t.txt", 9}, {"w.wav", 5},  {"v.avi", 6},   {"x.wmf", 3},  {"x.emf", 4},
      {"f.flc", 7}, {"xbmp", 2},  {"", 1},        {nullptr, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ORVResourceManager::TypeFromFileName(c.name), c.type) << (c.name ? c.name : "(null)");
}

TEST_F(ExternalResources, RequestedRangesShareCoveringBlocks) {
  const int32_t id = Add("a.bin", Pattern(1000, 1));
  ORVResource* r = manager.FindResource(id);
  ASSERT_NE(r, nullptr);
  // Block 1 covers offsets 100 to 299. A request for 150 to 249 fits inside and reuses it, while
  // 250 to 349 runs past its end and gets a new block. An exact request must match both offset and
  // length, so 150 to 199 gets its own block too.
  const int32_t a = manager.RequestBlock(id, 5, 50, 100, 200, false, false);
  EXPECT_EQ(a, id | 1);
  struct Case {
    const char* name;
    uint32_t offset, length;
    bool exact;
    int32_t key1;
    uint32_t key2;
    int32_t expected;  // block number
  } cases[] = {
      {"inside, not exact", 150, 100, false, 3, 60, 1},
      {"the same range, exact", 100, 200, true, 9, 9, 1},
      {"inside, exact at another offset", 150, 50, true, 0, 0, 2},
      {"past its end", 250, 100, false, 0, 0, 3},
      {"to the end is matched only by to the end", 0, 0xFFFFFFFF, false, 0, 0, 4},
      {"to the end again", 0, 0xFFFFFFFF, false, 0, 0, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(manager.RequestBlock(id, c.key1, c.key2, c.offset, c.length, c.exact, false), id | c.expected)
        << c.name;
  ORVResourceBlock* first = BlockOf(manager, a);
  // Each key keeps the lowest value asked for, independently of the other. The first key goes 5,
  // 3, 3 and the second 50, 50, 9 over the requests that block 1 answers.
  EXPECT_EQ(first->key1, 3);  // lowered by the covered request
  EXPECT_EQ(first->key2, 9u);
  // The newest block is first in the list.
  ORVResourceBlock* newest = nullptr;
  // Walking the list needs a cursor, which the guard holds until the test ends.
  KZListCursorGuard guard(r->blocks);
  ASSERT_TRUE(guard.Acquire());
  r->blocks.FirstAt(newest, guard.Index());
  EXPECT_EQ(newest->id, id | 4);
  EXPECT_FALSE(newest->loaded);  // nothing is loaded yet
}

// Sizes from 0x8000 up count as large and come from global memory; 0x7FFF is still small unless
// the flag forces it. The forced block has the size of the small one, yet Free returns each to its
// own class.
TEST_F(ExternalResources, LargeBlocksComeFromGlobalMemory) {
  // Other code in the process may hold global blocks, so the test compares with the count at its
  // start and not with 0.
  const size_t before = orv::platform::GlobalBlockCount();
  void* large = manager.Allocate(0x8000, false);
  EXPECT_EQ(manager.GetLargeCount(), 1);
  EXPECT_EQ(orv::platform::GlobalBlockCount(), before + 1);
  void* small = manager.Allocate(0x7FFF, false);
  EXPECT_EQ(manager.GetSmallCount(), 1);
  void* forced = manager.Allocate(0x7FFF, true);
  EXPECT_EQ(manager.GetLargeCount(), 2);
  EXPECT_EQ(manager.GetBlockCount(), 3);
  EXPECT_EQ(manager.GetUsed(), 0x8000u + 2 * 0x7FFF);
  // Free has to be told the size that was allocated, because that amount is taken off the used
  // total.
  manager.Free(large, 0x8000);
  manager.Free(forced, 0x7FFF);
  manager.Free(small, 0x7FFF);
  EXPECT_EQ(manager.GetLargeCount(), 0);
  EXPECT_EQ(manager.GetSmallCount(), 0);
  EXPECT_EQ(manager.GetBlockCount(), 0);
  EXPECT_EQ(manager.GetUsed(), 0u);
  EXPECT_EQ(orv::platform::GlobalBlockCount(), before);
}

TEST_F(ExternalResources, BlockCapsEvictTheOldestOfTheirClass) {
  // Two thirds of 96 MiB is a 64 MiB budget, meant to leave the number of blocks, and not their
  // bytes, as the limit that is reached.
  MemoryStatusScope plenty(96 * kMiB);
  struct Case {
    int32_t cap;
    uint32_t size;
  } cases[] = {{ORVResourceManager::kMaxSmallBlocks, 16}, {ORVResourceManager::kMaxLargeBlocks, 0x8000}};
  int file = 0;
  for (const Case& c : cases) {
    const Bytes bytes = Pattern(size_t(c.cap + 1) * c.size, 7);
    const int32_t id = Add("caps" + std::to_string(file++), bytes);
    std::vector<int32_t> blocks;
    // One block more than the cap is requested. That costs nothing yet, since a request only makes
    // a record and the data is loaded by the lock.
    for (int32_t i = 0; i <= c.cap; ++i) blocks.push_back(manager.RequestBlock(id, 0, 0, i * c.size, c.size, true, false));
    for (int32_t i = 0; i < c.cap; ++i) {
      // Rising ticks give each block its own age, with block 0 the oldest and block 1 next.
      services.tick = 10 + i;
      ASSERT_TRUE(manager.LockBlock(blocks[i]));
      manager.UnlockBlock(blocks[i]);
    }
    const bool large = c.size > 0x7FFF;
    EXPECT_EQ(large ? manager.GetLargeCount() : manager.GetSmallCount(), c.cap);
    services.tick = 10000;
    // This load would exceed the cap, so one block of the same class has to leave first and the
    // count stays where it was.
    ASSERT_TRUE(manager.LockBlock(blocks[c.cap]));
    EXPECT_EQ(large ? manager.GetLargeCount() : manager.GetSmallCount(), c.cap) << c.size;
    EXPECT_FALSE(BlockOf(manager, blocks[0])->loaded) << "the oldest went";
    EXPECT_TRUE(BlockOf(manager, blocks[1])->loaded);
    // The record stays: a later lock reloads the same bytes.
    ASSERT_TRUE(manager.LockBlock(blocks[0]));
    uint8_t* data;
    uint32_t length, offset;
    manager.GetBlockInfo(blocks[0], data, length, offset);
    ASSERT_EQ(length, c.size);
    EXPECT_EQ(Bytes(data, data + length), Bytes(bytes.begin(), bytes.begin() + c.size));
    // Reloading block 0 needs room again, and block 1 is now the oldest. The newest block is still
    // locked and cannot be chosen.
    EXPECT_FALSE(BlockOf(manager, blocks[1])->loaded);
    manager.UnlockBlock(blocks[0]);
    manager.UnlockBlock(blocks[c.cap]);
  }
}

TEST_F(ExternalResources, BlocksUsedAtTheCurrentTickAreNeverEvicted) {
  // Together the two resources take 5 MiB against a budget of 4 MiB, so loading the second one
  // looks for something to evict.
  const int32_t a = Add("a", Pattern(3 * kMiB, 1));
  const int32_t b = Add("b", Pattern(2 * kMiB, 2));
  Touch(a, 5);
  // Over the budget, but a was used at this very tick: both stay, even in
  // the last pass.
  Touch(b, 5);
  EXPECT_TRUE(Loaded(a));
  EXPECT_TRUE(Loaded(b));
  EXPECT_EQ(manager.GetUsed(), 5 * kMiB);
  // One tick later both may go. They have the same age, so a, the first resource, is taken; its 3
  // MiB cover the 2 MiB wanted and eviction stops there.
  services.tick = 6;
  manager.UpdateBudget();
  EXPECT_FALSE(Loaded(a));
  EXPECT_TRUE(Loaded(b));  // twice the 1 MiB excess is freed already
  EXPECT_EQ(manager.GetUsed(), 2 * kMiB);
}

// The ages run against the expected order: the active page's resource is the oldest and the unused
// one the newest. Going by age alone would evict the active one first.
TEST_F(ExternalResources, EvictsUnusedResourcesBeforeLinkedBeforeActive) {
  const ORVObjectCode shown(0, 4, 1), next(0, 4, 2);
  const int32_t active = Add("active", Pattern(kMiB, 1));
  const int32_t unused = Add("unused", Pattern(kMiB, 2));
  const int32_t linked = Add("linked", Pattern(kMiB, 3));
  manager.AddResourceUser(active, shown);
  manager.AddResourceUser(linked, next);
  manager.AddActivePage(shown);
  manager.AddLinkedPage(shown, next);
  Touch(active, 1);  // the oldest
  Touch(linked, 2);
  Touch(unused, 3);  // the newest
  services.tick = 10;
  // Each allocation forces out exactly one resource of 1 MiB. With 3 MiB loaded, 1.5 more make
  // 4.5, so one goes and 2 remain; then 2.5 make 4.5 again; last, 4 beside the remaining 1 make 5.
  struct Step {
    uint32_t bytes;
    int32_t evicted;
  } steps[] = {{kMiB + kMiB / 2, unused}, {2 * kMiB + kMiB / 2, linked}, {4 * kMiB, active}};
  for (const Step& s : steps) {
    void* room = manager.Allocate(s.bytes, false);
    EXPECT_FALSE(Loaded(s.evicted)) << s.bytes;
    // The room is given back before the next step, which counts on the loaded resources alone
    // filling the budget.
    manager.Free(room, s.bytes);
  }
}

TEST_F(ExternalResources, AmongEqualAgesTheFirstResourceAndTheNewestBlockGo) {
  const int32_t x = Add("x", Pattern(2 * kMiB, 1));
  const int32_t y = Add("y", Pattern(2 * kMiB, 2));
  // The second resource is touched first, so x is no older than y; x goes because it comes first
  // among the resources.
  Touch(y, 4);
  Touch(x, 4);
  services.tick = 9;
  // The memory itself is not needed. Asking for 1 MiB on top of the 4 MiB in use makes the manager
  // evict.
  manager.Free(manager.Allocate(kMiB, false), kMiB);
  EXPECT_FALSE(Loaded(x));
  EXPECT_TRUE(Loaded(y));
  // Two blocks of one resource used at the same tick: the newest goes.
  const int32_t older = manager.RequestBlock(y, 0, 0, 10, 1000, true, false);
  const int32_t newer = manager.RequestBlock(y, 0, 0, 1010, 1000, true, false);
  for (int32_t block : {older, newer}) {
    ASSERT_TRUE(manager.LockBlock(block));
    manager.UnlockBlock(block);
  }
  manager.UnloadResource(manager.FindResource(x));
  ORVResource* r = manager.FindResource(y);
  // The whole-resource block of y is dropped so that just the two 1000-byte blocks are left to
  // choose from.
  r->UnloadBlock(r->wholeBlockId);
  // Blocks used at the current tick are spared, so the clock has to move on. The 2000 bytes in use
  // exceed the room left by 500, and dropping one block of 1000 is enough.
  services.tick = 20;
  // Room for one of the two.
  manager.Free(manager.Allocate(4 * kMiB - 1500, false), 4 * kMiB - 1500);
  EXPECT_FALSE(BlockOf(manager, newer)->loaded);
  EXPECT_TRUE(BlockOf(manager, older)->loaded);
}

TEST_F(ExternalResources, AgesSurviveTheClocksWrap) {
  const int32_t before = Add("before", Pattern(2 * kMiB, 1));
  const int32_t after = Add("after", Pattern(2 * kMiB, 2));
  // Age is the unsigned difference to the current tick. At tick 10 this one is 10 - 0xFFFFFFF0 =
  // 26 ticks old and the other 5. Comparing the tick values directly would take the other for the
  // older.
  Touch(before, 0xFFFFFFF0u);
  Touch(after, 5);  // after the wrap: the younger one
  services.tick = 10;
  manager.Free(manager.Allocate(kMiB, false), kMiB);
  EXPECT_FALSE(Loaded(before));
  EXPECT_TRUE(Loaded(after));
}

// Six resources of 1 MiB are loaded under a large budget, which then shrinks to 4 MiB. The excess
// is 2 MiB, so 4 MiB are freed: the four oldest go and the last two stay.
TEST_F(ExternalResources, UpdateBudgetFreesTwiceTheExcess) {
  std::vector<int32_t> ids;
  {
    MemoryStatusScope plenty(96 * kMiB);
    for (int i = 0; i < 6; ++i) {
      ids.push_back(Add("r" + std::to_string(i), Pattern(kMiB, uint8_t(i))));
      Touch(ids.back(), 1 + i);
    }
  }
  // The end of the inner scope removed the memory override altogether; it did not bring back the
  // fixture's 3 MiB. The scarce status must therefore be set again.
  MemoryStatusScope scarce(3 * kMiB);
  EXPECT_EQ(manager.GetUsed(), 6 * kMiB);
  services.tick = 100;
  manager.UpdateBudget();  // 4 MiB now: 2 MiB over
  EXPECT_EQ(manager.GetBudget(), 4 * kMiB);
  EXPECT_EQ(manager.GetUsed(), 2 * kMiB);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Loaded(ids[i]), i >= 4) << i;  // the oldest went
}

TEST_F(ExternalResources, LookUpByIdentifier) {
  const int32_t a = Add("a.txt", Pattern(10, 1), 9);
  EXPECT_NE(a, 0);
  EXPECT_EQ(manager.GetExternalResource(External(tree.Path("a.txt"), 9), 0, 0, 0), a);
  const int32_t b = Add("b.txt", Pattern(10, 1), 9);
  // Resource ids are 0x10000 apart, which leaves the lower half free for block numbers.
  EXPECT_EQ(b, a + 0x10000);
  EXPECT_EQ(manager.GetResourceCount(), 2);
  EXPECT_EQ(manager.GetResourceType(a), 9);
  EXPECT_NE(dynamic_cast<ORVExternalResourceFile*>(manager.GetResourceFile(a)), nullptr);
  EXPECT_TRUE(services.prompts.empty());
  // A preload length requests a first block.
  EXPECT_EQ(manager.GetExternalResource(External(tree.Path("a.txt"), 9), 0, 0, 4), a);
  // The earlier look-ups passed a preload length of 0 and requested nothing, so this is the
  // resource's first block.
  EXPECT_EQ(BlockOf(manager, a | 1)->length, 4u);
}

TEST_F(ExternalResources, AMissingFileIsPromptedForOnceAndGivenUp) {
  const std::string path = tree.Path("gone.wav");
  // The services answer 1 by default, which gives up: the look-up returns 0 and leaves no resource
  // behind.
  EXPECT_EQ(manager.GetExternalResource(External(path, 5), 0, 0, 0), 0);
  ASSERT_EQ(services.prompts.size(), 1u);
  EXPECT_EQ(services.prompts[0], path);
  EXPECT_EQ(manager.GetResourceCount(), 0);
  // A retry answer looks again: the file has come meanwhile.
  services.prompts.clear();
  // Answer 2 means try again. The number passed in is the count of recorded prompts, which is why
  // the record is cleared first. The file appears during the second prompt, so the look-up after
  // it succeeds.
  services.promptAnswer = [&](int32_t n) {
    if (n == 2) WriteBytes(path, Pattern(8, 1));
    return 2;
  };
  EXPECT_NE(manager.GetExternalResource(External(path, 5), 0, 0, 0), 0);
  EXPECT_EQ(services.prompts.size(), 2u);
}

TEST_F(ExternalResources, AFileChangedOnDiskIsReloadedUnlessLocked) {
  const std::string path = tree.Path("pic.txt");
  const int32_t id = Add("pic.txt", Bytes{1, 2, 3}, 9);
  Touch(id, 1);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The new content is longer, 5 bytes for 3, so the test also notices if the reload kept the old
  // length.
  WriteBytes(path, Bytes{4, 5, 6, 7, 8});
  utimbuf later{st.st_atime, st.st_mtime + 60};
  ASSERT_EQ(utime(path.c_str(), &later), 0);

  ASSERT_TRUE(manager.LockResource(id));  // locked: the data in use stays
  // A locked resource keeps its data, but the change must not be forgotten: the look-up after the
  // unlock still has to find it.
  EXPECT_EQ(manager.GetExternalResource(External(path, 9), 0, 0, 0), id);
  EXPECT_EQ(DataOf(manager, id), (Bytes{1, 2, 3}));
  manager.UnlockResource(id);

  EXPECT_EQ(manager.GetExternalResource(External(path, 9), 0, 0, 0), id);
  // The look-up itself only drops the stale data. The new bytes are read at the next lock.
  EXPECT_FALSE(Loaded(id));
  ASSERT_TRUE(manager.LockResource(id));
  EXPECT_EQ(DataOf(manager, id), (Bytes{4, 5, 6, 7, 8}));  // the whole new file
  manager.UnlockResource(id);
  // Seen once: the next look-up keeps what was loaded.
  EXPECT_EQ(manager.GetExternalResource(External(path, 9), 0, 0, 0), id);
  EXPECT_TRUE(Loaded(id));
}

TEST_F(ExternalResources, LocksLoadAndCount) {
  const Bytes bytes = Pattern(5000, 4);
  const int32_t id = Add("a.bin", bytes);
  ORVResource* r = manager.FindResource(id);
  // An unlock without a lock must neither take the count below 0 nor load anything.
  manager.UnlockResource(id);  // not locked: nothing changes
  EXPECT_EQ(r->lockCount, 0);
  EXPECT_EQ(manager.GetBlockCount(), 0);
  ASSERT_TRUE(manager.LockResource(id));
  ASSERT_TRUE(manager.LockResource(id));
  EXPECT_EQ(r->lockCount, 2);
  EXPECT_EQ(DataOf(manager, id), bytes);
  EXPECT_EQ(manager.GetResourceSize(id), 5000);
  manager.UnlockResource(id);
  EXPECT_TRUE(r->IsLocked());
  manager.UnlockResource(id);
  EXPECT_FALSE(r->IsLocked());
  EXPECT_TRUE(r->IsLoaded());  // cached, evictable
  // A block asked for while locked does not replace the data in use.
  ASSERT_TRUE(manager.LockResource(id));
  // The new block goes to the front of the list, where it would be found first. As long as the
  // resource is locked, its data is still answered from the block that was locked.
  manager.RequestBlock(id, 0, 0, 100, 10, true, false);
  EXPECT_EQ(DataOf(manager, id), bytes);
  manager.UnlockResource(id);
  // Unlocked, the newest block answers: not loaded, so no data.
  uint8_t* data = reinterpret_cast<uint8_t*>(1);
  uint32_t length = 7;
  EXPECT_EQ(manager.GetResourceData(id, data, length), 0u);
  EXPECT_EQ(data, nullptr);
}

TEST_F(ExternalResources, AnExtraBlockUnlockLeavesItUnlocked) {
  const int32_t id = Add("a.bin", Pattern(100, 1));
  const int32_t block = manager.RequestBlock(id, 0, 0, 0, 50, true, false);
  ASSERT_TRUE(manager.LockBlock(block));
  manager.UnlockBlock(block);
  // The count stops at 0. If it fell to -1, the next lock would only bring it back to 0, and a
  // block in use would look free to evict.
  manager.UnlockBlock(block);
  EXPECT_EQ(BlockOf(manager, block)->lockCount, 0);
  ASSERT_TRUE(manager.LockBlock(block));
  EXPECT_EQ(BlockOf(manager, block)->lockCount, 1);  // in use, so never evicted
  // Locking a single block counts as a lock on its resource, which protects the resource as a
  // whole.
  EXPECT_TRUE(manager.FindResource(id)->IsLocked());
}

TEST_F(ExternalResources, AFileThatCannotBeOpenedFailsTheLock) {
  const int32_t id = Add("a.bin", Pattern(100, 1));
  // The file goes away after the look-up, so the failure comes when the file is opened. That is
  // reported as a file error and not through a prompt.
  std::remove(tree.Path("a.bin").c_str());
  EXPECT_FALSE(manager.LockResource(id));
  EXPECT_EQ(services.fileErrors, (std::vector<int32_t>{1}));
  EXPECT_FALSE(manager.FindResource(id)->IsLocked());
  EXPECT_EQ(manager.OpenResourceFile(id), 0);
  EXPECT_EQ(services.fileErrors, (std::vector<int32_t>{1, 1}));
  // A failed lock must not leave memory charged to the budget, nor a block counted.
  EXPECT_EQ(manager.GetUsed(), 0u);
  EXPECT_EQ(manager.GetBlockCount(), 0);
}

TEST_F(ExternalResources, OpenAndCloseTheResourceFile) {
  const int32_t id = Add("a.bin", Pattern(100, 1));
  ASSERT_EQ(manager.OpenResourceFile(id), 1);
  auto* file = dynamic_cast<ORVExternalResourceFile*>(manager.GetResourceFile(id));
  EXPECT_TRUE(file->GetFile()->IsOpen());
  manager.CloseResourceFile(id);
  EXPECT_FALSE(file->GetFile()->IsOpen());
  EXPECT_TRUE(services.fileErrors.empty());
}

// Deleting is refused while someone holds the data, since their pointer would be left dangling.
// Once unlocked, the resource goes together with its cached block, and the counts return to 0.
TEST_F(ExternalResources, ALockedResourceIsNotDeleted) {
  const int32_t id = Add("a.bin", Pattern(100, 1));
  ASSERT_TRUE(manager.LockResource(id));
  EXPECT_EQ(manager.DeleteResource(id), 0);
  EXPECT_EQ(manager.GetResourceCount(), 1);
  manager.UnlockResource(id);
  EXPECT_EQ(manager.DeleteResource(id), 1);
  EXPECT_EQ(manager.GetResourceCount(), 0);
  EXPECT_EQ(manager.GetUsed(), 0u);
  EXPECT_EQ(manager.GetBlockCount(), 0);
}

TEST_F(ExternalResources, UnknownIdsAnswerNothing) {
  const int32_t id = Add("a.bin", Pattern(100, 1));
  // The next id that has not been handed out. The calls with id | 77 test the other case, a known
  // resource without such a block.
  const int32_t unknown = id + 0x10000;
  uint8_t* data = nullptr;
  uint32_t length = 5, offset = 5;
  EXPECT_EQ(manager.LockResource(unknown), 0);
  manager.UnlockResource(unknown);
  EXPECT_EQ(manager.RequestBlock(unknown, 0, 0, 0, 10, false, false), 0);
  EXPECT_EQ(manager.LockBlock(id | 77), 0);
  manager.UnlockBlock(id | 77);
  EXPECT_EQ(manager.GetResourceData(unknown, data, length), 0u);
  manager.GetBlockInfo(unknown | 1, data, length, offset);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(manager.GetResourceType(unknown), 0);
  EXPECT_EQ(manager.GetResourceSize(unknown), 0);
  EXPECT_EQ(manager.GetResourceFile(unknown), nullptr);
  EXPECT_EQ(manager.OpenResourceFile(unknown), 0);
  EXPECT_EQ(manager.DeleteResource(unknown), 0);
  // 0 is what a failed look-up returns, so callers can pass it on here and get a plain failure.
  EXPECT_EQ(manager.LockResource(0), 0);
  EXPECT_TRUE(services.fileErrors.empty());
}

TEST(ActivePagesTest, PagesAndTheirLinks) {
  ORVResourceManager manager;
  const ORVObjectCode a(0, 4, 1), b(0, 4, 2);
  manager.AddActivePage(a);
  manager.AddActivePage(b);
  manager.AddLinkedPage(a, ORVObjectCode(0, 4, 100));
  manager.AddActivePage(a);  // present already: left as it is
  auto pages = Pages(manager);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].page, b);  // newest first
  EXPECT_EQ(pages[1].page, a);
  EXPECT_EQ(pages[1].linked[0], ORVObjectCode(0, 4, 100));
  EXPECT_TRUE(pages[1].linked[1].IsNone());
  // A page has ten places for links. Link 100 took the first, 101 to 109 fill the rest, and 110 is
  // dropped without disturbing the others.
  for (int32_t n = 101; n <= 110; ++n) manager.AddLinkedPage(a, ORVObjectCode(0, 4, n));
  pages = Pages(manager);
  EXPECT_EQ(pages[1].linked[9], ORVObjectCode(0, 4, 109));  // the 11th did not fit
  // The second page has no links of its own; those added to the first must not show up in it.
  for (const ORVObjectCode& slot : pages[0].linked) EXPECT_TRUE(slot.IsNone());
  manager.RemoveActivePage(a);
  pages = Pages(manager);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].page, b);
}

// Internal resources of a publication written by the writer.
class InternalResources : public testing::Test {
 protected:
  // Writes the slots and then the file, so anything a test puts into the container directly must
  // be there before this call.
  void Publish(const std::vector<std::pair<uint32_t, Bytes>>& slots) {
    for (const auto& [slot, bytes] : slots) AddInternalResourceData(container, slot, bytes);
    published = std::make_unique<InstalledPublication>(container);
  }
  bool Loaded(int32_t id) { return manager.FindResource(id)->IsLoaded(); }

  FakeResourceServices services;
  MemoryStatusScope memory{3 * kMiB};
  Container container;
  std::unique_ptr<InstalledPublication> published;
  // Destroyed before the publication, so that resource files it may still hold open can give up
  // their use of it.
  ORVResourceManager manager;
};

// Slot 2 has a data entry of zero bytes, 3 is empty, 4 is a folder without data, and 40 lies past
// the table. For each of them the answer is 0 and no resource record is kept.
TEST_F(InternalResources, EmptyOrAbsentDataIsNoResource) {
  container.EmptySlot(3);
  container.Slot(4).Sub(orv::writer::U32Id(9));  // a folder, no data entry
  Publish({{1, Pattern(100, 1)}, {2, Bytes{}}});
  for (int32_t slot : {2, 3, 4, 40}) EXPECT_EQ(manager.GetInternalResource(Internal(slot, 12), 0, 0, 0), 0) << slot;
  EXPECT_EQ(manager.GetResourceCount(), 0);
  const int32_t id = manager.GetInternalResource(Internal(1, 12), 0, 0, 0);
  ASSERT_NE(id, 0);
  // The size is known from the look-up; nothing has been locked or loaded yet.
  EXPECT_EQ(manager.GetResourceSize(id), 100);
  EXPECT_EQ(manager.GetResourceType(id), 12);
  EXPECT_EQ(manager.GetInternalResource(Internal(1, 12), 0, 0, 0), id);
  EXPECT_NE(manager.GetInternalResource(Internal(1, 13), 0, 0, 0), id);  // another type: another resource
  EXPECT_EQ(published->Holder().GetUsers(), 0);  // measured and closed again
}

TEST_F(InternalResources, LoadsRangesOfTheDataEntry) {
  const Bytes bytes = Pattern(100, 2);
  Publish({{1, bytes}});
  const int32_t id = manager.GetInternalResource(Internal(1, 12), 0, 0, 0);
  ASSERT_TRUE(manager.LockResource(id));
  EXPECT_EQ(DataOf(manager, id), bytes);
  manager.UnlockResource(id);
  // 0xFFFFFFFF as a length means up to the end, while the slightly smaller 0xFFFFFFF0 is taken as
  // a real length. A range has to be there in full: 98 + 4 = 102 is past the 100 bytes, and the
  // two that exist are not delivered as a partial block.
  struct Case {
    const char* name;
    uint32_t offset, length;
    bool loads;
    size_t from, to;
  } cases[] = {
      {"inside", 10, 20, true, 10, 30},
      {"from 40 to the end", 40, 0xFFFFFFFF, true, 40, 100},
      {"running past the end", 98, 4, false, 0, 0},
      // The seek fails; reading from where the file stood would deliver
      // four wrong bytes.
      {"starting past the end", 200, 4, false, 0, 0},
      // More than memory can hold: refused, not an out-of-memory failure.
      {"a damaged length", 0, 0xFFFFFFF0, false, 0, 0},
  };
  for (const Case& c : cases) {
    // The whole resource is still cached from the first lock, so a failed load is measured against
    // this value and not against 0.
    const uint32_t usedBefore = manager.GetUsed();
    const int32_t block = manager.RequestBlock(id, 0, 0, c.offset, c.length, true, false);
    EXPECT_EQ(manager.LockBlock(block) != 0, c.loads) << c.name;
    uint8_t* data;
    uint32_t length, offset;
    manager.GetBlockInfo(block, data, length, offset);
    if (c.loads) {
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(Bytes(data, data + length), Bytes(bytes.begin() + c.from, bytes.begin() + c.to)) << c.name;
      manager.UnlockBlock(block);
    } else {
      EXPECT_EQ(data, nullptr) << c.name;
      EXPECT_EQ(manager.GetUsed(), usedBefore) << c.name;  // the data was freed again
    }
  }
  EXPECT_EQ(published->Holder().GetUsers(), 0);
}

// Pictures, here types 12 and 13, are queued if a shown or linked page uses them. Shown pages come
// first, then the lower first key, then the lower second key, then the lower slot.
TEST_F(InternalResources, QueuesPicturesOfShownAndLinkedPagesInOrder) {
  const ORVObjectCode shown(0, 4, 1), next(0, 4, 2), elsewhere(0, 4, 9);
  std::vector<std::pair<uint32_t, Bytes>> slots;
  for (uint32_t s = 1; s <= 9; ++s) slots.push_back({s, Pattern(64, uint8_t(s))});
  Publish(slots);
  struct Entry {
    const char* name;
    uint32_t slot;
    int32_t type;
    int32_t key1;
    uint32_t key2;
    ORVObjectCode user;
  } entries[] = {
      {"linked", 1, 12, 0, 0, next},
      {"shown, slot 5", 5, 12, 0, 0, shown},
      {"shown, slot 3", 3, 12, 0, 0, shown},
      {"shown, second key 1", 4, 13, 0, 1, shown},
      {"shown, first key 1", 6, 12, 1, 0, shown},
      {"shown, not a picture", 7, 3, 0, 0, shown},
      {"not on a shown or linked page", 8, 12, 0, 0, elsewhere},
  };
  std::vector<int32_t> ids;
  // The ids are stored in the order of the table, so the indexes used below are row numbers.
  for (const Entry& e : entries) {
    ids.push_back(manager.GetInternalResource(Internal(e.slot, e.type), e.key1, e.key2, 0));
    manager.AddResourceUser(ids.back(), e.user);
  }
  manager.AddActivePage(shown);
  manager.AddLinkedPage(shown, next);
  // The queue is worked out at this call from the users and pages known by then, so they must be
  // added first.
  manager.RebuildPreloadQueue();
  // Slot 3 comes before slot 5 although it was looked up later. Keys (0, 1) come before (1, 0)
  // because the first key weighs more. The linked picture is last despite having the lowest keys
  // and slot.
  const std::vector<uint32_t> expected = {uint32_t(ids[2]), uint32_t(ids[1]), uint32_t(ids[3]), uint32_t(ids[4]),
                                          uint32_t(ids[0])};
  EXPECT_EQ(Queue(manager), expected);
  manager.ClearPreloadQueue();
  EXPECT_TRUE(Queue(manager).empty());
}

// The queue holds 5, 1 and 1 MiB in slot order, against a budget of 4 MiB. A step passes over what
// can never fit and returns true after loading one resource.
TEST_F(InternalResources, PreloadsOneFittingResourcePerStep) {
  const ORVObjectCode shown(0, 4, 1);
  Publish({{1, Pattern(5 * kMiB, 1)}, {2, Pattern(kMiB, 2)}, {3, Pattern(kMiB, 3)}});
  EXPECT_FALSE(manager.PreloadStep());  // nothing queued
  const int32_t huge = manager.GetInternalResource(Internal(1, 12), 0, 0, 0);
  const int32_t a = manager.GetInternalResource(Internal(2, 12), 0, 0, 0);
  const int32_t b = manager.GetInternalResource(Internal(3, 12), 0, 0, 0);
  for (int32_t id : {huge, a, b}) manager.AddResourceUser(id, shown);
  manager.AddActivePage(shown);
  manager.RebuildPreloadQueue();
  ASSERT_EQ(Queue(manager).size(), 3u);
  EXPECT_TRUE(manager.PreloadStep());
  EXPECT_FALSE(Loaded(huge));  // larger than the budget: passed over
  EXPECT_TRUE(Loaded(a));
  EXPECT_FALSE(Loaded(b));  // one per step
  // Preloading only fills the cache; a lock left behind would keep the data from ever being
  // evicted.
  EXPECT_FALSE(manager.FindResource(a)->IsLocked());
  EXPECT_TRUE(manager.PreloadStep());
  EXPECT_TRUE(Loaded(b));
  EXPECT_FALSE(manager.PreloadStep());
  EXPECT_EQ(manager.GetUsed(), 2 * kMiB);
}

TEST_F(InternalResources, FitsWhenUnusedCachedResourcesCanMakeRoom) {
  const ORVObjectCode shown(0, 4, 1);
  Publish({{1, Pattern(3 * kMiB, 1)}, {2, Pattern(2 * kMiB, 2)}, {3, Pattern(3 * kMiB, 3)}});
  const int32_t cached = manager.GetInternalResource(Internal(1, 12), 0, 0, 0);
  const int32_t wanted = manager.GetInternalResource(Internal(2, 12), 0, 0, 0);
  manager.AddResourceUser(wanted, shown);
  manager.AddActivePage(shown);
  services.tick = 1;
  ASSERT_TRUE(manager.LockResource(cached));
  manager.RebuildPreloadQueue();
  services.tick = 2;
  // The 2 MiB do not fit beside the locked 3 MiB. The entry stays queued, though: the later step
  // loads it without the queue being rebuilt.
  EXPECT_FALSE(manager.PreloadStep());  // the cached one is locked: no room
  EXPECT_FALSE(Loaded(wanted));
  manager.UnlockResource(cached);
  // The cached resource may go only if it was not used at the current tick, so the clock moves on
  // after the unlock.
  services.tick = 3;
  EXPECT_TRUE(manager.PreloadStep());
  EXPECT_TRUE(Loaded(wanted));
  EXPECT_FALSE(Loaded(cached));  // evicted for it
  EXPECT_LE(manager.GetUsed(), manager.GetBudget());
}

TEST_F(InternalResources, PreloadGuardsAgainstReentryAndSwallowsFailures) {
  const ORVObjectCode shown(0, 4, 1);
  Publish({{1, Pattern(100, 1)}, {2, Pattern(100, 2)}});
  const int32_t broken = manager.GetInternalResource(Internal(1, 12), 0, 0, 0);
  const int32_t good = manager.GetInternalResource(Internal(2, 12), 0, 0, 0);
  for (int32_t id : {broken, good}) manager.AddResourceUser(id, shown);
  manager.AddActivePage(shown);
  manager.RebuildPreloadQueue();
  // The publication goes away: every load fails with a file error, from
  // inside which the loop's idle work runs again.
  ORVPublicationFileLock::SetHolderSource(nullptr);
  std::vector<bool> inner;
  // The handler runs in the middle of a step and calls PreloadStep again. The inner call has to
  // return false at once, or it would load from the queue that the outer one is working on.
  services.onFileError = [&] { inner.push_back(manager.PreloadStep()); };
  EXPECT_FALSE(manager.PreloadStep());
  // There are two entries because a single outer step tried both resources, and each failure ran
  // the handler once.
  EXPECT_EQ(inner, (std::vector<bool>{false, false}));
  // What cannot be loaded leaves the queue: the idle loop must not spin on it.
  EXPECT_TRUE(Queue(manager).empty());
  // An exception from inside a load is swallowed, and the guard is let go.
  manager.RebuildPreloadQueue();
  // An int and not an exception object, so a handler for the library's exception classes alone
  // would let it through.
  services.onFileError = [] { throw 7; };
  EXPECT_FALSE(manager.PreloadStep());
  InstalledPublication::current = &published->Holder();
  ORVPublicationFileLock::SetHolderSource([] { return InstalledPublication::current; });
  services.onFileError = nullptr;
  manager.RebuildPreloadQueue();
  // If the guard were still set after the exception, this step would return false. The queue was
  // rebuilt because failed entries had been taken out of it.
  EXPECT_TRUE(manager.PreloadStep());
  EXPECT_TRUE(Loaded(broken));
}

}  // namespace
}  // namespace orv_test

namespace orv_test {
namespace {

// A raster file is read as the packed DIB it decodes to: header, colour
// table, rows.
TEST_F(ExternalResources, ABitmapFileIsLoadedAsItsPackedDib) {
  const std::string path = tree.Path("pic.bmp");
  ASSERT_TRUE(orv_test::Convert("-size 5x3 xc:red BMP3:'" + path + "' 2>/dev/null"));
  const int32_t id = manager.GetExternalResource(External(path, ORVResourceManager::TypeFromFileName("pic.bmp")), 0, 0, 0);
  ASSERT_NE(id, 0);
  EXPECT_EQ(manager.GetResourceType(id), 2);
  ASSERT_TRUE(manager.LockResource(id));
  // The data is copied while the lock is held, and the size check must come before the header
  // bytes are indexed.
  const Bytes dib = DataOf(manager, id);
  ASSERT_GE(dib.size(), 40u);
  // A BMP file on disk starts with the letters BM and a 14-byte file header. The 40 here shows
  // that the loaded data begins at the DIB header instead.
  EXPECT_EQ(dib[0], 40);  // the 40-byte header
  // Width and height are little-endian fields at offsets 4 and 8. The two low bytes are enough for
  // an image of 5 by 3.
  const int32_t width = dib[4] | dib[5] << 8, height = dib[8] | dib[9] << 8;
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  // The resource's size is that of the decoded data, which callers use as the length of what they
  // locked, and not the size of the file.
  EXPECT_EQ(int32_t(dib.size()), manager.GetResourceSize(id));
  manager.UnlockResource(id);
}

}  // namespace
}  // namespace orv_test
