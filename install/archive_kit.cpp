/*
 * Lists a ZIP archive's entries and unpacks chosen ones through libzip. ReadDirectory comes first:
 * extraction finds an entry by the index recorded there and holds its data to the recorded size,
 * so the entries must come from the same archive. Extract and ExtractOne reopen the archive, open
 * the target folder as a descriptor and pass both to ExtractEntry, which checks the path, walks
 * the folders, copies into a temporary file and renames it. Between calls the code keeps just a
 * copy buffer per thread and the counter for temporary names.
 */
#include "install/archive_kit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "install/entry_check.h"
#include "install/setup_signals.h"
#include "platform/crt/write_all.h"
#include "platform/shell/known_folders.h"

namespace orv::install {

namespace {

struct ArchiveCloser {
  // Discarding closes the archive without writing changes back, which suits one opened read-only.
  // unique_ptr skips the deleter for a null handle, so a failed open can be wrapped too.
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      if (fd_ >= 0) close(fd_);
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

Archive OpenArchive(const std::string& path, std::string* error) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!z) {
    // There is no archive handle to ask, so the message is built from the bare code. Its text
    // belongs to `e` and is copied into the error before zip_error_fini releases it.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    *error = "the archive " + path + " cannot be read (" + zip_error_strerror(&e) + ")";
    zip_error_fini(&e);
  }
  return Archive(z);
}

// Opens (creating when missing) each folder of `parts` below `base`,
// never following a symbolic link.
Fd OpenFolders(int base, const std::vector<std::string>& parts, std::string* error) {
  // The walk uses a duplicate, so closing it leaves the caller's `base` open for the next entry.
  // With no parts the duplicate itself is returned.
  Fd cur(dup(base));
  for (const std::string& p : parts) {
    // EEXIST is accepted without asking what exists: the openat below fails when the name is a
    // file or a link.
    if (mkdirat(cur.get(), p.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = "the folder " + p + " cannot be created (" + strerror(errno) + ")";
      return Fd();
    }
    Fd next(openat(cur.get(), p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      *error = "the folder " + p + " cannot be opened (it is not a folder or it is a link)";
      return Fd();
    }
    // Closes the parent while stepping down; for a/b/c.txt the walk ends with b open and a closed.
    cur = std::move(next);
  }
  return cur;
}

// The process id separates processes and the atomic counter separates calls and threads:
// .~orv812_0 is followed by .~orv812_1.
std::string TempName() {
  static std::atomic<unsigned> counter{0};
  return ".~orv" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

bool ExtractEntry(zip_t* z, const ORVArchiveEntry& entry, int base, const std::string& relative,
                  const std::function<void(uint64_t)>& progress, std::string* error) {
  // Checked on the final path, so a caller's destination obeys the same rules as a stored name.
  // Passing also means that no component is empty, so parts.back() is a real file name.
  std::string why = CheckRelativePath(relative, false);
  if (!why.empty()) {
    *error = "The archive entry " + entry.name + " was refused: " + why + ".";
    return false;
  }
  std::vector<std::string> parts = SplitComponents(relative);
  std::string leaf = parts.back();
  parts.pop_back();
  std::string folderError;
  Fd dir = OpenFolders(base, parts, &folderError);
  if (dir.get() < 0) {
    *error = "There was an error unpacking file " + entry.name + ": " + folderError + ".";
    return false;
  }
  std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(z, entry.index, 0));
  if (!in) {
    *error = "There was an error unpacking file " + entry.name + ": " + zip_strerror(z) + ".";
    return false;
  }
  // The temporary file is made in the leaf's own folder, which keeps the rename within one folder
  // and lets it replace an old file in one step. O_EXCL turns an existing file of this name into
  // an error instead of overwriting it.
  std::string tmp = TempName();
  // Only the execute bits of the archive's mode are kept (never setuid
  // or group and world writing).
  mode_t mode = entry.executable ? 0755 : 0644;
  Fd out(openat(dir.get(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (out.get() < 0) {
    *error = "There was an error unpacking file " + entry.name + ": " + strerror(errno) + ".";
    return false;
  }
  static thread_local std::vector<char> buffer(1 << 20);
  uint64_t total = 0;
  bool ok = true;
  std::string failure;
  for (;;) {
    if (StopRequested()) {
      ok = false;
      failure = "setup was asked to stop";
      break;
    }
    // Reading continues until 0 even when entry.size bytes have arrived, because libzip reports a
    // CRC mismatch at the end of the data.
    zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
    if (n < 0) {
      ok = false;
      failure = zip_file_strerror(in.get());
      break;
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    // Tested before the write, so bytes past the recorded size are not stored: with a size of 100,
    // a first read of 120 bytes fails with nothing written.
    if (total > entry.size) {
      ok = false;
      failure = "it is longer than its recorded size";
      break;
    }
    if (!orv::crt::WriteAll(out.get(), buffer.data(), static_cast<size_t>(n))) {
      ok = false;
      failure = strerror(errno);
      break;
    }
    if (progress) progress(static_cast<uint64_t>(n));
  }
  if (ok && total != entry.size) {
    ok = false;
    failure = "it is shorter than its recorded size";
  }
  int closed = close(out.get());
  Fd released(-1);
  out = std::move(released);
  if (ok && closed != 0) {
    ok = false;
    failure = strerror(errno);
  }
  // Until this rename the leaf keeps its old content; a failure at an earlier step skips it and
  // removes the temporary file below.
  if (ok && renameat(dir.get(), tmp.c_str(), dir.get(), leaf.c_str()) != 0) {
    ok = false;
    failure = strerror(errno);
  }
  if (!ok) {
    unlinkat(dir.get(), tmp.c_str(), 0);
    *error = "There was an error unpacking file " + entry.name + ": " + failure + ".";
  }
  return ok;
}

Fd OpenBase(const std::string& folder, std::string* error) {
  orv::platform::MakeFolders(folder);
  // O_NOFOLLOW is absent here: the extraction folder itself may be reached through a link, while
  // OpenFolders refuses links below it.
  Fd base(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (base.get() < 0) *error = "The folder " + folder + " cannot be opened (" + strerror(errno) + ").";
  return base;
}

}  // namespace

bool ORVArchiveKit::ReadDirectory(const std::string& archivePath, std::vector<ORVArchiveEntry>* entries,
                                  std::string* error) {
  // When a damaged entry ends the loop, those read before it stay in the list, so the result must
  // be tested before the list is used.
  entries->clear();
  Archive z = OpenArchive(archivePath, error);
  if (!z) return false;
  zip_int64_t count = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    ORVArchiveEntry e;
    e.index = static_cast<uint64_t>(i);
    // Raw means that libzip returns the stored bytes without converting their character set.
    const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) {
      *error = "the archive " + archivePath + " has a damaged directory";
      return false;
    }
    e.name = name;
    zip_uint32_t length = 0;
    const char* comment = zip_file_get_comment(z.get(), static_cast<zip_uint64_t>(i), &length, ZIP_FL_ENC_RAW);
    if (comment) e.comment.assign(comment, length);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) {
      *error = "the archive " + archivePath + " has a damaged directory";
      return false;
    }
    if (st.valid & ZIP_STAT_SIZE) e.size = st.size;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) e.encrypted = true;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z.get(), static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0) {
      // Unix archivers keep the file mode in the upper 16 bits. For example 0x81ED0000 gives
      // 0x81ED, octal 100755: a regular file with execute bits, so `executable` is set.
      uint32_t mode = attributes >> 16;
      if (system == ZIP_OPSYS_UNIX && (mode & S_IFMT) == S_IFLNK) e.isSymlink = true;
      if (system == ZIP_OPSYS_UNIX && (mode & S_IFMT) == S_IFDIR) e.isFolder = true;
      if (system == ZIP_OPSYS_UNIX && (mode & 0111)) e.executable = true;
      if (system == ZIP_OPSYS_DOS && (attributes & 0x10)) e.isFolder = true;
    }
    // A trailing separator marks a folder even when the attributes are absent or come from another
    // system.
    if (!e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\')) e.isFolder = true;
    e.selected = e.isFolder ? 0 : 1;
    entries->push_back(std::move(e));
  }
  return true;
}

bool ORVArchiveKit::Extract(const std::string& archivePath, const std::vector<ORVArchiveEntry>& entries,
                            const std::string& folder, bool pathOption, const ORVUnpackCallback& callback,
                            std::string* error) {
  Archive z = OpenArchive(archivePath, error);
  if (!z) return false;
  Fd base = OpenBase(folder, error);
  if (base.get() < 0) return false;
  // The total is summed before the first entry so that the job percentage has a fixed base and
  // does not fall back between entries.
  uint64_t jobTotal = 0, jobDone = 0;
  for (const ORVArchiveEntry& e : entries)
    if (e.selected) jobTotal += e.size;
  for (const ORVArchiveEntry& e : entries) {
    if (!e.selected) continue;
    if (e.isFolder || e.isSymlink || e.encrypted) {
      *error = "The archive entry " + e.name + " was refused: it is not a plain file.";
      return false;
    }
    // An explicit destination wins over the path option. Otherwise docs\a.txt becomes a.txt with
    // the option set, and docs/a.txt, after Slashes, without it.
    std::string relative = !e.destination.empty() ? e.destination : pathOption ? BareName(e.name) : e.name;
    if (callback) callback(e.name.c_str(), -1, -1);
    uint64_t entryDone = 0;
    auto progress = [&](uint64_t n) {
      entryDone += n;
      jobDone += n;
      // Of 4 MiB in one entry, a first read of 1 MiB reports 25. The tests for zero sizes keep the
      // divisions valid.
      if (callback)
        callback(nullptr, e.size ? static_cast<int>(entryDone * 100 / e.size) : 100,
                 jobTotal ? static_cast<int>(jobDone * 100 / jobTotal) : 100);
    };
    if (!ExtractEntry(z.get(), e, base.get(), Slashes(relative), progress, error)) return false;
  }
  return true;
}

bool ORVArchiveKit::ExtractOne(const std::string& archivePath, const ORVArchiveEntry& entry, const std::string& folder,
                               const std::string& relativePath, std::string* error) {
  Archive z = OpenArchive(archivePath, error);
  if (!z) return false;
  Fd base = OpenBase(folder, error);
  if (base.get() < 0) return false;
  if (entry.isFolder || entry.isSymlink || entry.encrypted) {
    *error = "The archive entry " + entry.name + " was refused: it is not a plain file.";
    return false;
  }
  // The null progress becomes an empty function, which ExtractEntry tests before calling.
  return ExtractEntry(z.get(), entry, base.get(), Slashes(relativePath), nullptr, error);
}

}  // namespace orv::install
