// Writes a still page whose wave sound plays endlessly from the start, for
// the runs under a real display: e2e_sound_show_writer WAVE FILE. Without
// WAVE ("-") the page is silent, the measure of an idle show.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "shows.h"
#include "tools/resource_records.h"
#include "tools/sound_records.h"

namespace w = orv::writer;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WAVE|- FILE\n", argv[0]);
    return 2;
  }
  w::Container c(orv::e2e::kFileVersion);
  w::PublicationRecord pr;
  pr.properties.flags = 0;
  w::PageFolders page = w::AddPage(w::AddChapter(w::AddPublication(c, pr), 1), 1);
  if (std::string(argv[1]) != "-") {
    std::ifstream in(argv[1], std::ios::binary);
    const w::Bytes sound{std::istreambuf_iterator<char>(in), {}};
    if (sound.empty()) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 1;
    }
    constexpr uint32_t kSlot = 2;
    w::AddInternalResourceData(c, kSlot, sound);
    w::SoundRecord record;
    record.loops = -1;
    w::AddWaveObject(*page.page, 10, record, kSlot);
  }
  return c.WriteFile(argv[2]) ? 0 : 1;
}
