// Small publications whose timing the end-to-end runs test: pages that jump
// to each other at once, a single still page, and pages that change in the
// saver window and in a chapter window of their own.
#pragma once

#include <string>

#include "tools/container_writer.h"
#include "tools/document_records.h"

namespace orv::e2e {

namespace w = orv::writer;

constexpr uint32_t kFileVersion = 0x4000003;

// Two pages that go to each other when they start: by an auto-start event
// with no delay, or by a timed jump short enough for the grid to make it 0.
inline w::Container PingPong(bool byEvent) {
  w::Container c(kFileVersion);
  w::PublicationRecord pr;
  pr.properties.flags = 0;
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, pr), 1);
  for (int32_t n = 1; n <= 2; ++n) {
    w::PageRecord r;
    w::Code8 other{0, 4, n == 1 ? 2 : 1};
    if (byEvent) {
      r.mapIndices = {0};
      w::PageFolders f = w::AddPage(chapter, n, r);
      w::AddAutoStartTrigger(*f.map);
      w::AddGotoPage(w::AddEvent(*f.events, {0}), other, true);
    } else {
      r.jumpDelay = 30;
      r.jumpTarget = other;
      w::AddPage(chapter, n, r);
    }
  }
  return c;
}

// One page, no jump, no events. `switchMode` asks for a display mode.
inline w::Container StillPage(bool switchMode = false) {
  w::Container c(kFileVersion);
  w::PublicationRecord pr;
  pr.properties.flags = 0;
  pr.properties.switchDisplayMode = switchMode ? 1 : 0;
  pr.properties.displayMode = 1;
  w::AddPage(w::AddChapter(w::AddPublication(c, pr), 1), 1);
  return c;
}

// A still page numbered `page`: shows which publication was opened.
inline w::Container NumberedPage(int32_t page) {
  w::Container c(kFileVersion);
  w::PublicationRecord pr;
  pr.properties.flags = 0;
  w::AddPage(w::AddChapter(w::AddPublication(c, pr), 1), page);
  return c;
}

constexpr int32_t kStepMs = 300;
constexpr int kChapterWidth = 400, kChapterHeight = 300;

// Pages 1 and 2 in the saver window, 3 and 4 in a chapter window of their
// own, each going on to the next after kStepMs, 4 back to 1.
inline w::Container Rounds() {
  w::Container c(kFileVersion);
  w::PublicationRecord pr;
  pr.properties.flags = 0;
  w::Folder& pub = w::AddPublication(c, pr);
  auto page = [](int32_t next) {
    w::PageRecord r;
    r.right = 320;
    r.bottom = 240;
    r.jumpDelay = kStepMs;
    r.jumpTarget = w::Code8{0, 4, next};
    return r;
  };
  w::Folder& first = w::AddChapter(pub, 1);
  w::AddPage(first, 1, page(2));
  w::AddPage(first, 2, page(3));
  w::ChapterProperties own;
  own.ownWindow = 1;
  own.caption = 1;
  own.title = "Own window";
  own.border = 1;
  own.windowWidth = kChapterWidth;
  own.windowHeight = kChapterHeight;
  own.maxWidth = kChapterWidth;
  own.maxHeight = kChapterHeight;
  own.windowStyle = 0xCF0000;
  w::Folder& second = w::AddChapter(pub, 2, own);
  w::AddPage(second, 3, page(4));
  w::AddPage(second, 4, page(1));
  return c;
}

}  // namespace orv::e2e
