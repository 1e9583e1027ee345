// MIDI output capabilities: one software synthesizer, there while its
// sound font is, reached directly (device 0) or through the mapper.
#include <algorithm>
#include <cstring>

#include "platform/mm/mci.h"
#include "platform/mm/midi_synth.h"

UINT midiOutGetNumDevs() { return orv::platform::SoundFontPresent() ? 1 : 0; }

MMRESULT midiOutGetDevCaps(UINT_PTR device, LPMIDIOUTCAPS caps, UINT size) {
  if (!caps) return MMSYSERR_INVALPARAM;
  bool mapper = device == MIDI_MAPPER || device == static_cast<UINT_PTR>(-1);
  if ((device != 0 && !mapper) || midiOutGetNumDevs() == 0) return MMSYSERR_BADDEVICEID;
  MIDIOUTCAPS c{};
  c.wMid = 1;
  c.wPid = mapper ? 1 : 2;
  c.vDriverVersion = 0x0100;
  std::strncpy(c.szPname, mapper ? "MIDI Mapper" : "Software Synthesizer", MAXPNAMELEN - 1);
  c.wTechnology = mapper ? MOD_MAPPER : MOD_SWSYNTH;
  c.wVoices = 256;
  c.wNotes = 256;
  c.wChannelMask = 0xFFFF;
  c.dwSupport = MIDICAPS_VOLUME | MIDICAPS_LRVOLUME;
  std::memcpy(caps, &c, std::min<size_t>(size, sizeof c));
  return MMSYSERR_NOERROR;
}
