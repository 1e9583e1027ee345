// The page change in this process: which view shows a page, relative
// requests, the history, the deferral while a transition runs, views for
// chapters with windows of their own, and the views' end.
#include "tests/graphics/views/views_fixture.h"

namespace views_test {
namespace {

ORVObjectCode P(int32_t n) { return ORVObjectCode(0, 4, n); }
ORVObjectCode Rel(int32_t n) { return ORVObjectCode(0, 0, n); }

// Chapters [1, 2] and [3] in the main view, chapter 7 with a window of its
// own holding page 70; page 5 (chapter 1) has a held in-transition, page 6
// a held out-transition.
w::Container ThreeChapters() {
  w::Container c(kFileVersion);
  w::Folder& pub = w::AddPublication(c, w::PublicationRecord{});
  w::Folder& one = w::AddChapter(pub, 1);
  w::AddPage(one, 1, Page());
  w::AddPage(one, 2, Page());
  w::PageRecord slowIn = Page();
  slowIn.inName = "Held";
  w::AddPage(one, 5, slowIn);
  w::PageRecord slowOut = Page();
  slowOut.outName = "Held";
  w::AddPage(one, 6, slowOut);
  w::Folder& two = w::AddChapter(pub, 2);
  w::AddPage(two, 3, Page());
  w::ChapterProperties own;
  own.ownWindow = 1;
  own.title = "Seven";
  own.windowWidth = 300;
  own.windowHeight = 200;
  own.windowStyle = 0xCF0000;
  w::Folder& seven = w::AddChapter(pub, 7, own);
  w::AddPage(seven, 70, Page(200, 100));
  return c;
}

class PageChangeTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ASSERT_TRUE(App().Open(ThreeChapters(), "three"));
    path = App().path;
  }
};

TEST_F(PageChangeTest, TheFirstPageMakesTheMainViewAndLaterPagesReuseIt) {
  ASSERT_TRUE(App().Go(P(1)));
  ASSERT_EQ(App().ViewCount(), 1u);
  EXPECT_EQ(App().Shown(1), 1);
  ORVRunView* main = App().View(1);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->IsPageStarted());
  // A request from no known view goes to the last view; a plain chapter's
  // page always to the main view.
  ASSERT_TRUE(App().Go(P(3), ORVObjectCode(0, 3, 99)));
  EXPECT_EQ(App().ViewCount(), 1u);
  EXPECT_EQ(App().View(1), main);
  EXPECT_EQ(App().Shown(1), 3);
}

TEST_F(PageChangeTest, RelativeRequestsFollowThePublicationsOrder) {
  struct Step {
    ORVObjectCode request;
    bool answer;
    int32_t shown;
  } steps[] = {
      {P(1), true, 1},     {Rel(8), true, 2},  // next within the chapter
      {Rel(8), true, 5},   {Rel(8), true, 6},   {Rel(8), true, 3},  // into the next chapter
      {Rel(9), true, 6},   {P(3), true, 3},
      {P(99), false, 3},  // no such page: the view keeps its page
  };
  for (const Step& s : steps) {
    FinishAllEffects();
    App().RunFor(100);
    EXPECT_EQ(App().Go(s.request, ORVObjectCode(0, 3, 1)) != FALSE, s.answer) << s.request.number;
    FinishAllEffects();
    App().RunFor(100);
    EXPECT_EQ(App().Shown(1), s.shown) << s.request.number;
  }
  EXPECT_FALSE(App().notFound.empty());
}

TEST_F(PageChangeTest, HistoryBackAndForwardDoNotPushThePagesAgain) {
  for (int n : {1, 2, 3}) ASSERT_TRUE(App().Go(P(n)));
  const ORVObjectCode main(0, 3, 1);
  ASSERT_TRUE(App().Go(Rel(10), main));
  EXPECT_EQ(App().Shown(1), 2);
  ASSERT_TRUE(App().Go(Rel(10), main));
  EXPECT_EQ(App().Shown(1), 1);
  // At the oldest entry: nothing to go to, the page stays.
  EXPECT_FALSE(App().Go(Rel(10), main));
  EXPECT_EQ(App().Shown(1), 1);
  ASSERT_TRUE(App().Go(Rel(11), main));
  EXPECT_EQ(App().Shown(1), 2);
  ASSERT_TRUE(App().Go(Rel(11), main));
  EXPECT_EQ(App().Shown(1), 3);
  EXPECT_FALSE(App().Go(Rel(11), main));
}

