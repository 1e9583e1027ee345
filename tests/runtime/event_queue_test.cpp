// The event queue and the tick: the 55 ms grid, odd delays, ties, the wrap
// of the clock, cancelling by location, conditions at due time, the timer
// window and the idle timeout.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/event_condition.h"
#include "runtime/event_queue.h"
#include "runtime/object_action.h"
#include "runtime/time.h"
#include "runtime_fixture.h"

namespace {

using runtime_test::MakeAction;
using runtime_test::Recorder;
using runtime_test::TestApp;
using runtime_test::TestView;

// Tests from the bottom up: the rounding of due times, the queue with times set by hand, the
// application's tick, and finally the timer window and the idle timer on the running clock. In the
// tick tests an action goes from PostAction into the queue, and Tick delivers it to the Recorder
// once it is due and its condition, if it has one, holds. Those tests mostly hand Tick a time in
// the future instead of waiting for it.
struct DueCase {
  uint32_t now, delay, due;
};

TEST(EventDueTimeTest, GridTable) {
  // The sum is rounded down to a multiple of 55, and an odd delay then adds 1. So 1000+111 = 1111
  // gives 1100, then 1101, while 1000+110 gives 1100. In the wrap case the sum is 0x10, which
  // rounds down to 0.
  const DueCase cases[] = {
      {1000, 0, 990},  {1000, 1, 991},  {1000, 110, 1100}, {1000, 111, 1101},
      {1044, 10, 1045}, {1045, 10, 1045}, {54, 0, 0},       {54, 1, 56},
      {0, 55, 56},     {0, 54, 0},
      // Across the wrap the sum wraps first, then the grid applies.
      {0xFFFFFFF0u, 0x20, ((0xFFFFFFF0u + 0x20u) / 55) * 55},
  };
  for (const auto& c : cases) EXPECT_EQ(EventDueTime(c.now, c.delay), c.due) << c.now << "+" << c.delay;
}

ORVObjectAction* Numbered(uint32_t code) {
  auto* a = new ORVObjectAction;
  a->actionCode = code;
  return a;
}

// Takes out all entries due at now and returns their codes in that order. PopDue hands over the
// action and its condition, so both are deleted here; the condition may be null.
std::vector<uint32_t> PopAll(ORVEventQ& q, uint32_t now) {
  std::vector<uint32_t> out;
  ORVObjectAction* a;
  ORVEventCondition* c;
  uint32_t due;
  while (q.PopDue(now, &a, &c, &due)) {
    out.push_back(a->actionCode);
    delete a;
    delete c;
  }
  return out;
}

TEST(EventQueueTest, OrderIsDueTimeThenFirstComeFirstServed) {
  ORVEventQ q;
  q.Insert(200, Numbered(1), nullptr);
  q.Insert(100, Numbered(2), nullptr);
  q.Insert(200, Numbered(3), nullptr);
  q.Insert(100, Numbered(4), nullptr);
  q.Insert(150, Numbered(5), new ORVEventCondition);
  EXPECT_EQ(PopAll(q, 99), std::vector<uint32_t>{});
  // An entry due exactly at now counts as due, so 5 comes out at 150.
  EXPECT_EQ(PopAll(q, 150), (std::vector<uint32_t>{2, 4, 5}));
  EXPECT_EQ(PopAll(q, 1000), (std::vector<uint32_t>{1, 3}));
}

TEST(EventQueueTest, OrderHoldsAcrossTheWrap) {
  ORVEventQ q;
  // The due times become 0x100 and 0xFFFFFF10. Compared as plain numbers, the first would sort
  // ahead and already be due at 0xFFFFFF00, so order has to come from the signed distance between
  // times.
  const uint32_t before = 0xFFFFFF00u;
  q.Insert(before + 0x200, Numbered(2), nullptr);  // after the wrap: small value
  q.Insert(before + 0x10, Numbered(1), nullptr);
  EXPECT_EQ(PopAll(q, before), std::vector<uint32_t>{});
  EXPECT_EQ(PopAll(q, before + 0x10), std::vector<uint32_t>{1});
  EXPECT_EQ(PopAll(q, before + 0x100), std::vector<uint32_t>{});
  EXPECT_EQ(PopAll(q, before + 0x200), std::vector<uint32_t>{2});
}

TEST(EventQueueTest, CancelForLocationNeedsBothCodes) {
  ORVEventQ q;
  auto add = [&](uint32_t n, ORVObjectCode view, ORVObjectCode page) {
    ORVObjectAction* a = Numbered(n);
    a->viewCode = view;
    a->pageCode = page;
    q.Insert(10, a, new ORVEventCondition);
  };
  add(1, {0, 3, 1}, {0, 4, 1});
  add(2, {0, 3, 2}, {0, 4, 1});  // same page, other view: stays
  add(3, {0, 3, 1}, {0, 4, 2});  // same view, other page: stays
  add(4, {0, 3, 1}, {0, 4, 1});
  q.CancelForLocation({0, 3, 1}, {0, 4, 1});
  // The survivors keep their posting order.
  EXPECT_EQ(PopAll(q, 10), (std::vector<uint32_t>{2, 3}));
}

class TickTest : public ::testing::Test {
 protected:
  // Registers the receiver under (1,2,3), the target that Post gives its actions.
  void SetUp() override {
    app.StartQueue();
    app.AppendView(view = new TestView(1));
    receiver.Register();
  }
  void Post(uint32_t delay, uint32_t code, ORVEventCondition* condition = nullptr) {
    app.PostAction(delay, new ORVObjectAction(MakeAction({1, 2, 3}, code)), condition);
  }
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> out;
    for (const auto& a : receiver.received) out.push_back(a.actionCode);
    return out;
  }
  TestApp app;
  TestView* view = nullptr;
  Recorder receiver{{1, 2, 3}};
};

