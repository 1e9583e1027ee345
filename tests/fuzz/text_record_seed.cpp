// Writes seeds for the text-record fuzzer into the folder given: the text's
// own data of a plain text, and of one with narration, an entry field, two
// links, a scroll bar and an external text.
#include <string>

#include "tools/midi_writer.h"
#include "tools/text_records.h"

namespace w = orv::writer;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  w::TextRecord plain;
  plain.content = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Plain {\\b bold} {\\id-1 [v]}\\par}";
  w::TextRecord full = plain;
  full.verticalAlignment = 1;
  full.flags = 0x0F;
  full.tabInterval = 48;
  full.baseStyle.face = "Times New Roman";
  full.baseStyle.size = 14;
  full.narrationTags = {11, 12};
  full.narrationTimes = {500, 1250};
  full.narrationSound = {2, 0, 10};
  full.entryFlags = 0x1 | 0x2 | 0x40;
  full.variableName = "Answer";
  full.maximumLength = 12;
  full.links = {{0x101, {0}}, {0x102, {0, 1}}};
  full.scrollBar = {1, 12, 3};
  full.externalText = {2, 38, 4};
  full.scrollUnit = 2;
  const bool ok = w::SaveBytes(dir + "/plain.bin", w::Encode(plain).bytes()) &&
                  w::SaveBytes(dir + "/full.bin", w::Encode(full).bytes());
  return ok ? 0 : 1;
}
