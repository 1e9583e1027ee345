/*
 * Starts programs and opens documents or addresses by spawning a process, without waiting for it.
 * ShellExecute traces the call, then sorts the file: an address goes to the opener, an executable
 * file is run with its split parameters, and another regular file goes to the opener. Results are
 * small numbers cast to HINSTANCE, not real handles.
 */
#include "platform/shell/shell_execute.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/install_paths.h"
#include "platform/shell/install_trace.h"
#include "platform/shell/registry.h"

extern char** environ;

namespace orv::platform {

// `any` tells an empty quoted argument from a mere run of blanks: a "b c" "" gives three
// arguments, the last one empty. Quotes may begin inside a word, and an unclosed one reaches to
// the end.
std::vector<std::string> SplitCommandLine(const std::string& parameters) {
  std::vector<std::string> args;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : parameters) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) args.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) args.push_back(cur);
  return args;
}

namespace {

int Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& directory) {
  std::vector<char*> argv;
  // `all` owns the characters argv points to, so it must be complete before the pointers are taken
  // and must outlive the spawn.
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder changes in the child only; this process keeps its own.
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

bool IsAddress(const std::string& file) {
  size_t colon = file.find("://");
  return (colon != std::string::npos && colon > 1) || file.compare(0, 7, "mailto:") == 0;
}

}  // namespace

}  // namespace orv::platform

using namespace orv::platform;

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  std::string v = verb ? verb : "", f = file ? file : "", p = parameters ? parameters : "";
  TraceInstallEvent("shell", InstallTraceQuote(v) + " " + InstallTraceQuote(f) + " " + InstallTraceQuote(p));
  if (f.empty()) return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_FNF));
  if (!v.empty() && v != "open") return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_NOASSOC));
  std::string dir = directory && *directory ? HostPath(directory) : "";
  const std::string opener = DesktopOpener();
  int rc;
  if (IsAddress(f)) {
    if (opener.empty()) return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_NOASSOC));
    rc = Spawn(opener, {f}, dir);
  } else {
    std::string path = HostPath(f);
    // Joined here because stat and access below run in this process's folder, not in `dir`.
    if (path[0] != '/' && !dir.empty()) path = JoinPath(dir, path);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_FNF));
    // Execute permission separates program from document; the parameters reach only a program.
    if (access(path.c_str(), X_OK) == 0)
      rc = Spawn(path, SplitCommandLine(p), dir);
    else if (opener.empty())
      return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_NOASSOC));
    else
      rc = Spawn(opener, {path}, dir);
  }
  if (rc != 0) return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_ACCESSDENIED));
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
}
