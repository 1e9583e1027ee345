// The SDL backend's sound: one SDL audio device whose callback pulls the
// mixed output. Where no real driver opens, SDL's dummy driver keeps time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::platform::sdl {

using AudioCallback = void (*)(int16_t* frames, size_t count);

// Opens and starts the device at `rate`, 16-bit stereo; false when not
// even the dummy driver opens.
bool OpenAudio(int rate, AudioCallback callback);

}  // namespace orv::platform::sdl
