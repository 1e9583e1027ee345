// Writes the demo publication: demo_publication OUT [CHIME [FLIC AVI]].
#include <cstdio>

#include "tools/command_line.h"
#include "tools/demo_publication.h"

namespace {

constexpr const char* kUsage =
    "usage: demo_publication OUT [CHIME [FLIC AVI]]\n"
    "Writes the demo publication to the file OUT and its MIDI tune beside it;\n"
    "the WAVE file CHIME, when given, is its first page's sound; the FLIC\n"
    "animation and the AVI video, when given, are copied beside it and play\n"
    "on its second page.\n"
    "A file name that begins with '-' is written as ./-NAME.\n";

}  // namespace

int main(int argc, char** argv) {
  // OUT alone, OUT with CHIME, or all four operands pass their real count on. Any other argc
  // passes 1, so a FLIC without its AVI (argc 4, three operands) is held against a count that
  // doesn't match.
  const int operands = argc == 3 || argc == 5 ? argc - 1 : 1;
  // A negative status means carry on; zero or more ends the program with that exit code, before
  // argv[1] is read.
  if (int status = orv::writer::CheckCommandLine(argc, argv, "demo_publication", kUsage, operands); status >= 0)
    return status;
  if (!orv::demo::WriteDemoPublication(argv[1], argc >= 3 ? argv[2] : "", argc == 5 ? argv[3] : "",
                                       argc == 5 ? argv[4] : "")) {
    std::fprintf(stderr, "demo_publication: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
