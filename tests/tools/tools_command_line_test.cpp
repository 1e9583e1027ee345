// The writer commands' command lines: --help answers the usage, and an
// option is never taken for a kind or a file name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

struct Output {
  int status = -1;
  std::string text;
};

// Runs the command line in dir and takes its standard output.
Output Capture(const fs::path& dir, const std::string& line) {
  Output o;
  std::string command = "cd '" + dir.string() + "' && " + line + " 2>/dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0) o.text.append(buffer, n);
  int status = pclose(p);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

TEST(WriterCommands, HelpAnswersTheUsageAndOptionsAreNoFileNames) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
    bool usageOnStdout;
  } cases[] = {
      {"orvwrite", {"--help"}, 0, true},
      {"orvwrite", {"-h"}, 0, true},
      {"orvwrite", {"sample", "--help"}, 0, true},
      {"orvwrite", {"sample", "--out"}, 2, false},
      {"orvwrite", {"--sample", "x.orv"}, 2, false},
      {"orvwrite", {"nonsense", "x.orv"}, 2, false},
      {"demo_publication_writer", {"--help"}, 0, true},
      {"demo_publication_writer", {"-o"}, 2, false},
      {"demo_publication_writer", {}, 2, false},
  };
  for (const Case& c : cases) {
    fs::path dir = orv::test::ScratchDir("writer-command-line");
    std::string line = orv::test::ProgramPath(c.program).string();
    std::string shown = c.program;
    for (const std::string& a : c.args) {
      line += " '" + a + "'";
      shown += " " + a;
    }
    Output o = Capture(dir, line);
    EXPECT_EQ(o.status, c.status) << shown;
    EXPECT_EQ(o.text.find("usage: ") == 0, c.usageOnStdout) << shown << "\n" << o.text;
    // Nothing was written under an option's name, nor under any other.
    EXPECT_TRUE(fs::is_empty(dir)) << shown;
  }
  // A name that begins with '-' is still writable the usual way.
  fs::path dir = orv::test::ScratchDir("writer-command-line");
  Output o = Capture(dir, orv::test::ProgramPath("orvwrite").string() + " sample ./-name.orv");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(fs::exists(dir / "-name.orv"));
}

}  // namespace
