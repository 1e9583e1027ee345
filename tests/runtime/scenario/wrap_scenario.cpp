// The clocks a few seconds before timeGetTime wraps (ORV_CLOCK_START is
// set by the test's environment): queued actions and timed updates keep
// their order and run at their times across the wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/update_controller.h"
#include "../runtime_fixture.h"

namespace {

using runtime_test::Recorder;
using runtime_test::TestApp;

TEST(WrapScenario, ClockStartsJustBeforeTheWrap) {
  uint32_t now = timeGetTime();
  EXPECT_GT(now, 0xFFFF0000u);
}

class Stepper : public ORVUpdateTarget {
 public:
  explicit Stepper(ORVUpdateController* c) : ORVUpdateTarget(c) {}
  void Update(uint32_t* due) override {
    times.push_back(timeGetTime());
    *due = timeGetTime() + 1000;
  }
  std::vector<uint32_t> times;
};

TEST(WrapScenario, ANewTargetRunsAtTheNextRunInTheClocksUpperHalf) {
  ASSERT_GT(timeGetTime(), 0x80000000u);
  ORVUpdateController c;
  Stepper s(&c);
  c.Run();
  EXPECT_EQ(s.times.size(), 1u);
}

TEST(WrapScenario, QueuedActionsRunInOrderAcrossTheWrap) {
  TestApp app;
  app.StartQueue();
  Recorder r({1, 2, 3});
  r.Register();
  uint32_t start = timeGetTime();
  uint32_t toWrap = 0u - start;  // ms until the clock reads 0
  auto post = [&](uint32_t delay, uint32_t code) {
    ORVObjectAction* a = new ORVObjectAction(runtime_test::MakeAction({1, 2, 3}, code));
    app.PostAction(delay, a, nullptr);
  };
  post(toWrap + 2000, 3);  // after the wrap
  post(toWrap - 2000, 1);  // before it
  post(toWrap + 100, 2);   // just after it
  std::vector<uint32_t> ranAt;
  while (r.received.size() < 3 && timeGetTime() - start < toWrap + 5000) {
    Sleep(10);
    size_t before = r.received.size();
    app.Tick(timeGetTime());
    for (size_t i = before; i < r.received.size(); ++i) ranAt.push_back(timeGetTime() - start);
  }
  ASSERT_EQ(r.received.size(), 3u);
  EXPECT_EQ(r.received[0].actionCode, 1u);
  EXPECT_EQ(r.received[1].actionCode, 2u);
  EXPECT_EQ(r.received[2].actionCode, 3u);
  // Nothing ran early: the 55 ms grid moves a due time back by at most 54.
  EXPECT_GE(ranAt[0] + 55, toWrap - 2000);
  EXPECT_LT(ranAt[0], toWrap);
  EXPECT_GE(ranAt[1] + 55, toWrap + 100);
  EXPECT_GE(ranAt[2] + 55, toWrap + 2000);
}


TEST(WrapScenario, UpdatesKeepTheirPaceAcrossTheWrap) {
  ORVUpdateController c;
  Stepper s(&c);
  uint32_t start = timeGetTime();
  uint32_t toWrap = 0u - start;
  while (timeGetTime() - start < toWrap + 4000) {
    c.Run();
    Sleep(5);
  }
  ASSERT_GE(s.times.size(), 2u);
  for (size_t i = 1; i < s.times.size(); ++i) {
    uint32_t gap = s.times[i] - s.times[i - 1];
    EXPECT_GE(gap, 1000u) << i;
    EXPECT_LT(gap, 1100u) << i;
  }
  EXPECT_NE(c.GetEarliestDue(), 0xFFFFFFFFu);
}

}  // namespace
