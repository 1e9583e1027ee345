// Writes the end-to-end shows for the runs under a real display:
// e2e_show_writer pingpong|rounds|still FILE.
#include <cstdio>
#include <string>

#include "shows.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s pingpong|rounds|still FILE\n", argv[0]);
    return 2;
  }
  std::string kind = argv[1];
  if (kind == "pingpong") return orv::e2e::PingPong(true).WriteFile(argv[2]) ? 0 : 1;
  if (kind == "rounds") return orv::e2e::Rounds().WriteFile(argv[2]) ? 0 : 1;
  if (kind == "still") return orv::e2e::StillPage().WriteFile(argv[2]) ? 0 : 1;
  std::fprintf(stderr, "unknown show %s\n", argv[1]);
  return 2;
}
