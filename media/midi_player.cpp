/*
 * Plays one MIDI file at a time through MCI and repeats it without outside help. Open gets a
 * device and the file's length, Play starts the first pass, and the notice at the end of a pass
 * comes through the hidden window to OnNotify, which starts the next pass or stops. Play needs an
 * open device and answers FALSE without one. The playing flag decides whether a notice counts.
 */
#include "media/midi_player.h"

#include <algorithm>
#include <limits>

#include "media/notification_window.h"
#include "media/sound_manager.h"

namespace {

constexpr const char* kWindowClass = "ORVMIDI";

LRESULT CALLBACK MidiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_MCINOTIFY) {
    if (auto* player = static_cast<ORVMidiPlayer*>(orv::media::NotificationWindowPlayer(window))) player->OnNotify();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

int32_t Saturate(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

ORVMidiPlayer::ORVMidiPlayer(ORVSoundManager* owner) : manager(owner) {
  if (midiOutGetDevCaps(MIDI_MAPPER, &outputCaps, sizeof outputCaps) == MMSYSERR_NOERROR)
    deviceCount = int32_t(midiOutGetNumDevs());
  // Without a MIDI mapper there is no window, and Open then refuses every file.
  if (deviceCount > 0) window = orv::media::MakeNotificationWindow(kWindowClass, MidiWindowProc, this, false);
}

ORVMidiPlayer::~ORVMidiPlayer() {
  // The window goes first, so that closing the device cannot send a notice to a player being
  // destroyed.
  orv::media::DestroyNotificationWindow(window);
  window = nullptr;
  playing = 0;
  CloseDevice();
}

void ORVMidiPlayer::CloseDevice() {
  if (device == 0) return;
  MCI_GENERIC_PARMS close{};
  mciSendCommand(device, MCI_CLOSE, MCI_WAIT, DWORD_PTR(&close));
  device = 0;
}

BOOL ORVMidiPlayer::Open(const char* file) {
  // A device left open after its play ended is closed too.
  playing = 0;
  CloseDevice();
  path = file ? file : "";
  fileLength = 0;
  if (!window || !file || !*file) return FALSE;
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "sequencer";
  open.lpstrElementName = path.CStr();
  if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, DWORD_PTR(&open)) != 0) return FALSE;
  device = open.wDeviceID;

  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  MCI_STATUS_PARMS port{};
  port.dwItem = MCI_SEQ_STATUS_PORT;
  MCI_STATUS_PARMS size{};
  size.dwItem = MCI_STATUS_LENGTH;
  size.dwTrack = 1;
  // The order of the tests matters: the time format is set before the length is asked for, so the
  // length comes back in milliseconds.
  if (mciSendCommand(device, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set)) != 0 ||
      mciSendCommand(device, MCI_STATUS, MCI_STATUS_ITEM, DWORD_PTR(&port)) != 0 ||
      mciSendCommand(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, DWORD_PTR(&size)) != 0) {
    CloseDevice();
    return FALSE;
  }
  fileLength = Saturate(int64_t(size.dwReturn));
  length = fileLength;
  return TRUE;
}

BOOL ORVMidiPlayer::SendPlay(DWORD flags) {
  MCI_PLAY_PARMS play{};
  play.dwCallback = DWORD_PTR(window);
  play.dwFrom = from;
  play.dwTo = to;
  flags |= MCI_NOTIFY;
  if (to != uint32_t(-1)) flags |= MCI_TO;
  return mciSendCommand(device, MCI_PLAY, flags, DWORD_PTR(&play)) == 0 ? TRUE : FALSE;
}

BOOL ORVMidiPlayer::Play(int32_t loops, int32_t fromMs, int32_t toMs) {
  loopsLeft = 0;
  // Stopping a running play also empties the window's queue, so its notice is not taken for the
  // end of the new play.
  Stop();
  length = 0;
  if (device == 0) return FALSE;
  loopsLeft = loops;
  from = uint32_t(std::max(fromMs, 0));
  to = toMs < 0 ? uint32_t(-1) : uint32_t(toMs);
  // A range that ends before it starts plays nothing.
  if (to != uint32_t(-1) && to < from) return FALSE;
  if (!SendPlay(from != 0 ? MCI_FROM : 0)) {
    CloseDevice();
    return FALSE;
  }
  playing = 1;
  // Example: a 10000 ms file played from 2000 to the end gives 8000 for one pass; loops 2 means
  // three passes, 24000.
  const int64_t once = to == uint32_t(-1) ? int64_t(fileLength) - from : int64_t(to) - from;
  if (loops == -1)
    length = -1;
  else
    length = Saturate(std::max<int64_t>(once, 0) * (loops < 0 ? 1 : int64_t(loops) + 1));
  // Announced only once it plays: a failed play must not leave its owner
  // waiting for a stop.
  if (manager) manager->NotifyMidiStarted();
  return TRUE;
}

void ORVMidiPlayer::Stop() {
  if (!playing) return;
  MCI_GENERIC_PARMS stop{};
  if (mciSendCommand(device, MCI_STOP, 0, DWORD_PTR(&stop)) != 0) CloseDevice();
  // Cleared before the manager is told, so a Stop called from its reaction returns at once.
  playing = 0;
  if (manager) manager->NotifyMidiStopped();
  // The stopped play's notice finds the player not playing and replays
  // nothing.
  orv::media::DispatchPending(window, 0, 0);
}

void ORVMidiPlayer::Close() {
  playing = 0;
  CloseDevice();
}

void ORVMidiPlayer::OnNotify() {
  if (!playing) return;
  if (loopsLeft == -1 || loopsLeft > 0) {
    // A replay must name its start, since the device stands where the last pass ended.
    if (!SendPlay(MCI_FROM)) {
      CloseDevice();
      playing = 0;
      if (manager) manager->NotifyMidiStopped();
      return;
    }
    if (loopsLeft != -1) --loopsLeft;
    return;
  }
  Stop();
}
