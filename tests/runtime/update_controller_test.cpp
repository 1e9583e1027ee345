// The update controller: priority order, deferred removal, throwing
// targets, idle targets and the earliest due time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/exception.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/update_controller.h"

namespace {

std::vector<std::string> gLog;

class Target : public ORVUpdateTarget {
 public:
  Target(ORVUpdateController* c, std::string n) : ORVUpdateTarget(c), name(std::move(n)) {}
  void Update(uint32_t* due) override {
    gLog.push_back(name);
    if (onUpdate) onUpdate(due);
  }
  std::string name;
  std::function<void(uint32_t*)> onUpdate;
};

class UpdateControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  ORVUpdateController c;
};

TEST_F(UpdateControllerTest, NewTargetRunsAtTheNextRunThenStaysIdle) {
  Target t(&c, "t");
  EXPECT_EQ(c.GetEarliestDue(), 0u);
  c.Run();
  EXPECT_EQ(gLog, std::vector<std::string>{"t"});
  EXPECT_EQ(c.GetEarliestDue(), 0xFFFFFFFFu);  // wrote nothing: idle
  c.Run();
  EXPECT_EQ(gLog.size(), 1u);
  t.ScheduleIn(0);
  c.Run();
  EXPECT_EQ(gLog.size(), 2u);
}

TEST_F(UpdateControllerTest, HigherPriorityRunsFirstThenRegistrationOrder) {
  Target low(&c, "low"), high(&c, "high"), mid(&c, "mid"), high2(&c, "high2");
  c.Schedule(&low, 0, 1);
  c.Schedule(&high, 0, 10);
  c.Schedule(&mid, 0, 5);
  c.Schedule(&high2, 0, 10);
  c.Run();
  EXPECT_EQ(gLog, (std::vector<std::string>{"high", "high2", "mid", "low"}));
}

TEST_F(UpdateControllerTest, PriorityZeroNeverRunsAndHighPrioritiesAreClamped) {
  Target zero(&c, "zero"), negative(&c, "negative"), big(&c, "big"), mid(&c, "mid");
  c.Schedule(&zero, 0, 0);        // never runs
  c.Schedule(&negative, 0, -3);   // below the table: never as well
  c.Schedule(&big, 0, 500);       // clamped to 10
  c.Schedule(&mid, 0, 5);
  c.Run();
  EXPECT_EQ(gLog, (std::vector<std::string>{"big", "mid"}));
  // A never-running entry does not count in the earliest due time.
  EXPECT_EQ(c.GetEarliestDue(), 0xFFFFFFFFu);
  c.Run();
  EXPECT_EQ(gLog.size(), 2u);
  // Raised to a real priority it runs.
  c.Schedule(&zero, 0, 1);
  c.Run();
  EXPECT_EQ(gLog, (std::vector<std::string>{"big", "mid", "zero"}));
}

TEST_F(UpdateControllerTest, DueTimesAndEarliestDue) {
  Target a(&c, "a"), b(&c, "b");
  uint32_t now = timeGetTime();
  c.Schedule(&a, now + 300, 10);
  c.Schedule(&b, now + 100, 10);
  EXPECT_EQ(c.GetEarliestDue(), 0u);  // the constructors' due 0 still counts until a run
  c.Run();
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(c.GetEarliestDue(), now + 100);
  Sleep(150);
  c.Run();
  EXPECT_EQ(gLog, std::vector<std::string>{"b"});
  EXPECT_EQ(c.GetEarliestDue(), now + 300);
}

TEST_F(UpdateControllerTest, TargetWritingItsNextDueRunsAgainThen) {
  Target t(&c, "t");
  int steps = 0;
  t.onUpdate = [&](uint32_t* due) {
    if (++steps < 3) *due = timeGetTime() + 20;
  };
  for (int i = 0; i < 10; ++i) {
    c.Run();
    Sleep(10);
  }
  EXPECT_EQ(steps, 3);
}

TEST_F(UpdateControllerTest, ThrowingTargetIsDroppedAndOthersRun) {
  auto bad = std::make_unique<Target>(&c, "bad");
  Target good(&c, "good");
  bad->onUpdate = [](uint32_t*) { throw std::runtime_error("broken"); };
  c.Run();
  EXPECT_EQ(gLog, (std::vector<std::string>{"bad", "good"}));
  EXPECT_EQ(c.GetTargetCount(), 1u);
  good.ScheduleIn(0);
  c.Run();
  EXPECT_EQ(gLog, (std::vector<std::string>{"bad", "good", "good"}));
}

TEST_F(UpdateControllerTest, TargetThrowingAReportableExceptionIsDroppedWithoutALeak) {
  Target bad(&c, "bad");
  bad.onUpdate = [](uint32_t*) { throw new ORVWaveErrorException(3); };
  c.Run();  // the sanitizer build sees a leak if the pointer is lost
  EXPECT_EQ(c.GetTargetCount(), 0u);
}

TEST_F(UpdateControllerTest, RemovalDuringARunTakesEffectAfterIt) {
  Target first(&c, "first");
  auto second = std::make_unique<Target>(&c, "second");
  first.onUpdate = [&](uint32_t*) { c.Remove(second.get()); };
  c.Run();
  EXPECT_EQ(gLog, std::vector<std::string>{"first"});
  EXPECT_EQ(c.GetTargetCount(), 1u);
}

TEST_F(UpdateControllerTest, RemovalBeforeTheFirstRunIsDeferred) {
  EXPECT_TRUE(c.IsDeferring());
  auto t = std::make_unique<Target>(&c, "t");
  t.reset();  // removed while deferring
  c.Run();
  EXPECT_TRUE(gLog.empty());
  EXPECT_FALSE(c.IsDeferring());
  EXPECT_EQ(c.GetTargetCount(), 0u);
}

TEST_F(UpdateControllerTest, NewTargetAtAReusedAddressIsNotDropped) {
  // A target destroyed during a run, and a new one built in the same
  // storage before the run ends: the new one must keep running.
  alignas(Target) unsigned char storage[sizeof(Target)];
  auto* old = new (storage) Target(&c, "old");
  Target driver(&c, "driver");
  Target* fresh = nullptr;
  driver.onUpdate = [&](uint32_t*) {
    if (!fresh) {
      old->~Target();
      fresh = new (storage) Target(&c, "fresh");
    }
  };
  c.Run();
  EXPECT_EQ(c.GetTargetCount(), 2u);  // driver and fresh
  gLog.clear();
  fresh->ScheduleIn(0);
  c.Run();
  EXPECT_EQ(gLog, std::vector<std::string>{"fresh"});
  fresh->~Target();
}

TEST_F(UpdateControllerTest, AppendedTargetOfThePriorityRunsInTheSamePass) {
  Target first(&c, "first");
  std::unique_ptr<Target> late;
  first.onUpdate = [&](uint32_t*) {
    if (!late) late = std::make_unique<Target>(&c, "late");
  };
  c.Run();
  EXPECT_EQ(gLog, (std::vector<std::string>{"first", "late"}));
}

TEST_F(UpdateControllerTest, NoTargetsMeansNeverDue) {
  c.Run();
  EXPECT_EQ(c.GetEarliestDue(), 0xFFFFFFFFu);
}

}  // namespace
