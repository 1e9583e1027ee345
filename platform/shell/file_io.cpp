/*
 * Carries the Win32 file calls on POSIX descriptors. CreateFile maps the path, opens it through
 * OpenRegularFile and puts the descriptor into a table shared by all threads; the other calls look
 * the descriptor up again by handle. The table's lock covers the lookup, not the system call that
 * follows, so a handle must not be closed while another thread still works with it. Failures are
 * turned into Win32 codes and kept per thread for GetLastError.
 */
#include "platform/shell/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/handle_table.h"
#include "platform/shell/paths.h"

namespace {

struct OpenFile {
  int fd = -1;
  // The descriptor belongs to this object and is closed with it, so an OpenFile must not be
  // copied.
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
};

struct FileTable {
  std::mutex lock;
  orv::platform::HandleTable<OpenFile, HANDLE> table;
};

FileTable& Files() {
  static FileTable* files = new FileTable;  // outlives every static destructor
  return *files;
}

// One value per thread, so a failure in one thread cannot overwrite what another is about to read.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// The descriptor behind a handle, -1 (with the last error set) for a null,
// stale or foreign one.
int Descriptor(HANDLE h) {
  FileTable& files = Files();
  std::lock_guard<std::mutex> guard(files.lock);
  // INVALID_HANDLE_VALUE is what a failed CreateFile returns, so it is sorted out before the table
  // is asked.
  OpenFile* f = h == INVALID_HANDLE_VALUE ? nullptr : files.table.Get(h);
  if (!f) {
    t_lastError = ERROR_INVALID_HANDLE;
    return -1;
  }
  return f->fd;
}

// Reads or writes until all n bytes have moved, the file ends or a call fails;
// *done counts what moved in every case.
template <typename Byte, typename Call>
BOOL TransferAll(HANDLE file, Byte* buffer, DWORD n, LPDWORD done, Call call) {
  // Set before any check, so that a bad handle or buffer also reports 0 bytes.
  if (done) *done = 0;
  int fd = Descriptor(file);
  if (fd < 0) return FALSE;
  // A null buffer is accepted as long as there is nothing to move.
  if (n && !buffer) {
    t_lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  DWORD total = 0;
  while (total < n) {
    // The system may move less than asked: if 60 of 100 bytes came, the next round asks for 40 at
    // buffer + 60.
    ssize_t r = call(fd, buffer + total, n - total);
    if (r < 0) {
      // A signal interrupted the call before anything moved, so the same piece is simply tried
      // again.
      if (errno == EINTR) continue;
      t_lastError = orv::platform::ErrorFromErrno(errno);
      // The bytes moved before the failure have already advanced the file position, so the caller
      // is told how many there were.
      if (done) *done = total;
      return FALSE;
    }
    // The end of the file is not an error: the result is TRUE, and a count below n tells the
    // caller.
    if (r == 0) break;
    total += static_cast<DWORD>(r);
  }
  if (done) *done = total;
  return TRUE;
}

}  // namespace

namespace orv::platform {
int OpenRegularFile(const std::string& hostPath, int flags, mode_t permissions) {
  // Non-blocking for the open itself, so a FIFO or a device named by a
  // publication cannot hang the caller before it is refused.
  int fd;
  do {
    fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  // The check looks at the opened descriptor and not at the path, so it is about the very file
  // that will be used, even if the name is changed meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = EACCES;
    return -1;
  }
  int status = fcntl(fd, F_GETFL);
  // Non-blocking mode was wanted for the open alone; later reads and writes run in the ordinary
  // mode.
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    // A non-blocking open for writing fails with ENXIO on a FIFO without a reader, and a folder
    // fails with EISDIR. Both belong here, so they give the same answer as the regular-file check
    // in OpenRegularFile.
    case ENXIO:
    case ENODEV:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL:
    case EFBIG:
    case EOVERFLOW: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}
}  // namespace orv::platform

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

HANDLE CreateFile(LPCSTR fileName, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creation, DWORD,
                  HANDLE) {
  std::string path;
  if (!orv::platform::MapPath(fileName, &path)) {
    t_lastError = ERROR_PATH_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  int flags;
  // With neither access bit set the file is opened for reading.
  bool read = (access & GENERIC_READ) != 0, write = (access & GENERIC_WRITE) != 0;
  if (read && write)
    flags = O_RDWR;
  else if (write)
    flags = O_WRONLY;
  else
    flags = O_RDONLY;
  switch (creation) {
    // O_EXCL makes an existing file fail with EEXIST, which the caller sees as ERROR_FILE_EXISTS.
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      // Emptying a file needs write access, so the request is refused before the file is touched.
      if (!write) {
        t_lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: t_lastError = ERROR_INVALID_PARAMETER; return INVALID_HANDLE_VALUE;
  }
  int fd = orv::platform::OpenRegularFile(path, flags, 0666);
  if (fd < 0) {
    t_lastError = orv::platform::ErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }

  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  FileTable& files = Files();
  std::lock_guard<std::mutex> guard(files.lock);
  HANDLE h = files.table.Add(std::move(file));
  t_lastError = ERROR_SUCCESS;
  return h;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD n, LPDWORD got, OVERLAPPED*) {
  return TransferAll(file, static_cast<char*>(buffer), n, got, ::read);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD n, LPDWORD written, OVERLAPPED*) {
  return TransferAll(file, static_cast<const char*>(buffer), n, written, ::write);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  int fd = Descriptor(file);
  if (fd < 0) return INVALID_SET_FILE_POINTER;
  // Both halves go through unsigned types, or the sign of the low half would spread over the high
  // one. A high part of -1 with a distance of -10 gives -10; a high part of 1 with -1 gives
  // 0x1FFFFFFFF.
  int64_t move = distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh))
                                                       << 32) |
                                                      static_cast<uint32_t>(distance))
                              : static_cast<int64_t>(distance);
  int whence;
  switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: t_lastError = ERROR_INVALID_PARAMETER; return INVALID_SET_FILE_POINTER;
  }
  // The start is worked out here instead of leaving it to lseek, so that a target before the file
  // gets its own error. At position 10 a move of -20 gives -10 and ERROR_NEGATIVE_SEEK, where
  // EINVAL from lseek would become ERROR_INVALID_PARAMETER.
  off_t base = 0;
  if (whence != SEEK_SET) {
    struct stat st;
    base = whence == SEEK_CUR ? lseek(fd, 0, SEEK_CUR) : (fstat(fd, &st) == 0 ? st.st_size : -1);
    if (base < 0) {
      t_lastError = orv::platform::ErrorFromErrno(errno);
      return INVALID_SET_FILE_POINTER;
    }
  }
  if (static_cast<int64_t>(base) + move < 0) {
    t_lastError = ERROR_NEGATIVE_SEEK;
    return INVALID_SET_FILE_POINTER;
  }
  off_t at = lseek(fd, static_cast<off_t>(base + move), SEEK_SET);
  if (at < 0) {
    t_lastError = orv::platform::ErrorFromErrno(errno);
    return INVALID_SET_FILE_POINTER;
  }
  uint64_t pos = static_cast<uint64_t>(at);
  if (distanceHigh) {
    *distanceHigh = static_cast<LONG>(pos >> 32);
  } else if (pos > 0xFFFFFFFEu) {
    // The position does not fit the one word the caller can take.
    t_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_SET_FILE_POINTER;
  }
  // With a high part in use, a low word of 0xFFFFFFFF can be a real position. The cleared error
  // lets the caller tell it from INVALID_SET_FILE_POINTER.
  t_lastError = ERROR_SUCCESS;
  return static_cast<DWORD>(pos & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  int fd = Descriptor(file);
  if (fd < 0) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    t_lastError = orv::platform::ErrorFromErrno(errno);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  // A size of 5 GB (0x140000000) is split into 1 here and 0x40000000 as the result. Without
  // sizeHigh the caller gets the low word alone.
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  t_lastError = ERROR_SUCCESS;
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE object) {
  FileTable& files = Files();
  std::lock_guard<std::mutex> guard(files.lock);
  // A handle that is no longer in the table fails here, so closing twice does not reach a
  // descriptor number that has since been reused.
  if (object == INVALID_HANDLE_VALUE || !files.table.Remove(object)) {
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  return TRUE;
}
