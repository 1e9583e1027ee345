// Scratch folders go with the tests that pass and stay with those that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using orv::test::ProgramPath;
using orv::test::RunProgram;
using orv::test::ScratchDir;

// Runs the probe program once per case and looks for the file it made after it has exited, when
// its own cleanup is over.
TEST(ScratchDirs, APassingTestsFolderGoesAndAFailingOrKeptOneStays) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    int status;
    bool stays;
  } cases[] = {
      {"probe-pass", {}, 0, false},
      {"probe-fail", {{"ORV_PROBE_FAIL", "1"}}, 1, true},
      {"probe-kept", {{"ORV_KEEP_SCRATCH", "1"}}, 0, true},
  };
  fs::path dir = ScratchDir("scratch-probe");
  for (Case& c : cases) {
    c.env["ORV_PROBE_NAME"] = c.name;
    // Must name the same folder that the probe's ScratchDir makes from ORV_PROBE_NAME.
    fs::path folder = fs::path(ORV_BINARY_DIR) / "test-scratch" / c.name;
    auto r = RunProgram(ProgramPath("scratch_probe"), {}, dir, "", c.env);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.stderrText;
    EXPECT_EQ(fs::exists(folder / "made.txt"), c.stays) << c.name;
    // Clears the folders that were meant to stay, so a leftover made.txt can't decide the next
    // run's result.
    fs::remove_all(folder);
  }
}
