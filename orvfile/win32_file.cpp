/*
 * Implements a file over one Win32 handle that nested opens share by a count: the first successful
 * Open creates it and the last Close releases it. Read, Write and Seek use the handle directly, so
 * they need an open file. Size and time come from the path, not the handle, and can be asked while
 * the file is closed.
 */
#include "orvfile/win32_file.h"

#include <cstdint>

#include "platform/crt/stat.h"
#include "platform/shell/file_io.h"

namespace {

// Files of 2 GiB and more, and times after 2038, do not fit the int32
// fields; they stick at the largest value rather than wrap.
int32_t Saturated(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  // Zero keeps -1 free to mean "not known yet" in size and modified.
  if (v < 0) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

KZWin32File::KZWin32File(const KZString& p) : KZFile(p), handle(INVALID_HANDLE_VALUE), errorHandler(nullptr) {}

KZWin32File::~KZWin32File() {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

bool KZWin32File::QueryDirectory(int32_t& s, int32_t& m) {
  struct _stat st;
  if (_stat(path.CStrOrEmpty(), &st) != 0) return false;
  s = Saturated(st.st_size);
  m = Saturated(st.st_mtime);
  return true;
}

int32_t KZWin32File::Open(int32_t flags) {
  // A nested open ignores its flags: the access and sharing of the first one stay in force.
  if (openCount > 0) {
    ++openCount;
    return 1;
  }
  if (flags & KZFILE_READ) {
    int32_t s, m;
    if (!QueryDirectory(s, m)) return 0;
    // Only the first look is kept, so a change on disk stays visible to
    // IsSameFile after a close and a reopen.
    if (size == -1) size = s;
    if (modified == -1) modified = m;
  }
  DWORD access = 0;
  if (flags & KZFILE_READ) access |= GENERIC_READ;
  if (flags & KZFILE_WRITE) access |= GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (flags & KZFILE_DENY_READ) share &= ~FILE_SHARE_READ;
  if (flags & KZFILE_DENY_WRITE) share &= ~FILE_SHARE_WRITE;
  DWORD creation = (flags & KZFILE_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE h = CreateFile(path.CStrOrEmpty(), access, share, nullptr, creation, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  handle = h;
  ++openCount;
  openFlags = flags;
  return 1;
}

void KZWin32File::Close() {
  if (openCount <= 0) return;
  if (--openCount == 0) {
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
}

int32_t KZWin32File::Read(void* buffer, uint32_t n, uint32_t& got) {
  DWORD read = 0;
  // At the end of the file this succeeds with 0 bytes, so callers must check got.
  BOOL ok = ReadFile(handle, buffer, n, &read, nullptr);
  got = read;
  return ok ? 1 : 0;
}

int32_t KZWin32File::Write(const void* buffer, uint32_t n, uint32_t& written) {
  written = 0;
  const char* bytes = static_cast<const char*>(buffer);
  while (written < n) {
    DWORD now = 0;
    // A nonzero answer from the handler continues with the rest: after 60 of 100 bytes, the next
    // pass writes 40 from offset 60.
    if (WriteFile(handle, bytes + written, n - written, &now, nullptr)) {
      written += now;
      if (written < n && !(errorHandler && errorHandler->HandleError(0, 0))) return 0;
    } else {
      written += now;
      if (!(errorHandler && errorHandler->HandleError(1, static_cast<int32_t>(GetLastError())))) return 0;
    }
  }
  return 1;
}

int32_t KZWin32File::Seek(int32_t offset, int32_t mode) {
  DWORD method;
  LONG high;
  switch (mode) {
    case KZFILE_SEEK_SET:
      method = FILE_BEGIN;
      // With a high half given, the low half counts as unsigned, so INT32_MIN means 0x80000000.
      high = 0;  // positions from the start are unsigned
      break;
    case KZFILE_SEEK_CUR:
      method = FILE_CURRENT;
      high = offset < 0 ? -1 : 0;
      break;
    case KZFILE_SEEK_END:
      method = FILE_END;
      // Extends the sign to 64 bits; with 0 here, -10 would move almost 4 GiB forward.
      high = offset < 0 ? -1 : 0;
      break;
    default: return 0;
  }
  // 0xFFFFFFFF can also be the low half of a valid position, so only the error code, cleared
  // beforehand, tells failure apart.
  SetLastError(ERROR_SUCCESS);
  DWORD low = SetFilePointer(handle, offset, &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return 0;
  return 1;
}

int32_t KZWin32File::GetSizeAndTime(int32_t& s, int32_t& m) {
  int32_t nowSize, nowTime;
  if (!QueryDirectory(nowSize, nowTime)) return 0;
  if (size == -1) size = nowSize;
  if (modified == -1) modified = nowTime;
  // Answers the remembered values, even if the file has changed since.
  s = size;
  m = modified;
  return 1;
}

int64_t KZWin32File::GetFullSize() {
  struct _stat st;
  if (_stat(path.CStrOrEmpty(), &st) != 0) return -1;
  return st.st_size;
}

int32_t KZWin32File::Exists() {
  int32_t s, m;
  // A first success also fixes the remembered size and time.
  return GetSizeAndTime(s, m);
}

int32_t KZWin32File::Tell() {
  if (openCount <= 0 || handle == INVALID_HANDLE_VALUE) return -1;
  LONG high = 0;
  SetLastError(ERROR_SUCCESS);
  DWORD low = SetFilePointer(handle, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
  return static_cast<int32_t>(low);
}
