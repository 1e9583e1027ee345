// Pages on publications written by the writer: objects loaded on first use,
// instances per view, start with its events and timed jump, the cache.
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "runtime/chapter.h"
#include "runtime/event_queue.h"
#include "runtime/page.h"
#include "runtime/page_manager.h"
#include "runtime/publication.h"

using namespace document_test;
using namespace orv::writer;

namespace {

// A view that gives up its page's queued actions when it leaves it, as the
// run view does.
class LeavingView : public TestView {
 public:
  LeavingView(DocApp& app, int32_t number) : TestView(number), app(app) {}
  void LeavePage(ORVPageInstance* i) override {
    if (i && app.GetEventQueue()) app.GetEventQueue()->CancelForLocation(code, i->GetPageCode());
    TestView::LeavePage(i);
  }
  DocApp& app;
};

class PageTest : public PublicationReadingTest {};

TEST_F(PageTest, PagePropertiesReadWithAndWithoutATimedJump) {
  Container c(kVersion);
  PublicationRecord pr;
  pr.properties.windowColour = 0xFF0000;
  Folder& chapter = AddChapter(AddPublication(c, pr), 1);
  PageRecord plain;
  plain.name = "Plain";
  plain.soundStops = 5;
  plain.inName = "Fade";
  plain.inRecord = Effect(kFadeType, FadeRecord{250, 5, -1});
  AddPage(chapter, 1, plain);
  PageRecord jumping;
  jumping.windowColour = 0x00FF00;
  jumping.jumpDelay = 2000;
  jumping.jumpTarget = C8(0, 4, 1);
  jumping.soundStops = 2;
  jumping.outName = "Zoom";
  AddPage(chapter, 2, jumping);
  ASSERT_NE(Read(c), nullptr);
  ORVPageProperties* a = Page(1)->GetPageProperties();
  EXPECT_STREQ(a->name.CStrOrEmpty(), "Plain");
  EXPECT_EQ(a->jumpDelay, -1);
  EXPECT_TRUE(a->jumpTarget.Equals(ORVObjectCode(0, 0, 0)));
  EXPECT_EQ(a->soundStops, 5);  // the field after the delay when there is no target
  EXPECT_STREQ(a->inTransition.name.CStrOrEmpty(), "Fade");
  EXPECT_NE(a->inTransition.properties, nullptr);
  EXPECT_EQ(a->outTransition.name.Length(), 0);
  EXPECT_EQ(a->pageRect, ORVRect(0, 0, 640, 480));
  EXPECT_EQ(Page(1)->GetWindowColour(), 0xFF0000u);  // the publication's
  ORVPageProperties* b = Page(2)->GetPageProperties();
  EXPECT_EQ(b->jumpDelay, 2000);
  EXPECT_TRUE(b->jumpTarget.Equals(ORVObjectCode(0, 4, 1)));
  EXPECT_EQ(b->soundStops, 2);
  EXPECT_STREQ(b->outTransition.name.CStrOrEmpty(), "Zoom");
  EXPECT_EQ(Page(2)->GetWindowColour(), 0x00FF00u);
  // No effect is registered yet: a transition is simply left out.
  EXPECT_EQ(Page(1)->CreateInTransition(nullptr, nullptr), nullptr);
  EXPECT_EQ(Page(1)->GetChildCount(), 0);  // objects come with the first use
  EXPECT_STREQ(Page(1)->GetName().CStrOrEmpty(), "Plain");
}

// One chapter of pages 1..n, each with objects (7,1,10p+1) and (7,1,10p+2).
Container Pages(int32_t n, const PageRecord& first = {}) {
  Container c(kVersion);
  Folder& chapter = AddChapter(AddPublication(c, PublicationRecord{}), 1);
  for (int32_t p = 1; p <= n; ++p) {
    PageFolders f = AddPage(chapter, p, p == 1 ? first : PageRecord{});
    AddObjectWithEvents(*f.page, kTestCategory, kTestType, 10 * p + 1, {});
    AddObjectWithEvents(*f.page, kTestCategory, kTestType, 10 * p + 2, {});
  }
  return c;
}

TEST_F(PageTest, ShowingLoadsOnceStartsObjectsAndReleasesBalanced) {
  ASSERT_NE(Read(Pages(2)), nullptr);
  ORVPage* page = Page(1);
  TestView view(1);
  ASSERT_TRUE(page->ShowInView(&view, false));
  EXPECT_EQ(page->GetChildCount(), 2);
  EXPECT_EQ(app.pageManager.GetCount(), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"S11", "S12"}));
  EXPECT_EQ(view.instance, static_cast<ORVPageInstance*>(page));
  EXPECT_EQ(page->GetUseCount(), 1);
  // A second view gets one copy with clones of the objects.
  TestView second(2);
  ASSERT_TRUE(page->ShowInView(&second, false));
  EXPECT_EQ(page->GetInstances().size(), 2u);
  ORVPageInstance* copy = second.instance;
  ASSERT_NE(copy, static_cast<ORVPageInstance*>(page));
  EXPECT_EQ(copy->GetChildCount(), 2);
  EXPECT_NE(copy->ChildAt(0), page->ChildAt(0));
  EXPECT_EQ(app.GetReceiverDirectory()->Find(ORVObjectCode(7, 1, 11), second.code, page->code),
            dynamic_cast<ORVActionReceiver*>(copy->ChildAt(0)));
  EXPECT_EQ(app.pageManager.GetCount(), 1);  // loaded once
  EXPECT_EQ(page->GetUseCount(), 2);
  // Releasing the master's view keeps the copy; releasing the copy's deletes it.
  page->ReleaseFromView(&view);
  EXPECT_EQ(page->GetInstances().size(), 2u);
  EXPECT_EQ(page->GetView(), nullptr);
  page->ReleaseFromView(&second);
  EXPECT_EQ(page->GetInstances().size(), 1u);
  EXPECT_EQ(page->GetUseCount(), 0);
  EXPECT_EQ(page->GetChildCount(), 2);  // still cached
  // A view that does not show the page changes nothing.
  EXPECT_TRUE(page->ReleaseFromView(&view));
  EXPECT_EQ(page->GetUseCount(), 0);
}

