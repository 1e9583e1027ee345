// How headless time moves when a program works without waiting, and when a
// run that only ticks is over.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

using orv::test::ProgramPath;
using orv::test::RunProgram;
using orv::test::ScratchDir;

namespace {

// The "queue-" prefix keeps these scratch folders apart from those of the other saver tests.
orv::test::RunResult RunProbe(const std::string& name, std::vector<std::string> args, const std::string& script) {
  return RunProgram(ProgramPath("saver_probe"), args, ScratchDir("queue-" + name), script);
}

// Trace lines start with their time and a space, so the leading space matches the word right after
// it.
long ExitTime(const orv::test::RunResult& r) { return r.TimeOf(" exit "); }

TEST(QueueIdle, OnlyTimerTicksForAMinuteEndTheRun) {
  struct Case {
    const char* name;
    const char* tracedTicks;  // trace lines are activity
    long quietFrom;
  } cases[] = {{"silent", "0", 0}, {"traces-ten-seconds", "100", 10000}};
  for (const Case& c : cases) {
    auto r = RunProbe(c.name, {"quiet", c.tracedTicks}, "");
    // Status 3 marks a run ended for idleness, not by the program itself.
    EXPECT_EQ(r.status, 3) << c.name << "\n" << r.stderrText;
    long idle = r.TimeOf("end idle");
    // A minute after the last traced tick, with room for two more 100 ms ticks: 60000 to 60200 for
    // the silent case, 70000 to 70200 for the other.
    EXPECT_GE(idle, c.quietFrom + 60000) << c.name;
    EXPECT_LE(idle, c.quietFrom + 60200) << c.name;
  }
}

TEST(QueueIdle, ScriptedInputStillToComeKeepsTheRunGoing) {
  // The key comes at 200000 ms, far beyond the idle minute, and ends the probe with QuietProc's
  // status 4.
  auto r = RunProbe("input-late", {"quiet", "0"}, "200000 key A\n");
  EXPECT_EQ(r.status, 4) << r.Joined();
  EXPECT_FALSE(r.Has("end idle"));
  EXPECT_EQ(ExitTime(r), 200000) << r.Joined();
}

TEST(QueueWork, ALoopThatNeverWaitsStillReachesItsScriptedInput) {
  struct Case {
    const char* mode;
    const char* script;
    int status;
  } cases[] = {{"spin", "500 key A\n", 6}, {"spin-dialog", "500 key ESCAPE\n", 7}};
  for (const Case& c : cases) {
    auto a = RunProbe(std::string(c.mode) + "-a", {c.mode}, c.script);
    EXPECT_EQ(a.status, c.status) << c.mode << "\n" << a.Joined() << a.stderrText;
    // The key is due at 500. The 100 ms above it leaves room for time that moves on with the
    // counted work.
    EXPECT_GE(ExitTime(a), 500) << c.mode << "\n" << a.Joined();
    EXPECT_LT(ExitTime(a), 600) << c.mode << "\n" << a.Joined();
    // Work is counted, not timed: the same run gives the same trace.
    auto b = RunProbe(std::string(c.mode) + "-b", {c.mode}, c.script);
    EXPECT_EQ(a.Joined(), b.Joined()) << c.mode;
  }
}

}  // namespace
