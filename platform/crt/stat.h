// The C runtime's _stat over a Windows path (mapped by MapPath). Modes carry
// the runtime's values; times are seconds since 1970.
#pragma once

#include <cstdint>

#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFIFO 0x1000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040

struct _stat_time {
  int64_t tv_sec;
};

// The times are reached as st_atime, st_mtime and st_ctime, as with the
// host's own stat structure.
struct _stat {
  uint32_t st_dev;
  uint64_t st_ino;
  uint16_t st_mode;
  int16_t st_nlink;
  int16_t st_uid;
  int16_t st_gid;
  uint32_t st_rdev;
  int64_t st_size;
  _stat_time st_atim;
  _stat_time st_mtim;
  _stat_time st_ctim;
};

#ifndef st_atime
#define st_atime st_atim.tv_sec
#endif
#ifndef st_mtime
#define st_mtime st_mtim.tv_sec
#endif
#ifndef st_ctime
#define st_ctime st_ctim.tv_sec
#endif

// 0 on success; -1 with errno set when the path is missing or cannot be
// mapped.
int _stat(const char* path, struct _stat* buffer);