TEST_F(TickTest, DelayZeroBeforeOneAndPostingOrderAmongEquals) {
  Post(1, 11);
  Post(0, 10);
  Post(0, 12);
  EXPECT_TRUE(receiver.received.empty());  // never inside PostAction
  // At a clock of 1000 the due times would be 991, 990 and 990, so 11 comes last although it was
  // posted first.
  app.Tick(timeGetTime() + 1000);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{10, 12, 11}));
}

TEST_F(TickTest, OddDelayNeverRunsBeforeTheEvenOne) {
  Post(111, 2);
  Post(110, 1);
  uint32_t start = timeGetTime();
  // Ticks millisecond by millisecond, since one late tick would hide which action came due first.
  // The 400 ms limit ends the loop if an action is lost.
  for (uint32_t t = start; receiver.received.size() < 2 && t < start + 400; ++t) app.Tick(t);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{1, 2}));
}

// Entries with the same due time form a group: the two with delay 0 share one, so four actions
// make three groups.
TEST_F(TickTest, RefreshBetweenGroupsAndOnceAtTheEnd) {
  Post(0, 1);
  Post(0, 2);
  Post(200, 3);
  Post(400, 4);
  app.Tick(timeGetTime() + 1000);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(view->refreshes, 3);  // 2 between the 3 groups, 1 at the end
  app.Tick(timeGetTime() + 2000);
  EXPECT_EQ(view->refreshes, 3);  // an empty tick refreshes nothing
}

// Reads the caller's flag at the moment of evaluation, so the flag must outlive the queued
// condition.
class FlagCondition : public ORVEventCondition {
 public:
  explicit FlagCondition(const bool* f) : flag(f) {}
  BOOL Evaluate() override { return *flag; }
  const bool* flag;
};

TEST_F(TickTest, ConditionIsTestedWhenTheActionIsDue) {
  bool holds = false;
  Post(100, 1, new FlagCondition(&holds));
  Post(100, 2, new FlagCondition(&holds));
  holds = true;  // changed after posting, before due
  app.Tick(timeGetTime() + 500);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{1, 2}));
  holds = false;
  Post(0, 3, new FlagCondition(&holds));
  app.Tick(timeGetTime() + 500);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{1, 2}));  // a false condition drops it silently
  // The refused action has left the queue and is not kept for a later try.
  EXPECT_EQ(app.GetEventQueue()->GetCount(), 0u);
}

TEST_F(TickTest, ActionPostedDuringATickRunsInItWhenAlreadyDue) {
  uint32_t now = timeGetTime();
  receiver.onAction = [&](ORVObjectAction* a) {
    // A delay of 0 is rounded down to a time at or before the clock, so the running tick, which
    // goes up to now + 60, still reaches it.
    if (a->actionCode == 1) Post(0, 2);      // same slot: runs in this tick
    if (a->actionCode == 2) Post(5000, 3);   // later: stays queued
  };
  Post(0, 1);
  app.Tick(now + 60);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(app.GetEventQueue()->GetCount(), 1u);
}

