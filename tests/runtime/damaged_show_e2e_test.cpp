// The real player headless over publications with extreme geometry and a
// damaged record: the show plays its first page and ends normally. Run in
// the sanitizer tree these also catch arithmetic that overflows on the way.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/player_copy.h"
#include "tests/support/run_program.h"
#include "tools/document_records.h"

namespace fs = std::filesystem;
namespace w = orv::writer;

namespace {

// Each case builds a two-page publication, writes it as SHOW.orv beside a fresh copy of the
// player, runs the player there and judges it by exit status and output. A case is a pair of
// functions: one alters the records before Build adds them to the container, the other puts events
// into the first page's folder. The second page keeps its defaults, so the damage stays on the way
// to and within page 1.
constexpr uint32_t kFileVersion = 0x4000003;

struct Show {
  const char* name;
  std::function<void(w::PublicationRecord&, w::ChapterProperties&, w::PageRecord&)> shape;
  // May be null, and Build tests for that. shape is called untested, so a case without changes
  // still needs an empty lambda.
  std::function<void(w::Folder& events)> events;
};

w::Container Build(const Show& s) {
  w::Container c(kFileVersion);
  w::PublicationRecord pub;
  w::ChapterProperties chapter;
  w::PageRecord page;
  s.shape(pub, chapter, page);
  w::Folder& ch = w::AddChapter(w::AddPublication(c, pub), 1, chapter);
  w::PageFolders first = w::AddPage(ch, 1, page);
  if (s.events) s.events(*first.events);
  w::AddPage(ch, 2);
  return c;
}

// Captures by value because the lambda runs in Build, long after these parameters are gone.
auto PageRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return [=](w::PublicationRecord&, w::ChapterProperties&, w::PageRecord& p) {
    p.left = left;
    p.top = top;
    p.right = right;
    p.bottom = bottom;
  };
}

TEST(DamagedShow, ThePlayerPlaysThroughExtremeAndDamagedRecords) {
  const Show shows[] = {
      {"left-min", PageRect(INT32_MIN, 0, 640, 480), nullptr},
      {"top-min", PageRect(0, INT32_MIN, 640, 480), nullptr},
      {"right-max", PageRect(0, 0, INT32_MAX, 480), nullptr},
      {"all-extreme", PageRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), nullptr},
      {"chapter-limit-max",
       [](w::PublicationRecord&, w::ChapterProperties& c, w::PageRecord& p) {
         // The page's width is -1 - INT32_MIN = INT32_MAX, which just fits 32 bits and equals the
         // limit.
         c.maxWidth = INT32_MAX;
         c.maxHeight = INT32_MAX;
         p.left = INT32_MIN;
         p.right = -1;
       },
       nullptr},
      {"main-window-extreme",
       [](w::PublicationRecord& pub, w::ChapterProperties&, w::PageRecord&) {
         // Right edge: 100 + INT32_MAX leaves the 32-bit range.
         pub.properties.fullScreen = 0;
         pub.properties.clientWidth = INT32_MAX;
         pub.properties.clientHeight = INT32_MIN + 1;
         pub.properties.positionX = 100;
         pub.properties.positionY = INT32_MAX;
       },
       nullptr},
      {"own-window-extreme",
       [](w::PublicationRecord&, w::ChapterProperties& c, w::PageRecord&) {
         // INT32_MIN has no positive counterpart in 32 bits, and 100 + INT32_MAX overflows
         // downwards on the screen.
         c.ownWindow = 1;
         c.windowWidth = INT32_MIN;
         c.windowHeight = INT32_MAX;
         c.positionX = 100;
         c.positionY = 100;
       },
       nullptr},
      {"damaged-event",
       [](w::PublicationRecord&, w::ChapterProperties&, w::PageRecord&) {},
       [](w::Folder& events) {
         w::Folder& e = events.Class(3, 0);
         // Four bytes are stored while the entry claims 0x100000. A well-formed event follows it
         // in the same folder.
         e.Data(w::Record().I32(20), 0x100000);  // its length runs past its folder
         w::AddGotoPage(e, {0, 4, 2}, true);
         w::AddGotoPage(w::AddEvent(events, {0}), {0, 4, 1}, true);
       }},
  };
  for (const Show& s : shows) {
    SCOPED_TRACE(s.name);
    fs::path dir = orv::test::ScratchDir(std::string("damaged-") + s.name);
    fs::path player = orv::test::CopyPlayerInto(dir);
    // ASSERT ends the whole test here, while the EXPECTs below let the remaining cases run.
    ASSERT_TRUE(Build(s).WriteFile((dir / "SHOW.orv").string()));
    auto r = orv::test::RunProgram(player, {"/s"}, dir, "1000 key SPACE\n");
    EXPECT_EQ(r.status, 0) << r.Joined() << r.stderrText;
    EXPECT_FALSE(r.Has("Cannot find publication file!!")) << r.Joined();
    EXPECT_NE(r.TimeOf(" 0,4,1"), -1) << r.Joined();
    // The undefined-behaviour sanitizer reports and by default carries on, so exit status 0 alone
    // would not show an overflow.
    EXPECT_EQ(r.stderrText.find("runtime error"), std::string::npos) << r.stderrText;
  }
}

}  // namespace
