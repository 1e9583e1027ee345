/*
 * Plays tracks of an audio CD through MCI commands and repeats them on notification. Play opens
 * the device, works out the length, starts the first pass and tells the manager. The end of a pass
 * arrives as MM_MCINOTIFY at the hidden window, whose procedure calls OnNotify to start the next
 * pass or stop. The device field decides whether a disc is open, and Stop and OnNotify do nothing
 * without one.
 */
#include "media/cd_player.h"

#include <algorithm>
#include <limits>

#include "media/notification_window.h"
#include "media/sound_manager.h"

namespace {

constexpr const char* kWindowClass = "CD_PLAYER";
// The highest track number of an audio CD: a play to it runs to the end.
constexpr int32_t kLastPossibleTrack = 99;

ORVCDPlayer::CommandSender gSender = nullptr;

LRESULT CALLBACK CDWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_MCINOTIFY) {
    if (auto* player = static_cast<ORVCDPlayer*>(orv::media::NotificationWindowPlayer(window))) player->OnNotify();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// In a packed position of track, minute, second and frame, the track is the lowest byte: 0x0203 is
// minute 2 of track 3.
int32_t TrackOf(int32_t packed) { return packed & 0xFF; }

}  // namespace

void ORVCDPlayer::SetCommandSender(CommandSender sender) { gSender = sender; }

ORVCDPlayer::ORVCDPlayer(ORVSoundManager* owner) : manager(owner) {
  window = orv::media::MakeNotificationWindow(kWindowClass, CDWindowProc, this, true);
}

ORVCDPlayer::~ORVCDPlayer() {
  // Stopped while the window still exists, since a running play names it as its callback.
  if (IsOpen()) Stop();
  orv::media::DestroyNotificationWindow(window);
  window = nullptr;
}

// MCI_OPEN goes out before there is a device, so a closed player sends 0 as the id.
MCIERROR ORVCDPlayer::Send(UINT message, DWORD_PTR flags, void* param) {
  return (gSender ? gSender : mciSendCommand)(device == kClosed ? 0 : device, message, flags, DWORD_PTR(param));
}

void ORVCDPlayer::CloseDevice() {
  if (!IsOpen()) return;
  MCI_GENERIC_PARMS close{};
  Send(MCI_CLOSE, MCI_WAIT, &close);
  device = kClosed;
}

BOOL ORVCDPlayer::ReadStatus(DWORD item, DWORD track, DWORD_PTR flags, DWORD_PTR& answer) {
  MCI_STATUS_PARMS status{};
  status.dwItem = item;
  status.dwTrack = track;
  if (Send(MCI_STATUS, MCI_STATUS_ITEM | flags, &status) != 0) return FALSE;
  answer = status.dwReturn;
  return TRUE;
}

int32_t ORVCDPlayer::MsfToMilliseconds(DWORD msf) {
  return (int32_t(MCI_MSF_MINUTE(msf)) * 60 + int32_t(MCI_MSF_SECOND(msf))) * 1000 +
         int32_t(MCI_MSF_FRAME(msf)) * 13;
}

// Takes the difference of two track starts on an open device. A failed query leaves length as it
// was, which Play has set to 0 by then. The device is left in MSF format.
void ORVCDPlayer::ComputeLength(int32_t from, int32_t to) {
  if (TrackOf(from) == 0) from |= 1;
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_MSF;
  if (Send(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &set) != 0) return;
  DWORD_PTR tracks = 0;
  if (!ReadStatus(MCI_STATUS_NUMBER_OF_TRACKS, 0, 0, tracks)) return;
  // One past the last track, 13 on a disc of 12, so that the position query for the end fails and
  // the branch for the disc's end takes over.
  if (to == -1 || to > int32_t(tracks)) to = int32_t(tracks) + 1;
  DWORD_PTR start = 0;
  if (!ReadStatus(MCI_STATUS_POSITION, DWORD(from), MCI_TRACK, start)) return;
  DWORD_PTR end = 0;
  if (!ReadStatus(MCI_STATUS_POSITION, DWORD(to), MCI_TRACK, end)) {
    // No track after the last: the play runs to the end of the disc, which
    // lies the disc's length after the start of its first track.
    DWORD_PTR first = 0;
    DWORD_PTR disc = 0;
    if (!ReadStatus(MCI_STATUS_POSITION, 1, MCI_TRACK, first) || !ReadStatus(MCI_STATUS_LENGTH, 0, 0, disc)) return;
    length = std::max(MsfToMilliseconds(DWORD(first)) + MsfToMilliseconds(DWORD(disc)) -
                          MsfToMilliseconds(DWORD(start)),
                      0);
    return;
  }
  length = std::max(MsfToMilliseconds(DWORD(end)) - MsfToMilliseconds(DWORD(start)), 0);
}

