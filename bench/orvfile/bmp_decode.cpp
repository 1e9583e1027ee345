// Decodes each BMP file named on the command line into a packed DIB and
// exits: 0 when all loaded, 1 otherwise. A whole process, as convert is.
#include <cstdio>

#include "orvfile/bitmap_loader.h"

int main(int argc, char** argv) {
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    KZBitmapLoader loader;
    if (!loader.LoadBitmapFile(argv[i])) {
      std::fprintf(stderr, "%s: status %d\n", argv[i], loader.GetStatus());
      failed = 1;
    }
  }
  return failed;
}
