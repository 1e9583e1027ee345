// The player's show against the clock and the outside world, headless: a
// show that never waits, a show that only waits, stop signals, the path the
// saver was started by, and input at any moment around page changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "shows.h"
#include "tests/support/player_copy.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using orv::test::ProgramPath;
using orv::test::RunProgram;
using orv::test::PlayerBeside;
using orv::test::RunResult;
using orv::test::ScratchDir;

namespace {

long ExitTime(const RunResult& r) { return r.TimeOf(" exit "); }

std::vector<std::string> PagesShown(const RunResult& r) {
  std::vector<std::string> pages;
  for (const std::string& l : r.trace)
    if (size_t at = l.find(" page "); at != std::string::npos) pages.push_back(l.substr(at + 6));
  return pages;
}

// ---- a show that never waits

TEST(PlayerTime, PagesThatJumpToEachOtherAtOnceStillEndOnInput) {
  for (bool byEvent : {true, false}) {
    fs::path dir = ScratchDir(byEvent ? "pingpong-event" : "pingpong-jump");
    fs::path player = PlayerBeside(dir, orv::e2e::PingPong(byEvent));
    // After the pointer's first move the next one ends the show.
    auto r = RunProgram(player, {"/s"}, dir, "200 move 420 300\n300 move 440 300\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_GT(PagesShown(r).size(), 10u) << byEvent;
    EXPECT_GE(ExitTime(r), 300) << byEvent;
    EXPECT_LT(ExitTime(r), 500) << byEvent;
  }
}

// ---- a show that only waits

TEST(PlayerTime, AStillShowWithAnEmptyScriptEndsIdle) {
  fs::path dir = ScratchDir("still-idle");
  auto r = RunProgram(PlayerBeside(dir, orv::e2e::StillPage()), {"/s"}, dir);
  EXPECT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  ASSERT_TRUE(r.Has("end idle")) << r.Joined();
  EXPECT_GE(r.TimeOf("end idle"), 60000);
  EXPECT_LT(r.TimeOf("end idle"), 60200);
  EXPECT_EQ(r.trace.back().substr(r.trace.back().find(' ') + 1), "exit 0");
}

// ---- stop signals

// Starts `player`, waits until its trace shows `ready`, sends `signal`.
RunResult SignalWhenReady(const fs::path& player, const fs::path& dir, int signal, const std::string& ready) {
  RunResult r;
  fs::path trace = dir / "trace.txt";
  fs::remove(trace);
  // Input far ahead keeps the headless show up until the signal comes.
  orv::test::WriteFile(dir / "script.txt", "2000000000 key A\n");
  std::string traceVar = "ORV_TRACE=" + trace.string();
  std::string scriptVar = "ORV_SCRIPT=" + (dir / "script.txt").string();
  std::vector<std::string> envText{"ORV_BACKEND=headless", traceVar, scriptVar};
  if (const char* home = getenv("HOME")) envText.push_back(std::string("HOME=") + home);
  std::vector<char*> envp;
  for (std::string& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string path = player.string(), mode = "/s";
  char* argv[] = {path.data(), mode.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return r;
  for (int i = 0; i < 500 && orv::test::ReadFile(trace).find(ready) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(orv::test::ReadFile(trace));
  for (std::string line; std::getline(lines, line);) r.trace.push_back(line);
  return r;
}

TEST(PlayerSignals, TermIntAndHupEndTheShowAsInputDoes) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    fs::path dir = ScratchDir("signal-" + std::to_string(signal));
    fs::path player = PlayerBeside(dir, orv::e2e::StillPage(true));
    auto r = SignalWhenReady(player, dir, signal, " page 0,3,1 0,4,1");
    EXPECT_EQ(r.status, 0) << signal << "\n" << r.Joined();
    // The teardown ran: the display mode back, the cursor shown again.
    EXPECT_TRUE(r.Has("displaymode restore")) << signal << "\n" << r.Joined();
    EXPECT_TRUE(r.Has("cursor count 0")) << signal << "\n" << r.Joined();
    EXPECT_FALSE(r.Has("end idle")) << signal;
    EXPECT_EQ(r.trace.empty() ? "" : r.trace.back().substr(r.trace.back().find(' ') + 1), "exit 0") << signal;
  }
}

// ---- the path the saver was started by

TEST(PlayerPath, ASaverLinkedUnderANewNamePlaysThePublicationBesideTheLink) {
  fs::path dir = ScratchDir("linked");
  PlayerBeside(dir, orv::e2e::NumberedPage(1), "ORVPLAY");
  fs::create_directories(dir / "link");
  ASSERT_TRUE(orv::e2e::NumberedPage(7).WriteFile((dir / "link" / "SHOW.orv").string()));
  fs::create_symlink("../ORVPLAY.scr", dir / "link" / "SHOW.scr");
  // Started by a relative path from its folder's parent.
  auto r = RunProgram("link/SHOW.scr", {"/s"}, dir, "500 key A\n");
  EXPECT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_EQ(PagesShown(r), std::vector<std::string>{"0,3,1 0,4,7"}) << r.Joined();
}

TEST(PlayerPath, ASaverFoundThroughPathPlaysThePublicationBesideIt) {
  fs::path dir = ScratchDir("through-path");
  PlayerBeside(dir, orv::e2e::NumberedPage(1), "ORVPLAY");
  fs::create_directories(dir / "bin");
  ASSERT_TRUE(orv::e2e::NumberedPage(9).WriteFile((dir / "bin" / "SHOW.orv").string()));
  fs::create_symlink("../ORVPLAY.scr", dir / "bin" / "SHOW.scr");
  fs::create_directories(dir / "elsewhere");
  // As a shell starts it: argv[0] the bare name, found in PATH.
  fs::path trace = dir / "trace.txt";
  orv::test::WriteFile(dir / "script.txt", "500 key A\n");
  std::vector<std::string> envText{"ORV_BACKEND=headless", "ORV_TRACE=" + trace.string(),
                                   "ORV_SCRIPT=" + (dir / "script.txt").string(),
                                   "PATH=" + (dir / "elsewhere").string() + ":" + (dir / "bin").string()};
  std::vector<char*> envp;
  for (std::string& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string name = "SHOW.scr", mode = "/s", path = (dir / "bin" / "SHOW.scr").string();
  char* argv[] = {name.data(), mode.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(orv::test::ReadFile(trace).find(" page 0,3,1 0,4,9"), std::string::npos) << orv::test::ReadFile(trace);
}

// ---- input at any moment

// The times the pages changed in a run without input.
std::vector<long> PageChangeTimes(const RunResult& r) {
  std::vector<long> times;
  for (const std::string& l : r.trace)
    if (l.find(" page ") != std::string::npos) times.push_back(std::strtol(l.c_str(), nullptr, 10));
  return times;
}

TEST(PlayerInput, TwoMovesEndTheShowAtAnyMomentAroundPageChanges) {
  fs::path dir = ScratchDir("rounds-times");
  fs::path player = PlayerBeside(dir, orv::e2e::Rounds());
  auto plain = RunProgram(player, {"/s"}, dir, "3000 quit\n");
  std::vector<long> changes = PageChangeTimes(plain);
  ASSERT_GE(changes.size(), 8u) << plain.Joined();
  ASSERT_TRUE(plain.Has("window create \"ORV_VIEW_CLASS\"")) << plain.Joined();
  // Moves of 20 pixels, 300 ms apart, the first within 100 ms of a page
  // change, over the chapter window (centred) or beside it; times and places
  // drawn from a fixed seed so every run is the same. The first move ends
  // the saver's ignore phase, so the show ends at the second at the latest.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (size_t i = 1; i < 8; ++i) {
    long first = std::max(10L, changes[i] - 100 + long(next(201)));
    bool overChapter = i % 2 == 0;
    int x = overChapter ? 300 + int(next(200)) : 680 + int(next(80));
    int y = overChapter ? 220 + int(next(160)) : 480 + int(next(80));
    std::string script = std::to_string(first) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
                         std::to_string(first + 300) + " move " + std::to_string(x + 20) + " " + std::to_string(y) +
                         "\n5000 quit\n";  // a show that missed the moves ends all the same
    auto r = RunProgram(player, {"/s"}, dir, script);
    EXPECT_EQ(r.status, 0) << script;
    EXPECT_GE(ExitTime(r), first) << script << r.Joined();
    EXPECT_LT(ExitTime(r), first + 400) << script << r.Joined();
  }
}

}  // namespace
