// Text objects on a page: the text box, scrolling with the scroll bar's
// reports, paging, variable fields, links and narration.
#include <cmath>

#include "runtime/variable.h"
#include "tests/text/text_object_fixture.h"

namespace text_object_test {
namespace {

namespace A = orv::action;

// Gives the scrolling tests a text taller than its box, with a scroll bar attached. Every expected
// position comes from the measured line height, so the numbers hold for whatever font is used.
// With a line height of 15 the content is 150 high, the box 37 and the scroll range 113.
class TextObjectScroll : public TextObjectTest {
 protected:
  // Ten one-line paragraphs seen through a box of two and a half lines.
  void SetUp() override {
    TextObjectTest::SetUp();
    // The height is 0 for now, because the box is sized in lines and the line height is known only
    // once the runs are laid out.
    AddText(ORVRect(0, 0, 200, 0));
    AddBar();
    text->SetRuns({{Lines(10), nullptr}});
    lineHeight = text->GetLineHeight(0);
    // A fatal failure in SetUp makes gtest skip the test body, so the divisions by values derived
    // from this height are never reached with zero.
    ASSERT_GT(lineHeight, 0);
    // The half line is deliberate: it leaves a cut line at the bottom and a range that is no
    // multiple of the line height. Integer division rounds down, so the expectations must use this
    // same expression.
    Props().rect = ORVRect(0, 0, 200, lineHeight * 5 / 2);
    text->SetRect(Props().rect);
    Enter();
  }
  int32_t lineHeight = 0;
};

TEST_F(TextObjectScroll, ScrollToTopReportsTheTopAndTheVisibleShare) {
  // What a scroll bar sends its text when it is attached.
  Send(A::kScrollToTop);
  ASSERT_FALSE(bar->reports.empty());
  const ORVScrollbarObjectAction& r = bar->reports.back();
  EXPECT_EQ(r.actionCode, A::kScrollStateChanged);
  EXPECT_EQ(r.flags, ORVScrollbarObjectAction::kStateFlags);
  EXPECT_DOUBLE_EQ(r.position, 0.0);
  // Visible height over content height, 37 / 150 for a line height of 15. The position is measured
  // differently, against the scroll range.
  EXPECT_DOUBLE_EQ(r.visibleSize, double(lineHeight * 5 / 2) / double(10 * lineHeight));
  EXPECT_TRUE(r.viewCode == view->code);
}

TEST_F(TextObjectScroll, LinesPagesAndParagraphsMoveTheOriginAndEachReportsOnce) {
  const int32_t last = 10 * lineHeight - lineHeight * 5 / 2;  // the farthest the origin goes
  // The rows run in order on one text, so each origin is the start of the next row. For the page
  // step with a line height of 15: 37 - 15 leaves 22, less than two lines, so the origin goes from
  // 15 to 30.
  struct Step {
    uint32_t verb;
    int32_t extra;
    int32_t origin;
  } steps[] = {
      {A::kLineDown, 0, lineHeight},
      {A::kBarLineDown, 0, 2 * lineHeight},
      {A::kLineUp, 0, lineHeight},
      {A::kPageDown, 0, 2 * lineHeight},  // visible height minus the top line: one and a half lines, at least one
      {A::kNextParagraph, 0, 3 * lineHeight},
      {A::kPreviousParagraph, 0, 2 * lineHeight},
      {A::kScrollToBottom, 0, last},
      {A::kLineDown, 0, last},  // the last line cannot come to the top
      {A::kScrollToLine, 42, 0},  // no such line: the top
      {A::kScrollToTop, 0, 0},
  };
  for (const Step& s : steps) {
    const size_t before = bar->reports.size();
    EXPECT_TRUE(Send(s.verb, s.extra));
    EXPECT_EQ(OriginY(), s.origin) << "verb " << s.verb;
    // Exactly one more report is required even where the origin stays put, as in the line down at
    // the bottom.
    ASSERT_EQ(bar->reports.size(), before + 1) << "verb " << s.verb;
    EXPECT_DOUBLE_EQ(bar->reports.back().position, double(s.origin) / double(10 * lineHeight - lineHeight * 5 / 2));
  }
}

TEST_F(TextObjectScroll, LineUpFromACutTopSnapsToThatLine) {
  ORVScrollbarObjectAction thumb;
  thumb.target = text->code;
  thumb.actionCode = A::kBarThumbMoved;
  thumb.viewCode = view->code;
  thumb.pageCode = page->code;
  const int32_t range = 10 * lineHeight - lineHeight * 5 / 2;
  // The position is a fraction of the scroll range, not of the content height. With a line height
  // of 15 this is 22 / 113, which puts the origin at 22, in the middle of the second line.
  thumb.position = double(lineHeight + lineHeight / 2) / double(range);
  ORVActionContext context(thumb);
  EXPECT_TRUE(text->ReceiveAction(&thumb, context));
  EXPECT_EQ(OriginY(), lineHeight + lineHeight / 2);
  // Going back a full line height from 22 would give 7. The expected 15 is the top of the line
  // that was cut.
  Send(A::kLineUp);
  EXPECT_EQ(OriginY(), lineHeight);
}

TEST_F(TextObjectScroll, ThumbPositionsOutsideTheTrackOrNotANumberStopAtTheEnds) {
  const int32_t range = 10 * lineHeight - lineHeight * 5 / 2;
  // Half of a range of 113 is 56.5 and is cut to 56. NaN follows that row so that its 0 is a real
  // move to the top, and infinity follows a row that ended at the top for the same reason.
  const struct {
    double position;
    int32_t origin;
  } cases[] = {{0.5, int32_t(std::trunc(range * 0.5))}, {NAN, 0}, {-3.0, 0}, {INFINITY, range}, {7.0, range}};
  for (const auto& c : cases) {
    ORVScrollbarObjectAction thumb;
    thumb.target = text->code;
    thumb.actionCode = A::kBarThumbMoved;
    thumb.viewCode = view->code;
    thumb.pageCode = page->code;
    thumb.position = c.position;
    ORVActionContext context(thumb);
    text->ReceiveAction(&thumb, context);
    EXPECT_EQ(OriginY(), c.origin) << c.position;
  }
}

TEST_F(TextObjectScroll, ShowAndHideGoOnToTheScrollBar) {
  Send(A::kHideObject);
  Send(A::kShowObject);
  // Counting by the bar's code keeps any post to other objects out, and a count of one also rules
  // out passing the verb on twice.
  EXPECT_EQ(app->PostsOf(A::kHideObject, bar->code).size(), 1u);
  EXPECT_EQ(app->PostsOf(A::kShowObject, bar->code).size(), 1u);
}

TEST_F(TextObjectTest, TwoEmptyParagraphsMakeThreePagesAndPageDownStopsOnTheLast) {
  AddText(ORVRect(0, 0, 200, 300));
  Props().flags |= ORVTextProperties::kPaged;
  text->SetRuns({{"one\n\ntwo\n\nthree", nullptr}});
  Enter();
  ASSERT_EQ(text->GetPageCount(), 3);
  const int32_t h = text->GetLineHeight(0);
  EXPECT_EQ(text->GetPageTops(), (std::vector<int32_t>{0, 2 * h, 4 * h}));
  EXPECT_EQ(text->GetPageHeights(), (std::vector<int32_t>{h, h, h}));
  // In a paged text the paragraph verbs turn pages: two steps go from page 0 to 2, a third stays
  // there, and one back gives 1.
  Send(A::kNextParagraph);
  Send(A::kNextParagraph);
  EXPECT_EQ(text->GetCurrentPage(), 2);
  Send(A::kNextParagraph);
  EXPECT_EQ(text->GetCurrentPage(), 2);
  Send(A::kPreviousParagraph);
  EXPECT_EQ(text->GetCurrentPage(), 1);
}

TEST_F(TextObjectTest, VariableFieldsShowTheirVariablesAndFollowTheirChanges) {
  KZList<ORVVariable*, 1>* variables = app->GetVariables();
  ASSERT_NE(variables, nullptr);
  FindOrCreateVariable(variables, "score")->SetText("42");
  AddText(ORVRect(0, 0, 400, 100));
  // Tag -1 marks a field whose bracketed name gives way to the variable's value, while the
  // positive tag 5 leaves its brackets as plain text. The field for "none", a variable never
  // created here, lays out as nothing, its leading space included.
  text->SetRuns({{"Score: ", nullptr},
                 {"[score]", text->Tagged(-1)},
                 {" [kept]", text->Tagged(5)},
                 {" [none]", text->Tagged(-2)},
                 {".", nullptr}});
  Enter();
  EXPECT_EQ(text->LaidOut(), "Score: 42 [kept].\n");
  FindVariable(variables, "score")->SetText("7");
  // The change notice as every shown object receives it.
  ORVVariableChangedAction notice;
  notice.actionCode = A::kVariableChanged;
  notice.variableName = "score";
  ORVActionContext context(notice);
  EXPECT_TRUE(text->ReceiveAction(&notice, context));
  EXPECT_EQ(text->LaidOut(), "Score: 7 [kept].\n");
  // The model keeps the field's name.
  EXPECT_EQ(text->GetLength(), int32_t(std::string("Score: [score] [kept] [none].").size()));
}

TEST_F(TextObjectTest, AFieldEndingItsParagraphKeepsTheParagraphsApart) {
  FindOrCreateVariable(app->GetVariables(), "n")->SetText("5");
  AddText(ORVRect(0, 0, 400, 100));
  // The first field's run also holds the paragraph's line break, which must outlive the
  // replacement of the name by 5. The last run has a negative tag but no closing bracket, so it
  // stays literal. The bar in the expected string is in none of the runs; LaidOut puts it between
  // the two lines.
  text->SetRuns({{"[n]\n", text->Tagged(-1)}, {"next", nullptr}, {"[", text->Tagged(-3)}});
  Enter();
  EXPECT_EQ(text->LaidOut(), "5\n|next[\n");
}

TEST_F(TextObjectTest, DoubleWordSpacingWidensEverySpaceByOneSpace) {
  AddText(ORVRect(0, 0, 400, 100));
  text->SetRuns({{"a b c", nullptr}});
  Enter();
  const KZRichText::Run* run = text->GetLines()->runs;
  const int32_t plain = run->width;
  const int32_t advance = plain / 5;
  // The arithmetic below needs a font whose characters are all equally wide; this stops the test
  // if the width does not divide by five.
  ASSERT_EQ(plain, 5 * advance);
  Props().flags |= ORVTextProperties::kDoubleWordSpacing;
  text->InvalidateLayout();
  // The run is fetched again after the layout is invalidated, since the old pointer belongs to the
  // previous layout. Three letters and two double spaces make seven advances.
  run = text->GetLines()->runs;
  EXPECT_EQ(run->width, 7 * advance);
  // The second word starts two spaces after the first.
  EXPECT_EQ(run->extents[2] - run->extents[0], 3 * advance);
}

TEST_F(TextObjectTest, PendingContentIsReadAtAttachAndContentThatIsNotRtfLeavesAnEmptyText) {
  // A closing line break is expected in every model, even where the content has none, so an empty
  // text is still one empty paragraph. The third row ends inside a group and a control word, and
  // keeps the text read up to there.
  const struct {
    std::string content;
    std::string model;
  } cases[] = {
      {"{\\rtf1\\ansi {\\b bold} plain\\par second}", "bold plain\nsecond\n"},
      {"not rtf at all", "\n"},
      {"{\\rtf1\\ansi cut in the middle of a control wo\\ansicp", "cut in the middle of a control wo\n"},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh page and text. Tearing down first undoes gtest's own SetUp, and
    // gtest's TearDown then matches the last SetUp made here, so the calls stay paired.
    TearDown();
    entered = false;
    SetUp();
    AddText(ORVRect(0, 0, 400, 100));
    Props().content = c.content.c_str();
    // Marks the content as not yet parsed, as reading a record does; attaching the text parses it
    // and clears the mark.
    Props().contentPending = 1;
    Enter();
    std::string model;
    for (KZRichText::Run* r = text->GetRuns(); r; r = r->next) model += std::string(r->Text(), size_t(r->Length()));
    EXPECT_EQ(model, c.model) << c.content;
    EXPECT_EQ(Props().contentPending, 0);
  }
}

// Puts one link between two plain runs. The characters are equally wide, so the link covers
// advances 6 to 10: the tests point at 7 for inside and at 1, 2 or 12 for outside.
class TextObjectLinks : public TextObjectTest {
 protected:
  void SetUp() override {
    TextObjectTest::SetUp();
    AddText(ORVRect(0, 0, 400, 100));
    auto* link = new ORVHypertextLink;
    link->tagId = 9;
    for (int16_t trigger : {1, 2, 7, 8, 5}) {
      auto* event = new ORVEvent;
      auto* action = new ORVObjectAction;
      // Target and action code both carry the trigger number, so Fired can tell from the app's
      // posts which trigger ran. Trigger 7, for example, posts 1007 to object (9, 9, 7).
      action->target = ORVObjectCode(9, 9, trigger);
      action->actionCode = 1000 + uint32_t(trigger);
      event->CreateActionList()->Append(0, action);
      link->events.Append(event);
      // The map refers to events by index, so the event has to be appended first. Trigger 7 is
      // third in the list and gets index 2.
      link->eventMap.Append(new ORVMouseTrigger(trigger), int16_t(link->events.GetCount() - 1));
    }
    Props().links.emplace_back(link);
    text->SetRuns({{"plain ", nullptr}, {"link", text->Tagged(9)}, {" plain", nullptr}});
    Enter();
    advance = text->GetLines()->runs->next->x / 6;  // "plain " is six characters
    ASSERT_GT(advance, 0);
  }
  size_t Fired(int16_t trigger) { return app->PostsOf(1000 + uint32_t(trigger), ORVObjectCode(9, 9, trigger)).size(); }
  COLORREF Colour() {
    // EffectColour must succeed in every link state, since a link carries a style even when the
    // pointer is elsewhere.
    COLORREF c = 0;
    EXPECT_TRUE(text->EffectColour(9, &c));
    return c;
  }
  int32_t advance = 0;
};

TEST_F(TextObjectLinks, EnteringAndLeavingTheLinkTextSwitchesItsStyleAndFiresItsTriggers) {
  EXPECT_EQ(Colour(), Props().normalLinkStyle.GetColour(nullptr) ? COLORREF(0x6464C8) : 0);
  // A move within the plain text comes first, to show that trigger 7 needs the link and not just
  // any move. Trigger 8 then answers the move out of it.
  Pointer(A::kMouseMove, 2 * advance, 5);
  EXPECT_EQ(Fired(7), 0u);
  Pointer(A::kMouseMove, 7 * advance, 5);
  EXPECT_EQ(Fired(7), 1u);
  EXPECT_EQ(Colour(), COLORREF(0x64C864));
  EXPECT_EQ(text->IsOverLink(), 1);
  Pointer(A::kMouseMove, 12 * advance, 5);
  EXPECT_EQ(Fired(8), 1u);
  EXPECT_EQ(Colour(), COLORREF(0x6464C8));
}

TEST_F(TextObjectLinks, APressOnTheLinkFiresOneAndItsReleaseTwo) {
  Pointer(A::kMouseMove, 7 * advance, 5);
  EXPECT_TRUE(Pointer(A::kLeftDown, 7 * advance, 5));
  EXPECT_EQ(Fired(1), 1u);
  EXPECT_EQ(Colour(), COLORREF(0xC86464));
  EXPECT_TRUE(Pointer(A::kLeftUp, 7 * advance, 5));
  EXPECT_EQ(Fired(2), 1u);
  // The pointer is still on the link after the release, so the style returns to the hover colour
  // and not to the normal one.
  EXPECT_EQ(Colour(), COLORREF(0x64C864));
  // A press beside the link fires nothing of the link's.
  Pointer(A::kLeftDown, 1 * advance, 5);
  Pointer(A::kLeftUp, 1 * advance, 5);
  EXPECT_EQ(Fired(1), 1u);
  EXPECT_EQ(Fired(2), 1u);
  // A right release fires every link's trigger 5, wherever it is.
  Pointer(A::kRightUp, 1 * advance, 5);
  EXPECT_EQ(Fired(5), 1u);
}

TEST_F(TextObjectTest, NarrationHighlightsStepWithTheSoundAndEndAfterTheLastStep) {
  AddText(ORVRect(0, 0, 400, 100));
  Props().narrationTags = {11, 12};
  // The times are the ends of the steps counted from the start of the sound, not their lengths:
  // the first tag is lit until 1000 ms and the second until 2500 ms.
  Props().narrationTimes = {1000, 2500};
  Props().narrationSound = ORVObjectCode(2, 1, 4);
  text->SetRuns({{"first", text->Tagged(11)}, {" second", text->Tagged(12)}});
  Enter();
  EXPECT_TRUE(Send(A::kPlay));
  EXPECT_EQ(app->PostsOf(A::kPlay, Props().narrationSound).size(), 1u);
  COLORREF c = 0;
  // Play just passes the verb to the sound. Highlighting waits for the sound's own start report,
  // which keeps the text in step with what is heard.
  EXPECT_FALSE(text->EffectColour(11, &c));
  // A start report from another sound changes nothing.
  ORVSynchronizationObjectAction started;
  started.actionCode = A::kSyncStarted;
  started.source = ORVObjectCode(2, 1, 5);
  ORVActionContext context(started);
  text->ReceiveAction(&started, context);
  EXPECT_FALSE(text->EffectColour(11, &c));
  started.source = Props().narrationSound;
  text->ReceiveAction(&started, context);
  EXPECT_TRUE(text->EffectColour(11, &c));
  EXPECT_EQ(c, COLORREF(0x6464FF));
  std::vector<graphical_test::Posted> steps = app->PostsOf(A::kNextSyncStep, text->code);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].delay, 1000u);
  // Running the due step moves the highlight from tag 11 to tag 12 and posts the next step.
  app->RunQueueWhenDue(steps[0]);
  EXPECT_FALSE(text->EffectColour(11, &c));
  EXPECT_TRUE(text->EffectColour(12, &c));
  steps = app->PostsOf(A::kNextSyncStep, text->code);
  // The app's record still holds the step already run, so the new one is the second entry.
  ASSERT_EQ(steps.size(), 2u);
  app->RunQueueWhenDue(steps[1]);
  EXPECT_FALSE(text->EffectColour(12, &c));
  EXPECT_EQ(text->IsNarrationRunning(), 0);
}

