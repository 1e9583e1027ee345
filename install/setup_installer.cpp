/*
 * Copies the numbered disk slices into the installation folder, joins them into setup.zip and
 * unpacks that archive in four passes chosen by the entries' comments. SetFolders, SetDiskCount
 * and SetPlayerName supply the state and must come before CopyDisks and JoinAndUnpack. Files are
 * built under a temporary name and renamed when complete, and slices and archive are remembered in
 * written_ for DeleteTempArchives. Destinations in the publication folder are logged before they
 * are unpacked, so an interrupted run still leaves a record of them.
 */
#include "install/setup_installer.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "install/entry_check.h"
#include "install/setup_signals.h"
#include "platform/crt/write_all.h"
#include "platform/shell/install_paths.h"
#include "platform/shell/known_folders.h"

namespace orv::install {

// An entry whose comment is one of these markers goes to the folder it stands for; RoutePass
// compares them without regard to case.
const char kPublicationMarker[] = "<Publication dir>";
const char kWindowsMarker[] = "<Windows>";
const char kSystemMarker[] = "<System>";

namespace {

// The most CopyInto reads at once, and so the distance between two looks at StopRequested.
constexpr size_t kChunk = 0x7FFF;

// A name fit to show in a message: control characters as '?'.
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  return out;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// lstat also finds a link whose target is gone, which still occupies the name.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Without the final slash, and usable as a folder in each case: "/a/b" gives "/a", "/a" gives "/"
// and "a" gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary file beside `path`, created exclusively; -1 on failure.
int CreateBeside(const std::string& path, std::string* tmp) {
  // The file lies in the destination's own folder, so the later rename stays within one file
  // system. A name already taken moves on to the next number; another error ends the search at
  // once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tmp = path + ".~orv" + std::to_string(getpid()) + "_" + std::to_string(attempt);
    int fd = open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Appends the whole of `source` to `out`; progress gets the bytes copied.
bool CopyInto(int in, int out, off_t length, const std::function<void(off_t)>& progress) {
  // The extra byte keeps the buffer from being empty for an empty file, for which the loop does
  // not run and the copy succeeds.
  std::vector<char> buffer(static_cast<size_t>(length) < kChunk ? static_cast<size_t>(length) + 1 : kChunk);
  off_t done = 0;
  while (done < length) {
    // A file of 70000 bytes is read as 32767, 32767 and 4466. Reading stops at the length measured
    // beforehand, even if the file has grown since.
    size_t want = static_cast<size_t>(length - done) < kChunk ? static_cast<size_t>(length - done) : kChunk;
    if (StopRequested()) return false;
    ssize_t n = read(in, buffer.data(), want);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes here means the file is shorter than it was when measured, which counts as
    // a failure too.
    if (n <= 0) return false;
    if (!orv::crt::WriteAll(out, buffer.data(), static_cast<size_t>(n))) return false;
    done += n;
    if (progress) progress(done);
  }
  return true;
}

}  // namespace

// Gives the number of the UnpackAll pass that handles the entry. Pass 4 takes whatever is no
// marker, the empty comment included.
int RoutePass(const std::string& comment) {
  if (strcasecmp(comment.c_str(), kPublicationMarker) == 0) return 1;
  if (strcasecmp(comment.c_str(), kWindowsMarker) == 0) return 2;
  if (strcasecmp(comment.c_str(), kSystemMarker) == 0) return 3;
  return 4;
}

// Looks at the entire directory before anything is unpacked, so a refused entry cannot leave a
// half-installed publication. The answer is the message to show, or "" when no entry is refused.
std::string CheckArchiveEntries(const std::vector<ORVArchiveEntry>& entries) {
  for (const ORVArchiveEntry& e : entries) {
    std::string head = "The archive entry \"" + Printable(e.name) + "\" was refused: ";
    std::string tail = ". Setup has stopped; nothing was unpacked.";
    std::string why = CheckRelativePath(e.name, e.isFolder);
    if (!why.empty()) return head + why + tail;
    if (e.isSymlink) return head + "it is a symbolic link" + tail;
    if (e.encrypted) return head + "it is encrypted" + tail;
    // Compares the bare name, so the file is refused in sub-folders as well.
    if (!e.isFolder && strcasecmp(BareName(e.name).c_str(), "uninstal.ini") == 0)
      return head + "setup writes that file itself" + tail;
    // Here the comment is itself a folder that becomes part of the destination, so it has to pass
    // the same check as a name. Markers and empty comments add no path.
    if (RoutePass(e.comment) == 4 && !e.comment.empty()) {
      std::string whyComment = CheckRelativePath(e.comment, true);
      if (!whyComment.empty())
        return head + "its destination \"" + Printable(e.comment) + "\" is refused, as " + whyComment + tail;
    }
  }
  return "";
}

void ORVSetupInstaller::SetFolders(const std::string& setupFolder, const std::string& targetDir,
                                   const std::string& windowsDir, const std::string& systemDir) {
  setupFolder_ = setupFolder;
  targetDir_ = targetDir;
  windowsDir_ = windowsDir;
  systemDir_ = systemDir;
}

// Compares the whole relative path, so an "uninstall.exe" in a sub-folder does not count as the
// program.
bool ORVSetupInstaller::IsProgram(const std::string& relative) const {
  std::string r = Slashes(relative);
  return (!playerName_.empty() && strcasecmp(r.c_str(), playerName_.c_str()) == 0) ||
         strcasecmp(r.c_str(), "uninstall.exe") == 0;
}

std::string ORVSetupInstaller::InstallPath(const std::string& name) const {
  return orv::platform::JoinPath(targetDir_, Slashes(name));
}

// Makes the folders above the last part of path, not the last part itself.
bool ORVSetupInstaller::MakePath(const std::string& path) { return orv::platform::MakeFolders(FolderOf(path)); }

// The copy grows in a temporary file beside the destination, so a failure leaves an existing
// destination as it was. Failures are reported here, and callers need not show them again.
bool ORVSetupInstaller::CopyFileWithProgress(const std::string& source, const std::string& destination) {
  MakePath(destination);
  ui_.OpenProgress("Copying file " + source);
  ui_.UpdateProgress(nullptr, 0);
  // Callers pass -1 or "" for what is not open or not yet made. The progress dialog is closed
  // before the message appears.
  auto fail = [&](int in, int out, const std::string& tmp) {
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    if (!tmp.empty()) unlink(tmp.c_str());
    ui_.CloseProgress();
    ui_.ShowMessage(kStrCopyError, FormatSetupString(kStrCopyError, source));
    return false;
  };
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return fail(in, -1, "");
  struct stat dst;
  // Something other than a regular file at the destination, such as a folder or a symbolic link,
  // is not replaced.
  if (lstat(destination.c_str(), &dst) == 0 && !S_ISREG(dst.st_mode)) return fail(in, -1, "");
  std::string tmp;
  int out = CreateBeside(destination, &tmp);
  if (out < 0) return fail(in, -1, "");
  int last = 0;
  bool ok = CopyInto(in, out, st.st_size, [&](off_t done) {
    // The size cannot be 0 here, as progress is called only after bytes were copied. With 32767 of
    // 70000 bytes done this gives 46, and the dialog is redrawn only when the whole number
    // changes.
    int percent = static_cast<int>(done * 100 / st.st_size);
    if (percent != last) ui_.UpdateProgress(nullptr, last = percent);
  });
  if (!ok) return fail(in, out, tmp);
  close(in);
  // Closing can still report a write error, so it is checked before the rename puts the file in
  // place. Both descriptors are closed by then, hence the two -1.
  if (close(out) != 0 || rename(tmp.c_str(), destination.c_str()) != 0) return fail(-1, -1, tmp);
  ui_.CloseProgress();
  return true;
}

// Same device and inode mean one file, even if it is reached by two paths or through a link. A
// path that does not exist matches nothing.
bool ORVSetupInstaller::SameFile(const std::string& a, const std::string& b) const {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Answers 1 when the slices are in place, -1 when the user gave up or a stop was requested, and 0
// when the first slice could not be logged or copied. The first is taken from the setup folder
// without asking; the others are asked for.
int ORVSetupInstaller::CopyDisks() {
  // A disk copy is only ever deleted when this run wrote it; a slice that
  // already is the file in the installation folder (setup started from
  // there) is used where it lies.
  auto copy = [&](const std::string& source, const std::string& destination) {
    if (SameFile(source, destination)) return true;
    if (!CopyFileWithProgress(source, destination)) return false;
    written_.push_back(destination);
    return true;
  };
  std::string source = orv::platform::HostPath(setupFolder_ + "disk1.dat");
  std::string destination = InstallPath("disk1.dat");
  MakePath(destination);
  // Each slice is in uninstal.ini before the next copy starts.
  if (!log_.LogInstalledFile(destination) || !log_.Flush()) return 0;
  if (!copy(source, destination)) return 0;
  for (int i = 2; i <= diskCount_; ++i) {
    // Each disk's question starts with the setup folder. Within one disk the typed path is kept,
    // so a mistake can be corrected.
    std::string path = setupFolder_;
    std::string name = "disk" + std::to_string(i) + ".dat";
    for (;;) {
      if (!ui_.AskDisk(FormatSetupString(kStrInsertDisk, i), &path)) return -1;
      std::string typed = path;
      // Either separator may end the typed folder: "/mnt/b" and "/mnt/b/" both lead to
      // "/mnt/b/disk2.dat".
      if (typed.empty() || (typed.back() != '\\' && typed.back() != '/')) typed += '/';
      typed += name;
      std::string host = orv::platform::HostPath(typed);
      if (!IsRegularFile(host)) {
        ui_.ShowMessage(kStrNotFound, FormatSetupString(kStrNotFound, typed));
        continue;
      }
      std::string target = InstallPath(name);
      // A failed copy has already been reported, so the loop simply asks for the same disk again,
      // unless a stop was requested.
      if (copy(host, target)) {
        log_.LogInstalledFile(target);
        log_.Flush();
        break;
      }
      if (StopRequested()) return -1;
    }
  }
  return 1;
}

// The slices are pieces of one archive, so list must be in disk order. On each failure the
// temporary file is removed and output is left untouched.
bool ORVSetupInstaller::JoinFiles(const std::vector<std::string>& list, const std::string& output) {
  if (!MakePath(output)) {
    ui_.ShowMessage(kStrCopyError, FormatSetupString(kStrCopyError, output));
    return false;
  }
  std::string tmp;
  int out = CreateBeside(output, &tmp);
  if (out < 0) {
    ui_.ShowMessage(kStrCopyError, FormatSetupString(kStrCopyError, output));
    return false;
  }
  for (const std::string& name : list) {
    int in = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (in >= 0) close(in);
      close(out);
      unlink(tmp.c_str());
      ui_.ShowMessage(kStrNotFound, FormatSetupString(kStrNotFound, name));
      return false;
    }
    bool ok = CopyInto(in, out, st.st_size, nullptr);
    close(in);
    if (!ok) {
      close(out);
      unlink(tmp.c_str());
      ui_.ShowMessage(kStrCopyError, FormatSetupString(kStrCopyError, name));
      return false;
    }
  }
  if (close(out) != 0 || rename(tmp.c_str(), output.c_str()) != 0) {
    unlink(tmp.c_str());
    ui_.ShowMessage(kStrCopyError, FormatSetupString(kStrCopyError, output));
    return false;
  }
  // Noted only once the archive is in place, so DeleteTempArchives does not touch an older file
  // after a failed join.
  written_.push_back(output);
  return true;
}

// The archive is logged before it is made, so a run that breaks off in between still has it on
// record.
bool ORVSetupInstaller::JoinAndUnpack() {
  std::string archive = InstallPath("setup.zip");
  log_.LogInstalledFile(archive);
  log_.Flush();
  std::vector<std::string> list;
  for (int i = 1; i <= diskCount_; ++i) list.push_back(InstallPath("disk" + std::to_string(i) + ".dat"));
  if (!JoinFiles(list, archive)) return false;
  return UnpackAll(archive, targetDir_);
}

// The first yes covers the remaining files of the run through replaceAll_. A no skips just this
// one, and the next existing file is asked about again.
bool ORVSetupInstaller::ConfirmOverwrite(const std::string& path) {
  if (!Exists(path)) return true;
  if (!replaceAll_) {
    if (ui_.ShowMessage(kStrOverwrite, FormatSetupString(kStrOverwrite, path)) != kAnswerYes) return false;
    replaceAll_ = true;
  }
  return true;
}

// A new name resets lastPercent_, so the next percentage is drawn even if it equals the one
// before. Otherwise only changes are passed on.
void ORVSetupInstaller::UnpackProgress(const char* name, int, int jobPercent) {
  if (name) {
    ui_.UpdateProgress(name, -1);
    lastPercent_ = -1;
  } else if (jobPercent != lastPercent_) {
    ui_.UpdateProgress(nullptr, lastPercent_ = jobPercent);
  }
}

// Without entries the archive's directory is read here and extracted as it stands; UnpackAll
// passes its own list, with the selection of the pass already made.
bool ORVSetupInstaller::UnzipTo(const std::string& archivePath, const std::string& folder, bool pathOption,
                                bool withCallback, std::vector<ORVArchiveEntry>* entries) {
  std::vector<ORVArchiveEntry> own;
  std::string error;
  if (!entries) {
    if (!ORVArchiveKit::ReadDirectory(archivePath, &own, &error)) {
      ui_.ShowError(error);
      return false;
    }
    entries = &own;
  }
  ORVUnpackCallback callback;
  if (withCallback) callback = [this](const char* n, int e, int j) { UnpackProgress(n, e, j); };
  if (!ORVArchiveKit::Extract(archivePath, *entries, folder, pathOption, callback, &error)) {
    ui_.ShowError(error);
    return false;
  }
  return true;
}

bool ORVSetupInstaller::UnpackAll(const std::string& archive, const std::string& installFolder) {
  targetDir_ = installFolder;
  std::vector<ORVArchiveEntry> directory;
  std::string error;
  if (!ORVArchiveKit::ReadDirectory(archive, &directory, &error)) {
    ui_.ShowError("The publication's archive is damaged and cannot be unpacked: " + error + ".");
    return false;
  }
  std::string refused = CheckArchiveEntries(directory);
  if (!refused.empty()) {
    ui_.ShowError(refused);
    return false;
  }
  auto logFailed = [&]() {
    ui_.ShowError("The file " + log_.IniPath() + " could not be written.");
    return false;
  };

  // Pass 1: the publication folder, under the stored paths.
  std::vector<ORVArchiveEntry> work = directory;
  // Each pass works on a fresh copy of the directory, as it overwrites the selected marks.
  // ConfirmOverwrite stands last in the condition, so the user is asked only about entries this
  // pass would write.
  for (ORVArchiveEntry& e : work) {
    bool keep = e.selected && RoutePass(e.comment) == 1 && ConfirmOverwrite(InstallPath(e.name));
    e.selected = keep ? 1 : 0;
    // Kits made on DOS and Windows carry no modes: the programs setup
    // registers and starts get their execute bits here.
    if (keep && IsProgram(e.name)) e.executable = true;
    if (keep && !log_.LogInstalledFile(InstallPath(e.name))) return logFailed();
  }
  // The log goes to disk before the first file is unpacked.
  if (!log_.Flush()) return logFailed();
  ui_.OpenProgress("Unpacking Publication");
  bool ok = UnzipTo(archive, installFolder, false, true, &work);
  ui_.CloseProgress();
  if (!ok) return false;

  // Passes 2 and 3: the Windows and System folders, under bare names.
  for (int pass = 2; pass <= 3; ++pass) {
    const std::string& folder = pass == 2 ? windowsDir_ : systemDir_;
    work = directory;
    bool any = false;
    for (ORVArchiveEntry& e : work) {
      bool keep = e.selected && RoutePass(e.comment) == pass &&
                  ConfirmOverwrite(orv::platform::JoinPath(folder, BareName(e.name)));
      e.selected = keep ? 1 : 0;
      any = any || keep;
    }
    // A pass without files opens no dialog and leaves the archive alone.
    if (!any) continue;
    ui_.OpenProgress(pass == 2 ? "Unpacking files to windows directory" : "Unpacking files to system directory");
    ok = UnzipTo(archive, folder, true, false, &work);
    ui_.CloseProgress();
    if (!ok) return false;
  }

  // Pass 4: the sub-folders named by the comments.
  work = directory;
  bool any = false;
  for (ORVArchiveEntry& e : work) {
    bool keep = e.selected && RoutePass(e.comment) == 4;
    if (keep) {
      std::string folder = Slashes(e.comment);
      while (!folder.empty() && folder.back() == '/') folder.pop_back();  // "DATA\" names DATA
      // The entry "A\B.TXT" with the comment "DATA\" goes to DATA/A/B.TXT. With an empty comment
      // it keeps its own path below the installation folder.
      e.destination = folder.empty() ? Slashes(e.name) : folder + "/" + Slashes(e.name);
      keep = ConfirmOverwrite(InstallPath(e.destination));
      // Tested on the final destination, since the comment may have moved the entry into a
      // sub-folder.
      if (keep && IsProgram(e.destination)) e.executable = true;
    }
    e.selected = keep ? 1 : 0;
    if (keep && !log_.LogInstalledFile(InstallPath(e.destination))) return logFailed();
    any = any || keep;
  }
  if (!log_.Flush()) return logFailed();
  if (!any) return true;
  ui_.OpenProgress("Unpacking Publication sub directories");
  ok = UnzipTo(archive, installFolder, false, true, &work);
  ui_.CloseProgress();
  return ok;
}

// Run calls this after unpacking and on its early endings; the list is cleared, so a repeated call
// finds nothing to do.
void ORVSetupInstaller::DeleteTempArchives() {
  // Only by absolute path, never in the folder setup was started from.
  std::string started = FolderOf(setupFolder_ + "x");
  // Folders are compared by identity, not by spelling, so a link to the setup folder is recognised
  // as well. With setup started from "/cd/", the folder compared is "/cd".
  for (const std::string& path : written_) {
    struct stat st;
    if (path.empty() || path[0] != '/' || SameFile(FolderOf(path), started)) continue;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
  written_.clear();
}

// No icon file counts as success. The icon is logged but not added to written_, because it stays
// with the publication.
bool ORVSetupInstaller::CopyIconFile(const std::string& iconFile) {
  if (iconFile.empty()) return true;
  std::string destination = InstallPath(iconFile);
  if (!CopyFileWithProgress(orv::platform::HostPath(setupFolder_ + iconFile), destination)) return false;
  log_.LogInstalledFile(destination);
  return log_.Flush();
}

}  // namespace orv::install