TEST_F(PageChangeTest, AChapterWithItsOwnWindowGetsOneViewReusedAfterwards) {
  ASSERT_TRUE(App().Go(P(1)));
  ASSERT_TRUE(App().Go(P(70), ORVObjectCode(0, 3, 1)));
  ASSERT_EQ(App().ViewCount(), 2u);
  ORVRunView* seven = App().View(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(App().Shown(7), 70);
  EXPECT_EQ(App().Shown(1), 1);
  HWND window = seven->GetWindow();
  ASSERT_TRUE(IsWindow(window));
  char title[32] = {};
  GetWindowText(window, title, sizeof(title));
  EXPECT_STREQ(title, "Seven");
  // Its parent is the main view's window.
  EXPECT_EQ(GetWindow(window, GW_OWNER) ? GetWindow(window, GW_OWNER) : GetParent(window), App().View(1)->GetWindow());
  ASSERT_TRUE(App().Go(P(70), ORVObjectCode(0, 3, 1)));
  EXPECT_EQ(App().ViewCount(), 2u);
  EXPECT_EQ(App().View(7), seven);
}

TEST_F(PageChangeTest, ARequestDuringTheInTransitionWaitsForItsEnd) {
  ASSERT_TRUE(App().Go(P(5)));
  ORVRunView* main = App().View(1);
  ASSERT_NE(main, nullptr);
  // The held in-transition keeps the page from starting.
  EXPECT_FALSE(main->IsTransitionDone());
  App().RunFor(100);
  EXPECT_FALSE(main->IsPageStarted());
  EXPECT_TRUE(App().Go(P(1), ORVObjectCode(0, 3, 1)));
  // The old page is released at once; the new one waits.
  EXPECT_FALSE(main->HasPage());
  App().RunFor(300);
  EXPECT_FALSE(main->HasPage());
  EXPECT_EQ(App().Busy(), 0);
  FinishAllEffects();
  App().RunFor(100);
  EXPECT_EQ(App().Shown(1), 1);
  EXPECT_TRUE(main->IsPageStarted());
}

TEST_F(PageChangeTest, AHistoryStepDeferredByAnOutTransitionIsNotPushedAgain) {
  ASSERT_TRUE(App().Go(P(1)));
  ASSERT_TRUE(App().Go(P(6)));
  // Back from page 6: its held out-transition defers the change.
  ASSERT_TRUE(App().Go(Rel(10), ORVObjectCode(0, 3, 1)));
  EXPECT_FALSE(App().View(1)->HasPage());
  FinishAllEffects();
  App().RunFor(200);
  ASSERT_EQ(App().Shown(1), 1);
  // Page 1 is the oldest entry still: no second copy of it lies behind.
  EXPECT_FALSE(App().Go(Rel(10), ORVObjectCode(0, 3, 1)));
  ASSERT_TRUE(App().Go(Rel(11), ORVObjectCode(0, 3, 1)));
  EXPECT_EQ(App().Shown(1), 6);
}

TEST_F(PageChangeTest, ASynchronousInTransitionRunsToItsEndBeforeThePageStarts) {
  NextEffectSynchronous() = true;
  ASSERT_TRUE(App().Go(P(5)));
  ORVRunView* main = App().View(1);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->IsTransitionDone());
  EXPECT_TRUE(main->IsPageStarted());
  EXPECT_TRUE(LiveEffects().empty());  // run, then deleted
}

TEST_F(PageChangeTest, ClosingTheViewsReleasesTheirPagesAndSparesTheAdoptedWindow) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "VIEWS_TEST_SAVER";
  RegisterClass(&wc);
  HWND saver = CreateWindowEx(0, "VIEWS_TEST_SAVER", "saver", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(saver));
  App().SetSaverWindow(saver);
  App().AttachSaverWindow();
  ASSERT_EQ(App().ViewCount(), 1u);
  ASSERT_TRUE(App().Go(P(1)));
  EXPECT_EQ(App().View(1)->GetWindow(), saver);
  ASSERT_TRUE(App().Go(P(70), ORVObjectCode(0, 3, 1)));
  HWND own = App().View(7)->GetWindow();
  ORVPage* page = nullptr;
  auto* publication = dynamic_cast<ORVPublication*>(App().GetPublication());
  ASSERT_NE(publication, nullptr);
  ASSERT_TRUE(publication->FindPage(P(1), &page));
  EXPECT_EQ(page->GetUseCount(), 1);
  App().CloseViews();
  EXPECT_EQ(App().ViewCount(), 0u);
  EXPECT_EQ(page->GetUseCount(), 0);
  EXPECT_TRUE(IsWindow(saver));
  EXPECT_FALSE(IsWindow(own));
  DestroyWindow(saver);
}

}  // namespace
}  // namespace views_test