TEST_F(TextObjectTest, StopRemovesTheHighlightsAndTellsTheSound) {
  AddText(ORVRect(0, 0, 400, 100));
  Props().narrationTags = {11};
  Props().narrationTimes = {1000};
  Props().narrationSound = ORVObjectCode(2, 1, 4);
  text->SetRuns({{"first", text->Tagged(11)}});
  Enter();
  Send(A::kPlay);
  ORVSynchronizationObjectAction started;
  started.actionCode = A::kSyncStarted;
  started.source = Props().narrationSound;
  ORVActionContext context(started);
  text->ReceiveAction(&started, context);
  // Stop arrives during the first step, while tag 11 is lit, so the highlight has to go without
  // waiting for the step's end.
  Send(A::kStop);
  COLORREF c = 0;
  EXPECT_FALSE(text->EffectColour(11, &c));
  EXPECT_EQ(app->PostsOf(A::kStop, Props().narrationSound).size(), 1u);
}

TEST_F(TextObjectTest, ABorderChildNarrowsTheBoxAndASingleLineFieldNeverWraps) {
  AddText(ORVRect(10, 10, 110, 60));
  text->SetUpBox();
  int32_t w = 0, h = 0;
  text->GetBoxSize(&w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  Props().entryFlags |= ORVTextProperties::kEntryField;
  // The box is worked out from the flags when SetUpBox runs, so it is called again after each
  // change. An entry field without the multi-line flag gets the unwrapped width; adding that flag
  // brings back the 100 of the rectangle, 110 - 10.
  text->SetUpBox();
  text->GetBoxSize(&w, &h);
  EXPECT_EQ(w, ORVText::kUnwrappedWidth);
  Props().entryFlags |= ORVTextProperties::kMultiLine;
  text->SetUpBox();
  text->GetBoxSize(&w, &h);
  EXPECT_EQ(w, 100);
}

}  // namespace
}  // namespace text_object_test
