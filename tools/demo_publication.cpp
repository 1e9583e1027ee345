#include "tools/demo_publication.h"

#include "tools/document_records.h"

namespace orv::demo {

namespace w = orv::writer;

namespace {

constexpr uint32_t kFileVersion = 0x4000003;
constexpr uint16_t kEquals = 2;
constexpr uint16_t kNegate = 0x100;

w::PageRecord Plain(uint32_t colour, int32_t width, int32_t height, int32_t jumpTo) {
  w::PageRecord p;
  p.windowColour = static_cast<int32_t>(colour);
  p.right = width;
  p.bottom = height;
  if (jumpTo > 0) {
    p.jumpDelay = kJumpMs;
    p.jumpTarget = w::Code8{0, 4, jumpTo};
  }
  return p;
}

}  // namespace

w::Container BuildDemoPublication() {
  w::Container c(kFileVersion);
  w::PublicationRecord pub;
  pub.properties.title = "Orvanta demo";
  pub.properties.fullScreen = 1;
  // Esc leads to the exit page, which ends the show after its delay.
  pub.properties.flags = 0x4 | 0x10 | 0x20;
  pub.properties.exitPage = w::Code8{0, 4, kExitPage};
  pub.properties.exitDelay = 3;
  pub.properties.windowColour = 0x202020;
  w::Folder& publication = w::AddPublication(c, pub);

  w::ChapterProperties first;
  first.maxWidth = 640;
  first.maxHeight = 480;
  w::Folder& chapter1 = w::AddChapter(publication, 1, first);

  // Page 1 counts a quiz on start: one answer right, one wrong, which
  // gives 50 per cent; the percentage goes into V. Then it jumps to page 2.
  w::PageRecord p1 = Plain(kPageColours[0], 640, 480, 2);
  p1.name = "Welcome";
  p1.mapIndices = {0};
  w::PageFolders f1 = w::AddPage(chapter1, 1, p1);
  w::AddAutoStartTrigger(*f1.map);
  w::Folder& quiz = w::AddEvent(*f1.events, {0, 0, 0, 0});
  w::AddResetScores(quiz, true);
  w::AddScore(quiz, 1, 10, true);
  w::AddScore(quiz, 0, 5, true);
  w::StoreInfoRecord percent;
  percent.sourceKind = 1;
  percent.sourceText = "SCORE_PERCENT";
  percent.variableName = "V";
  percent.replace = 1;
  w::AddStoreInformation(quiz, percent, true);

  // Page 2 goes on to the second chapter after half the usual delay when V
  // holds the expected score, else after the usual delay. It has no timed
  // jump: it stays shown beside the second chapter's window, and a second
  // jump would start that chapter again.
  w::PageRecord p2 = Plain(kPageColours[1], 640, 480, 0);
  p2.name = "Second";
  p2.mapIndices = {0, 1};
  w::PageFolders f2 = w::AddPage(chapter1, 2, p2);
  w::AddAutoStartTrigger(*f2.map);
  w::AddAutoStartTrigger(*f2.map);
  w::Folder& early = w::AddEvent(*f2.events, {kJumpMs / 2});
  w::AddGotoPage(early, w::Code8{0, 4, 3}, true);
  w::AddCondition(early, w::ConditionRecord{kEquals, "V", kExpectedPercent}, kFileVersion);
  w::Folder& late = w::AddEvent(*f2.events, {kJumpMs});
  w::AddGotoPage(late, w::Code8{0, 4, 3}, true);
  w::AddCondition(late, w::ConditionRecord{kEquals | kNegate, "V", kExpectedPercent}, kFileVersion);

  w::PageRecord exitPage = Plain(kPageColours[4], 640, 480, 0);
  exitPage.name = "Goodbye";
  w::AddPage(chapter1, kExitPage, exitPage);

  // Chapter 2 plays in a captioned window of its own.
  w::ChapterProperties second;
  second.ownWindow = 1;
  second.caption = 1;
  second.title = "Second chapter";
  second.border = 1;
  second.positionX = 50;
  second.positionY = 50;
  second.windowWidth = 400;
  second.windowHeight = 300;
  second.maxWidth = 400;
  second.maxHeight = 300;
  second.windowStyle = 0xCF0000;
  w::Folder& chapter2 = w::AddChapter(publication, 2, second);
  w::AddPage(chapter2, 3, Plain(kPageColours[2], 320, 240, 4));
  w::AddPage(chapter2, 4, Plain(kPageColours[3], 320, 240, 1));
  return c;
}

bool WriteDemoPublication(const std::string& path) { return BuildDemoPublication().WriteFile(path); }

}  // namespace orv::demo
