// Writes seeds for the MIDI-file fuzzer into the folder given.
#include <string>

#include "tools/midi_writer.h"

namespace w = orv::writer;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  w::MidiSong two;
  two.tracks.resize(2);
  two.tracks[0].Tempo(0, 400000);
  // Falls on tick 960, where the fifth note of the other track starts (4 * 240), so one track's
  // tempo has to act on another's notes.
  two.tracks[0].Tempo(960, 250000);
  two.tracks[1].Program(0, 1, 5);
  two.tracks[1].Controller(0, 1, 7, 90);
  for (uint32_t i = 0; i < 8; ++i) two.tracks[1].Note(i * 240, 200, 1, static_cast<uint8_t>(60 + i));
  // The 3 is the length of what follows it, the closing 0xF7 included.
  two.tracks[1].Raw(100, {0xF0, 0x03, 0x7E, 0x09, 0xF7});
  two.tracks[1].Raw(300, {0xE1, 0x00, 0x50});
  w::MidiSong smpte = w::ScaleTune(3);
  smpte.division = 0xE728;  // 25 frames a second, 40 ticks a frame
  w::Bytes scale = w::WriteMidiFile(w::ScaleTune(4));
  // The first save that fails keeps the later ones from running.
  bool ok = w::SaveBytes(dir + "/two_tracks.mid", w::WriteMidiFile(two)) &&
            w::SaveBytes(dir + "/scale.mid", scale) && w::SaveBytes(dir + "/scale.rmi", w::WrapRmid(scale)) &&
            w::SaveBytes(dir + "/smpte.mid", w::WriteMidiFile(smpte));
  return ok ? 0 : 1;
}
