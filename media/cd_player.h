// The CD channel's player: tracks of the audio CD on the "cdaudio" device,
// played with notification to a hidden "CD_PLAYER" window, replayed while
// loops are left.
#pragma once

#include <cstdint>

#include "platform/mm/mm.h"
#include "platform/types.h"

class ORVSoundManager;

class ORVCDPlayer {
 public:
  // How the player reaches the device; mciSendCommand unless a test puts a
  // disc of its own in its place.
  typedef MCIERROR (*CommandSender)(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param);
  static void SetCommandSender(CommandSender sender);

  // The manager hears when plays start and stop.
  explicit ORVCDPlayer(ORVSoundManager* manager);
  ~ORVCDPlayer();
  ORVCDPlayer(const ORVCDPlayer&) = delete;
  ORVCDPlayer& operator=(const ORVCDPlayer&) = delete;

  // Tracks from and to (to -1: to the end of track from, or of the disc for
  // the last track); loops -1 replays until stopped.
  void Play(int32_t loops, int32_t fromTrack, int32_t toTrack);
  void Stop();
  // The length in ms of the last play over all its passes (-1 endless,
  // 0 when none plays).
  int32_t GetLength() const { return length; }
  // The length of tracks from up to (not including) to, as Play computes it.
  void ComputeLength(int32_t fromTrack, int32_t toTrack);

  BOOL IsOpen() const { return device != kClosed ? TRUE : FALSE; }
  HWND GetWindow() const { return window; }
  int32_t GetFromTrack() const { return fromTrack; }
  int32_t GetToTrack() const { return toTrack; }

  // The device's MM_MCINOTIFY: a play has ended.
  void OnNotify();

  // A position in MSF (minutes, seconds, frames) as milliseconds, counting
  // a frame as 13 ms.
  static int32_t MsfToMilliseconds(DWORD msf);

 private:
  static constexpr MCIDEVICEID kClosed = MCIDEVICEID(-1);

  MCIERROR Send(UINT message, DWORD_PTR flags, void* param);
  BOOL SendPlay(DWORD to, DWORD flags);
  BOOL ReadStatus(DWORD item, DWORD track, DWORD_PTR flags, DWORD_PTR& answer);
  void CloseDevice();

  ORVSoundManager* manager;
  MCIDEVICEID device = kClosed;
  HWND window = nullptr;
  int32_t fromTrack = 0;
  int32_t toTrack = -1;
  int32_t loopsLeft = 0;
  int32_t length = 0;
};
