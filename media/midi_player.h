// The MIDI channel's player: a MIDI file on the "sequencer" device, played
// with notification to a hidden "ORVMIDI" window, replayed while loops are
// left.
#pragma once

#include <cstdint>

#include "library/string.h"
#include "platform/mm/mm.h"
#include "platform/types.h"

class ORVSoundManager;

class ORVMidiPlayer {
 public:
  // The manager hears when plays start and stop.
  explicit ORVMidiPlayer(ORVSoundManager* manager);
  ~ORVMidiPlayer();
  ORVMidiPlayer(const ORVMidiPlayer&) = delete;
  ORVMidiPlayer& operator=(const ORVMidiPlayer&) = delete;

  BOOL Open(const char* path);
  // From and to in ms; to -1 plays to the end; loops -1 replays until
  // stopped.
  BOOL Play(int32_t loops, int32_t fromMs, int32_t toMs);
  void Stop();
  void Close();
  // The length in ms of the last play over all its passes (-1 endless,
  // 0 when none plays).
  int32_t GetLength() const { return length; }

  BOOL IsOpen() const { return device != 0 ? TRUE : FALSE; }
  BOOL IsPlaying() const { return playing ? TRUE : FALSE; }
  int32_t GetDeviceCount() const { return deviceCount; }
  HWND GetWindow() const { return window; }
  const KZString& GetPath() const { return path; }

  // The device's MM_MCINOTIFY: a play has ended.
  void OnNotify();

 private:
  BOOL SendPlay(DWORD flags);
  void CloseDevice();

  ORVSoundManager* manager;
  MCIDEVICEID device = 0;
  uint8_t playing = 0;
  MIDIOUTCAPS outputCaps{};
  int32_t deviceCount = 0;
  int32_t loopsLeft = 0;
  uint32_t from = 0;
  uint32_t to = uint32_t(-1);
  HWND window = nullptr;
  int32_t length = 0;
  // The open file's length in ms, read at Open.
  int32_t fileLength = 0;
  KZString path;
};
