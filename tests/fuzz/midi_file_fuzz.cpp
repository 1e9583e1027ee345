// Any bytes as a MIDI file; what reads is played through a sink that only
// counts, in blocks of an odd size, to its end.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/mm/midi_file.h"
#include "platform/mm/midi_sequencer.h"

namespace {

class CountingSink : public orv::platform::MidiSink {
 public:
  void Reset() override {}
  void Send(const orv::platform::MidiEvent&) override { ++events; }
  void AllNotesOff() override {}
  void Synthesize(int16_t*, size_t count) override { frames += count; }
  size_t events = 0;
  size_t frames = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = std::make_shared<orv::platform::MidiFile>();
  if (!file->Parse(data, size, nullptr)) return 0;
  orv::platform::MidiSequencer sequencer(file);
  CountingSink sink;
  // A low rate keeps long files quick to walk.
  sequencer.Start(file->LengthUs() / 3, file->LengthUs(), 100, sink);
  int16_t block[2 * 997];
  for (int i = 0; i < 64 && sequencer.Playing(); ++i) sequencer.Render(sink, block, 997);
  return 0;
}
