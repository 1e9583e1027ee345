#include "platform/backend/sdl_audio.h"

#include <SDL.h>

#include <iterator>
#include <string>

#include "platform/crt/library_functions.h"

namespace orv::platform::sdl {
namespace {

// The audio calls, opened apart from the display's so that sound needs
// nothing of the window code.
struct AudioFunctions {
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_AudioInit) AudioInit = nullptr;
  decltype(&::SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
};

AudioFunctions g_sdl;
AudioCallback g_callback = nullptr;

void Callback(void*, Uint8* stream, int len) {
  g_callback(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / (2 * sizeof(int16_t)));
}

bool Load() {
  const LibraryFunction functions[] = {
      {reinterpret_cast<void**>(&g_sdl.InitSubSystem), "SDL_InitSubSystem"},
      {reinterpret_cast<void**>(&g_sdl.AudioInit), "SDL_AudioInit"},
      {reinterpret_cast<void**>(&g_sdl.OpenAudioDevice), "SDL_OpenAudioDevice"},
      {reinterpret_cast<void**>(&g_sdl.PauseAudioDevice), "SDL_PauseAudioDevice"},
  };
  std::string error;
  return OpenLibraryFunctions("libSDL2-2.0.so.0", functions, std::size(functions), &error);
}

SDL_AudioDeviceID Open(int rate) {
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Callback;
  SDL_AudioSpec have{};
  // No format changes allowed: SDL converts to what the hardware takes.
  return g_sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

}  // namespace

bool OpenAudio(int rate, AudioCallback callback) {
  if (!Load()) return false;
  g_callback = callback;
  SDL_AudioDeviceID device = 0;
  if (g_sdl.InitSubSystem(SDL_INIT_AUDIO) == 0) device = Open(rate);
  if (!device) {
    // No sound server or card: the dummy driver still consumes in real time.
    if (g_sdl.AudioInit("dummy") != 0) return false;
    device = Open(rate);
  }
  if (!device) return false;
  g_sdl.PauseAudioDevice(device, 0);
  return true;
}

}  // namespace orv::platform::sdl
