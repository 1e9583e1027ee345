// Checks of a wave format before anything divides by its fields.
#pragma once

#include "platform/mm/wave_format.h"

namespace orv::platform {

// Every field a player divides by is set: channels, rate, block alignment
// and byte rate (one or two channels, rates up to 384 kHz).
inline bool WaveFormatIsSound(const WAVEFORMATEX& f) {
  return f.nChannels >= 1 && f.nChannels <= 2 && f.nSamplesPerSec > 0 && f.nSamplesPerSec <= 384000 &&
         f.nBlockAlign > 0 && f.nAvgBytesPerSec > 0;
}

// 8- or 16-bit PCM whose alignment and byte rate agree with it.
inline bool PcmFormatIsPlayable(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM || !WaveFormatIsSound(f)) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

}  // namespace orv::platform
