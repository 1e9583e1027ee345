// The player's services: routing by identity, delivery, broadcast, the
// player's verbs, the busy word, the exit path and the internet question.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/exception.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/object_action.h"
#include "runtime_fixture.h"

namespace {

using runtime_test::MakeAction;
using runtime_test::Recorder;
using runtime_test::TestApp;
using runtime_test::TestPublication;
using runtime_test::TestView;

// Drives the application object directly, with no message loop running: tests append views,
// register recorders, send actions and then look at who received them, what FindObject answers and
// whether a quit message was posted. Views are made with new and handed over through AppendView,
// and no test deletes them. Recorders stay with the test and join the directory through Register.
// Exit checks rest on QuitPosted, which takes the message it finds, so one posted quit satisfies
// one check. Time moves through Tick, called with chosen clock values. The last test hands over
// managers by address and counts how often their deleters run.
const ORVObjectCode kZero(0, 0, 0);

// PM_REMOVE takes the quit message off the queue, so a second call answers false unless another
// quit was posted in between. The range WM_QUIT to WM_QUIT leaves other messages where they are.
bool QuitPosted() {
  MSG m{};
  return PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// The message queue outlives app, so a quit left by one test would be seen by the next; it is
// drained on both sides of each test.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuitPosted();  // nothing left from an earlier test
    app.StartQueue();
  }
  void TearDown() override { QuitPosted(); }
  TestApp app;
};

TEST_F(PlayerTest, GlobalPointerLivesWithTheApplication) {
  EXPECT_EQ(gORVApp, &app);
  // The second application takes the global pointer while the fixture's own is still alive.
  // Destroying the second clears the pointer to null; it does not go back to the first.
  auto other = std::make_unique<TestApp>();
  EXPECT_EQ(gORVApp, other.get());
  other.reset();
  EXPECT_EQ(gORVApp, nullptr);
}

