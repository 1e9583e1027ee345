// Publications written by the writer: the publication record, chapters and
// their random requests, pages and their instances, the page cache.
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "runtime/action_list.h"
#include "runtime/chapter.h"
#include "runtime/event_queue.h"
#include "runtime/page.h"
#include "runtime/page_manager.h"
#include "runtime/publication.h"
#include "runtime/trigger.h"

using namespace document_test;
using namespace orv::writer;

namespace {

// Builds publication files with the writer, reads them through Read and checks the runtime objects
// that come out. The usual path is a Container, then AddPublication, AddChapter and AddPage, then
// Read, whose result is kept in the fixture's publication. Damage is made by cutting a record
// short with keep or by stating a length larger than the folder holds. A null result from Read
// means the whole file was refused; damage to a chapter, page or event costs only that part. Some
// tests then change the tree of chapters and pages in memory and repeat the lookups.
constexpr int16_t kObj = kTestType;

class PublicationTest : public PublicationReadingTest {};

TEST_F(PublicationTest, ThePublicationRecordReadsBack) {
  Container c(kVersion);
  PublicationRecord r;
  r.colourDepth = 8;
  // More entries than an 8 bit palette can use: 300 are written and the reader keeps 256.
  r.palette = std::vector<uint32_t>(300, 0x00112233u);
  r.dictionary = {1, 2, 3, 4, 5};
  r.browserFlag = 1;
  PublicationProperties& p = r.properties;
  p.caption = 0;
  p.title = "Show";
  p.border = 0;
  p.positionX = 50;
  p.positionY = 25;
  p.clientWidth = 320;
  p.clientHeight = 200;
  p.fullScreen = 0;
  p.windowStyle = 0x10000;
  p.flags = 0x15;
  p.idleSeconds = 42;
  p.idlePage = C8(0, 4, 2);
  p.exitPage = C8(0, 4, 3);
  p.exitDelay = -1;
  p.exitPassword = "secret";
  p.displayMode = 2;
  p.cursor = {"hand.cur", 1, 0};
  // The percent sign and digits must come back as written; the reader does not decode the name.
  p.busyCursor = {"%7F02", -1, 0};
  p.windowColour = 0xFF0000;
  p.characterSet = 204;
  AddPublication(c, r);
  publication = Read(c);
  ASSERT_NE(publication, nullptr);
  EXPECT_TRUE(publication->code.Equals(ORVObjectCode(0, 1, 0)));
  EXPECT_EQ(publication->GetColourDepth(), 8);
  EXPECT_EQ(publication->GetPaletteEntries().size(), 256u);
  EXPECT_EQ(publication->GetSearchDictionary(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(publication->GetBrowserContainerFlag(), 1);
  auto* q = publication->GetPublicationProperties();
  EXPECT_EQ(q->caption, 0);
  EXPECT_STREQ(q->title.CStrOrEmpty(), "Show");
  EXPECT_EQ(q->clientWidth, 320);
  EXPECT_EQ(q->flags, 0x15u);
  EXPECT_EQ(q->idleSeconds, 42u);
  EXPECT_TRUE(q->exitPage.Equals(ORVObjectCode(0, 4, 3)));
  EXPECT_EQ(q->exitDelay, -1);
  EXPECT_STREQ(q->exitPassword.CStrOrEmpty(), "secret");
  EXPECT_EQ(q->displayMode, 2);
  EXPECT_STREQ(q->cursor.fileName.CStrOrEmpty(), "hand.cur");
  EXPECT_STREQ(q->busyCursor.fileName.CStrOrEmpty(), "%7F02");
  EXPECT_EQ(q->windowColour, 0xFF0000u);
  // Reading a publication also sets the character set held by the text module, outside the
  // publication object. Text handling after a read depends on it.
  EXPECT_EQ(orv::text::GetPublicationCharacterSet(), 204);
  // The settings give the same values in the form the player works with, so the flags and the idle
  // page must agree with the properties above.
  const ORVPublicationSettings& s = publication->GetSettings();
  EXPECT_EQ(s.flags, 0x15u);
  EXPECT_TRUE(s.idlePage.Equals(ORVObjectCode(0, 4, 2)));
  // 0x15 is 0x10 + 0x4 + 0x1, and 0x10 is the bit that lets Escape exit.
  EXPECT_TRUE(publication->EscapeExits());
  EXPECT_FALSE(publication->CloseBoxExits());
  uint32_t style = 0;
  publication->GetWindowStyle(style);
  // For this window without a caption the stored style comes back unchanged, with no bits added.
  EXPECT_EQ(style, 0x10000u);
}

TEST_F(PublicationTest, PropertiesEndingAfterTheWindowStyleTakeTheFileDefaults) {
  Container c(kVersion);
  PublicationRecord r;
  r.properties.title = "T";
  r.properties.flags = 0x30;
  // In file order: caption 1, title 4 + 1, border 4, position 8, client size 8, two single bytes,
  // window style 4. That makes 32 bytes, so the record stops just before the flags. A longer title
  // would need a larger sum.
  r.properties.keep = 1 + 4 + 1 + 4 + 8 + 8 + 1 + 1 + 4;
  AddPublication(c, r);
  publication = Read(c);
  ASSERT_NE(publication, nullptr);
  auto* q = publication->GetPublicationProperties();
  // The value written and the constructor's value are both 0x30, so only a default set by the
  // reader itself can give 0. The last check of the test pins the constructor's value to keep this
  // meaningful.
  EXPECT_EQ(q->flags, 0u);  // not the constructor's 0x30
  EXPECT_EQ(q->idleSeconds, 600u);
  EXPECT_TRUE(q->idlePage.Equals(ORVObjectCode(0, 0, 0)));
  EXPECT_EQ(q->exitDelay, 30);
  EXPECT_EQ(q->exitPassword.Length(), 0);
  EXPECT_EQ(q->windowColour, 0u);
  EXPECT_EQ(q->characterSet, 0);
  EXPECT_EQ(ORVPublication::ORVPublicationProperties().flags, 0x30u);
}

TEST_F(PublicationTest, WhatIsNoPublication) {
  {
    // The cursors are required.
    Container c(kVersion);
    PublicationRecord r;
    r.properties.withCursors = false;
    AddPublication(c, r);
    EXPECT_EQ(Read(c), nullptr);
  }
  {
    // The folder keeps the fixed code (0,1,0).
    Container c(kVersion);
    PublicationRecord r;
    // Everything else in the record is valid, so the number alone causes the refusal.
    r.number = 3;
    AddPublication(c, r);
    EXPECT_EQ(Read(c), nullptr);
  }
  {
    // A dictionary length the file cannot back fails without allocating it.
    Container c(kVersion);
    PublicationRecord r;
    AddPublication(c, r);
    Container bad(kVersion);
    Folder& pub = bad.Slot(0).Object(0, 1, 0);
    pub.Data(Record().U32(24));
    // The length claims 0xFFFFFFF0 bytes, just under 4 GiB, while only one 32-bit value follows.
    // It has to be compared with what is left in the folder before any buffer is sized from it.
    pub.Unnamed().Data(Record().U32(0xFFFFFFF0u).U32(1));
    EXPECT_EQ(Read(bad), nullptr);
  }
}

// Chapters [A,B], [], [C], [D] as pages 1 to 4, a bad page between.
Container Lookups() {
  Container c(kVersion);
  Folder& pub = AddPublication(c, PublicationRecord{});
  Folder& first = AddChapter(pub, 1);
  AddPage(first, 1);
  PageRecord broken;
  // The page has number 9 and stands between 1 and 2. Since it is dropped, the step from 1 must
  // lead to 2.
  broken.keep = 10;  // the rectangle cut: skipped and counted
  AddPage(first, 9, broken);
  AddPage(first, 2);
  AddChapter(pub, 2);
  AddPage(AddChapter(pub, 3), 3);
  ChapterProperties cut;
  // Three bytes do not even cover the first field, so the chapter is dropped and page 5 goes with
  // it.
  cut.keep = 3;
  AddPage(AddChapter(pub, 5, cut), 5);  // a chapter whose record fails
  AddPage(AddChapter(pub, 4), 4);
  return c;
}

TEST_F(PublicationTest, PageLookupsWalkChaptersInOrderWithoutWrapping) {
  Container c = Lookups();
  publication = Read(c);
  ASSERT_NE(publication, nullptr);
  // Five chapters were written and the cut one is gone. The empty chapter 2 still counts.
  EXPECT_EQ(publication->GetChapters().size(), 4u);
  ORVPage* page = nullptr;
  EXPECT_FALSE(publication->FindPage(ORVObjectCode(0, 4, 9), &page));
  EXPECT_FALSE(publication->FindPage(ORVObjectCode(0, 4, 5), &page));
  // A 0 in the last column means no page. From 2 the next chapter is empty, and the walk stops
  // there instead of going on to 3; from 3 backwards it stops for the same reason. From 3 to 4 the
  // two chapters are neighbours, because the cut chapter between them was never loaded. Page 99 is
  // unknown and has no neighbours.
  struct { int32_t from; bool next; int32_t to; } cases[] = {
      {1, true, 2}, {2, true, 0}, {3, true, 4}, {4, true, 0}, {4, false, 3}, {3, false, 0},
      {2, false, 1}, {1, false, 0}, {99, true, 0},
  };
  for (auto& k : cases) {
    // Cleared for each case, so a pointer left by an earlier lookup cannot pass for a result.
    page = nullptr;
    BOOL found = k.next ? publication->NextPage(ORVObjectCode(0, 4, k.from), &page)
                        : publication->PreviousPage(ORVObjectCode(0, 4, k.from), &page);
    EXPECT_EQ(found != 0, k.to != 0) << k.from << (k.next ? " next" : " previous");
    if (k.to) {
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->code.number, k.to);
    }
  }
  EXPECT_TRUE(publication->GetFirstPageCode().Equals(ORVObjectCode(0, 4, 1)));
}

// Lookups answer from what the chapters hold now: pages added, removed or
// loaded after earlier lookups, and codes that appear twice.
TEST_F(PublicationTest, PageLookupsFollowTheChaptersAsTheyChange) {
  Container c(kVersion);
  Folder& pub = AddPublication(c, PublicationRecord{});
  Folder& one = AddChapter(pub, 1);
  AddPage(one, 1);
  AddPage(one, 2);
  AddPage(AddChapter(pub, 2), 3);
  publication = Read(c);
  ASSERT_NE(publication, nullptr);
  // Both helpers turn a failed lookup into 0, a number no page here uses.
  auto next = [&](int32_t from) {
    ORVPage* page = nullptr;
    return publication->NextPage(ORVObjectCode(0, 4, from), &page) ? page->code.number : 0;
  };
  auto previous = [&](int32_t from) {
    ORVPage* page = nullptr;
    return publication->PreviousPage(ORVObjectCode(0, 4, from), &page) ? page->code.number : 0;
  };
  EXPECT_EQ(next(2), 3);
  std::vector<ORVChapter*> chapters = publication->GetChapters();
  ASSERT_EQ(chapters.size(), 2u);
  // A page appended to the first chapter comes between 2 and 3.
  chapters[0]->InsertAfter(new ORVPlayerPage(orv::classid::kPage, 7), nullptr);
  // InsertAfter with a null position appends, so the order went from 1,2 | 3 to 1,2,7 | 3. Any
  // order remembered from the first lookup would still answer 3 here.
  EXPECT_EQ(next(2), 7);
  EXPECT_EQ(next(7), 3);
  EXPECT_EQ(previous(3), 7);
  ORVPage* found = nullptr;
  EXPECT_TRUE(publication->FindPage(ORVObjectCode(0, 4, 7), &found));
  // Removed again, it is gone from every lookup.
  ORVRecursiveObjectContainer* removed = chapters[0]->Remove(found, FALSE);
  ASSERT_EQ(removed, found);
  delete found;
  EXPECT_FALSE(publication->FindPage(ORVObjectCode(0, 4, 7), &found));
  EXPECT_EQ(next(2), 3);
  // Loading a page's objects changes no lookup.
  ASSERT_TRUE(publication->FindPage(ORVObjectCode(0, 4, 1), &found));
  // Page 50 is hung below page 1, not below a chapter. Lookups take only a chapter's direct
  // children as pages, so 50 is not found and 1 is still followed by 2.
  found->InsertAfter(new ORVPlayerPage(orv::classid::kPage, 50), nullptr);
  EXPECT_EQ(next(1), 2);
  EXPECT_FALSE(publication->FindPage(ORVObjectCode(0, 4, 50), &found));
  // A code held twice: the first is found and stepped from forwards, the
  // last backwards, as the walks in each direction meet them.
  chapters[1]->InsertAfter(new ORVPlayerPage(orv::classid::kPage, 1), nullptr);
  // The order is now 1,2 | 3,1. Forwards the first 1 counts, so 2 follows it; backwards the last 1
  // counts, so 3 comes before it.
  ASSERT_TRUE(publication->FindPage(ORVObjectCode(0, 4, 1), &found));
  EXPECT_EQ(found->GetParent(), chapters[0]);
  EXPECT_EQ(next(1), 2);
  EXPECT_EQ(previous(1), 3);
  // A chapter added at the end continues the walk.
  auto* added = new ORVPlayerChapter(orv::classid::kChapter, 9);
  added->InsertAfter(new ORVPlayerPage(orv::classid::kPage, 90), nullptr);
  publication->InsertAfter(added, nullptr);
  EXPECT_EQ(next(1), 2);
  ORVPage* last = nullptr;
  ASSERT_TRUE(publication->FindPage(ORVObjectCode(0, 4, 90), &last));
  EXPECT_EQ(previous(90), 1);
}

TEST_F(PublicationTest, TheFirstPageMayComeFromALaterChapter) {
  Container c(kVersion);
  Folder& pub = AddPublication(c, PublicationRecord{});
  // The first chapter is left empty. The search for the first page goes on past it, unlike
  // NextPage, which stops at an empty chapter.
  AddChapter(pub, 1);
  AddPage(AddChapter(pub, 2), 7);
  publication = Read(c);
  ASSERT_NE(publication, nullptr);
  EXPECT_TRUE(publication->GetFirstPageCode().Equals(ORVObjectCode(0, 4, 7)));
}

TEST_F(PublicationTest, WindowRectangles) {
  const int32_t sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const int32_t cap = GetSystemMetrics(SM_CYCAPTION), frame = GetSystemMetrics(SM_CXFRAME),
                yframe = GetSystemMetrics(SM_CYFRAME), border = GetSystemMetrics(SM_CXBORDER);
  // px and py are percentages of the free screen space, not pixels. Full screen ignores caption,
  // border and position and gives the whole screen at 0,0. With a caption the frame width is used
  // even for border 1; without one, border 1 takes the thin border and 7 the frame. The
  // publication adds the horizontal metric to its height as well.
  struct { uint8_t full, caption; uint32_t border; int32_t px, py; int32_t w, h; } cases[] = {
      {1, 1, 1, 50, 50, sw, sh},
      {0, 1, 0, 0, 0, 320 + 2 * frame, 200 + cap + 2 * frame},
      {0, 1, 1, 50, 100, 320 + 2 * frame, 200 + cap + 2 * frame},  // frame metrics with a caption
      {0, 0, 1, 100, 0, 320 + 2 * border, 200 + 2 * border},
      {0, 0, 7, 50, 50, 320 + 2 * frame, 200 + 2 * frame},  // undefined borders as border 0
  };
  for (auto& k : cases) {
    Container c(kVersion);
    PublicationRecord r;
    r.properties.fullScreen = k.full;
    r.properties.caption = k.caption;
    r.properties.border = k.border;
    r.properties.positionX = k.px;
    r.properties.positionY = k.py;
    r.properties.clientWidth = 320;
    r.properties.clientHeight = 200;
    AddPublication(c, r);
    publication = Read(c);
    ASSERT_NE(publication, nullptr);
    int32_t x, y, w, h;
    EXPECT_TRUE(publication->GetWindowRect(x, y, w, h));
    EXPECT_EQ(w, k.w);
    EXPECT_EQ(h, k.h);
    // The expected value uses the same float steps in the same order, because the result is cut to
    // an integer and another order could round to a neighbouring pixel. With 1000 pixels free and
    // 50 percent, the window starts at 500.
    EXPECT_EQ(x, k.full ? 0 : int32_t(float(sw - w) * 0.01f * float(k.px)));
    EXPECT_EQ(y, k.full ? 0 : int32_t(float(sh - h) * 0.01f * float(k.py)));
  }
  // A chapter's own window with border 1 and a caption uses the vertical frame.
  Container c(kVersion);
  Folder& pub = AddPublication(c, PublicationRecord{});
  ChapterProperties own;
  // Without this mark the chapter would have no window of its own, and the size, title and style
  // below are about that window.
  own.ownWindow = 1;
  own.border = 1;
  own.windowWidth = 300;
  own.windowHeight = 100;
  own.title = "Own";
  own.windowStyle = 0x1;
  AddPage(AddChapter(pub, 2, own), 1);
  publication = Read(c);
  ASSERT_NE(publication, nullptr);
  ORVChapter* chapter = publication->GetChapters().at(0);
  int32_t x, y, w, h;
  ASSERT_TRUE(chapter->GetWindowRect(x, y, w, h));
  EXPECT_EQ(w, 300 + 2 * frame);
  EXPECT_EQ(h, 100 + cap + 2 * yframe);
  uint32_t style = 0;
  chapter->GetWindowStyle(style);
  // The chapter's style is the stored 0x1 with further bits added, whereas the uncaptioned
  // publication window gave back just what was stored.
  EXPECT_EQ(style, 0x80C00000u | 0xB00000u | 0x1u);
  ORVString title;
  bool captioned = false;
  chapter->GetTitle(title, captioned);
  EXPECT_TRUE(captioned);
  EXPECT_STREQ(title.CStrOrEmpty(), "Own");
  ORVRect limit;
  chapter->GetClientRect(limit);
  // The client limit does not follow the 300 by 100 window set above.
  EXPECT_EQ(limit, ORVRect(0, 0, 640, 480));
}

TEST_F(PublicationTest, RandomRequestsNeverAnswerTheShownPageUnlessItIsAlone) {
  Container c(kVersion);
  Folder& pub = AddPublication(c, PublicationRecord{});
  // The only page of its chapter may be answered although it is the one shown; otherwise the
  // request could never succeed.
  AddPage(AddChapter(pub, 1), 1);
  Folder& two = AddChapter(pub, 2);
  AddPage(two, 2);
  AddPage(two, 3);
  Folder& five = AddChapter(pub, 3);
  for (int32_t n = 10; n < 15; ++n) AddPage(five, n);
  publication = Read(c);
  ASSERT_NE(publication, nullptr);
  std::vector<ORVChapter*> chapters = publication->GetChapters();
  ORVPage* page = nullptr;
  ASSERT_TRUE(chapters[0]->RandomPage(ORVObjectCode(0, 4, 1), &page));
  EXPECT_EQ(page->code.number, 1);
  ASSERT_TRUE(chapters[0]->NextRandomPage(ORVObjectCode(0, 4, 1), &page));
  EXPECT_EQ(page->code.number, 1);
  // With two pages and one of them shown, only the other is allowed, so the answer is certain in
  // spite of the random draw.
  ASSERT_TRUE(chapters[1]->RandomPage(ORVObjectCode(0, 4, 2), &page));
  EXPECT_EQ(page->code.number, 3);
  ASSERT_TRUE(chapters[1]->NextRandomPage(ORVObjectCode(0, 4, 2), &page));
  EXPECT_EQ(page->code.number, 3);
  ORVObjectCode shown(0, 4, 10);
  // Fifty draws run past the end of a five page order many times. The check therefore also covers
  // the seam, where the last page of one order could come first in the next.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(chapters[2]->NextRandomPage(shown, &page));
    EXPECT_FALSE(page->code.Equals(shown));
    // The page just drawn becomes the shown one, as it would in the player.
    shown = page->code;
  }
  // A page added between requests rebuilds the order.
  auto* extra = new ORVPlayerPage(orv::classid::kPage, 20);
  chapters[1]->InsertAfter(extra, nullptr);
  ASSERT_TRUE(chapters[1]->NextRandomPage(ORVObjectCode(0, 4, 2), &page));
  // The order made for the earlier request held two pages. A count of 3 shows that it was made
  // again and not just continued.
  EXPECT_EQ(chapters[1]->GetRandomOrder()->GetCount(), 3);
  // Every page with the shown code (a damaged file): the draws end.
  Folder& same = AddChapter(pub, 4);
  (void)same;
  ORVPlayerChapter dup(orv::classid::kChapter, 9);
  // All three pages have the code that is shown, so drawing until a different code turns up would
  // never end. The request must give up and still answer a page.
  for (int i = 0; i < 3; ++i) dup.InsertAfter(new ORVPlayerPage(orv::classid::kPage, 5), nullptr);
  EXPECT_TRUE(dup.RandomPage(ORVObjectCode(0, 4, 5), &page));
  ORVPlayerChapter none(orv::classid::kChapter, 8);
  // A chapter without pages answers FALSE to both kinds of request.
  EXPECT_FALSE(none.RandomPage(ORVObjectCode(0, 4, 5), &page));
  EXPECT_FALSE(none.NextRandomPage(ORVObjectCode(0, 4, 5), &page));
}

TEST_F(PublicationTest, ChapterRecordsEndingEarly) {
  // maximum size 8, own window 1, caption 1, title 4+1, border 4, position 8,
  // window size 8, style 4, keep aspect 1.
  struct { size_t keep; bool valid; uint32_t style; int32_t windowWidth; } cases[] = {
      {SIZE_MAX, true, 0x2, 300}, {39, true, 0x2, 300}, {35, true, 0, 300},
      {31, true, 0, 300}, {27, true, 0, 0}, {15, false, 0, 0}, {9, false, 0, 0},
  };
  // The running ends of the fields are 8, 9, 10, 15, 19, 27, 35, 39 and 40. So 39 loses only the
  // aspect byte and 35 the style too. 31 cuts the window size in half: the width is still read. At
  // 27 the width falls back to 0, but the chapter stays valid. 15 ends before the border and 9
  // before the caption, and both lose the chapter.
  for (auto& k : cases) {
    Container c(kVersion);
    Folder& pub = AddPublication(c, PublicationRecord{});
    ChapterProperties p;
    p.title = "C";
    p.windowWidth = 300;
    p.windowStyle = 0x2;
    p.keepAspect = 1;
    p.keep = k.keep;
    AddPage(AddChapter(pub, 1, p), 1);
    publication = Read(c);
    ASSERT_NE(publication, nullptr);
    std::vector<ORVChapter*> chapters = publication->GetChapters();
    ASSERT_EQ(chapters.size(), k.valid ? 1u : 0u) << k.keep;
    // A dropped chapter leaves nothing to look at; the remaining checks need chapters[0].
    if (!k.valid) continue;
    auto* q = chapters[0]->GetChapterProperties();
    EXPECT_EQ(q->windowStyle, k.style) << k.keep;
    EXPECT_EQ(q->windowClientSize.x, k.windowWidth) << k.keep;
    // The aspect byte is the very last one, so only the uncut record has it.
    EXPECT_EQ(q->keepAspect, k.keep == SIZE_MAX ? 1 : 0) << k.keep;
    EXPECT_STREQ(q->title.CStrOrEmpty(), "C");
  }
}

}  // namespace

