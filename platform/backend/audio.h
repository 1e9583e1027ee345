// The mixed sound output the backends drive: SDL plays it through one audio
// device, headless consumes it in virtual time; ORV_AUDIO_OUT records it as
// a WAVE file. Inputs are wave-out devices and the synthesizer, each scaled
// by its mixer line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace orv::platform::audio {

// The output format: 16-bit stereo, interleaved.
inline constexpr int kRate = 44100;
inline constexpr int kChannels = 2;

// Renders `count` frames of interleaved stereo at kRate into `frames`
// (silence where it has nothing). Called on the audio thread (SDL) or the
// main thread (headless), never while the caller's own locks are needed by
// the main loop.
using PullFunction = std::function<void(int16_t* frames, size_t count)>;

// Whether there is a sound output at all.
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

}  // namespace orv::platform::audio