TEST_F(PlayerTest, FindObjectRoutingTable) {
  // These three are never registered. FindObject can reach them only through the receiver pointers
  // set on the application below.
  Recorder sound({0, 0, 2}), score({0, 0, 4}), printer({0, 0, 12});
  app.soundManagerReceiver = &sound;
  app.scoreManagerReceiver = &score;
  app.printerReceiver = &printer;
  auto* view = new TestView(1);
  app.AppendView(view);
  TestPublication* pub = app.UsePublication();
  Recorder inDirectory({0, 3, 9});  // a view code no view has
  inDirectory.Register();
  // A recorder takes its own code, then its view and its page. An object in a page is known by all
  // three together.
  Recorder object({1, 2, 5}, {0, 3, 1}, {0, 4, 1});
  object.Register();

  // The category 0 targets here are found with zero view and page codes. The object (1,2,5) needs
  // its own pair: with view (0,3,1) it is found, with view (0,3,2) the answer is null although the
  // target code is the same.
  struct Case {
    ORVObjectCode target, view, page;
    ORVActionReceiver* expected;
  } cases[] = {
      {{0, 3, 1}, kZero, kZero, view},
      {{0, 3, 9}, kZero, kZero, &inDirectory},  // no such view: the directory
      {{0, 0, 1}, kZero, kZero, &app},
      {{0, 0, 2}, kZero, kZero, &sound},
      {{0, 0, 4}, kZero, kZero, &score},
      {{0, 0, 12}, kZero, kZero, &printer},
      {{0, 1, 7}, kZero, kZero, pub},  // any number of the publication's class
      {{1, 2, 5}, {0, 3, 1}, {0, 4, 1}, &object},
      {{1, 2, 5}, {0, 3, 2}, {0, 4, 1}, nullptr},
      {{5, 5, 5}, kZero, kZero, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app.FindObject(c.target, c.view, c.page), c.expected)
        << c.target.category << "," << c.target.type << "," << c.target.number;
}

TEST_F(PlayerTest, ExecuteDeliversOnceWithAContext) {
  auto* view = new TestView(1);
  app.AppendView(view);
  Recorder object({1, 2, 5}, {0, 3, 1}, {0, 4, 1});
  object.Register();
  ORVObjectAction a = MakeAction({1, 2, 5}, 200, {0, 3, 1}, {0, 4, 1});
  EXPECT_TRUE(app.ExecuteAction(&a));
  ASSERT_EQ(object.received.size(), 1u);
  EXPECT_EQ(object.contexts[0], view);  // the context names the run view

  // A view code naming something that is not a view gives no view.
  Recorder notAView({0, 3, 7});
  // This recorder sits in the directory under a view's code, so a lookup of (0,3,7) does find a
  // receiver. The context must still be null, and the action must still be delivered to its
  // target.
  notAView.Register();
  Recorder second({1, 2, 6}, {0, 3, 7}, {0, 4, 1});
  second.Register();
  ORVObjectAction b = MakeAction({1, 2, 6}, 200, {0, 3, 7}, {0, 4, 1});
  app.ExecuteAction(&b);
  ASSERT_EQ(second.contexts.size(), 1u);
  EXPECT_EQ(second.contexts[0], nullptr);

  // Unknown receivers and unhandled codes answer FALSE; the caller keeps the action.
  ORVObjectAction lost = MakeAction({9, 9, 9}, 200);
  EXPECT_FALSE(app.ExecuteAction(&lost));
  // Unlike the lost action, this one has a receiver, the application itself, which does not handle
  // code 17.
  ORVObjectAction capture = MakeAction({0, 0, 1}, 17);
  EXPECT_FALSE(app.ExecuteAction(&capture));
}

TEST_F(PlayerTest, RegistrationIsOnceAndEndsWithTheReceiver) {
  // Registering twice leaves one entry, so the first Unregister empties the directory and the
  // second has nothing to remove. The destructor has to take the entry out as well, or the
  // directory would keep a pointer to a dead receiver.
  auto r = std::make_unique<Recorder>(ORVObjectCode(1, 2, 3));
  r->Register();
  r->Register();
  EXPECT_EQ(app.GetReceiverDirectory()->GetUsed(), 1);
  EXPECT_TRUE(r->Unregister());
  EXPECT_FALSE(r->Unregister());
  r->Register();
  r.reset();
  EXPECT_EQ(app.GetReceiverDirectory()->GetUsed(), 0);
}

TEST_F(PlayerTest, BroadcastReachesEveryObjectOfEveryShownPage) {
  auto* v1 = new TestView(1);
  auto* v2 = new TestView(2);
  auto* v3 = new TestView(3);  // shows nothing
  app.AppendView(v1);
  app.AppendView(v2);
  app.AppendView(v3);
  v1->Show({0, 4, 1}, {{1, 2, 10}, {1, 2, 11}});  // 11 stands for a nested object
  v2->Show({0, 4, 2}, {{1, 2, 10}});
  // a and c have the same object code and differ only in view and page. Each delivery therefore
  // has to carry the view and page it is meant for, or one of the two would be missed or reached
  // twice.
  Recorder a({1, 2, 10}, {0, 3, 1}, {0, 4, 1}), b({1, 2, 11}, {0, 3, 1}, {0, 4, 1}),
      c({1, 2, 10}, {0, 3, 2}, {0, 4, 2});
  a.Register();
  b.Register();
  c.Register();
  // One receiver answering FALSE must neither stop the delivery to the others nor turn the whole
  // broadcast's answer into FALSE.
  b.answer = FALSE;
  ORVSynchronizationObjectAction sync;
  sync.actionCode = 700;
  sync.source = ORVObjectCode(2, 0, 1);
  EXPECT_TRUE(app.BroadcastAction(&sync));
  ASSERT_EQ(a.received.size(), 1u);
  ASSERT_EQ(b.received.size(), 1u);
  ASSERT_EQ(c.received.size(), 1u);
  EXPECT_EQ(a.received[0].target, ORVObjectCode(1, 2, 10));
  EXPECT_EQ(b.received[0].target, ORVObjectCode(1, 2, 11));
  EXPECT_EQ(c.received[0].viewCode, ORVObjectCode(0, 3, 2));
  EXPECT_EQ(c.received[0].pageCode, ORVObjectCode(0, 4, 2));
  EXPECT_EQ(sync.viewCode, kZero);  // the caller's action is untouched
}

TEST_F(PlayerTest, BroadcastWithNothingShownAnswersFalse) {
  // The view is there but shows no page, so there is no object to deliver to.
  app.AppendView(new TestView(1));
  ORVObjectAction a = MakeAction(kZero, 803);
  EXPECT_FALSE(app.BroadcastAction(&a));
}

TEST_F(PlayerTest, BroadcastsThatAnswerEachOtherStop) {
  auto* v = new TestView(1);
  app.AppendView(v);
  v->Show({0, 4, 1}, {{1, 2, 10}});
  Recorder echo({1, 2, 10}, {0, 3, 1}, {0, 4, 1});
  echo.Register();
  // Each delivery broadcasts again from inside the handler, so without a limit the calls would
  // nest until the stack ran out. The bounds below ask for at least one nested round and for an
  // end by 20.
  echo.onAction = [&](ORVObjectAction* a) { app.BroadcastAction(a); };
  ORVObjectAction a = MakeAction(kZero, 700);
  app.BroadcastAction(&a);
  EXPECT_LE(echo.received.size(), 20u);
  EXPECT_GE(echo.received.size(), 2u);
}

TEST_F(PlayerTest, AreViewsIdleStopsAtTheFirstBusyView) {
  auto* v1 = new TestView(1);
  auto* v2 = new TestView(2);
  app.AppendView(v1);
  app.AppendView(v2);
  v1->idle = false;
  EXPECT_FALSE(app.AreViewsIdle());
  EXPECT_EQ(v1->idleAsked, 1);
  EXPECT_EQ(v2->idleAsked, 0);
  // No line here sets v1->idle back, so the busy answer lasts for one pass. The second pass gets
  // beyond v1 and asks v2 for the first time.
  EXPECT_TRUE(app.AreViewsIdle());
  EXPECT_EQ(v2->idleAsked, 1);
}

TEST_F(PlayerTest, BusyWordAndCursors) {
  auto* v1 = new TestView(1);
  app.AppendView(v1);
  EXPECT_EQ(app.IsBusy(), 0);
  app.SetBusy(1);
  EXPECT_EQ(app.IsBusy(), 1);
  // Setting the busy word also reaches the appended views: the cursor is applied once, at the
  // change.
  EXPECT_EQ(v1->cursorApplied, 1);
}

TEST_F(PlayerTest, SimpleAnswers) {
  EXPECT_EQ(app.GetPageClassId(), 0x40000u);
  EXPECT_EQ(app.GetPalette(), nullptr);  // no publication
  EXPECT_EQ(app.PromptMissingFile("x", 0, 0), 1);
  EXPECT_TRUE(app.SelfCheck());
  try {
    // The exception is thrown as a pointer, so the handler catches a pointer to the base class and
    // has to delete the object itself.
    app.ThrowMidiError(5);
    FAIL();
  } catch (ORVWaveErrorException* e) {
    EXPECT_EQ(e->value, 5);
    EXPECT_NE(dynamic_cast<ORVMidiErrorException*>(e), nullptr);
    delete e;
  }
}

TEST_F(PlayerTest, PlayerVerbs) {
  ORVObjectAction beep = MakeAction({0, 0, 1}, 100);
  EXPECT_TRUE(app.ExecuteAction(&beep));
  ORVObjectAction closeView = MakeAction({0, 0, 1}, 104);  // for the views, not the player
  EXPECT_FALSE(app.ExecuteAction(&closeView));
  // A plain action with the go-to verb carries no target page: ignored.
  ORVObjectAction plainGo = MakeAction({0, 0, 1}, 101);
  EXPECT_TRUE(app.ExecuteAction(&plainGo));
  EXPECT_TRUE(app.pagesAsked.empty());
  // This action type carries the page, so the request goes through and becomes the first entry in
  // pagesAsked.
  ORVPlayerGotoPageAction go(orv::action::kGoToPage, ORVObjectCode(0, 4, 3));
  app.ExecuteAction(&go);
  ASSERT_EQ(app.pagesAsked.size(), 1u);
  EXPECT_EQ(app.pagesAsked[0], ORVObjectCode(0, 4, 3));
}

TEST_F(PlayerTest, EscapeBecomesAnExitRequestOnlyWithItsFlag) {
  TestPublication* pub = app.UsePublication();
  pub->settings.flags = 0;
  EXPECT_FALSE(app.HandleEscape());
  EXPECT_FALSE(QuitPosted());
  // With 0x10 alone, neither the password flag 0x40 nor the exit page flag 0x4 is set, so the
  // request runs straight through to the quit message.
  pub->settings.flags = 0x10;
  EXPECT_TRUE(app.HandleEscape());
  EXPECT_TRUE(QuitPosted());
}

struct PasswordCase {
  const char* password;
  const char* entered;
  bool exits;
  bool warned;
};

TEST_F(PlayerTest, ExitPasswordTable) {
  TestPublication* pub = app.UsePublication();
  // The comparison is by case and by whole length: "ABC" and "abcd" are both refused for "abc",
  // with a warning. An empty entry against "abc" is refused silently, while an empty entry against
  // an empty password exits.
  const PasswordCase cases[] = {
      {"abc", "abc", true, false},  {"abc", "ABC", false, true}, {"abc", "", false, false},
      {"", "", true, false},        {"abc", "abcd", false, true}, {"", "x", false, true},
  };
  for (const auto& c : cases) {
    pub->settings.flags = 0x40;
    pub->settings.exitPassword = c.password;
    app.nextEntry = c.entered;
    // The counter runs on through all cases, so a warning shows as a rise, not as a fixed value.
    int warnedBefore = app.wrongPasswordShown;
    ORVObjectAction exit = MakeAction({0, 0, 1}, 103);  // a plain action from a list
    BOOL r = app.Exit(&exit);
    EXPECT_EQ(r != FALSE, c.exits) << c.password << "/" << c.entered;
    EXPECT_EQ(QuitPosted(), c.exits);
    EXPECT_EQ(app.wrongPasswordShown > warnedBefore, c.warned);
    // The open mark must be cleared after refusals too, since an Exit that comes while the
    // question is open is turned down.
    EXPECT_FALSE(app.IsExitDialogOpen());
  }
}

TEST_F(PlayerTest, SecondExitWhileThePasswordIsAskedIsRefused) {
  TestPublication* pub = app.UsePublication();
  pub->settings.flags = 0x40;
  pub->settings.exitPassword = "pw";
  app.nextEntry = "pw";
  // Starts as TRUE so that the check below also fails if the hook never ran.
  BOOL nested = TRUE;
  app.onAsk = [&] {
    ORVObjectAction again = MakeAction({0, 0, 1}, 103);
    nested = app.Exit(&again);
  };
  ORVObjectAction exit = MakeAction({0, 0, 1}, 103);
  EXPECT_TRUE(app.Exit(&exit));
  EXPECT_FALSE(nested);
  EXPECT_EQ(app.passwordAsked, 1);
}

TEST_F(PlayerTest, RequestExitShowsTheExitPageThenExitsAfterTheDelay) {
  TestPublication* pub = app.UsePublication();
  pub->settings.flags = 0x4;
  pub->settings.exitPage = ORVObjectCode(0, 4, 99);
  pub->settings.exitDelay = 2;
  auto* view = new TestView(1);
  app.AppendView(view);
  ORVObjectAction request = MakeAction({0, 0, 1}, 102);  // plain, as action lists store it
  app.ExecuteAction(&request);
  ASSERT_EQ(app.pagesAsked.size(), 1u);
  EXPECT_EQ(app.pagesAsked[0], ORVObjectCode(0, 4, 99));
  EXPECT_FALSE(QuitPosted());
  uint32_t now = timeGetTime();
  // The delay is in seconds: 2 means 2000 ms from the request. The clock is read after the
  // request, so the exit is due no later than now + 2000; 1900 and 2100 leave 100 ms on either
  // side.
  app.Tick(now + 1900);
  EXPECT_FALSE(QuitPosted());
  app.Tick(now + 2100);
  EXPECT_TRUE(QuitPosted());

  // Already on the exit page: straight to the exit.
  view->Show({0, 4, 99});
  app.ExecuteAction(&request);
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(app.pagesAsked.size(), 1u);
}

TEST_F(PlayerTest, ExitDelayOfMinusOneNeverExitsAndHugeDelaysDoNotWrap) {
  TestPublication* pub = app.UsePublication();
  pub->settings.flags = 0x4;
  pub->settings.exitPage = ORVObjectCode(0, 4, 99);
  pub->settings.exitDelay = -1;
  ORVObjectAction request = MakeAction({0, 0, 1}, 102);
  app.ExecuteAction(&request);
  // The exit page is still asked for, but no event is queued that could end the program later.
  EXPECT_EQ(app.GetEventQueue()->GetCount(), 0u);
  pub->settings.exitDelay = 5000000;  // 5e9 ms would wrap 32 bits into "soon"
  app.ExecuteAction(&request);
  app.Tick(timeGetTime() + 100000);
  EXPECT_FALSE(QuitPosted());
  // The queue was empty after the first request, so this one event belongs to the second and is
  // still waiting 100 seconds on.
  EXPECT_EQ(app.GetEventQueue()->GetCount(), 1u);
}

}  // namespace

