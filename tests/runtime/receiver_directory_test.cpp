// The receiver directory: hashing, probing, growth, removal by identity.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "runtime/receiver_directory.h"
#include "runtime_fixture.h"

namespace {

using runtime_test::Recorder;
using Key = ORVReceiverDirectory::Key;

// Doubling the two table sizes seen in the growth test gives 2 * 257 = 514 and 2 * 521 = 1042,
// which become 521 and 1049. An argument that is already prime comes back unchanged.
TEST(ReceiverDirectoryTest, NextPrime) {
  EXPECT_EQ(ORVReceiverDirectory::NextPrime(256), 257);
  EXPECT_EQ(ORVReceiverDirectory::NextPrime(514), 521);
  EXPECT_EQ(ORVReceiverDirectory::NextPrime(257), 257);
  EXPECT_EQ(ORVReceiverDirectory::NextPrime(1042), 1049);
}

TEST(ReceiverDirectoryTest, HashFoldsSignedBytesInFieldOrder) {
  // Only the own code's number is set: bytes 12..15 are 0x80 0 0 0 and the
  // rest 0, so h = -128 * 2^11 (mod 2^32).
  Key k{{0, 0, 0x80}, {0, 0, 0}, {0, 0, 0}};
  // The sign matters: 0x80 read as -128 gives 0xFFFC0000, while an unsigned read would give +128 *
  // 2048 = 0x00040000.
  EXPECT_EQ(ORVReceiverDirectory::Hash(k), static_cast<uint32_t>(-128 * 2048));
  // The page code's category is byte 4..5: h = 1 * 2^19.
  Key p{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(ORVReceiverDirectory::Hash(p), 1u << 19);
}

// The keys of a and b differ only in the view number. The two null results show that a matching
// own code is not enough, since the view and page codes must match too.
TEST(ReceiverDirectoryTest, SameObjectInTwoViewsIsTwoReceivers) {
  ORVReceiverDirectory d;
  Recorder a({1, 2, 7}, {0, 3, 1}, {0, 4, 1});
  Recorder b({1, 2, 7}, {0, 3, 2}, {0, 4, 1});
  d.Add(&a);
  d.Add(&b);
  EXPECT_EQ(d.Find({1, 2, 7}, {0, 3, 1}, {0, 4, 1}), &a);
  EXPECT_EQ(d.Find({1, 2, 7}, {0, 3, 2}, {0, 4, 1}), &b);
  EXPECT_EQ(d.Find({1, 2, 7}, {0, 3, 3}, {0, 4, 1}), nullptr);
  EXPECT_EQ(d.Find({1, 2, 7}, {0, 3, 1}, {0, 4, 2}), nullptr);
}

TEST(ReceiverDirectoryTest, GrowsBeforeThe129thReceiver) {
  ORVReceiverDirectory d;
  // The unique_ptrs keep every Recorder at a fixed address while the vector reallocates, so the
  // pointers handed to the directory stay valid.
  std::vector<std::unique_ptr<Recorder>> all;
  for (int i = 0; i < 128; ++i) {
    all.push_back(std::make_unique<Recorder>(ORVObjectCode(1, 2, i)));
    d.Add(all.back().get());
  }
  EXPECT_EQ(d.GetSize(), 257);
  all.push_back(std::make_unique<Recorder>(ORVObjectCode(1, 2, 128)));
  d.Add(all.back().get());
  // 128 entries fill just under half of 257 slots (2 * 128 = 256); the 129th would pass half
  // (258), so the table is already 521 when it is stored.
  EXPECT_EQ(d.GetSize(), 521);
  EXPECT_EQ(d.GetUsed(), 129);
  // Slots depend on the table size, so this lookup of all 129 shows that growing moved the older
  // entries to where the new size expects them.
  for (auto& r : all) EXPECT_EQ(d.Find(r->code, {0, 0, 0}, {0, 0, 0}), r.get());
}

// Find returns the receiver added first among equal keys, while Remove goes by pointer and leaves
// the twin in place. A result of 0 or more means removed, -1 means not found.
TEST(ReceiverDirectoryTest, EqualKeysAndRemovalOfEither) {
  ORVReceiverDirectory d;
  Recorder a({1, 2, 3}), b({1, 2, 3});
  d.Add(&a);
  d.Add(&b);
  EXPECT_EQ(d.Find({1, 2, 3}, {0, 0, 0}, {0, 0, 0}), &a);
  EXPECT_GE(d.Remove(&a), 0);
  EXPECT_EQ(d.Find({1, 2, 3}, {0, 0, 0}, {0, 0, 0}), &b);
  EXPECT_GE(d.Remove(&b), 0);
  EXPECT_EQ(d.Find({1, 2, 3}, {0, 0, 0}, {0, 0, 0}), nullptr);
  EXPECT_EQ(d.Remove(&b), -1);
}

TEST(ReceiverDirectoryTest, RemovalKeepsTheKeyItWasAddedWith) {
  ORVReceiverDirectory d;
  Recorder a({1, 2, 3}, {0, 3, 1}, {0, 4, 1});
  d.Add(&a);
  // The address changes after registration: the entry stays under the old
  // key and removal still finds this very receiver.
  a.viewCode = ORVObjectCode(0, 3, 9);
  EXPECT_EQ(d.Find({1, 2, 3}, {0, 3, 9}, {0, 4, 1}), nullptr);
  EXPECT_EQ(d.Find({1, 2, 3}, {0, 3, 1}, {0, 4, 1}), &a);
  EXPECT_GE(d.Remove(&a), 0);
  EXPECT_EQ(d.GetUsed(), 0);
}

TEST(ReceiverDirectoryTest, ProbeRunsSurviveClearedSlots) {
  ORVReceiverDirectory d;
  // Three receivers with one key collide into one probe run.
  Recorder a({1, 2, 3}), b({1, 2, 3}), c({1, 2, 3});
  d.Add(&a);
  d.Add(&b);
  d.Add(&c);
  EXPECT_GE(d.Remove(&b), 0);  // the middle of the run
  // A search that stopped at the slot b left behind would miss c and return -1.
  EXPECT_GE(d.Remove(&c), 0);  // found past the cleared slot
  EXPECT_EQ(d.Find({1, 2, 3}, {0, 0, 0}, {0, 0, 0}), &a);
}

TEST(ReceiverDirectoryTest, RandomAddsAndRemovesStayConsistent) {
  ORVReceiverDirectory d;
  // The fixed seed lets a failing run be repeated with the same build.
  std::mt19937 rng(7);
  std::vector<std::unique_ptr<Recorder>> all;
  std::map<Recorder*, bool> present;
  for (int i = 0; i < 1000; ++i) {
    // The loop index as number makes every key unique, so Find has exactly one right answer per
    // receiver, whatever the random parts are.
    all.push_back(std::make_unique<Recorder>(ORVObjectCode(int16_t(rng() % 3), int16_t(rng() % 5), int32_t(i)),
                                             ORVObjectCode(0, 3, int32_t(rng() % 2)), ORVObjectCode(0, 4, 1)));
    d.Add(all.back().get());
    present[all.back().get()] = true;
    if (rng() % 3 == 0) {
      Recorder* victim = all[rng() % all.size()].get();
      // The victim may have been removed in an earlier round; the map keeps such a receiver from
      // being removed twice.
      if (present[victim]) {
        EXPECT_GE(d.Remove(victim), 0);
        present[victim] = false;
      }
    }
  }
  for (auto& r : all)
    EXPECT_EQ(d.Find(r->code, r->viewCode, r->pageCode), present[r.get()] ? r.get() : nullptr);
}

}  // namespace
