// Writes the demo publication: demo_publication OUT.
#include <cstdio>
#include <cstring>

#include "tools/demo_publication.h"

namespace {

constexpr const char* kUsage =
    "usage: demo_publication OUT\n"
    "Writes the demo publication to the file OUT.\n"
    "A file name that begins with '-' is written as ./-NAME.\n";

int Usage(std::FILE* out, int status) {
  std::fputs(kUsage, out);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Usage(stdout, 0);
    // An option is never taken for the file name.
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "demo_publication: unknown option %s\n", argv[i]);
      return Usage(stderr, 2);
    }
  }
  if (argc != 2) return Usage(stderr, 2);
  if (!orv::demo::WriteDemoPublication(argv[1])) {
    std::fprintf(stderr, "demo_publication: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
