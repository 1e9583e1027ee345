// The one synthesizer of the layer: FluidSynth with a General MIDI sound
// font, and the port through which one sequence at a time plays into it.
// The port is the synthesizer input of the mixed sound output: the audio
// thread pulls frames from it while the main thread starts and stops plays.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/mm/midi_sequencer.h"

namespace orv::platform {

// The sound font the synthesizer loads (TimGM6mb unless changed).
const std::string& SoundFontPath();
// For tests: another sound font, used from the next synthesizer made.
void SetSoundFontPath(const std::string& path);
// Whether the sound font is there and looks like one (no loading).
bool SoundFontPresent();

class MidiSynth : public MidiSink {
 public:
  // Null with `error` set when the sound font does not load.
  static std::unique_ptr<MidiSynth> Make(int rate, std::string* error);
  ~MidiSynth() override;

  void Reset() override;
  void Send(const MidiEvent& event) override;
  void AllNotesOff() override;
  void Synthesize(int16_t* frames, size_t count) override;

 private:
  struct Engine;
  explicit MidiSynth(std::unique_ptr<Engine> engine);
  std::unique_ptr<Engine> engine_;
  // Frames rendered since the last voice ended: a quiet synthesizer stops
  // rendering (after its reverb has died away).
  size_t quietFrames_ = 0;
};

class MidiPort {
 public:
  static MidiPort& Get();

  // Makes the synthesizer on first use and hands its frames to the sound
  // output; false with `error` set when there is none.
  bool Ready(std::string* error);
  // Whether a sequence other than `other` plays now.
  bool Busy(const MidiSequencer* other) const;
  void Play(std::shared_ptr<MidiSequencer> sequencer, uint64_t fromUs, uint64_t toUs);
  void Stop(const MidiSequencer* sequencer);
  // Frames of the port's output (the sound output's pull).
  void Render(int16_t* frames, size_t count);
  // For tests: forgets the synthesizer (the next Ready makes a new one).
  void Release();

 private:
  MidiPort() = default;
  mutable std::mutex lock_;
  std::unique_ptr<MidiSynth> synth_;
  std::shared_ptr<MidiSequencer> current_;
  bool attached_ = false;
};

}  // namespace orv::platform