TEST_F(TickTest, NestedTickNeverRunsAnEntryTwice) {
  uint32_t now = timeGetTime() + 1000;
  receiver.onAction = [&](ORVObjectAction* a) {
    // The inner tick delivers 2 and 3, and the outer one then finds nothing left. This works only
    // if an entry leaves the queue before it is delivered; otherwise action 1 would run again and
    // nest without end.
    if (a->actionCode == 1) app.Tick(now);  // as a modal dialog's timer would
  };
  Post(0, 1);
  Post(0, 2);
  Post(0, 3);
  app.Tick(now);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(TimerWindowTest, TimerTicksTheReceiverEvery100ms) {
  struct Counter : ORVTimerTickReceiver {
    BOOL Tick(uint32_t) override {
      ++ticks;
      return TRUE;
    }
    // The counter is declared outside the block below, so it outlives the windows that point to
    // it.
    int ticks = 0;
  } counter;
  TestApp app;
  {
    ORVTimerWindow w(&counter, nullptr, nullptr);
    ASSERT_NE(w.GetWindow(), nullptr);
    EXPECT_NE(w.GetTimer(), 0u);
    uint32_t start = timeGetTime();
    MSG m;
    while (timeGetTime() - start < 1050) {
      if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    // 1050 ms hold ten periods of 100 ms; the bounds allow one tick either way.
    EXPECT_GE(counter.ticks, 9);
    EXPECT_LE(counter.ticks, 11);
    // A second window in the same process finds the class registered and
    // still works.
    ORVTimerWindow second(&counter, nullptr, nullptr);
    EXPECT_NE(second.GetWindow(), nullptr);
  }
}

TEST(IdleTimerTest, FiresAfterTheTimeoutAndAgainEveryTimeout) {
  TestApp app;
  app.StartQueue();
  auto* pub = app.UsePublication();
  pub->settings.flags = 0x1;
  pub->settings.idlePage = ORVObjectCode(0, 4, 7);
  auto* view = new TestView(1);
  app.AppendView(view);
  ORVIdleTimer& idle = app.GetIdleTimer();
  uint32_t start = timeGetTime();
  idle.Enable(5);
  std::vector<uint32_t> fired;
  // With a timeout of 5 s, twelve seconds have room for two firings, near 5 and 10 s; a third
  // would need 15.
  for (int s = 0; s < 12; ++s) {
    Sleep(1000);
    // TimeBefore is used instead of < because the millisecond clock wraps.
    if (!orv::TimeBefore(timeGetTime(), idle.GetNextCheck())) idle.Check();
    if (fired.size() < app.pagesAsked.size()) fired.push_back(timeGetTime() - start);
  }
  ASSERT_EQ(app.pagesAsked.size(), 2u);
  EXPECT_EQ(app.pagesAsked[0], ORVObjectCode(0, 4, 7));
  EXPECT_GE(fired[0], 5000u);
  // The loop looks once a second, so a firing may be noticed up to a second late.
  EXPECT_LE(fired[0], 6100u);
  EXPECT_GE(fired[1] - fired[0], 5000u);
}

TEST(IdleTimerTest, InputRestartsTheFullTimeoutAndExitFlagRequestsExit) {
  TestApp app;
  app.StartQueue();
  auto* pub = app.UsePublication();
  pub->settings.flags = 0x1 | 0x2;  // idle exit
  pub->settings.exitPassword = "";
  auto* view = new TestView(1);
  app.AppendView(view);
  ORVIdleTimer& idle = app.GetIdleTimer();
  idle.Enable(4);
  MSG m{};
  // Without input the exit would come at 4 s. The input is noticed by the check at 3 s, which
  // moves it to 3 + 4 = 7 s, just after this loop. Check is called each second without asking
  // GetNextCheck, so early calls must do no harm.
  for (int s = 1; s <= 6; ++s) {
    if (s == 3) view->idle = false;  // input during the third second
    Sleep(1000);
    idle.Check();
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << s;
  }
  Sleep(1000);
  idle.Check();  // 4 s after the input was seen
  EXPECT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // exit requested and granted
}

}  // namespace
