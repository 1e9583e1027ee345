// Writes the end-to-end shows for the runs under a real display:
// e2e_show_writer pingpong|rounds FILE.
#include <cstdio>
#include <cstring>

#include "shows.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s pingpong|rounds FILE\n", argv[0]);
    return 2;
  }
  bool pingpong = std::strcmp(argv[1], "pingpong") == 0;
  if (!pingpong && std::strcmp(argv[1], "rounds") != 0) {
    std::fprintf(stderr, "unknown show %s\n", argv[1]);
    return 2;
  }
  orv::writer::Container c = pingpong ? orv::e2e::PingPong(true) : orv::e2e::Rounds();
  return c.WriteFile(argv[2]) ? 0 : 1;
}
