// File handles over POSIX files, with the Win32 names and meanings the file
// layer relies on. Paths are Windows paths, mapped by MapPath (paths.h).
// Only regular files open: a device, a FIFO or a folder fails with
// ERROR_ACCESS_DENIED and never blocks the caller. Share modes have no
// equal here and are ignored.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_GEN_FAILURE 31L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_ALREADY_EXISTS 183L

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

HANDLE CreateFile(LPCSTR fileName, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,
                  DWORD creation, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads until n bytes or the end of the file (short reads are looped).
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD n, LPDWORD got, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD n, LPDWORD written, OVERLAPPED* overlapped);
// With distanceHigh NULL the distance is a signed 32-bit value; with it, the
// 64-bit value (*distanceHigh << 32 | distance). Answers the low 32 bits of
// the new position (and its high part in *distanceHigh), or
// INVALID_SET_FILE_POINTER with the last error set.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL CloseHandle(HANDLE object);

// The calling thread's last error, as the calls above set it.
DWORD GetLastError();
void SetLastError(DWORD error);

namespace orv::platform {
// The Win32 error that stands for an errno value.
DWORD ErrorFromErrno(int error);
// Opens a host file that is a regular one: the descriptor, or -1 with errno
// set (EACCES for a device, FIFO or folder). The open itself never blocks.
int OpenRegularFile(const std::string& hostPath, int flags, mode_t permissions);
}  // namespace orv::platform