BOOL ORVCDPlayer::SendPlay(DWORD to, DWORD flags) {
  MCI_PLAY_PARMS play{};
  play.dwCallback = DWORD_PTR(window);
  play.dwFrom = DWORD(fromTrack);
  play.dwTo = to;
  flags |= MCI_NOTIFY;
  if (fromTrack != 0) flags |= MCI_FROM;
  return Send(MCI_PLAY, flags, &play) == 0 ? TRUE : FALSE;
}

void ORVCDPlayer::Play(int32_t loops, int32_t from, int32_t to) {
  if (IsOpen()) Stop();
  // Notices still queued from the previous play are delivered while the device is closed, so
  // OnNotify ignores them; later they would pass for the end of the new play.
  orv::media::DispatchPending(window, MM_MCINOTIFY, MM_MCINOTIFY);
  length = 0;
  // Track 0 does not exist: a play from the start of the disc is a play
  // from its first track.
  if (TrackOf(from) == 0) from |= 1;

  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  if (Send(MCI_OPEN, MCI_OPEN_TYPE, &open) != 0) return;
  device = open.wDeviceID;

  if (to == -1) {
    DWORD_PTR tracks = 0;
    if (!ReadStatus(MCI_STATUS_NUMBER_OF_TRACKS, 0, 0, tracks)) {
      CloseDevice();
      return;
    }
    // Exactly the track from; the last one plays to the end of the disc.
    if (TrackOf(from) < int32_t(tracks)) to = from + 1;
  }

  loopsLeft = loops;
  fromTrack = from;
  toTrack = to;
  ComputeLength(from, to);
  const int32_t once = length;
  // A once of 180000 with loops 2 makes three passes, 540000; loops below -1 count as a single
  // pass.
  if (loops == -1)
    length = -1;
  else
    length = int32_t(std::min<int64_t>(int64_t(once) * (loops < 0 ? 1 : int64_t(loops) + 1),
                                       std::numeric_limits<int32_t>::max()));

  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  const DWORD playTo = DWORD(toTrack != -1 ? toTrack : TrackOf(fromTrack) + 1);
  const DWORD toFlag = toTrack != -1 && TrackOf(toTrack) != kLastPossibleTrack ? MCI_TO : 0;
  // ComputeLength left the device in MSF, where a bare track number would be read as minutes, so
  // the format must change before the play.
  if (Send(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &set) != 0 || !SendPlay(playTo, toFlag)) {
    CloseDevice();
    length = 0;
    return;
  }
  // Announced only once it plays: a failed play must not leave its owner
  // waiting for a stop.
  if (manager) manager->NotifyCDStarted();
}

void ORVCDPlayer::Stop() {
  if (!IsOpen()) return;
  MCI_GENERIC_PARMS generic{};
  Send(MCI_PAUSE, MCI_WAIT, &generic);
  Send(MCI_STOP, MCI_WAIT, &generic);
  CloseDevice();
  if (manager) manager->NotifyCDStopped();
}

void ORVCDPlayer::OnNotify() {
  if (!IsOpen()) return;
  // With loops 2 the first two notices replay and the third stops, which matches the three passes
  // counted in Play.
  if (loopsLeft != -1 && loopsLeft <= 0) {
    Stop();
    return;
  }
  if (!SendPlay(DWORD(toTrack), toTrack != -1 ? MCI_TO : 0)) {
    Stop();
    return;
  }
  if (loopsLeft != -1) --loopsLeft;
}
