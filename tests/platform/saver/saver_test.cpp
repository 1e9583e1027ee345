// The screen-saver library's protocol and the window system's dialogs and
// queue, seen through the probe program's trace.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/run_program.h"

using orv::test::ProgramPath;
using orv::test::RunProgram;
using orv::test::ScratchDir;

namespace {

// Each test passes its own name, so no two runs share a scratch folder.
orv::test::RunResult RunProbe(const std::string& name, std::vector<std::string> args, const std::string& script) {
  return RunProgram(ProgramPath("saver_probe"), args, ScratchDir("saver-" + name), script);
}

// A script line is a time in ms, an action and its arguments; the closing action in these cases
// comes at 100.
struct CloseCase {
  const char* name;
  const char* script;
  bool closes;
};

// The pointer starts at the centre (400,300) of the 800x600 desktop.
const CloseCase kCloseCases[] = {
    {"move_4_pixels_stays", "100 move 402 302\n200 move 400 304\n", false},
    {"move_5_pixels_closes", "100 move 403 302\n", true},
    {"move_diagonal_5_closes", "100 move 397 298\n", true},
    {"key_closes", "100 key A\n", true},
    {"left_button_closes", "100 down left 400 300\n", true},
    {"right_button_closes", "100 down right 400 300\n", true},
    {"middle_button_closes", "100 down middle 400 300\n", true},
};

class SaverClose : public ::testing::TestWithParam<CloseCase> {};

// Distance is the sum of both axes, and 5 closes: 403,302 is 3+2=5 away and closes, while 400,304
// is 0+4=4 away and stays, although it is farther in a straight line.
TEST_P(SaverClose, ClosesOnInputBeyondThreshold) {
  const CloseCase& c = GetParam();
  // Without input the run goes idle at the end; a quit at 1000 ends it
  // cleanly when the show stays up.
  std::string script = std::string(c.script) + "1000 quit\n";
  auto r = RunProbe(c.name, {"/s"}, script);
  // Both outcomes end with 0: the saver closing by itself, and the scripted quit.
  EXPECT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  ASSERT_TRUE(r.Has("probe create")) << r.Joined();
  ASSERT_TRUE(r.Has("window create \"WindowsScreenSaverClass\" \"Screen Saver\"")) << r.Joined();
  long destroyed = r.TimeOf("probe destroy");
  if (c.closes) {
    // The input comes at 100 and the quit at 1000, so a destroy between them can only be the
    // input's doing.
    EXPECT_GE(destroyed, 100) << r.Joined();
    EXPECT_LT(destroyed, 1000) << r.Joined();
  } else {
    // A show that stays up is destroyed by the quit at the earliest; -1 means the trace has no
    // such line.
    EXPECT_TRUE(destroyed == -1 || destroyed >= 1000) << r.Joined();
  }
}

// The case name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Input, SaverClose, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Return presses the default button, OK, and ScreenSaverConfigureDialog ends with 1. Virtual time
// lets the close be checked at exactly 500.
TEST(Saver, ConfigureShowsTheDialogAndReturnCloses) {
  auto r = RunProbe("configure", {"/c"}, "500 key RETURN\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_TRUE(r.Has("dialog 2003 open"));
  EXPECT_EQ(r.TimeOf("dialog 2003 close 1"), 500) << r.Joined();
}

TEST(Saver, PreviewMakesAChildTitledPreview) {
  auto r = RunProbe("preview", {"/p", "1234"}, "300 quit\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_TRUE(r.Has("window create \"WindowsScreenSaverClass\" \"Preview\"")) << r.Joined();
  // Input does not end a preview.
  EXPECT_FALSE(r.Has("probe destroy") && r.TimeOf("probe destroy") < 300);
}

// Holds the whole argument list, as the spelling of the option varies too. 0x4d2 is 1234; the
// too-large id has 17 hex digits, 65 bits, one more than a 64-bit value holds.
struct PreviewIdCase {
  const char* name;
  std::vector<std::string> args;
  bool valid;
};

// Ids as X11 tools print them (xwininfo: 0x...), and what is not one.
const PreviewIdCase kPreviewIds[] = {
    {"decimal", {"/p", "1234"}, true},
    {"hex", {"/p", "0x4d2"}, true},
    {"hex_upper", {"-P", "0X4D2"}, true},
    {"after_colon", {"/p:1234"}, true},
    {"missing", {"/p"}, false},
    {"letters", {"/p", "12ab"}, false},
    {"bare_hex_prefix", {"/p", "0x"}, false},
    {"negative", {"/p", "-5"}, false},
    {"zero", {"/p", "0"}, false},
    {"too_large", {"/p", "0x1ffffffffffffffff"}, false},
    {"colon_junk", {"/p:zz"}, false},
};

class SaverPreviewId : public ::testing::TestWithParam<PreviewIdCase> {};

// A bad id has to fail before any window is created, with a message on stderr; a good one opens
// the Preview window and runs until the quit at 300.
TEST_P(SaverPreviewId, MalformedOrMissingIdIsAnErrorWithoutAWindow) {
  const PreviewIdCase& c = GetParam();
  auto r = RunProbe(std::string("preview-id-") + c.name, c.args, "300 quit\n");
  if (c.valid) {
    EXPECT_EQ(r.status, 0) << r.Joined() << r.stderrText;
    EXPECT_TRUE(r.Has("window create \"WindowsScreenSaverClass\" \"Preview\"")) << r.Joined();
  } else {
    // Only failure is required here, not a particular status.
    EXPECT_NE(r.status, 0) << r.Joined();
    EXPECT_NE(r.stderrText.find("preview window's id"), std::string::npos) << r.stderrText;
    EXPECT_FALSE(r.Has("window create")) << r.Joined();
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, SaverPreviewId, ::testing::ValuesIn(kPreviewIds),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike an unanswered dialog, which ends with 3, an idle saver is closed in order: its window is
// destroyed and the status is 0.
TEST(Saver, IdleHeadlessRunClosesTheSaver) {
  auto r = RunProbe("idle", {"/s"}, "");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_TRUE(r.Has("end idle"));
  EXPECT_TRUE(r.Has("probe destroy"));
  // Cuts the time off the last line, leaving the text after the first space. Nothing may be traced
  // after the exit.
  EXPECT_EQ(r.trace.back().substr(r.trace.back().find(' ') + 1), "exit 0");
}

// Covers both kinds of input: a move of 1 pixel, which is under the threshold, and a key that
// closes the saver at 250.
TEST(Saver, RunsAreDeterministic) {
  const char* script = "100 move 401 300\n250 key SPACE\n";
  auto a = RunProbe("determinism-a", {"/s"}, script);
  auto b = RunProbe("determinism-b", {"/s"}, script);
  EXPECT_EQ(a.Joined(), b.Joined());
  EXPECT_FALSE(a.trace.empty());
}

TEST(Script, MalformedLineStopsTheRunWithItsNumber) {
  auto r = RunProbe("badscript", {"/s"}, "# fine\n100 move 1 2\n200 jump 3 4\n");
  EXPECT_EQ(r.status, 2);  // a plain refusal, not a crash while the backend is made
  EXPECT_NE(r.stderrText.find("line 3"), std::string::npos) << r.stderrText;
}

TEST(Backend, BadSettingsAreRefusedWithStatus2) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    const char* says;
  } cases[] = {
      {"desktop", {{"ORV_DESKTOP", "800x600x16"}}, "ORV_DESKTOP"},
      {"backend", {{"ORV_BACKEND", "vga"}}, "ORV_BACKEND"},
  };
  for (const Case& c : cases) {
    // Calls RunProgram directly, since RunProbe has no way to pass environment variables.
    auto r = RunProgram(ProgramPath("saver_probe"), {"/s"}, ScratchDir(std::string("saver-bad-") + c.name), "",
                        c.env);
    EXPECT_EQ(r.status, 2) << c.name << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
  }
}

TEST(Dialogs, TypedPasswordAndListSelectionReachTheProcedure) {
  // Centre of the 800x600 desktop: the 242x181 form sits at (279,209); its
  // list box client starts 10,60 inside (caption 20); items are 16-18 px.
  auto r = RunProbe("form", {"form"}, "100 text s3cret\n200 key TAB\n300 key DOWN\n400 key DOWN\n500 key RETURN\n");
  // Return presses OK, whose id 1 becomes the status.
  EXPECT_EQ(r.status, 1) << r.Joined();
  // Tab moves from the edit field to the list. The first Down goes from no selection to 0, the
  // second to 1, which is beta. The password style does not change the text the procedure reads.
  EXPECT_TRUE(r.Has("probe result \"s3cret\" 1")) << r.Joined();
  EXPECT_TRUE(r.Has("probe selchange"));
}

TEST(Dialogs, EscapeCancels) {
  auto r = RunProbe("form-esc", {"form"}, "100 key ESCAPE\n");
  // Escape arrives as IDCANCEL, 2. Nothing was typed or selected, hence the empty text and -1.
  EXPECT_EQ(r.status, 2) << r.Joined();
  EXPECT_TRUE(r.Has("probe result \"\" -1")) << r.Joined();
}

TEST(Dialogs, UnansweredDialogEndsIdleWithStatus3) {
  auto r = RunProbe("form-idle", {"form"}, "");
  // The form never ends by itself, so the run is cut off with 3 and no button's id is returned.
  EXPECT_EQ(r.status, 3) << r.Joined();
  EXPECT_TRUE(r.Has("end idle"));
}

struct BoxCase {
  const char* name;
  const char* script;
  // The button ids: 6 is IDYES, 7 is IDNO.
  int answer;
};
const BoxCase kBoxCases[] = {
    {"return_is_yes", "100 key RETURN\n", 6},
    {"n_is_no", "100 key N\n", 7},
    {"y_is_yes", "100 key Y\n", 6},
    {"tab_space_is_no", "100 key TAB\n200 key SPACE\n", 7},
};
class MessageBoxKeys : public ::testing::TestWithParam<BoxCase> {};
// Yes is the default and has the focus at first, so Return gives 6, while Tab moves to No and
// Space presses it. The letters choose their button directly.
TEST_P(MessageBoxKeys, AnswerFollowsTheKey) {
  auto r = RunProbe(GetParam().name, {"msgbox"}, GetParam().script);
  // 0x24 is MB_YESNO, 0x4, with MB_ICONQUESTION, 0x20.
  EXPECT_TRUE(r.Has("msgbox \"Go on?\" \"Question\" 0x24")) << r.Joined();
  EXPECT_TRUE(r.Has("probe answer " + std::to_string(GetParam().answer))) << r.Joined();
}
INSTANTIATE_TEST_SUITE_P(Keys, MessageBoxKeys, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// TimeOf gives the first of the three ticks, at 100. The posted message is handled at 300, the
// time of the third tick, so dispatching it takes no virtual time.
TEST(Queue, TimersFireAtTheirVirtualTimesAndPostedMessagesFollow) {
  auto r = RunProbe("timers", {"timers"}, "");
  EXPECT_EQ(r.status, 5) << r.Joined();
  EXPECT_EQ(r.TimeOf("probe tick 7"), 100) << r.Joined();
  EXPECT_EQ(r.TimeOf("probe timerproc"), 250) << r.Joined();
  EXPECT_EQ(r.TimeOf("probe user"), 300) << r.Joined();
  // Painting comes before the first timer.
  EXPECT_EQ(r.TimeOf("probe paint"), 0) << r.Joined();
}

TEST(Queue, ClockStartNearTheWrapStillOrdersTimers) {
  auto r = RunProgram(ProgramPath("saver_probe"), {"timers"}, ScratchDir("saver-wrap"), "",
                      {{"ORV_CLOCK_START", "4294967196"}});  // 100 ms before the wrap
  EXPECT_EQ(r.status, 5) << r.Joined();
  EXPECT_EQ(r.TimeOf("probe tick 7"), 0) << r.Joined();    // 4294967196 + 100 wraps to 0
  // The ticks fall at 0, 100 and 200 after the wrap, and the message posted by the third follows
  // at 200. A plain comparison of due times would take the wrapped 0 for long past.
  EXPECT_EQ(r.TimeOf("probe user"), 200) << r.Joined();
}

}  // namespace
