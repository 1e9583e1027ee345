// The mixed sound output the backends drive: SDL plays it through one audio
// device, headless consumes it in virtual time; ORV_AUDIO_OUT records it as
// a WAVE file. Inputs are wave-out devices and the synthesizer, each scaled
// by its mixer line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/types.h"

namespace orv::platform::audio {

// The output format: 16-bit stereo, interleaved.
inline constexpr int kRate = 44100;
inline constexpr int kChannels = 2;

// Renders `count` frames of interleaved stereo at kRate into `frames`
// (silence where it has nothing). Called on the audio thread (SDL) or the
// main thread as the virtual clock moves (headless), under the output's
// lock: it must not call wave-out or this module, and must not wait on the
// main loop.
using PullFunction = std::function<void(int16_t* frames, size_t count)>;

// Whether there is a sound output at all (starts it on first use).
bool OutputAvailable();

// The synthesizer's input: mixed under the synthesizer line's volume. An
// empty function removes it; once this returns the old one is not called
// again.
void SetSynthesizer(PullFunction render);

// Output frames made since the output started (the output's own clock).
uint64_t FramesPlayed();

// Starts recording the mixed output into a WAVE file (ORV_AUDIO_OUT does
// this when the output starts); an empty path stops. False when the file
// cannot be made.
bool RecordTo(const char* path);

// The mixer's lines, each with a left and right volume 0..65535 (65535
// passes the input unchanged). All start at full volume.
enum class Line { WaveOut, Synthesizer, CompactDisc };
inline constexpr int kLineCount = 3;
void SetLineVolume(Line line, WORD left, WORD right);
void GetLineVolume(Line line, WORD* left, WORD* right);

// What an input reports once the mix that produced it is over, outside the
// output's lock (so a notice may call back into wave-out).
using Notice = std::function<void()>;

// One source of sound, mixed while the output holds its lock.
class Input {
 public:
  virtual ~Input() = default;
  // Adds `count` frames of stereo into `mix` (kRate), queuing notices.
  virtual void Mix(int32_t* mix, size_t count, std::vector<Notice>* notices) = 0;
  // Output frames until its next notice, when it has one coming.
  virtual bool FramesToNextNotice(uint64_t* frames) const = 0;
};

// Inputs join and leave under the output's lock: once Remove returns the
// input is no longer mixed. Answers false when there is no output.
bool Add(Input* input);
void Remove(Input* input);
// Runs `change` under the output's lock (the audio thread does not mix
// meanwhile), then the notices it queued, outside it.
void Locked(const std::function<void(std::vector<Notice>*)>& change);

// Headless: the virtual clock moved to `now`; the output mixes up to it.
void VirtualClockMoved(DWORD now);

// Mixes `count` frames of the output into `out` (the SDL callback, and the
// benchmark).
void Render(int16_t* out, size_t count);

}  // namespace orv::platform::audio
