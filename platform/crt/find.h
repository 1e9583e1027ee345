// The C runtime's file search over a Windows pattern: the folder part is
// mapped by MapPath, the name part matches with * and ? without regard to
// letter case. Entries come in the order of their names compared without
// regard to case, "." and ".." among them when they match.
#pragma once

#include <cstdint>
#include <ctime>

#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

typedef unsigned long _fsize_t;

struct _finddata_t {
  unsigned attrib;
  time_t time_create;
  time_t time_access;
  time_t time_write;
  _fsize_t size;  // saturated at 0xFFFFFFFF
  char name[260];
};

// -1 (errno ENOENT) when nothing matches.
intptr_t _findfirst(const char* pattern, struct _finddata_t* data);
// 0, or -1 when no further entry matches.
int _findnext(intptr_t handle, struct _finddata_t* data);
int _findclose(intptr_t handle);

namespace orv::crt {
// Windows wildcard match of name against pattern, without regard to case.
bool MatchWildcard(const char* pattern, const char* name);
}  // namespace orv::crt