namespace {

// A publication whose first page has three events, the middle one damaged
// as `damage` says; a second page follows.
Container WithDamagedEvent(const std::function<void(Folder& list)>& damage) {
  Container c(kVersion);
  Folder& pub = AddPublication(c, PublicationRecord{});
  Folder& chapter = AddChapter(pub, 1);
  PageFolders page = AddPage(chapter, 1);
  AddGotoPage(AddEvent(*page.events, {10}), {0, 4, 2}, true);
  // The damage is written into the same list between events 10 and 30, so that a sound event
  // stands on each side. The one after it shows whether the reader finds its way back to the right
  // place.
  damage(*page.events);
  AddGotoPage(AddEvent(*page.events, {30}), {0, 4, 2}, true);
  AddPage(chapter, 2);
  return c;
}

// One damaged record costs that record, never the publication.
TEST_F(PublicationTest, ADamagedRecordCostsOnlyThatRecord) {
  struct Case {
    const char* name;
    std::function<void(Folder&)> damage;
    // A damaged event keeps its place in the list; this column tells how many of its actions
    // survive.
    int32_t middleActions;  // actions the damaged event keeps
  };
  const Case cases[] = {
      {"event data past its folder",
       [](Folder& list) {
         Folder& e = list.Class(3, 0);
         // The stated length runs 0x100000 bytes past the real data. The event's data then covers
         // the action folder written after it, so the event is left without actions.
         e.Data(Record().I32(20), 0x100000);
         AddGotoPage(e, {0, 4, 2}, true);
       },
       0},
      {"action data past its folder",
       [](Folder& list) {
         Folder& e = AddEvent(list, {20});
         GotoPageRecord g;
         g.common.target = {0, 0, 1};
         g.common.code = 101;
         g.targetPage = {0, 4, 2};
         // Here the event's own data is intact and only one action overstates its length. The
         // count of 2 shows that the damaged action is kept along with the one written after it.
         e.Class(kActionCategory, kGotoPageType).Data(Encode(g, true), 0x100000);
         AddGotoPage(e, {0, 4, 1}, true);
       },
       2},
      {"sub-folder before the event's data past its folder",
       [](Folder& list) {
         Folder& e = list.Class(3, 0);
         // The false length belongs to a folder written ahead of the event's data, so the data
         // behind it is out of reach. The event stays in the list with no actions.
         e.Class(kActionCategory, kGotoPageType).LengthDelta(0x100000);
         e.Data(Record().I32(20));
       },
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    publication = Read(WithDamagedEvent(k.damage));
    ASSERT_NE(publication, nullptr);
    ORVPage* first = Page(1);
    ASSERT_NE(first, nullptr);
    // The next page must load as well: a false length inside one event may not carry the reader
    // out of the page it belongs to.
    ASSERT_NE(Page(2), nullptr);
    const ORVEventList& events = first->GetPageProperties()->events;
    ASSERT_EQ(events.GetCount(), 3);
    // An event that got no actions may have no list at all, so a null list counts as 0.
    auto actions = [&](int32_t i) { return events.At(i)->GetActions() ? events.At(i)->GetActions()->GetCount() : 0; };
    EXPECT_EQ(actions(0), 1);
    EXPECT_EQ(actions(1), k.middleActions);
    EXPECT_EQ(actions(2), 1);
  }
}

// Damage to the publication's own record still refuses the file.
TEST_F(PublicationTest, ADamagedPublicationRecordRefusesTheFile) {
  Container c(kVersion);
  Folder& pub = c.Slot(0).Object(0, 1, 0);
  pub.Data(Record().U32(24), 0x100000);  // the record swallows every sub-folder
  pub.Unnamed().Data(Record().U32(0));
  EXPECT_EQ(Read(c), nullptr);
}

// Window placement with client sizes and positions at the ends of the
// int32 range: computed without overflow, kept to the int32 range.
TEST_F(PublicationTest, ExtremeWindowSizesStayInRange) {
  const int32_t sw = GetSystemMetrics(SM_CXSCREEN);
  const int32_t frame = GetSystemMetrics(SM_CXFRAME);
  // Adding two frames to INT32_MAX stays at INT32_MAX, while INT32_MIN + 2 * frame still fits and
  // is kept. At 100 percent the smallest width leaves more free space than an int32 can hold, so x
  // stops at INT32_MAX. In the last two rows the size is ordinary and the percentage alone drives
  // x to the ends of the range.
  struct { int32_t width, percent, w, x; } cases[] = {
      {INT32_MAX, 0, INT32_MAX, 0},
      {INT32_MIN, 0, INT32_MIN + 2 * frame, 0},
      {INT32_MIN, 100, INT32_MIN + 2 * frame, INT32_MAX},  // free space past the range
      {INT32_MAX, 100, INT32_MAX, int32_t(float(int64_t(sw) - INT32_MAX) * 0.01f * 100.0f)},
      {100, INT32_MIN, 100 + 2 * frame, INT32_MIN},
      {100, INT32_MAX, 100 + 2 * frame, INT32_MAX},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << " at " << k.percent);
    Container c(kVersion);
    PublicationRecord r;
    r.properties.fullScreen = 0;
    r.properties.caption = 0;
    r.properties.border = 0;
    r.properties.clientWidth = k.width;
    r.properties.positionX = k.percent;
    Folder& pub = AddPublication(c, r);
    // The chapter gets the same width, position and border as the publication. Each has its own
    // placement call, and both must keep to the same limits.
    ChapterProperties own;
    own.ownWindow = 1;
    own.caption = 0;
    own.border = 0;
    own.windowWidth = k.width;
    own.positionX = k.percent;
    AddPage(AddChapter(pub, 1, own), 1);
    publication = Read(c);
    ASSERT_NE(publication, nullptr);
    int32_t x, y, w, h;
    publication->GetWindowRect(x, y, w, h);
    EXPECT_EQ(w, k.w);
    EXPECT_EQ(x, k.x);
    ASSERT_TRUE(publication->GetChapters().at(0)->GetWindowRect(x, y, w, h));
    EXPECT_EQ(w, k.w);
    EXPECT_EQ(x, k.x);
  }
}

}  // namespace
