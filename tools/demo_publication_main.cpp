// Writes the demo publication: demo_publication OUT.
#include <cstdio>

#include "tools/demo_publication.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_publication OUT\n");
    return 2;
  }
  if (!orv::demo::WriteDemoPublication(argv[1])) {
    std::fprintf(stderr, "demo_publication: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
