// Runs one of the project's programs headless, with a script, and reads
// back its trace: the ground of the end-to-end tests.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

// Builds a child's environment and arguments, spawns it in the given folder, waits without a time
// limit for it to end, and only then gathers its status, trace lines and stderr into a result that
// tests search by substring. The trace and stderr files have fixed names, so runs sharing a folder
// must not overlap.
extern char** environ;

namespace orv::test {

struct RunResult {
  int status = -1;             // exit status, or 128 + signal
  std::vector<std::string> trace;  // lines of ORV_TRACE
  std::string stderrText;

  bool Has(const std::string& piece) const {
    for (const std::string& l : trace)
      if (l.find(piece) != std::string::npos) return true;
    return false;
  }
  // The virtual time of the first line containing `piece`, or -1.
  long TimeOf(const std::string& piece) const {
    // The time is the number the line starts with: "120 show" gives 120, and a line with no
    // leading number gives 0.
    for (const std::string& l : trace)
      if (l.find(piece) != std::string::npos) return std::strtol(l.c_str(), nullptr, 10);
    return -1;
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& l : trace) all += l + "\n";
    return all;
  }
};

// Runs `program` with `args` in `dir`; the script text (if any) becomes
// ORV_SCRIPT; `env` adds or replaces variables (ORV_BACKEND defaults to
// headless).
inline RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::filesystem::path& dir, const std::string& script = "",
                            std::map<std::string, std::string> env = {}) {
  RunResult r;
  std::filesystem::path trace = dir / "trace.txt";
  std::filesystem::path err = dir / "stderr.txt";
  // Otherwise a program that writes no trace would appear to have produced the lines of an earlier
  // run.
  std::filesystem::remove(trace);
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    // Only the first '=' splits, so "A=b=c" gives A the value "b=c".
    size_t eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  vars["ORV_BACKEND"] = "headless";
  vars["ORV_TRACE"] = trace.string();
  // A script inherited from the caller's own environment must not drive a run that was given none.
  vars.erase("ORV_SCRIPT");
  if (!script.empty()) {
    WriteFile(dir / "script.txt", script);
    vars["ORV_SCRIPT"] = (dir / "script.txt").string();
  }
  // Applied last, so the caller's values win over both the inherited ones and those set above.
  for (auto& [k, v] : env) vars[k] = v;
  std::vector<std::string> envText;
  for (auto& [k, v] : vars) envText.push_back(k + "=" + v);
  std::vector<char*> envp;
  // These pointers reach into envText, which must be complete by now and stay unchanged until the
  // spawn.
  for (std::string& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{program.string()};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argText) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::filesystem::path old = std::filesystem::current_path();
  // The child inherits the working directory, which belongs to the whole test process, so it is
  // put back right after the spawn.
  std::filesystem::current_path(dir);
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  std::filesystem::current_path(old);
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn leaves status at -1, which no exit status (0 to 255) can equal.
  if (rc != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  // Exit 3 gives 3; death by signal 11 gives 139.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(ReadFile(trace));
  std::string line;
  while (std::getline(lines, line)) r.trace.push_back(line);
  r.stderrText = ReadFile(err);
  return r;
}

inline std::filesystem::path ProgramPath(const std::string& name) {
  return std::filesystem::path(ORV_BINARY_DIR) / "bin" / name;
}

}  // namespace orv::test
