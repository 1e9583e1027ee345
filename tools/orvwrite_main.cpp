// orvwrite KIND OUT: writes a small container of one kind, for end-to-end
// runs of the player beside a good or a damaged publication.
#include <cstdio>
#include <random>
#include <string>

#include "tools/command_line.h"
#include "tools/container_writer.h"

using namespace orv::writer;

namespace {

// Slot 0 with one named sub-folder holding a record, and one resource slot.
Container Sample() {
  Container c(0x4000003);
  Folder& pub = c.Slot(0);
  pub.Object(0, 1, 1).Data(Record().U32(1).String("sample"));
  c.Slot(1).Data(Bytes(16, 0xAB));
  return c;
}

constexpr const char* kUsage =
    "usage: orvwrite KIND OUT\n"
    "Writes a small publication container of one kind to the file OUT.\n"
    "KIND: sample, empty, header, cut, slots, length, badid, random\n"
    "A file name that begins with '-' is written as ./-NAME.\n";

}  // namespace

int main(int argc, char** argv) {
  if (int status = CheckCommandLine(argc, argv, "orvwrite", kUsage, 2); status >= 0) return status;
  std::string kind = argv[1];
  const char* out = argv[2];
  Container c = Sample();
  Faults f;
  if (kind == "sample") {
  } else if (kind == "empty") {
    f.cutAt = 0;
  } else if (kind == "header") {
    c = Container(0x4000003);
  } else if (kind == "cut") {
    f.cutAt = c.Serialise().size() / 2;
  } else if (kind == "slots") {
    f.slotCount = 0x40000000;
  } else if (kind == "length") {
    f.topLengthDelta[0] = 0x10000000;
  } else if (kind == "badid") {
    f.storedId[0] = 7;
  } else if (kind == "random") {
    std::mt19937 gen(12345);
    Bytes b(4096);
    for (auto& x : b) x = static_cast<uint8_t>(gen());
    std::FILE* fp = std::fopen(out, "wb");
    if (!fp) return 1;
    bool ok = std::fwrite(b.data(), 1, b.size(), fp) == b.size();
    return (std::fclose(fp) == 0 && ok) ? 0 : 1;
  } else {
    std::fprintf(stderr, "orvwrite: unknown kind %s\n", kind.c_str());
    return Usage(stderr, kUsage, 2);
  }
  if (!c.WriteFile(out, f)) {
    std::fprintf(stderr, "orvwrite: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
