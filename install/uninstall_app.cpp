/*
 * Runs in two stages that are told apart by the command line. Without an ini path, the program
 * copies itself to a private temporary folder, starts the copy with the path and returns. With
 * one, it asks for confirmation, removes the menu items, then walks the numbered file entries,
 * passing each through MayDelete before unlinking it and pruning emptied folders. The ini file,
 * the installed program and the installation folder go last, and Run then lets the temporary copy
 * delete itself.
 */
#include "install/uninstall_app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "install/entry_check.h"
#include "install/install_log.h"
#include "install/prog_man_client.h"
#include "platform/crt/write_all.h"
#include "platform/shell/install_paths.h"
#include "platform/shell/profile.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/known_folders.h"

namespace orv::install {

const char kConfirmText[] = "This will remove the selected publication. Are you sure?";
const char kFinishedText[] = "The uninstall has finished.";

namespace {

// The folder has no trailing slash except for the root: "/a/b" gives "/a", "/a" gives "/", and a
// name without a slash gives "".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Drops trailing slashes so that folders can be compared as strings; "/" itself is kept.
std::string Normal(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

// True when `path` lies below `root` (a strict descendant).
bool Below(const std::string& path, const std::string& root) {
  std::string r = Normal(root);
  if (r.empty() || r[0] != '/') return false;
  if (r == "/") return path.size() > 1;
  // The character after the root must be a slash, so "/pub2/x" is not below "/pub". The extra 1 in
  // the length also rules out "/pub/" itself.
  return path.size() > r.size() + 1 && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/';
}

// Every component from below `root` to the file itself is reached without
// a symbolic link; the last one is a regular file.
bool PlainWay(const std::string& path, const std::string& root) {
  // Call this only after the path is known to lie below root, because the root is cut off by
  // length without comparing it.
  std::string r = Normal(root);
  std::string rest = path.substr(r == "/" ? 1 : r.size() + 1);
  std::vector<std::string> parts = SplitComponents(rest);
  std::string cur = r == "/" ? "" : r;
  for (size_t i = 0; i < parts.size(); ++i) {
    cur += "/" + parts[i];
    struct stat st;
    // Uses lstat because stat would follow a link and report its target. Intermediate parts must
    // be folders, so a link to a folder ends the walk with false, as does a missing part.
    if (lstat(cur.c_str(), &st) != 0) return false;
    if (i + 1 < parts.size() ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
  }
  return true;
}

// Trims blanks and tabs, then one pair of enclosing quotes, which RelaunchFromTemp puts around the
// path. Blanks inside the quotes are kept.
std::string Unquoted(const std::string& s) {
  std::string t = s;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  size_t b = t.find_first_not_of(" \t");
  t = b == std::string::npos ? "" : t.substr(b);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return t;
}

bool DeleteRegular(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

}  // namespace

bool ORVUninstallApp::MayDelete(const std::string& path, const std::string& installFolder) {
  if (path.empty() || path[0] != '/') return false;
  // Refusing ".." here is what makes the string comparison in Below meaningful: "/pub/../etc/x"
  // would otherwise count as below "/pub". An empty part comes from a doubled slash.
  for (const std::string& part : SplitComponents(path.substr(1)))
    if (part.empty() || part == "." || part == "..") return false;
  for (const std::string& root :
       {installFolder, orv::platform::WindowsFolder(), orv::platform::SystemFolder()}) {
    if (Below(path, root) && PlainWay(path, root)) return true;
  }
  // The desktop shortcut setup made: an entry directly in the desktop folder.
  std::string desktop = Normal(orv::platform::DesktopFolder());
  // Only the folder itself counts, not its sub-folders, and the name needs at least one character
  // before ".desktop" or a slash there.
  if (FolderOf(path) == desktop && path.size() > 8 && path.substr(path.size() - 8) == ".desktop")
    return PlainWay(path, desktop);
  return false;
}

// Cuts the name to eight characters and keeps the extension whole: "/pub/longfilename.txt" becomes
// "/pub/longfile.txt". Both separators are accepted because Uninstall calls this before HostPath
// converts the path.
std::string ORVUninstallApp::ShortenPath16(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  std::string name = dot == std::string::npos ? file : file.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : file.substr(dot);
  if (name.size() > 8) name.resize(8);
  return folder + name + ext;
}

bool ORVUninstallApp::RemoveFileDirectory(const std::string& path, const std::string& stop) {
  std::string folder = FolderOf(path);
  std::string limit = Normal(stop);
  bool removed = false;
  // With stop "/p", the file "/p/x/y/f" leads to attempts on "/p/x/y" and "/p/x"; "/p" is not
  // below itself, so the loop ends there. rmdir fails on a folder that still has content, which
  // also ends the climb.
  while (Below(folder, limit)) {
    if (rmdir(folder.c_str()) != 0) break;
    removed = true;
    folder = FolderOf(folder);
  }
  return removed;
}

bool ORVUninstallApp::CopyProgramFile(const std::string& source, const std::string& destination) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // O_EXCL below refuses an existing name, so an old file has to go first. lstat finds a dangling
  // link too, and unlink removes the link, not its target.
  if (lstat(destination.c_str(), &st) == 0) unlink(destination.c_str());
  // Mode 0700 gives the owner the execute bit, without which the copy could not be started.
  int out = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (out < 0) {
    close(in);
    return false;
  }
  std::vector<char> buffer(0x7FFF);
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!orv::crt::WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  close(in);
  // A delayed write error may show only at close, so its result counts as well.
  if (close(out) != 0) ok = false;
  return ok;
}

bool ORVUninstallApp::RelaunchFromTemp(const std::string& programPath, const std::string& iniPath) {
  const char* temp = getenv("TEMP");
  std::string folder = orv::platform::MakePrivateTempFolder(temp && *temp ? temp : "", "ORV");
  if (folder.empty()) return false;
  std::string copy = folder + "/ORV.tmp";
  if (!CopyProgramFile(programPath, copy)) return false;
  // Replaces the last three letters, "tmp", giving ORV.exe. IsTempCopy looks for exactly this
  // name, so the two must change together.
  std::string exe = copy.substr(0, copy.size() - 3) + "exe";
  if (rename(copy.c_str(), exe.c_str()) != 0) return false;
  std::string parameters = "\"" + iniPath + "\"";
  HINSTANCE h = ShellExecute(nullptr, "open", exe.c_str(), parameters.c_str(), nullptr, SW_SHOW);
  // ShellExecute reports success with a value above 32; smaller values are error codes.
  return reinterpret_cast<uintptr_t>(h) > 32;
}

void ORVUninstallApp::Run() {
  // The clean-up also runs when the user answers No, since Uninstall merely returns in that case.
  // RemoveTempCopy checks the path itself, so an installed program started with an ini path is
  // left in place.
  bool relaunched = !Unquoted(commandLine_).empty();
  Uninstall();
  // The copy in the temporary folder leaves nothing behind.
  if (relaunched) RemoveTempCopy(programPath_);
}

void ORVUninstallApp::Uninstall() {
  std::string commandLine = Unquoted(commandLine_);
  // The question comes only in the run that has an ini path, so a relaunch does not ask twice.
  if (!commandLine.empty() && !ui_.Confirm(kConfirmText)) return;
  std::string iniPath = orv::platform::JoinPath(FolderOf(programPath_), kUninstallIni);
  if (commandLine.empty()) {
    RelaunchFromTemp(programPath_, iniPath);
    return;
  }
  iniPath = orv::platform::HostPath(commandLine);
  // The installation folder is derived from this path, and Below accepts only absolute roots; with
  // a relative one no file in it would pass MayDelete.
  if (iniPath[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) iniPath = orv::platform::JoinPath(cwd, iniPath);
  }
  std::string installFolder = FolderOf(iniPath);
  std::string installedUninstaller = orv::platform::JoinPath(installFolder, "uninstall.exe");

  // One read of the log, whatever the number of files it lists.
  orv::platform::ProfileSection values(iniPath, kUninstallSection);
  // "err" stands for a missing key. The file loop depends on it to find its end.
  auto read = [&](const std::string& key) { return values.Get(key, "err"); };
  std::string setup = read("Setup"), group = read("Group"), icon1 = read("Icon1"), icon2 = read("Icon2");

  ORVProgManClient client;
  client.Init();
  client.ShowGroup(group);
  client.DeleteItem(icon1);
  client.DeleteItem(icon2);
  // The group goes only if nothing is left in it, so items put there by others keep it alive.
  if (client.IsGroupEmpty(group.c_str())) client.DeleteGroup(group);
  client.Uninit();

  for (int n = 1;; ++n) {
    std::string path = read("File" + std::to_string(n));
    // Numbers must run from 1 without a gap: after File1, File2 and File4, the loop stops at the
    // missing File3.
    if (path == "err") break;
    if (setup == "16bit") path = ShortenPath16(path);
    path = orv::platform::HostPath(path);
    // A refused entry is skipped, and the entries after it are still handled.
    if (!MayDelete(path, installFolder)) continue;
    if (unlink(path.c_str()) == 0) {
      // Emptied folders go, up to the root the file was found in.
      std::string stop;
      // The longest matching root wins. If the System folder lies inside the Windows folder, a
      // file below it stops the pruning at the System folder, which therefore stays even when
      // empty.
      for (const std::string& root :
           {orv::platform::WindowsFolder(), orv::platform::SystemFolder(), installFolder})
        if (Below(path, root) && root.size() > stop.size()) stop = root;
      // No root matches for a desktop entry. Its own folder then becomes the limit, so nothing is
      // pruned.
      RemoveFileDirectory(path, stop.empty() ? FolderOf(path) : stop);
    }
  }
  DeleteRegular(iniPath);
  DeleteRegular(installedUninstaller);
  ui_.Finished(kFinishedText);
  // Comes after the two deletions above because rmdir needs an empty folder; one that still holds
  // other files stays.
  rmdir(installFolder.c_str());
}

bool ORVUninstallApp::IsTempCopy(const std::string& programPath) {
  std::string folder = FolderOf(programPath);
  if (BareName(programPath) != "ORV.exe" || BareName(folder).compare(0, 3, "ORV") != 0) return false;
  const char* temp = getenv("TEMP");
  // Reads TEMP again, as RelaunchFromTemp did, so the copy is recognised only if it runs with the
  // same setting.
  std::string parent = Normal(temp && *temp ? orv::platform::HostPath(temp) : orv::platform::TempFolder());
  return FolderOf(folder) == parent;
}

void ORVUninstallApp::RemoveTempCopy(const std::string& programPath) {
  // A running program may delete its own file here.
  if (!IsTempCopy(programPath)) return;
  DeleteRegular(programPath);
  // The file must be gone first, or rmdir would fail.
  rmdir(FolderOf(programPath).c_str());
}

}  // namespace orv::install