TEST_F(PageTest, EnteringStopsTheNamedSoundChannelsInOrder) {
  PageRecord stops;
  stops.soundStops = 5;
  ASSERT_NE(Read(Pages(1, stops)), nullptr);
  TestView view(1), second(2);
  Page(1)->ShowInView(&view, false);
  Page(1)->ShowInView(&second, false);  // a copy: the page's stops still
  std::vector<uint32_t> codes;
  for (const Seen& s : app.executed) {
    if (s.target.Equals(ORVObjectCode(0, 0, 2))) codes.push_back(s.code);
  }
  EXPECT_EQ(codes, (std::vector<uint32_t>{1100, 1102, 1100, 1102}));
  Page(1)->ReleaseFromView(&view);
  Page(1)->ReleaseFromView(&second);
}

TEST_F(PageTest, TheTimedJumpIsPostedOnStartAndDiesWithThePage) {
  PageRecord jump;
  jump.jumpDelay = 2000;
  jump.jumpTarget = C8(0, 4, 2);
  ASSERT_NE(Read(Pages(2, jump)), nullptr);
  LeavingView view(app, 1);
  ASSERT_TRUE(Page(1)->ShowInView(&view, false));
  ASSERT_EQ(app.posted.size(), 1u);
  EXPECT_EQ(app.posted[0].code, 101u);
  EXPECT_EQ(app.posted[0].delay, 2000u);
  EXPECT_TRUE(app.posted[0].view.Equals(view.code));
  EXPECT_TRUE(app.posted[0].page.Equals(ORVObjectCode(0, 4, 1)));
  app.RunFor(1900);
  EXPECT_TRUE(app.pagesAsked.empty());
  app.RunFor(200);
  ASSERT_EQ(app.pagesAsked.size(), 1u);
  EXPECT_TRUE(app.pagesAsked[0].Equals(ORVObjectCode(0, 4, 2)));
  // Shown again and left before the jump is due: it never runs.
  Page(1)->ReleaseFromView(&view);
  Page(1)->ShowInView(&view, false);
  app.RunFor(500);
  Page(1)->ReleaseFromView(&view);
  app.RunFor(3000);
  EXPECT_EQ(app.pagesAsked.size(), 1u);
}

// Page 1's events: event 0 sets V to "yes" at once; event 1 goes to page 2
// after 500 ms when V is "yes" (or, negated, when it is not).
Container ConditionalJump(uint16_t op) {
  Container c(kVersion);
  Folder& chapter = AddChapter(AddPublication(c, PublicationRecord{}), 1);
  PageRecord r;
  r.mapIndices = {0, 1};
  PageFolders f = AddPage(chapter, 1, r);
  AddAutoStartTrigger(*f.map);
  AddAutoStartTrigger(*f.map);
  AddSetVariable(AddEvent(*f.events, {0}), "V", "yes", true, true);
  Folder& gated = AddEvent(*f.events, {500});
  AddGotoPage(gated, C8(0, 4, 2), true);
  AddCondition(gated, {op, "v", "YES"}, kVersion);
  AddPage(chapter, 2);
  return c;
}

TEST_F(PageTest, ConditionsAreTestedWhenTheActionIsDue) {
  for (uint16_t op : {uint16_t(2), uint16_t(0x102)}) {
    DocApp local;
    file = std::make_unique<TempFile>(ConditionalJump(op));
    publication = local.Open(file->path);
    ASSERT_NE(publication, nullptr);
    TestView view(1);
    ORVPage* page = nullptr;
    publication->FindPage(ORVObjectCode(0, 4, 1), &page);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->ShowInView(&view, false));
    // At firing time V is still empty.
    EXPECT_STREQ(local.Variable("V")->GetText(), "");
    local.RunFor(1000);
    EXPECT_STREQ(local.Variable("V")->GetText(), "yes");
    EXPECT_EQ(local.pagesAsked.size(), op == 2 ? 1u : 0u) << op;
    page->ReleaseFromView(&view);
  }
}

