/*
 * Runs the wave, MIDI and CD channels, each with one current play and one remembered owner. A play
 * call ends what its channel was playing, records the owner, hands the work to the channel's
 * player and answers a length; start and stop notices go to the owner as actions. Channel volumes
 * are percentages of the mixer levels saved at construction, which the destructor writes back. A
 * fade is a chain of delayed actions that the manager posts to itself and gets back in
 * ReceiveAction.
 */
#include "media/sound_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "media/cd_player.h"
#include "media/midi_player.h"
#include "media/sound_object.h"
#include "media/wave_player.h"
#include "media/wave_source.h"
#include "platform/kernel/mul_div.h"
#include "platform/mm/mm.h"
#include "runtime/app.h"
#include "runtime/object.h"
#include "runtime/object_action.h"
#include "runtime/player_app.h"

namespace {

// The wait between two steps of a fade. FadeStep computes the volume from the clock, so a late
// step makes the fade coarser but does not shift its course.
constexpr uint32_t kFadeStepDelay = 100;

int32_t ClampVolume(int32_t volume) { return std::clamp(volume, 0, 100); }

// The mixer line each channel's volume goes to.
uint32_t LineOf(ORVSoundManager::Channel channel) {
  switch (channel) {
    case ORVSoundManager::kWaveChannel:
      return MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    case ORVSoundManager::kMidiChannel:
      return MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER;
    default:
      return MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
  }
}

// The saved volumes are kept in the order wave-out, synthesizer, CD.
int32_t SavedIndexOf(ORVSoundManager::Channel channel) {
  switch (channel) {
    case ORVSoundManager::kWaveChannel:
      return 0;
    case ORVSoundManager::kMidiChannel:
      return 1;
    default:
      return 2;
  }
}

// The inverse of SavedIndexOf. The two must change together, or a channel would be scaled by the
// saved level of another line.
constexpr ORVSoundManager::Channel kSavedOrder[3] = {ORVSoundManager::kWaveChannel, ORVSoundManager::kMidiChannel,
                                                     ORVSoundManager::kCDChannel};

uint32_t FadeStepVerbOf(ORVSoundManager::Channel channel) {
  switch (channel) {
    case ORVSoundManager::kWaveChannel:
      return orv::action::kFadeStepWave;
    case ORVSoundManager::kMidiChannel:
      return orv::action::kFadeStepMidi;
    default:
      return orv::action::kFadeStepCD;
  }
}

// A play's length in ms over all its passes: -1 for endless loops,
// saturated where it would not fit.
int32_t TimesPasses(int64_t once, int32_t loops) {
  if (loops == -1) return -1;
  // Example: 3000 ms with loops 2 gives 9000. A negative count other than -1 means one pass. The
  // count is widened before 1 is added, so INT32_MAX does not overflow.
  const int64_t passes = loops < 0 ? 1 : int64_t(loops) + 1;
  const int64_t total = std::max<int64_t>(once, 0) * passes;
  return int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

// The volume control of a mixer line: the first device that has the line
// and a volume control on it.
struct VolumeControl {
  HMIXEROBJ mixer = nullptr;
  MIXERCONTROL control{};
  uint32_t channels = 0;
};

// A device that fails a query is passed over and the search goes on with the next one. The result
// is filled in only when a volume control is found.
bool FindVolumeControl(uint32_t componentType, VolumeControl& found) {
  const UINT devices = mixerGetNumDevs();
  for (UINT device = 0; device < devices; ++device) {
    MIXERCAPS caps{};
    if (mixerGetDevCaps(device, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
    // With MIXER_OBJECTF_MIXER the device number serves in place of an open handle, so nothing is
    // opened here and nothing has to be closed.
    const auto mixer = reinterpret_cast<HMIXEROBJ>(uintptr_t(device));
    MIXERLINE line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = componentType;
    if (mixerGetLineInfo(mixer, &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
      continue;
    if (line.cControls == 0) continue;
    std::unique_ptr<MIXERCONTROL[]> controls(new MIXERCONTROL[line.cControls]());
    MIXERLINECONTROLS query{};
    query.cbStruct = sizeof query;
    query.dwLineID = line.dwLineID;
    query.cControls = line.cControls;
    query.cbmxctrl = sizeof(MIXERCONTROL);
    query.pamxctrl = controls.get();
    if (mixerGetLineControls(mixer, &query, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ALL) != MMSYSERR_NOERROR)
      continue;
    for (DWORD i = 0; i < line.cControls; ++i) {
      if (controls[i].dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME) continue;
      found.mixer = mixer;
      found.control = controls[i];
      found.channels = line.cChannels;
      return true;
    }
  }
  return false;
}

// On return details points into values, so a caller can change values and hand the same details to
// mixerSetControlDetails; the array must live as long as details is used. The channel count is
// held to 1 or 2 to fit the array.
bool ReadVolumeDetails(const VolumeControl& volume, MIXERCONTROLDETAILS_UNSIGNED (&values)[2],
                       MIXERCONTROLDETAILS& details) {
  details = MIXERCONTROLDETAILS{};
  details.cbStruct = sizeof details;
  details.dwControlID = volume.control.dwControlID;
  details.cChannels = std::clamp<uint32_t>(volume.channels, 1, 2);
  details.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
  details.paDetails = values;
  return mixerGetControlDetails(volume.mixer, &details, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE) ==
         MMSYSERR_NOERROR;
}

// Raw line values 0..65535, channel 1 only when the line has two.
BOOL SetLineRaw(uint32_t componentType, uint32_t left, uint32_t right) {
  VolumeControl volume;
  if (!FindVolumeControl(componentType, volume)) return FALSE;
  MIXERCONTROLDETAILS_UNSIGNED values[2]{};
  MIXERCONTROLDETAILS details;
  // The read comes before the write because it also fills in the details that the write reuses.
  if (!ReadVolumeDetails(volume, values, details)) return FALSE;
  values[0].dwValue = std::min<uint32_t>(left, 65535);
  if (details.cChannels > 1) values[1].dwValue = std::min<uint32_t>(right, 65535);
  return mixerSetControlDetails(volume.mixer, &details, MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE) ==
                 MMSYSERR_NOERROR
             ? TRUE
             : FALSE;
}

// The outputs are written only on success. A line with one channel gives its value for both sides,
// so callers need not know how many it has.
BOOL GetLineRaw(uint32_t componentType, uint32_t* left, uint32_t* right) {
  VolumeControl volume;
  if (!FindVolumeControl(componentType, volume)) return FALSE;
  MIXERCONTROLDETAILS_UNSIGNED values[2]{};
  MIXERCONTROLDETAILS details;
  if (!ReadVolumeDetails(volume, values, details)) return FALSE;
  *left = values[0].dwValue;
  *right = details.cChannels > 1 ? values[1].dwValue : values[0].dwValue;
  return TRUE;
}

}  // namespace

// ---- owners -------------------------------------------------------------------

void ORVSoundManager::Owner::Set(const ORVActionReceiver* receiver) {
  if (!receiver) {
    *this = Owner();
    return;
  }
  // Codes are kept instead of the pointer, so an owner deleted during its play leaves nothing
  // dangling here.
  object = receiver->code;
  page = receiver->GetPageCode();
  view = receiver->GetViewCode();
}

// The object code alone decides: 0, 0, 0 stands for nobody, and Notify then sends nothing.
bool ORVSoundManager::Owner::IsNone() const { return object.Equals(ORVObjectCode(0, 0, 0)); }

// Page and view must match too, so the same object code on another page or view does not pass for
// the owner.
bool ORVSoundManager::Owner::Is(const ORVActionReceiver* receiver) const {
  return receiver && object.Equals(receiver->code) && page.Equals(receiver->GetPageCode()) &&
         view.Equals(receiver->GetViewCode());
}

// ---- life -------------------------------------------------------------------------

ORVSoundManager::ORVSoundManager()
    : ORVActionReceiver(orv::code::kSoundManager.GetClassId(), orv::code::kSoundManager.number) {
  wavePlayer = new ORVWavePlayer;
  midiPlayer = new ORVMidiPlayer(this);
  Register();
  // These levels are what 100 percent means to SetChannelVolume and what the destructor restores,
  // so they must be read before the first volume change.
  SaveMixerVolumes();
}

ORVSoundManager::~ORVSoundManager() {
  // Nobody is left to hear the last stops.
  waveOwner = midiOwner = cdOwner = Owner();
  if (wavePlayer) {
    if (wavePlayer->IsPlaying()) wavePlayer->Stop();
    if (wavePlayer->IsOpen()) wavePlayer->Close();
    delete wavePlayer;
    wavePlayer = nullptr;
  }
  // The player goes before the cloned MIDI object, since its device may still have the clone's
  // file open.
  delete midiPlayer;
  midiPlayer = nullptr;
  delete cdPlayer;
  cdPlayer = nullptr;
  DeleteMidiObject();
  // Deleted after the wave player that used it. A source that came through PlayWaveSource belongs
  // to its caller and is left alone.
  if (ownsWaveSource) delete waveSource;
  waveSource = nullptr;
  RestoreMixerVolumes();
  Unregister();
}

BOOL ORVSoundManager::HasWavePlayer() { return wavePlayer ? TRUE : FALSE; }

// ---- playing ----------------------------------------------------------------------

int32_t ORVSoundManager::PlayWave(ORVWaveSource* source, int32_t* number, ORVActionReceiver* owner, int32_t loops,
                                  int32_t startMs, int32_t endMs) {
  StopWaveSource(nullptr);
  waveOwner.Set(owner);
  // Raised even if the play then fails, so the number of the earlier play is out of date from here
  // on.
  ++playNumber;
  if (number) *number = int32_t(playNumber);
  if (!source || !wavePlayer || !wavePlayer->Play(source, loops, startMs, endMs)) return 0;
  // The source is taken over only once the player has accepted it; a refused source is not deleted
  // here. It is recorded before Start, so calls back into the manager already find it.
  waveSource = source;
  ownsWaveSource = 1;
  wavePlayer->Start();
  return WaveLength(loops, startMs, endMs);
}

// Unlike in PlayWave, the source stays the caller's, who must stop or release it here before
// deleting it, as waveSource keeps pointing to it. Raising the number on success makes a late
// StopWave from an earlier PlayWave miss this sound.
int32_t ORVSoundManager::PlayWaveSource(ORVWaveSource* source, ORVActionReceiver* owner, int32_t loops,
                                        int32_t startMs, int32_t endMs) {
  StopWaveSource(nullptr);
  waveOwner.Set(owner);
  if (!source || !wavePlayer || !wavePlayer->Play(source, loops, startMs, endMs)) return 0;
  ++playNumber;
  waveSource = source;
  ownsWaveSource = 0;
  wavePlayer->Start();
  return WaveLength(loops, startMs, endMs);
}

int32_t ORVSoundManager::WaveLength(int32_t loops, int32_t startMs, int32_t endMs) {
  const WAVEFORMATEX* format = waveSource ? waveSource->GetFormat() : nullptr;
  if (!format || format->nAvgBytesPerSec == 0) return 0;
  // Example: 88200 bytes at 44100 bytes per second last 2000 ms; with startMs 500, endMs -1 and
  // loops 1 the answer is (2000 - 500) * 2 = 3000. The size is widened first, because 5 million
  // bytes times 1000 does not fit 32 bits.
  const int64_t whole = int64_t(waveSource->GetDataSize()) * 1000 / format->nAvgBytesPerSec;
  // The range the player plays, as it limits it.
  const int64_t end = endMs == -1 ? whole : std::min<int64_t>(endMs, whole);
  const int64_t start = std::clamp<int64_t>(startMs, 0, end);
  return TimesPasses(end - start, loops);
}

int32_t ORVSoundManager::PlayMidi(ORVObject* object, int32_t loops, int32_t fromMs, int32_t toMs) {
  // Runs while midiOwner still names the earlier owner, so that one hears its own stop.
  StopMidi(nullptr);
  if (!object || !midiPlayer) return 0;
  // Set before the play, because the player announces the start from inside Play.
  midiOwner.Set(object);
  midiObject = object->Clone();
  // The clone's path stays valid while it plays.
  auto* midi = dynamic_cast<ORVMidiObject*>(midiObject);
  KZString path;
  if (!midi || !midi->GetFilePath(path) || !midiPlayer->Open(path.CStr()) ||
      !midiPlayer->Play(loops, fromMs, toMs)) {
    // Undoes whatever part succeeded: the device may be open or not. The owner is cleared without
    // a stop notice, as no start was announced.
    if (midiPlayer->IsOpen()) midiPlayer->Close();
    DeleteMidiObject();
    midiOwner = Owner();
    return 0;
  }
  return midiPlayer->GetLength();
}

int32_t ORVSoundManager::PlayCDAudio(ORVObject* object, int32_t loops, int32_t fromTrack, int32_t toTrack) {
  // Made at the first CD play and kept until the destructor, so the other methods have to allow
  // for a null cdPlayer.
  if (!cdPlayer) cdPlayer = new ORVCDPlayer(this);
  cdPlayer->Stop();
  cdOwner.Set(object);
  cdPlayer->Play(loops, fromTrack, toTrack);
  return cdPlayer->GetLength();
}

// ---- stopping ---------------------------------------------------------------------

void ORVSoundManager::StopWaveSource(ORVWaveSource* source) {
  // Null means whatever is current. A source that is no longer current is ignored, so its late
  // stop cannot end a newer sound.
  if (!waveSource || (source && source != waveSource)) return;
  if (wavePlayer) {
    if (wavePlayer->IsPlaying()) wavePlayer->Stop();
    // The player must let go of the source before ForgetWaveSource deletes it.
    wavePlayer->Close();
  }
  ForgetWaveSource();
}

void ORVSoundManager::StopWave(int32_t number) {
  // An object's late stop must not end the sound that replaced its own.
  if (playNumber == 0 || uint32_t(number) != playNumber) return;
  StopWaveSource(nullptr);
}

void ORVSoundManager::ReleaseWaveSource(ORVWaveSource* source) {
  if (!source || source != waveSource) return;
  if (wavePlayer) wavePlayer->Close(FALSE);
  ForgetWaveSource();
}

void ORVSoundManager::ForgetWaveSource() {
  // Both members are cleared before the delete, so a call back into the manager from the source's
  // destructor finds no source and cannot delete it twice.
  ORVWaveSource* gone = waveSource;
  const bool owned = ownsWaveSource != 0;
  waveSource = nullptr;
  ownsWaveSource = 0;
  if (owned) delete gone;
}

void ORVSoundManager::StopMidi(ORVObject* object) {
  // A null object stops the channel whoever owns it; an object given stops it only as its owner.
  if (object && !midiOwner.Is(object)) return;
  if (midiPlayer) {
    if (midiPlayer->IsPlaying()) midiPlayer->Stop();
    if (midiPlayer->IsOpen()) midiPlayer->Close();
  }
  DeleteMidiObject();
}

void ORVSoundManager::DeleteMidiObject() {
  // Detached first, for the same reason as in ForgetWaveSource.
  ORVObject* gone = midiObject;
  midiObject = nullptr;
  delete gone;
}

void ORVSoundManager::StopCDAudio(ORVObject* object) {
  if (object && !cdOwner.Is(object)) return;
  if (cdPlayer) cdPlayer->Stop();
}

void ORVSoundManager::StopAll() {
  StopWaveSource(nullptr);
  StopMidi(nullptr);
  StopCDAudio(nullptr);
}

// ---- volumes and fades ------------------------------------------------------------

void ORVSoundManager::SetChannelVolume(Channel channel, int32_t volume) {
  volume = ClampVolume(volume);
  // Kept even without a mixer line, so that fades and relative changes still have a level to start
  // from.
  channelVolumes[channel] = volume;
  const SavedLine& saved = savedMixerVolumes[SavedIndexOf(channel)];
  // Without the line there is no volume to change.
  if (!saved.found) return;
  // A share of the saved level, not of full scale: with 40000 saved, volume 50 writes 20000, and
  // 100 brings back the level found at construction.
  SetLineRaw(LineOf(channel), uint32_t(int64_t(volume) * saved.left / 100),
             uint32_t(int64_t(volume) * saved.right / 100));
}

void ORVSoundManager::SetWaveVolume(int32_t volume) {
  // An explicit volume ends a running fade: the step still queued finds running false and does
  // nothing. The MIDI and CD setters do the same.
  fades[kWaveChannel].running = false;
  SetChannelVolume(kWaveChannel, volume);
}

void ORVSoundManager::SetMidiVolume(int32_t volume) {
  fades[kMidiChannel].running = false;
  SetChannelVolume(kMidiChannel, volume);
}

void ORVSoundManager::SetCDVolume(int32_t volume) {
  fades[kCDChannel].running = false;
  SetChannelVolume(kCDChannel, volume);
}

void ORVSoundManager::FadeWaveVolume(int32_t ms, int32_t target, int32_t number) {
  // An outdated number is ignored, so a fade meant for an earlier sound leaves the present one
  // alone.
  if (uint32_t(number) == playNumber) StartFade(kWaveChannel, ms, target);
}

void ORVSoundManager::FadeWaveSourceVolume(int32_t ms, int32_t target, ORVWaveSource* source) {
  if (!source || source == waveSource) StartFade(kWaveChannel, ms, target);
}

void ORVSoundManager::FadeMidiVolume(int32_t ms, int32_t target, ORVObject* object) {
  // A MIDI fade needs a running play; the wave and CD fades have no such test and change the
  // volume of a silent channel too.
  if (!midiPlayer || !midiPlayer->IsPlaying()) return;
  if (!object || midiOwner.Is(object)) StartFade(kMidiChannel, ms, target);
}

void ORVSoundManager::FadeCDVolume(int32_t ms, int32_t target, ORVObject* object) {
  if (!object || cdOwner.Is(object)) StartFade(kCDChannel, ms, target);
}

void ORVSoundManager::StartFade(Channel channel, int32_t ms, int32_t target) {
  Fade& fade = fades[channel];
  fade.startVolume = channelVolumes[channel];
  fade.targetVolume = ClampVolume(target);
  fade.duration = ms;
  fade.startTime = timeGetTime();
  fade.running = true;
  // A step of the previous fade may still be queued. The new generation makes FadeStep drop it;
  // otherwise two chains would drive the channel at once.
  ++fade.generation;
  // The first step runs at once, so a duration of 0 sets the target volume within this call.
  FadeStep(channel, fade.generation);
}

void ORVSoundManager::FadeStep(Channel channel, int32_t generation) {
  Fade& fade = fades[channel];
  if (!fade.running || generation != fade.generation) return;
  // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFF00 and a present
  // time of 0x100 give 512.
  const uint32_t elapsed = timeGetTime() - fade.startTime;
  // Testing for a duration of 0 or less first keeps the division below from dividing by zero and a
  // negative value from being cast to a huge one.
  if (fade.duration <= 0 || elapsed >= uint32_t(fade.duration)) {
    fade.running = false;
    SetChannelVolume(channel, fade.targetVolume);
    return;
  }
  const int64_t span = int64_t(fade.targetVolume) - fade.startVolume;
  // Example: from 80 to 20 over 1000 ms, after 250 ms: 80 + (-60 * 250) / 1000 = 65.
  SetChannelVolume(channel, int32_t(fade.startVolume + span * int64_t(elapsed) / fade.duration));
  if (!gORVApp) return;
  auto* step = new ORVObjectAction;
  step->target = orv::code::kSoundManager;
  step->actionCode = FadeStepVerbOf(channel);
  step->viewCode = step->pageCode = ORVObjectCode(0, 0, 0);
  // Comes back through ReceiveAction, where it tells FadeStep which fade the step belongs to.
  step->extraValue = generation;
  gORVApp->PostAction(kFadeStepDelay, step, nullptr);
}

// ---- queries ------------------------------------------------------------------------

int32_t ORVSoundManager::GetWavePosition(ORVWaveSource* source) {
  if (!waveSource || !wavePlayer || (source && source != waveSource)) return -1;
  // Capped so that a large position cannot turn negative and be mistaken for -1, not playing, or
  // -2, finished.
  if (wavePlayer->IsPlaying()) return int32_t(std::min<uint32_t>(wavePlayer->GetPosition(), INT32_MAX));
  return wavePlayer->IsFinished() ? -2 : -1;
}

// ---- notices ------------------------------------------------------------------------

void ORVSoundManager::Notify(const Owner& owner, uint32_t verb) {
  if (owner.IsNone() || !gORVApp) return;
  // The codes are copied out of the owner before the action runs, because the receiver may start
  // another play and so change that same Owner.
  ORVObjectAction notice;
  notice.target = owner.object;
  notice.actionCode = verb;
  notice.viewCode = owner.view;
  notice.pageCode = owner.page;
  gORVApp->ExecuteAction(&notice);
}

void ORVSoundManager::NotifyWaveStarted() { Notify(waveOwner, orv::action::kWaveStarted); }
void ORVSoundManager::NotifyWaveStopped() { Notify(waveOwner, orv::action::kWaveStopped); }
void ORVSoundManager::NotifyMidiStarted() { Notify(midiOwner, orv::action::kMidiStarted); }
void ORVSoundManager::NotifyMidiStopped() { Notify(midiOwner, orv::action::kMidiStopped); }
void ORVSoundManager::NotifyCDStarted() { Notify(cdOwner, orv::action::kCDStarted); }
void ORVSoundManager::NotifyCDStopped() { Notify(cdOwner, orv::action::kCDStopped); }

// ---- actions ------------------------------------------------------------------------

BOOL ORVSoundManager::ReceiveAction(ORVObjectAction* action, ORVActionContext&) {
  if (!action) return FALSE;
  switch (action->actionCode) {
    case orv::action::kStop:
      return ReceiveStop(action);
    case orv::action::kSetVolume:
      return ReceiveSetVolume(action);
    case orv::action::kStopWave:
      StopWaveSource(nullptr);
      return TRUE;
    case orv::action::kStopMidi:
      StopMidi(nullptr);
      return TRUE;
    case orv::action::kStopCD:
      StopCDAudio(nullptr);
      return TRUE;
    case orv::action::kFadeStepWave:
      FadeStep(kWaveChannel, action->extraValue);
      return TRUE;
    case orv::action::kFadeStepMidi:
      FadeStep(kMidiChannel, action->extraValue);
      return TRUE;
    case orv::action::kFadeStepCD:
      FadeStep(kCDChannel, action->extraValue);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL ORVSoundManager::ReceiveStop(ORVObjectAction* action) {
  auto* sound = dynamic_cast<ORVSoundObjectAction*>(action);
  // An action of another type names no channels, so it stops all three.
  if (!sound) {
    StopAll();
    return TRUE;
  }
  // A set of bits: one action can stop several channels.
  const uint8_t kinds = sound->channels;
  if (sound->fadeTime != 0) {
    if (kinds & kWaveKind) FadeWaveSourceVolume(sound->fadeTime, 0, nullptr);
    if (kinds & kMidiKind) FadeMidiVolume(sound->fadeTime, 0, nullptr);
    if (kinds & kCDKind) FadeCDVolume(sound->fadeTime, 0, nullptr);
    // The same stop, without the fade, ends the channels when it has run.
    auto* later = dynamic_cast<ORVSoundObjectAction*>(sound->Clone());
    if (later && gORVApp) {
      // Must be 0 before posting, or the clone would start another fade and post yet another clone
      // when it arrives.
      later->fadeTime = 0;
      // A negative fade time ends the fade in its first step; max makes the delay 0 to match,
      // where the bare cast would give a huge one.
      gORVApp->PostAction(uint32_t(std::max(sound->fadeTime, 0)), later, nullptr);
    } else {
      delete later;
    }
    return TRUE;
  }
  if (kinds & kWaveKind) StopWaveSource(nullptr);
  if (kinds & kMidiKind) StopMidi(nullptr);
  if (kinds & kCDKind) StopCDAudio(nullptr);
  return TRUE;
}

BOOL ORVSoundManager::ReceiveSetVolume(ORVObjectAction* action) {
  auto* sound = dynamic_cast<ORVSoundObjectAction*>(action);
  if (!sound) return FALSE;
  const uint8_t kinds = sound->channels;
  // Example: at volume 70, a relative -20 aims at 50. A relative 50 gives 120, which StartFade
  // limits to 100.
  auto targetFor = [&](Channel channel) { return sound->volume + (sound->relative ? channelVolumes[channel] : 0); };
  // Setting a volume is a fade as well; with a fadeTime of 0 it is done in the first step.
  if (kinds & kWaveKind) FadeWaveSourceVolume(sound->fadeTime, targetFor(kWaveChannel), nullptr);
  if (kinds & kMidiKind) FadeMidiVolume(sound->fadeTime, targetFor(kMidiChannel), nullptr);
  if (kinds & kCDKind) FadeCDVolume(sound->fadeTime, targetFor(kCDChannel), nullptr);
  return TRUE;
}

// ---- the mixer ----------------------------------------------------------------------

BOOL ORVSoundManager::SetMixerLineVolume(uint32_t componentType, int32_t left, int32_t right) {
  // Percentages of full scale here, not of the saved level: 50 becomes 50 * 65535 / 100 = 32767.
  return SetLineRaw(componentType, uint32_t(ClampVolume(left)) * 65535 / 100,
                    uint32_t(ClampVolume(right)) * 65535 / 100);
}

BOOL ORVSoundManager::GetMixerLineVolume(uint32_t componentType, int32_t* left, int32_t* right) {
  uint32_t rawLeft = 0;
  uint32_t rawRight = 0;
  if (!GetLineRaw(componentType, &rawLeft, &rawRight)) return FALSE;
  // Rounds down like the setter, so a line set to 50 (raw 32767) reads back as 49.
  if (left) *left = int32_t(rawLeft * 100 / 65535);
  if (right) *right = int32_t(rawRight * 100 / 65535);
  return TRUE;
}

void ORVSoundManager::SaveMixerVolumes() {
  for (int32_t i = 0; i < 3; ++i) {
    SavedLine& saved = savedMixerVolumes[i];
    // Where found is false, SetChannelVolume and RestoreMixerVolumes leave the line untouched.
    saved.found = GetLineRaw(LineOf(kSavedOrder[i]), &saved.left, &saved.right);
  }
}

void ORVSoundManager::RestoreMixerVolumes() {
  for (int32_t i = 0; i < 3; ++i) {
    const SavedLine& saved = savedMixerVolumes[i];
    // The raw values are written back, not percentages, so no rounding creeps in.
    if (saved.found) SetLineRaw(LineOf(kSavedOrder[i]), saved.left, saved.right);
  }
}

// ---- made at start-up -----------------------------------------------------------

namespace orv::media {

void InstallSoundManagerFactory() {
  ORVPlayerApp::SetManagerFactory([](ORVPlayerApp& app, ORVPlayerApp::StartupStep step) {
    // The manager is made at the sound step alone, so the levels its constructor saves are those
    // in force at that moment.
    if (step != ORVPlayerApp::StartupStep::kSound) return;
    auto* manager = new ORVSoundManager;
    // The deleter handed over runs the manager's destructor, which ends the sounds and restores
    // the mixer.
    app.AdoptSoundManager(manager, [](ORVSoundManager* gone) { delete gone; }, manager);
  });
}

}  // namespace orv::media
