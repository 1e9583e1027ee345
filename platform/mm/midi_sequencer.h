// Plays a MIDI file's events into a synthesizer in the audio timeline: the
// caller asks for N frames, the sequencer renders the synthesizer up to each
// event's frame, sends the event, and renders on. Frame f of a play that
// starts at `from` stands for from + f / rate seconds, so an event sounds at
// the frame its time gives, however the blocks are cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/mm/midi_file.h"

namespace orv::platform {

// What the sequencer drives.
class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // Every channel back to its power-on state (a play starts).
  virtual void Reset() = 0;
  virtual void Send(const MidiEvent& event) = 0;
  // Every note on every channel ends (a stop, the end of a play).
  virtual void AllNotesOff() = 0;
  // `count` frames of interleaved 16-bit stereo.
  virtual void Synthesize(int16_t* frames, size_t count) = 0;
};

class MidiSequencer {
 public:
  explicit MidiSequencer(std::shared_ptr<const MidiFile> file) : file_(std::move(file)) {}

  // Plays from `fromUs` up to `toUs` (clamped to the file's length). The
  // controllers, programs and pitch bends set before `fromUs` are sent
  // first, so a play from the middle sounds as it would have there.
  void Start(uint64_t fromUs, uint64_t toUs, int rate, MidiSink& sink);
  // Ends the play at once.
  void Stop(MidiSink& sink);
  bool Playing() const { return playing_; }

  // Renders `count` frames; past the end of the play the synthesizer goes
  // on alone (notes die away) and the play is over.
  void Render(MidiSink& sink, int16_t* frames, size_t count);

  // Where the play is, in the audio timeline.
  uint64_t PositionUs() const;

 private:
  // The frame of the play (from its start) at which `timeUs` sounds.
  uint64_t FrameOf(uint64_t timeUs) const;

  std::shared_ptr<const MidiFile> file_;
  bool playing_ = false;
  int rate_ = 44100;
  uint64_t fromUs_ = 0;
  uint64_t toUs_ = 0;
  uint64_t framesDone_ = 0;
  size_t next_ = 0;  // index of the next event to send
};

}  // namespace orv::platform