TEST_F(PageTest, FiredActionsCarryTheInstancesAddress) {
  Container c(kVersion);
  Folder& chapter = AddChapter(AddPublication(c, PublicationRecord{}), 1);
  PageRecord r;
  r.mapIndices = {0};
  PageFolders f = AddPage(chapter, 1, r);
  AddAutoStartTrigger(*f.map);
  AddGotoPage(AddEvent(*f.events, {0}), C8(0, 4, 1), true);
  ASSERT_NE(Read(c), nullptr);
  app.recordOnly = true;
  TestView view(1), second(2);
  Page(1)->ShowInView(&view, false);
  Page(1)->ShowInView(&second, false);
  ASSERT_EQ(app.posted.size(), 2u);
  EXPECT_TRUE(app.posted[0].view.Equals(view.code));
  EXPECT_TRUE(app.posted[1].view.Equals(second.code));
  EXPECT_TRUE(app.posted[1].page.Equals(ORVObjectCode(0, 4, 1)));
  Page(1)->ReleaseFromView(&view);
  Page(1)->ReleaseFromView(&second);
}

TEST_F(PageTest, ThePurgeUnloadsTheOldestUnusedPageBeyondTen) {
  ASSERT_NE(Read(Pages(12)), nullptr);
  // Page 1 is loaded first and stays in use.
  ASSERT_TRUE(Page(1)->LockPage());
  for (int32_t p = 2; p <= 10; ++p) {
    ASSERT_TRUE(Page(p)->LockPage());
    Sleep(5);
    Page(p)->UnlockPage();
  }
  EXPECT_EQ(app.pageManager.GetCount(), 10);
  app.pageManager.Purge();
  EXPECT_EQ(app.pageManager.GetCount(), 10);  // ten stay
  ASSERT_TRUE(Page(11)->LockPage());
  Page(11)->UnlockPage();
  ASSERT_TRUE(Page(2)->LockPage());  // loaded long ago: still the oldest
  Page(2)->UnlockPage();
  app.pageManager.Purge();
  EXPECT_EQ(app.pageManager.GetCount(), 10);
  EXPECT_EQ(Page(1)->GetChildCount(), 2);  // in use, kept
  EXPECT_EQ(Page(2)->GetChildCount(), 0);  // oldest unused, unloaded
  EXPECT_FALSE(app.pageManager.IsLoaded(Page(2)));
  app.pageManager.Purge();  // one per pass, and only above ten
  EXPECT_EQ(app.pageManager.GetCount(), 10);
  // Reloading reads the objects again, once.
  ASSERT_TRUE(Page(2)->LockPage());
  EXPECT_EQ(Page(2)->GetChildCount(), 2);
  ASSERT_TRUE(Page(12)->LockPage());
  app.pageManager.Purge();
  EXPECT_EQ(Page(3)->GetChildCount(), 0);
  // Everything left in use: nothing goes.
  for (int32_t p = 4; p <= 11; ++p) ASSERT_TRUE(Page(p)->LockPage());
  ASSERT_TRUE(Page(3)->LockPage());
  int32_t before = app.pageManager.GetCount();
  app.pageManager.Purge();
  EXPECT_EQ(app.pageManager.GetCount(), before);
  for (int32_t p = 1; p <= 12; ++p) Page(p)->UnlockPage();
}

TEST_F(PageTest, APageWhoseObjectsCannotBeReadCannotBeShown) {
  Container c = Pages(1);
  // A second publication file that lacks the page's folder.
  ASSERT_NE(Read(c), nullptr);
  Container other(kVersion);
  AddChapter(AddPublication(other, PublicationRecord{}), 1);
  TempFile gone(other);
  ORVExternalResourceIdentifier id;
  id.fileName = gone.path.c_str();
  app.MakePublicationFile(id);
  TestView view(1);
  EXPECT_FALSE(Page(1)->ShowInView(&view, false));
  EXPECT_EQ(Page(1)->GetUseCount(), 0);
  EXPECT_EQ(app.pageManager.GetCount(), 0);
  EXPECT_EQ(Page(1)->GetChildCount(), 0);
}

TEST_F(PageTest, PreloadVisitsTheNextThreePages) {
  Container c(kVersion);
  Folder& chapter = AddChapter(AddPublication(c, PublicationRecord{}), 1);
  for (int32_t p = 1; p <= 6; ++p) AddPage(chapter, p).page->Object(kTestCategory, 2, p);
  ASSERT_NE(Read(c), nullptr);
  Page(1)->PreloadNextPage();
  EXPECT_EQ(app.pageManager.GetCount(), 3);
  for (int32_t p = 2; p <= 4; ++p) {
    auto* r = dynamic_cast<TestResource*>(Page(p)->ChildAt(0));
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->pages.size(), 1u);
    EXPECT_TRUE(r->pages[0].Equals(ORVObjectCode(0, 4, p)));
    EXPECT_EQ(Page(p)->GetUseCount(), 0);
  }
  EXPECT_EQ(Page(5)->GetChildCount(), 0);
}

}  // namespace