namespace {

int gDeleted = 0;
// The deleter only counts and frees nothing, because the managers it is given are the addresses of
// local ints. It is passed as a plain function without state, which is why the count is a global
// that the test resets.
template <typename T>
void CountDelete(T*) {
  ++gDeleted;
}

TEST(PlayerManagersTest, AdoptedManagersAreServedAndFreedOnce) {
  gDeleted = 0;
  // Declared outside the block so that they outlive the application, whose destructor calls the
  // deleters.
  int sound = 0, fx = 0, pages = 0, score = 0;  // stand-ins; only their addresses matter
  Recorder soundReceiver({0, 0, 2}), scoreReceiver({0, 0, 4});
  KZList<ORVVariable*, 1> variables;
  {
    TestApp app;
    app.AdoptSoundManager(reinterpret_cast<ORVSoundManager*>(&sound), CountDelete<ORVSoundManager>, &soundReceiver);
    app.AdoptFXManager(reinterpret_cast<ORVFXManager*>(&fx), CountDelete<ORVFXManager>);
    app.AdoptPageManager(reinterpret_cast<ORVPageManager*>(&pages), CountDelete<ORVPageManager>);
    app.AdoptScoreManager(reinterpret_cast<ORVScoreManager*>(&score), CountDelete<ORVScoreManager>, &variables,
                          &scoreReceiver);
    EXPECT_EQ(static_cast<void*>(app.GetSoundManager()), &sound);
    EXPECT_EQ(static_cast<void*>(app.GetFXManager()), &fx);
    EXPECT_EQ(static_cast<void*>(app.GetPageManager()), &pages);
    EXPECT_EQ(static_cast<void*>(app.GetScoreManager()), &score);
    EXPECT_EQ(app.GetVariables(), &variables);
    EXPECT_EQ(app.FindObject({0, 0, 2}, kZero, kZero), &soundReceiver);
    EXPECT_EQ(app.FindObject({0, 0, 4}, kZero, kZero), &scoreReceiver);
    // Replacing a manager frees the one it replaces.
    int sound2 = 0;
    // The receiver is replaced along with the manager: a null one here makes the lookup of (0,0,2)
    // answer null again.
    app.AdoptSoundManager(reinterpret_cast<ORVSoundManager*>(&sound2), CountDelete<ORVSoundManager>, nullptr);
    EXPECT_EQ(gDeleted, 1);
    EXPECT_EQ(app.FindObject({0, 0, 2}, kZero, kZero), nullptr);
  }
  // One from the replacement, then four when the application ends: the second sound manager, FX,
  // pages and score.
  EXPECT_EQ(gDeleted, 5);
}

}  // namespace
