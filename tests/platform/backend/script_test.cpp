/*
 * Checks how text settings are parsed and how the headless backend keeps time. The parser tests
 * pass strings to the script, key name and desktop format functions and compare the parsed
 * results, or the line named in the error. The clock tests each make a fresh backend through one
 * helper, then drive it with calls that read the clock, work, poll or sleep. They compare times
 * with the backend's own clock rather than with fixed values, so the starting time does not
 * matter.
 */
#include "platform/backend/script.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/user/user.h"

namespace orv::platform {
namespace {

using V = ScriptEvent::Verb;

TEST(Script, ParsesEveryVerbInTimeOrder) {
  std::vector<ScriptEvent> ev;
  std::string err;
  // The lines are out of order, with 300 ahead of 100, and include a comment, an empty line and a
  // CRLF ending, none of which may yield an event or spoil a number.
  ASSERT_TRUE(ParseScript("# comment\n"
                          "300 key ESCAPE\n"
                          "100 move 10 20\r\n"
                          "\n"
                          "200 click right 5 6\n"
                          "200 dblclick middle 7 8\n"
                          "400 text hello world\n"
                          "500 snap page1.png\n"
                          "600 keydown F1\n"
                          "650 keyup a\n"
                          "700 quit\n",
                          &ev, &err))
      << err;
  ASSERT_EQ(ev.size(), 9u);
  EXPECT_EQ(ev[0].verb, V::Move);
  EXPECT_EQ(ev[0].x, 10);
  EXPECT_EQ(ev[0].y, 20);
  EXPECT_EQ(ev[1].verb, V::Click);
  // Right is button 1 and middle is button 2.
  EXPECT_EQ(ev[1].button, 1);
  EXPECT_EQ(ev[2].verb, V::DoubleClick);  // equal times keep file order
  EXPECT_EQ(ev[2].button, 2);
  EXPECT_EQ(ev[3].key, VK_ESCAPE);
  EXPECT_EQ(ev[4].text, "hello world");
  EXPECT_EQ(ev[5].text, "page1.png");
  EXPECT_EQ(ev[6].key, VK_F1);
  // A letter's key code is its capital, even when the script writes it in lower case.
  EXPECT_EQ(ev[7].key, 'A');
  EXPECT_EQ(ev[8].verb, V::Quit);
}

struct BadLine {
  const char* text;
  const char* line;
};

TEST(Script, MalformedLinesNameTheirLine) {
  const BadLine cases[] = {
      {"x move 1 2\n", "line 1"},           {"10 move 1\n", "line 1"},
      {"10 move 1 2 3\n", "line 1"},        {"\n10 click left 1\n", "line 2"},
      {"10 click side 1 2\n", "line 1"},    {"10 key NOSUCHKEY\n", "line 1"},
      {"10 fly 1 2\n", "line 1"},           {"10 snap\n", "line 1"},
      {"10 text\n", "line 1"},              {"-5 quit\n", "line 1"},
      {"10 quit now\n", "line 1"},          {"# a\n# b\n10 move a b\n", "line 3"},
  };
  for (const BadLine& c : cases) {
    std::vector<ScriptEvent> ev;
    std::string err;
    EXPECT_FALSE(ParseScript(c.text, &ev, &err)) << c.text;
    EXPECT_NE(err.find(c.line), std::string::npos) << c.text << " -> " << err;
  }
}

TEST(Script, KeyNames) {
  EXPECT_EQ(VirtualKeyFromName("RETURN"), VK_RETURN);
  EXPECT_EQ(VirtualKeyFromName("tab"), VK_TAB);
  EXPECT_EQ(VirtualKeyFromName("SPACE"), VK_SPACE);
  EXPECT_EQ(VirtualKeyFromName("LEFT"), VK_LEFT);
  EXPECT_EQ(VirtualKeyFromName("F12"), VK_F1 + 11);
  // Zero is the answer for a name that is no key, here a function key beyond the range.
  EXPECT_EQ(VirtualKeyFromName("F25"), 0);
  EXPECT_EQ(VirtualKeyFromName("7"), '7');
  EXPECT_EQ(VirtualKeyFromName("NUMPAD3"), VK_NUMPAD0 + 3);
}

TEST(DesktopFormat, ParsesAndRejects) {
  DesktopFormat f;
  EXPECT_TRUE(ParseDesktopFormat("1024x768x8", &f));
  EXPECT_EQ(f.width, 1024);
  EXPECT_EQ(f.height, 768);
  EXPECT_EQ(f.bits, 8);
  // These fail for a missing or unsupported depth, a zero or negative width, letters in place of
  // numbers, or trailing text.
  for (const char* bad : {"1024x768", "1024x768x16", "0x10x24", "axbx24", "10x10x24x", "-5x10x24"})
    EXPECT_FALSE(ParseDesktopFormat(bad, &f)) << bad;
}

// A headless backend of its own, without a script.
std::unique_ptr<Backend> Headless() {
  // Cleared before the backend is made, so that values from the surrounding environment do not
  // reach the test.
  unsetenv("ORV_SCRIPT");
  unsetenv("ORV_CLOCK_START");
  return MakeHeadlessBackend(DesktopFormat{});
}

TEST(HeadlessClock, WorkWithoutWaitingMovesItAMillisecondAtATime) {
  auto b = Headless();
  DWORD start = b->Now();
  // Clock readings and work share one count, and the sixteenth call moves the clock by 1 ms. These
  // 15 stay just below that, and the Work call after them completes it.
  for (int i = 0; i < 15; ++i) b->ReadClock();
  EXPECT_EQ(b->Now(), start);  // a short burst costs nothing
  b->Work();
  EXPECT_EQ(b->Now(), start + 1);
  for (int i = 0; i < 10; ++i) b->Work();
  // The poll itself adds 1 ms and drops the 10 calls counted so far. Had they been kept, the 15
  // that follow would make 25 and move the clock again.
  b->PollTick();  // a wait starts the count afresh
  EXPECT_EQ(b->Now(), start + 2);
  for (int i = 0; i < 15; ++i) b->Work();
  EXPECT_EQ(b->Now(), start + 2);
  for (int i = 0; i < 16 * 100; ++i) b->ReadClock();
  EXPECT_EQ(b->Now(), start + 102);  // 15 + 1600 readings: 100 more milliseconds
}

TEST(HeadlessClock, WhenARunWithoutScriptIsOver) {
  struct Case {
    const char* name;
    Backend::Waiting waiting;
    DWORD quietFor;
    bool over;
  } cases[] = {
      {"nothing_pending", {false, false, false, 0}, 0, true},
      {"timers_just_active", {false, true, false, 0}, 100, false},
      {"timers_quiet_under_a_minute", {false, true, false, 0}, 59999, false},
      {"timers_quiet_a_minute", {false, true, false, 0}, 60000, true},
      {"sound_still_playing", {false, true, true, 0}, 120000, false},
      {"unanswerable_question", {true, true, false, 0}, 0, true},
      {"question_while_sound_plays", {true, true, true, 0}, 0, false},
  };
  for (const Case& c : cases) {
    auto b = Headless();
    // Sleeping past the quiet time first keeps quietSince from falling before the backend's start:
    // it ends up 5 ms after it.
    b->Sleep(c.quietFor + 5);
    Backend::Waiting w = c.waiting;
    // Replaces the table's 0, since the right value depends on this backend's clock. The quiet
    // limit includes its end: 59999 ms goes on, 60000 ms is over.
    w.quietSince = b->Now() - c.quietFor;
    EXPECT_EQ(b->RunIsOver(w), c.over) << c.name;
  }
}

}  // namespace
}  // namespace orv::platform
