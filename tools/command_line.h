// The words of the writer's small commands: a fixed count of operands,
// --help, and no option ever taken for an operand.
#pragma once

#include <cstdio>
#include <cstring>

namespace orv::writer {

inline int Usage(std::FILE* out, const char* usage, int status) {
  std::fputs(usage, out);
  return status;
}

// -1 when the command may go on with argv[1..operands]; otherwise the
// status it ends with, the usage printed.
inline int CheckCommandLine(int argc, char** argv, const char* name, const char* usage, int operands) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Usage(stdout, usage, 0);
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "%s: unknown option %s\n", name, argv[i]);
      return Usage(stderr, usage, 2);
    }
  }
  if (argc != operands + 1) return Usage(stderr, usage, 2);
  return -1;
}

}  // namespace orv::writer
